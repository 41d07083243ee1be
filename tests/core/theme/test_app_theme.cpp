/*
 * Checks the application theme end to end: AppTheme::apply switches the whole application between
 * light and high-contrast mode, and each test then builds real widgets, polishes or shows them,
 * and compares fonts, palettes and rendered pixels with expected values. The render helper paints
 * into a transparent image, so a pixel the theme leaves unpainted reads alpha 0. The repolish
 * helper lets a property set after construction take effect. cleanup returns to light mode after
 * each test function, so a test that applies high contrast does not leak into the next. The
 * data-driven tests pair each test slot with a _data slot whose rows are read back with QFETCH.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "core/theme/app_palette.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"

// Registering TextRole with the meta-type system lets it be a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(tovaka::TextRole)

using namespace tovaka;

namespace {

// The image is cleared to transparent before painting, so any pixel the widget does not draw keeps
// alpha 0 and tests can tell "nothing drawn" from a fill.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Re-reads dynamic properties set after the widget was polished.
void repolish(QWidget& widget) {
    // Unpolish comes first so that polish applies the style's rules again to the widget's current
    // properties instead of adding to the old result.
    widget.style()->unpolish(&widget);
    widget.style()->polish(&widget);
}

}  // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls cleanup after every test function and data row; restoring light mode here is
    // what lets tests assume the light theme unless they apply their own.
    void cleanup() { AppTheme::apply(*qApp, false); }

    // Each row gives a text role with its expected pixel size and numeric font weight.
    void typeScale_data() {
        QTest::addColumn<TextRole>("role");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        QTest::newRow("displayLarge") << TextRole::displayLarge << 36 << 700;
        QTest::newRow("headlineMedium") << TextRole::headlineMedium << 28 << 600;
        QTest::newRow("titleLarge") << TextRole::titleLarge << 24 << 600;
        QTest::newRow("titleMedium") << TextRole::titleMedium << 20 << 500;
        QTest::newRow("bodyLarge") << TextRole::bodyLarge << 20 << 400;
        QTest::newRow("bodyMedium") << TextRole::bodyMedium << 18 << 400;
        QTest::newRow("bodySmall") << TextRole::bodySmall << 16 << 400;
        QTest::newRow("labelLarge") << TextRole::labelLarge << 18 << 500;
    }
    void typeScale() {
        QFETCH(TextRole, role);
        QFETCH(int, size);
        QFETCH(int, weight);
        const QFont font = AppTheme::font(role);
        // QStringList comparison is ordered, so the test also fixes which family comes first.
        QCOMPARE(font.families(), (QStringList{"Heebo", "NotoSansArabic"}));
        QCOMPARE(font.pixelSize(), size);
        QCOMPARE(int(font.weight()), weight);

        // The same scale reaches labels through the textRole property.
        AppTheme::apply(*qApp, false);
        QLabel label(QStringLiteral("Text"));
        // roleName gives the string form of the role, which is what the property carries.
        label.setProperty("textRole", AppTheme::roleName(role));
        // The font is only resolved from the style once the widget is polished, so it must be read
        // after this call.
        label.ensurePolished();
        QCOMPARE(label.font().pixelSize(), size);
        QCOMPARE(int(label.font().weight()), weight);
    }

    // Palettes are compared by address: AppPaletteContext::colors must hand back the very
    // AppPalette object for the current mode, and switching mode with an existing window must
    // change what its widgets resolve to without recreating them.
    void paletteFollowsTheTheme() {
        QWidget window;
        auto* child = new QLabel(QStringLiteral("child"), &window);
        AppTheme::apply(*qApp, true);
        window.ensurePolished();
        QCOMPARE(&AppPaletteContext::colors(child), &AppPalette::highContrast());
        // With no widget at all, colors still falls back to the current mode's palette.
        QCOMPARE(&AppPaletteContext::colors(nullptr), &AppPalette::highContrast());
        // rgba() includes alpha, so the expected values are full ARGB with an opaque alpha byte.
        QCOMPARE(window.palette().color(QPalette::Window).rgba(), 0xFF000000u);
        AppTheme::apply(*qApp, false);
        QCOMPARE(&AppPaletteContext::colors(child), &AppPalette::light());
        QCOMPARE(&AppPaletteContext::colors(&window), &AppPalette::light());
        QCOMPARE(window.palette().color(QPalette::Window).rgba(), 0xFFFAF8F5u);
        QCOMPARE(window.palette().color(QPalette::WindowText).rgba(), 0xFF2D3436u);
    }

    void styledContainersKeepTheMode_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::newRow("light") << false;
        QTest::newRow("high contrast") << true;
    }
    // A dialog and a frame with role "card" must not switch to another palette: the dialog and a
    // label inside the card both resolve to the palette of the applied mode.
    void styledContainersKeepTheMode() {
        QFETCH(bool, highContrast);
        AppTheme::apply(*qApp, highContrast);
        QDialog dialog;
        QFrame card(&dialog);
        card.setProperty("role", "card");
        auto* inCard = new QLabel(QStringLiteral("x"), &card);
        dialog.ensurePolished();
        card.ensurePolished();
        const AppPalette& expected = highContrast ? AppPalette::highContrast() : AppPalette::light();
        QCOMPARE(&AppPaletteContext::colors(&dialog), &expected);
        QCOMPARE(&AppPaletteContext::colors(inCard), &expected);
    }

    // The first two rows differ only in whether the variant is set, so the default look must equal
    // the explicit "filled" look.
    void buttons_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<uint>("fill");  // 0: transparent (the window shows)
        QTest::addColumn<uint>("text");
        QTest::newRow("light filled") << false << "" << 0xFF7CB67Cu << 0xFFFFFFFFu;
        QTest::newRow("light filled explicit") << false << "filled" << 0xFF7CB67Cu << 0xFFFFFFFFu;
        QTest::newRow("light outlined") << false << "outlined" << 0u << 0xFF7CB67Cu;
        QTest::newRow("light text") << false << "text" << 0u << 0xFF7CB67Cu;
        QTest::newRow("dark filled") << true << "" << 0xFFFFEB3Bu << 0xFF000000u;
        QTest::newRow("dark outlined") << true << "outlined" << 0u << 0xFFFFFFFFu;
        QTest::newRow("dark text") << true << "text" << 0u << 0xFFFFEB3Bu;
    }
    void buttons() {
        QFETCH(bool, highContrast);
        QFETCH(QString, variant);
        QFETCH(uint, fill);
        QFETCH(uint, text);
        AppTheme::apply(*qApp, highContrast);
        QPushButton button(QStringLiteral("Go"));
        // An empty variant leaves the property unset, which tests the default rather than a blank
        // string.
        if (!variant.isEmpty()) button.setProperty("variant", variant);
        button.ensurePolished();

        // Height 56 with an 18 px, weight 500 font holds for every variant and both modes; the
        // font matches the labelLarge row of typeScale.
        QCOMPARE(button.sizeHint().height(), 56);
        QCOMPARE(button.font().pixelSize(), 18);
        QCOMPARE(int(button.font().weight()), 500);

        // A fixed 200 by 56 size makes the sampled points below land at the same place for each
        // row, for example y = 28 is half the height.
        button.resize(200, 56);
        const QImage image = render(button);
        // Inside the padding, away from corners and the label: the fill, or nothing drawn.
        const QRgb inside = image.pixel(6, 28);
        // A zero fill means nothing may be painted there, so only alpha is checked.
        if (fill)
            QCOMPARE(inside, QRgb(fill));
        else
            QCOMPARE(qAlpha(inside), 0);
        // The label is drawn in the text colour.
        int textPixels = 0;
        // Glyph edges are antialiased, so only some label pixels hit the text colour exactly and
        // one exact pixel is enough; the outer 8 px columns stay out so that an outline drawn in
        // the same colour cannot pass the count.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 8; x < image.width() - 8; ++x) textPixels += image.pixel(x, y) == QRgb(text);
        QVERIFY(textPixels > 0);
        if (variant == QLatin1String("outlined")) {
            // The outline on the left edge, half way down.
            QCOMPARE(image.pixel(0, 28), QRgb(text));
        }
    }

    // In high contrast an unfocused line edit shows its outline at its left edge, and focus
    // changes the colour one pixel further in.
    void inputsOutlineAndFocus() {
        AppTheme::apply(*qApp, true);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit;
        layout->addWidget(edit);
        window.resize(300, 100);
        window.show();
        // Focus only reaches a widget in an exposed window, so the test waits before changing it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->clearFocus();
        QImage image = render(*edit);
        // Masking with 0xFFFFFF drops the alpha byte, so only the RGB of the edge pixel is
        // compared.
        QCOMPARE(image.pixel(0, edit->height() / 2) & 0xFFFFFFu, 0xFFFFFFu);  // white outline
        edit->setFocus();
        // Focus arrives through events, so QTRY_VERIFY polls until it has moved.
        QTRY_VERIFY(edit->hasFocus());
        image = render(*edit);
        QCOMPARE(image.pixel(1, edit->height() / 2) & 0xFFFFFFu, 0xFFEB3Bu);  // yellow, 3 wide
        // The placeholder colour is checked in the palette rather than in pixels, since the edit
        // has no placeholder text.
        QCOMPARE(edit->palette().color(QPalette::PlaceholderText).rgba(), 0xFFCFCFCFu);
    }

    void dividerThickness_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<uint>("color");
        QTest::newRow("light") << false << 1 << 0xFFF0F0F0u;
        QTest::newRow("high contrast") << true << 2 << 0xFFFFFFFFu;
    }
    // A frame with role "divider" placed in a layout must take the theme's thickness as its
    // height, 1 px in light mode and 2 px in high contrast, and paint its top row in the mode's
    // colour.
    void dividerThickness() {
        QFETCH(bool, highContrast);
        QFETCH(int, thickness);
        QFETCH(uint, color);
        AppTheme::apply(*qApp, highContrast);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* divider = new QFrame;
        divider->setProperty("role", "divider");
        layout->addWidget(divider);
        // The window is shown so that the layout gives the divider its final height before it is
        // measured.
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(divider->height(), thickness);
        QCOMPARE(render(*divider).pixel(50, 0), QRgb(color));
    }

    void switchCheckBox_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<bool>("on");
        QTest::addColumn<uint>("track");
        QTest::addColumn<uint>("thumb");
        QTest::newRow("dark on") << true << true << 0xFFFFEB3Bu << 0xFF000000u;
        QTest::newRow("dark off") << true << false << 0xFF1A1A1Au << 0xFFFFFFFFu;
        QTest::newRow("light on") << false << true << 0xFF7CB67Cu << 0xFFFFFFFFu;
    }
    // A check box with variant "switch" must be at least AppStyle::switchWidth wide and paint both
    // a track and a thumb colour that depend on the mode and the checked state.
    void switchCheckBox() {
        QFETCH(bool, highContrast);
        QFETCH(bool, on);
        QFETCH(uint, track);
        QFETCH(uint, thumb);
        AppTheme::apply(*qApp, highContrast);
        QCheckBox box;
        box.setProperty("variant", "switch");
        // The property is set on an existing widget, so repolish is needed for the style to read
        // it.
        repolish(box);
        box.setChecked(on);
        box.resize(box.sizeHint());
        QVERIFY(box.width() >= AppStyle::switchWidth);
        const QImage image = render(box);
        // Find the indicator: the track colour just inside its vertical middle.
        const int y = image.height() / 2;
        int trackPixels = 0;
        int thumbPixels = 0;
        // The scan runs along the middle row over the switch width plus 4 px, stopping early if
        // the image is narrower; 8 exact pixels of each colour are required so a few antialiased
        // pixels that happen to match cannot pass.
        for (int x = 0; x < AppStyle::switchWidth + 4 && x < image.width(); ++x) {
            trackPixels += image.pixel(x, y) == QRgb(track);
            thumbPixels += image.pixel(x, y) == QRgb(thumb);
        }
        QVERIFY2(trackPixels >= 8, qPrintable(QString::number(trackPixels)));
        QVERIFY2(thumbPixels >= 8, qPrintable(QString::number(thumbPixels)));
    }

    void disabledMenuItemsLookDisabled_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::newRow("light") << false;
        QTest::newRow("high contrast") << true;
    }
    // A menu's colour rule covers its disabled items too unless they have one of their own: an edit menu's
    // unavailable Cut and Copy would look as usable as Paste.
    void disabledMenuItemsLookDisabled() {
        QFETCH(bool, highContrast);
        AppTheme::apply(*qApp, highContrast);
        QMenu menu;
        QAction* enabled = menu.addAction(QStringLiteral("Copy"));
        // Both items carry the same text, so any difference in ink comes only from the enabled
        // state.
        QAction* disabled = menu.addAction(QStringLiteral("Copy"));
        disabled->setEnabled(false);
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QImage image = render(menu);
        // The menu is measured against the card colour of the applied mode.
        const QColor background = highContrast ? AppPalette::highContrast().card : AppPalette::light().card;
        // The label's strongest ink: its largest distance from the menu's background. The item's ends stay out,
        // where the rounded border of the high-contrast menu reaches in.
        const auto ink = [&](QAction* action) {
            // The area is inset 16 px on each side and keeps its full height.
            const QRect area = menu.actionGeometry(action).adjusted(16, 0, -16, 0);
            int most = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The distance is the sum of the three channel differences, from 0 to 765; for
                    // example ink of 0x202020 on a background of 0xFFFFFF gives 3 × 223 = 669.
                    most = qMax(most, qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                                          qAbs(c.blue() - background.blue()));
                }
            return most;
        };
        const int enabledInk = ink(enabled);
        const int disabledInk = ink(disabled);
        // The enabled label must reach past 300, and the disabled one must show some ink but less
        // than half of it; with enabledInk 700 the disabled value must be 1 to 349, using integer
        // division.
        QVERIFY2(enabledInk > 300, qPrintable(QString::number(enabledInk)));
        QVERIFY2(disabledInk > 0 && disabledInk < enabledInk / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(disabledInk).arg(enabledInk)));
    }

    // A segment of a choice row: the chosen one is framed and washed in primary; in a disabled row the chosen
    // one still reads as chosen, and the others do not (a disabled language selector showed the wrong one).
    void segmentsShowWhichIsChosen_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    // Runs in light mode only; the data rows only toggle whether the row of two checkable segments
    // is enabled.
    void segmentsShowWhichIsChosen() {
        QFETCH(bool, enabled);
        AppTheme::apply(*qApp, false);
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        QToolButton chosen;
        QToolButton other;
        for (QToolButton* segment : {&chosen, &other}) {
            segment->setParent(&row);
            segment->setCheckable(true);
            segment->setProperty("variant", QStringLiteral("segment"));
            segment->setText(QStringLiteral("עברית"));
            layout->addWidget(segment);
        }
        chosen.setChecked(true);
        // Disabling the parent row disables both segments with it.
        row.setEnabled(enabled);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const QImage chosenImage = chosen.grab().toImage();
        const QImage otherImage = other.grab().toImage();
        const QColor primary = AppPalette::light().primary;
        // From the left edge half way down, past the margin's background: the frame.
        const auto frameAt = [](const QImage& image) {
            const int y = image.height() / 2;
            for (int x = 1; x < image.width() / 3; ++x)
                if (image.pixel(x, y) != image.pixel(0, y)) return image.pixelColor(x + 1, y);
            return QColor();
        };
        const QColor chosenFrame = frameAt(chosenImage);
        const QColor otherFrame = frameAt(otherImage);
        QVERIFY(chosenFrame.isValid() && otherFrame.isValid());
        const auto distance = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        // The chosen frame is primary (over the window's background when muted); the other is not.
        QVERIFY2(distance(chosenFrame, primary) < (enabled ? 8 : 90),
                 qPrintable(chosenFrame.name() + QStringLiteral(" against ") + primary.name()));
        // The unchosen segment's frame must be far from primary, more than 150 in the same
        // channel-sum distance.
        QVERIFY2(distance(otherFrame, primary) > 150, qPrintable(otherFrame.name()));
        // The chosen one is washed: its middle differs from the other's.
        const QPoint middle(chosenImage.width() / 2, 6);
        QVERIFY(distance(chosenImage.pixelColor(middle), otherImage.pixelColor(middle)) > 20);
    }

    // Tab through a window's controls: each one in turn gets a 2 px primary frame just outside itself, and looks
    // itself exactly as it does without the focus.
    void keyboardFocusGetsAFrameOutsideTheControl() {
        AppTheme::apply(*qApp, false);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        // The 24 px margins and spacing leave room outside each control, so the pixels 2 px beyond
        // a control's edges belong to its ring and not to a neighbour.
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(24);
        auto* push = new QPushButton(QStringLiteral("Go"), &window);
        auto* tool = new QToolButton(&window);
        tool->setText(QStringLiteral("Tool"));
        tool->setProperty("variant", QStringLiteral("segment"));
        auto* card = new QFrame(&window);
        card->setProperty("role", QStringLiteral("card"));
        // A plain frame takes no focus by default; StrongFocus puts the card in the Tab chain.
        card->setFocusPolicy(Qt::StrongFocus);
        card->setFixedSize(120, 80);
        for (QWidget* w : {static_cast<QWidget*>(push), static_cast<QWidget*>(tool), static_cast<QWidget*>(card)})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // These grabs are taken before any focus ring is drawn and serve as the reference for each
        // control's unfocused look.
        const QImage pushAlone = push->grab().toImage();
        const QImage toolAlone = tool->grab().toImage();
        const QImage cardAlone = card->grab().toImage();
        const QColor primary = AppPalette::light().primary;
        // The window's first control took the focus as the window came up, with no frame: then Tab goes round.
        QTRY_COMPARE(QApplication::focusWidget(), push);
        // No ring may show to the left of the button that took the focus when the window opened.
        QVERIFY(window.grab().toImage().pixelColor(push->geometry().left() - 2, push->geometry().center().y()) !=
                primary);
        // Tab follows the order in which the children were created, so starting from the button it
        // reaches the tool button, then the card, then wraps back to the button.
        const QList<std::pair<QWidget*, QImage>> order{{tool, toolAlone}, {card, cardAlone}, {push, pushAlone}};
        for (const auto& [control, alone] : order) {
            QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), control);
            // Pending events are processed so that the repaint for the new focus has happened
            // before the grab.
            QCoreApplication::processEvents();
            const QImage shot = window.grab().toImage();
            const QRect box = control->geometry();
            // The ring 1 to 3 px outside the control, away from the rounded corners.
            int framed = 0;
            int looked = 0;
            // Only the middle half of the control's height is sampled, at 2 px outside its left
            // and right edges, which keeps away from the rounded corners.
            for (int y = box.top() + box.height() / 4; y < box.bottom() - box.height() / 4; ++y)
                for (const int x : {box.left() - 2, box.right() + 2}) {
                    ++looked;
                    framed += shot.pixelColor(x, y) == primary;
                }
            // More than three quarters of the samples must be exactly primary, so a few blended
            // pixels do not fail the test.
            QVERIFY2(
                framed > looked * 3 / 4,
                qPrintable(
                    QStringLiteral("%1 of %2 for %3").arg(framed).arg(looked).arg(control->metaObject()->className())));
            // The control's own image must equal the unfocused reference, which keeps the ring
            // entirely outside the control.
            QCOMPARE(control->grab().toImage(), alone);
        }
        // A click moves the focus without a frame.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          card->mapTo(&window, card->rect().center()));
        QTRY_COMPARE(QApplication::focusWidget(), card);
        const QImage shot = window.grab().toImage();
        // After the click neither the button that lost the focus nor the card that gained it may
        // show a ring.
        for (QWidget* control : {static_cast<QWidget*>(push), static_cast<QWidget*>(card)})
            QVERIFY(shot.pixelColor(control->geometry().left() - 2, control->geometry().center().y()) != primary);
    }

    // Password dots stand about as high as the text's small letters, not three times the text (the default
    // black circle comes from a fallback font).
    void passwordDotsAreOfTheTextsSize() {
        AppTheme::apply(*qApp, false);
        QLineEdit edit;
        edit.setFont(AppTheme::font(TextRole::bodyLarge));
        edit.resize(300, 56);
        edit.setText(QStringLiteral("secret123"));
        edit.ensurePolished();
        // inkHeight counts rows holding pixels that are both dark (grey below 128) and mostly
        // opaque, skipping 4 px rows at the top and bottom and 16 px columns at each side; with no
        // such pixel it returns a value of 0 or less.
        const auto inkHeight = [&edit] {
            const QImage image = render(edit);
            int top = image.height();
            int bottom = -1;
            for (int y = 4; y < image.height() - 4; ++y)
                for (int x = 16; x < image.width() - 16; ++x)
                    if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return bottom - top + 1;
        };
        // The plain text is measured first, and the same edit is then measured again in password
        // mode.
        const int text = inkHeight();
        edit.setEchoMode(QLineEdit::Password);
        const int dots = inkHeight();
        // The dots must show some ink but be at most half the text's height, for example 1 to 10
        // px against 20 px of text.
        QVERIFY2(dots > 0 && dots <= text / 2, qPrintable(QStringLiteral("%1 against %2").arg(dots).arg(text)));
    }

    // Neither sheet may keep an '@' character, and only the high-contrast sheet contains
    // bottomSheet rules.
    void styleSheetsDiffer() {
        const QString light = AppTheme::styleSheet(false);
        const QString dark = AppTheme::styleSheet(true);
        QVERIFY(!light.contains(u'@'));
        QVERIFY(!dark.contains(u'@'));
        QVERIFY(dark.contains(QLatin1String("bottomSheet")));
        QVERIFY(!light.contains(QLatin1String("bottomSheet")));
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TestAppTheme)
#include "test_app_theme.moc"
