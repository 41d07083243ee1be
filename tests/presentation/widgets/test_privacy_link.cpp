/*
 * Tests the functions and widget that build and open the privacy policy, terms and guide
 * addresses. Data-driven rows pin the address for each page and language, and the screen's
 * language is read from a widget's locale. The open functions run as coroutines awaited through
 * test::awaitTask, against a FakeUrlLauncher or a launcher that throws. Results are read from the
 * launcher's recorded URLs, the toasts on a ToastHost over a shown window, and a DebugLogService.
 * The PrivacyPolicyLink widget is then clicked and its layout measured at full and at narrow
 * width.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

#include "data/services/debug_log_service.h"
#include "presentation/widgets/privacy_link.h"
#include "presentation/widgets/toast_host.h"
#include "support/await_task.h"
#include "support/fake_url_launcher.h"

using namespace tovaka;

namespace {

// Builds settings with the given dashboard origin and a fixed guide origin, so every expected docs
// address in the tables below starts with that guide origin.
DeploymentSettings settingsWith(const QString& dashboard) {
    DeploymentSettings settings;
    settings.dashboardOrigin = dashboard;
    settings.userGuideOrigin = QStringLiteral("https://guide.example");
    return settings;
}

// Launcher that accepts every address and then fails inside launch. It is used to check that an
// exception from the launcher is both logged and turned into an error toast.
class ThrowingUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) const override { return true; }
    // The unreachable co_return makes the body a coroutine, so the exception is raised inside the
    // returned task rather than by the call itself.
    QCoro::Task<bool> launch(QUrl) override {
        throw std::runtime_error("no browser");
        co_return true;
    }
};

// Shown window with a ToastHost over it. The window is held by value and the host is its child, so
// both go when the test function returns.
struct Screen {
    // Defaults to English, so toast text in the tests is compared against English strings.
    explicit Screen(QLocale locale = QLocale(QLocale::English)) {
        window.setLocale(locale);
        window.resize(600, 400);
        host = new ToastHost(&window, ToastHost::Timing{std::chrono::milliseconds(1)});
        window.show();
    }
    // Message of the newest active toast, or an empty string when none is showing.
    QString toastText() const {
        const QList<ToastView*> toasts = host->activeToasts();
        return toasts.isEmpty() ? QString() : toasts.last()->message();
    }
    QWidget window;
    ToastHost* host;
};

}  // namespace

class TestPrivacyLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the page, the interface language, the dashboard origin and the expected
    // address. The rows show Hebrew taking no lang parameter, while other languages add lang after
    // any query the origin already has.
    void addresses_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dashboard");
        QTest::addColumn<QString>("expected");
        const QString dash = "https://dash.example";
        QTest::newRow("privacy he") << "privacy"
                                    << "he" << dash << "https://dash.example/privacy";
        QTest::newRow("privacy en") << "privacy"
                                    << "en" << dash << "https://dash.example/privacy?lang=en";
        QTest::newRow("privacy ar") << "privacy"
                                    << "ar" << dash << "https://dash.example/privacy?lang=ar";
        QTest::newRow("terms he") << "terms"
                                  << "he" << dash << "https://dash.example/terms";
        QTest::newRow("terms en") << "terms"
                                  << "en" << dash << "https://dash.example/terms?lang=en";
        QTest::newRow("terms ar") << "terms"
                                  << "ar" << dash << "https://dash.example/terms?lang=ar";
        // The dashboard's own query survives and the page path is inserted before it; with Hebrew
        // nothing more is appended.
        QTest::newRow("existing query kept, he") << "privacy"
                                                 << "he"
                                                 << "https://dash.example/?src=app"
                                                 << "https://dash.example/privacy?src=app";
        // The origin has no slash before its query, yet the result is /terms?src=app&lang=en: the
        // path is set, src is kept and lang is appended last.
        QTest::newRow("existing query kept, en") << "terms"
                                                 << "en"
                                                 << "https://dash.example?src=app"
                                                 << "https://dash.example/terms?src=app&lang=en";
        // An existing lang value is replaced by the requested one rather than repeated.
        QTest::newRow("lang replaced") << "privacy"
                                       << "ar"
                                       << "https://dash.example?lang=fr"
                                       << "https://dash.example/privacy?lang=ar";
        // The guide address ignores the dashboard: Hebrew gets the bare guide origin, and other
        // languages a /code/ path.
        QTest::newRow("guide he") << "docs"
                                  << "he" << dash << "https://guide.example";
        QTest::newRow("guide en") << "docs"
                                  << "en" << dash << "https://guide.example/en/";
        QTest::newRow("guide ar") << "docs"
                                  << "ar" << dash << "https://guide.example/ar/";
    }

    void addresses() {
        QFETCH(QString, page);
        QFETCH(QString, language);
        QFETCH(QString, dashboard);
        QFETCH(QString, expected);
        const DeploymentSettings settings = settingsWith(dashboard);
        // Any page name other than privacy or terms falls through to the docs address.
        const QUrl url = page == "privacy" ? privacyPolicyUrlFor(language, settings)
                         : page == "terms" ? termsOfServiceUrlFor(language, settings)
                                           : docsUrlFor(language, settings);
        QCOMPARE(url.toString(), expected);
    }

    // The old code iw and the C locale both map to he, as does a null widget, which is checked in
    // every row.
    void languageOfTheScreen_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("Hebrew") << "he_IL"
                                << "he";
        QTest::newRow("old Hebrew code") << "iw"
                                         << "he";
        QTest::newRow("English") << "en_US"
                                 << "en";
        QTest::newRow("Arabic") << "ar_EG"
                                << "ar";
        QTest::newRow("C") << "C"
                           << "he";
    }

    void languageOfTheScreen() {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        // A widget that is never shown is enough, since only its locale is read.
        QWidget screen;
        screen.setLocale(QLocale(locale));
        QCOMPARE(uiLanguageCodeOf(&screen), code);
        QCOMPARE(uiLanguageCodeOf(nullptr), QStringLiteral("he"));
    }

    void opensInTheScreensLanguage_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("privacy");
        QTest::addColumn<QString>("docs");
        QTest::newRow("en") << QLocale(QLocale::English) << "https://dash.example/privacy?lang=en"
                            << "https://guide.example/en/";
        QTest::newRow("he") << QLocale(QLocale::Hebrew) << "https://dash.example/privacy"
                            << "https://guide.example";
    }

    // Opens the privacy policy and then the docs from a shown screen in the row's locale. Both
    // addresses must follow that locale, and a successful launch shows no toast.
    void opensInTheScreensLanguage() {
        QFETCH(QLocale, locale);
        QFETCH(QString, privacy);
        QFETCH(QString, docs);
        Screen s(locale);
        FakeUrlLauncher launcher;
        const DeploymentSettings settings = settingsWith("https://dash.example");
        // A null log is passed, so a successful open must not depend on one.
        test::awaitTask(openPrivacyPolicy(&s.window, launcher, settings, nullptr));
        test::awaitTask(openDocs(&s.window, launcher, settings, nullptr));
        QCOMPARE(launcher.launchedUrls, (QList<QUrl>{QUrl(privacy), QUrl(docs)}));
        QVERIFY(s.host->activeToasts().isEmpty());
    }

    // A launch that returns false shows the generic error toast but writes nothing to the log.
    void refusedLaunchShowsAnErrorToast() {
        Screen s;
        FakeUrlLauncher launcher;
        launcher.openSucceeds = false;
        DebugLogService log;
        test::awaitTask(openTermsOfService(&s.window, launcher, settingsWith("https://dash.example"), &log));
        QCOMPARE(s.toastText(), QStringLiteral("An error occurred. Please try again."));
        QCOMPARE(s.host->activeToasts().last()->type(), ToastType::error);
        QVERIFY(log.entries().isEmpty());
    }

    // A launcher that throws gives the same toast plus exactly one log entry, built from a fixed
    // prefix and the exception's message.
    void throwingLaunchIsLoggedAndShowsAnErrorToast() {
        Screen s;
        ThrowingUrlLauncher launcher;
        DebugLogService log;
        test::awaitTask(openPrivacyPolicy(&s.window, launcher, settingsWith("https://dash.example"), &log));
        QCOMPARE(s.toastText(), QStringLiteral("An error occurred. Please try again."));
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message, QStringLiteral("[privacy_link] launchUrl threw: no browser"));
    }

    // The target screen is a hidden child of the shown window; a failed launch from it adds no
    // toast to the window's host.
    void hiddenScreenShowsNoToast() {
        Screen s;
        auto* screen = new QWidget(&s.window);
        screen->hide();
        FakeUrlLauncher launcher;
        launcher.openSucceeds = false;
        test::awaitTask(openDocs(screen, launcher, settingsWith("https://dash.example"), nullptr));
        QVERIFY(s.host->activeToasts().isEmpty());
    }

    // Builds the link with lead-in text containing markup, clicks both buttons, and checks the
    // opened addresses and the one-line layout.
    void linksOpenTheirPages() {
        Screen s;
        FakeUrlLauncher launcher;
        auto* link = new PrivacyPolicyLink(launcher, settingsWith("https://dash.example"), nullptr,
                                           QStringLiteral("By continuing, you accept the <b>"), &s.window);
        link->setGeometry(0, 0, 600, 100);
        link->show();
        QCOMPARE(link->leadingLabel()->text(), QStringLiteral("By continuing, you accept the <b>"));
        // Plain text format keeps the tag in the lead-in literal instead of rendering it as bold.
        QCOMPARE(link->leadingLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(link->privacyPolicyButton()->text(), QStringLiteral("Privacy policy"));
        QCOMPARE(link->termsOfUseButton()->text(), QStringLiteral("Terms of use"));

        QTest::mouseClick(link->privacyPolicyButton(), Qt::LeftButton);
        QTest::mouseClick(link->termsOfUseButton(), Qt::LeftButton);
        // QTRY_COMPARE spins the event loop until both launches started by the clicks have
        // recorded their addresses.
        QTRY_COMPARE(launcher.launchedUrls.size(), 2);
        QCOMPARE(launcher.launchedUrls, (QList<QUrl>{QUrl("https://dash.example/privacy?lang=en"),
                                                     QUrl("https://dash.example/terms?lang=en")}));

        // One centred line: lead-in, link, separator, link.
        const QRect lead = link->leadingLabel()->geometry();
        const QRect terms = link->termsOfUseButton()->geometry();
        // At least 8 pixels above the lead-in.
        QCOMPARE(lead.top() >= 8, true);
        QVERIFY(lead.right() < link->privacyPolicyButton()->geometry().left());
        // Centring check: the gap left of the lead-in must equal the gap right of the terms button
        // within one pixel. With a width of 600 and terms ending at 549, the right gap is 50, so
        // the lead-in must start at 49 to 51.
        QVERIFY(qAbs(lead.left() - (link->width() - terms.right() - 1)) <= 1);
    }

    // A link too narrow for one line wraps onto more lines and reports a taller heightForWidth.
    void narrowLinkWraps() {
        Screen s;
        FakeUrlLauncher launcher;
        auto* link = new PrivacyPolicyLink(launcher, settingsWith("https://dash.example"), nullptr,
                                           QStringLiteral("By continuing, you accept the"), &s.window);
        // Only 20 pixels wider than the privacy button alone, so the terms button cannot share its
        // line and has to wrap below.
        const int width = link->privacyPolicyButton()->sizeHint().width() + 20;
        link->setGeometry(0, 0, width, link->heightForWidth(width));
        link->show();
        QVERIFY(link->termsOfUseButton()->geometry().top() > link->privacyPolicyButton()->geometry().top());
        QVERIFY(link->heightForWidth(width) > link->heightForWidth(1000));
    }
};

QTEST_MAIN(TestPrivacyLink)
#include "test_privacy_link.moc"
