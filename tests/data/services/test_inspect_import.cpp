#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "data/database/daos/board_dao.h"
#include "data/services/inspect_import_controller.h"
#include "data/services/inspect_import_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/splash/startup_sequence.h"
#include "support/workspace_fixture.h"
#include "wiring/startup_operations_wiring.h"
#include "wiring/workspace_wiring.h"

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;

namespace {

QByteArray pngBytes() { return QByteArrayLiteral("\x89PNG\r\n\x1a\nfake"); }

BoardPtr inspected(WorkspaceFixture& f, const QString& id) {
    return awaitTask(f.p().inspectBoards().getBoardByIdAnyState(id));
}

BoardPtr own(WorkspaceFixture& f, const QString& id) { return awaitTask(f.p().boards().getBoardByIdAnyState(id)); }

}  // namespace

// Another account's boards are copied into a store of their own, never into the user's, and the store is emptied
// again; a newer import or a purge always wins over an older run.
class TestInspectImport : public QObject {
    Q_OBJECT

private:
    // An account with two boards; the first has a picture and a recording on the stand-in.
    struct Account {
        explicit Account(WorkspaceFixture& f) {
            id = f.addAccount(QStringLiteral("kid@example.org"));
            TileEntity pictured =
                WorkspaceFixture::tile(QStringLiteral("t-1"), QStringLiteral("b-food"), QStringLiteral("apple"));
            pictured.imageSource = ImageSource::custom;
            pictured.imagePath = QStringLiteral("remote-media://m-apple");
            pictured.soundPath = QStringLiteral("remote-media://m-say");
            BoardEntity food = WorkspaceFixture::board(QStringLiteral("b-food"), QStringLiteral("Food"));
            food.deletedAt = Timestamp::systemNow();
            f.putRemoteBoard(id, food, {pictured});
            f.putRemoteBoard(
                id, WorkspaceFixture::board(QStringLiteral("b-play"), QStringLiteral("Play")),
                {WorkspaceFixture::tile(QStringLiteral("t-2"), QStringLiteral("b-play"), QStringLiteral("ball"))});
            f.putMedia(QStringLiteral("m-apple"), id, QStringLiteral("image/png"), pngBytes());
            f.putMedia(QStringLiteral("m-say"), id, QStringLiteral("application/octet-stream"), "RIFF");
        }
        QString id;
    };

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The boards land in the inspection store as read-only, live copies with their media under inspect_media; the
    // user's own database never sees them, and the next start of the program empties the store.
    void anImportLandsInTheInspectionStoreOnlyAndARestartPurgesIt() {
        WorkspaceFixture f;
        Account account(f);
        awaitTask(f.p().workspace().inspectImports().ensureImported(account.id));

        const BoardPtr food = inspected(f, QStringLiteral("b-food"));
        QVERIFY(food);
        QCOMPARE(food->remoteRole, std::optional<QString>(QStringLiteral("inspect")));
        QVERIFY(!food->deletedAt);
        QVERIFY(inspected(f, QStringLiteral("b-play")));
        QVERIFY(!own(f, QStringLiteral("b-food")));
        QVERIFY(!own(f, QStringLiteral("b-play")));
        const TileList tiles = awaitTask(f.p().inspectTiles().getTilesForBoard(QStringLiteral("b-food")));
        QCOMPARE(tiles.size(), size_t(1));
        QCOMPARE(tiles[0]->imagePath, QStringLiteral("inspect_media/images/remote-m-apple.png"));
        QCOMPARE(tiles[0]->soundPath, std::optional<QString>(QStringLiteral("inspect_media/audio/remote-m-say.bin")));
        QVERIFY(QFile::exists(f.h.folder.filePath(QStringLiteral("inspect_media/images/remote-m-apple.png"))));
        QVERIFY(QFile::exists(f.h.folder.filePath(QStringLiteral("tovaka_inspect.sqlite"))));

        f.h.teardown();
        f.start(false);
        QVERIFY(inspected(f, QStringLiteral("b-food")));
        StartupOperations ops = startupOperationsFor(f.p());
        QVERIFY(ops.purgeInspectData);
        awaitTask(ops.purgeInspectData());
        QVERIFY(!inspected(f, QStringLiteral("b-food")));
        QVERIFY(!inspected(f, QStringLiteral("b-play")));
        QVERIFY(!QDir(f.h.folder.filePath(QStringLiteral("inspect_media"))).exists());
    }

    // A media id from another account becomes a file name and an address: anything but a plain id is never
    // fetched nor written, and the tile keeps its reference.
    void anUnsafeMediaIdIsNeitherFetchedNorWritten_data() {
        QTest::addColumn<QString>("mediaId");
        QTest::newRow("parent folders") << QStringLiteral("../../../outside");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("query") << QStringLiteral("x?y=1");
        QTest::newRow("percent") << QStringLiteral("%2e%2e");
    }
    void anUnsafeMediaIdIsNeitherFetchedNorWritten() {
        QFETCH(QString, mediaId);
        WorkspaceFixture f;
        const QString id = f.addAccount(QStringLiteral("kid@example.org"));
        TileEntity t = WorkspaceFixture::tile(QStringLiteral("t-1"), QStringLiteral("b-1"), QStringLiteral("x"));
        t.imagePath = QStringLiteral("remote-media://") + mediaId;
        f.putRemoteBoard(id, WorkspaceFixture::board(QStringLiteral("b-1"), QStringLiteral("One")), {t});
        awaitTask(f.p().workspace().inspectImports().ensureImported(id));
        const TileList tiles = awaitTask(f.p().inspectTiles().getTilesForBoard(QStringLiteral("b-1")));
        QCOMPARE(tiles.size(), size_t(1));
        QCOMPARE(tiles[0]->imagePath, t.imagePath);
        QCOMPARE(f.requestsTo("GET", QStringLiteral("/sync/media")), 0);
    }

    // One reference used as a picture and as a sound is fetched once; a file already there is not fetched again.
    void eachReferenceIsFetchedOnce() {
        WorkspaceFixture f;
        const QString id = f.addAccount(QStringLiteral("kid@example.org"));
        TileEntity a = WorkspaceFixture::tile(QStringLiteral("t-1"), QStringLiteral("b-1"), QStringLiteral("a"));
        a.imagePath = QStringLiteral("remote-media://m-1");
        TileEntity b = WorkspaceFixture::tile(QStringLiteral("t-2"), QStringLiteral("b-1"), QStringLiteral("b"));
        b.soundPath = QStringLiteral("remote-media://m-1");
        f.putRemoteBoard(id, WorkspaceFixture::board(QStringLiteral("b-1"), QStringLiteral("One")), {a, b});
        f.putMedia(QStringLiteral("m-1"), id, QStringLiteral("image/webp"), "x");
        awaitTask(f.p().workspace().inspectImport().importCollection(id));
        QCOMPARE(f.requestsTo("GET", QStringLiteral("/sync/media/")), 1);
        const TileList tiles = awaitTask(f.p().inspectTiles().getTilesForBoard(QStringLiteral("b-1")));
        for (const auto& tile : tiles) {
            const QString path =
                tile->id == QLatin1String("t-1") ? tile->imagePath : tile->soundPath.value_or(QString());
            QCOMPARE(path, QStringLiteral("inspect_media/images/remote-m-1.jpg"));
        }
        awaitTask(f.p().workspace().inspectImport().importCollection(id));
        QCOMPARE(f.requestsTo("GET", QStringLiteral("/sync/media/")), 1);
    }

    // A full import that a purge (or a newer import) has overtaken stores nothing more: its boards would otherwise
    // land in a store that now belongs to someone else, or that was just emptied.
    void aSupersededFullImportStoresNothing() {
        WorkspaceFixture f;
        Account account(f);
        InspectImportController& imports = f.p().workspace().inspectImports();
        f.backend().holdReplies(QStringLiteral("/admin/users/") + account.id + QStringLiteral("/collection/full"));
        auto running = imports.ensureImported(account.id);
        QTRY_COMPARE(f.backend().heldReplyCount(), 1);
        awaitTask(imports.purge());
        f.backend().releaseHeldReplies();
        awaitTask(std::move(running));
        QVERIFY(!inspected(f, QStringLiteral("b-food")));
        QVERIFY(!inspected(f, QStringLiteral("b-play")));
    }

    // The program (or a test) may close while an import still waits for the database or the backend: what
    // comes back later touches nothing.
    void anImportOutlivedByTheProgramTouchesNothing_data() {
        QTest::addColumn<bool>("waitForTheBackend");
        QTest::newRow("closed during the purge") << false;
        QTest::newRow("closed while the collection is fetched") << true;
    }
    void anImportOutlivedByTheProgramTouchesNothing() {
        QFETCH(bool, waitForTheBackend);
        WorkspaceFixture f;
        Account account(f);
        const QString path = QStringLiteral("/admin/users/") + account.id + QStringLiteral("/collection/full");
        if (waitForTheBackend) f.backend().holdReplies(path);
        auto running = f.p().workspace().inspectImports().ensureImported(account.id);
        if (waitForTheBackend) QTRY_COMPARE(f.backend().heldReplyCount(), 1);
        f.h.teardown();
        if (waitForTheBackend) f.backend().releaseHeldReplies();
        QTest::qWait(300);
    }

    // A failed import is not kept as the account's import: asking again imports, while a successful one is shared.
    void aFailedImportIsTriedAgain() {
        WorkspaceFixture f;
        Account account(f);
        InspectImportController& imports = f.p().workspace().inspectImports();
        f.backend().admin().failNextCollections(1);
        awaitTask(imports.ensureImported(account.id));
        QVERIFY(!inspected(f, QStringLiteral("b-play")));
        awaitTask(imports.ensureImported(account.id));
        QVERIFY(inspected(f, QStringLiteral("b-play")));
        QCOMPARE(f.backend().admin().collectionRequests(), 2);
        awaitTask(imports.ensureImported(account.id));
        QCOMPARE(f.backend().admin().collectionRequests(), 2);
    }

    // A board of the account the store already holds, still on its way when another account's import or a purge
    // takes the store over, never lands in it: it would show among the other account's boards, or in a store
    // just emptied.
    void aBoardOvertakenOnItsWayIsNotStored_data() {
        QTest::addColumn<bool>("byAnotherAccount");
        QTest::newRow("another account's import") << true;
        QTest::newRow("a purge") << false;
    }
    void aBoardOvertakenOnItsWayIsNotStored() {
        QFETCH(bool, byAnotherAccount);
        WorkspaceFixture f;
        Account account(f);
        const QString other = f.addAccount(QStringLiteral("other@example.org"));
        f.putRemoteBoard(other, WorkspaceFixture::board(QStringLiteral("b-x"), QStringLiteral("X")), {});
        InspectImportController& imports = f.p().workspace().inspectImports();
        awaitTask(imports.ensureImported(account.id));
        QVERIFY(inspected(f, QStringLiteral("b-play")));
        // A board the account made after its collection came.
        f.putRemoteBoard(account.id, WorkspaceFixture::board(QStringLiteral("b-late"), QStringLiteral("Late")), {});
        f.backend().holdReplies(QStringLiteral("/admin/users/") + account.id + QStringLiteral("/boards/b-late"));
        auto opening = imports.ensureBoardAvailable(account.id, QStringLiteral("b-late"));
        QTRY_COMPARE(f.backend().heldReplyCount(), 1);
        if (byAnotherAccount)
            awaitTask(imports.ensureImported(other));
        else
            awaitTask(imports.purge());
        f.backend().releaseHeldReplies();
        awaitTask(std::move(opening));
        QVERIFY(!inspected(f, QStringLiteral("b-late")));
        QCOMPARE(bool(inspected(f, QStringLiteral("b-x"))), byAnotherAccount);
        QVERIFY(!inspected(f, QStringLiteral("b-play")));
    }

    // One board of another account: the store is emptied, that board comes at once, the rest follows without it
    // being fetched again.
    void aBoardOfAnotherAccountComesFirstAndTheRestFollows() {
        WorkspaceFixture f;
        Account account(f);
        const QString other = f.addAccount(QStringLiteral("other@example.org"));
        f.putRemoteBoard(other, WorkspaceFixture::board(QStringLiteral("b-x"), QStringLiteral("X")), {});
        InspectImportController& imports = f.p().workspace().inspectImports();
        awaitTask(imports.ensureImported(other));
        QVERIFY(inspected(f, QStringLiteral("b-x")));

        const int before =
            f.requestsTo("GET", QStringLiteral("/admin/users/") + account.id + QStringLiteral("/boards/b-play"));
        awaitTask(imports.ensureBoardAvailable(account.id, QStringLiteral("b-play")));
        QVERIFY(inspected(f, QStringLiteral("b-play")));
        QVERIFY(!inspected(f, QStringLiteral("b-x")));
        QTRY_VERIFY(inspected(f, QStringLiteral("b-food")));
        QCOMPARE(f.requestsTo("GET", QStringLiteral("/admin/users/") + account.id + QStringLiteral("/boards/b-play")),
                 before + 1);
        QCOMPARE(imports.currentAccount(), std::optional<QString>(account.id));
    }

    // Another account wrote the rows: one that cannot be read is left out with one line in the log, and the rest
    // of the collection still comes in.
    void aRowThatCannotBeReadIsSkippedAndTheRestComesIn() {
        WorkspaceFixture f;
        nlohmann::ordered_json board =
            WorkspaceFixture::board(QStringLiteral("b-bad"), QStringLiteral("Bad")).toSyncJson();
        board["gridColumns"] = "wide";
        const nlohmann::ordered_json payload{{"board", board}, {"tiles", nlohmann::ordered_json::array()}};
        const QString id = f.addAccount(QStringLiteral("kid@example.org"));
        FakeBackendStore::Board row;
        row.ownerId = id;
        row.id = QStringLiteral("b-bad");
        row.name = QStringLiteral("Bad");
        row.payload = QByteArray::fromStdString(payload.dump());
        row.updatedUs = f.h.backend.nowMicroseconds();
        f.h.backend.store().putBoard(row);
        f.putRemoteBoard(
            id, WorkspaceFixture::board(QStringLiteral("b-play"), QStringLiteral("Play")),
            {WorkspaceFixture::tile(QStringLiteral("t-2"), QStringLiteral("b-play"), QStringLiteral("ball"))});

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Inspect\\] row b-bad skipped: ")));
        awaitTask(f.p().workspace().inspectImports().ensureImported(id));

        QVERIFY(!inspected(f, QStringLiteral("b-bad")));
        QVERIFY(inspected(f, QStringLiteral("b-play")));
        QCOMPARE(awaitTask(f.p().inspectTiles().getTilesForBoard(QStringLiteral("b-play"))).size(), size_t(1));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestInspectImport)
#include "test_inspect_import.moc"
