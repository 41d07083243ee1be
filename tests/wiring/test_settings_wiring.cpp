/*
 * Tests the settings screen as the router and screen factory build it inside an AppHarness. Each
 * test makes a Page, which can store a session, builds the providers, routes to /settings, shows a
 * RouterView and waits until the screen reports it is shown. The tests then check several things:
 * group order for each session state, the remote group going away on logout, two toggles both
 * saved, a pending slider write when leaving, the back button, and that the preview card covers no
 * control or toast at several sizes and languages. The anonymous helpers measure the visible
 * rectangles used in those layout checks.
 */
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/app_settings/settings_controls.h"
#include "presentation/app_settings/settings_navigation.h"
#include "presentation/app_settings/settings_sliders.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/app_toast.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;
using namespace std::chrono_literals;

namespace {

// What a widget shows of itself, in its window: its rectangle cut by every parent (a scrolled page cuts off what
// lies beyond its view).
QRect shownInWindow(const QWidget& widget) {
    const QWidget* window = widget.window();
    // Starts from the widget's own rectangle in window coordinates, then cuts it by each ancestor.
    // For example, a control at y=500, 40 high, inside a viewport at y=0 that is 400 high comes
    // out empty, because it lies below the view.
    QRect shown(widget.mapTo(window, QPoint(0, 0)), widget.size());
    // The loop stops before the window itself, so only intermediate parents clip, and the result
    // keeps window coordinates.
    for (const QWidget* parent = widget.parentWidget(); parent && parent != window; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return shown;
}

// Every control of the screen a user can work, outside the preview card.
QList<QWidget*> controlsOutside(const QWidget& screen, const QWidget& card) {
    QList<QWidget*> out;
    for (QWidget* widget : screen.findChildren<QWidget*>()) {
        // Hidden widgets, the card and anything inside the card are skipped, because the card's
        // own controls lie on it by design.
        if (!widget->isVisible() || widget == &card || card.isAncestorOf(widget)) continue;
        // Only widgets a user can operate count. Labels and plain frames may sit under the card
        // without failing the test.
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
            out << widget;
    }
    return out;
}

QString describe(const QWidget& widget) {
    QString path;
    // Joins object names from the widget up to its window with "/", skipping unnamed ancestors. A
    // named button inside a named group gives "group/button (QToolButton)".
    for (const QWidget* w = &widget; w && !w->isWindow(); w = w->parentWidget())
        if (!w->objectName().isEmpty()) path = w->objectName() + (path.isEmpty() ? QString() : "/" + path);
    return QStringLiteral("%1 (%2)").arg(path, QString::fromLatin1(widget.metaObject()->className()));
}

}  // namespace

// The settings page as the program routes and builds it, over a real database.
class TestSettingsWiring : public QObject {
    Q_OBJECT

private:
    struct Page {
        // The default size and Hebrew match the rows that need no special layout. Only other
        // languages are written to the stored settings.
        explicit Page(bool signedIn, QSize size = QSize(1100, 800), AppLanguage language = AppLanguage::he) {
            // The session is stored before build(), so the providers start with it already
            // present.
            if (signedIn) h.storeSession(QStringLiteral("ann@example.org"), 3600);
            AppProviders& p = h.build();
            p.startup().markCompleted();
            if (language != AppLanguage::he)
                (void)awaitTask(p.userSettingsRepository().patchSettings({.appLanguage = language}));
            p.userSettings().start();  // the root window starts it in the program
            // Bootstrap finishes before routing, so the sections that depend on the session are
            // right on first build.
            awaitTask(p.auth().bootstrap());
            p.router().go(QStringLiteral("/settings"));
            view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
            // As the root window does for the UI language.
            view->setLocale(localeFor(language));
            view->setLayoutDirection(uiDirectionFor(language));
            view->resize(size);
            view->show();
            // QTRY_VERIFY keeps the event loop running until the condition holds or the timeout
            // ends, because the screen appears and reaches shown asynchronously.
            QTRY_VERIFY(screen() && screen()->state() == AppSettingsScreen::State::shown);
        }

        AppProviders& p() { return h.providers(); }
        // Returns null once the router shows another screen. The tests rely on this after
        // navigating away.
        AppSettingsScreen* screen() const { return qobject_cast<AppSettingsScreen*>(view->currentScreen()); }
        // Reads the repository again on each call, so it reflects what was saved rather than what
        // the widgets show.
        UserSettings stored() { return awaitTask(p().userSettingsRepository().getSettings()); }

        // Declared before view, so view is destroyed first and the harness outlives the widgets
        // that use its providers.
        AppHarness h;
        std::unique_ptr<RouterView> view;
    };

private Q_SLOTS:
    // Test mode sends QStandardPaths locations to test directories, so the runs leave the user's
    // own data untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void groupsInOrderByTheSession_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("signed out") << false << QStringList{"display", "speech",  "profile", "defaultBoard",
                                                            "lock",    "privacy", "account", "support"};
        // The signed-in row differs only by "remote", placed between "privacy" and "account".
        QTest::newRow("signed in") << true << QStringList{"display", "speech", "profile", "defaultBoard", "lock",
                                                          "privacy", "remote", "account", "support"};
    }

    void groupsInOrderByTheSession() {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, ids);
        Page page(signedIn);
        QCOMPARE(page.screen()->sectionIds(), ids);
        QCOMPARE(page.screen()->navigation()->ids(), ids);
        // The page lists them top to bottom in the same order.
        int previousTop = -1;
        for (const QString& id : ids) {
            QWidget* group = page.screen()->group(id);
            QVERIFY2(group, qPrintable(id));
            // Each group's top, measured in screen coordinates, must grow strictly. Starting from
            // -1 lets the first group sit at 0.
            const int top = group->mapTo(page.screen(), QPoint(0, 0)).y();
            QVERIFY2(top > previousTop, qPrintable(id));
            previousTop = top;
        }
    }

    void signingOutTakesTheRemoteGroupAway() {
        Page page(true);
        QVERIFY(page.screen()->sectionIds().contains(QStringLiteral("remote")));
        awaitTask(page.p().auth().logout());
        // Polled, because the sections change only after the logout is seen, not within the
        // awaited call.
        QTRY_VERIFY(!page.screen()->sectionIds().contains(QStringLiteral("remote")));
        QVERIFY(!page.screen()->navigation()->ids().contains(QStringLiteral("remote")));
    }

    // Both switches are flipped while the page still shows the record from before either write: the second
    // save must not bring back the first switch's old value.
    void twoControlsSavedInTurnBothSurvive() {
        Page page(false);
        auto* highContrast = page.screen()->findChild<SettingsToggle*>(QStringLiteral("high-contrast-setting"));
        auto* repeats = page.screen()->findChild<SettingsToggle*>(QStringLiteral("block-repeats-setting"));
        QVERIFY(highContrast && repeats);
        highContrast->toggle()->click();
        repeats->toggle()->click();
        // stored() is called twice per poll, so both flags must be set in the database, not only
        // in the widgets.
        QTRY_VERIFY(page.stored().highContrastMode && page.stored().preventConsecutiveDuplicates);
        QTRY_VERIFY(highContrast->value() && repeats->value());
    }

    // The speech rate waits 300 ms after the last movement; leaving the page inside that wait still stores it.
    void leavingWithinTheQuietTimeStoresTheSlider() {
        Page page(false);
        auto* rate = page.screen()->findChild<SpeechRateSlider*>();
        QVERIFY(rate);
        rate->slider()->setValue(1500);
        // Checked right after setValue, so the navigation below happens inside the wait.
        QVERIFY(rate->hasPendingWrite());
        page.p().router().go(QStringLiteral("/home"));
        // Waits until the settings screen has been replaced, before reading the stored rate.
        QTRY_VERIFY(!page.screen());
        QTRY_COMPARE(page.stored().defaultTtsSpeed, 1.5 * 0.4);
    }

    static void everySizeAndLanguage() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<AppLanguage>("language");
        // Four sizes by three languages gives twelve rows, each named by its size and language
        // code.
        for (const QSize size : {QSize(1280, 800), QSize(1270, 720), QSize(700, 560), QSize(420, 780)})
            for (const AppLanguage language : {AppLanguage::he, AppLanguage::en, AppLanguage::ar})
                QTest::addRow("%dx%d %s", size.width(), size.height(), qPrintable(languageCode(language)))
                    << size << language;
    }

    // The live preview stands beside the page or under it, never over a control: open or closed, at every size
    // the screen takes, in every language, wherever the page is scrolled.
    void thePreviewCoversNoControl_data() { everySizeAndLanguage(); }

    void thePreviewCoversNoControl() {
        QFETCH(QSize, size);
        QFETCH(AppLanguage, language);
        Page page(true, size, language);
        QCOMPARE(page.view->size(), size);
        AppSettingsScreen* screen = page.screen();
        QFrame* card = screen->previewCard();
        QScrollBar* bar = screen->page()->verticalScrollBar();
        for (const bool expanded : {false, true}) {
            screen->setPreviewExpanded(expanded);
            for (const int percent : {0, 50, 100}) {
                // Integer arithmetic: with a maximum of 900 the positions are 0, 450 and 900.
                bar->setValue(bar->maximum() * percent / 100);
                // Lets layout and scrolling settle before any rectangle is measured.
                QCoreApplication::processEvents();
                const QRect cardRect = shownInWindow(*card);
                QVERIFY(card->isVisible());
                QCOMPARE(cardRect.size(), card->size());  // all of it inside the window
                int seen = 0;
                for (QWidget* control : controlsOutside(*screen, *card)) {
                    const QRect shown = shownInWindow(*control);
                    // Controls scrolled out of view clip to an empty rectangle and cannot be
                    // covered.
                    if (shown.isEmpty()) continue;
                    ++seen;
                    QVERIFY2(!shown.intersects(cardRect),
                             qPrintable(QStringLiteral("open %1, scrolled %2%: the card covers %3")
                                            .arg(expanded)
                                            .arg(percent)
                                            .arg(describe(*control))));
                }
                // Makes sure enough controls were measured, so the check cannot pass with nothing
                // compared.
                QVERIFY(seen > 3);
            }
        }
        // Open, the card shows the whole preview box where the window has the height for it.
        QVERIFY(screen->preview()->isVisible());
    }

    // A toast on the settings screen stands clear of the preview card, open or closed.
    void aToastStandsClearOfThePreview_data() { everySizeAndLanguage(); }

    void aToastStandsClearOfThePreview() {
        QFETCH(QSize, size);
        QFETCH(AppLanguage, language);
        Page page(false, size, language);
        AppSettingsScreen* screen = page.screen();
        const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
        for (const bool expanded : {false, true}) {
            screen->setPreviewExpanded(expanded);
            QCoreApplication::processEvents();
            // QPointer turns null when a toast is deleted. The 60 s duration keeps both toasts up
            // through the checks.
            QList<QPointer<ToastView>> toasts{
                AppToast::show(screen, l10n.text(MessageId::stCodeSaved), 60s),
                AppToast::show(screen, l10n.text(MessageId::stCodeNotSaved), 60s, ToastType::error)};
            // Waits for the entry animations to end, so the geometry measured is the final one.
            QTRY_VERIFY(std::none_of(toasts.begin(), toasts.end(), [](auto& t) { return t->isAnimating(); }));
            const QRect card = shownInWindow(*screen->previewCard());
            for (const QPointer<ToastView>& toast : toasts) {
                const QRect at = shownInWindow(*toast);
                QCOMPARE(at.size(), toast->size());
                QVERIFY2(!at.intersects(card), qPrintable(QStringLiteral("open %1: toast %2,%3 %4x%5 on card %6,%7")
                                                              .arg(expanded)
                                                              .arg(at.x())
                                                              .arg(at.y())
                                                              .arg(at.width())
                                                              .arg(at.height())
                                                              .arg(card.x())
                                                              .arg(card.y())));
                toast->dismiss();
            }
            // Each pass begins with no toasts left, so the second pass measures only its own two.
            QTRY_VERIFY(std::all_of(toasts.begin(), toasts.end(), [](auto& t) { return t.isNull(); }));
        }
    }

    void theBackArrowGoesHome() {
        Page page(false);
        auto* back = page.screen()->findChild<QToolButton*>(QStringLiteral("settings-back"));
        QVERIFY(back);
        back->click();
        // Compared at once, without polling: the click is expected to change the route
        // immediately.
        QCOMPARE(page.p().router().location().path, QStringLiteral("/home"));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestSettingsWiring)
#include "test_settings_wiring.moc"
