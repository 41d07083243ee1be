#include <QCheckBox>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/app_settings/settings_controls.h"
#include "presentation/app_settings/settings_navigation.h"
#include "presentation/app_settings/settings_sliders.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

// The settings page as the program routes and builds it, over a real database.
class TestSettingsWiring : public QObject {
    Q_OBJECT

private:
    struct Page {
        explicit Page(bool signedIn) {
            if (signedIn) h.storeSession(QStringLiteral("ann@example.org"), 3600);
            AppProviders& p = h.build();
            p.startup().markCompleted();
            p.userSettings().start();  // the root window starts it in the program
            awaitTask(p.auth().bootstrap());
            p.router().go(QStringLiteral("/settings"));
            view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
            view->resize(1100, 800);
            view->show();
            QTRY_VERIFY(screen() && screen()->state() == AppSettingsScreen::State::shown);
        }

        AppProviders& p() { return h.providers(); }
        AppSettingsScreen* screen() const { return qobject_cast<AppSettingsScreen*>(view->currentScreen()); }
        UserSettings stored() { return awaitTask(p().userSettingsRepository().getSettings()); }

        AppHarness h;
        std::unique_ptr<RouterView> view;
    };

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void groupsInOrderByTheSession_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("signed out") << false << QStringList{"display", "speech",  "profile", "defaultBoard",
                                                            "lock",    "privacy", "account", "support"};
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
            const int top = group->mapTo(page.screen(), QPoint(0, 0)).y();
            QVERIFY2(top > previousTop, qPrintable(id));
            previousTop = top;
        }
    }

    void signingOutTakesTheRemoteGroupAway() {
        Page page(true);
        QVERIFY(page.screen()->sectionIds().contains(QStringLiteral("remote")));
        awaitTask(page.p().auth().logout());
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
        QTRY_VERIFY(page.stored().highContrastMode && page.stored().preventConsecutiveDuplicates);
        QTRY_VERIFY(highContrast->value() && repeats->value());
    }

    // The speech rate waits 300 ms after the last movement; leaving the page inside that wait still stores it.
    void leavingWithinTheQuietTimeStoresTheSlider() {
        Page page(false);
        auto* rate = page.screen()->findChild<SpeechRateSlider*>();
        QVERIFY(rate);
        rate->slider()->setValue(1500);
        QVERIFY(rate->hasPendingWrite());
        page.p().router().go(QStringLiteral("/home"));
        QTRY_VERIFY(!page.screen());
        QTRY_COMPARE(page.stored().defaultTtsSpeed, 1.5 * 0.4);
    }

    void theBackArrowGoesHome() {
        Page page(false);
        auto* back = page.screen()->findChild<QToolButton*>(QStringLiteral("settings-back"));
        QVERIFY(back);
        back->click();
        QCOMPARE(page.p().router().location().path, QStringLiteral("/home"));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestSettingsWiring)
#include "test_settings_wiring.moc"
