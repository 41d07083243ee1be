/*
 * Checks DynamicRowNotifier, which holds the dynamic row's state, meaning its tiles, whether it is
 * visible and an optional band row count, together with a scroll offset, and emits changed when it
 * publishes. Filling from a board picks add-word tiles that are not already in the band and orders
 * them by place, with core-pack tiles last. The editing operations are set, clear, add, update,
 * remove, reorder, show and hide. After each one the tiles are renumbered to row 0, with column
 * equal to position. The tests pin down which operations publish, which reset the scroll offset,
 * and which keep the band row count.
 */
#include <QSignalSpy>
#include <QtTest>

#include "presentation/board/dynamic_row_notifier.h"

using namespace tovaka;

namespace {

using TilePtr = std::shared_ptr<const TileEntity>;

// A tile with its place and kind given by name.
TilePtr tile(const QString& id, int row = 0, int column = 0, TileAction action = TileAction::addWord,
             bool corePack = false, bool dynamicRow = false) {
    // sortOrder is row × 10 + column; gridColumnSpan 2 marks a field that renumbering must leave
    // alone.
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1700000000);
    return std::make_shared<const TileEntity>(TileEntity{.id = id,
                                                         .boardId = QStringLiteral("source"),
                                                         .wordHebrew = QStringLiteral("word ") + id,
                                                         .wordCategory = WordCategory::noun,
                                                         .tileAction = action,
                                                         .isCorePack = corePack,
                                                         .isDynamicRow = dynamicRow,
                                                         .gridColumn = column,
                                                         .gridRow = row,
                                                         .gridColumnSpan = 2,
                                                         .sortOrder = row * 10 + column,
                                                         .createdAt = at,
                                                         .updatedAt = at});
}

// Tiles A, B, C … at row 0, columns 0, 1, 2 ….
TileList band(const QStringList& ids) {
    TileList tiles;
    // Tile i sits at row 0, column i, so a fresh band already counts as numbered.
    for (int i = 0; i < ids.size(); ++i) tiles.push_back(tile(ids[i], 0, i));
    return tiles;
}

QStringList idsOf(const TileList& tiles) {
    QStringList ids;
    for (const auto& t : tiles) ids << t->id;
    return ids;
}

// Every tile sits at row 0, column = its position.
bool numbered(const TileList& tiles) {
    // Checks the rule every notifier operation keeps: a single row, with columns 0, 1, 2 … in
    // order and no gaps.
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i]->gridRow != 0 || tiles[i]->gridColumn != static_cast<int>(i)) return false;
    return true;
}

}  // namespace

class TestDynamicRowState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsEmptyAndHidden() {
        DynamicRowNotifier row;
        // A new notifier has no tiles, is hidden, has no band rows, and its offset is 0.
        QVERIFY(row.state().tiles.empty());
        QVERIFY(!row.state().visible);
        QVERIFY(!row.state().bandRows);
        QCOMPARE(row.scrollOffset(), 0.0);
    }

    void fillFromBoardChoosesWordTilesInPlaceOrder() {
        DynamicRowNotifier row;
        QSignalSpy spy(&row, &DynamicRowNotifier::changed);
        // Kept in place order are r0c3, r1c2 and then the core-pack tile; nav, confetti and letter
        // have other actions, and inBand is already in the dynamic row, so all four drop out.
        const TileList board{tile("r1c2", 1, 2),
                             tile("core", 0, 0, TileAction::addWord, true),
                             tile("nav", 0, 1, TileAction::navigate),
                             tile("confetti", 2, 0, TileAction::confetti),
                             tile("letter", 2, 1, TileAction::addLetter),
                             tile("inBand", 0, 5, TileAction::addWord, false, true),
                             tile("r0c3", 0, 3)};
        row.fillFromBoard(board, 5);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(idsOf(row.state().tiles), (QStringList{"r0c3", "r1c2", "core"}));
        QVERIFY(numbered(row.state().tiles));
        QVERIFY(row.state().visible);
        // The row count passed to fill is stored as given.
        QCOMPARE(row.state().bandRows, std::optional<int>(5));
        // Only the place changes; the rest of the tile stays.
        QCOMPARE(row.state().tiles[1]->gridColumnSpan, 2);
        // r1c2 moved from row 1, column 2 to column 1, yet it keeps its span and its word.
        QCOMPARE(row.state().tiles[1]->wordHebrew, QString("word r1c2"));
    }

    void corePackTilesComeLastInPlaceOrder() {
        const TileList board{tile("core2", 1, 0, TileAction::addWord, true), tile("w2", 3, 0),
                             tile("core1", 0, 4, TileAction::addWord, true), tile("w1", 0, 9)};
        // Non-core tiles come first, by row and then column, so w1 at row 0, column 9 comes before
        // w2 at row 3; the core-pack tiles follow in the same order.
        QCOMPARE(idsOf(DynamicRowNotifier::dynamicRowTilesFrom(board)), (QStringList{"w1", "w2", "core1", "core2"}));
    }

    void bandRows_data() {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariant>("rows");
        QTest::addColumn<QVariant>("after");
        // A null QVariant stands for no band rows; the opt lambda turns it into nullopt.
        const QVariant none;
        QTest::newRow("fill with rows") << QVariant(3) << "fill" << QVariant(6) << QVariant(6);
        // Fill without rows keeps the earlier 3, while set without rows clears them.
        QTest::newRow("fill without rows keeps the rows") << QVariant(3) << "fill" << none << QVariant(3);
        QTest::newRow("set with rows") << QVariant(3) << "set" << QVariant(6) << QVariant(6);
        QTest::newRow("set without rows clears them") << QVariant(3) << "set" << none << none;
        QTest::newRow("clear drops the rows") << QVariant(3) << "clear" << none << none;
    }
    void bandRows() {
        QFETCH(QVariant, before);
        QFETCH(QString, operation);
        QFETCH(QVariant, rows);
        QFETCH(QVariant, after);
        auto opt = [](const QVariant& v) { return v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); };
        DynamicRowNotifier row;
        // The starting state has tile A and the before row count.
        row.setTiles(band({"A"}), opt(before));
        if (operation == "fill")
            row.fillFromBoard(band({"B"}), opt(rows));
        else if (operation == "set")
            row.setTiles(band({"B"}), opt(rows));
        else
            row.clearTiles();
        QCOMPARE(row.state().bandRows, opt(after));
    }

    // "fill", "set", "clear", "add", "update", "remove", "reorder", "show", "hide": the table's script words.
    void operations_data() {
        QTest::addColumn<bool>("visibleBefore");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<int>("published");
        QTest::addColumn<bool>("scrollReset");
        // published counts the changed signals raised by the operation alone; scrollReset tells
        // whether the offset of 120 went back to 0.
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("fill makes the band visible") << false << abc << "fill" << QStringList{"X"} << true << 1 << true;
        QTest::newRow("set keeps visibility") << false << abc << "set" << QStringList{"X", "Y"} << false << 1 << true;
        QTest::newRow("clear on a visible band leaves it visible and empty")
            << true << abc << "clear" << QStringList{} << true << 1 << true;
        QTest::newRow("add appends") << true << abc << "add" << QStringList{"A", "B", "C", "N"} << true << 1 << false;
        QTest::newRow("update replaces by id") << true << abc << "update B" << abc << true << 1 << false;
        // An unknown id leaves the list as it was but still emits changed once.
        QTest::newRow("update of a missing id still publishes")
            << true << abc << "update Z" << abc << true << 1 << false;
        QTest::newRow("remove by id") << true << abc << "remove B" << QStringList{"A", "C"} << true << 1 << false;
        QTest::newRow("remove of a missing id still publishes")
            << true << abc << "remove Z" << abc << true << 1 << false;
        QTest::newRow("reorder swaps") << true << abc << "reorder 0 2" << QStringList{"C", "B", "A"} << true << 1
                                       << false;
        // Reorder swaps the two places rather than moving a tile: on A B C D, 3 and 1 give A D C
        // B, whereas moving D to place 1 would give A D B C.
        QTest::newRow("reorder swaps neighbours") << true << QStringList{"A", "B", "C", "D"} << "reorder 3 1"
                                                  << QStringList{"A", "D", "C", "B"} << true << 1 << false;
        QTest::newRow("reorder to the same place does nothing")
            << true << abc << "reorder 1 1" << abc << true << 0 << false;
        // A target equal to the length, or a negative source, is out of range and publishes
        // nothing.
        QTest::newRow("reorder to the length does nothing")
            << true << abc << "reorder 0 3" << abc << true << 0 << false;
        QTest::newRow("reorder from a negative place does nothing")
            << true << abc << "reorder -1 2" << abc << true << 0 << false;
        QTest::newRow("show a hidden band") << false << abc << "show" << abc << true << 1 << false;
        QTest::newRow("show a shown band publishes nothing") << true << abc << "show" << abc << true << 0 << false;
        QTest::newRow("hide keeps the tiles") << true << abc << "hide" << abc << false << 1 << false;
        QTest::newRow("hide a hidden band publishes nothing") << false << abc << "hide" << abc << false << 0 << false;
    }
    void operations() {
        QFETCH(bool, visibleBefore);
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(QStringList, after);
        QFETCH(bool, visibleAfter);
        QFETCH(int, published);
        QFETCH(bool, scrollReset);

        DynamicRowNotifier row;
        // Tiles and four band rows are set before the spy exists, so the setup's signals are not
        // counted.
        row.setTiles(band(before), 4);
        if (visibleBefore) row.markVisible();
        // A nonzero offset lets the check tell a reset to 0 apart from a kept offset.
        row.setScrollOffset(120);
        QSignalSpy spy(&row, &DynamicRowNotifier::changed);

        const QStringList words = operation.split(' ');
        const QString verb = words[0];
        // Fill takes one word tile at row 2, column 2, which must end up at column 0.
        if (verb == "fill")
            row.fillFromBoard({tile("X", 2, 2)}, std::nullopt);
        else if (verb == "set")
            row.setTiles({tile("X", 3, 3), tile("Y", 1, 1)}, 4);
        else if (verb == "clear")
            row.clearTiles();
        else if (verb == "add")
            row.addTile(*tile("N", 5, 5));
        else if (verb == "update")
            row.updateTile(*tile(words[1], 7, 7));
        else if (verb == "remove")
            row.removeTile(words[1]);
        else if (verb == "reorder")
            row.reorder(words[1].toInt(), words[2].toInt());
        else if (verb == "show")
            row.markVisible();
        else if (verb == "hide")
            row.hide();

        QCOMPARE(idsOf(row.state().tiles), after);
        QVERIFY(numbered(row.state().tiles));
        QCOMPARE(row.state().visible, visibleAfter);
        QCOMPARE(spy.count(), published);
        // Only fill, set and clear reset the offset.
        QCOMPARE(row.scrollOffset(), scrollReset ? 0.0 : 120.0);
    }

    void updateTakesTheNewFields() {
        DynamicRowNotifier row;
        row.setTiles(band({"A", "B"}), std::nullopt);
        // The copy gives B column 9, but the notifier puts it back at column 1, its position.
        row.updateTile(row.state().tiles[1]->copyWith({.wordHebrew = QString("new"), .gridColumn = 9}));
        QCOMPARE(row.state().tiles[1]->wordHebrew, QString("new"));
        QCOMPARE(row.state().tiles[1]->gridColumn, 1);
    }

    void tilesAlreadyInPlaceKeepTheirObject() {
        DynamicRowNotifier row;
        const TileList start = band({"A", "B", "C"});
        row.setTiles(start, std::nullopt);
        // Set keeps the very objects passed in when they already sit at their place.
        QCOMPARE(row.state().tiles[0], start[0]);
        // Removing B leaves A at column 0 and moves C up.
        row.removeTile("B");
        QCOMPARE(row.state().tiles[0], start[0]);   // still at column 0
        QVERIFY(row.state().tiles[1] != start[2]);  // moved from column 2 to 1: a new copy
        QCOMPARE(row.state().tiles[1]->id, QString("C"));
    }

    void copyWithKeepsBandRows() {
        DynamicRowState state{.tiles = band({"A"}), .visible = false, .bandRows = 4};
        // A nullopt tile list keeps the tiles, and the second argument sets visible.
        const DynamicRowState shown = state.copyWith(std::nullopt, true);
        QCOMPARE(shown.bandRows, std::optional<int>(4));
        QVERIFY(shown.visible);
        QCOMPARE(idsOf(shown.tiles), QStringList{"A"});
        // Given only tiles, visible stays as it was (false), and bandRows is kept.
        const DynamicRowState emptied = state.copyWith(TileList{});
        QVERIFY(emptied.tiles.empty());
        QCOMPARE(emptied.bandRows, std::optional<int>(4));
        QVERIFY(!emptied.visible);
    }

    void hideThenShowBringsTheTilesBack() {
        DynamicRowNotifier row;
        row.fillFromBoard({tile("A"), tile("B", 0, 1)}, 3);
        // Hiding keeps the tiles, so markVisible brings back the same list.
        row.hide();
        QCOMPARE(idsOf(row.state().tiles), (QStringList{"A", "B"}));
        row.markVisible();
        QVERIFY(row.state().visible);
        QCOMPARE(idsOf(row.state().tiles), (QStringList{"A", "B"}));
    }
};

// The GUI-less main is enough because the notifier needs no widgets.
QTEST_GUILESS_MAIN(TestDynamicRowState)
#include "test_dynamic_row_notifier.moc"
