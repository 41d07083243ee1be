/*
 * Tests both directions between BoardEntity and a stored boards row.
 * BoardEntityMapper::toCompanion builds RowValues, BoardFixture writes them and reads the Row
 * back, and BoardMapper::toEntity turns that row into an entity again. Round trips are compared
 * through the entities' JSON dumps, and syncMode, which the JSON leaves out, is checked on its
 * own. Other cases pin down time precision, which columns come out as NULL, and what each enum
 * column reads when its stored text is exact, differently cased, empty or unknown.
 */
#include <QtTest>

#include "data/database/daos/board_dao.h"
#include "data/database/tables/boards_table.h"
#include "data/models/board_mapper.h"
#include "support/await_task.h"
#include "support/board_fixture.h"

using namespace tovaka;
using tovaka::test::BoardFixture;

namespace {

// A board whose every field differs from its default, at whole local seconds.
BoardEntity everyFieldSet() {
    // Whole seconds with false as the second argument, matching the isUtc check later; the other
    // times are offsets of 5, 10 and 20 seconds from t.
    const Timestamp t = Timestamp::fromSecondsSinceEpoch(1705314600, false);
    return BoardEntity{
        .id = QStringLiteral("11111111-2222-4333-8444-555555555555"),
        .name = QStringLiteral("לוח בדיקה"),
        .description = QStringLiteral("desc"),
        .gridColumns = 6,
        .gridRows = -2,  // stored as is, no clamping
        .backgroundColor = QStringLiteral("#112233"),
        .keepBackgroundOnNavigation = true,
        .showReadingLine = false,
        .readingLinePosition = ReadingLinePosition::bottom,
        .readingLineDisplayMode = ReadingLineDisplayMode::pictureOnly,
        .defaultTileShape = TileShape::ellipse,
        .defaultTextScale = 1.25,
        .defaultImageScale = 0.75,
        .tileDisplayMode = TileDisplayMode::wordOnly,
        .visibleColumns = 3,
        .corePackColumns = 2,
        .dynamicRowEnabled = true,
        .dynamicRowColor = QStringLiteral("#445566"),
        .creationMethod = QStringLiteral("ai"),
        .isTemplate = true,
        .isLocked = true,
        .sortOrder = 42,
        .isFolder = true,
        .folderId = QStringLiteral("folder-1"),
        .folderColor = QStringLiteral("#778899"),
        .cardBorderColor = QStringLiteral("#AABBCC"),
        .syncMode = BoardSyncMode::localOnly,
        .createdAt = t,
        .updatedAt = t.addSeconds(10),
        .deletedAt = t.addSeconds(20),
        .lastSyncedAt = t.addSeconds(5),
        .remoteRole = QStringLiteral("managed"),
        .remoteCounterpartUserId = QStringLiteral("patient"),
        .remoteCounterpartEmail = QStringLiteral("p@example.com"),
        .accountUserId = QStringLiteral("user-a"),
        .serverRevisionUs = 1705314600123456,
    };
}

// The id is taken from values and boardRow's result is dereferenced unchecked, so values must
// carry an id and the insert must have stored the row.
Row storedRow(BoardFixture& fx, const RowValues& values) {
    fx.insertBoard(values);
    return *fx.boardRow(std::get<QString>(*values.get(boards_col::id)));
}

}  // namespace

class TestBoardMapper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entityToRowAndBackKeepsEveryField() {
        BoardFixture fx;
        const BoardEntity board = everyFieldSet();
        // The entity passes through a real insert and select, not just through the two mappers.
        const Row row = storedRow(fx, BoardEntityMapper::toCompanion(board));
        const BoardEntity back = BoardMapper::toEntity(row);
        // Comparing the JSON dumps checks every field in the JSON form at once.
        QCOMPARE(QString::fromStdString(back.toJson().dump()), QString::fromStdString(board.toJson().dump()));
        QCOMPARE(back.syncMode, BoardSyncMode::localOnly);  // not part of the JSON form
    }

    void timesAreKeptToTheSecond() {
        BoardFixture fx;
        BoardEntity board = everyFieldSet();
        // Adds 999999 microseconds, just short of one more second.
        board = board.copyWith({.updatedAt = board.updatedAt.addMicroseconds(999'999)});
        const BoardEntity back = BoardMapper::toEntity(storedRow(fx, BoardEntityMapper::toCompanion(board)));
        // The stored time keeps the original's whole second and no fraction.
        QCOMPARE(back.updatedAt.secondsSinceEpoch(), board.updatedAt.secondsSinceEpoch());
        QCOMPARE(back.updatedAt.microsecondsSinceEpoch() % 1'000'000, qint64(0));
        // The local-time flag survives the round trip too: false in, false out.
        QVERIFY(!back.updatedAt.isUtc());
    }

    void absentFieldsAreWrittenAsNull() {
        const Timestamp t = Timestamp::fromSecondsSinceEpoch(1000, false);
        // Only id, name and the two times are set, so every other field is at its default.
        const RowValues v =
            BoardEntityMapper::toCompanion(BoardEntity{.id = "b", .name = "n", .createdAt = t, .updatedAt = t});
        for (int i = 0; i < boardsTable().columnCount(); ++i)
            QVERIFY2(v.has(i), boardsTable().column(i).name.c_str());  // an update replaces the whole row
        for (int col :
             {boards_col::description, boards_col::deletedAt, boards_col::lastSyncedAt, boards_col::remoteRole,
              boards_col::accountUserId, boards_col::serverRevisionUs, boards_col::folderId})
            QVERIFY(isNull(*v.get(col)));
        // syncMode is written as "synced" even though it was never set.
        QCOMPARE(std::get<QString>(*v.get(boards_col::syncMode)), QStringLiteral("synced"));
    }

    // Stores one text in one enum column; exact names come back unchanged, while wrongly cased,
    // empty or unknown texts fall back to the column's default: synced, top, pictureAndWord or
    // rounded.
    void storedEnumTexts_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");  // the stored name of the value read
        QTest::newRow("sync mode exact") << "sync_mode"
                                         << "localOnly"
                                         << "localOnly";
        // Matching is case-sensitive, so "LocalOnly" falls back to synced.
        QTest::newRow("sync mode wrong case") << "sync_mode"
                                              << "LocalOnly"
                                              << "synced";
        QTest::newRow("sync mode empty") << "sync_mode"
                                         << ""
                                         << "synced";
        QTest::newRow("reading line bottom") << "reading_line_position"
                                             << "bottom"
                                             << "bottom";
        QTest::newRow("reading line wrong case") << "reading_line_position"
                                                 << "Bottom"
                                                 << "top";
        QTest::newRow("line display unknown") << "reading_line_display_mode"
                                              << "both"
                                              << "pictureAndWord";
        QTest::newRow("line display word only") << "reading_line_display_mode"
                                                << "wordOnly"
                                                << "wordOnly";
        QTest::newRow("tile shape circle") << "default_tile_shape"
                                           << "circle"
                                           << "circle";
        QTest::newRow("tile shape empty") << "default_tile_shape"
                                          << ""
                                          << "rounded";
        QTest::newRow("display mode picture only") << "tile_display_mode"
                                                   << "pictureOnly"
                                                   << "pictureOnly";
        QTest::newRow("display mode unknown") << "tile_display_mode"
                                              << "PICTUREONLY"
                                              << "pictureAndWord";
    }

    void storedEnumTexts() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        BoardFixture fx;
        // board() gives a row that can be stored; only the column under test is overwritten.
        RowValues row = BoardFixture::board("b", 0, std::nullopt);
        row.set(column.toStdString(), stored);
        const BoardEntity e = BoardMapper::toEntity(storedRow(fx, row));
        QString got;
        // Each column is read from its own entity field; a column not listed here leaves got
        // empty, which fails the compare.
        if (column == "sync_mode") got = storedName(e.syncMode);
        if (column == "reading_line_position") got = storedName(e.readingLinePosition);
        if (column == "reading_line_display_mode") got = storedName(e.readingLineDisplayMode);
        if (column == "default_tile_shape") got = storedName(e.defaultTileShape);
        if (column == "tile_display_mode") got = storedName(e.tileDisplayMode);
        QCOMPARE(got, expected);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestBoardMapper)
#include "test_board_mapper.moc"
