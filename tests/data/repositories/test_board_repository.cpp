/*
 * Exercises the board repository against a fixture database. Each test builds a Harness, which
 * wires a DriftBoardRepository to board and tile DAOs over the fixture, a fake id generator, a
 * debug log, and callbacks for the active account and the new-boards-local-only setting that the
 * test can change between calls. Tests run repository methods through awaitTask and check raw rows
 * read back from the fixture, so they also see bookkeeping columns. The fixture clock is advanced
 * before writes, so the stamped times show which step wrote a row. Watched lists are observed
 * through ListRecorder, which keeps every emitted list.
 */
#include <QtTest>
#include <limits>

#include "core/util/alive_flag.h"
#include "core/utils/async_latch.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_board_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/debug_log_service.h"
#include "data/services/media_storage_service.h"
#include "domain/entities/entity_limits.h"
#include "support/await_task.h"
#include "support/board_fixture.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardFixture;
namespace fx = tovaka::test::fx;

namespace {

// The fixture's current time in seconds. Every timestamp below is an offset from it, so T + 30
// means thirty seconds after the clock starts.
constexpr qint64 T = BoardFixture::kNow;

Timestamp at(qint64 seconds) { return Timestamp::fromSecondsSinceEpoch(seconds, false); }

// A sort order of 0 leaves the choice to the repository: createBoard with the default stores 8 in
// the first test, while newBoard("given", 5) keeps 5.
BoardEntity newBoard(const QString& id, int sortOrder = 0) {
    return BoardEntity{
        .id = id, .name = QStringLiteral("New ") + id, .sortOrder = sortOrder, .createdAt = at(T), .updatedAt = at(T)};
}

// Tiles are stamped 1000 seconds before now, so copies or updates stamped by the clock can be told
// apart from the originals.
TileEntity tile(const QString& id, const QString& boardId, const QString& word = QStringLiteral("word")) {
    return TileEntity{.id = id,
                      .boardId = boardId,
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .createdAt = at(T - 1000),
                      .updatedAt = at(T - 1000)};
}

// Being a coroutine because of co_return, the throw ends up inside the returned task and only
// surfaces when the repository awaits it, the way a settings read that fails later would.
QCoro::Task<bool> answer(bool value, bool fail) {
    if (fail) throw std::runtime_error("settings unavailable");
    co_return value;
}

// The answer once the latch opens, as a settings read that is still on its way.
QCoro::Task<bool> answerLater(std::shared_ptr<AsyncLatch> latch, bool value) {
    // The wait is taken into a local before it is awaited, so the latch is already being waited on
    // when the coroutine suspends.
    auto waiting = latch->wait();
    co_await waiting;
    co_return value;
}

QStringList idsOf(const BoardList& boards) {
    QStringList ids;
    for (const BoardPtr& b : boards) ids << b->id;
    return ids;
}

// The first list a watched list gives, then waits for the next one after each action.
class ListRecorder {
public:
    explicit ListRecorder(const Watched<BoardList>& watched)
        : sub_(watched.subscribe([this](const BoardList& list) { lists.push_back(list); })) {}
    std::vector<BoardList> lists;

private:
    std::unique_ptr<WatchSubscription> sub_;
};

// A repository over a fixture database, with callbacks the test steers.
struct Harness {
    // The callbacks read active, localOnly, localOnlyFails and holdLocalOnly each time they are
    // called. A test can therefore change them after construction, and every later repository call
    // sees the new value.
    explicit Harness(bool withFixture = true, MediaStorageService* media = nullptr, TovakaIdMap* idMap = nullptr,
                     ConceptCatalogLoader* concepts = nullptr) {
        if (withFixture) f.insertAll();
        repo = std::make_unique<DriftBoardRepository>(boards, tiles, uuids,
                                                      DriftBoardRepositoryOptions{
                                                          .mediaStorage = media,
                                                          .activeAccount = [this] { return active; },
                                                          .newBoardsLocalOnly =
                                                              [this] {
                                                                  // The count shows whether the repository asked for
                                                                  // the setting at all: a local-only source's
                                                                  // duplicate must leave it at 0.
                                                                  ++localOnlyAsked;
                                                                  if (holdLocalOnly)
                                                                      return answerLater(holdLocalOnly, localOnly);
                                                                  return answer(localOnly, localOnlyFails);
                                                              },
                                                          .idMap = idMap,
                                                          .concepts = concepts,
                                                          .log = &log,
                                                      });
    }
    // Copying is refused because the repository's callbacks point at this object; a copy would
    // leave them reading the original's fields.
    Harness(const Harness&) = delete;

    // Dereferences without a check, so it is only for rows the test knows exist; absence is tested
    // with f.boardRow.
    Row row(const QString& id) { return *f.boardRow(id); }
    // Tiles go through the DAO in their companion form, the same path the repository writes.
    void insertTile(const TileEntity& t) { awaitTask(tiles.insertTile(TileEntityMapper::toCompanion(t))); }

    // Declared before the DAOs, which are built from its database and clock. repo is declared
    // last, so it is destroyed before the DAOs and the log it was handed.
    BoardFixture f;
    BoardDao boards{&f.db(), f.clock()};
    TileDao tiles{&f.db(), f.clock()};
    FakeUuidGenerator uuids;
    DebugLogService log;
    // Tests start signed in as account A; resetting this makes the repository see no signed-in
    // account.
    std::optional<QString> active = fx::accountA;
    bool localOnly = false;
    bool localOnlyFails = false;
    int localOnlyAsked = 0;
    std::shared_ptr<AsyncLatch> holdLocalOnly;  // set: the settings answer once it opens
    std::unique_ptr<DriftBoardRepository> repo;
};

}  // namespace

class TestBoardRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- createBoard ---

    void newBoardComesFirstAmongItsOwnKind() {
        // Starts from an empty database so only the boards inserted here can affect the computed
        // sort orders.
        Harness h(false);
        h.f.insertBoard(BoardFixture::board("three", 3, fx::accountA));
        h.f.insertBoard(BoardFixture::board("seven", 7, fx::accountA));
        h.f.insertBoard(BoardFixture::board("deleted", 12, fx::accountA).set("deleted_at", T));
        h.f.insertBoard(BoardFixture::board("b", 30, fx::accountB));
        h.f.insertBoard(BoardFixture::board("received", 40, fx::accountA).set("remote_role", "received"));
        // Only A's own, live, non-mirror boards count: the deleted 12, B's 30 and the received 40
        // are skipped, so the highest is 7 and the new board gets 7 + 1 = 8.
        awaitTask(h.repo->createBoard(newBoard("new")));
        // The stored account comes from the active-account callback, not from the entity, which
        // carries none.
        QCOMPARE(h.row("new").integer(boards_col::sortOrder), 8);
        QCOMPARE(h.row("new").optText(boards_col::accountUserId), std::optional<QString>(fx::accountA));

        // Templates are ordered among themselves: with no template yet, the first one gets 0 + 1 =
        // 1.
        BoardEntity tmpl = newBoard("template");
        tmpl.isTemplate = true;
        awaitTask(h.repo->createBoard(tmpl));
        QCOMPARE(h.row("template").integer(boards_col::sortOrder), 1);  // among templates only

        // Managed boards are ordered as their own kind too, so the first one also gets 1.
        BoardEntity managed = newBoard("managed");
        managed.remoteRole = "managed";
        managed.remoteCounterpartUserId = "p";
        awaitTask(h.repo->createBoard(managed));
        QCOMPARE(h.row("managed").integer(boards_col::sortOrder), 1);

        // A non-zero sort order is stored as given rather than computed.
        awaitTask(h.repo->createBoard(newBoard("given", 5)));
        QCOMPARE(h.row("given").integer(boards_col::sortOrder), 5);
        // A second board with an existing id is refused by the database, and the error reaches the
        // caller.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, awaitTask(h.repo->createBoard(newBoard("given"))));
    }

    // A stored sort order may be any number (another device, an older version): the next board still comes
    // after it, and its order never wraps around to the front.
    void theNextSortOrderNeverWraps_data() {
        // Each row is a sort order already stored on a board before the new board is created.
        QTest::addColumn<qint64>("highest");
        QTest::newRow("the largest int") << qint64(std::numeric_limits<int>::max());
        QTest::newRow("beyond an int") << (qint64(1) << 40);
        QTest::newRow("the top of the range") << qint64(entity_limits::kMaxSortOrder);
    }
    // Checks both createBoard and duplicateBoard against each stored value. At the top of the
    // range the next order cannot exceed the highest, so the check is >= and not >.
    void theNextSortOrderNeverWraps() {
        QFETCH(qint64, highest);
        Harness h(false);
        // The order is written as a raw 64-bit column value, so it can exceed what the board
        // helper takes as an int.
        h.f.insertBoard(BoardFixture::board("high", 0, fx::accountA).set("sort_order", highest));
        awaitTask(h.repo->createBoard(newBoard("new")));
        const BoardEntity stored = *awaitTask(h.repo->getBoardById("new"));
        const BoardEntity high = *awaitTask(h.repo->getBoardById("high"));
        // The message prints the stored value, so a wrapped order shows up as the negative number
        // it became.
        QVERIFY2(stored.sortOrder > 0, qPrintable(QString::number(stored.sortOrder)));
        QVERIFY(stored.sortOrder >= high.sortOrder);
        const BoardEntity copy = awaitTask(h.repo->duplicateBoard("high", "Copy"));
        QVERIFY2(copy.sortOrder > 0, qPrintable(QString::number(copy.sortOrder)));
        QVERIFY(copy.sortOrder >= stored.sortOrder);
    }

    // Signing out or closing the program drops the repository while a creation waits: the creation ends with an
    // error and touches nothing of it.
    void aRepositoryGoneWhileACreationWaitsIsNotTouched() {
        Harness h(false);
        // With a latch set, the local-only read waits until the test opens it, which holds the
        // creation at that await.
        h.holdLocalOnly = std::make_shared<AsyncLatch>();
        QCoro::Task<void> creating = h.repo->createBoard(newBoard("new"));
        // Waits until the repository has asked for the setting, so the creation is surely
        // suspended before the repository is destroyed.
        QTRY_COMPARE(h.localOnlyAsked, 1);
        // Destroying the repository runs before the latch opens, so when the creation resumes its
        // repository is already gone.
        h.repo.reset();
        h.holdLocalOnly->open();
        QVERIFY_THROWS_EXCEPTION(GoneException, awaitTask(std::move(creating)));
        QVERIFY(!h.f.boardRow("new"));
    }

    void exemptBoardsAreStoredAsGiven_data() {
        // Each row is one board kind that is stored as given: a locked board, or a board with the
        // legacy pack description.
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("description");
        QTest::newRow("locked keyboard") << true << QString();
        QTest::newRow("legacy pack board") << false << "tovaka_pack";
    }

    void exemptBoardsAreStoredAsGiven() {
        QFETCH(bool, locked);
        QFETCH(QString, description);
        Harness h;
        // Local-only is on, yet both kinds come out as synced, with no account and the given sort
        // order of 0.
        h.localOnly = true;
        BoardEntity board = newBoard("exempt");
        board.isLocked = locked;
        if (!description.isEmpty()) board.description = description;
        awaitTask(h.repo->createBoard(board));
        const Row r = h.row("exempt");
        QCOMPARE(r.optText(boards_col::accountUserId), std::nullopt);
        QCOMPARE(r.integer(boards_col::sortOrder), 0);
        QCOMPARE(r.text(boards_col::syncMode), QStringLiteral("synced"));
    }

    // The local-only setting applies to the user's own boards only; a managed board is created as
    // synced even while the setting is on.
    void localOnlyFlagAppliesToOwnBoardsOnly() {
        Harness h;
        h.localOnly = true;
        awaitTask(h.repo->createBoard(newBoard("own")));
        BoardEntity managed = newBoard("managed");
        managed.remoteRole = "managed";
        awaitTask(h.repo->createBoard(managed));
        QCOMPARE(h.row("own").text(boards_col::syncMode), QStringLiteral("localOnly"));
        QCOMPARE(h.row("managed").text(boards_col::syncMode), QStringLiteral("synced"));

        // The settings read now throws inside its task; creation still succeeds and treats the
        // setting as off.
        h.localOnlyFails = true;  // a failing settings read counts as "not local-only"
        awaitTask(h.repo->createBoard(newBoard("own2")));
        QCOMPARE(h.row("own2").text(boards_col::syncMode), QStringLiteral("synced"));
    }

    // --- updateBoard keeps sync bookkeeping and deletion ---

    void staleEntityChangesOnlyTheBoardsOwnFields_data() {
        // Each row names one change made to the board between reading the entity and writing it
        // back.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "";
        QTest::newRow("deleted by a server tombstone") << "tombstone";
        QTest::newRow("soft-deleted") << "delete";
        QTest::newRow("claimed by an account") << "claim";
        QTest::newRow("stamped as synced") << "synced";
        QTest::newRow("turned into a mirror") << "restamp";
        QTest::newRow("sync mode changed") << "mode";
    }

    // The entity is read before the change, so it carries the old deletion, account, sync and
    // remote values. updateBoard must still write only the board's own fields and keep whatever
    // the change stored.
    void staleEntityChangesOnlyTheBoardsOwnFields() {
        QFETCH(QString, meanwhile);
        Harness h;
        const BoardPtr stale = awaitTask(h.repo->getBoardById(fx::looseUser));
        QVERIFY(stale);
        if (meanwhile == "tombstone") awaitTask(h.repo->applyServerTombstone(fx::looseUser, at(T - 5)));
        if (meanwhile == "delete") awaitTask(h.repo->deleteBoard(fx::looseUser));
        if (meanwhile == "claim") awaitTask(h.repo->claimLooseBoards(fx::accountB));
        if (meanwhile == "synced") awaitTask(h.boards.markBoardSynced(fx::looseUser, at(T - 5)));
        // Raw SQL stamps the board as a received mirror with a server revision without going
        // through the repository.
        if (meanwhile == "restamp")
            h.f.execute("UPDATE boards SET remote_role = 'received', server_revision_us = 77 WHERE id = ?",
                        {fx::looseUser});
        if (meanwhile == "mode") awaitTask(h.repo->setBoardSyncMode(fx::looseUser, BoardSyncMode::localOnly));
        // Snapshot taken after the change, so it is what the stale write must preserve.
        const Row before = h.row(fx::looseUser);

        // The clock moves 30 seconds, so an updatedAt of T + 30 shows the repository stamped it
        // from the clock and did not take it from the entity.
        h.f.clock().advanceSeconds(30);
        // The edit also tries to change the sync mode, last sync time and account; the loop below
        // shows these are ignored.
        BoardEntity edited = stale->copyWith({.name = "Renamed",
                                              .gridColumns = 6,
                                              .syncMode = BoardSyncMode::localOnly,
                                              .lastSyncedAt = nullptr,
                                              .accountUserId = "someone-else"});
        awaitTask(h.repo->updateBoard(edited));

        const Row after = h.row(fx::looseUser);
        QCOMPARE(after.text(boards_col::name), QStringLiteral("Renamed"));
        QCOMPARE(after.integer(boards_col::gridColumns), 6);
        QCOMPARE(after.integer(boards_col::updatedAt), T + 30);
        // The message names the failing column, taken from the table definition.
        for (int col : {boards_col::deletedAt, boards_col::lastSyncedAt, boards_col::remoteRole,
                        boards_col::remoteCounterpartUserId, boards_col::remoteCounterpartEmail,
                        boards_col::serverRevisionUs, boards_col::accountUserId, boards_col::syncMode})
            QVERIFY2(after.at(col) == before.at(col), boardsTable().column(col).name.c_str());
    }

    // --- duplicateBoard ---

    void duplicateCopiesBoardTilesAndMedia() {
        // The media service keeps its own fake generator, so mediaUuids.count() tells exactly how
        // many files were copied.
        QTemporaryDir mediaDir;
        FakeUuidGenerator mediaUuids;
        MediaStorageService media(nullptr, nullptr, &mediaUuids, nullptr, QUrl());
        media.initialize(mediaDir.path());
        // QVERIFY inside the lambda only returns from the lambda, so a failed open does not stop
        // the test there.
        auto write = [](const QString& path, const QByteArray& bytes) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(mediaDir.filePath("media/images/pic.png"), "picture");
        write(mediaDir.filePath("media/audio/voice.wav"), "voice");
        // A file outside the media root that a hostile path from another account's board points at.
        QTemporaryDir outside;
        write(outside.filePath("secret.png"), "secret");
        // A relative path that climbs out of the media root to the file outside it.
        const QString escaping =
            QStringLiteral("../") + QDir(mediaDir.path()).relativeFilePath(outside.filePath("secret.png"));

        Harness h(true, &media);
        // Signed in as B while duplicating A's received mirror, so the copy must belong to B.
        h.active = fx::accountB;
        // The source gets a folder and a lock, so the copy's checks show that neither is carried
        // over.
        h.f.execute("UPDATE boards SET folder_id = ?, is_locked = 1 WHERE id = ?", {fx::aFolder, fx::receivedA});
        TileEntity pic = tile("src-pic", fx::receivedA);
        pic.imageSource = ImageSource::custom;
        pic.imagePath = "media/images/pic.png";
        pic.navigationBoardId = fx::receivedA;  // a link to the source keeps leading to the source
        pic.tileAction = TileAction::navigate;
        TileEntity voice = tile("src-voice", fx::receivedA);
        voice.soundSource = SoundSource::recorded;
        voice.soundPath = "media/audio/voice.wav";
        voice.imagePath = "media/images/pic.png";  // a catalog picture: no copy
        TileEntity typed = tile("src-typed", fx::receivedA);
        typed.soundSource = SoundSource::custom;
        typed.soundPath = "say this";
        TileEntity hostile = tile("src-hostile", fx::receivedA);
        hostile.imageSource = ImageSource::aiGenerated;
        hostile.imagePath = escaping;
        TileEntity absolute = tile("src-absolute", fx::receivedA);
        absolute.imageSource = ImageSource::custom;
        absolute.imagePath = outside.filePath("secret.png");
        absolute.soundSource = SoundSource::recorded;
        absolute.soundPath = outside.filePath("secret.png");
        TileEntity deleted = tile("src-deleted", fx::receivedA);
        deleted.deletedAt = at(T - 10);
        // Six tiles cover the cases: a custom picture, a recorded voice with a catalog picture,
        // typed speech text, an escaping path, absolute paths, and a deleted tile.
        for (const TileEntity& t : {pic, voice, typed, hostile, absolute, deleted}) h.insertTile(t);
        // The 100-second jump makes the copy's createdAt T + 100, unlike the source's T and its
        // tiles' T - 1000.
        h.f.clock().advanceSeconds(100);

        const BoardEntity copy = awaitTask(h.repo->duplicateBoard(fx::receivedA, "Copy"));
        // The board's id comes from the harness generator, which is separate from the one for
        // media files.
        QCOMPARE(copy.id, FakeUuidGenerator::nth(1));
        const Row r = h.row(copy.id);
        QCOMPARE(r.text(boards_col::name), QStringLiteral("Copy"));
        QCOMPARE(r.optText(boards_col::folderId), std::nullopt);
        QCOMPARE(r.optText(boards_col::description), std::nullopt);
        QCOMPARE(r.optText(boards_col::remoteRole), std::nullopt);
        QCOMPARE(r.optText(boards_col::remoteCounterpartUserId), std::nullopt);
        QCOMPARE(r.optText(boards_col::remoteCounterpartEmail), std::nullopt);
        QCOMPARE(r.optInteger(boards_col::lastSyncedAt), std::nullopt);
        QCOMPARE(r.boolean(boards_col::isLocked), false);
        QCOMPARE(r.optText(boards_col::accountUserId), std::optional<QString>(fx::accountB));
        QCOMPARE(r.integer(boards_col::sortOrder),
                 41);  // after B's highest own user board in scope, loose legacy-pack 40
        QCOMPARE(r.integer(boards_col::createdAt), T + 100);
        // Synced because the local-only setting is off and the source is not local-only.
        QCOMPARE(r.text(boards_col::syncMode), QStringLiteral("synced"));

        std::vector<TileEntity> copied;
        for (const Row& t : awaitTask(h.tiles.getAllTilesForBoard(copy.id))) copied.push_back(TileMapper::toEntity(t));
        // Five of the six source tiles are copied; the soft-deleted one is left out.
        QCOMPARE(copied.size(), size_t(5));  // the deleted tile stays behind
        auto copyOf = [&](const QString& sourceId) -> TileEntity {
            // The copies have fresh ids and come in no defined order: find each by what sets its source apart.
            for (const TileEntity& t : copied) {
                // The picture copy is the only one whose action is navigate.
                if (sourceId == "src-pic" && t.tileAction == TileAction::navigate) return t;
                // The voice copy is told apart by its recorded sound together with an arasaac
                // image source, the one it gets by default.
                if (sourceId == "src-voice" && t.soundSource == SoundSource::recorded &&
                    t.imageSource == ImageSource::arasaac)
                    return t;
                if (sourceId == "src-typed" && t.soundSource == SoundSource::custom) return t;
                if (sourceId == "src-hostile" && t.imageSource == ImageSource::aiGenerated) return t;
                // src-absolute also has a custom image, so excluding navigate separates it from
                // the picture copy.
                if (sourceId == "src-absolute" && t.imageSource == ImageSource::custom &&
                    t.tileAction != TileAction::navigate)
                    return t;
            }
            throw std::runtime_error("tile not copied");
        };
        for (const TileEntity& t : copied) {
            // Each tile id comes from the harness's fake generator, which shows every copy got a
            // fresh id.
            QVERIFY(t.id.startsWith("00000000-0000-4000-8000-"));
            QCOMPARE(t.boardId, copy.id);
            QCOMPARE(t.createdAt.secondsSinceEpoch(), T + 100);
        }
        const TileEntity cpic = copyOf("src-pic");
        // The navigation link still points at the source board, not at the copy.
        QCOMPARE(cpic.navigationBoardId, std::optional<QString>(fx::receivedA));
        // A custom picture is copied to a new file under media/images with the same extension and
        // the same bytes.
        QVERIFY(cpic.imagePath.startsWith("media/images/") && cpic.imagePath.endsWith(".png"));
        QVERIFY(cpic.imagePath != pic.imagePath);
        QFile copiedPicture(mediaDir.filePath(cpic.imagePath));
        QVERIFY(copiedPicture.open(QIODevice::ReadOnly));
        QCOMPARE(copiedPicture.readAll(), QByteArray("picture"));
        const TileEntity cvoice = copyOf("src-voice");
        // A catalog picture is only a reference, so its path is kept, while the recorded sound is
        // copied to a new file.
        QCOMPARE(cvoice.imagePath, QStringLiteral("media/images/pic.png"));
        QVERIFY(cvoice.soundPath && cvoice.soundPath->startsWith("media/audio/") &&
                *cvoice.soundPath != voice.soundPath);
        QVERIFY(QFileInfo::exists(mediaDir.filePath(*cvoice.soundPath)));
        // Typed speech is text, not a file, so it is carried over unchanged.
        QCOMPARE(copyOf("src-typed").soundPath, std::optional<QString>("say this"));
        // Hostile references are refused by the confining resolver: nothing copied, nothing written outside.
        QCOMPARE(copyOf("src-hostile").imagePath, escaping);
        // The absolute path is also kept as it stood, and the directory listing next shows no file
        // was written outside.
        QCOMPARE(copyOf("src-absolute").imagePath, outside.filePath("secret.png"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{"secret.png"});
        // One copy for the picture and one for the voice; the refused paths took no id from the
        // media generator.
        QCOMPARE(mediaUuids.count(), quint64(2));  // exactly the two legitimate copies

        // The source is untouched.
        QCOMPARE(awaitTask(h.tiles.getAllTilesForBoard(fx::receivedA)).size(), size_t(5));
        QCOMPARE(h.row(fx::receivedA).optText(boards_col::remoteRole), std::optional<QString>("received"));
    }

    void duplicateOfAMissingBoardFails_data() {
        // A soft-deleted board is refused exactly like one that never existed.
        QTest::addColumn<QString>("id");
        QTest::newRow("missing") << "nope";
        QTest::newRow("soft-deleted") << fx::aUserDeleted;
    }

    void duplicateOfAMissingBoardFails() {
        QFETCH(QString, id);
        Harness h;
        // The board count before and after shows a failed duplicate leaves no partial board
        // behind.
        const qint64 boards = h.f.count("SELECT COUNT(*) FROM boards");
        try {
            awaitTask(h.repo->duplicateBoard(id, "Copy"));
            QFAIL("no error");
        } catch (const BoardNotFoundException& e) {
            // The message carries the requested id after a fixed prefix.
            QCOMPARE(e.message(), QStringLiteral("Board not found: ") + id);
        }
        QCOMPARE(h.f.count("SELECT COUNT(*) FROM boards"), boards);
    }

    void duplicateKeepsLocalOnlyAndTemplateChoice() {
        Harness h;
        // Making the source local-only means the copy's sync mode can be decided without asking
        // the setting.
        awaitTask(h.repo->setBoardSyncMode(fx::aUserNew, BoardSyncMode::localOnly));
        // The third argument asks for a template, so the copy is ordered among templates.
        const BoardEntity copy = awaitTask(h.repo->duplicateBoard(fx::aUserNew, "Copy", true));
        QCOMPARE(h.localOnlyAsked, 0);  // a local-only source decides alone
        QCOMPARE(h.row(copy.id).text(boards_col::syncMode), QStringLiteral("localOnly"));
        QCOMPARE(h.row(copy.id).boolean(boards_col::isTemplate), true);
        // Ordered among templates, after the fixture template's 5: 5 + 1 = 6.
        QCOMPARE(h.row(copy.id).integer(boards_col::sortOrder), 6);  // after a-template's 5
        QCOMPARE(h.f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ?", {copy.id}), 2);

        // With the setting on, a copy of a synced source becomes local-only too.
        h.localOnly = true;
        const BoardEntity second = awaitTask(h.repo->duplicateBoard(fx::aUserSynced, "Second"));
        QCOMPARE(h.row(second.id).text(boards_col::syncMode), QStringLiteral("localOnly"));
    }

    // --- moveBoardsToFolder ---

    void refusedMovesChangeNothing_data() {
        // Each row is the boards to move, the target folder and the expected error message.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("folder");  // empty: out of any folder
        QTest::addColumn<QString>("error");
        const QString otherCollection = QStringLiteral("Folder belongs to another collection");
        const QString cannotMove = QStringLiteral("Board cannot be moved");
        // Most rows put a movable board before the refused one, so the comparison afterwards shows
        // the earlier move was undone.
        QTest::newRow("into a folder of templates")
            << QStringList{fx::aUserNew} << fx::aTemplateFolder << otherCollection;
        QTest::newRow("board of another account")
            << QStringList{fx::aUserNew, fx::bUser} << fx::aFolder << otherCollection;
        QTest::newRow("a received board") << QStringList{fx::aUserNew, fx::receivedA} << fx::aFolder << cannotMove;
        QTest::newRow("a built-in board") << QStringList{fx::builtinMirror} << QString() << cannotMove;
        QTest::newRow("the keyboard") << QStringList{fx::looseUser, fx::keyboard} << fx::aFolder << cannotMove;
        QTest::newRow("a folder") << QStringList{fx::aFolder} << QString() << cannotMove;
        QTest::newRow("a deleted board") << QStringList{fx::aUserDeleted} << fx::aFolder << cannotMove;
        QTest::newRow("missing folder") << QStringList{fx::aUserNew} << "gone"
                                        << "Folder is no longer available";
        // A board that is not a folder is refused with the same message as a folder that is gone.
        QTest::newRow("not a folder") << QStringList{fx::aUserNew} << fx::aUserSynced
                                      << "Folder is no longer available";
    }

    // Every refusal throws BoardStateException with its message, and the first board's row is
    // unchanged afterwards, whatever its place in the list.
    void refusedMovesChangeNothing() {
        QFETCH(QStringList, ids);
        QFETCH(QString, folder);
        QFETCH(QString, error);
        Harness h;
        const Row before = h.row(ids.first());
        try {
            awaitTask(
                h.repo->moveBoardsToFolder(ids, folder.isEmpty() ? std::nullopt : std::optional<QString>(folder)));
            QFAIL("no error");
        } catch (const BoardStateException& e) {
            QCOMPARE(e.message(), error);
        }
        QCOMPARE(h.row(ids.first()), before);  // earlier boards of the list rolled back too
    }

    void movesIntoAndOutOfFolders() {
        Harness h;
        h.f.clock().advanceSeconds(10);
        // looseUser appears twice; the move still succeeds, and both boards are stamped with the
        // same time, T + 10.
        awaitTask(h.repo->moveBoardsToFolder({fx::looseUser, fx::aUserNew, fx::looseUser}, fx::aFolder));
        for (const QString& id : {fx::looseUser, fx::aUserNew}) {
            QCOMPARE(h.row(id).optText(boards_col::folderId), std::optional<QString>(fx::aFolder));
            QCOMPARE(h.row(id).integer(boards_col::updatedAt), T + 10);
        }
        h.f.clock().advanceSeconds(10);
        // Moving a board into the folder it is already in leaves updatedAt at T + 10, even though
        // the clock now reads T + 20.
        awaitTask(h.repo->moveBoardsToFolder({fx::aUserNew}, fx::aFolder));  // already there
        QCOMPARE(h.row(fx::aUserNew).integer(boards_col::updatedAt), T + 10);
        // Moving out of any folder clears folder_id and stamps the new time, T + 20.
        awaitTask(h.repo->moveBoardsToFolder({fx::aUserNew}, std::nullopt));
        QCOMPARE(h.row(fx::aUserNew).optText(boards_col::folderId), std::nullopt);
        QCOMPARE(h.row(fx::aUserNew).integer(boards_col::updatedAt), T + 20);
    }

    // --- materializeSyncedBoard and tombstones ---

    void materializeReplacesTilesAndRevivesTheBoard() {
        Harness h;
        // The local board starts deleted, local-only and locked, so the result shows what a pull
        // replaces and what it keeps.
        h.f.insertBoard(BoardFixture::board("pulled", 3, fx::accountA)
                            .set("deleted_at", T - 100)
                            .set("sync_mode", "localOnly")
                            .set("is_locked", qint64(1)));
        // Three live tiles plus one deleted earlier: ta is pulled again, tb is not pulled, tc
        // comes back deleted from the server, and td was already gone.
        for (const char* id : {"ta", "tb", "tc"}) h.insertTile(tile(id, "pulled", "old"));
        TileEntity gone = tile("td", "pulled");
        gone.deletedAt = at(T - 500);
        h.insertTile(gone);
        // Tiles that the pull drops are stamped with this time, T + 5.
        h.f.clock().advanceSeconds(5);

        BoardEntity pulled = newBoard("pulled", 3);
        pulled.name = "From server";
        pulled.isLocked = true;
        // The pulled entity is itself marked deleted and locked, yet the stored board comes out
        // live and unlocked.
        pulled.deletedAt = at(T - 1);
        TileEntity deletedOnServer = tile("tc", "elsewhere", "C");
        deletedOnServer.deletedAt = at(T - 2);
        // The remote fields here, and not the entity, give the stored role, counterpart, revision
        // and sync time; the email is not given, so it is stored as null.
        awaitTask(h.repo->materializeSyncedBoard(
            pulled, {tile("ta", "elsewhere", "A"), deletedOnServer, tile("te", "pulled", "E")},
            {.remoteRole = "received",
             .remoteCounterpartUserId = fx::counterpartC,
             .serverRevisionUs = 1234567,
             .syncedAt = at(T + 1)}));

        const Row r = h.row("pulled");
        QCOMPARE(r.text(boards_col::name), QStringLiteral("From server"));
        QCOMPARE(r.optInteger(boards_col::deletedAt), std::nullopt);
        QCOMPARE(r.boolean(boards_col::isLocked), false);
        // The local-only choice is device-side and outlives the pull.
        QCOMPARE(r.text(boards_col::syncMode), QStringLiteral("localOnly"));  // kept
        QCOMPARE(r.optInteger(boards_col::lastSyncedAt), std::optional<qint64>(T + 1));
        QCOMPARE(r.optInteger(boards_col::serverRevisionUs), std::optional<qint64>(1234567));
        QCOMPARE(r.optText(boards_col::remoteRole), std::optional<QString>("received"));
        QCOMPARE(r.optText(boards_col::remoteCounterpartUserId), std::optional<QString>(fx::counterpartC));
        QCOMPARE(r.optText(boards_col::remoteCounterpartEmail), std::nullopt);
        QCOMPARE(r.optText(boards_col::accountUserId), std::optional<QString>(fx::accountA));

        QCOMPARE(h.f.tileRow("ta")->text(tiles_col::wordHebrew), QStringLiteral("A"));
        // ta arrives with a board id of elsewhere but is stored under the board being pulled.
        QCOMPARE(h.f.tileRow("ta")->text(tiles_col::boardId), QStringLiteral("pulled"));
        QCOMPARE(h.f.tileRow("ta")->optInteger(tiles_col::deletedAt), std::nullopt);
        // tb was not in the pull, so it is soft-deleted at the pull's time, T + 5.
        QCOMPARE(h.f.tileRow("tb")->optInteger(tiles_col::deletedAt), std::optional<qint64>(T + 5));    // not pulled
        QCOMPARE(h.f.tileRow("tc")->optInteger(tiles_col::deletedAt), std::optional<qint64>(T - 2));    // its own
        QCOMPARE(h.f.tileRow("td")->optInteger(tiles_col::deletedAt), std::optional<qint64>(T - 500));  // untouched
        QCOMPARE(h.f.tileRow("te")->text(tiles_col::boardId), QStringLiteral("pulled"));
    }

    // With deviceWide the board gets no account; with no syncedAt, last_synced_at stays null.
    void newPulledBoardTakesDefaultsAndDeviceWideHasNoAccount() {
        Harness h;
        awaitTask(h.repo->materializeSyncedBoard(newBoard("fresh"), {}, {.deviceWide = true, .remoteRole = "builtin"}));
        QCOMPARE(h.row("fresh").text(boards_col::syncMode), QStringLiteral("synced"));
        QCOMPARE(h.row("fresh").optText(boards_col::accountUserId), std::nullopt);
        QCOMPARE(h.row("fresh").optInteger(boards_col::lastSyncedAt), std::nullopt);
    }

    // A pulled tile whose id already belongs to another board's tile is skipped, with one warning
    // that names it, while the other pulled tile is stored.
    void pulledTileOfAnotherBoardIsSkippedNotMoved() {
        Harness h;
        const Row before = *h.f.tileRow(fx::tileA1);
        awaitTask(h.repo->materializeSyncedBoard(
            newBoard("pulled"), {tile(fx::tileA1, "pulled", "stolen"), tile("own", "pulled")}, {.syncedAt = at(T)}));
        QCOMPARE(*h.f.tileRow(fx::tileA1), before);  // still on its own board, unchanged
        QCOMPARE(h.f.tileRow("own")->text(tiles_col::boardId), QStringLiteral("pulled"));
        QCOMPARE(h.f.count("SELECT COUNT(*) FROM tiles WHERE board_id = 'pulled'"), 1);
        const QList<DebugLogEntry> entries = h.log.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, QStringLiteral("warn"));
        QVERIFY(entries.first().message.contains(fx::tileA1));
    }

    void pulledBoardNeverReplacesAnotherAccountsBoard_data() {
        // The columns are the local board the pull would replace, whether someone is signed in,
        // whether the pull is device-wide, and whether it must be refused.
        QTest::addColumn<QString>("localId");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("deviceWide");
        QTest::addColumn<bool>("refused");
        QTest::newRow("own board of another account") << fx::bUser << true << false << true;
        QTest::newRow("own board of another account, device-wide pull") << fx::bUser << true << true << true;
        QTest::newRow("mirror of another account") << QStringLiteral("mirror-of-b") << true << false << true;
        QTest::newRow("mirror of the signed-in account") << fx::receivedA << true << false << false;
        QTest::newRow("own board while signed out") << fx::aUserNew << false << false << true;
        QTest::newRow("loose board") << fx::looseUser << true << false << false;
        QTest::newRow("loose mirror while signed out") << fx::receivedLoose << false << true << false;
    }

    void pulledBoardNeverReplacesAnotherAccountsBoard() {
        QFETCH(QString, localId);
        QFETCH(bool, signedIn);
        QFETCH(bool, deviceWide);
        QFETCH(bool, refused);
        Harness h;
        // A received mirror owned by B, for the row that checks mirrors of another account.
        h.f.insertBoard(BoardFixture::board("mirror-of-b", 1, fx::accountB).set("remote_role", "received"));
        // Signing out makes the active-account callback return nothing.
        if (!signedIn) h.active.reset();
        const Row before = h.row(localId);
        const qint64 tilesBefore = h.f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ?", {localId});

        BoardEntity pulled = newBoard(localId);
        pulled.name = "From server";
        auto store = h.repo->materializeSyncedBoard(pulled, {tile("pulled-tile", localId)},
                                                    {.deviceWide = deviceWide, .syncedAt = at(T)});
        // A refused pull throws BoardOfAnotherAccountException and leaves the board row, its tile
        // count and the pulled tile untouched.
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(BoardOfAnotherAccountException, awaitTask(std::move(store)));
            QCOMPARE(h.row(localId), before);
            QCOMPARE(h.f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ?", {localId}), tilesBefore);
            QVERIFY(!h.f.tileRow("pulled-tile"));
        } else {
            awaitTask(std::move(store));
            QCOMPARE(h.row(localId).text(boards_col::name), QStringLiteral("From server"));
            QVERIFY(h.f.tileRow("pulled-tile"));
        }
    }

    void refusedPulledTileRollsBackTheWholeBoard() {
        Harness h;
        // A 201-character word is refused, which fails the whole pull.
        TileEntity tooLong = tile("long", "pulled", QString(201, QChar('x')));
        QVERIFY_THROWS_EXCEPTION(InvalidDataException,
                                 awaitTask(h.repo->materializeSyncedBoard(
                                     newBoard("pulled"), {tile("ok", "pulled"), tooLong}, {.syncedAt = at(T)})));
        // Neither the board nor the valid tile before the refused one is left, so the board and
        // its tiles are written together or not at all.
        QVERIFY(!h.f.boardRow("pulled"));
        QVERIFY(!h.f.tileRow("ok"));
    }

    void pulledCatalogTilesGetCanonicalIds() {
        MemoryAssetBundle assets;
        // The id map sends arasaac 2652 to tovaka id 10, and the catalog lists tovaka id 10 under
        // the concept "eat".
        assets.insert(TovakaIdMap::assetKey(), R"({"2652": 10})");
        assets.insert(ConceptCatalog::assetKey(), R"({"schema_version": 1, "concepts": [
            {"id": "eat", "images": [{"tovaka_id": 10, "style": "realistic", "depiction": "male"}]}]})");
        TovakaIdMap idMap(assets);
        ConceptCatalogLoader concepts(assets);
        Harness h(false, nullptr, &idMap, &concepts);
        TileEntity catalog = tile("cat", "pulled");
        catalog.arasaacId = 2652;
        TileEntity custom = tile("custom", "pulled");
        custom.imageSource = ImageSource::custom;
        custom.arasaacId = 2652;
        awaitTask(h.repo->materializeSyncedBoard(newBoard("pulled"), {catalog, custom}, {}));
        // Traced: the catalog tile's arasaac 2652 becomes tovaka id 10 and concept "eat".
        QCOMPARE(h.f.tileRow("cat")->optInteger(tiles_col::tovakaId), std::optional<qint64>(10));
        QCOMPARE(h.f.tileRow("cat")->optText(tiles_col::conceptId), std::optional<QString>("eat"));
        // A tile with a custom image gets no canonical id, though it carries the same arasaac id.
        QCOMPARE(h.f.tileRow("custom")->optInteger(tiles_col::tovakaId), std::nullopt);
    }

    void tombstoneRemovesTheBoardFromListsAndDirtySet() {
        Harness h;
        // Both recorders must have their first list before the tombstone, so that the second list
        // can only come from it.
        ListRecorder user(h.repo->watchUserBoards(fx::accountA));
        ListRecorder all(h.repo->watchAllBoards(std::nullopt));
        QTRY_COMPARE(user.lists.size(), size_t(1));
        QTRY_COMPARE(all.lists.size(), size_t(1));
        QVERIFY(idsOf(user.lists.back()).contains(fx::aUserNew));
        QVERIFY(idsOf(awaitTask(h.repo->getDirtySyncableBoards(fx::accountA))).contains(fx::aUserNew));

        // After the tombstone at T + 3, both watched lists emit again without the board, and it
        // leaves the dirty set.
        awaitTask(h.repo->applyServerTombstone(fx::aUserNew, at(T + 3)));
        QTRY_COMPARE(user.lists.size(), size_t(2));
        QTRY_COMPARE(all.lists.size(), size_t(2));
        QVERIFY(!idsOf(user.lists.back()).contains(fx::aUserNew));
        QVERIFY(!idsOf(all.lists.back()).contains(fx::aUserNew));
        QVERIFY(!idsOf(awaitTask(h.repo->getDirtySyncableBoards(fx::accountA))).contains(fx::aUserNew));
        const Row r = h.row(fx::aUserNew);
        // The tombstone time stands as deletion, update and sync time, which is why the board no
        // longer counts as dirty.
        for (int col : {boards_col::deletedAt, boards_col::updatedAt, boards_col::lastSyncedAt})
            QCOMPARE(r.integer(col), T + 3);
        // The board's two tiles stay live: the tombstone marks only the board.
        QCOMPARE(h.f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ? AND deleted_at IS NULL", {fx::aUserNew}), 2);
    }

    // --- Watched lists keep unchanged entities ---

    void watchedListKeepsUnchangedEntities() {
        Harness h;
        ListRecorder user(h.repo->watchUserBoards(fx::accountB));
        QTRY_COMPARE(user.lists.size(), size_t(1));
        const BoardList first = user.lists.back();
        // The order of B's list as the repository returns it, including the loose, legacy-pack and
        // keyboard boards.
        QCOMPARE(idsOf(first), (QStringList{fx::legacyPack, fx::bUser, fx::looseUser, fx::keyboard}));

        BoardEntity renamed = *first[1];
        awaitTask(h.repo->updateBoard(renamed.copyWith({.name = "Renamed"})));
        QTRY_COMPARE(user.lists.size(), size_t(2));
        const BoardList second = user.lists.back();
        QCOMPARE(second[1]->name, QStringLiteral("Renamed"));
        // Pointer comparisons: the renamed board is a new entity, while the three unchanged boards
        // are the same shared objects as in the first list.
        QVERIFY(second[1] != first[1]);
        QVERIFY(second[0] == first[0]);
        QVERIFY(second[2] == first[2]);
        QVERIFY(second[3] == first[3]);
    }

    void watchedBoardFollowsItsRow() {
        Harness h;
        std::vector<BoardPtr> seen;
        // sub must stay alive for the whole test, since dropping it would stop further emissions.
        auto sub = h.repo->watchBoardById(fx::aUserNew).subscribe([&](const BoardPtr& b) { seen.push_back(b); });
        QTRY_COMPARE(seen.size(), size_t(1));
        QCOMPARE(seen[0]->id, fx::aUserNew);
        awaitTask(h.repo->deleteBoard(fx::aUserNew));
        QTRY_COMPARE(seen.size(), size_t(2));
        // After deletion the watched board emits a null pointer instead of a stale entity.
        QVERIFY(!seen[1]);
    }

    void syncReadsGiveEntities() {
        Harness h;
        QCOMPARE(idsOf(awaitTask(h.repo->getMirrorsByRole("received", fx::accountA))), QStringList{fx::receivedA});
        QCOMPARE(idsOf(awaitTask(h.repo->getBuiltinMirrors())), QStringList{fx::builtinMirror});
        QCOMPARE(idsOf(awaitTask(h.repo->getDirtyManagedBoards(fx::patient, fx::accountB))),
                 QStringList{fx::managedLooseUnsynced});
        // Ten entries, which includes the soft-deleted board as well as the live ones.
        QCOMPARE(awaitTask(h.repo->getAllBoards()).size(), size_t(10));
        QVERIFY(awaitTask(h.repo->getBoardByIdAnyState(fx::aUserDeleted))->deletedAt);
        QVERIFY(!awaitTask(h.repo->getBoardById(fx::aUserDeleted)));
        // Two loose boards are claimed for account A, and the count of claimed boards is returned.
        QCOMPARE(awaitTask(h.repo->claimLooseBoards(fx::accountA)), 2);
        // The two purges remove the legacy pack board and the loose mirror rows outright, not just
        // soft-delete them.
        awaitTask(h.repo->purgeLegacyPackBoards());
        awaitTask(h.repo->purgeUnstampedMirrors());
        QVERIFY(!h.f.boardRow(fx::legacyPack));
        QVERIFY(!h.f.boardRow(fx::receivedLoose));
    }
};

// No GUI objects are needed, so the test runs with a core application.
QTEST_GUILESS_MAIN(TestBoardRepository)
#include "test_board_repository.moc"
