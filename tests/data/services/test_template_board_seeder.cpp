/*
 * Checks that seeding an empty database makes exactly one locked keyboard board of 28 letter tiles
 * on a 10 by 4 grid, and fixes the rule for when a later run replaces it. Each test builds a
 * Harness that wires the real DAOs and repositories to the BoardFixture's database and clock, with
 * a fake UUID generator. It calls seed() one or more times, sometimes changing rows in between,
 * and reads the result back through the same repositories or with raw SQL counts. A live locked
 * board of the name with fewer than 28 live tiles is replaced, and its old board is soft-deleted.
 * One with 28 or more is kept. An unlocked, soft-deleted or received board of the same name causes
 * a new board and is left untouched.
 */
#include <QTest>
#include <memory>

#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/tables/boards_table.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_board_repository.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/template_board_seeder.h"
#include "domain/data/hebrew_keyboard_layout.h"
#include "support/await_task.h"
#include "support/board_fixture.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardFixture;

namespace {

// The exact board name that keyboards() matches on; any other name is ignored when keyboards are
// counted.
const QString kName = QStringLiteral("מקלדת עברית");

// The real repositories over a fresh database file, with a signed-in account.
struct Harness {
    // The options callback always reports "user-a" as signed in, so emptyDatabaseGetsTheKeyboard
    // can show that a locked board still gets no account id.
    Harness() {
        repo = std::make_unique<DriftBoardRepository>(
            boardDao, tileDao, uuids,
            DriftBoardRepositoryOptions{.activeAccount = [] { return std::optional<QString>("user-a"); }});
    }
    // Copying is disabled because the DAOs hold a pointer to f's database and the repositories are
    // built over these members; a copy would still point into the original harness.
    Harness(const Harness&) = delete;

    void seed() {
        // A fresh seeder each call over the same repositories, UUID generator and clock, so a
        // second call sees exactly what the first one left behind.
        TemplateBoardSeeder seeder(*repo, tiles, uuids, f.clock());
        awaitTask(seeder.seedKeyboardIfMissing());
    }
    // Live locked boards named like the keyboard, as the seeder looks for them.
    BoardList keyboards() {
        BoardList found;
        // The look-alike tests find exactly one board here after a reseed, so getAllBoards leaves
        // out soft-deleted boards and received mirrors.
        for (const BoardPtr& b : awaitTask(repo->getAllBoards())) {
            if (b->name == kName && b->isLocked) found.push_back(b);
        }
        return found;
    }
    // Tiles come back in sort order, which keysSitWhereTheLayoutSays checks index by index.
    TileList keys(const QString& boardId) { return awaitTask(tiles.getTilesForBoard(boardId)); }

    // Members are constructed in declaration order: the fixture before the DAOs that use its
    // database and clock, and idMap and concepts before the tile repository. The board repository
    // is built in the constructor body, after all of them.
    BoardFixture f;
    MemoryAssetBundle assets;
    TovakaIdMap idMap{assets};
    ConceptCatalogLoader concepts{assets};
    BoardDao boardDao{&f.db(), f.clock()};
    TileDao tileDao{&f.db(), f.clock()};
    // Hands out ids in sequence: nth(1) is the first one issued and count() is how many have been
    // issued so far.
    FakeUuidGenerator uuids;
    std::unique_ptr<DriftBoardRepository> repo;
    DriftTileRepository tiles{tileDao, idMap, concepts, f.clock()};
};

}  // namespace

class TestTemplateBoardSeeder : public QObject {
    Q_OBJECT

private slots:
    void emptyDatabaseGetsTheKeyboard() {
        Harness h;
        h.seed();

        const BoardList boards = h.keyboards();
        QCOMPARE(boards.size(), std::size_t(1));
        const BoardEntity& b = *boards.front();
        const Timestamp now = h.f.clock().now();
        // The board takes the first generated id, so the seeder draws the board's id before any
        // tile id.
        QCOMPARE(b.id, FakeUuidGenerator::nth(1));
        QCOMPARE(b.gridColumns, 10);
        QCOMPARE(b.gridRows, 4);
        QCOMPARE(b.backgroundColor, QStringLiteral("#FAF8F5"));
        QVERIFY(b.showReadingLine);
        QCOMPARE(b.readingLinePosition, ReadingLinePosition::top);
        QCOMPARE(b.readingLineDisplayMode, ReadingLineDisplayMode::wordOnly);
        QCOMPARE(b.tileDisplayMode, TileDisplayMode::wordOnly);
        QCOMPARE(b.creationMethod, QStringLiteral("template"));
        QVERIFY(b.isTemplate);
        QCOMPARE(b.sortOrder, 0);
        QCOMPARE(b.syncMode, BoardSyncMode::synced);
        QVERIFY(!b.accountUserId);  // locked: no account even when signed in
        QVERIFY(!b.description);
        // Whole seconds from the fixture clock are compared, so the seeder stamps times from the
        // injected clock, not wall time.
        QCOMPARE(b.createdAt.secondsSinceEpoch(), now.secondsSinceEpoch());

        const TileList keys = h.keys(b.id);
        // 28 is 8 letters in row 0, 10 in row 1 and 9 in row 2, plus the space key in row 3.
        QCOMPARE(keys.size(), std::size_t(28));
        for (const auto& t : keys) {
            QCOMPARE(t->boardId, b.id);
            QCOMPARE(t->tileAction, TileAction::addLetter);
            QCOMPARE(t->wordCategory, WordCategory::functionWord);
            QCOMPARE(t->imageSource, ImageSource::arasaac);
            QCOMPARE(t->imagePath, QString());
            QCOMPARE(t->soundSource, SoundSource::tts);
            QCOMPARE(t->gridRowSpan, 1);
            QVERIFY(!t->isAnchored && !t->isCorePack && !t->isDynamicRow);
            QCOMPARE(t->createdAt.secondsSinceEpoch(), now.secondsSinceEpoch());
        }
    }

    // Rows of the keyboard as a user sees their cells: column 0 first, "." for an empty cell.
    void keysSitWhereTheLayoutSays() {
        Harness h;
        h.seed();
        const TileList keys = h.keys(h.keyboards().front()->id);

        // Four rows of ten cells, matching gridRows 4 and gridColumns 10.
        QStringList rows(4, QStringLiteral(".........."));
        QStringList labels;
        for (const auto& t : keys) {
            labels << t->wordHebrew;
            // A one-cell key writes its label's first character into its cell. The space key spans
            // columns 1 to 8, so it fills them with underscores, giving ".________.".
            if (t->gridColumnSpan == 1) {
                rows[t->gridRow][t->gridColumn] = t->wordHebrew.at(0);
            } else {
                for (int c = t->gridColumn; c < t->gridColumn + t->gridColumnSpan; ++c) rows[t->gridRow][c] = '_';
            }
        }
        QCOMPARE(rows[0], QStringLiteral("פםןוטארק.."));
        QCOMPARE(rows[1], QStringLiteral("ףךלחיעכגדש"));
        QCOMPARE(rows[2], QStringLiteral("ץתצמנהבסז."));
        QCOMPARE(rows[3], QStringLiteral(".________."));
        // Sort order is the table order: row 0, row 1, row 2, the space key.
        QCOMPARE(labels.join(' '), QStringLiteral("פ ם ן ו ט א ר ק ף ך ל ח י ע כ ג ד ש ץ ת צ מ נ ה ב ס ז רווח"));
        // The sort orders run 0 to 27 with no gaps and follow the table order.
        for (int i = 0; i < int(keys.size()); ++i) QCOMPARE(keys[i]->sortOrder, i);
    }

    void spaceKeyAndLetterStyle() {
        Harness h;
        h.seed();
        for (const auto& t : h.keys(h.keyboards().front()->id)) {
            // The space key is recognised by its label; every other tile must carry the letter
            // style.
            if (t->wordHebrew == QStringLiteral("רווח")) {
                QCOMPARE(t->gridColumn, 1);
                QCOMPARE(t->gridRow, 3);
                QCOMPARE(t->gridColumnSpan, 8);
                QCOMPARE(t->textScale, std::optional<double>(0.7));
                QCOMPARE(t->backgroundColor, std::optional<QString>("#FFFFFF"));
            } else {
                QCOMPARE(t->textScale, std::optional<double>(1.7));
                QCOMPARE(t->backgroundColor, std::optional<QString>());
            }
        }
    }

    void secondRunChangesNothing() {
        Harness h;
        h.seed();
        // If the ids used stay equal after the second run, that run created no board or tile at
        // all.
        const quint64 idsUsed = h.uuids.count();
        h.f.clock().advanceSeconds(60);
        h.seed();
        QCOMPARE(h.uuids.count(), idsUsed);
        const BoardList boards = h.keyboards();
        QCOMPARE(boards.size(), std::size_t(1));
        QCOMPARE(boards.front()->id, FakeUuidGenerator::nth(1));
        // These raw counts include soft-deleted rows, so a replacement on the second run would
        // show 2 boards and 56 tiles.
        QCOMPARE(h.f.count("SELECT COUNT(*) FROM boards"), qint64(1));
        QCOMPARE(h.f.count("SELECT COUNT(*) FROM tiles"), qint64(28));
    }

    // The rows place the boundary at 28 live tiles: 27 and 0 lead to a replacement, 28 and 29 do
    // not.
    void keyCountDecidesReplacement_data() {
        QTest::addColumn<int>("liveKeys");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("27 keys: a half-way seeding") << 27 << true;
        QTest::newRow("no keys") << 0 << true;
        QTest::newRow("28 keys") << 28 << false;
        QTest::newRow("29 keys") << 29 << false;
    }

    void keyCountDecidesReplacement() {
        QFETCH(int, liveKeys);
        QFETCH(bool, replaced);
        Harness h;
        h.seed();
        const QString oldId = h.keyboards().front()->id;
        const TileList keys = h.keys(oldId);
        // Deletes from the end: with liveKeys 27 only keys[27] goes, with 0 all 28 go, and with 28
        // or 29 the loop does not run.
        for (int i = 28; i > liveKeys; --i) awaitTask(h.tiles.deleteTile(keys[std::size_t(i - 1)]->id));
        if (liveKeys > 28) {
            // For 29, the first key is copied under a new id, so the board has one tile more than
            // the seeder makes.
            TileEntity extra = *keys.front();
            extra.id = QStringLiteral("extra-key");
            awaitTask(h.tiles.createTile(extra));
        }

        h.seed();
        const BoardList boards = h.keyboards();
        QCOMPARE(boards.size(), std::size_t(1));
        // A replaced keyboard has a new id; a kept one still has the old id.
        QCOMPARE(boards.front()->id != oldId, replaced);
        QCOMPARE(h.keys(boards.front()->id).size(), std::size_t(replaced ? 28 : liveKeys));
        if (replaced) {
            // The old board is soft-deleted; its rows stay.
            QVERIFY(h.f.boardRow(oldId)->optTime(boards_col::deletedAt).has_value());
            // The count has no deleted_at filter, so all 28 old tile rows still exist even in the
            // 0 case, where every tile was deleted through the repository.
            QCOMPARE(h.f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ?", {oldId}), qint64(28));
        }
    }

    // Only a live, locked, own board of that name counts as the keyboard.
    void lookalikesDoNotCount_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("not locked") << "UPDATE boards SET is_locked = 0 WHERE id = ?";
        // Any non-null deleted_at marks the board as soft-deleted; the value 1 only needs to be
        // non-null.
        QTest::newRow("soft-deleted") << "UPDATE boards SET deleted_at = 1 WHERE id = ?";
        QTest::newRow("a received mirror") << "UPDATE boards SET remote_role = 'received' WHERE id = ?";
    }

    void lookalikesDoNotCount() {
        QFETCH(QString, change);
        Harness h;
        h.seed();
        const QString oldId = h.keyboards().front()->id;
        // The single placeholder in the statement is bound to the seeded board's id.
        h.f.execute(change, {oldId});

        h.seed();
        const BoardList boards = h.keyboards();
        QCOMPARE(boards.size(), std::size_t(1));
        // The look-alike is not reused as the keyboard, so the seeder made a new board.
        QVERIFY(boards.front()->id != oldId);
        QCOMPARE(h.keys(boards.front()->id).size(), std::size_t(28));
        // The look-alike itself is left as it was.
        QVERIFY(h.f.boardRow(oldId).has_value());
        QCOMPARE(h.f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ? AND deleted_at IS NULL", {oldId}),
                 qint64(28));
    }
};

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestTemplateBoardSeeder)
#include "test_template_board_seeder.moc"
