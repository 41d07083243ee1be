/*
 * Tests the guarded JSON reader. parseJson throws, and parseJsonOrDiscarded returns a discarded
 * value instead. Both refuse nesting deeper than kMaxJsonDepth and numbers beyond a double with
 * JsonFormatException, while plain syntax errors keep the parser's own parse_error. Documents are
 * nlohmann::ordered_json, so key order survives a dump. truncatedInt and clampedInt then turn
 * numbers into ints with range checks and refuse anything that is not a number.
 */
#include <QtTest>
#include <limits>
#include <string>

#include "core/util/json_format_exception.h"
#include "core/util/json_number.h"
#include "core/util/json_parse.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

namespace {

// depth opening brackets followed by depth closing ones, so 3 gives [[[]]].
std::string nestedArrays(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// Each level is an object holding the next one under key a, so 2 gives {"a":{"a":null}}.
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
        // The dump matches byte for byte, with key b before a as written, because ordered_json
        // keeps insertion order.
        QCOMPARE(json.dump(), std::string(R"({"b":[1,2.5,"x"],"a":{"c":null}})"));
        QCOMPARE(parseJsonOrDiscarded("[true]").dump(), std::string("[true]"));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isJson");  // refused by this program rather than by the parser
        // The shape the fuzzer found: a backend reply of about 116 KB, 58,000 levels deep.
        QTest::newRow("58,000 nested lists") << QByteArray::fromStdString(nestedArrays(58000)) << true;
        QTest::newRow("18,700 nested objects") << QByteArray::fromStdString(nestedObjects(18700)) << true;
        // kMaxJsonDepth nested objects inside one list make kMaxJsonDepth + 1 levels.
        QTest::newRow("one level past the limit")
            << QByteArray::fromStdString("[" + nestedObjects(kMaxJsonDepth) + "]") << true;
        // Refused at the level past the limit, before the parser could see the text is cut off.
        QTest::newRow("deep and unterminated") << QByteArray::fromStdString(std::string(58000, '[')) << true;
        // 1e999 is valid JSON syntax but overflows a double, so the refusal comes from this
        // program rather than the parser.
        QTest::newRow("number beyond a double") << QByteArray(R"({"board":1e999})") << true;
        QTest::newRow("negative number beyond a double") << QByteArray("[-1e400]") << true;
        // A cut-off object and empty input are syntax errors and surface as Json::parse_error.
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
        // Every refused text, whichever exception it raises, gives a discarded value from the
        // non-throwing form.
        QVERIFY(parseJsonOrDiscarded(view).is_discarded());
    }

    void theLimitItselfIsRead_data() {
        QTest::addColumn<QByteArray>("text");
        // Exactly kMaxJsonDepth levels is still accepted.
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
        // The dump reproduces the input bytes, so nothing was lost or reshaped at the deepest
        // level.
        QCOMPARE(QByteArray::fromStdString(copy.dump()), text);
    }

    // A long list of objects is read whole, with every level check, like any other document.
    void aLongListOfObjectsIsRead() {
        std::string text = "[";
        // Twenty thousand objects side by side are only two levels deep, so only depth is limited,
        // not the number of objects.
        for (int i = 0; i < 20000; ++i) text += std::string(i ? "," : "") + R"({"i":)" + std::to_string(i) + "}";
        text += "]";
        const Json json = parseJson(text);
        QCOMPARE(json.size(), std::size_t(20000));
        // The last element holds i = 19999, which shows the list was read to its end.
        QCOMPARE(json.back()["i"].get<int>(), 19999);
        QCOMPARE(parseJsonOrDiscarded(text), json);
    }

    // Numbers from outside become ints only through the checked conversion: a number beyond an int is refused
    // or kept at the caller's bound, never converted past its range.
    void numbersBecomeIntsOnlyWhenTheyFit_data() {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("truncated");  // when it fits
        QTest::addColumn<int>("clamped");    // between -16 and 16
        QTest::newRow("small integer") << QByteArray("7") << true << 7 << 7;
        // Reals are truncated toward zero before the range check: 2.9 gives 2 and -2.9 gives -2.
        QTest::newRow("real truncated toward zero") << QByteArray("2.9") << true << 2 << 2;
        QTest::newRow("negative real truncated toward zero") << QByteArray("-2.9") << true << -2 << -2;
        // Out of int range, truncatedInt gives nothing while clampedInt still returns the nearer
        // bound, 16 or -16.
        QTest::newRow("1e10") << QByteArray("1e10") << false << 0 << 16;
        QTest::newRow("-1e10") << QByteArray("-1e10") << false << 0 << -16;
        QTest::newRow("1e20") << QByteArray("1e20") << false << 0 << 16;
        QTest::newRow("1e300") << QByteArray("1e300") << false << 0 << 16;
        QTest::newRow("2^31") << QByteArray("2147483648") << false << 0 << 16;
        QTest::newRow("2^31 as a real") << QByteArray("2147483648.0") << false << 0 << 16;
        QTest::newRow("-2^31 - 1") << QByteArray("-2147483649") << false << 0 << -16;
        QTest::newRow("2^31 - 1") << QByteArray("2147483647") << true << std::numeric_limits<int>::max() << 16;
        QTest::newRow("-2^31") << QByteArray("-2147483648") << true << std::numeric_limits<int>::min() << -16;
        QTest::newRow("2^64") << QByteArray("18446744073709551615") << false << 0 << 16;
        // This value fits in 64 bits but not in an int, so it is refused like the larger ones.
        QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << false << 0 << -16;
        // 2147483647.99 truncates to int max and so fits, while 2147483648.0 above does not.
        QTest::newRow("just below 2^31 as a real")
            << QByteArray("2147483647.99") << true << std::numeric_limits<int>::max() << 16;
    }
    void numbersBecomeIntsOnlyWhenTheyFit() {
        QFETCH(QByteArray, number);
        QFETCH(bool, fits);
        QFETCH(int, truncated);
        QFETCH(int, clamped);
        const Json value = parseJson(std::string_view(number.constData(), size_t(number.size())));
        // truncatedInt returns an empty optional when the truncated value falls outside int.
        QCOMPARE(truncatedInt(value), fits ? std::optional<int>(truncated) : std::nullopt);
        QCOMPARE(clampedInt(value, -16, 16), clamped);
    }

    // What is not a number is refused as the parser would refuse it, whatever it looks like.
    void textsAreNoNumbers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("NaN as text") << QByteArray(R"("NaN")");
        QTest::newRow("Infinity as text") << QByteArray(R"("Infinity")");
        // A numeric-looking string is still a string and is refused.
        QTest::newRow("a number as text") << QByteArray(R"("1e10")");
        QTest::newRow("true") << QByteArray("true");
        QTest::newRow("a list") << QByteArray("[1]");
    }
    void textsAreNoNumbers() {
        QFETCH(QByteArray, value);
        const Json json = parseJson(std::string_view(value.constData(), size_t(value.size())));
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, truncatedInt(json));
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, clampedInt(json, 0, 1));
        // NaN and infinity are not JSON at all.
        QVERIFY(parseJsonOrDiscarded("NaN").is_discarded());
        QVERIFY(parseJsonOrDiscarded("[Infinity]").is_discarded());
    }

    void refusalNamesTheLimit() {
        try {
            // kMaxJsonDepth + 1 nested lists, the smallest depth that is refused.
            parseJson(nestedArrays(kMaxJsonDepth + 1));
            QFAIL("no refusal");
        } catch (const JsonFormatException& e) {
            // The expected message is built from kMaxJsonDepth, so changing the limit keeps this
            // check in step.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("JSON nested more than %1 levels deep").arg(kMaxJsonDepth));
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonParse)
#include "test_json_parse.moc"
