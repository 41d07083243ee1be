/*
 * Tests UndoSnapshot's text form. A snapshot holds optional tiles, an optional board and optional
 * created board ids, and writes only those that are set, in the fixed order tiles, board,
 * createdBoardIds, as compact JSON. An empty tile list is kept as a present value, while an empty
 * id list is written as absent. fromJsonString ignores unknown keys, lets the JSON library's
 * parse_error through for text that is not JSON, and raises JsonFormatException for wrong kinds,
 * numbers beyond a double, deep nesting and times that could not be written back.
 */
#include <QtTest>
#include <nlohmann/json.hpp>

#include "core/util/json_format_exception.h"
#include "domain/models/undo_snapshot.h"

using namespace tovaka;

namespace {

// Every timestamp in the fixtures is this value or an offset from it, so entities compare equal
// across runs.
const Timestamp kTime = Timestamp::fromSecondsSinceEpoch(1705314600);

// The tile carries a deletedAt, so a deleted tile must also survive the round trip.
TileEntity tile(const QString& id) {
    return TileEntity{.id = id,
                      .boardId = "board-1",
                      .wordHebrew = "כלב",
                      .wordCategory = WordCategory::noun,
                      .tileShape = TileShape::circle,
                      .gridColumn = 2,
                      .createdAt = kTime,
                      .updatedAt = kTime.addSeconds(5),
                      .deletedAt = kTime.addSeconds(9)};
}

// The board is localOnly with a lastSyncedAt set; boardReadsBackSynced shows how reading treats
// that pair.
BoardEntity board() {
    return BoardEntity{.id = "board-1",
                       .name = "בית",
                       .gridColumns = 6,
                       .syncMode = BoardSyncMode::localOnly,
                       .createdAt = kTime,
                       .updatedAt = kTime.addSeconds(1),
                       .lastSyncedAt = kTime.addSeconds(2)};
}

QStringList topLevelKeys(const QString& text) {
    QStringList keys;
    // Parsed as ordered_json, so the keys come out in the order they were written.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString());
    for (const auto& [key, value] : json.items()) keys << QString::fromStdString(key);
    return keys;
}

}  // namespace

// Lets UndoSnapshot be used as a QTest data column.
Q_DECLARE_METATYPE(UndoSnapshot)

class TestUndoSnapshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void membersAppearInOrderWhenSet_data() {
        QTest::addColumn<UndoSnapshot>("snapshot");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("nothing set") << UndoSnapshot{} << QStringList{};
        QTest::newRow("empty tile list") << UndoSnapshot{.tiles = std::vector<TileEntity>{}} << QStringList{"tiles"};
        // An empty createdBoardIds is left out, unlike the empty tile list in the row above.
        QTest::newRow("empty created ids are left out")
            << UndoSnapshot{.board = board(), .createdBoardIds = QStringList{}} << QStringList{"board"};
        QTest::newRow("all three") << UndoSnapshot{.tiles = std::vector<TileEntity>{tile("t1")},
                                                   .board = board(),
                                                   .createdBoardIds = QStringList{"b2"}}
                                   << QStringList{"tiles", "board", "createdBoardIds"};
    }

    void membersAppearInOrderWhenSet() {
        QFETCH(UndoSnapshot, snapshot);
        QFETCH(QStringList, keys);
        QCOMPARE(topLevelKeys(snapshot.toJsonString()), keys);
    }

    void textIsCompact() {
        QCOMPARE(UndoSnapshot{}.toJsonString(), QString("{}"));
        QCOMPARE(UndoSnapshot{.tiles = std::vector<TileEntity>{}}.toJsonString(), QString(R"({"tiles":[]})"));
        const QString full = UndoSnapshot{
            .tiles = std::vector<TileEntity>{tile("t1")},
            .createdBoardIds = QStringList{
                "b2", "b3"}}.toJsonString();
        // No spaces or line breaks anywhere means the compact dump is used.
        QVERIFY(!full.contains(' ') && !full.contains('\n'));
        // createdBoardIds is written last, after tiles.
        QVERIFY(full.endsWith(R"(,"createdBoardIds":["b2","b3"]})"));
    }

    void readsBackWhatItWrote() {
        const UndoSnapshot written{.tiles = std::vector<TileEntity>{tile("t1"), tile("t2")},
                                   .board = board(),
                                   .createdBoardIds = QStringList{"b2", "b3"}};
        const UndoSnapshot read = UndoSnapshot::fromJsonString(written.toJsonString());
        QVERIFY(read.tiles && read.tiles->size() == 2);
        // Entities are compared through their JSON form.
        QCOMPARE(read.tiles->at(1).toJson(), written.tiles->at(1).toJson());
        QCOMPARE(read.board->toJson(), written.board->toJson());
        QCOMPARE(*read.createdBoardIds, (QStringList{"b2", "b3"}));
        // Writing the read snapshot again gives the identical text.
        QCOMPARE(read.toJsonString(), written.toJsonString());
    }

    void emptyTileListStaysAValue() {
        const UndoSnapshot read = UndoSnapshot::fromJsonString(R"({"tiles":[]})");
        QVERIFY(read.tiles.has_value());
        QVERIFY(read.tiles->empty());
        QVERIFY(!read.board && !read.createdBoardIds);
    }

    void emptyCreatedIdsReadBackAbsent() {
        const UndoSnapshot written{.createdBoardIds = QStringList{}};
        // An empty id list therefore does not round-trip: it reads back as no value.
        QVERIFY(!UndoSnapshot::fromJsonString(written.toJsonString()).createdBoardIds.has_value());
    }

    void boardReadsBackSynced() {
        const UndoSnapshot read = UndoSnapshot::fromJsonString(UndoSnapshot{.board = board()}.toJsonString());
        // A board written as localOnly reads back as synced, while its lastSyncedAt is kept.
        QCOMPARE(read.board->syncMode, BoardSyncMode::synced);
        QCOMPARE(read.board->lastSyncedAt, board().lastSyncedAt);
    }

    void otherMembersAreIgnored() {
        // "tilez" is ignored like any other unknown key, whatever its value.
        const UndoSnapshot read = UndoSnapshot::fromJsonString(R"({"extra":null,"tilez":[1]})");
        QVERIFY(!read.tiles && !read.board && !read.createdBoardIds);
    }

    void notJsonFailsWithTheDecoderError() {
        // Truncated text raises the library's own parse_error, not JsonFormatException.
        QVERIFY_THROWS_EXCEPTION(nlohmann::ordered_json::parse_error, UndoSnapshot::fromJsonString("{\"tiles\":"));
    }

    void wrongKindsFail_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("top level array") << "[]";
        // A null value for a known member is refused, not treated as absent.
        QTest::newRow("tiles null") << R"({"tiles":null})";
        QTest::newRow("tiles object") << R"({"tiles":{}})";
        QTest::newRow("tile element not object") << R"({"tiles":[1]})";
        // A tile without an id is refused.
        QTest::newRow("tile without id") << R"({"tiles":[{"boardId":"b","wordHebrew":"x"}]})";
        QTest::newRow("board null") << R"({"board":null})";
        QTest::newRow("board array") << R"({"board":[]})";
        QTest::newRow("created ids null") << R"({"createdBoardIds":null})";
        QTest::newRow("created ids text") << R"({"createdBoardIds":"b2"})";
        QTest::newRow("created id number") << R"({"createdBoardIds":["b2",3]})";
        // 1e999 and -1e400 are beyond the range of a double; both are refused, at the top level
        // and inside a tile.
        QTest::newRow("number beyond a double") << R"({"board":1e999})";
        QTest::newRow("number beyond a double in a tile") << R"({"tiles":[{"id":"t","textScale":-1e400}]})";
        // Text that no copy, comparison or message of the decoded value could survive.
        const int depth = 58000;
        QTest::newRow("nested too deeply")
            << QStringLiteral("{\"board\":%1%2}").arg(QString(depth, u'['), QString(depth, u']'));
        QString tileMember = QStringLiteral("{\"tiles\":[{\"id\":\"t\",\"x\":");
        for (int i = 0; i < depth; ++i) tileMember += QStringLiteral("{\"a\":");
        // Closes the 58000 objects, then the tile, the list and the root, giving
        // {"tiles":[{"id":"t","x":{"a":{"a":...1...}}}]}.
        tileMember += QStringLiteral("1") + QString(depth, u'}') + QStringLiteral("}]}");
        QTest::newRow("nested too deeply in a tile") << tileMember;
        // Read, it would be written back in the year 10000, which nothing reads.
        nlohmann::ordered_json withTime = nlohmann::ordered_json::parse(
            UndoSnapshot{.tiles = std::vector<TileEntity>{tile("t1")}}.toJsonString().toStdString());
        // Only createdAt of an otherwise valid written tile is replaced, so the time is the only
        // reason this text is refused.
        withTime["tiles"][0]["createdAt"] = "9999-12-31T23:59:59-23:59";
        QTest::newRow("time past the last year after its offset") << QString::fromStdString(withTime.dump());
    }

    void wrongKindsFail() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, UndoSnapshot::fromJsonString(text));
    }
};

QTEST_GUILESS_MAIN(TestUndoSnapshot)
#include "test_undo_snapshot.moc"
