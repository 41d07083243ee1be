#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Decoded JSON is copied, compared and printed by recursion, one stack frame per level, so JSON from outside the
// process is read only through core/util/json_parse, which refuses nesting deeper than any shape the program
// knows. This scans the sources for any other way into the JSON parser.

namespace {

const QString kReader = QStringLiteral("src/core/util/json_parse.cpp");

// A call of the parser of a JSON type, by any of its names: Json::parse, nlohmann::ordered_json::parse,
// json::sax_parse, and the readers of the binary forms.
const QRegularExpression& directRead() {
    static const QRegularExpression pattern(QStringLiteral(
        R"(\b(?:json|Json|ordered_json)\s*::\s*(?:parse|sax_parse|from_cbor|from_msgpack|from_ubjson|from_bjdata|)"
        R"(from_bson)\s*\()"));
    return pattern;
}

// "path:line: text" for every direct read below `root`/src, paths relative to `root`.
QStringList directReadsIn(const QString& root) {
    QStringList found;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative == kReader) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << relative + QStringLiteral(": unreadable");
            continue;
        }
        int number = 0;
        while (!file.atEnd()) {
            ++number;
            const QString line = QString::fromUtf8(file.readLine());
            if (directRead().match(line).hasMatch()) {
                found << QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(line.trimmed());
            }
        }
    }
    found.sort();
    return found;
}

}  // namespace

class TestJsonReads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patternFindsEveryName_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("direct");
        QTest::newRow("alias") << "const Json j = Json::parse(text, nullptr, false);" << true;
        QTest::newRow("full name") << "auto j = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());" << true;
        QTest::newRow("plain json") << "nlohmann::json::parse(s)" << true;
        QTest::newRow("SAX") << "Json::sax_parse(text, &handler);" << true;
        QTest::newRow("binary form") << "Json::from_cbor(bytes)" << true;
        QTest::newRow("the reader") << "const Json j = parseJson(text);" << false;
        QTest::newRow("other parsers") << "RouteLocation::parse(text); QJsonDocument::fromJson(bytes);" << false;
    }
    void patternFindsEveryName() {
        QFETCH(QString, line);
        QFETCH(bool, direct);
        QCOMPARE(directRead().match(line).hasMatch(), direct);
    }

    void jsonIsReadOnlyThroughTheDepthLimitedReader() {
        const QString root = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        QVERIFY2(QFileInfo::exists(root + QStringLiteral("/") + kReader), "TOVAKA_SOURCE_DIR names the source tree");
        const QStringList found = directReadsIn(root);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("read these through parseJson or parseJsonOrDiscarded:\n") +
                                             found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestJsonReads)
#include "test_json_reads.moc"
