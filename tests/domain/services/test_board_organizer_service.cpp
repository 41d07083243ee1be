/*
 * Table-driven tests for BoardOrganizerService::organize and isAlreadyOrganized. Each row builds a
 * board from a grid size and a core-column count, and parses a compact tile text into TileEntity
 * values. It then compares the result's layout text and status with the expected ones. layouts
 * also checks that isAlreadyOrganized agrees with the status, that only cells change, and that the
 * written result needs no further work. noRoomFailsAndMovesNothing covers the failed status;
 * boardWithoutCells covers boards with zero columns or rows, where organize throws for free or
 * core tiles and returns the input untouched when only anchored or dynamic-row tiles are given.
 */
#include <QRegularExpression>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "domain/services/board_organizer_service.h"

using namespace tovaka;

// Registers the enum with the meta-type system so QTest::addColumn and QFETCH can carry it through
// a QVariant.
Q_DECLARE_METATYPE(tovaka::OrganizeStatus)

namespace {

// One fixed time for every createdAt and updatedAt, so no test depends on the clock.
const Timestamp kAt = Timestamp::fromSecondsSinceEpoch(1705314600);

// Sets only the grid size and the core-pack column count; the id "b" matches the boardId that
// parseTiles gives every tile.
BoardEntity board(int columns, int rows, int coreColumns) {
    BoardEntity b{.id = "b", .name = "Board", .createdAt = kAt, .updatedAt = kAt};
    b.gridColumns = columns;
    b.gridRows = rows;
    b.corePackColumns = coreColumns;
    return b;
}

// Tiles written as "id:category[:WxH][:flags][@column,row]", separated by blanks; flags: a anchored, c core,
// d dynamic row. Unplaced tiles start at 0,0.
std::vector<TileEntity> parseTiles(const QString& text) {
    // Static so it is built once; anchored at both ends, it matches a whole "WxH" part only, so
    // flag parts such as "ac" fall through to the flag checks.
    static const QRegularExpression spanPattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    std::vector<TileEntity> tiles;
    for (const QString& token : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList atParts = token.split('@');
        const QStringList parts = atParts[0].split(':');
        // The category text must be a name enumFromName accepts, since its result is dereferenced
        // directly; the Hebrew word is "w-" plus the id so each output can be matched back to its
        // input.
        TileEntity t{.id = parts[0],
                     .boardId = "b",
                     .wordHebrew = "w-" + parts[0],
                     .wordCategory = *enumFromName<WordCategory>(parts[1]),
                     .createdAt = kAt,
                     .updatedAt = kAt};
        // Everything after id and category is either a span or a flag part. Each flag part sets
        // all three flags anew, so flags must be written together in one part, as in "ac".
        for (const QString& part : parts.mid(2)) {
            const auto span = spanPattern.match(part);
            if (span.hasMatch()) {
                t.gridColumnSpan = span.captured(1).toInt();
                t.gridRowSpan = span.captured(2).toInt();
                continue;
            }
            t.isAnchored = part.contains('a');
            t.isCorePack = part.contains('c');
            t.isDynamicRow = part.contains('d');
        }
        // Without "@" the tile keeps the entity's default cell.
        if (atParts.size() > 1) {
            const QStringList cell = atParts[1].split(',');
            t.gridColumn = cell[0].toInt();
            t.gridRow = cell[1].toInt();
        }
        tiles.push_back(t);
    }
    return tiles;
}

// "id@column,row" per tile in result order, with ":WxH" when the stored spans are not 1 x 1.
QString layoutOf(const std::vector<TileEntity>& tiles) {
    QStringList cells;
    for (const TileEntity& t : tiles) {
        // Prints the cell in result order, so the expected text checks both the placement and the
        // order organize returns.
        QString cell = QStringLiteral("%1@%2,%3").arg(t.id).arg(t.gridColumn).arg(t.gridRow);
        // For example a 2 x 2 tile prints as "n2@0,0:2x2", while a 1 x 1 tile shows no span.
        if (t.gridColumnSpan != 1 || t.gridRowSpan != 1)
            cell += QStringLiteral(":%1x%2").arg(t.gridColumnSpan).arg(t.gridRowSpan);
        cells << cell;
    }
    return cells.join(' ');
}

}  // namespace

class TestBoardOrganizerService : public QObject {
    Q_OBJECT

private slots:
    void layouts_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("core");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<OrganizeStatus>("status");
        // Shorthand for the status most rows expect.
        const auto organized = OrganizeStatus::organized;

        // The expected cells show verbs filling column 0 top to bottom before the nouns fill
        // column 1, each category keeping its input order.
        QTest::newRow("verbs before nouns, nouns along the noun group")
            << 4 << 4 << 0 << "n1:noun n2:noun v1:verb n3:noun v2:verb v3:verb n4:noun v4:verb"
            << "v1@0,0 v2@0,1 v3@0,2 v4@0,3 n1@1,0 n2@1,1 n3@1,2 n4@1,3" << organized;
        QTest::newRow("function words first wherever they stand") << 4 << 4 << 0 << "n1:noun v1:verb f1:functionWord"
                                                                  << "f1@0,0 v1@0,1 n1@0,2" << organized;
        // The 2 x 2 noun takes 0,0 first; the two 1 x 1 nouns then go below it in row 2.
        QTest::newRow("largest tile first in its group; longest shared border wins")
            << 4 << 4 << 0 << "n1:noun n2:noun:2x2 n3:noun"
            << "n2@0,0:2x2 n1@0,2 n3@1,2" << organized;
        // With 3 rows and 2 core columns, c1 to c3 fill column 0 and c4 starts column 1; the free
        // noun starts at column 2, the first column past the core ones.
        QTest::newRow("core tiles fill the core columns top to bottom")
            << 4 << 3 << 2 << "c1:noun:c c2:verb:c c3:noun:c c4:noun:c f1:noun"
            << "c1@0,0 c2@0,1 c3@0,2 c4@1,0 f1@2,0" << organized;
        QTest::newRow("free tiles stay out of the core columns without core tiles") << 4 << 3 << 2 << "f1:noun f2:noun"
                                                                                    << "f1@2,0 f2@2,1" << organized;
        // c1 needs 3 columns but only 2 are core, so c1 and the later c2 are laid out as free
        // tiles from column 2.
        QTest::newRow("too wide for the core columns: it and every later core tile go free")
            << 6 << 3 << 2 << "c1:noun:c:3x1 c2:noun:c"
            << "c1@2,0:3x1 c2@2,1" << organized;
        // b is two rows high and lands in column 1, leaving 0,1 empty; c goes on to 2,0, past the
        // core columns, instead of back into that hole.
        QTest::newRow("core cursor never moves back into a hole") << 4 << 2 << 2 << "a:noun:c b:noun:c:1x2 c:noun:c"
                                                                  << "a@0,0 b@1,0:1x2 c@2,0" << organized;
        // a1 keeps 0,1 and the three verbs take other cells around it.
        QTest::newRow("anchored tile stays, free tiles flow around it")
            << 3 << 3 << 0 << "a1:noun:a@0,1 v1:verb v2:verb v3:verb"
            << "a1@0,1 v1@0,0 v2@1,0 v3@1,1" << organized;
        // Although anchored at 2,1, the core tile is moved to 0,0 in the single core column, and
        // the free noun follows in column 1.
        QTest::newRow("anchored core tile moves into the core columns") << 3 << 2 << 1 << "x:noun:ac@2,1 f1:noun"
                                                                        << "x@0,0 f1@1,0" << organized;
        // Both dynamic-row tiles come after the rest with their stored cells: d1 keeps 5,7 and d2
        // keeps 0,0 even though v1 is also placed at 0,0.
        QTest::newRow("dynamic-row tiles come last, unchanged")
            << 3 << 2 << 0 << "d1:noun:d@5,7 n1:noun d2:verb:d v1:verb"
            << "v1@0,0 n1@0,1 d1@5,7 d2@0,0" << organized;
        // The 9-wide tile is laid out as the full 4-column width at 0,0, so n goes to row 1, yet
        // the printed span stays 9x1.
        QTest::newRow("span wider than the board placed as board-wide, stored span kept")
            << 4 << 2 << 0 << "w:noun:9x1 n:noun"
            << "w@0,0:9x1 n@0,1" << organized;
        // Person and emotion tiles come before red and teal, which follow in the order their
        // categories first appear.
        QTest::newRow("other categories after the fixed ones, by first appearance")
            << 4 << 2 << 0 << "r1:red e1:emotion t1:teal r2:red p1:person"
            << "p1@0,0 e1@0,1 r1@1,0 r2@1,1 t1@2,0" << organized;
        // On a 2 x 3 board the two wide nouns take whole rows 0 and 1, and the verbs share row 2.
        QTest::newRow("grouping leaves no room: ungrouped, largest first")
            << 2 << 3 << 0 << "v1:verb v2:verb n1:noun:2x1 n2:noun:2x1"
            << "n1@0,0:2x1 n2@0,1:2x1 v1@0,2 v2@1,2" << organized;
        // The input already matches the layout, so the status is alreadyOrganized and the returned
        // cells equal the input.
        QTest::newRow("tiles already where the layout puts them")
            << 2 << 1 << 0 << "n1:noun@1,0 v1:verb@0,0"
            << "v1@0,0 n1@1,0" << OrganizeStatus::alreadyOrganized;
        QTest::newRow("empty board") << 4 << 4 << 0 << ""
                                     << "" << OrganizeStatus::alreadyOrganized;
        // Stored rows may hold any number: only the part of a tile on the board counts, and a board is never
        // worked on larger than a board can be.
        QTest::newRow("anchored tile with the widest spans takes only its part of the board")
            << 3 << 2 << 0 << "a1:noun:2147483647x2147483647:a@1,0 n1:noun"
            << "a1@1,0:2147483647x2147483647 n1@0,0" << OrganizeStatus::alreadyOrganized;
        // The anchored tile at column 2147483647 covers no board cell, so n1 moves from 1,0 to 0,0
        // and n2 takes 1,0.
        QTest::newRow("anchored tile far past the board takes no cell")
            << 2 << 1 << 0 << "a1:noun:a@2147483647,0 n1:noun@1,0 n2:noun"
            << "a1@2147483647,0 n1@0,0 n2@1,0" << organized;
        // With both sides at the int maximum, the expected layout still places v1 and n1 down
        // column 0.
        QTest::newRow("a grid as wide and high as an int is worked on as the largest board")
            << 2147483647 << 2147483647 << 0 << "n1:noun v1:verb"
            << "v1@0,0 n1@0,1" << organized;
    }

    void layouts() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, core);
        QFETCH(QString, tiles);
        QFETCH(QString, expected);
        QFETCH(OrganizeStatus, status);
        const BoardEntity b = board(columns, rows, core);
        const std::vector<TileEntity> input = parseTiles(tiles);

        // Every row runs all four checks below against this one result.
        const OrganizeResult result = BoardOrganizerService::organize(b, input);
        QCOMPARE(layoutOf(result.tiles), expected);
        QCOMPARE(result.status, status);
        // isAlreadyOrganized must report true exactly for the rows whose expected status is
        // alreadyOrganized.
        QCOMPARE(BoardOrganizerService::isAlreadyOrganized(b, input), status == OrganizeStatus::alreadyOrganized);
        // Nothing but the cell changes.
        for (const TileEntity& out : result.tiles) {
            // Every output id must come from the input; the word and both flags are then compared
            // to prove only the cell moved.
            const auto in =
                std::find_if(input.begin(), input.end(), [&](const TileEntity& t) { return t.id == out.id; });
            QVERIFY(in != input.end());
            QCOMPARE(out.wordHebrew, in->wordHebrew);
            QCOMPARE(out.isAnchored, in->isAnchored);
            QCOMPARE(out.isCorePack, in->isCorePack);
        }
        // Writing the layout and asking again finds nothing to do.
        QVERIFY(BoardOrganizerService::isAlreadyOrganized(b, result.tiles));
    }

    // Both attempts failing must not read as "already organized".
    void noRoomFailsAndMovesNothing() {
        // Five tiles that are not dynamic-row need six cells on a 2 x 2 board, so no layout fits.
        const BoardEntity b = board(2, 2, 0);
        const std::vector<TileEntity> input =
            parseTiles("n1:noun@1,1 d1:verb:d@3,0 v1:verb@1,1 n2:noun:2x1 v2:verb n3:noun");

        const OrganizeResult result = BoardOrganizerService::organize(b, input);
        QCOMPARE(result.status, OrganizeStatus::failed);
        // The failed result keeps every stored cell, including the shared 1,1, and only reorders
        // the tiles so the dynamic-row d1 comes last.
        QCOMPARE(layoutOf(result.tiles), QStringLiteral("n1@1,1 v1@1,1 n2@0,0:2x1 v2@0,0 n3@0,0 d1@3,0"));
        // Nothing moved, yet the board must not count as organized.
        QVERIFY(!BoardOrganizerService::isAlreadyOrganized(b, input));
    }

    void boardWithoutCells_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("core");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<bool>("throws");
        // A free or core tile on a board with no cells makes organize throw std::invalid_argument.
        QTest::newRow("no columns, a free tile") << 0 << 4 << 0 << "n1:noun" << true;
        QTest::newRow("no rows, a core tile") << 4 << 0 << 1 << "c1:noun:c" << true;
        // Tiles that are only anchored or only dynamic-row need no cell, so organize returns them
        // unchanged with alreadyOrganized.
        QTest::newRow("no columns, only anchored tiles") << 0 << 4 << 0 << "a1:noun:a@1,1" << false;
        QTest::newRow("no columns, only dynamic-row tiles") << 0 << 0 << 0 << "d1:noun:d" << false;
    }

    void boardWithoutCells() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, core);
        QFETCH(QString, tiles);
        QFETCH(bool, throws);
        const BoardEntity b = board(columns, rows, core);
        const std::vector<TileEntity> input = parseTiles(tiles);
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BoardOrganizerService::organize(b, input));
        } else {
            const OrganizeResult result = BoardOrganizerService::organize(b, input);
            QCOMPARE(result.status, OrganizeStatus::alreadyOrganized);
            QCOMPARE(layoutOf(result.tiles), layoutOf(input));
        }
    }
};

// Runs the test with a QCoreApplication and no GUI; the moc include supplies the Q_OBJECT code for
// a class declared in a source file.
QTEST_GUILESS_MAIN(TestBoardOrganizerService)
#include "test_board_organizer_service.moc"
