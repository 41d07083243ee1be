#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app.h"
#include "data/database/app_database.h"
#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "data/providers/providers.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/navigation/app_lifecycle_sync_host.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/app_screens.h"
#include "presentation/navigation/language_cover.h"
#include "presentation/widgets/language_switch.h"
#include "support/app_harness.h"
#include "support/await_task.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

QCoro::Task<void> countSync(int* calls) {
    ++*calls;
    co_return;
}

// A key press that reaches the widget unless something in between swallows it.
class KeyCounter : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace

class TestTovakaApp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    }

    void aFreshStartGoesThroughTheSplashToSignInInHebrewRightToLeft() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(p, makeAppScreenFactory(p));
        app.resize(1024, 700);
        app.show();
        QCOMPARE(app.routerView().currentScreen()->objectName(), QStringLiteral("splashScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);
        QVERIFY(p.startup().completed());
        QCOMPARE(app.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app.locale().language(), QLocale::Hebrew);
        QVERIFY(app.routerView().currentScreen()->objectName() != QLatin1String("splashScreen"));
    }

    void losingTheSessionAfterStartupLeadsToSignIn() {
        AppHarness h;
        h.backend.addAccount(QStringLiteral("me@example.com"), QStringLiteral("secret1"));
        AppProviders& p = h.build();
        TovakaApp app(p, makeAppScreenFactory(p));
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);
        awaitTask(p.auth().login(QStringLiteral("me@example.com"), QStringLiteral("secret1")));
        p.router().go(QStringLiteral("/settings"));
        QCOMPARE(p.router().locationText(), QStringLiteral("/settings"));
        awaitTask(p.auth().logout());
        QCOMPARE(p.router().locationText(), QStringLiteral("/login"));
    }

    void languageSwitchChangesTextsAndDirectionAndBlocksInputWhileCovered() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(p, makeAppScreenFactory(p));
        app.resize(800, 600);
        app.show();
        QTRY_COMPARE_WITH_TIMEOUT(p.router().locationText(), QStringLiteral("/login"), 20000);
        QTRY_VERIFY(p.userSettings().isLoaded());

        auto* probe = new KeyCounter;
        probe->setParent(&app);
        probe->setGeometry(0, 0, 10, 10);
        probe->show();

        const struct {
            AppLanguage language;
            Qt::LayoutDirection direction;
            QString localeName;
        } steps[] = {{AppLanguage::en, Qt::LeftToRight, QStringLiteral("en")},
                     {AppLanguage::ar, Qt::RightToLeft, QStringLiteral("ar")}};
        for (const auto& step : steps) {
            auto task = p.languageSwitch().switchAppLanguage(step.language);
            QTRY_VERIFY(app.cover().isRaised());
            QTest::keyClick(probe, Qt::Key_A);
            QTest::mouseClick(probe, Qt::LeftButton);
            QCOMPARE(probe->presses, 0);
            QVERIFY(awaitTask(std::move(task)));
            QVERIFY(!app.cover().isRaised());
            QCOMPARE(app.layoutDirection(), step.direction);
            QCOMPARE(AppLocalizations::of(app.routerView().currentScreen()).localeName(), step.localeName);
        }
        // Lowered, the cover lets input through at once, also while it fades out.
        QTest::keyClick(probe, Qt::Key_A);
        QCOMPARE(probe->presses, 1);
    }

    void aFailedLanguageStoreLowersTheCover() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(p, makeAppScreenFactory(p));
        app.show();
        QTRY_VERIFY(p.userSettings().isLoaded());
        QSignalSpy failed(&p.languageSwitch(), &LanguageSwitch::failed);
        // Closing the database makes the store fail.
        p.database().close();
        QVERIFY(!awaitTask(p.languageSwitch().switchAppLanguage(AppLanguage::en)));
        QVERIFY(!app.cover().isRaised());
        QCOMPARE(failed.count(), 1);
    }

    void switchingToTheCurrentLanguageDoesNothing() {
        AppHarness h;
        AppProviders& p = h.build();
        TovakaApp app(p, makeAppScreenFactory(p));
        QTRY_VERIFY(p.userSettings().isLoaded());
        QSignalSpy fade(&p.languageSwitch(), &LanguageSwitch::fadeChanged);
        QVERIFY(awaitTask(p.languageSwitch().switchAppLanguage(AppLanguage::he)));
        QCOMPARE(fade.count(), 0);
    }

    void foregroundSyncRunsAtMostEveryThirtySecondsWithASession() {
        AppHarness h;
        h.backend.addAccount(QStringLiteral("me@example.com"), QStringLiteral("secret1"));
        AppProviders& p = h.build();
        int calls = 0;
        AppLifecycleSyncHost host(p.auth(), h.clock, [&calls] { return countSync(&calls); });
        awaitTask(p.auth().bootstrap());
        QVERIFY(!host.onApplicationStateChanged(Qt::ApplicationActive));
        QVERIFY(!host.lastStart().has_value());

        awaitTask(p.auth().login(QStringLiteral("me@example.com"), QStringLiteral("secret1")));
        QVERIFY(!host.onApplicationStateChanged(Qt::ApplicationInactive));
        QVERIFY(host.onApplicationStateChanged(Qt::ApplicationActive));
        h.clock.advanceMicroseconds(29'999'999);
        QVERIFY(!host.onApplicationStateChanged(Qt::ApplicationActive));
        h.clock.advanceMicroseconds(1);
        QVERIFY(host.onApplicationStateChanged(Qt::ApplicationActive));
        QCOMPARE(calls, 2);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestTovakaApp)
#include "test_tovaka_app.moc"
