// Board sync end to end: several installations of the program, each with its own database file, media folder,
// preferences and session, signed in to accounts of one backend stand-in and syncing through it over HTTP.

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUuid>
#include <QtTest>
#include <map>
#include <memory>
#include <utility>

#include "data/providers/board_sync_providers.h"
#include "data/services/board_sync_local_only.h"
#include "support/await_task.h"
#include "support/fake_backend_media.h"
#include "support/fake_backend_sync.h"
#include "support/fake_clock.h"
#include "support/sync_device_fixture.h"

using namespace tovaka;
using namespace tovaka::test;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kAnn = QStringLiteral("ann@example.org");
const QString kTess = QStringLiteral("tess@example.org");
const QString kTom = QStringLiteral("tom@example.org");
const QString kPat = QStringLiteral("pat@example.org");
const QString kPia = QStringLiteral("pia@example.org");
const QString kSam = QStringLiteral("sam@example.org");
const QString kPushPath = QStringLiteral("/api/sync/boards");

template <typename T>
T awaited(QCoro::Task<T>&& task) {
    return awaitTaskWithin(std::move(task), SyncDevice::kWait);
}

// The stand-in, the time every device and the stand-in share, and the devices. Time moves only when a test moves
// it, so that each edit is later than the one before (local times are whole seconds).
struct World {
    FakeClock clock{Timestamp::fromSecondsSinceEpoch(1735725600)};
    FakeBackend backend{[this] { return clock.now().secondsSinceEpoch(); }};
    std::vector<std::unique_ptr<SyncDevice>> devices;

    SyncDevice& device(const QString& email, std::chrono::milliseconds pushDebounce = SyncDevice::kShortDebounce) {
        devices.push_back(std::make_unique<SyncDevice>(backend, clock, email, pushDebounce));
        devices.back()->open();
        return *devices.back();
    }

    void later() { clock.advanceSeconds(7); }

    std::optional<Json> cloudCopy(const QString& ownerId, const QString& boardId) {
        return backend.sync().boardRow(ownerId, boardId);
    }
};

// What a user sees of a board: its name and its live tiles (id, word, cell) in order.
QStringList contentOf(SyncDevice& device, const QString& boardId) {
    const BoardPtr board = device.liveBoard(boardId);
    if (!board) return {QStringLiteral("(no live board)")};
    QStringList lines{board->name};
    for (const TileEntity& tile : device.tiles(boardId)) {
        lines << QStringLiteral("%1 %2 %3,%4").arg(tile.id, tile.wordHebrew).arg(tile.gridColumn).arg(tile.gridRow);
    }
    return lines;
}

QString nameOf(SyncDevice& device, const QString& boardId) {
    const BoardPtr board = device.liveBoard(boardId);
    return board ? board->name : QStringLiteral("(no live board)");
}

QStringList wordsOf(SyncDevice& device, const QString& boardId) {
    QStringList words;
    for (const TileEntity& tile : device.tiles(boardId)) words << tile.wordHebrew;
    return words;
}

QStringList idsOf(const BoardList& boards) {
    QStringList ids;
    for (const BoardPtr& board : boards) ids << board->id;
    ids.sort();
    return ids;
}

// How a device holds a board: its own fields, its kind and owner, its stamps and its live tiles.
QStringList heldAs(SyncDevice& device, const QString& boardId) {
    const BoardPtr board = device.board(boardId);
    if (!board) return {QStringLiteral("(no row)")};
    QStringList lines{
        board->name,
        board->remoteRole.value_or(QStringLiteral("own")),
        board->remoteCounterpartUserId.value_or(QStringLiteral("-")),
        board->accountUserId.value_or(QStringLiteral("-")),
        board->deletedAt ? QStringLiteral("deleted") : QStringLiteral("live"),
        board->syncMode == BoardSyncMode::localOnly ? QStringLiteral("local-only") : QStringLiteral("synced"),
        board->updatedAt.toIso8601(),
        board->lastSyncedAt ? board->lastSyncedAt->toIso8601() : QStringLiteral("never synced")};
    for (const TileEntity& tile : device.tiles(boardId)) lines << tile.id + QLatin1Char(' ') + tile.wordHebrew;
    return lines;
}

// A board as a client pushes it: one word tile per word, changed (and, when `deleted`, deleted) at `now`.
Json pushedBoard(const QString& boardId, const QString& name, const QStringList& words, Timestamp now,
                 bool deleted = false) {
    const BoardEntity board{.id = boardId, .name = name, .createdAt = now, .updatedAt = now};
    Json tiles = Json::array();
    for (qsizetype i = 0; i < words.size(); ++i) {
        TileEntity tile{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                        .boardId = boardId,
                        .wordHebrew = words[i],
                        .wordCategory = WordCategory::noun,
                        .createdAt = now,
                        .updatedAt = now};
        tile.gridColumn = int(i);
        tile.sortOrder = int(i);
        tiles.push_back(tile.toJson());
    }
    const Json at = now.toUtc().toIso8601Std();
    return Json{{"id", boardId.toStdString()},
                {"name", name.toStdString()},
                {"payload", Json{{"board", board.toSyncJson()}, {"tiles", std::move(tiles)}}},
                {"schema_version", 4},
                {"client_updated_at", at},
                {"deleted_at", deleted ? at : Json()},
                {"sort_order", 0}};
}

// A row put straight into the stand-in's store for `ownerId`: listed as `entryId`, while its payload is the board
// `carriedId`. No client can push that; a backend that does not check would hand it out.
void putRowCarrying(FakeBackend& backend, Timestamp now, const QString& ownerId, const QString& entryId,
                    const QString& carriedId) {
    const Json item = pushedBoard(carriedId, QStringLiteral("Replaced name"), {QStringLiteral("replaced")}, now);
    FakeBackendStore::Board row;
    row.ownerId = ownerId;
    row.id = entryId;
    row.name = QStringLiteral("Replaced name");
    row.payload = QByteArray::fromStdString(item["payload"].dump());
    row.updatedUs = backend.nowMicroseconds();
    backend.store().putBoard(row);
}

QString text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Json bodyOf(const FakeHttpRequest& request) { return Json::parse(request.body.toStdString(), nullptr, false); }

// The recipient id under which the therapist's device sees the patient.
QString patientIdSeenBy(SyncDevice& therapist, const QString& patientEmail) {
    for (const Json& row : awaited(therapist.api().listPatients())) {
        if (text(row, "recipient_email") == patientEmail) return text(row, "recipient_id");
    }
    return QString();
}

// The live built-in boards the stand-in offers in a language.
QStringList starterIds(FakeBackend& backend, const QString& language) {
    QStringList ids;
    for (const Json& entry : backend.sync().manifest(FakeBackendSync::builtinRecipientId(language), true)) {
        if (entry["deleted_at"].is_null()) ids << text(entry, "id");
    }
    ids.sort();
    return ids;
}

// An address where nothing listens: the backend as a device without a connection meets it.
QString unreachableOrigin() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return QStringLiteral("http://127.0.0.1:9");
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QByteArray pngBytes() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(0x336699);
    image.setPixel(3, 2, 0xffcc00);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A short mono 16-bit WAV recording.
QByteArray wavBytes() {
    QByteArray samples;
    for (int i = 0; i < 64; ++i) samples.append(char(i * 3)).append(char(i % 7));
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(16000) + le32(32000) +
           le16(2) + le16(16) + "data" + le32(samples.size()) + samples;
}

QCoro::Task<> noteWhenDone(QCoro::Task<> task, QStringList* events, QString label) {
    co_await task;
    events->append(label);
}

// A board that another account pushed with tiles naming files of its own choosing: each tile gets `reference` as
// its custom picture and as its recording. Its own time is a second after the time it was pushed, as a
// device whose clock is ahead would send it, so a device that stores it finds it changed and pushes it back.
Json boardNaming(const QString& boardId, const QStringList& words, const QStringList& references, Timestamp now) {
    const Timestamp later = Timestamp::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() + 1'000'000);
    BoardEntity board{.id = boardId, .name = QStringLiteral("Pat's board"), .createdAt = now, .updatedAt = later};
    Json tiles = Json::array();
    for (qsizetype i = 0; i < words.size(); ++i) {
        TileEntity tile{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                        .boardId = boardId,
                        .wordHebrew = words[i],
                        .wordCategory = WordCategory::noun,
                        .createdAt = now,
                        .updatedAt = later};
        tile.imageSource = ImageSource::custom;
        tile.imagePath = references[i];
        tile.soundSource = SoundSource::recorded;
        tile.soundPath = references[i];
        tile.gridColumn = int(i % 4);
        tile.gridRow = int(i / 4);
        tile.sortOrder = int(i);
        tiles.push_back(tile.toJson());
    }
    return Json{{"id", boardId.toStdString()},
                {"name", board.name.toStdString()},
                {"payload", Json{{"board", board.toSyncJson()}, {"tiles", std::move(tiles)}}},
                {"schema_version", 4},
                {"client_updated_at", now.toUtc().toIso8601Std()},
                {"deleted_at", nullptr},
                {"sort_order", 0}};
}

}  // namespace

class TestTwoDeviceSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Israel's winter offset without daylight saving: local times and their UTC forms differ.
        qputenv("TZ", "EET-2");
        tzset();
    }

    void editsOnOneDeviceReachTheOther() {
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QString id = a.createBoard(QStringLiteral("Fruit")).id;
        a.addTile(id, QStringLiteral("apple"));
        const TileEntity banana = a.addTile(id, QStringLiteral("banana"));
        const TileEntity cherry = a.addTile(id, QStringLiteral("cherry"));
        QCOMPARE(a.syncAll().pushed, 1);

        b.syncAll();
        QCOMPARE(contentOf(b, id), contentOf(a, id));

        w.later();
        b.renameBoard(id, QStringLiteral("Fruit and more"));
        b.setTileWord(banana.id, QStringLiteral("pear"));
        b.addTile(id, QStringLiteral("grape"));
        b.deleteTile(cherry.id);
        QCOMPARE(b.syncAll().pushed, 1);
        a.syncAll();

        QCOMPARE(contentOf(a, id), contentOf(b, id));
        QCOMPARE(nameOf(a, id), QStringLiteral("Fruit and more"));
        QCOMPARE(wordsOf(a, id), (QStringList{"apple", "pear", "grape"}));
        // Once in step, neither device sends the board again.
        const qsizetype pushesA = a.requests("POST", kPushPath).size();
        const qsizetype pushesB = b.requests("POST", kPushPath).size();
        a.syncAll();
        b.syncAll();
        QCOMPARE(a.requests("POST", kPushPath).size(), pushesA);
        QCOMPARE(b.requests("POST", kPushPath).size(), pushesB);
    }

    void theLaterEditWinsOnBothDevices_data() {
        QTest::addColumn<bool>("laterSyncsFirst");
        QTest::newRow("the earlier edit reaches the backend first") << false;
        QTest::newRow("the later edit reaches the backend first") << true;
    }

    void theLaterEditWinsOnBothDevices() {
        QFETCH(bool, laterSyncsFirst);
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QString id = a.createBoard(QStringLiteral("Greetings")).id;
        const TileEntity tile = a.addTile(id, QStringLiteral("hello"));
        a.syncAll();
        b.syncAll();

        w.later();
        b.renameBoard(id, QStringLiteral("B's name"));
        b.setTileWord(tile.id, QStringLiteral("hi"));
        w.later();
        a.renameBoard(id, QStringLiteral("A's name"));
        a.setTileWord(tile.id, QStringLiteral("good day"));
        SyncDevice& first = laterSyncsFirst ? a : b;
        SyncDevice& second = laterSyncsFirst ? b : a;
        first.syncAll();
        second.syncAll();
        first.syncAll();

        for (SyncDevice* device : {&a, &b}) {
            QCOMPARE(nameOf(*device, id), QStringLiteral("A's name"));
            QCOMPARE(wordsOf(*device, id), QStringList{"good day"});
        }
        const std::optional<Json> cloud = w.cloudCopy(a.userId(), id);
        QVERIFY(cloud);
        QCOMPARE(text((*cloud)["payload"]["board"], "name"), QStringLiteral("A's name"));
    }

    void aBoardDeletedOnOneDeviceGoesOnTheOther() {
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QString id = a.createBoard(QStringLiteral("Old board")).id;
        a.addTile(id, QStringLiteral("one"));
        a.addTile(id, QStringLiteral("two"));
        const QString kept = a.createBoard(QStringLiteral("Kept")).id;
        a.syncAll();
        b.syncAll();
        QVERIFY(b.liveBoard(id));

        w.later();
        a.deleteBoard(id);
        a.syncAll();
        QCOMPARE(b.syncAll().tombstoned, 1);

        QVERIFY(!b.liveBoard(id));
        const BoardPtr gone = b.board(id);
        QVERIFY(gone && gone->deletedAt);
        QVERIFY(!idsOf(awaited(b.boards().getAllBoards())).contains(id));
        QVERIFY(b.liveBoard(kept));
        // The tiles go with their board as on the device that deleted it: kept in the table, unreachable.
        QCOMPARE(contentOf(b, id), contentOf(a, id));
        QCOMPARE(b.tiles(id).size(), a.tiles(id).size());
        // The deletion is in step: it does not bounce back from the device that received it.
        b.syncAll();
        QVERIFY(b.requests("POST", kPushPath).isEmpty());
    }

    void boardsFromTwoTherapistsArriveInTwoGroups() {
        World w;
        SyncDevice& patient = w.device(kPat);
        std::map<QString, SyncDevice*> therapists{{kTess, &w.device(kTess)}, {kTom, &w.device(kTom)}};
        for (const auto& [email, therapist] : therapists) awaited(patient.api().addController(email));

        std::map<QString, QString> sent;  // therapist e-mail → source board id
        for (const auto& [email, therapist] : therapists) {
            const QString id = therapist->createBoard(QStringLiteral("From ") + email).id;
            therapist->addTile(id, QStringLiteral("hello"));
            const QList<PropagationPatient> patients{{kPat, patientIdSeenBy(*therapist, kPat)}};
            const PropagationOutcome outcome = awaited(therapist->sync().propagateBoards({id}, {}, patients));
            QCOMPARE(outcome.failed, 0);
            sent[email] = id;
        }
        patient.syncAll();

        const BoardList received = patient.receivedBoards();
        QCOMPARE(received.size(), size_t(2));
        for (const BoardPtr& board : received) {
            const QString email = board->remoteCounterpartEmail.value_or(QString());
            QVERIFY2(therapists.contains(email), qPrintable(email));
            QCOMPARE(board->remoteCounterpartUserId, std::optional<QString>(therapists[email]->userId()));
            QCOMPARE(board->name, QStringLiteral("From ") + email);
            QVERIFY(board->id != sent[email]);
            QCOMPARE(wordsOf(patient, board->id), QStringList{"hello"});
        }

        ControllersState controllers(patient.auth(), patient.api());
        ReceivedBoardsState state(patient.boards(), patient.auth(), controllers);
        QTRY_VERIFY_WITH_TIMEOUT(controllers.isLoaded() && state.isLoaded() && state.groups().size() == 2, 30000);
        for (const ReceivedBoardsState::Group& group : state.groups()) {
            const auto therapist = std::find_if(therapists.begin(), therapists.end(), [&](const auto& entry) {
                return entry.second->userId() == group.controllerUserId;
            });
            QVERIFY(therapist != therapists.end());
            QCOMPARE(group.boards.size(), size_t(1));
            QCOMPARE(group.boards.front()->name, QStringLiteral("From ") + therapist->first);
            QCOMPARE(state.controllerEmails().value(group.controllerUserId), therapist->first);
        }
    }

    void picturesAndRecordingsTravelWithTheirBoard() {
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QByteArray picture = pngBytes();
        const QByteArray recording = wavBytes();
        const QString spokenText = QStringLiteral("בוקר טוב לכולם!");
        const QString id = a.createBoard(QStringLiteral("Media")).id;
        const QString picturePath = a.saveMediaFile(QStringLiteral("media/images/cat-photo.png"), picture);
        const QString soundPath = a.saveMediaFile(QStringLiteral("media/audio/hello-take-1.wav"), recording);
        const TileEntity withPicture =
            a.addTile(id, QStringLiteral("cat"), {.imageSource = ImageSource::custom, .imagePath = picturePath});
        const TileEntity withRecording =
            a.addTile(id, QStringLiteral("hello"), {.soundSource = SoundSource::recorded, .soundPath = soundPath});
        const TileEntity withText =
            a.addTile(id, QStringLiteral("morning"), {.soundSource = SoundSource::custom, .soundPath = spokenText});

        a.syncAll();
        b.syncAll();

        // The backend holds the files as media and the tiles refer to them by id.
        const std::optional<Json> cloud = w.cloudCopy(a.userId(), id);
        QVERIFY(cloud);
        std::map<QString, Json> cloudTiles;
        for (const Json& tile : (*cloud)["payload"]["tiles"]) cloudTiles.emplace(text(tile, "id"), tile);
        const QString pictureRef = text(cloudTiles[withPicture.id], "imagePath");
        const QString soundRef = text(cloudTiles[withRecording.id], "soundPath");
        const QRegularExpression remote(QStringLiteral("^remote-media://([A-Za-z0-9_-]+)$"));
        QVERIFY2(remote.match(pictureRef).hasMatch(), qPrintable(pictureRef));
        QVERIFY2(remote.match(soundRef).hasMatch(), qPrintable(soundRef));
        QCOMPARE(text(cloudTiles[withText.id], "soundPath"), spokenText);

        std::map<QString, TileEntity> arrived;
        for (const TileEntity& tile : b.tiles(id)) arrived.emplace(tile.id, tile);
        QCOMPARE(arrived.size(), size_t(3));
        const TileEntity& pictureTile = arrived.at(withPicture.id);
        QCOMPARE(pictureTile.imageSource, ImageSource::custom);
        QCOMPARE(pictureTile.imagePath, "media/images/remote-" + remote.match(pictureRef).captured(1) + ".png");
        QCOMPARE(b.readMediaFile(pictureTile.imagePath), std::optional<QByteArray>(picture));
        const TileEntity& recordingTile = arrived.at(withRecording.id);
        QCOMPARE(recordingTile.soundSource, SoundSource::recorded);
        const QString arrivedSound = recordingTile.soundPath.value_or(QString());
        QCOMPARE(arrivedSound, "media/audio/remote-" + remote.match(soundRef).captured(1) + ".wav");
        QCOMPARE(b.readMediaFile(arrivedSound), std::optional<QByteArray>(recording));
        const TileEntity& textTile = arrived.at(withText.id);
        QCOMPARE(textTile.soundSource, SoundSource::custom);
        QCOMPARE(textTile.soundPath, std::optional<QString>(spokenText));

        // The device that took them keeps its own files.
        std::map<QString, TileEntity> own;
        for (const TileEntity& tile : a.tiles(id)) own.emplace(tile.id, tile);
        QCOMPARE(own.at(withPicture.id).imagePath, picturePath);
        QCOMPARE(own.at(withRecording.id).soundPath, std::optional<QString>(soundPath));
    }

    // The ids under which pictures were uploaded outlive a restart of the program: pushed again, a picture keeps
    // its id, and the other device neither fetches it again nor ends up with a second copy of the file.
    void aRestartKeepsTheIdsOfUploadedMedia() {
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QString id = a.createBoard(QStringLiteral("Pets")).id;
        const QString picture = a.saveMediaFile(QStringLiteral("media/images/dog.png"), pngBytes());
        a.addTile(id, QStringLiteral("dog"), {.imageSource = ImageSource::custom, .imagePath = picture});
        a.syncAll();
        b.syncAll();
        QCOMPARE(b.tiles(id).size(), size_t(1));
        const QString arrived = b.tiles(id).front().imagePath;
        auto downloadsOf = [](SyncDevice& device) {
            qsizetype count = 0;
            for (const FakeHttpRequest& request : device.requests()) {
                if (request.method == "GET" && request.path().startsWith("/api/sync/media/")) ++count;
            }
            return count;
        };
        QCOMPARE(downloadsOf(b), 1);

        a.close();
        a.open();
        w.later();
        a.renameBoard(id, QStringLiteral("My pets"));
        a.syncAll();
        b.syncAll();

        QCOMPARE(nameOf(b, id), QStringLiteral("My pets"));
        QCOMPARE(b.tiles(id).size(), size_t(1));
        QCOMPARE(b.tiles(id).front().imagePath, arrived);
        QCOMPARE(downloadsOf(b), 1);
    }

    // The real quiet time: a burst of changes to one board is one request.
    void threePushesWithinTheQuietTimeMakeOneRequest() {
        World w;
        SyncDevice& a = w.device(kAnn, 2000ms);
        const QString id = a.createBoard(QStringLiteral("Busy board")).id;
        a.addTile(id, QStringLiteral("one"));
        QStringList events;
        QObject::connect(&w.backend.server(), &FakeHttpServer::requestReceived, &w.backend,
                         [&events](const FakeHttpRequest& request) {
                             if (request.method == "POST" && request.path() == kPushPath) events << "push request";
                         });

        auto first = noteWhenDone(a.sync().pushBoard(id), &events, QStringLiteral("first caller released"));
        auto second = noteWhenDone(a.sync().pushBoard(id), &events, QStringLiteral("second caller released"));
        auto third = noteWhenDone(a.sync().pushBoard(id), &events, QStringLiteral("third caller released"));
        awaited(std::move(third));

        QCOMPARE(events, (QStringList{"first caller released", "second caller released", "push request",
                                      "third caller released"}));
        const QList<FakeHttpRequest> pushes = a.requests("POST", kPushPath);
        QCOMPARE(pushes.size(), 1);
        const Json items = bodyOf(pushes.front());
        QCOMPARE(items.size(), size_t(1));
        QCOMPARE(text(items[0], "id"), id);
        QVERIFY(a.board(id)->lastSyncedAt);
        QVERIFY(w.cloudCopy(a.userId(), id));
    }

    void aFullSyncSendsBoardsInBatchesOfTen() {
        World w;
        SyncDevice& a = w.device(kAnn);
        QStringList created;
        for (int i = 0; i < 23; ++i) created << a.createBoard(QStringLiteral("Board %1").arg(i)).id;
        created.sort();

        QCOMPARE(a.syncAll().pushed, 23);

        QList<int> batchSizes;
        QStringList sent;
        for (const FakeHttpRequest& request : a.requests("POST", kPushPath)) {
            const Json items = bodyOf(request);
            batchSizes << int(items.size());
            for (const Json& item : items) sent << text(item, "id");
        }
        sent.sort();
        QCOMPARE(batchSizes, (QList<int>{10, 10, 3}));
        QCOMPARE(sent, created);
        QCOMPARE(w.backend.sync().manifest(a.userId(), false).size(), size_t(23));
        // All of them are in step now.
        a.syncAll();
        QCOMPARE(a.requests("POST", kPushPath).size(), 3);
    }

    // The backend has stored a board and its answer is on the way back when the user changes the board again,
    // within the second in which the push read it. That change is not taken as sent: the board keeps the mark of
    // its cloud copy and stays to be sent, and the next sync sends it, so that the other device gets it too.
    void aChangeMadeWhileItsPushIsOnTheWayIsSentNext_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("no change") << QString();
        QTest::newRow("a tile's word") << "word";
        QTest::newRow("the board's name") << "name";
        QTest::newRow("a new tile") << "tile";
    }

    void aChangeMadeWhileItsPushIsOnTheWayIsSentNext() {
        QFETCH(QString, change);
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QString id = a.createBoard(QStringLiteral("Snacks")).id;
        const TileEntity apple = a.addTile(id, QStringLiteral("apple"));
        a.syncAll();
        w.later();
        a.renameBoard(id, QStringLiteral("Snacks and drinks"));

        const QString path = QStringLiteral("/sync/boards");
        w.backend.holdReplies(path);
        auto pushing = a.sync().pushBoard(id);
        QTRY_COMPARE_WITH_TIMEOUT(w.backend.heldReplyCount(), 1, 30000);
        w.backend.stopHoldingReplies(path);
        if (change == "word") a.setTileWord(apple.id, QStringLiteral("pear"));
        if (change == "name") a.renameBoard(id, QStringLiteral("Drinks"));
        if (change == "tile") a.addTile(id, QStringLiteral("juice"));
        const QStringList edited = contentOf(a, id);
        w.backend.releaseHeldReplies();
        awaited(std::move(pushing));

        // The push reached the backend in every case: the board has a cloud copy.
        QVERIFY(a.board(id)->lastSyncedAt);
        const bool dirty = idsOf(awaited(a.boards().getDirtySyncableBoards(a.userId()))).contains(id);
        QCOMPARE(dirty, !change.isEmpty());
        w.later();
        const qsizetype pushesBefore = a.requests("POST", kPushPath).size();
        QCOMPARE(a.syncAll().pushed, change.isEmpty() ? 0 : 1);
        QCOMPARE(a.requests("POST", kPushPath).size(), pushesBefore + (change.isEmpty() ? 0 : 1));
        QVERIFY(!idsOf(awaited(a.boards().getDirtySyncableBoards(a.userId()))).contains(id));
        b.syncAll();
        QCOMPARE(contentOf(a, id), edited);
        QCOMPARE(contentOf(b, id), edited);
    }

    void builtInBoardsFollowTheLanguage() {
        World w;
        SyncDevice& a = w.device(kAnn);
        const QStringList hebrew = starterIds(w.backend, QStringLiteral("he"));
        const QStringList arabic = starterIds(w.backend, QStringLiteral("ar"));
        QVERIFY(!hebrew.isEmpty() && !arabic.isEmpty());

        awaited(a.sync().syncBuiltinBoards());
        QCOMPARE(idsOf(a.builtinMirrors()), hebrew);

        a.setLanguage(AppLanguage::ar);
        awaited(a.sync().onBuiltinLanguageChanged());

        QCOMPARE(idsOf(a.builtinMirrors()), arabic);
        for (const QString& id : hebrew) QVERIFY2(!a.liveBoard(id), qPrintable(id));
        for (const QString& id : arabic) {
            const std::optional<Json> offered =
                w.backend.sync().boardRow(FakeBackendSync::builtinRecipientId("ar"), id);
            QVERIFY(offered);
            QCOMPARE(a.tiles(id).size(), (*offered)["payload"]["tiles"].size());
        }
    }

    // Think of the patient as hostile: a board of the patient (live, or deleted) carries the id of a board that the
    // therapist's device holds as something else: one of her own boards, her copy of another patient's board, a
    // built-in board. Her sync of the patient's workspace leaves that board and its tiles as they were and counts
    // the entry failed; her next full sync leaves them as they are too.
    void aPatientsBoardNeverTakesAnotherBoardOfTheTherapist_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("deleted");
        for (const QString held : {"own", "another patient's", "built-in"}) {
            QTest::newRow(qPrintable(held + QStringLiteral(" board, live entry"))) << held << false;
            QTest::newRow(qPrintable(held + QStringLiteral(" board, deleted entry"))) << held << true;
        }
    }

    void aPatientsBoardNeverTakesAnotherBoardOfTheTherapist() {
        QFETCH(QString, held);
        QFETCH(bool, deleted);
        World w;
        SyncDevice& tess = w.device(kTess);
        SyncDevice& pat = w.device(kPat);
        SyncDevice& pia = w.device(kPia);
        awaited(pat.api().addController(kTess));
        awaited(pia.api().addController(kTess));
        QString id;
        if (held == "own") {
            id = tess.createBoard(QStringLiteral("Tess's board")).id;
            tess.addTile(id, QStringLiteral("hello"));
            tess.addTile(id, QStringLiteral("thanks"));
            tess.syncAll();
        } else if (held == "another patient's") {
            id = pia.createBoard(QStringLiteral("Pia's board")).id;
            pia.addTile(id, QStringLiteral("doll"));
            pia.syncAll();
            tess.syncWorkspace(patientIdSeenBy(tess, kPia));
        } else {
            tess.syncAll();
            const BoardList builtins = tess.builtinMirrors();
            QVERIFY(!builtins.empty());
            id = builtins.front()->id;
        }
        QVERIFY(!tess.tiles(id).empty());
        const QStringList before = heldAs(tess, id);

        // Later than the therapist's copy, so that it would pass for the newer one.
        w.later();
        const Json live = pushedBoard(id, QStringLiteral("Patient's content"), {QStringLiteral("mine")}, w.clock.now());
        QCOMPARE(text(awaited(pat.api().pushSyncBoards(Json::array({live})))[0], "status"), QStringLiteral("created"));
        if (deleted) {
            w.later();
            const Json gone =
                pushedBoard(id, QStringLiteral("Patient's content"), {QStringLiteral("mine")}, w.clock.now(), true);
            QCOMPARE(text(awaited(pat.api().pushSyncBoards(Json::array({gone})))[0], "status"),
                     QStringLiteral("deleted"));
        }

        QCOMPARE(tess.syncWorkspace(patientIdSeenBy(tess, kPat)), (SyncReport{.failed = 1}));
        QCOMPARE(heldAs(tess, id), before);

        w.later();
        tess.syncAll();
        QCOMPARE(heldAs(tess, id), before);
    }

    // A board row is the board its entry names. A row listed as one board whose payload carries the id of another
    // (a board kept on this device only, or one of the therapist's own) is refused on every way boards come in:
    // her own boards, a patient's workspace, the built-in boards. The board it names stays as it was, and nothing
    // is stored under the entry's id.
    void aBoardRowIsTheBoardItsEntryNames_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("localOnly");
        for (const QString way : {"own boards", "workspace", "built-in boards"}) {
            QTest::newRow(qPrintable(way + QStringLiteral(", naming a local-only board"))) << way << true;
            QTest::newRow(qPrintable(way + QStringLiteral(", naming an own board"))) << way << false;
        }
    }

    void aBoardRowIsTheBoardItsEntryNames() {
        QFETCH(QString, way);
        QFETCH(bool, localOnly);
        World w;
        SyncDevice& tess = w.device(kTess);
        SyncDevice& pat = w.device(kPat);
        awaited(pat.api().addController(kTess));
        const QString target = tess.createBoard(QStringLiteral("Photos of Noa")).id;
        tess.addTile(target, QStringLiteral("Noa"));
        if (localOnly) awaited(tess.localOnly().setBoardSyncMode(target, BoardSyncMode::localOnly));
        tess.syncAll();
        const QStringList before = heldAs(tess, target);

        w.later();
        const QString entry = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString patId = patientIdSeenBy(tess, kPat);
        QString owner = FakeBackendSync::builtinRecipientId(QStringLiteral("he"));
        if (way == "own boards") owner = tess.userId();
        if (way == "workspace") owner = patId;
        putRowCarrying(w.backend, w.clock.now(), owner, entry, target);

        SyncReport report;
        if (way == "own boards") report = tess.syncAll();
        if (way == "workspace") report = tess.syncWorkspace(patId);
        if (way == "built-in boards") report = awaited(tess.sync().syncBuiltinBoards());

        QCOMPARE(report.failed, 1);
        QCOMPARE(report.pulled, 0);
        QCOMPARE(heldAs(tess, target), before);
        QVERIFY(!tess.board(entry));
    }

    void aWorkspaceSyncTouchesOnlyItsPatient() {
        World w;
        SyncDevice& tess = w.device(kTess);
        SyncDevice& pat = w.device(kPat);
        SyncDevice& pia = w.device(kPia);
        awaited(pat.api().addController(kTess));
        awaited(pia.api().addController(kTess));
        const QString patBoard = pat.createBoard(QStringLiteral("Pat's board")).id;
        const TileEntity ball = pat.addTile(patBoard, QStringLiteral("ball"));
        pat.syncAll();
        const QString piaBoard = pia.createBoard(QStringLiteral("Pia's board")).id;
        pia.addTile(piaBoard, QStringLiteral("doll"));
        pia.syncAll();
        const QString patId = patientIdSeenBy(tess, kPat);
        const QString piaId = patientIdSeenBy(tess, kPia);
        tess.syncWorkspace(patId);
        tess.syncWorkspace(piaId);
        const BoardPtr patMirror = tess.board(patBoard);
        const BoardPtr piaMirror = tess.board(piaBoard);
        QVERIFY(patMirror && piaMirror);
        QCOMPARE(patMirror->remoteRole, std::optional<QString>("managed"));
        QCOMPARE(patMirror->remoteCounterpartUserId, std::optional<QString>(patId));
        QCOMPARE(piaMirror->remoteCounterpartUserId, std::optional<QString>(piaId));

        w.later();
        tess.renameBoard(patBoard, QStringLiteral("Pat's board, by Tess"));
        tess.setTileWord(ball.id, QStringLiteral("red ball"));
        const qsizetype before = w.backend.server().requestCount();
        QCOMPARE(tess.syncWorkspace(patId).pushed, 1);

        for (const FakeHttpRequest& request : w.backend.server().requests().mid(before)) {
            QVERIFY2(!request.target.contains(piaId), qPrintable(request.target));
        }
        const BoardPtr piaMirrorAfter = tess.board(piaBoard);
        QVERIFY(piaMirrorAfter && !piaMirrorAfter->deletedAt);
        QCOMPARE(piaMirrorAfter->updatedAt, piaMirror->updatedAt);
        QCOMPARE(piaMirrorAfter->lastSyncedAt, piaMirror->lastSyncedAt);
        const std::optional<Json> piaCloud = w.cloudCopy(piaId, piaBoard);
        QVERIFY(piaCloud);
        QCOMPARE(text((*piaCloud)["payload"]["board"], "name"), QStringLiteral("Pia's board"));

        pat.syncAll();
        QCOMPARE(nameOf(pat, patBoard), QStringLiteral("Pat's board, by Tess"));
        QVERIFY(pat.liveBoard(patBoard) && !pat.liveBoard(patBoard)->remoteRole);
        QCOMPARE(wordsOf(pat, patBoard), QStringList{"red ball"});
        pia.syncAll();
        QCOMPARE(nameOf(pia, piaBoard), QStringLiteral("Pia's board"));
    }

    // Think of the patient as hostile: the tiles of a board in the patient's workspace name the therapist's
    // database, the stored session and paths out of the media folders. The therapist's device only opens the
    // workspace (it stores the board and sends it back, since the board looks changed) and then edits it once:
    // none of those files is read for an upload, and the stored tiles keep their words without those paths.
    void aPatientsBoardCannotNameTheTherapistsFiles() {
        World w;
        SyncDevice& tess = w.device(kTess);
        SyncDevice& pat = w.device(kPat);
        awaited(pat.api().addController(kTess));
        const QStringList words{"database", "session",     "parent", "absolute", "web",
                                "climbing", "backslashes", "drive",  "share"};
        const QStringList named{QStringLiteral("tovaka.sqlite"),
                                QStringLiteral("secure_storage/secure_storage.json"),
                                QStringLiteral("../x.png"),
                                tess.folder() + QStringLiteral("/tovaka.sqlite"),
                                QStringLiteral("http/../../outside/secret.wav"),
                                QStringLiteral("media/../tovaka.sqlite"),
                                QStringLiteral("media\\images\\..\\..\\tovaka.sqlite"),
                                QStringLiteral("C:\\tovaka.sqlite"),
                                QStringLiteral("\\\\server\\share\\tovaka.sqlite")};
        const QString boardId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(!tess.board(boardId));
        QVERIFY(QFileInfo(tess.folder() + "/tovaka.sqlite").isFile());
        QVERIFY(QFileInfo(tess.folder() + "/secure_storage/secure_storage.json").isFile());
        awaited(pat.api().pushSyncBoards(Json::array({boardNaming(boardId, words, named, w.clock.now())})));

        const QString patId = patientIdSeenBy(tess, kPat);
        tess.syncWorkspace(patId);
        const BoardPtr mirror = tess.board(boardId);
        QVERIFY(mirror);
        QCOMPARE(mirror->remoteRole, std::optional<QString>("managed"));
        w.later();
        tess.renameBoard(boardId, QStringLiteral("Pat's board, by Tess"));
        tess.syncWorkspace(patId);

        // Nothing of the therapist's went to the backend: no upload at all, and the board sent back names none.
        QVERIFY(!tess.requests("POST", "/api/remote-control/patients/" + patId + "/boards").isEmpty());
        QCOMPARE(tess.requests("POST", "/api/sync/media").size(), 0);
        const std::optional<Json> cloud = w.cloudCopy(patId, boardId);
        QVERIFY(cloud);
        QCOMPARE(text((*cloud)["payload"]["board"], "name"), QStringLiteral("Pat's board, by Tess"));
        for (const Json& tile : (*cloud)["payload"]["tiles"]) {
            for (const char* key : {"imagePath", "soundPath"}) {
                const QString sent = text(tile, key);
                QVERIFY2(!sent.startsWith("remote-media://") && !named.contains(sent), qPrintable(sent));
            }
        }

        // The therapist's copy keeps every word; the named files are gone from its tiles, which fall back to
        // no picture of their own and the spoken word.
        QCOMPARE(wordsOf(tess, boardId), words);
        for (const TileEntity& tile : tess.tiles(boardId)) {
            QVERIFY2(tile.imagePath.isEmpty() || tile.imagePath.startsWith("assets/"), qPrintable(tile.imagePath));
            QCOMPARE(tile.soundPath, std::nullopt);
            QCOMPARE(tile.soundSource, SoundSource::tts);
        }

        // The patient's device takes the board back and has nothing of the therapist's to fetch.
        pat.syncAll();
        QCOMPARE(nameOf(pat, boardId), QStringLiteral("Pat's board, by Tess"));
        QCOMPARE(wordsOf(pat, boardId), words);
        for (const FakeHttpRequest& request : pat.requests()) {
            QVERIFY2(!request.path().startsWith("/api/sync/media/"), qPrintable(request.target));
        }
    }

    // However a tile came to name a file beside the media folders (a board stored before such paths were
    // checked, for one), a push reads none of them: the tile goes out without that picture or recording, as
    // when its file is missing. The media of an inspected board belongs to another account and stays here too;
    // a picture of the media folders goes as before.
    void aPushSendsOnlyFilesOfTheMediaFolders() {
        World w;
        SyncDevice& ann = w.device(kAnn);
        const QString id = ann.createBoard(QStringLiteral("Mixed")).id;
        const QByteArray picture = pngBytes();
        const QString own = ann.saveMediaFile(QStringLiteral("media/images/cat.png"), picture);
        const QString inspected =
            ann.saveMediaFile(QStringLiteral("inspect_media/images/remote-x.png"), "another account's picture");
        const TileEntity cat =
            ann.addTile(id, QStringLiteral("cat"), {.imageSource = ImageSource::custom, .imagePath = own});
        ann.addTile(id, QStringLiteral("database"),
                    {.imageSource = ImageSource::custom,
                     .imagePath = QStringLiteral("tovaka.sqlite"),
                     .soundSource = SoundSource::recorded,
                     .soundPath = QStringLiteral("secure_storage/secure_storage.json")});
        ann.addTile(id, QStringLiteral("inspected"),
                    {.imageSource = ImageSource::aiGenerated,
                     .imagePath = inspected,
                     .soundSource = SoundSource::recorded,
                     .soundPath = QStringLiteral("inspect_media/audio/remote-y.wav")});
        QVERIFY(QFileInfo(ann.folder() + "/tovaka.sqlite").isFile());

        QCOMPARE(ann.syncAll().pushed, 1);

        const QList<FakeHttpRequest> uploads = ann.requests("POST", "/api/sync/media");
        QCOMPARE(uploads.size(), 1);
        const std::optional<FakeBackendMedia::Form> form = FakeBackendMedia::parseForm(uploads.front());
        QVERIFY(form && form->file);
        QCOMPARE(*form->file, picture);
        const std::optional<Json> cloud = w.cloudCopy(ann.userId(), id);
        QVERIFY(cloud);
        QCOMPARE((*cloud)["payload"]["tiles"].size(), size_t(3));
        for (const Json& tile : (*cloud)["payload"]["tiles"]) {
            const QString image = text(tile, "imagePath");
            if (text(tile, "id") == cat.id) {
                QVERIFY2(image.startsWith("remote-media://"), qPrintable(image));
                continue;
            }
            QCOMPARE(image, QString());
            QCOMPARE(tile["soundPath"], Json());
            QCOMPARE(text(tile, "soundSource"), QStringLiteral("tts"));
        }
    }

    void propagationReportsWhatCouldNotBeSent() {
        World w;
        SyncDevice& tess = w.device(kTess);
        SyncDevice& pat = w.device(kPat);
        SyncDevice& sam = w.device(kSam);  // never added Tess: not her patient
        awaited(pat.api().addController(kTess));
        const QString home = tess.createBoard(QStringLiteral("Home")).id;
        const QString food = tess.createBoard(QStringLiteral("Food")).id;
        tess.addTile(home, QStringLiteral("food"), {.tileAction = TileAction::navigate, .navigationBoardId = food});
        tess.addTile(home, QStringLiteral("hello"));
        QList<std::pair<int, int>> progress;

        const PropagationOutcome outcome =
            awaited(tess.sync().propagateBoards({home},
                                                [&progress](int done, int total) {
                                                    progress.append({done, total});
                                                },
                                                {{kPat, patientIdSeenBy(tess, kPat)}, {kSam, sam.userId()}}));

        QCOMPARE(outcome.patients, 2);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(outcome.danglingNavTiles, (DanglingNavTiles{{home, {QStringLiteral("food")}}}));
        QCOMPARE(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
        // The backend copies what it holds, so the board went up first.
        QVERIFY(tess.board(home)->lastSyncedAt);

        pat.syncAll();
        const BoardList received = pat.receivedBoards();
        QCOMPARE(received.size(), size_t(1));
        QCOMPARE(received.front()->name, QStringLiteral("Home"));
        QCOMPARE(wordsOf(pat, received.front()->id), (QStringList{"food", "hello"}));
        sam.syncAll();
        QVERIFY(sam.receivedBoards().empty());
    }

    void aLocalOnlyBoardThatNeverSyncedSendsNothing() {
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QString secret = a.createBoard(QStringLiteral("Secret")).id;
        a.addTile(secret, QStringLiteral("private"));
        awaited(a.localOnly().setBoardSyncMode(secret, BoardSyncMode::localOnly));
        const QString shared = a.createBoard(QStringLiteral("Shared")).id;

        awaited(a.sync().pushBoard(secret));
        a.syncAll();

        QVERIFY(awaited(a.localOnly().pendingServerPurges()).isEmpty());
        for (const FakeHttpRequest& request : w.backend.server().requests()) {
            QVERIFY2(!request.target.contains(secret) && !request.body.contains(secret.toUtf8()),
                     qPrintable(request.target));
        }
        QVERIFY(w.cloudCopy(a.userId(), shared));
        b.syncAll();
        QVERIFY(!b.board(secret));
        QVERIFY(b.liveBoard(shared));
    }

    void aBoardMadeLocalOnlyOfflineLeavesTheCloudAtTheNextOnlineSync() {
        World w;
        SyncDevice& a = w.device(kAnn);
        SyncDevice& b = w.device(kAnn);
        const QString id = a.createBoard(QStringLiteral("Photos of Noa")).id;
        a.addTile(id, QStringLiteral("Noa"));
        a.syncAll();
        b.syncAll();
        QVERIFY(b.liveBoard(id));

        a.close();
        a.open(unreachableOrigin());
        w.later();
        awaited(a.localOnly().setBoardSyncMode(id, BoardSyncMode::localOnly));
        QCOMPARE(awaited(a.localOnly().pendingServerPurges()), QStringList{id});
        QVERIFY(w.cloudCopy(a.userId(), id));

        // A restart, and the connection is back.
        a.close();
        a.open();
        QCOMPARE(awaited(a.localOnly().pendingServerPurges()), QStringList{id});
        const qsizetype pushedBefore = a.requests("POST", kPushPath).size();
        a.syncAll();

        QVERIFY(awaited(a.localOnly().pendingServerPurges()).isEmpty());
        const QList<FakeHttpRequest> pushes = a.requests("POST", kPushPath).mid(pushedBefore);
        QVERIFY(!pushes.isEmpty());
        const Json purge = bodyOf(pushes.front());
        QCOMPARE(purge.size(), size_t(1));
        QCOMPARE(text(purge[0], "id"), id);
        QCOMPARE(purge[0]["purge"], Json(true));
        QVERIFY(!w.cloudCopy(a.userId(), id));
        // This device keeps it, and only here.
        const BoardPtr kept = a.liveBoard(id);
        QVERIFY(kept);
        QCOMPARE(kept->syncMode, BoardSyncMode::localOnly);
        QCOMPARE(wordsOf(a, id), QStringList{"Noa"});

        b.syncAll();
        QVERIFY(!b.liveBoard(id));
    }
};

QTEST_GUILESS_MAIN(TestTwoDeviceSync)
#include "test_two_device_sync.moc"
