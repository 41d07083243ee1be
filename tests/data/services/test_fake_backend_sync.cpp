/*
 * Checks the in-memory backend's sync endpoints. It covers board push, manifest and fetch with
 * microsecond client times, and last-writer-wins by client_updated_at. It also covers tombstones
 * and purges, per-item validation inside one push, and the built-in boards of each language
 * checked against the asset catalog. The remaining tests cover starter templates, administrator
 * pushes to built-in recipients, refusal of unsafe ids on every path, and persistence of state in
 * a SQLite file across backend instances and across runs of the external backend_standin program.
 * Most tests drive a TovakaApiClient per account from StandinSessions. Some reach into s.backend()
 * to set limits and options before the first client call, or to read the store directly.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "core/util/timestamp.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "platform/file_asset_bundle.h"
#include "support/fake_backend_sync.h"
#include "support/standin_session_fixture.h"

using namespace tovaka;
using namespace tovaka::test;
using Json = nlohmann::ordered_json;

namespace {

const QString kAnn = QStringLiteral("ann@example.org");

// Empty when the key is missing or not a string, so a failed lookup becomes a failed comparison,
// not a JSON exception.
QString text(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string() ? QString::fromStdString(json[key].get<std::string>())
                                                       : QString();
}

// A missing or unparsable time becomes a default-constructed Timestamp, so a comparison against a
// parsed time fails instead of throwing.
qint64 microseconds(const Json& json, const char* key) {
    return Timestamp::parseIso8601(text(json, key)).value_or(Timestamp()).microsecondsSinceEpoch();
}

// Keeps the order of the results, which follows the order of the pushed items. Tests compare whole
// lists.
QStringList statuses(const Json& results) {
    QStringList list;
    for (const Json& result : results) list << text(result, "status");
    return list;
}

}  // namespace

class TestFakeBackendSync : public QObject {
    Q_OBJECT

private slots:
    // The Hebrew label checks that non-ASCII text survives the round trip. The six fractional
    // digits must come back unchanged, both as parsed microseconds and as the exact string.
    void boardsRoundTripWithMicrosecondTimes() {
        StandinSessions s;
        TovakaApiClient& ann = s.as(kAnn);
        const Json tiles = Json::array({syncTile("t1", "b1", "שלום")});

        const Json pushed =
            awaitTask(ann.pushSyncBoards(Json::array({syncItem("b1", "2025-03-04T05:06:07.123456Z", tiles)})));

        QCOMPARE(statuses(pushed), QStringList{"created"});
        const Json manifest = awaitTask(ann.fetchSyncManifest());
        QCOMPARE(manifest.size(), size_t(1));
        QCOMPARE(text(manifest[0], "id"), QStringLiteral("b1"));
        QVERIFY(manifest[0]["author_user_id"].is_null());
        QVERIFY(manifest[0]["deleted_at"].is_null());
        QCOMPARE(microseconds(manifest[0], "client_updated_at"),
                 Timestamp::parseIso8601(QStringLiteral("2025-03-04T05:06:07.123456Z"))->microsecondsSinceEpoch());

        const Json row = awaitTask(ann.fetchSyncBoard("b1"));
        QCOMPARE(text(row, "owner_user_id"), s.idOf(kAnn));
        QVERIFY(row["author_user_id"].is_null());
        QCOMPARE(row["payload"]["tiles"], tiles);
        QCOMPARE(text(row, "client_updated_at"), QStringLiteral("2025-03-04T05:06:07.123456Z"));

        // Another account sees nothing of it.
        TovakaApiClient& bob = s.as("bob@example.org");
        QVERIFY(awaitTask(bob.fetchSyncManifest()).empty());
        // A board id belonging to another account answers 404, as if it did not exist.
        QCOMPARE(apiStatus(bob.fetchSyncBoard("b1")), 404);
    }

    // Offsets are added to the stored time for the second push. Any older push loses with
    // "server_newer". An equal or newer one replaces the board with "updated", so a tie goes to
    // the incoming push.
    void aLaterStoredCopyWins_data() {
        QTest::addColumn<qint64>("offsetUs");
        QTest::addColumn<QString>("status");
        QTest::newRow("one microsecond older") << qint64(-1) << "server_newer";
        // One day in microseconds: 86,400 s × 1,000,000.
        QTest::newRow("a day older") << qint64(-86'400'000'000) << "server_newer";
        QTest::newRow("the same time") << qint64(0) << "updated";
        QTest::newRow("one microsecond newer") << qint64(1) << "updated";
    }

    void aLaterStoredCopyWins() {
        QFETCH(qint64, offsetUs);
        QFETCH(QString, status);
        StandinSessions s;
        TovakaApiClient& ann = s.as(kAnn);
        const Timestamp stored = *Timestamp::parseIso8601(QStringLiteral("2025-03-04T05:06:07.123456Z"));
        awaitTask(ann.pushSyncBoards(Json::array({syncItem("b1", stored.toIso8601())})));

        // For example, with offsetUs = -1 the second push is one microsecond older than the stored
        // copy, so the result is "server_newer" and the name stays unchanged.
        Json item = syncItem("b1", stored.addMicroseconds(offsetUs).toIso8601());
        item["payload"]["board"]["name"] = "second";
        const Json results = awaitTask(ann.pushSyncBoards(Json::array({item})));

        QCOMPARE(statuses(results), QStringList{status});
        const Json row = awaitTask(ann.fetchSyncBoard("b1"));
        // The new name "second" is present exactly when the push was answered "updated".
        QCOMPARE(text(row["payload"]["board"], "name") == QLatin1String("second"), status == QLatin1String("updated"));
    }

    // A board with deleted_at stays in the manifest as a tombstone. A purged board keeps only its
    // deletion mark and a stripped payload. A purge of an id that was never stored is answered
    // "deleted" but adds no manifest entry. Both deleted boards answer 404 when fetched.
    void deletedBoardsStayAsTombstonesAndPurgedOnesLoseTheirContent() {
        StandinSessions s;
        TovakaApiClient& ann = s.as(kAnn);
        awaitTask(ann.pushSyncBoards(
            Json::array({syncItem("b1", "2025-01-01T00:00:00.000Z"), syncItem("b2", "2025-01-01T00:00:00.000Z")})));

        Json tombstone = syncItem("b1", "2025-01-02T00:00:00.000Z");
        tombstone["deleted_at"] = "2025-01-02T00:00:00.000Z";
        const Json purge{{"id", "b2"}, {"purge", true}, {"client_updated_at", "2025-01-02T00:00:00.000Z"}};
        const Json unknownPurge{{"id", "never-stored"}, {"purge", true}};
        const Json results = awaitTask(ann.pushSyncBoards(Json::array({tombstone, purge, unknownPurge})));

        QCOMPARE(statuses(results), (QStringList{"deleted", "deleted", "deleted"}));
        const Json manifest = awaitTask(ann.fetchSyncManifest());
        // Two entries, not three: the unknown purge left nothing behind.
        QCOMPARE(manifest.size(), size_t(2));
        QCOMPARE(text(manifest[0], "id"), QStringLiteral("b1"));
        QCOMPARE(text(manifest[0], "deleted_at"), QStringLiteral("2025-01-02T00:00:00.000Z"));
        QCOMPARE(apiStatus(ann.fetchSyncBoard("b1")), 404);
        QCOMPARE(apiStatus(ann.fetchSyncBoard("b2")), 404);
        // A purged board keeps nothing but the mark of its deletion, which tells the account's other devices.
        QCOMPARE(text(manifest[1], "id"), QStringLiteral("b2"));
        QCOMPARE(text(manifest[1], "deleted_at"), QStringLiteral("2025-01-02T00:00:00.000Z"));
        // The API no longer serves a purged board, so the test reads the backend's store directly
        // to see what is left of it.
        const std::optional<FakeBackendStore::Board> purged = s.backend().store().board(s.idOf(kAnn), "b2");
        QVERIFY(purged);
        QCOMPARE(purged->name, QString());
        // Only the board id survives in the payload; the name and tiles are dropped.
        QCOMPARE(Json::parse(purged->payload.toStdString()), Json::parse(R"({"board": {"id": "b2"}, "tiles": []})"));

        // An older push does not bring the deleted board back.
        QCOMPARE(statuses(awaitTask(ann.pushSyncBoards(Json::array({syncItem("b1", "2025-01-01T12:00:00Z")})))),
                 QStringList{"server_newer"});
    }

    // Each row changes one field of an otherwise valid item. Items are passed as JSON text and
    // parsed back in the test. The "too large" row relies on the 4096-byte item limit the test
    // sets, which a 5000-character label exceeds.
    void malformedItemsAreAnsweredOneByOne_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("status");
        const Json good = syncItem("b1", "2025-01-01T00:00:00.000Z");
        Json unsafeId = good;
        unsafeId["id"] = "../b1";
        Json noTime = good;
        noTime.erase("client_updated_at");
        Json zoneless = good;
        zoneless["client_updated_at"] = "2025-01-01T00:00:00";
        Json otherBoard = good;
        otherBoard["payload"]["board"]["id"] = "b2";
        Json badDeletion = good;
        badDeletion["deleted_at"] = "yesterday";
        Json big = good;
        big["payload"]["tiles"] = Json::array({syncTile("t1", "b1", QString(5000, QLatin1Char('x')))});
        const auto row = [](const char* name, const Json& item, const char* status) {
            QTest::newRow(name) << QByteArray::fromStdString(item.dump()) << QString::fromLatin1(status);
        };
        row("not an object", Json("b1"), "invalid");
        row("unsafe id", unsafeId, "invalid");
        row("no time", noTime, "invalid");
        row("time without zone", zoneless, "invalid");
        row("payload of another board", otherBoard, "invalid");
        row("deletion time not a time", badDeletion, "invalid");
        row("too large", big, "too_large");
    }

    // The bad item is pushed first with a valid one after it. The valid item is still created, and
    // the manifest holds only it, so one bad item is answered on its own without failing the
    // batch.
    void malformedItemsAreAnsweredOneByOne() {
        QFETCH(QByteArray, item);
        QFETCH(QString, status);
        StandinSessions s;
        s.backend().sync().setMaxItemBytes(4096);
        TovakaApiClient& ann = s.as(kAnn);

        const Json results =
            awaitTask(ann.pushSyncBoards(Json::array({Json::parse(item), syncItem("ok", "2025-01-01T00:00:00.000Z")})));

        QCOMPARE(statuses(results), (QStringList{status, "created"}));
        QCOMPARE(awaitTask(ann.fetchSyncManifest()).size(), size_t(1));
    }

    // Only the Hebrew set links to the keyboard: to the device's own Hebrew keyboard, through the shared target. A
    // device has no Arabic or English keyboard, so those sets have no keyboard tile (it would open the Hebrew one).
    void builtinBoardsOfEachLanguageAreALinkedSetWithCatalogPictures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");  // what every label is written in
        QTest::addColumn<int>("keyboardTiles");
        QTest::newRow("he") << "he"
                            << "\\p{Hebrew}" << 1;
        QTest::newRow("ar") << "ar"
                            << "\\p{Arabic}" << 0;
        QTest::newRow("en") << "en"
                            << "\\A[A-Za-z' ]+\\z" << 0;
    }

    // Each language's built-in set has at least eight boards, all owned by that language's
    // built-in recipient and none deleted. Every board and tile parses as the program's own
    // entities. Every label matches the language's script. Every tile uses an ARASAAC image whose
    // tovaka id is already canonical and exists as an asset. Every navigation target is the shared
    // keyboard or a board of the same set. An unsupported language answers 422.
    void builtinBoardsOfEachLanguageAreALinkedSetWithCatalogPictures() {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(int, keyboardTiles);
        StandinSessions s;
        TovakaApiClient& ann = s.as(kAnn);
        const FileAssetBundle assets(qEnvironmentVariable("TOVAKA_SOURCE_DIR"));
        TovakaIdMap idMap(assets);
        // The id map is loaded from the source tree's assets before canonicalTovakaId can be
        // checked.
        awaitTask(idMap.ensureLoaded());
        QVERIFY(idMap.isLoaded());

        const Json manifest = awaitTask(ann.fetchBuiltinManifest(language));

        QVERIFY(manifest.size() >= 8);
        QSet<QString> ids;
        // All ids are gathered first, so a navigation target can refer to a board listed later.
        for (const Json& entry : manifest) ids.insert(text(entry, "id"));
        const QRegularExpression written(script);
        int sharedKeyboardTiles = 0;
        for (const Json& entry : manifest) {
            QCOMPARE(text(entry, "owner_user_id"), FakeBackendSync::builtinRecipientId(language));
            QVERIFY(entry["deleted_at"].is_null());
            const Json row = awaitTask(ann.fetchBuiltinBoard(text(entry, "id")));
            // The program reads them as it reads any pulled board.
            const BoardEntity board = BoardEntity::fromJson(row["payload"]["board"]);
            QCOMPARE(board.id, text(entry, "id"));
            QVERIFY2(written.match(board.name).hasMatch(), qPrintable(board.name));
            QVERIFY(!row["payload"]["tiles"].empty());
            for (const Json& tileJson : row["payload"]["tiles"]) {
                const TileEntity tile = TileEntity::fromJson(tileJson);
                QCOMPARE(tile.boardId, board.id);
                QVERIFY2(written.match(tile.wordHebrew).hasMatch(), qPrintable(tile.wordHebrew));
                QCOMPARE(tile.imageSource, ImageSource::arasaac);
                QVERIFY2(tile.tovakaId, qPrintable(tile.wordHebrew));
                // canonicalTovakaId must give back the same id, so no built-in tile stores an
                // outdated or non-canonical one.
                QCOMPARE(canonicalTovakaId(idMap, tile.arasaacId, tile.tovakaId, tile.imagePath), tile.tovakaId);
                QVERIFY2(assets.exists(tovakaImageAssetKey(*tile.tovakaId)), qPrintable(tile.wordHebrew));
                if (tile.navigationBoardId == QLatin1String("builtin:keyboard")) {
                    ++sharedKeyboardTiles;
                } else if (tile.navigationBoardId) {
                    QVERIFY2(ids.contains(*tile.navigationBoardId), qPrintable(*tile.navigationBoardId));
                }
            }
        }
        QCOMPARE(sharedKeyboardTiles, keyboardTiles);
        QCOMPARE(apiStatus(ann.fetchBuiltinManifest("fr")), 422);
    }

    // A new account of the stand-in program starts with templates to make boards from: a template folder per language
    // holding its templates, each a board of catalog pictures with words in that language. Each account gets copies
    // under ids of its own (accounts share devices, and a board id names one board there), with the folders followed.
    // The tests' backend gives none unless asked.
    void newAccountsGetTheStarterTemplatesUnderIdsOfTheirOwn() {
        StandinSessions s;
        // Must be set before the first client call for each account, because templates are given
        // when an account is made.
        s.backend().sync().setGivesStarterTemplates(true);
        const FileAssetBundle assets(qEnvironmentVariable("TOVAKA_SOURCE_DIR"));
        const std::map<QString, QRegularExpression> scripts{
            {QStringLiteral("he"), QRegularExpression(QStringLiteral("\\p{Hebrew}"))},
            {QStringLiteral("ar"), QRegularExpression(QStringLiteral("\\p{Arabic}"))},
            {QStringLiteral("en"), QRegularExpression(QStringLiteral("\\A[A-Za-z' ]+\\z"))}};
        // Shared across both accounts, so board and tile ids must be unique across accounts, not
        // only within one.
        QSet<QString> seen;
        for (const QString& email : {kAnn, QStringLiteral("bob@example.org")}) {
            TovakaApiClient& client = s.as(email);
            const Json manifest = awaitTask(client.fetchSyncManifest());
            std::map<QString, BoardEntity> boards;
            std::map<QString, std::vector<TileEntity>> tiles;
            for (const Json& entry : manifest) {
                const QString id = text(entry, "id");
                QVERIFY2(!seen.contains(id), qPrintable(id));
                seen.insert(id);
                const Json row = awaitTask(client.fetchSyncBoard(id));
                QCOMPARE(text(row, "owner_user_id"), s.idOf(email));
                boards.emplace(id, BoardEntity::fromJson(row["payload"]["board"]));
                for (const Json& tile : row["payload"]["tiles"]) tiles[id].push_back(TileEntity::fromJson(tile));
            }
            std::map<QString, int> templatesPerFolder;
            for (const auto& [id, board] : boards) {
                QCOMPARE(board.id, id);
                QVERIFY(board.isTemplate);
                QVERIFY(!board.isLocked);
                // Folders have no tiles. Every other board must sit in a listed folder and have
                // tiles.
                if (board.isFolder) {
                    QVERIFY(tiles[id].empty());
                    continue;
                }
                QVERIFY2(board.folderId && boards.count(*board.folderId) && boards.at(*board.folderId).isFolder,
                         qPrintable(board.name));
                ++templatesPerFolder[*board.folderId];
                QVERIFY2(!tiles[id].empty(), qPrintable(board.name));
                // The folder's name is the language's own name; its templates are written in that language.
                const QString language = boards.at(*board.folderId).name == QStringLiteral("עברית")     ? "he"
                                         : boards.at(*board.folderId).name == QStringLiteral("العربية") ? "ar"
                                                                                                        : "en";
                const QRegularExpression& written = scripts.at(language);
                QVERIFY2(written.match(board.name).hasMatch(), qPrintable(board.name));
                for (const TileEntity& tile : tiles[id]) {
                    QCOMPARE(tile.boardId, id);
                    QVERIFY2(!seen.contains(tile.id), qPrintable(tile.id));
                    seen.insert(tile.id);
                    QVERIFY2(written.match(tile.wordHebrew).hasMatch(), qPrintable(tile.wordHebrew));
                    QVERIFY(!tile.navigationBoardId);
                    QVERIFY2(tile.tovakaId && assets.exists(tovakaImageAssetKey(*tile.tovakaId)),
                             qPrintable(tile.wordHebrew));
                }
            }
            // Exactly three folders hold templates, and each holds at least three.
            QCOMPARE(templatesPerFolder.size(), std::size_t(3));
            for (const auto& [folder, count] : templatesPerFolder)
                QVERIFY2(count >= 3, qPrintable(boards.at(folder).name));
        }

        // With the option off, a newly made account starts with an empty manifest.
        s.backend().sync().setGivesStarterTemplates(false);
        QVERIFY(awaitTask(s.as(QStringLiteral("cat@example.org")).fetchSyncManifest()).empty());
    }

    // Administrators see each language's built-in recipient as a patient marked is_builtin and can
    // push boards to it. Those boards appear, authored by the administrator, only in that
    // language's built-in manifest. A regular account lists no patients and gets 403 on the
    // built-in recipient's patient paths.
    void administratorsManageTheBuiltinBoards() {
        StandinSessions s;
        TovakaApiClient& admin = s.as("staff@example.org", "ADMIN");
        TovakaApiClient& ann = s.as(kAnn);
        const QString english = FakeBackendSync::builtinRecipientId("en");

        const Json patients = awaitTask(admin.listPatients());
        const Json row = entryWithId(patients, english, "recipient_id");
        QCOMPARE(row["is_builtin"], Json(true));
        QCOMPARE(text(row, "builtin_language"), QStringLiteral("en"));
        QVERIFY(awaitTask(ann.listPatients()).empty());

        const Json pushed =
            awaitTask(admin.pushPatientBoards(english, Json::array({syncItem("extra", "2030-01-01T00:00:00Z")})));
        QCOMPARE(statuses(pushed), QStringList{"created"});
        const Json entry = entryWithId(awaitTask(ann.fetchBuiltinManifest("en")), "extra");
        QCOMPARE(text(entry, "author_user_id"), s.idOf("staff@example.org"));
        QCOMPARE(text(awaitTask(ann.fetchBuiltinBoard("extra")), "id"), QStringLiteral("extra"));
        QVERIFY(entryWithId(awaitTask(ann.fetchBuiltinManifest("he")), "extra").is_null());

        QCOMPARE(apiStatus(ann.fetchPatientManifest(english)), 403);
        QCOMPARE(apiStatus(ann.pushPatientBoards(english, Json::array({syncItem("x", "2030-01-01T00:00:00Z")}))), 403);
    }

    void idsThatAreNotSafeAreRefused_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("id");
        // Ids with path parts, spaces, non-ASCII letters, dots, or a run of 129 characters.
        const QStringList badIds{"../x", "a/b", "a b", "é", "a.b", QString(129, QLatin1Char('a'))};
        const char* calls[] = {"board",         "builtin board", "media",           "controller",  "patient",
                               "patient board", "copy source",   "upload media id", "upload owner"};
        // Each of the nine calls is paired with each of the six ids, giving 54 rows. Row names use
        // the id's first eight characters to stay short.
        for (int call = 0; call < int(std::size(calls)); ++call) {
            for (const QString& id : badIds) {
                QTest::addRow("%s %s", calls[call], qPrintable(id.left(8))) << call << id;
            }
        }
    }

    // Sets up a controller link as in the remote-control fixture, so the patient-side calls reach
    // their id checks. Every call must answer 400, even for ids that would otherwise give 404 or
    // 403. The call number picks the endpoint, and a number outside 0–8 leaves status at 0 and
    // fails.
    void idsThatAreNotSafeAreRefused() {
        QFETCH(int, call);
        QFETCH(QString, id);
        StandinSessions s;
        TovakaApiClient& ann = s.as(kAnn);
        s.as("tess@example.org");
        awaitTask(s.as("pat@example.org").addController("tess@example.org"));
        TovakaApiClient& tess = s.as("tess@example.org");
        const QString patient = s.idOf("pat@example.org");

        int status = 0;
        switch (call) {
            case 0:
                status = apiStatus(ann.fetchSyncBoard(id));
                break;
            case 1:
                status = apiStatus(ann.fetchBuiltinBoard(id));
                break;
            case 2:
                status = apiStatus(ann.downloadMedia(id));
                break;
            case 3:
                status = apiStatus(ann.removeController(id));
                break;
            case 4:
                status = apiStatus(tess.fetchPatientManifest(id));
                break;
            case 5:
                status = apiStatus(tess.fetchPatientBoard(patient, id));
                break;
            case 6:
                status = apiStatus(tess.copyBoardsToPatient(patient, {id}));
                break;
            case 7:
                status = apiStatus(ann.uploadMedia("bytes", "image/png", id, std::nullopt));
                break;
            case 8:
                status = apiStatus(tess.uploadMedia("bytes", "image/png", "m1", id));
                break;
        }
        QCOMPARE(status, 400);
    }

    void aSecondStandinOnTheSameFileKnowsTheFirstOnesState() {
        QTemporaryDir dir;
        const QString file = dir.filePath("standin.sqlite");
        QString token;
        QString annId;
        {
            StandinSessions first(file);
            QVERIFY(first.backend().databaseError().isEmpty());
            TovakaApiClient& ann = first.as(kAnn);
            token = *ann.tokenStore().accessToken;
            annId = first.idOf(kAnn);
            awaitTask(ann.pushSyncBoards(Json::array({syncItem("b1", "2025-03-04T05:06:07.123456Z")})));
            first.as("tess@example.org");
            awaitTask(ann.addController("tess@example.org"));
            awaitTask(ann.uploadMedia("picture", "image/png", "m1", std::nullopt));
        }

        StandinSessions second(file);
        QVERIFY(second.backend().databaseError().isEmpty());
        // The account's credentials made it into the file.
        QVERIFY(second.backend().checkPassword(kAnn, "secret-1"));
        QNetworkAccessManager network;
        TovakaApiClient ann(&network, second.backend().origin());
        ann.tokenStore().accessToken = token;  // tokens signed by the first are still good
        // A fresh client with only the old token reaches the same account id.
        QCOMPARE(text(awaitTask(ann.me()), "id"), annId);
        const Json manifest = awaitTask(ann.fetchSyncManifest());
        QCOMPARE(manifest.size(), size_t(1));
        QCOMPARE(text(manifest[0], "client_updated_at"), QStringLiteral("2025-03-04T05:06:07.123456Z"));
        QCOMPARE(text(awaitTask(ann.listControllers())[0], "controller_email"), QStringLiteral("tess@example.org"));
        QCOMPARE(awaitTask(ann.downloadMedia("m1")).bytes, QByteArray("picture"));
        QVERIFY(!awaitTask(ann.fetchBuiltinManifest("he")).empty());
        // New accounts do not take the ids of the old ones.
        QVERIFY(second.backend().addAccount("new@example.org", "secret-1") != annId);
    }

    // A file of 4096 'x' bytes is not SQLite, so the backend must report an error instead of
    // running silently without one.
    void aFileThatIsNotADatabaseIsReported() {
        QTemporaryDir dir;
        QFile file(dir.filePath("notes.sqlite"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();

        FakeBackend backend(file.fileName());

        QVERIFY(!backend.databaseError().isEmpty());
    }

    // Skipped when the program binary is missing. The program is started twice on the same file,
    // and the first run is killed and waited for before the second starts. Unlike the tests'
    // backend, this program gives starter templates, so the manifest must hold the pushed board
    // plus every template board.
    void theStandinProgramKeepsItsStateInTheGivenFile() {
        QTemporaryDir dir;
        const QString program = qEnvironmentVariable("TOVAKA_TEST_BIN_DIR") + QStringLiteral("/backend_standin");
        if (!QFile::exists(program)) QSKIP("the stand-in program is not built");
        const QString file = dir.filePath("standin.sqlite");
        QNetworkAccessManager network;
        QProcess first;
        QProcess second;

        QString origin = startStandin(program, file, &first);
        QVERIFY(!origin.isEmpty());
        {
            TovakaApiClient client(&network, origin);
            awaitTask(client.registerAccount(kAnn, "secret-1"));
            awaitTask(client.login(kAnn, "secret-1"));
            awaitTask(client.pushSyncBoards(Json::array({syncItem("b1", "2025-01-01T00:00:00Z")})));
        }
        first.kill();
        first.waitForFinished();

        origin = startStandin(program, file, &second);
        QVERIFY(!origin.isEmpty());
        TovakaApiClient client(&network, origin);
        awaitTask(client.login(kAnn, "secret-1"));
        // The board pushed before, beside the starter templates the account got when it was made.
        QStringList ids;
        for (const Json& entry : awaitTask(client.fetchSyncManifest())) ids << text(entry, "id");
        QVERIFY(ids.contains(QStringLiteral("b1")));
        // If the templates file cannot be read, the expected count is -1 and the comparison fails.
        QCOMPARE(ids.size(), 1 + starterTemplateBoards());
        second.kill();
        second.waitForFinished();
    }

private:
    // How many boards the starter templates hold, folders included.
    static int starterTemplateBoards() {
        QFile file(qEnvironmentVariable("TOVAKA_SOURCE_DIR") +
                   QStringLiteral("/tools/starter_boards/boards/templates.json"));
        if (!file.open(QIODevice::ReadOnly)) return -1;
        // With exceptions turned off, a parse error yields a discarded value that is not an array,
        // so the count falls back to -1.
        const Json items = Json::parse(file.readAll().toStdString(), nullptr, false);
        return items.is_array() ? int(items.size()) : -1;
    }

    // Starts the program on a free port and gives its origin; empty when it did not start.
    static QString startStandin(const QString& program, const QString& file, QProcess* process) {
        // Port 0 lets the system pick a free port. The program is expected to print the port it
        // got as its first line of output.
        process->start(program, {"--port", "0", "--db", file});
        // Waits up to ten seconds for that line.
        if (!process->waitForReadyRead(10000)) return {};
        const QString port = QString::fromLatin1(process->readLine()).trimmed();
        return port.isEmpty() ? QString() : QStringLiteral("http://127.0.0.1:") + port;
    }
};

// Generates main(), which runs each private slot, and each _data row, as a separate test.
QTEST_MAIN(TestFakeBackendSync)
#include "test_fake_backend_sync.moc"
