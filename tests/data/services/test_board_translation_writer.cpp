/*
 * Checks that the board translation writer applies a computed translation to stored tiles and to
 * the board name as one undoable step. Store builds a Hebrew board of three tiles over a real
 * database with real DAOs and a real undo service. It can read back the words with vowel points,
 * the name and the number of undo entries, and it can install a trigger that makes a chosen write
 * fail. The tests cover undo and redo of the whole step, all-or-nothing writes, tiles outside the
 * given id set, and when a rename or an entry is recorded.
 */
#include <QtTest>
#include <memory>

#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/daos/undo_dao.h"
#include "data/services/board_translation_writer.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;

namespace {

const QString kBoard = QStringLiteral("b");

struct Store {
    // Only the first tile has vowel points, so undo has to bring back a non-empty nikud as well as
    // the words.
    Store() {
        fx.addBoard(kBoard, QStringLiteral("אוכל"));
        TileEntity bread = BoardStoreFixture::tile(QStringLiteral("t1"), kBoard, QStringLiteral("לחם"), 0);
        fx.addTile(bread.copyWith({.nikudText = QStringLiteral("לֶחֶם")}));
        fx.addTile(BoardStoreFixture::tile(QStringLiteral("t2"), kBoard, QStringLiteral("מים"), 1));
        fx.addTile(BoardStoreFixture::tile(QStringLiteral("t3"), kBoard, QStringLiteral("חלב"), 2));
    }

    // Returns each tile as "word|nikud", with nothing after the bar when there are no vowel
    // points, in the order the repository returns them.
    QStringList words() {
        QStringList out;
        for (const auto& tile : awaitTask(fx.tiles().getTilesForBoard(kBoard)))
            out << tile->wordHebrew + QLatin1Char('|') + tile->nikudText.value_or(QString());
        return out;
    }
    QString name() { return awaitTask(fx.boards().getBoardById(kBoard))->name; }
    int entries() {
        return awaitTask(fx.db().run<int>(
            [](SqlConnection& c) { return int(std::get<qint64>(c.scalar("SELECT COUNT(*) FROM undo_entries", {}))); }));
    }
    // Runs the given SQL as a script; used to install a trigger that aborts a chosen write.
    void fail(const char* trigger) {
        const std::string sql = trigger;
        awaitTask(fx.db().run<void>([sql](SqlConnection& c) { c.executeScript(sql); }));
    }

    // The translated words carry no vowel points, so applying them clears t1's nikud.
    static BoardTranslationResult english() {
        return BoardTranslationResult{.newName = QStringLiteral("Food"),
                                      .updates = {{QStringLiteral("t1"), QStringLiteral("bread"), std::nullopt},
                                                  {QStringLiteral("t2"), QStringLiteral("water"), std::nullopt},
                                                  {QStringLiteral("t3"), QStringLiteral("milk"), std::nullopt}},
                                      .untranslatedCount = 0};
    }
    // The id set names the tiles the translation was worked out for; by default that is all three.
    TranslationWriteOutcome apply(BoardTranslationResult result,
                                  QSet<QString> ids = {QStringLiteral("t1"), QStringLiteral("t2"),
                                                       QStringLiteral("t3")}) {
        return awaitTask(writer.apply(kBoard, std::move(ids), std::move(result)));
    }

    // Members are built in declaration order. The fixture comes first, and each DAO, the undo
    // service and the writer only take references to members declared above them.
    BoardStoreFixture fx;
    FakeUuidGenerator uuids;
    UndoDao undoDao{&fx.db()};
    TileDao tileDao{&fx.db(), fx.clock()};
    BoardDao boardDao{&fx.db(), fx.clock()};
    UndoRedoService undo{undoDao, tileDao, boardDao, fx.clock(), uuids};
    BoardTranslationWriter writer{tileDao, undo, fx.clock()};
};

// The seeded words as words() reports them, used for comparing after an undo or a failed write.
const QStringList kHebrew{QStringLiteral("לחם|לֶחֶם"), QStringLiteral("מים|"), QStringLiteral("חלב|")};

}  // namespace

class TestBoardTranslationWriter : public QObject {
    Q_OBJECT

private slots:
    // Words, vowel points and name change together and come back together with one undo; redo applies them again.
    void oneUndoRestoresTheWholeTranslation() {
        Store s;
        // Three tiles change and the board is renamed, yet only one undo entry is written.
        const TranslationWriteOutcome outcome = s.apply(Store::english());
        QCOMPARE(outcome.changedTiles, 3);
        QVERIFY(outcome.renamed);
        const QStringList english{QStringLiteral("bread|"), QStringLiteral("water|"), QStringLiteral("milk|")};
        QCOMPARE(s.words(), english);
        QCOMPARE(s.name(), QStringLiteral("Food"));
        QCOMPARE(s.entries(), 1);

        // Undo reports true when it reverted something and false when nothing was left.
        QVERIFY(awaitTask(s.undo.undo(kBoard)));
        QCOMPARE(s.words(), kHebrew);
        QCOMPARE(s.name(), QStringLiteral("אוכל"));
        QVERIFY(!awaitTask(s.undo.undo(kBoard)));  // one step was all there was

        QVERIFY(awaitTask(s.undo.redo(kBoard)));
        QCOMPARE(s.words(), english);
        QCOMPARE(s.name(), QStringLiteral("Food"));
    }

    // A write that fails part-way leaves no half-translated board and no entry behind.
    void aFailurePartWayChangesNothing_data() {
        // Each row aborts a different write: the update of the last tile, the board rename, or the
        // insert of the undo entry.
        QTest::addColumn<QByteArray>("trigger");
        QTest::newRow("third tile") << QByteArray(
            "CREATE TRIGGER f BEFORE UPDATE ON tiles WHEN NEW.id = 't3' "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        QTest::newRow("board") << QByteArray(
            "CREATE TRIGGER f BEFORE UPDATE ON boards BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        QTest::newRow("undo entry") << QByteArray(
            "CREATE TRIGGER f BEFORE INSERT ON undo_entries BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    }
    // Whichever write aborts, the words, the name and the undo history stay as seeded. So the tile
    // updates, the rename and the entry are committed together or not at all.
    void aFailurePartWayChangesNothing() {
        QFETCH(QByteArray, trigger);
        Store s;
        s.fail(trigger.constData());
        bool failed = false;
        try {
            s.apply(Store::english());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(s.words(), kHebrew);
        QCOMPARE(s.name(), QStringLiteral("אוכל"));
        QCOMPARE(s.entries(), 0);
    }

    // Tiles added after the words were worked out, and tiles deleted since, are left alone; a blank name is no name.
    void onlyTheTranslatedTilesChange() {
        // t2 is deleted before the write and t3 is outside the id set, so only t1 changes. A name
        // made only of spaces leaves the board name as it was, and renamed is false.
        Store s;
        awaitTask(s.fx.tiles().deleteTile(QStringLiteral("t2")));
        BoardTranslationResult result = Store::english();
        result.newName = QStringLiteral("  ");
        const TranslationWriteOutcome outcome = s.apply(result, {QStringLiteral("t1"), QStringLiteral("t2")});
        QCOMPARE(outcome.changedTiles, 1);
        QVERIFY(!outcome.renamed);
        QCOMPARE(s.words(), QStringList({QStringLiteral("bread|"), QStringLiteral("חלב|")}));
        QCOMPARE(s.name(), QStringLiteral("אוכל"));
        QCOMPARE(s.entries(), 1);
    }

    // With an empty id set no tile changes, but a non-empty name still renames the board. A second
    // store given neither a name nor ids records no undo entry.
    void nothingToChangeRecordsNothing() {
        Store s;
        const TranslationWriteOutcome outcome = s.apply(Store::english(), {});
        QCOMPARE(outcome.changedTiles, 0);
        QVERIFY(outcome.renamed);  // the name alone still counts
        Store t;
        BoardTranslationResult result = Store::english();
        result.newName.reset();
        QCOMPARE(t.apply(result, {}).changedTiles, 0);
        QCOMPARE(t.entries(), 0);
    }

    // With the board gone, the writer throws BoardNotFoundException and records nothing.
    void aMissingBoardFailsWithoutWriting() {
        Store s;
        awaitTask(s.fx.boards().deleteBoard(kBoard));
        QVERIFY_THROWS_EXCEPTION(BoardNotFoundException, s.apply(Store::english()));
        QCOMPARE(s.entries(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBoardTranslationWriter)
#include "test_board_translation_writer.moc"
