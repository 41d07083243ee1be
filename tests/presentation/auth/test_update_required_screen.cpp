/*
 * Tests the update-required screen, built from the fixture's context and an AppStatusState whose
 * version status drives the minimum-version text and whether the install button is enabled. A
 * click hands the update address to the context's UrlLauncher: the fixture's fake, which records
 * launched and refused URLs, or a local launcher that throws. A failed opening raises a toast
 * found through the screen's ToastHost, and a thrown error is also logged. The static
 * safeUpdateUrl check decides which addresses count as installable, and the last test runs it
 * directly on a table of addresses.
 */
#include <QLabel>
#include <QToolButton>
#include <QtTest>
#include <stdexcept>

#include "data/providers/app_status_state.h"
#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/primary_button.h"
#include "presentation/auth/update_required_screen.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/toast_host.h"
#include "support/auth_screen_fixture.h"

using namespace tovaka;
using tovaka::test::AuthScreenFixture;

namespace {

// Upper bound for the QTRY waits until the screen stops opening.
constexpr int kTimeoutMs = 10000;

// Builds an "update_required" status with the given address. The minimum version defaults so that
// most rows need only an address, and rows pass "" to test an empty minimum.
AppVersionStatus updateStatus(const QString& updateUrl, const QString& minSupported = QStringLiteral("2.4.0")) {
    AppVersionStatus status;
    status.status = QStringLiteral("update_required");
    status.updateUrl = updateUrl;
    status.minSupported = minSupported;
    return status;
}

// Gathers the message of each toast currently active on the screen's host. An empty list means no
// toast was raised.
QStringList toastMessages(QWidget* screen) {
    QStringList messages;
    for (const ToastView* toast : ToastHost::of(screen)->activeToasts()) messages.append(toast->message());
    return messages;
}

// Claims it can open any URL, then counts the call and throws from inside the coroutine body. The
// co_return after the throw is never reached; it is what makes launch a coroutine.
class ThrowingUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return true; }
    QCoro::Task<bool> launch(QUrl) override {
        ++calls;
        throw std::runtime_error("no browser installed");
        co_return false;
    }
    int calls = 0;
};

}  // namespace

class TestUpdateRequiredScreen : public QObject {
    Q_OBJECT

private slots:
    // Rows cover a missing status, a missing or non-https address and an empty minimum. The
    // minimum line shows whenever any status exists, even with an empty version, while the button
    // follows the address alone.
    void theScreenShowsWhatTheStatusAllows_data() {
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<QString>("minSupported");
        QTest::addColumn<QString>("minimumText");  // empty: not shown
        QTest::addColumn<bool>("installable");
        QTest::newRow("no status") << false << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("no update address") << true << ""
                                           << "2.4.0"
                                           << "Minimum required version: 2.4.0" << false;
        QTest::newRow("empty minimum") << true << "https://get.example/tovaka"
                                       << ""
                                       << "Minimum required version: " << true;
        QTest::newRow("https address") << true << "https://get.example/tovaka"
                                       << "2.4.0"
                                       << "Minimum required version: 2.4.0" << true;
        QTest::newRow("http address") << true << "http://get.example/tovaka"
                                      << "2.4.0"
                                      << "Minimum required version: 2.4.0" << false;
        QTest::newRow("file address") << true << "file:///tmp/setup.exe"
                                      << "2.4.0"
                                      << "Minimum required version: 2.4.0" << false;
        QTest::newRow("script address") << true << "javascript:alert(1)"
                                        << "2.4.0"
                                        << "Minimum required version: 2.4.0" << false;
    }

    void theScreenShowsWhatTheStatusAllows() {
        QFETCH(bool, hasStatus);
        QFETCH(QString, updateUrl);
        QFETCH(QString, minSupported);
        QFETCH(QString, minimumText);
        QFETCH(bool, installable);
        AuthScreenFixture f;
        AppStatusState status;
        // Without this call the state holds no version status at all.
        if (hasStatus) status.setVersionStatus(updateStatus(updateUrl, minSupported));
        auto* screen = new UpdateRequiredScreen(f.context, status);
        f.show(screen);

        QCOMPARE(screen->scaffold()->titleLabel()->text(), QStringLiteral("Update required"));
        QCOMPARE(screen->bodyText()->text(), QStringLiteral("The installed version is no longer supported. Please "
                                                            "install the new version to continue."));
        // The minimum line is visible only when a status was set.
        QCOMPARE(screen->minimumVersionText()->isVisible(), hasStatus);
        if (hasStatus) QCOMPARE(screen->minimumVersionText()->text(), minimumText);
        QCOMPARE(screen->installButton()->text(), QStringLiteral("Install the new version"));
        QCOMPARE(screen->installButton()->isEnabled(), installable);

        // Clicked in every row. A disabled button gets no mouse events, so rows that are not
        // installable must leave the launcher untouched.
        QTest::mouseClick(screen->installButton(), Qt::LeftButton);

        // Exactly one launcher call, launched or refused, when installable, and none otherwise.
        QCOMPARE(f.urlLauncher.launchedUrls.size() + f.urlLauncher.refusedUrls.size(), installable ? 1 : 0);
        if (installable) QTRY_VERIFY_WITH_TIMEOUT(!screen->isOpening(), kTimeoutMs);
        QCOMPARE(toastMessages(screen), QStringList());
    }

    void theInstallButtonOpensTheHttpsAddress() {
        AuthScreenFixture f;
        AppStatusState status;
        // Blanks around the address and a query string: the launched URL is trimmed and keeps the
        // query.
        status.setVersionStatus(updateStatus(" https://get.example/tovaka?channel=stable "));
        auto* screen = new UpdateRequiredScreen(f.context, status);
        f.show(screen);

        QTest::mouseClick(screen->installButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!screen->isOpening(), kTimeoutMs);
        QCOMPARE(f.urlLauncher.launchedUrls, QList<QUrl>{QUrl("https://get.example/tovaka?channel=stable")});
        // Enabled again once opening has finished.
        QVERIFY(screen->installButton()->isEnabled());
    }

    // The status is set only after the screen exists. The checks run right away without QTRY, so
    // the screen updates during setVersionStatus itself.
    void aStatusThatArrivesLaterEnablesTheButton() {
        AuthScreenFixture f;
        AppStatusState status;
        auto* screen = new UpdateRequiredScreen(f.context, status);
        f.show(screen);
        QVERIFY(!screen->installButton()->isEnabled());

        status.setVersionStatus(updateStatus("https://get.example/tovaka", "3.0.0"));

        QVERIFY(screen->installButton()->isEnabled());
        QCOMPARE(screen->minimumVersionText()->text(), QStringLiteral("Minimum required version: 3.0.0"));
    }

    // Both rows use an https address. The launcher either reports failure or throws.
    void aFailedOpeningShowsAShortMessage_data() {
        QTest::addColumn<bool>("throws");
        QTest::newRow("launcher could not open") << false;
        QTest::newRow("launcher threw") << true;
    }

    void aFailedOpeningShowsAShortMessage() {
        QFETCH(bool, throws);
        AuthScreenFixture f;
        ThrowingUrlLauncher throwing;
        // Copies the fixture's context and swaps in the throwing launcher when the row asks for
        // it, keeping the other members and pointing at the fixture's log.
        AuthScreenContext context = f.context;
        AuthScreenContext withThrowing{context.router,
                                       context.languageSwitch,
                                       context.icons,
                                       throws ? static_cast<UrlLauncher&>(throwing) : f.urlLauncher,
                                       context.deployment,
                                       context.guidedMode,
                                       context.closeApplication,
                                       &f.log};
        // Makes the fake launcher report failure. This matters only in the row that keeps the
        // fake.
        f.urlLauncher.openSucceeds = false;
        AppStatusState status;
        status.setVersionStatus(updateStatus("https://get.example/tovaka"));
        auto* screen = new UpdateRequiredScreen(withThrowing, status);
        f.show(screen);

        QTest::mouseClick(screen->installButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!screen->isOpening(), kTimeoutMs);
        // Both kinds of failure raise the same short toast.
        QCOMPARE(toastMessages(screen), QStringList{"An error occurred. Please try again."});
        const QString logged = f.log.dumpAll();
        // Only a thrown error is logged, tagged "[UpdateRequired]" and carrying the exception's
        // text.
        QCOMPARE(logged.contains("[UpdateRequired]"), throws);
        QCOMPARE(logged.contains("no browser installed"), throws);
    }

    // No back button, tab bar or language picker. Escape opens the exit dialog instead of
    // navigating, and the location stays at /update-required.
    void thereIsNoWayBackIntoTheProgram() {
        AuthScreenFixture f;
        AppStatusState status;
        f.router.go("/update-required");
        auto* screen = new UpdateRequiredScreen(f.context, status);
        f.show(screen);
        QVERIFY(!screen->scaffold()->backButton());
        QVERIFY(!screen->scaffold()->tabBar());
        QVERIFY(!screen->scaffold()->languagePicker());

        QTest::keyClick(screen->scaffold(), Qt::Key_Escape);

        QVERIFY(screen->scaffold()->backIntercept()->exitDialog());
        QCOMPARE(f.router.locationText(), QStringLiteral("/update-required"));
    }

    // Accepted: https with a host, with any case in the scheme and blanks around it. Rejected:
    // empty, http, no host, another scheme, user information before the host, a relative path and
    // a space inside the host.
    void onlyHttpsAddressesWithAHostAreOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << "https://get.example/app" << true;
        QTest::newRow("https, upper-case scheme") << "HTTPS://get.example/app" << true;
        QTest::newRow("surrounding blanks") << "  https://get.example/app " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("http") << "http://get.example/app" << false;
        QTest::newRow("no host") << "https:///app" << false;
        QTest::newRow("store scheme") << "market://details?id=app" << false;
        QTest::newRow("user information") << "https://get.example@evil.example/app" << false;
        QTest::newRow("relative") << "/download" << false;
        QTest::newRow("malformed") << "https://get example/app" << false;
    }

    void onlyHttpsAddressesWithAHostAreOpened() {
        QFETCH(QString, address);
        QFETCH(bool, safe);
        // Only whether a URL comes back is checked here, not its value.
        QCOMPARE(UpdateRequiredScreen::safeUpdateUrl(address).has_value(), safe);
    }
};

QTEST_MAIN(TestUpdateRequiredScreen)
#include "test_update_required_screen.moc"
