/*
 * Checks how BoardEditAction reads and writes its JSON form. Every BoardEditActionType must read
 * back from its stored name. An unknown, missing or non-text type must raise JsonFormatException
 * with the offending value in the message. A member of the wrong JSON kind must raise
 * BoardEditActionTypeError, and that error must not be catchable as a format error. Further cases
 * fix that numbers and booleans are read strictly by kind, that null and unknown members vanish,
 * that toJson writes keys in its own fixed order whatever the input order, and what toString
 * prints.
 */
#include <QTest>

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"
#include "domain/models/board_edit_action.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

namespace {
// Returns the keys in iteration order, which for ordered_json is insertion order. Comparing this
// list against an expected one therefore checks the writer's key order, not just the set of keys.
QStringList keysOf(const Json& json) {
    QStringList keys;
    for (const auto& [key, value] : json.items()) keys << QString::fromStdString(key);
    return keys;
}
}  // namespace

class TestBoardEditAction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTypeReadsByItsExactName() {
        // Loops over every enumerator, so a type whose stored name does not read back to itself
        // fails here.
        for (const BoardEditActionType type : allValues<BoardEditActionType>()) {
            const Json json = {{"type", std::string(storedNameView(type))}};
            QCOMPARE(BoardEditAction::fromJson(json).type, type);
        }
        // The debug text puts the enum's type name and a dot before the value name.
        QCOMPARE(enumDebugText(BoardEditActionType::moveTile), QStringLiteral("BoardEditActionType.moveTile"));
    }

    void unknownTypeIsAFormatError_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        // Type names are matched case-sensitively: createTile is a known type, but with a capital
        // first letter it is unknown.
        QTest::newRow("other case") << R"({"type":"CreateTile"})"
                                    << "Unknown action type: CreateTile";
        QTest::newRow("unknown name") << R"({"type":"paintBoard"})"
                                      << "Unknown action type: paintBoard";
        // A missing type and an explicit null give the same message, with the text null.
        QTest::newRow("missing") << R"({"tileId":"t1"})"
                                 << "Unknown action type: null";
        QTest::newRow("null") << R"({"type":null})"
                              << "Unknown action type: null";
        QTest::newRow("number") << R"({"type":3})"
                                << "Unknown action type: 3";
        // Values that are not text are printed in the message; a list shows its elements without
        // quotes, so ["moveTile"] appears as [moveTile].
        QTest::newRow("list") << R"({"type":["moveTile"]})"
                              << "Unknown action type: [moveTile]";
    }
    void unknownTypeIsAFormatError() {
        QFETCH(QString, json);
        QFETCH(QString, message);
        try {
            BoardEditAction::fromJson(Json::parse(json.toStdString()));
            // Reached only if fromJson returned without throwing.
            QFAIL("no error");
        } catch (const JsonFormatException& e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
    }

    // Actions arrive as lines of text. An unknown type nested 18,700 levels deep overflowed a 1 MB stack while the
    // error message spelled it out; this one is deep enough for any thread's stack. Read as every action is read,
    // it never gets that far.
    void deeplyNestedActionIsRefusedWhenRead() {
        // The line is 800000 brackets inside one object. The exception may come from parseJson or
        // from fromJson; the test only needs it to be a JsonFormatException and the run to
        // survive.
        const size_t depth = 400000;
        const std::string line = "{\"type\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, BoardEditAction::fromJson(parseJson(line)));
    }

    void wrongMemberKindIsATypeError_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("integer with fraction") << R"({"type":"moveTile","gridColumn":2.5})";
        // 2.0 is refused for an integer member: the number must be written as an integer, whatever
        // its value; 2e1 is refused the same way.
        QTest::newRow("integer written as real") << R"({"type":"moveTile","gridRow":2.0})";
        QTest::newRow("integer with exponent") << R"({"type":"moveTile","gridRow":2e1})";
        QTest::newRow("integer as text") << R"({"type":"createBoard","gridColumns":"4"})";
        // 9999999999 is a whole number but does not fit a 32-bit int, which tops out at
        // 2147483647.
        QTest::newRow("integer out of range") << R"({"type":"createBoard","gridColumns":9999999999})";
        QTest::newRow("text as number") << R"({"type":"deleteTile","tileId":7})";
        QTest::newRow("real as text") << R"({"type":"updateTile","textScale":"1.5"})";
        QTest::newRow("boolean as number") << R"({"type":"updateTile","isAnchored":1})";
        QTest::newRow("boolean as text") << R"({"type":"updateBoard","showReadingLine":"true"})";
        // A root that is not an object is also a type error, not a format error.
        QTest::newRow("not an object") << R"(["createTile"])";
    }
    void wrongMemberKindIsATypeError() {
        QFETCH(QString, json);
        const Json parsed = Json::parse(json.toStdString());
        QVERIFY_THROWS_EXCEPTION(BoardEditActionTypeError, BoardEditAction::fromJson(parsed));
        // The first check proves the type error is thrown; this second call proves it is not
        // caught by a JsonFormatException handler, so the two must stay unrelated types.
        try {
            BoardEditAction::fromJson(parsed);
        } catch (const JsonFormatException&) {
            QFAIL("a type error must not be a format error");
        } catch (...) {
        }
    }

    void numbersReadAsTheirKind() {
        const BoardEditAction a = BoardEditAction::fromJson(
            Json::parse(R"({"type":"createTile","gridColumn":3,"gridRow":-1,"borderWidth":2,"textScale":1.25})"));
        QCOMPARE(a.gridColumn, std::optional<int>(3));
        QCOMPARE(a.gridRow, std::optional<int>(-1));
        // A whole number is accepted for a real member and becomes 2.0, while the reverse, a real
        // for an integer, is refused above.
        QCOMPARE(a.borderWidth, std::optional<double>(2.0));
        QCOMPARE(a.textScale, std::optional<double>(1.25));
        // A real read from a whole number writes back as a real.
        QVERIFY(a.toJson()["borderWidth"].is_number_float());
    }

    void onlyTheTypeWritesOnlyTheType() {
        const BoardEditAction a = BoardEditAction::fromJson(Json::parse(R"({"type":"organizeBoard"})"));
        QCOMPARE(a.type, BoardEditActionType::organizeBoard);
        // Samples optional members from both the tile group and the board group; all must stay
        // empty.
        QVERIFY(!a.tileId && !a.wordHebrew && !a.gridColumn && !a.isAnchored && !a.defaultImageScale);
        // The dump is compact, and empty optionals write no key at all.
        QCOMPARE(QString::fromStdString(a.toJson().dump()), QStringLiteral(R"({"type":"organizeBoard"})"));
    }

    void nullMembersAreAbsentAndUnknownMembersIgnored() {
        const BoardEditAction a = BoardEditAction::fromJson(
            Json::parse(R"({"type":"deleteTile","tileId":null,"reason":"tidy","gridColumn":null})"));
        QVERIFY(!a.tileId);
        QVERIFY(!a.gridColumn);
        QCOMPARE(keysOf(a.toJson()), QStringList{"type"});
    }

    void everyFieldRoundTripsInTheWrittenOrder() {
        const QStringList order = {"type",
                                   "tileId",
                                   "wordHebrew",
                                   "wordCategory",
                                   "backgroundColor",
                                   "textColor",
                                   "borderColor",
                                   "borderWidth",
                                   "tileShape",
                                   "tileAction",
                                   "navigationBoardId",
                                   "targetBoardId",
                                   "imagePath",
                                   "imageSource",
                                   "imageWord",
                                   "textScale",
                                   "imageScale",
                                   "isAnchored",
                                   "gridColumn",
                                   "gridRow",
                                   "gridColumnSpan",
                                   "gridRowSpan",
                                   "boardId",
                                   "boardName",
                                   "gridColumns",
                                   "gridRows",
                                   "boardBackgroundColor",
                                   "showReadingLine",
                                   "readingLinePosition",
                                   "readingLineDisplayMode",
                                   "defaultTileShape",
                                   "visibleColumns",
                                   "defaultTextScale",
                                   "defaultImageScale",
                                   "tileDisplayMode"};
        // These lists sort members by kind, so each gets an input value of the JSON kind it
        // accepts.
        const QStringList reals = {"borderWidth", "textScale", "imageScale", "defaultTextScale", "defaultImageScale"};
        const QStringList ints = {"gridColumn",  "gridRow",  "gridColumnSpan", "gridRowSpan",
                                  "gridColumns", "gridRows", "visibleColumns"};
        const QStringList bools = {"isAnchored", "showReadingLine"};
        // Input in reverse order: the output order must come from the writer, not the input.
        Json in = Json::object();
        // Counts down and stops before index 0, so type is left out here and added last. It is
        // then the final input key, although the writer must put it first.
        for (qsizetype i = order.size() - 1; i > 0; --i) {
            const std::string key = order[i].toStdString();
            if (reals.contains(order[i]))
                in[key] = 1.5 + double(i);
            else if (ints.contains(order[i]))
                in[key] = i;
            else if (bools.contains(order[i]))
                in[key] = (i % 2 == 0);
            else
                in[key] = "v-" + key;
        }
        // Reading keeps tile members even for an updateBoard action, so members are not filtered
        // by the action's type.
        in["type"] = "updateBoard";
        const BoardEditAction a = BoardEditAction::fromJson(in);
        const Json out = a.toJson();
        // Every value must dump identically. Reals stay reals, integers stay integers, and text
        // such as "v-wordCategory" passes through without being checked against names.
        QCOMPARE(keysOf(out), order);
        for (const auto& [key, value] : in.items())
            QCOMPARE(QString::fromStdString(out[key].dump()), QString::fromStdString(value.dump()));
    }

    void textForm() {
        // Members not named here stay empty optionals.
        const BoardEditAction a{.type = BoardEditActionType::updateTile,
                                .tileId = QStringLiteral("t1"),
                                .wordHebrew = QStringLiteral("שלום")};
        // The type appears without its enum prefix, followed by tileId and wordHebrew, which is
        // labelled word.
        QCOMPARE(a.toString(), QStringLiteral("BoardEditAction(updateTile, tileId: t1, word: שלום)"));
        // Empty optionals print as null.
        QCOMPARE(BoardEditAction{.type = BoardEditActionType::organizeBoard}.toString(),
                 QStringLiteral("BoardEditAction(organizeBoard, tileId: null, word: null)"));
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestBoardEditAction)
#include "test_board_edit_action.moc"
