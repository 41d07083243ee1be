#include <QtTest>
#include <string>

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

namespace {

std::string nestedArrays(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "null" + std::string(size_t(depth), '}');
}

}  // namespace

class TestJsonParse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsOrdinaryJson() {
        const Json json = parseJson(R"({"b":[1,2.5,"x"],"a":{"c":null}})");
        QCOMPARE(json.dump(), std::string(R"({"b":[1,2.5,"x"],"a":{"c":null}})"));
        QCOMPARE(parseJsonOrDiscarded("[true]").dump(), std::string("[true]"));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isJson");  // refused by this program rather than by the parser
        // The shape the fuzzer found: a backend reply of about 116 KB, 58,000 levels deep.
        QTest::newRow("58,000 nested lists") << QByteArray::fromStdString(nestedArrays(58000)) << true;
        QTest::newRow("18,700 nested objects") << QByteArray::fromStdString(nestedObjects(18700)) << true;
        QTest::newRow("one level past the limit")
            << QByteArray::fromStdString("[" + nestedObjects(kMaxJsonDepth) + "]") << true;
        // Refused at the level past the limit, before the parser could see the text is cut off.
        QTest::newRow("deep and unterminated") << QByteArray::fromStdString(std::string(58000, '[')) << true;
        QTest::newRow("number beyond a double") << QByteArray(R"({"board":1e999})") << true;
        QTest::newRow("negative number beyond a double") << QByteArray("[-1e400]") << true;
        QTest::newRow("not JSON") << QByteArray("{\"tiles\":") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void refusals() {
        QFETCH(QByteArray, text);
        QFETCH(bool, isJson);
        const std::string_view view(text.constData(), size_t(text.size()));
        if (isJson) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, parseJson(view));
        } else {
            QVERIFY_THROWS_EXCEPTION(Json::parse_error, parseJson(view));
        }
        QVERIFY(parseJsonOrDiscarded(view).is_discarded());
    }

    void theLimitItselfIsRead_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("lists") << QByteArray::fromStdString(nestedArrays(kMaxJsonDepth));
        QTest::newRow("objects") << QByteArray::fromStdString(nestedObjects(kMaxJsonDepth));
        // Brackets inside texts are no levels.
        QTest::newRow("brackets in a text") << QByteArray::fromStdString("[\"" + std::string(58000, '[') + "\"]");
    }
    void theLimitItselfIsRead() {
        QFETCH(QByteArray, text);
        const Json json = parseJson(std::string_view(text.constData(), size_t(text.size())));
        const Json copy = json;  // copying recurses once per level
        QVERIFY(copy == json);
        QCOMPARE(QByteArray::fromStdString(copy.dump()), text);
    }

    void refusalNamesTheLimit() {
        try {
            parseJson(nestedArrays(kMaxJsonDepth + 1));
            QFAIL("no refusal");
        } catch (const JsonFormatException& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("JSON nested more than %1 levels deep").arg(kMaxJsonDepth));
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonParse)
#include "test_json_parse.moc"
