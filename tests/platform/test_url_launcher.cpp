/*
 * Checks DesktopUrlLauncher's allow-list of schemes. In the table only http and https with a host,
 * mailto with an address, and tel pass canLaunch, whatever the case of the scheme, and only those
 * reach the injected opener. A refused link logs a warning that names its scheme but not the link.
 * An opener that returns false makes launch resolve to false and log its own warning.
 */
#include <QtTest>

#include "platform/desktop_url_launcher.h"

using namespace tovaka;

class TestUrlLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allowList_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("https with path and query") << "https://example.com/dash?token=abc&lang=he" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com?subject=Hi" << true;
        QTest::newRow("tel") << "tel:+972501234567" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ftp") << "ftp://example.com/file" << false;
        QTest::newRow("custom scheme") << "intent://scan/#Intent;end" << false;
        QTest::newRow("no scheme") << "example.com" << false;
        QTest::newRow("empty") << "" << false;
        // A scheme on the list is still refused when the part it needs, a host or an address, is
        // empty.
        QTest::newRow("http without host") << "http:///path" << false;
        QTest::newRow("mailto without address") << "mailto:" << false;
    }
    void allowList() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QList<QUrl> opened;
        // The injected opener records each URL instead of opening it, so the test sees exactly
        // what the launcher passed on.
        DesktopUrlLauncher launcher([&opened](const QUrl& u) {
            opened.append(u);
            return true;
        });
        const QUrl parsed(url);
        QCOMPARE(launcher.canLaunch(parsed), allowed);
        // The refusal warning is expected only for the rows that must be refused.
        if (!allowed) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[UrlLauncher\\] refused"));
        QCOMPARE(QCoro::waitFor(launcher.launch(parsed)), allowed);
        // A refused link never reaches the opener; an allowed one reaches it once, unchanged.
        QCOMPARE(opened.size(), allowed ? 1 : 0);
        if (allowed) QCOMPARE(opened.first(), parsed);
    }

    void failureToOpenIsReported() {
        // An opener that fails for every URL, so launch can only end in the failure path.
        DesktopUrlLauncher launcher([](const QUrl&) { return false; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not open a link"));
        QVERIFY(!QCoro::waitFor(launcher.launch(QUrl("https://example.com"))));
    }

    void refusalNeverLogsTheLink() {
        DesktopUrlLauncher launcher([](const QUrl&) { return true; });
        // An exact message: only the scheme appears, so the path and the token in the query stay
        // out of the log.
        QTest::ignoreMessage(QtWarningMsg, "[UrlLauncher] refused a link with the scheme file");
        QVERIFY(!QCoro::waitFor(launcher.launch(QUrl("file:///home/user/secret?token=xyz"))));
    }
};

QTEST_GUILESS_MAIN(TestUrlLauncher)
#include "test_url_launcher.moc"
