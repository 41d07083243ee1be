/*
 * Checks how toasts shown with AppToast::show are placed, stacked and dismissed by the ToastHost a
 * window owns. Each test builds a Window fixture: an 800 x 600 top-level widget with a full-size
 * screen child and a host with a short animation time. It shows toasts on the screen or on a
 * control, waits with settled until none is animating, and then measures their distance from the
 * window's bottom and end edges. The expected numbers come from a column 24 px from the edges with
 * toasts 72 px apart. That column is raised by the host's bottom inset, by panels registered with
 * keepClearOf and by the control a toast answers. The remaining tests cover taps during the exit,
 * timed dismissal, plain-text messages, host lookup and palette-driven accents.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/toast_host.h"

using namespace tovaka;
using namespace std::chrono_literals;

// Registers ToastType with Qt's meta-type system so accentsFollowThePalette_data can use it as a
// data column and the test can read it back with QFETCH.
Q_DECLARE_METATYPE(tovaka::ToastType)

namespace {

// A window with a screen inside; the window owns the host, as the root window does.
struct Window {
    // The default of 1 ms keeps QTRY waits short. tapDuringTheExitDismissesOnce passes 200 ms so
    // the exit animation is still running when it clicks a second time.
    explicit Window(std::chrono::milliseconds animation = 1ms) {
        window.resize(800, 600);
        screen = new QWidget(&window);
        // The screen covers the whole window, so toasts shown on it measure against the full 800 x
        // 600 area.
        screen->setGeometry(window.rect());
        // The host is a child of the window rather than of the screen; findsTheHostOfTheWindow
        // checks that ToastHost::of reaches it from a widget nested inside the screen.
        host = new ToastHost(&window, ToastHost::Timing{animation});
        window.show();
    }

    // QRect::bottom() is top + height - 1, hence the extra - 1. For example, a toast whose
    // bottom() is 575 in a 600-high window gives 24.
    int fromBottom(const QWidget* toast) const { return window.height() - toast->geometry().bottom() - 1; }
    // Same measure for the end edge: a right() of 775 in an 800-wide window gives 24.
    int fromRight(const QWidget* toast) const { return window.width() - toast->geometry().right() - 1; }

    QWidget window;
    QWidget* screen;
    ToastHost* host;
};

// Tests wait on this with QTRY_VERIFY before reading geometry, because a toast read mid-animation
// is not yet at its final place.
bool settled(const QList<ToastView*>& toasts) {
    return std::none_of(toasts.begin(), toasts.end(), [](const ToastView* t) { return t->isAnimating(); });
}

}  // namespace

class TestAppToast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The oldest toast stands lowest: 24, then 24 + 72 = 96, then 168. Removing the oldest moves
    // the other two down one step, to 24 and 96.
    void stacksInTheBottomEndCornerAndClosesTheGap() {
        Window w;
        ToastView* first = AppToast::show(w.screen, "first", 60s);
        ToastView* second = AppToast::show(w.screen, "second", 60s, ToastType::success);
        ToastView* third = AppToast::show(w.screen, "third", 60s, ToastType::error);
        // activeToasts lists the toasts in the order they were shown.
        QCOMPARE(w.host->activeToasts(), (QList<ToastView*>{first, second, third}));
        QTRY_VERIFY(settled({first, second, third}));

        QCOMPARE(w.fromBottom(first), 24);
        QCOMPARE(w.fromBottom(second), 96);
        QCOMPARE(w.fromBottom(third), 168);
        for (ToastView* toast : {first, second, third}) {
            QCOMPARE(w.fromRight(toast), 24);
            QVERIFY(toast->width() <= ToastView::kMaxWidth);
            QVERIFY(toast->isVisible());
        }

        // The QPointer turns null once the toast is deleted, so the wait below detects the
        // deletion without touching a dangling pointer.
        QPointer<ToastView> gone = first;
        QTest::mouseClick(first, Qt::LeftButton);
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(w.host->activeToasts(), (QList<ToastView*>{second, third}));
        QCOMPARE(w.fromBottom(second), 24);
        QCOMPARE(w.fromBottom(third), 96);
    }

    void bottomInsetRaisesTheStack() {
        Window w;
        w.host->setBottomInset(30);
        ToastView* toast = AppToast::show(w.screen, "raised", 60s);
        QTRY_VERIFY(settled({toast}));
        // The inset of 30 plus the 24 px margin gives 54.
        QCOMPARE(w.fromBottom(toast), 54);
    }

    // A panel at the bottom of the toasts' side (a screen's live preview) lifts them above itself while it is
    // shown; hidden or gone, it gives the host its own inset back.
    void toastsStandAboveAPanelThatKeepsClear_data() {
        // The panel is placed on the toasts' side, which flips with the direction, so both
        // directions are run.
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void toastsStandAboveAPanelThatKeepsClear() {
        QFETCH(Qt::LayoutDirection, direction);
        Window w;
        w.window.setLayoutDirection(direction);
        w.host->setBottomInset(10);
        auto* panel = new QWidget(w.screen);
        // The panel keeps 16 px from the end edge: x = 800 - 16 - 384 = 400 left to right, and 16
        // right to left.
        const int x = direction == Qt::RightToLeft ? 16 : w.window.width() - 16 - 384;
        // y = 600 - 16 - 200 = 384, so the panel's top lies 216 px above the window's bottom; that
        // is the 216 in the checks below.
        panel->setGeometry(x, w.window.height() - 16 - 200, 384, 200);
        AppToast::keepClearOf(panel);
        panel->show();
        ToastView* toast = AppToast::show(w.screen, "saved", 60s);
        QTRY_VERIFY(settled({toast}));
        QVERIFY(!toast->geometry().intersects(panel->geometry()));
        // 216 + 24 = 240: the toast stands 24 above the panel's top, and the host's inset of 10 is
        // not added on top of that.
        QCOMPARE(w.fromBottom(toast), 216 + 24);

        panel->hide();
        // Compared straight away without a QTRY, so hiding the panel must move the toast
        // synchronously, back to the inset of 10 plus 24.
        QCOMPARE(w.fromBottom(toast), 10 + 24);
        panel->show();
        QCOMPARE(w.fromBottom(toast), 216 + 24);
        panel->move(panel->x(), panel->y() + 100);  // a panel that shrinks back towards the bottom
        // Moving the panel down by 100 puts its top 116 above the bottom, so the toast follows to
        // 140.
        QCOMPARE(w.fromBottom(toast), 116 + 24);
        delete panel;
        QCOMPARE(w.fromBottom(toast), 10 + 24);
        // The inset still reads 10, so the panel never overwrote the host's own setting.
        QCOMPARE(w.host->bottomInset(), 10);
    }

    // Toasts keep their corner when the panel lies at the other side of the window.
    void aPanelAwayFromTheToastsLeavesThemInTheirCorner() {
        // x = 16 puts the panel at the start side, away from the left-to-right toasts, so they
        // stay at 24 and the inset stays 0.
        Window w;
        auto* panel = new QWidget(w.screen);
        panel->setGeometry(16, w.window.height() - 216, 300, 200);
        AppToast::keepClearOf(panel);
        panel->show();
        ToastView* toast = AppToast::show(w.screen, "saved", 60s);
        QTRY_VERIFY(settled({toast}));
        QCOMPARE(w.fromBottom(toast), 24);
        QCOMPARE(w.host->bottomInset(), 0);
    }

    // A toast never covers the control it answers: the stack stands just above it where the corner would lie on
    // it, in the other side's corner when there is no room above, and in its corner when the control is elsewhere
    // or is a whole screen.
    void aToastKeepsClearOfTheControlItAnswers_data() {
        // Each row gives the direction, the control's rectangle, how many toasts answer it, the
        // oldest toast's expected distance from the bottom and the edge its 24 px margin is
        // measured from.
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QRect>("control");
        QTest::addColumn<int>("toasts");
        QTest::addColumn<int>("fromBottom");  // of the oldest toast
        QTest::addColumn<bool>("atLeft");
        // The window is 800 x 600; toasts stand in a column 24 from the end edge and 24 from the bottom, 72 apart.
        QTest::newRow("in the corner") << Qt::LeftToRight << QRect(600, 520, 180, 56) << 1 << 600 - 520 + 8 << false;
        // The control's top is 80 above the bottom, so the oldest toast stands 8 above it at 88. A
        // second toast stacks above the first without moving it.
        QTest::newRow("in the corner, two toasts")
            << Qt::LeftToRight << QRect(600, 520, 180, 56) << 2 << 600 - 520 + 8 << false;
        // The control spans y 470 to 500, clear of the first toast's default place but where the
        // second would go; the stack is lifted so the oldest stands at 130 + 8 = 138.
        QTest::newRow("under the second toast")
            << Qt::LeftToRight << QRect(600, 470, 180, 30) << 2 << 600 - 470 + 8 << false;
        QTest::newRow("right to left") << Qt::RightToLeft << QRect(20, 500, 200, 60) << 1 << 600 - 500 + 8 << true;
        // A control 560 tall leaves no room above it in the corner, so the stack moves to the
        // other side's corner (left, 24 from the bottom).
        QTest::newRow("tall, no room above") << Qt::LeftToRight << QRect(500, 10, 280, 560) << 1 << 24 << true;
        QTest::newRow("tall, right to left") << Qt::RightToLeft << QRect(10, 10, 280, 560) << 1 << 24 << false;
        // A control on the start side leaves the toasts in their usual corner.
        QTest::newRow("at the other side") << Qt::LeftToRight << QRect(20, 520, 180, 56) << 1 << 24 << false;
        // A control as large as the window counts as a whole screen; the toasts keep their corner,
        // and the test body skips the overlap check for it.
        QTest::newRow("a screen") << Qt::LeftToRight << QRect(0, 0, 800, 600) << 1 << 24 << false;
    }

    void aToastKeepsClearOfTheControlItAnswers() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QRect, control);
        QFETCH(int, toasts);
        QFETCH(int, fromBottom);
        QFETCH(bool, atLeft);
        Window w;
        w.window.setLayoutDirection(direction);
        auto* answered = new QWidget(w.screen);
        answered->setGeometry(control);
        answered->show();
        QList<ToastView*> shown;
        // Every toast answers the same control, so later toasts stack above the first.
        for (int i = 0; i < toasts; ++i) shown << AppToast::show(answered, QStringLiteral("saved"), 60s);
        QTRY_VERIFY(settled(shown));
        // A control that fills the window overlaps any toast, so the no-overlap check below only
        // applies to smaller controls.
        const bool screen = control == w.window.rect();
        for (ToastView* toast : shown) {
            QVERIFY(w.window.rect().contains(toast->geometry()));
            if (!screen)
                QVERIFY2(!toast->geometry().intersects(control),
                         qPrintable(QStringLiteral("toast at %1,%2").arg(toast->x()).arg(toast->y())));
            // atLeft picks the edge the 24 px margin is measured from: x for the left corner,
            // fromRight for the right one.
            QCOMPARE(atLeft ? toast->x() : w.fromRight(toast), 24);
        }
        // Only the oldest toast's place is checked against the row's expected distance.
        QCOMPARE(w.fromBottom(shown.first()), fromBottom);
    }

    // Right to left mirrors the corner to the bottom left, with the same 24 and 96 stacking.
    void rightToLeftStandsInTheBottomLeftCorner() {
        Window w;
        w.window.setLayoutDirection(Qt::RightToLeft);
        ToastView* a = AppToast::show(w.screen, "שלום", 60s);
        ToastView* b = AppToast::show(w.screen, "עוד", 60s);
        QTRY_VERIFY(settled({a, b}));
        QCOMPARE(a->geometry().left(), 24);
        QCOMPARE(b->geometry().left(), 24);
        QCOMPARE(w.fromBottom(a), 24);
        QCOMPARE(w.fromBottom(b), 96);
        // The message sits on the right of the icon's side.
        const QLabel* text = a->findChild<QLabel*>("appToastMessage");
        // In right to left the stripe, padding and icon take the right end of the toast, so the
        // label must start left of the width minus those three.
        QVERIFY(text->geometry().left() <
                a->width() - ToastView::kStripeWidth - ToastView::kPaddingX - ToastView::kIconSize);
    }

    void longMessagesWrapWithinTheMaximumWidth() {
        Window w;
        // Sixty repeats make a 300-character message, far wider than kMaxWidth, so the toast must
        // clamp its width and wrap the text.
        ToastView* toast = AppToast::show(w.screen, QString("word ").repeated(60), 60s);
        QTRY_VERIFY(settled({toast}));
        QCOMPARE(toast->width(), ToastView::kMaxWidth);
        // The toast must be taller than two 22 px lines plus top and bottom padding, which shows
        // the text wrapped.
        QVERIFY(toast->height() > 2 * 22 + 2 * ToastView::kPaddingY);
        QCOMPARE(w.fromRight(toast), 24);
    }

    void showsTheMessageAsPlainText() {
        Window w;
        // The markup and the ampersand must reach the label verbatim rather than be rendered as
        // rich text.
        const QString message = "<b>not bold</b> & <a href='x'>no link</a>";
        // This overload takes a type and no duration.
        ToastView* toast = AppToast::show(w.screen, message, ToastType::info);
        const QLabel* text = toast->findChild<QLabel*>("appToastMessage");
        QVERIFY(text);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), message);
        QCOMPARE(toast->objectName(), QStringLiteral("appToast"));
    }

    void tapDuringTheExitDismissesOnce() {
        Window w(200ms);
        ToastView* toast = AppToast::show(w.screen, "tap me", 60s);
        ToastView* other = AppToast::show(w.screen, "stays", 60s);
        QSignalSpy dismissed(toast, &ToastView::dismissed);
        QTRY_VERIFY(settled({toast, other}));

        QTest::mouseClick(toast, Qt::LeftButton);
        // The first click starts the exit: the toast is dismissing and animating, and its
        // auto-dismiss timer has been stopped.
        QVERIFY(toast->isDismissing());
        QVERIFY(toast->isAnimating());
        QVERIFY(!toast->hasPendingTimer());
        // A second click during the exit must not restart it or dismiss again; the spy count of 1
        // below confirms this.
        QTest::mouseClick(toast, Qt::LeftButton);  // still leaving
        QVERIFY(toast->isAnimating());

        QPointer<ToastView> gone = toast;
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(w.host->activeToasts(), QList<ToastView*>{other});
        QCOMPARE(w.fromBottom(other), 24);
        // The remaining toast's own timer keeps running after the other toast's exit.
        QVERIFY(other->hasPendingTimer());
    }

    void dismissesItselfAfterItsDuration() {
        Window w;
        // The 20 ms toast removes itself while the 60 s one stays, then drops into the lowest
        // place at 24.
        ToastView* shortLived = AppToast::show(w.screen, "short", 20ms);
        ToastView* longLived = AppToast::show(w.screen, "long", 60s);
        QPointer<ToastView> gone = shortLived;
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(w.host->activeToasts(), QList<ToastView*>{longLived});
        QTRY_VERIFY(settled({longLived}));
        QCOMPARE(w.fromBottom(longLived), 24);
    }

    void findsTheHostOfTheWindow() {
        Window w;
        auto* deep = new QWidget(w.screen);
        // Lookup from a widget nested inside the screen finds the window's host.
        QCOMPARE(ToastHost::of(deep), w.host);
        // A dialog over the window shows its toasts on the window's host.
        QWidget dialog(&w.window, Qt::Dialog);
        QCOMPARE(ToastHost::of(&dialog), w.host);
        // A window without one gets its own.
        QWidget lone;
        // A parentless widget has no host, so of creates one whose overlay is that widget; asking
        // again returns the same host rather than a second one.
        ToastHost* made = ToastHost::of(&lone);
        QVERIFY(made);
        QCOMPARE(made->overlay(), &lone);
        QCOMPARE(ToastHost::of(&lone), made);
        // With no widget to show on, show returns null instead of a toast.
        QVERIFY(!AppToast::show(nullptr, "nowhere"));
    }

    void accentsFollowThePalette_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<ToastType>("type");
        QTest::addColumn<QColor>("accent");
        const AppPalette& light = AppPalette::light();
        // Despite its name, dark holds the high-contrast palette; the error and info rows take
        // their accents from it.
        const AppPalette& dark = AppPalette::highContrast();
        // Success uses the same fixed colour in both palettes, while error and info come from each
        // palette's own fields.
        QTest::newRow("light success") << false << ToastType::success << QColor(0xFF66BB6A);
        QTest::newRow("light error") << false << ToastType::error << light.error;
        QTest::newRow("light info") << false << ToastType::info << light.info;
        QTest::newRow("high contrast success keeps green") << true << ToastType::success << QColor(0xFF66BB6A);
        QTest::newRow("high contrast error") << true << ToastType::error << dark.error;
        QTest::newRow("high contrast info") << true << ToastType::info << dark.info;
    }

    void accentsFollowThePalette() {
        QFETCH(bool, highContrast);
        QFETCH(ToastType, type);
        QFETCH(QColor, accent);
        Window w;
        // The palette is set on the window before the toast is shown, so the toast's accent is
        // taken from it.
        w.window.setPalette(AppTheme::palette(highContrast));
        ToastView* toast = AppToast::show(w.screen, "colour", 60s, type);
        QCOMPARE(toast->accentColor(), accent);
        QTRY_VERIFY(settled({toast}));

        // The stripe along the start edge carries the accent; the shadow is left out in high contrast.
        const QImage picture = toast->grab().toImage();
        // x = 3 on the middle row falls inside the stripe along the start edge; only RGB is
        // compared, ignoring alpha.
        QCOMPARE(picture.pixelColor(3, toast->height() / 2).rgb(), accent.rgb());
        // The shadow is looked up anywhere under the window, not only among the toast's children.
        const QWidget* shadow = w.window.findChild<QWidget*>("appToastShadow");
        QVERIFY(shadow);
        QCOMPARE(shadow->isVisible(), !highContrast);
    }
};

QTEST_MAIN(TestAppToast)
#include "test_app_toast.moc"
