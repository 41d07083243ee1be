// A program killed while it pulls an account's boards leaves a data folder that opens and syncs again.
//
// The test process holds the backend stand-in and re-runs its own executable as the program: the child builds the
// data side of the program over a data folder and runs a full sync until the parent kills it at a chosen moment.
// The parent then opens the same folder with fresh services, checks what the dead program left and syncs again.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <optional>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

#include "core/util/describe_error.h"
#include "data/database/app_database.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/repositories/concept_catalog.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_board_repository.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/auth_service.h"
#include "data/services/auth_session.h"
#include "data/services/board_sync_setup.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "platform/ini_preferences.h"
#include "platform/random_uuid_generator.h"
#include "platform/system_clock.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/fake_backend_sync.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_secure_store.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using Json = nlohmann::ordered_json;

namespace {

// What the parent hands the child. The token goes by environment, never on the command line.
const char* const kFolderVar = "TOVAKA_KILLED_PULL_FOLDER";
const char* const kOriginVar = "TOVAKA_KILLED_PULL_ORIGIN";
const char* const kTokenVar = "TOVAKA_KILLED_PULL_TOKEN";
const char* const kUserVar = "TOVAKA_KILLED_PULL_USER";
const char* const kFileLimitVar = "TOVAKA_KILLED_PULL_FILE_LIMIT";

const QString kEmail = QStringLiteral("ann@example.org");

// The account's boards on the server: enough of them that a pull can be caught part-way.
constexpr int kBoards = 120;
constexpr int kTilesPerBoard = 20;
constexpr int kMediaEvery = 6;   // every sixth board has a picture and a recording of its own
constexpr int kLargeBoard = 45;  // this board's third tile shows a large picture
constexpr qsizetype kLargePictureBytes = 3 * 1024 * 1024;
const QString kLargePicture = QStringLiteral("pic-large");
constexpr qint64 kServerSeconds = 1705314600;

QString boardId(int index) { return QStringLiteral("board-%1").arg(index, 3, 10, QLatin1Char('0')); }
QString remoteRef(const QString& mediaId) { return QStringLiteral("remote-media://") + mediaId; }

// Bytes that differ from file to file and from position to position, so a cut or a mix-up shows.
QByteArray mediaBytes(const QString& mediaId, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = qHash(mediaId) | 1u;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

QCoro::Task<QString> hebrew() { co_return QStringLiteral("he"); }
QCoro::Task<bool> notLocalOnly() { co_return false; }

// The data side of the program over one data folder, built as the program builds it: the database, the
// repositories, the media store, the backend client and a session signed in to the account, and board sync with
// its local-only mode.
class DataSide {
public:
    DataSide(const QString& folder, const QString& origin, const QString& token, const QString& userId)
        : preferences_(IniPreferences::filePathIn(folder)) {
        assets_.insert(TovakaIdMap::assetKey(), "{}");
        assets_.insert(ConceptCatalog::assetKey(), R"({"schema_version": 1, "concepts": []})");
        api_ = std::make_unique<TovakaApiClient>(&network_, origin);
        const AuthSession session(token, kEmail, userId, QStringLiteral("USER"));
        secureStore_.values.insert(QString::fromLatin1(AuthService::kSessionKey),
                                   QString::fromStdString(session.toJson().dump()));
        auth_ = std::make_unique<AuthService>(*api_, secureStore_, clock_);
        db_ = std::make_unique<AppDatabase>([folder] { return folder; }, &sqlite_, nullptr);
        boardDao_ = std::make_unique<BoardDao>(db_.get(), clock_);
        tileDao_ = std::make_unique<TileDao>(db_.get(), clock_);
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        concepts_ = std::make_unique<ConceptCatalogLoader>(assets_);
        media_ = std::make_unique<MediaStorageService>(nullptr, nullptr, &uuids_, &network_, QUrl(api_->apiBase()));
        media_->initialize(folder);
        AuthService* auth = auth_.get();
        boards_ = std::make_unique<DriftBoardRepository>(
            *boardDao_, *tileDao_, uuids_,
            DriftBoardRepositoryOptions{.mediaStorage = media_.get(),
                                        .activeAccount = [auth]() -> std::optional<QString> {
                                            return auth->session() ? auth->session()->userId() : std::nullopt;
                                        },
                                        .idMap = idMap_.get(),
                                        .concepts = concepts_.get()});
        tiles_ = std::make_unique<DriftTileRepository>(*tileDao_, *idMap_, *concepts_, clock_);
        awaitTask(auth_->bootstrap());
        sync_ = makeBoardSync(BoardSyncDependencies{.api = *api_,
                                                    .auth = *auth_,
                                                    .boards = *boards_,
                                                    .boardDao = *boardDao_,
                                                    .tiles = *tiles_,
                                                    .media = *media_,
                                                    .preferences = preferences_,
                                                    .clock = clock_,
                                                    .uuids = uuids_,
                                                    .readBuiltinLanguage = [] { return hebrew(); }},
                              [] { return notLocalOnly(); });
    }

    ~DataSide() {
        sync_ = BoardSync();
        db_->close();
    }

    SyncReport syncAll() { return awaitTask(sync_.service->syncAll()); }
    AppDatabase& db() { return *db_; }

private:
    SystemSqliteLibrary sqlite_;
    SystemClock clock_;
    RandomUuidGenerator uuids_;
    MemoryAssetBundle assets_;
    IniPreferences preferences_;
    MemorySecureStore secureStore_;
    QNetworkAccessManager network_;
    std::unique_ptr<TovakaApiClient> api_;
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<BoardDao> boardDao_;
    std::unique_ptr<TileDao> tileDao_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<ConceptCatalogLoader> concepts_;
    std::unique_ptr<MediaStorageService> media_;
    std::unique_ptr<DriftBoardRepository> boards_;
    std::unique_ptr<DriftTileRepository> tiles_;
    BoardSync sync_;
};

// The child: the program, syncing until it is killed. A file size limit makes it die at the first write that
// would grow a file beyond it, in the middle of that write.
int runChild() {
    bool limited = false;
    const qint64 fileLimit = qEnvironmentVariable(kFileLimitVar).toLongLong(&limited);
    if (limited) {
#if defined(Q_OS_UNIX)
        const rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
        const rlimit noCoreDump{0, 0};  // the death is meant; it leaves no core file behind
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || setrlimit(RLIMIT_CORE, &noCoreDump) != 0) return 3;
#else
        return 3;
#endif
    }
    DataSide side(qEnvironmentVariable(kFolderVar), qEnvironmentVariable(kOriginVar), qEnvironmentVariable(kTokenVar),
                  qEnvironmentVariable(kUserVar));
    const SyncReport report = side.syncAll();
    std::printf("%s\n", qPrintable(report.toString()));
    return 0;
}

// --- What the server holds ------------------------------------------------------------------------------------

struct ServerTile {
    QString imagePath;
    QString soundPath;
};

struct ServerBoard {
    QHash<QString, ServerTile> tiles;  // id → media references
};

struct ServerState {
    QHash<QString, ServerBoard> boards;  // the account's boards and the built-in boards it syncs
    QHash<QString, QByteArray> media;    // media id → bytes
    int tileCount = 0;
};

QString textMember(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

void addBoards(ServerState& state, const std::vector<FakeBackendStore::Board>& boards) {
    for (const FakeBackendStore::Board& board : boards) {
        if (board.deletedUs) continue;
        const Json payload = Json::parse(board.payload.toStdString());
        ServerBoard& entry = state.boards[board.id];
        for (const Json& tile : payload.value("tiles", Json::array())) {
            entry.tiles.insert(textMember(tile, "id"), {textMember(tile, "imagePath"), textMember(tile, "soundPath")});
            ++state.tileCount;
        }
    }
}

// --- What the data folder holds --------------------------------------------------------------------------------

struct LocalTile {
    QString boardId;
    QString imagePath;
    QString soundPath;
    bool live = true;
};

struct LocalState {
    QString integrity;
    int orphanTiles = 0;          // tile rows whose board row is missing
    QHash<QString, bool> boards;  // id → live
    QHash<QString, LocalTile> tiles;
};

QString textOf(const SqlValue& value) {
    const QString* text = std::get_if<QString>(&value);
    return text ? *text : QString();
}

LocalState readLocal(AppDatabase& db) {
    return awaitTask(db.run<LocalState>([](SqlConnection& c) {
        LocalState state;
        state.integrity = textOf(c.scalar("PRAGMA integrity_check"));
        state.orphanTiles = static_cast<int>(std::get<qint64>(
            c.scalar(R"(SELECT COUNT(*) FROM "tiles" WHERE "board_id" NOT IN (SELECT "id" FROM "boards"))")));
        for (const auto& row : c.query(R"(SELECT "id", "deleted_at" FROM "boards")").rows)
            state.boards.insert(textOf(row[0]), isNull(row[1]));
        for (const auto& row :
             c.query(R"(SELECT "id", "board_id", "image_path", "sound_path", "deleted_at" FROM "tiles")").rows)
            state.tiles.insert(textOf(row[0]), {textOf(row[1]), textOf(row[2]), textOf(row[3]), isNull(row[4])});
        return state;
    }));
}

// A tile that the server gave a remote picture or recording must name a local file with exactly its bytes.
QString mediaProblem(const QString& folder, const ServerState& server, const QString& tileId, const QString& remote,
                     const QString& local) {
    if (!remote.startsWith(QLatin1String("remote-media://"))) return {};
    if (local.startsWith(QLatin1String("remote-media://")))
        return QStringLiteral("tile %1 kept its remote reference %2").arg(tileId, remote);
    QFile file(folder + QLatin1Char('/') + local);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("tile %1: no file %2").arg(tileId, local);
    const QByteArray expected = server.media.value(remote.mid(15));
    const QByteArray bytes = file.readAll();
    if (bytes != expected)
        return QStringLiteral("tile %1: %2 holds %3 bytes that are not the server's %4")
            .arg(tileId, local)
            .arg(bytes.size())
            .arg(expected.size());
    return {};
}

// A file under a downloaded media file's name is taken as the whole download by every later pull: it must hold
// exactly the server's bytes, whether or not a tile names it.
QString downloadedFilesProblem(const QString& folder, const ServerState& server) {
    QDirIterator files(folder + QStringLiteral("/media"), {QStringLiteral("remote-*")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        const QString mediaId = info.completeBaseName().mid(7);
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != server.media.value(mediaId))
            return QStringLiteral("%1 (%2 bytes) is not the server's media %3")
                .arg(info.fileName())
                .arg(info.size())
                .arg(mediaId);
    }
    return {};
}

// Every server board found locally has exactly the server's tiles, live, with their media; with `requireAll`
// (after a sync that ran to its end) every server board must be there and every downloaded file whole. Gives the
// first problem, or an empty text.
QString boardsProblem(const QString& folder, const ServerState& server, const LocalState& local, bool requireAll,
                      int* stored = nullptr) {
    if (local.integrity != QLatin1String("ok")) return QStringLiteral("integrity check: ") + local.integrity;
    if (local.orphanTiles != 0) return QStringLiteral("%1 tile rows without a board").arg(local.orphanTiles);
    if (const QString problem = requireAll ? downloadedFilesProblem(folder, server) : QString(); !problem.isEmpty())
        return problem;
    QHash<QString, int> liveTilesPerBoard;
    for (const LocalTile& tile : local.tiles)
        if (tile.live) ++liveTilesPerBoard[tile.boardId];
    int found = 0;
    for (auto board = server.boards.cbegin(); board != server.boards.cend(); ++board) {
        const QString& id = board.key();
        if (!local.boards.contains(id)) {
            if (requireAll) return QStringLiteral("board %1 is missing").arg(id);
            if (liveTilesPerBoard.value(id) != 0) return QStringLiteral("tiles of the absent board %1").arg(id);
            continue;
        }
        ++found;
        if (!local.boards.value(id)) return QStringLiteral("board %1 is deleted").arg(id);
        if (liveTilesPerBoard.value(id) != board->tiles.size())
            return QStringLiteral("board %1 has %2 live tiles, the server %3")
                .arg(id)
                .arg(liveTilesPerBoard.value(id))
                .arg(board->tiles.size());
        for (auto tile = board->tiles.cbegin(); tile != board->tiles.cend(); ++tile) {
            const LocalTile mine = local.tiles.value(tile.key());
            if (mine.boardId != id || !mine.live) return QStringLiteral("tile %1 of board %2").arg(tile.key(), id);
            QString problem = mediaProblem(folder, server, tile.key(), tile->imagePath, mine.imagePath);
            if (problem.isEmpty()) problem = mediaProblem(folder, server, tile.key(), tile->soundPath, mine.soundPath);
            if (!problem.isEmpty()) return problem;
        }
    }
    if (stored) *stored = found;
    return {};
}

// Where the child dies. The last two set a file size limit: the child dies in the first write that would grow a
// file beyond it, part-way through that write. The database passes 96 KB within the first twenty boards and stays
// far below 1.5 MB; the large picture comes with board 45 and is the only file above 1.5 MB.
enum class Kill { onBoardFetch, onPictureFetch, inPictureWrite, inDatabaseCommit };

constexpr qint64 kPictureWriteLimit = kLargePictureBytes / 2;
constexpr qint64 kDatabaseCommitLimit = 96 * 1024;

}  // namespace

Q_DECLARE_METATYPE(Kill)

class TestSyncKilledDuringPull : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        backend_ = std::make_unique<FakeBackend>();
        userId_ = backend_->addAccount(kEmail, QStringLiteral("secret-1"));
        token_ = backend_->issueToken(kEmail, 24 * 3600);
        FakeBackendStore& store = backend_->store();
        store.transaction([&] {
            for (int i = 0; i < kBoards; ++i) store.putBoard(serverBoard(i));
        });
        addBoards(server_, store.boards(userId_));
        addBoards(server_, store.boards(FakeBackendSync::builtinRecipientId(QStringLiteral("he"))));
        QVERIFY(server_.tileCount >= kBoards * kTilesPerBoard);
    }

    void aKilledPullLeavesAFolderThatOpensAndSyncsAgain_data() {
        QTest::addColumn<Kill>("kill");
        QTest::addColumn<int>("board");  // onBoardFetch: the child dies when it asks for this board (counted from 1)
        QTest::newRow("before the first board is stored") << Kill::onBoardFetch << 1;
        QTest::newRow("part-way through the boards") << Kill::onBoardFetch << kBoards / 2;
        QTest::newRow("while a picture downloads") << Kill::onPictureFetch << 0;
        QTest::newRow("while a picture is written") << Kill::inPictureWrite << 0;
        QTest::newRow("while the database commits a board") << Kill::inDatabaseCommit << 0;
    }

    void aKilledPullLeavesAFolderThatOpensAndSyncsAgain() {
        QFETCH(Kill, kill);
        QFETCH(int, board);
        const bool limited = kill == Kill::inPictureWrite || kill == Kill::inDatabaseCommit;
#if !defined(Q_OS_UNIX)
        if (limited) QSKIP("file size limits need a Unix system");
#endif
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFolderVar), folder);
        environment.insert(QString::fromLatin1(kOriginVar), backend_->origin());
        environment.insert(QString::fromLatin1(kTokenVar), token_);
        environment.insert(QString::fromLatin1(kUserVar), userId_);
        if (limited)
            environment.insert(
                QString::fromLatin1(kFileLimitVar),
                QString::number(kill == Kill::inPictureWrite ? kPictureWriteLimit : kDatabaseCommitLimit));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);

        int boardFetches = 0;
        bool largePictureAsked = false;
        const QString largePicturePath = QStringLiteral("/api/sync/media/") + kLargePicture;
        QObject watchScope;  // the watch ends with this run, however it ends
        QMetaObject::Connection watch = connect(&backend_->server(), &FakeHttpServer::requestReceived, &watchScope,
                                                [&](const FakeHttpRequest& request) {
                                                    if (request.method != "GET") return;
                                                    const QString path = request.path();
                                                    if (path.startsWith(QLatin1String("/api/sync/boards/")) &&
                                                        ++boardFetches == board && kill == Kill::onBoardFetch)
                                                        child.kill();
                                                    if (path == largePicturePath) {
                                                        largePictureAsked = true;
                                                        if (kill == Kill::onPictureFetch) child.kill();
                                                    }
                                                });

        QEventLoop loop;
        connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(45000, &loop, &QEventLoop::quit);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        loop.exec();
        disconnect(watch);
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
            QFAIL("the child never ended");
        }
        const QByteArray childOutput = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("the sync was not cut short; it printed:\n") + childOutput.right(2000)));
        if (kill == Kill::inDatabaseCommit)
            QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/tovaka.sqlite-journal")),
                     "the child did not die inside a commit");

        DataSide side(folder, backend_->origin(), token_, userId_);
        LocalState left;
        try {
            left = readLocal(side.db());
        } catch (...) {
            QFAIL(qPrintable(QStringLiteral("the folder does not open: ") + describeError(std::current_exception())));
        }
        int stored = -1;
        const QString leftProblem = boardsProblem(folder, server_, left, false, &stored);
        QVERIFY2(leftProblem.isEmpty(), qPrintable(leftProblem));
        // Where the kill landed: every board before it is stored, none after it.
        if (kill == Kill::onBoardFetch) QCOMPARE(stored, board - 1);
        if (kill == Kill::onPictureFetch || kill == Kill::inPictureWrite) {
            QVERIFY(largePictureAsked);
            QCOMPARE(stored, kLargeBoard);
        }
        if (kill == Kill::inDatabaseCommit) {
            QVERIFY(!largePictureAsked);
            QVERIFY(stored > 0 && stored < kBoards);
        }

        const SyncReport report = side.syncAll();
        QCOMPARE(report.failed, 0);
        const LocalState healed = readLocal(side.db());
        const QString problem = boardsProblem(folder, server_, healed, true);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Nothing twice and nothing besides: only the server's boards and tiles are live.
        QCOMPARE(int(std::count(healed.boards.cbegin(), healed.boards.cend(), true)), int(server_.boards.size()));
        QCOMPARE(int(std::count_if(healed.tiles.cbegin(), healed.tiles.cend(),
                                   [](const LocalTile& tile) { return tile.live; })),
                 server_.tileCount);
    }

    void cleanupTestCase() { backend_.reset(); }

private:
    FakeBackendStore::Board serverBoard(int index) {
        const QString id = boardId(index);
        const Timestamp time = Timestamp::fromSecondsSinceEpoch(kServerSeconds - index, true);
        const BoardEntity board{
            .id = id, .name = QStringLiteral("Board %1").arg(index), .createdAt = time, .updatedAt = time};
        Json tiles = Json::array();
        for (int t = 0; t < kTilesPerBoard; ++t) {
            TileEntity tile{.id = QStringLiteral("%1-t%2").arg(id).arg(t, 2, 10, QLatin1Char('0')),
                            .boardId = id,
                            .wordHebrew = QStringLiteral("word %1 %2").arg(index).arg(t),
                            .wordCategory = WordCategory::noun,
                            .createdAt = time,
                            .updatedAt = time};
            if (index % kMediaEvery == 0 && t == 0) usePicture(tile, QStringLiteral("pic-%1").arg(index), 2048);
            if (index % kMediaEvery == 0 && t == 1) {
                const QString mediaId = QStringLiteral("rec-%1").arg(index);
                putMedia(mediaId, QStringLiteral("audio/wav"), mediaBytes(mediaId, 4096));
                tile.soundSource = SoundSource::recorded;
                tile.soundPath = remoteRef(mediaId);
            }
            if (index == kLargeBoard && t == 2) usePicture(tile, kLargePicture, kLargePictureBytes);
            tiles.push_back(tile.toJson());
        }
        FakeBackendStore::Board row;
        row.ownerId = userId_;
        row.id = id;
        row.name = board.name;
        row.sortOrder = index;
        row.payload = QByteArray::fromStdString(Json{{"board", board.toSyncJson()}, {"tiles", tiles}}.dump());
        row.updatedUs = time.microsecondsSinceEpoch();
        return row;
    }

    void usePicture(TileEntity& tile, const QString& mediaId, qsizetype size) {
        putMedia(mediaId, QStringLiteral("image/png"), mediaBytes(mediaId, size));
        tile.imageSource = ImageSource::custom;
        tile.imagePath = remoteRef(mediaId);
    }

    void putMedia(const QString& mediaId, const QString& contentType, const QByteArray& bytes) {
        backend_->store().putMedia({mediaId, userId_, userId_, contentType, bytes});
        server_.media.insert(mediaId, bytes);
    }

    std::unique_ptr<FakeBackend> backend_;
    QString userId_;
    QString token_;
    ServerState server_;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kFolderVar)) return runChild();
    TestSyncKilledDuringPull test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sync_killed_during_pull.moc"
