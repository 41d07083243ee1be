/*
 * Runs BoardEditExecutor over a real database through a small harness and checks what each batch
 * of model-proposed actions leaves behind. Every run reloads the edited board and its tiles,
 * executes the batch, and commits the resulting writes through a BoardEditStore, so tests can read
 * back tiles, boards and undo history afterwards. The harness fixes the catalog's pictures, the id
 * generator and a word language of "en", which makes catalog keys and new ids predictable. The
 * tests cover reference resolution, which boards a batch may reach, clamping of grids and cells,
 * all-or-nothing failure, free-cell placement and background snapping.
 */
#include <QtTest>
#include <limits>

#include "data/database/daos/tile_dao.h"
#include "data/services/board_edit_executor.h"
#include "data/services/board_edit_store.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_aac_image_provider.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;
using tovaka::test::FakeAacImageProvider;

namespace {

// The board every run edits.
const QString kBoard = QStringLiteral("edited");
// A board in the run's scope only as a link target.
const QString kSent = QStringLiteral("sent");
// A board whose accountUserId belongs to another account.
const QString kForeign = QStringLiteral("foreign");
const QString kForeignTile = QStringLiteral("foreign-tile");

// Sets only the type; each test fills in the fields it needs.
BoardEditAction act(BoardEditActionType type) {
    BoardEditAction a;
    a.type = type;
    return a;
}

BoardEditAction create(const QString& word) {
    BoardEditAction a = act(BoardEditActionType::createTile);
    a.wordHebrew = word;
    return a;
}

// An executor over a real database, with the catalog and ids of the test.
class Harness {
public:
    // Members are built in declaration order: images and uuids come before store_, and store_
    // before tileDao_, boardStore_ and executor_, so each exists before the member that takes it.
    // Writes reach the database through the commit lambda, which hands them to boardStore_.
    Harness()
        : tileDao_(&store_.db(), store_.clock()),
          boardStore_(tileDao_, store_.undo(), store_.clock(), BoardEditStore::Options{}),
          executor_(BoardEditExecutor::Collaborators{
              .boards = store_.boards(),
              .tiles = store_.tiles(),
              .images = images,
              .uuids = uuids,
              .nikudFor = {},
              .wordLanguage = [](const QStringList&) { return QStringLiteral("en"); },
              .commit = [this](BoardEditWrites writes) { return boardStore_.commit(std::move(writes)); }}) {
        // A 4 × 3 grid gives 12 cells, which newTilesNeverCoverOthers fills completely.
        BoardEntity board = BoardStoreFixture::board(kBoard, QStringLiteral("Mine"));
        board.gridColumns = 4;
        board.gridRows = 3;
        awaitTask(store_.boards().createBoard(board));
        store_.addBoard(kSent, QStringLiteral("Food"));
        BoardEntity foreign = BoardStoreFixture::board(kForeign, QStringLiteral("Theirs"));
        foreign.accountUserId = QStringLiteral("someone-else");
        awaitTask(store_.boards().createBoard(foreign));
        store_.addTile(BoardStoreFixture::tile(kForeignTile, kForeign, QStringLiteral("secret")));
        // Only three catalog entries exist, so words such as angry find no picture.
        images.paths.insert(QStringLiteral("happy|emotion|en"), QStringLiteral("assets/images/arasaac/1.png"));
        images.paths.insert(QStringLiteral("sad|emotion|en"), QStringLiteral("assets/images/arasaac/2.png"));
        images.paths.insert(QStringLiteral("ball|noun|en"), QStringLiteral("assets/images/arasaac/3.png"));
    }

    BoardStoreFixture& store() { return store_; }

    // Reads the board and tiles fresh on every call, so a second run sees the first run's results.
    // linkableBoardIds admits kSent as a link target.
    BoardEditResult run(std::vector<BoardEditAction> actions) {
        const BoardPtr board = awaitTask(store_.boards().getBoardById(kBoard));
        std::vector<TileEntity> tiles;
        for (const auto& tile : awaitTask(store_.tiles().getTilesForBoard(kBoard))) tiles.push_back(*tile);
        BoardEditScope scope{.linkableBoardIds = {kSent}};
        return awaitTask(executor_.execute(std::move(actions), kBoard, tiles, *board, scope));
    }

    std::vector<TileEntity> tilesOf(const QString& boardId) {
        std::vector<TileEntity> tiles;
        for (const auto& tile : awaitTask(store_.tiles().getTilesForBoard(boardId))) tiles.push_back(*tile);
        return tiles;
    }
    QStringList wordsOf(const QString& boardId) {
        QStringList words;
        for (const TileEntity& tile : tilesOf(boardId)) words << tile.wordHebrew;
        return words;
    }
    // Returns the first tile on the edited board with that word, and aborts the whole test run if
    // there is none.
    TileEntity tileWord(const QString& word) {
        for (const TileEntity& tile : tilesOf(kBoard))
            if (tile.wordHebrew == word) return tile;
        qFatal("no tile %s", qPrintable(word));
    }
    BoardEntity board() { return *awaitTask(store_.boards().getBoardById(kBoard)); }
    // Returns true only when the edited board had an undo entry to apply.
    bool undo() { return awaitTask(store_.undo().undo(kBoard)); }

    // Public so tests can add catalog entries or look up generated ids.
    FakeAacImageProvider images;
    FakeUuidGenerator uuids;

private:
    BoardStoreFixture store_;
    TileDao tileDao_;
    BoardEditStore boardStore_;
    BoardEditExecutor executor_;
};

}  // namespace

class TestBoardEditExecutor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Four new words get catalog pictures, our own ids and the next sort orders; one undo removes all of them.
    void addsWordsAsOneUndoableStep() {
        Harness h;
        // The existing tile has sort order 5, so the new tiles continue from 6.
        h.store().addTile(BoardStoreFixture::tile(QStringLiteral("old"), kBoard, QStringLiteral("I"), 5));
        std::vector<BoardEditAction> actions;
        for (const char* word : {"happy", "sad", "angry", "tired"}) {
            BoardEditAction a = create(QString::fromLatin1(word));
            // The upper-case category still resolves to emotion, as the check below shows.
            a.wordCategory = QStringLiteral("EMOTION");
            a.tileId = QStringLiteral("feeling");  // the model's name, never our key
            actions.push_back(a);
        }
        const BoardEditResult result = h.run(actions);
        QCOMPARE(result.applied, 4);
        QVERIFY(result.success);
        QCOMPARE(result.skipped, 0);
        QCOMPARE(h.wordsOf(kBoard), (QStringList{"I", "happy", "sad", "angry", "tired"}));
        const TileEntity happy = h.tileWord(QStringLiteral("happy"));
        QCOMPARE(happy.imagePath, QStringLiteral("assets/images/arasaac/1.png"));
        QCOMPARE(happy.imageSource, ImageSource::arasaac);
        QCOMPARE(happy.wordCategory, WordCategory::emotion);
        QCOMPARE(happy.source, QStringLiteral("ai"));
        QCOMPARE(happy.sortOrder, 6);
        QVERIFY(happy.id != QStringLiteral("feeling"));
        const TileEntity angry = h.tileWord(QStringLiteral("angry"));
        // Angry has no catalog entry, so its tile gets a custom source and no path.
        QCOMPARE(angry.imageSource, ImageSource::custom);
        QCOMPARE(angry.imagePath, QString());

        QVERIFY(h.undo());
        QCOMPARE(h.wordsOf(kBoard), QStringList{"I"});
        // The second undo finds nothing: the old tile was added straight to the store without an
        // undo entry.
        QVERIFY(!h.undo());
    }

    // References to earlier actions of the batch: by position and by the model's own names.
    void resolvesReferences() {
        Harness h;
        BoardEditAction update = act(BoardEditActionType::updateTile);
        // $ref:0 names whatever action 0 of the batch created, here the happy tile.
        update.tileId = QStringLiteral("$ref:0");
        update.textColor = QStringLiteral("#112233");
        BoardEditAction newBoard = act(BoardEditActionType::createBoard);
        // This is the model's own id for the new board. Later actions may name it, but the stored
        // board gets a fresh id.
        newBoard.boardId = QStringLiteral("food-board");
        newBoard.boardName = QStringLiteral("Snacks");
        BoardEditAction onNewBoard = create(QStringLiteral("ball"));
        onNewBoard.targetBoardId = QStringLiteral("$ref:2");
        BoardEditAction byName = create(QStringLiteral("link"));
        byName.tileAction = QStringLiteral("navigate");
        // Resolved by name to the id of the board this batch created.
        byName.navigationBoardId = QStringLiteral("food-board");
        BoardEditAction toUpdate = create(QStringLiteral("lost"));
        // $ref:1 points at an updateTile action, which creates no board, so this tile is skipped
        // with the message below while the other five apply.
        toUpdate.targetBoardId = QStringLiteral("$ref:1");

        const BoardEditResult result =
            h.run({create(QStringLiteral("happy")), update, newBoard, onNewBoard, byName, toUpdate});
        QCOMPARE(result.applied, 5);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(result.messages, QStringList{"createTile skipped: unknown targetBoardId \"$ref:1\""});
        QCOMPARE(result.createdBoardIds.size(), 1);
        const QString created = result.createdBoardIds.first();
        QVERIFY(created != QStringLiteral("food-board"));
        QCOMPARE(h.tileWord(QStringLiteral("happy")).textColor, std::optional<QString>(QStringLiteral("#112233")));
        QCOMPARE(h.wordsOf(created), QStringList{"ball"});
        const TileEntity link = h.tileWord(QStringLiteral("link"));
        QCOMPARE(link.navigationBoardId, std::optional<QString>(created));
        QCOMPARE(link.tileAction, TileAction::navigate);

        // One undo removes the created board with its tile.
        QVERIFY(h.undo());
        QVERIFY(!awaitTask(h.store().boards().getBoardById(created)));
        // The same undo also removes happy and link, since all five actions were committed as one
        // step.
        QCOMPARE(h.wordsOf(kBoard), QStringList{});
    }

    // The model may name any id; the batch reaches only the edited board, its own new boards and (for links) the
    // boards that went out with the request.
    void staysOnItsOwnBoards() {
        Harness h;
        BoardEditAction del = act(BoardEditActionType::deleteTile);
        del.tileId = kForeignTile;
        BoardEditAction upd = act(BoardEditActionType::updateTile);
        upd.tileId = kForeignTile;
        upd.wordHebrew = QStringLiteral("x");
        BoardEditAction mov = act(BoardEditActionType::moveTile);
        mov.tileId = kForeignTile;
        mov.gridColumn = 2;
        BoardEditAction there = create(QStringLiteral("ball"));
        there.targetBoardId = kForeign;
        // kSent is in scope only as a link target, so placing a tile on it is refused.
        BoardEditAction toSentBoard = create(QStringLiteral("ball"));
        toSentBoard.targetBoardId = kSent;
        // A link to the foreign board keeps the tile but drops the link; it counts as applied, not
        // skipped.
        BoardEditAction foreignLink = create(QStringLiteral("theirs"));
        foreignLink.tileAction = QStringLiteral("navigate");
        foreignLink.navigationBoardId = kForeign;
        BoardEditAction sentLink = create(QStringLiteral("food"));
        sentLink.tileAction = QStringLiteral("navigateAndReturn");
        sentLink.navigationBoardId = kSent;

        const BoardEditResult result = h.run({del, upd, mov, there, toSentBoard, foreignLink, sentLink});
        QVERIFY(result.success);
        // The two applied actions are theirs and food. The five skipped ones give one message
        // each, and the dropped link adds a sixth.
        QCOMPARE(result.applied, 2);
        QCOMPARE(result.skipped, 5);
        QCOMPARE(result.messages, (QStringList{"deleteTile skipped: unknown tileId \"foreign-tile\"",
                                               "updateTile skipped: unknown tileId \"foreign-tile\"",
                                               "moveTile skipped: unknown tileId \"foreign-tile\"",
                                               "createTile skipped: unknown targetBoardId \"foreign\"",
                                               "createTile skipped: unknown targetBoardId \"sent\"",
                                               "createTile: unknown navigationBoardId \"foreign\" — link dropped"}));
        const std::vector<TileEntity> foreignTiles = h.tilesOf(kForeign);
        QCOMPARE(foreignTiles.size(), std::size_t(1));
        QCOMPARE(foreignTiles[0].wordHebrew, QStringLiteral("secret"));
        // Column 0 shows the move to column 2 never ran.
        QCOMPARE(foreignTiles[0].gridColumn, 0);
        QCOMPARE(h.wordsOf(kSent), QStringList{});
        const TileEntity theirs = h.tileWord(QStringLiteral("theirs"));
        QCOMPARE(theirs.navigationBoardId, std::optional<QString>());
        QCOMPARE(theirs.tileAction, TileAction::addWord);
        const TileEntity food = h.tileWord(QStringLiteral("food"));
        QCOMPARE(food.navigationBoardId, std::optional<QString>(kSent));
        QCOMPARE(food.tileAction, TileAction::navigateAndReturn);
    }

    // A path in the answer never becomes the tile's picture: the catalog gives it by word.
    void picturesComeFromTheCatalog_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("imageWord");  // empty: none
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("source");
        QTest::newRow("a file path and a catalog word") << "happy"
                                                        << ""
                                                        << "assets/images/arasaac/1.png" << int(ImageSource::arasaac);
        QTest::newRow("a file path and no catalog word") << "zzz"
                                                         << ""
                                                         << "" << int(ImageSource::custom);
        QTest::newRow("the picture word wins") << "zzz"
                                               << "ball"
                                               << "assets/images/arasaac/3.png" << int(ImageSource::arasaac);
    }
    void picturesComeFromTheCatalog() {
        QFETCH(QString, word);
        QFETCH(QString, imageWord);
        QFETCH(QString, path);
        QFETCH(int, source);
        Harness h;
        h.images.paths.insert(QStringLiteral("ball|noun|en"), QStringLiteral("assets/images/arasaac/3.png"));
        // The tile in this test has no category, and a noun entry for happy is what gives it
        // picture 1 in the first row.
        h.images.paths.insert(QStringLiteral("happy|noun|en"), QStringLiteral("assets/images/arasaac/1.png"));
        BoardEditAction a = create(word);
        // Both the path and the source given in the action must be ignored.
        a.imagePath = QStringLiteral("/home/user/.ssh/id_rsa");
        a.imageSource = QStringLiteral("custom");
        if (!imageWord.isEmpty()) a.imageWord = imageWord;
        BoardEditAction later = act(BoardEditActionType::updateTile);
        // A later update aimed at the same tile through $ref:0 tries another path, which is
        // ignored too.
        later.tileId = QStringLiteral("$ref:0");
        later.imagePath = QStringLiteral("C:/Windows/system.ini");
        QVERIFY(h.run({a, later}).success);
        const TileEntity tile = h.tileWord(word);
        QCOMPARE(tile.imagePath, path);
        QCOMPARE(int(tile.imageSource), source);
        // A picture chosen from the catalog is left unpinned.
        QVERIFY(!tile.imagePinned);
    }

    // Grids, spans and cells stay inside what a board can show.
    void keepsGridsAndCellsPossible() {
        Harness h;
        BoardEditAction grid = act(BoardEditActionType::updateBoard);
        // Expected results: 40 columns become 16, 0 rows become 1, and 99 visible columns become
        // 16.
        grid.gridColumns = 40;
        grid.gridRows = 0;
        grid.visibleColumns = 99;
        BoardEditAction far = create(QStringLiteral("far"));
        // Column 30 becomes 15, the last column of the now 16-wide grid, because the grid update
        // comes first in the batch. Row -4 becomes 0, and spans 0 and 9 both become 1 on the
        // one-row board.
        far.gridColumn = 30;
        far.gridRow = -4;
        far.gridColumnSpan = 0;
        far.gridRowSpan = 9;
        BoardEditAction wide = act(BoardEditActionType::createBoard);
        // On the new board, -3 columns become 1 and 100 rows become 8.
        wide.gridColumns = -3;
        wide.gridRows = 100;
        QVERIFY(h.run({grid, far, wide}).success);
        const BoardEntity board = h.board();
        QCOMPARE(board.gridColumns, 16);
        QCOMPARE(board.gridRows, 1);
        QCOMPARE(board.visibleColumns, 16);
        const TileEntity tile = h.tileWord(QStringLiteral("far"));
        QCOMPARE(tile.gridColumnSpan, 1);
        QCOMPARE(tile.gridRowSpan, 1);
        QCOMPARE(tile.gridColumn, 15);
        QCOMPARE(tile.gridRow, 0);
        const BoardList all = awaitTask(h.store().boards().getAllBoards());
        const auto created =
            std::find_if(all.begin(), all.end(), [](const BoardPtr& b) { return b->creationMethod == "ai"; });
        QVERIFY(created != all.end());
        QCOMPARE((*created)->gridColumns, 1);
        QCOMPARE((*created)->gridRows, 8);
    }

    // Numbers at the ends of an int, from the model or stored by an older version: the new tile still lands on the
    // board, after every other tile in order, and nothing on the way overflows.
    void hostileNumbersNeitherWrapNorLeaveTheBoard_data() {
        QTest::addColumn<int>("storedOrder");
        QTest::addColumn<int>("cell");
        const int most = std::numeric_limits<int>::max();
        QTest::newRow("a stored tile at the largest sort order") << most << 0;
        QTest::newRow("the largest cell and spans") << 3 << most;
        QTest::newRow("the smallest cell and spans") << 3 << std::numeric_limits<int>::min();
        QTest::newRow("both") << most << most;
    }
    void hostileNumbersNeitherWrapNorLeaveTheBoard() {
        QFETCH(int, storedOrder);
        QFETCH(int, cell);
        Harness h;
        h.store().addTile(BoardStoreFixture::tile(QStringLiteral("old"), kBoard, QStringLiteral("I"), storedOrder));
        BoardEditAction ball = create(QStringLiteral("ball"));
        ball.gridColumn = cell;
        ball.gridRow = cell;
        ball.gridColumnSpan = cell;
        ball.gridRowSpan = cell;
        const BoardEditResult result = h.run({ball});
        QVERIFY(result.success);
        QCOMPARE(result.applied, 1);
        const TileEntity added = h.tileWord(QStringLiteral("ball"));
        const TileEntity old = h.tileWord(QStringLiteral("I"));
        // The stored tile already holds the largest int, so the new tile can at most equal it. A
        // positive value shows the next sort order did not wrap.
        QVERIFY2(added.sortOrder > 0 && added.sortOrder >= old.sortOrder, qPrintable(QString::number(added.sortOrder)));
        QVERIFY(added.gridColumn >= 0 && added.gridRow >= 0);
        // With int extremes, an unclamped cell plus span would wrap; these sums must stay within
        // the 4 × 3 grid.
        QVERIFY(added.gridColumn + added.gridColumnSpan <= 4 && added.gridRow + added.gridRowSpan <= 3);
    }

    // Arranging lays out the edited board's tiles only; a tile the batch put on a new board keeps its cell.
    void organizesOnlyTheEditedBoard() {
        Harness h;
        BoardEditAction newBoard = act(BoardEditActionType::createBoard);
        BoardEditAction onNew = create(QStringLiteral("ball"));
        onNew.targetBoardId = QStringLiteral("$ref:0");
        onNew.gridColumn = 2;
        onNew.gridRow = 1;
        BoardEditAction here = create(QStringLiteral("happy"));
        here.gridColumn = 3;
        here.gridRow = 2;
        // organizeBoard runs last, after both tiles are placed.
        const BoardEditResult result = h.run({newBoard, onNew, here, act(BoardEditActionType::organizeBoard)});
        QVERIFY(result.success);
        // value(0) gives an empty id if no board was created, so the size check below fails
        // instead of indexing out of range.
        const std::vector<TileEntity> onNewBoard = h.tilesOf(result.createdBoardIds.value(0));
        QCOMPARE(onNewBoard.size(), std::size_t(1));
        QCOMPARE(onNewBoard[0].gridColumn, 2);
        QCOMPARE(onNewBoard[0].gridRow, 1);
        const TileEntity happy = h.tileWord(QStringLiteral("happy"));
        // Happy, the only tile on the edited board, moves from 3,2 to 0,0.
        QCOMPARE(happy.gridColumn, 0);
        QCOMPARE(happy.gridRow, 0);
    }

    // A failure part-way stores nothing: no new board, no tile, no undo entry.
    void aFailedBatchLeavesNothing() {
        Harness h;
        // The second id the batch takes is already used by a tile, so its insert fails after the board's.
        h.store().addTile(BoardStoreFixture::tile(FakeUuidGenerator::nth(2), kSent, QStringLiteral("taken")));
        BoardEditAction newBoard = act(BoardEditActionType::createBoard);
        BoardEditAction onNew = create(QStringLiteral("ball"));
        // Rename is action 0, so $ref:1 is the new board.
        onNew.targetBoardId = QStringLiteral("$ref:1");
        BoardEditAction rename = act(BoardEditActionType::updateBoard);
        rename.boardName = QStringLiteral("Renamed");
        const BoardEditResult result = h.run({rename, newBoard, onNew});
        QVERIFY(!result.success);
        // The rename would have worked on its own, but the failure cancels the whole batch and its
        // count.
        QCOMPARE(result.applied, 0);
        QCOMPARE(result.createdBoardIds, QStringList{});
        QVERIFY(!awaitTask(h.store().boards().getBoardById(FakeUuidGenerator::nth(1))));
        QCOMPARE(h.board().name, QStringLiteral("Mine"));
        QVERIFY(!h.undo());
    }

    // A new tile whose tileId is the real id of a tile the batch holds would take that id over (later actions
    // naming it would change the new tile): the batch fails with the executor's own error and stores nothing.
    void aNewTileNeverTakesAnExistingIdOver_data() {
        QTest::addColumn<QString>("tileId");
        QTest::newRow("a tile of the edited board") << QStringLiteral("old");
        // nth(1) is the id the batch gives its first created tile, happy, so the clash is with a
        // tile from this batch rather than one already stored.
        QTest::newRow("a tile the batch created") << FakeUuidGenerator::nth(1);
    }
    void aNewTileNeverTakesAnExistingIdOver() {
        QFETCH(QString, tileId);
        Harness h;
        h.store().addTile(BoardStoreFixture::tile(QStringLiteral("old"), kBoard, QStringLiteral("I"), 0));
        BoardEditAction rename = act(BoardEditActionType::updateBoard);
        rename.boardName = QStringLiteral("Renamed");
        BoardEditAction reused = create(QStringLiteral("sad"));
        reused.tileId = tileId;
        BoardEditAction recolour = act(BoardEditActionType::updateTile);
        recolour.tileId = tileId;
        recolour.textColor = QStringLiteral("#123456");
        // "2/4" means rename and happy ran before the third action failed. The id is regex-escaped
        // so its characters match literally, and the warning must be emitted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Action failed after 2/4: createTile: tileId \"%1\" "
                                                               "already names a tile")
                                                    .arg(QRegularExpression::escape(tileId))));
        const BoardEditResult result = h.run({rename, create(QStringLiteral("happy")), reused, recolour});
        QVERIFY(!result.success);
        QCOMPARE(result.applied, 0);
        QCOMPARE(h.wordsOf(kBoard), QStringList{"I"});
        // Recolour never ran, so the stored tile keeps no text colour.
        QCOMPARE(h.tileWord(QStringLiteral("I")).textColor, std::optional<QString>());
        QCOMPARE(h.board().name, QStringLiteral("Mine"));
        QVERIFY(!h.undo());
    }

    // Nothing to do records nothing.
    // New tiles without a cell of their own take the free cells in reading order; on a full board they are
    // skipped and reported, and nothing lies on top of another tile.
    void newTilesNeverCoverOthers() {
        Harness h;
        h.store().addTile(BoardStoreFixture::tile(QStringLiteral("first"), kBoard, QStringLiteral("I"), 0));
        std::vector<BoardEditAction> actions;
        for (const char* word : {"happy", "sad"}) actions.push_back(create(QString::fromLatin1(word)));
        BoardEditResult result = h.run(actions);
        QCOMPARE(result.applied, 2);
        QCOMPARE(h.tileWord(QStringLiteral("I")).gridColumn, 0);
        // Free cells fill row 0 from left to right, after the first tile at column 0.
        QCOMPARE(h.tileWord(QStringLiteral("happy")).gridColumn, 1);
        QCOMPARE(h.tileWord(QStringLiteral("sad")).gridColumn, 2);

        // Fill the rest of the 4 × 3 board, then ask for one more.
        std::vector<BoardEditAction> fill;
        // The grid has 12 cells and 3 are taken, so 9 are free.
        for (int i = 0; i < 9; ++i) fill.push_back(create(QStringLiteral("w%1").arg(i)));
        result = h.run(fill);
        QCOMPARE(result.applied, 9);
        result = h.run({create(QStringLiteral("ball"))});
        // A full board skips the tile with a message, and the run is not a failure.
        QCOMPARE(result.applied, 0);
        QCOMPARE(result.skipped, 1);
        QVERIFY(result.messages.join(' ').contains(QStringLiteral("no free cell")));
        QSet<QPair<int, int>> cells;
        for (const TileEntity& tile : h.tilesOf(kBoard)) cells.insert({tile.gridColumn, tile.gridRow});
        // Twelve tiles in twelve distinct cells means no tile overlaps another.
        QCOMPARE(cells.size(), 12);
    }

    void anEmptyBatchRecordsNothing() {
        Harness h;
        BoardEditAction stray = act(BoardEditActionType::deleteTile);
        stray.tileId = QStringLiteral("nope");
        // Both batches record nothing: an empty one, and one whose only action is skipped as an
        // unknown tile.
        for (const auto& actions : {std::vector<BoardEditAction>{}, std::vector<BoardEditAction>{stray}}) {
            const BoardEditResult result = h.run(actions);
            QVERIFY(result.success);
            QCOMPARE(result.applied, 0);
            QVERIFY(!h.undo());
        }
    }

    // What updates do to a tile: category and colour, renamed pictures, system actions, cells.
    void updatesTiles() {
        Harness h;
        TileEntity cat = BoardStoreFixture::tile(QStringLiteral("cat"), kBoard, QStringLiteral("cat"));
        cat.imageSource = ImageSource::arasaac;
        cat.imagePath = QStringLiteral("assets/images/arasaac/9.png");
        cat.arasaacId = 9;
        cat.backgroundColor = QStringLiteral("#FFFFFF");
        // The stored confetti action survives the openUrl request, as checked below.
        cat.tileAction = TileAction::confetti;
        h.store().addTile(cat);
        BoardEditAction update = act(BoardEditActionType::updateTile);
        update.tileId = QStringLiteral("cat");
        update.wordHebrew = QStringLiteral("happy");
        update.wordCategory = QStringLiteral("emotion");
        update.tileAction = QStringLiteral("openUrl");
        update.gridColumn = 3;
        QVERIFY(h.run({update}).success);
        const TileEntity changed = h.tileWord(QStringLiteral("happy"));
        // The new word and category pick the catalog's happy|emotion|en picture, and the old
        // catalog id and background are cleared.
        QCOMPARE(changed.imagePath, QStringLiteral("assets/images/arasaac/1.png"));
        QCOMPARE(changed.arasaacId, std::optional<int>());
        QCOMPARE(changed.backgroundColor, std::optional<QString>());
        QCOMPARE(changed.tileAction, TileAction::confetti);
        // The requested column 3 is not applied; the tile stays in column 0.
        QCOMPARE(changed.gridColumn, 0);
    }

    void snapsTheBoardBackground_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        // Three-digit hex expands to six upper-case digits.
        QTest::newRow("three-digit white") << "#fff"
                                           << "#FFFFFF";
        // A colour close to black snaps to black.
        QTest::newRow("near black") << "#050505"
                                    << "#000000";
        // A value without # gains it and moves to the nearby #FAF8F5.
        QTest::newRow("near cream") << "FAF8F4"
                                    << "#FAF8F5";
        // Eight-digit values and colour names pass through unchanged.
        QTest::newRow("eight digits unchanged") << "#FFFFFFFF"
                                                << "#FFFFFFFF";
        QTest::newRow("a name unchanged") << "blue"
                                          << "blue";
    }
    void snapsTheBoardBackground() {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        // snapBoardBackground is static, so no harness is needed.
        QCOMPARE(BoardEditExecutor::snapBoardBackground(given), stored);
    }
};

// Runs the tests with a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestBoardEditExecutor)
#include "test_board_edit_executor.moc"
