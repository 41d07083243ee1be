/*
 * Checks that free text typed as a web address becomes an http or https URL, or nothing. Accepted
 * rows show surrounding blanks trimmed, https added when there is no scheme, and an existing http
 * or https scheme kept. They also show scheme and host lowercased, and ports and queries kept.
 * Rejected rows cover inner blanks or tabs, any other scheme, hosts without a dot, a leading or
 * trailing dot, a missing host, and text that does not parse.
 */
#include <QtTest>

#include "domain/services/url_normalization.h"

using namespace tovaka;

class TestUrlNormalization : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalizeWebUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // empty: nothing
        QTest::newRow("host and path") << "example.com/zoo/animals"
                                       << "https://example.com/zoo/animals";
        QTest::newRow("trimmed") << "  www.example.org \n"
                                 << "https://www.example.org";
        QTest::newRow("http kept") << "http://example.com/a?b=1"
                                   << "http://example.com/a?b=1";
        QTest::newRow("https kept") << "https://sub.example.co.il/"
                                    << "https://sub.example.co.il/";
        // The host is lowercased along with the scheme.
        QTest::newRow("scheme case") << "HTTPS://Example.com"
                                     << "https://example.com";
        QTest::newRow("port") << "example.com:8080/x"
                              << "https://example.com:8080/x";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("blank inside") << "example.com/my page"
                                      << "";
        QTest::newRow("tab inside") << "example.com/\tx"
                                    << "";
        QTest::newRow("ftp") << "ftp://example.com/file"
                             << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("custom scheme") << "whatsapp://send?text=hi"
                                       << "";
        // A name without a dot is refused with or without a scheme.
        QTest::newRow("bare machine name") << "localhost"
                                           << "";
        QTest::newRow("bare name with scheme") << "http://intranet/home"
                                               << "";
        QTest::newRow("leading dot") << ".example.com"
                                     << "";
        QTest::newRow("trailing dot") << "example.com."
                                      << "";
        QTest::newRow("no host") << "https:///path.html"
                                 << "";
        QTest::newRow("unparsable") << "https://exa%mple.com"
                                    << "";
        // Without "://" the text is a host, so "javascript:" cannot slip through as a scheme.
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
    }
    // Compares the URL's string form against the expected text.
    void normalizeWebUrl() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = tovaka::normalizeWebUrl(text);
        // No result is turned into an empty string, so a row expecting empty text asserts that the
        // input was refused.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestUrlNormalization)
#include "test_url_normalization.moc"
