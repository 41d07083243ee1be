/*
 * Assembles a board sync setup over a fake HTTP server, a fake secure store and a real database.
 * It also gives tests helpers to sign in, seed boards and tiles through the DAOs, script server
 * replies and inspect the requests sent. The constructor builds everything except the sync
 * service; start() builds a fresh service on each call, so tests can set routes, preferences and
 * data first. A process-wide message handler records tovaka.sync log lines while at least one
 * fixture lives. The destructor removes the service first and restores the earlier handler when
 * the last fixture goes.
 */
#include "support/board_sync_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include "data/database/tables/boards_table.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "data/repositories/concept_catalog.h"
#include "support/await_task.h"

namespace tovaka::test {

namespace {

// Lines of the sync category, recorded while any fixture lives; every message still reaches the handler
// installed before.
QMutex linesMutex;
// Shared by all fixtures and read or written only under linesMutex, since a message may be logged
// from any thread.
QStringList recordedLines;
QtMessageHandler previousHandler = nullptr;
// Counts live fixtures, so that only the first installs the handler and only the last restores the
// one before it.
int fixtures = 0;

// The category must match "tovaka.sync" exactly, so other categories are not recorded. The lock
// covers only the append, and every message, recorded or not, still goes on to the earlier
// handler.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "tovaka.sync") {
        QMutexLocker lock(&linesMutex);
        recordedLines << message;
    }
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

BoardSyncFixture::BoardSyncFixture(std::chrono::milliseconds pushDebounce) : pushDebounce_(pushDebounce) {
    // The post-increment tests the count before adding this fixture. Clearing here means a test
    // sees only lines logged after its fixture was made.
    if (fixtures++ == 0) previousHandler = qInstallMessageHandler(recordMessage);
    clearSyncLines();

    api_ = std::make_unique<TovakaApiClient>(&network_, server.baseUrl().toString());
    auth_ = std::make_unique<AuthService>(*api_, secureStore, clock);

    assets_.insert(TovakaIdMap::assetKey(), "{}");
    assets_.insert(ConceptCatalog::assetKey(), R"({"schema_version": 1, "concepts": []})");
    const QString folder = dir_.path();
    db_ = std::make_unique<AppDatabase>([folder] { return folder; }, &sqlite_, nullptr);
    boardDao_ = std::make_unique<BoardDao>(db_.get(), clock);
    tileDao_ = std::make_unique<TileDao>(db_.get(), clock);
    idMap_ = std::make_unique<TovakaIdMap>(assets_);
    concepts_ = std::make_unique<ConceptCatalogLoader>(assets_);
    AuthService* auth = auth_.get();
    // activeAccount reads the session each time it is called, through a raw AuthService pointer.
    // That pointer stays valid because the destructor resets boards_ before auth_.
    boards_ = std::make_unique<DriftBoardRepository>(
        *boardDao_, *tileDao_, uuids,
        DriftBoardRepositoryOptions{.activeAccount = [auth]() -> std::optional<QString> {
                                        // With no session there is no active account, so the
                                        // lambda returns nullopt.
                                        if (!auth->session()) return std::nullopt;
                                        return auth->session()->userId();
                                    },
                                    .idMap = idMap_.get(),
                                    .concepts = concepts_.get()});
    tiles_ = std::make_unique<DriftTileRepository>(*tileDao_, *idMap_, *concepts_, clock);
    media_ = std::make_unique<MediaStorageService>(nullptr, nullptr, &uuids, nullptr, QUrl());
    media_->initialize(mediaRoot());
}

BoardSyncFixture::~BoardSyncFixture() {
    sync_.reset();
    media_.reset();
    tiles_.reset();
    boards_.reset();
    tileDao_.reset();
    boardDao_.reset();
    db_.reset();
    auth_.reset();
    api_.reset();
    if (--fixtures == 0) qInstallMessageHandler(previousHandler);
}

// Any earlier service is reset before the new one is made, so two never run over the same
// repositories. The callbacks capture this, and the destructor resets sync_ first, so they never
// outlive the fixture. readBuiltinLanguage reads builtinLanguage at each call, so changes after
// start() are seen.
BoardSyncService& BoardSyncFixture::start() {
    sync_.reset();
    sync_ = std::make_unique<BoardSyncService>(BoardSyncDependencies{
        .api = *api_,
        .auth = *auth_,
        .boards = *boards_,
        .boardDao = *boardDao_,
        .tiles = *tiles_,
        .media = *media_,
        .preferences = preferences,
        .clock = clock,
        .uuids = uuids,
        .readBuiltinLanguage = [this]() -> QCoro::Task<QString> { return languageNow(builtinLanguage); },
        .imageProvider = &pictures,
        .onAccountChanged = [this] { ++accountChanges; },
        .onStatus = [this](SyncStatus status) { statuses.push_back(status); },
        .localOnly = hooks,
        .pushDebounce = pushDebounce_,
    });
    return *sync_;
}

// Takes the language by value, so the coroutine owns its copy after the caller's value changes.
QCoro::Task<QString> BoardSyncFixture::languageNow(QString language) { co_return language; }

// Stores a session under the service's session key, then bootstrap loads it. For user-a the token
// is "jwt-user-a" and the role is "USER".
void BoardSyncFixture::signIn(const QString& userId, const QString& email) {
    const AuthSession session(QStringLiteral("jwt-") + userId, email, userId, QStringLiteral("USER"));
    secureStore.values.insert(QString::fromLatin1(AuthService::kSessionKey),
                              QString::fromStdString(session.toJson().dump()));
    awaitTask(auth_->bootstrap());
}

void BoardSyncFixture::signOut() { awaitTask(auth_->logout()); }

// Writes through the DAO after mapping to a table companion, not through the repository.
void BoardSyncFixture::putBoard(const BoardEntity& board) {
    awaitTask(boardDao_->upsertBoard(BoardEntityMapper::toCompanion(board)));
}

void BoardSyncFixture::putTile(const TileEntity& tile) {
    awaitTask(tileDao_->insertTile(TileEntityMapper::toCompanion(tile)));
}

BoardPtr BoardSyncFixture::board(const QString& id) { return awaitTask(boards_->getBoardByIdAnyState(id)); }

std::vector<TileEntity> BoardSyncFixture::tiles(const QString& boardId) {
    std::vector<TileEntity> result;
    // Copies each tile out of its pointer, so the result does not share objects with the
    // repository.
    for (const auto& tile : awaitTask(tiles_->getTilesForBoard(boardId))) result.push_back(*tile);
    return result;
}

// Reads the board table directly, sorted by id, with no repository in between.
QStringList BoardSyncFixture::boardIds() {
    QStringList ids;
    const std::vector<Row> rows = awaitTask(db_->run<std::vector<Row>>([](SqlConnection& c) {
        return rowsOf(boardsTable(), c.query(boardsTable().selectAll() + R"( ORDER BY "id")", {}));
    }));
    for (const Row& row : rows) ids << row.text(boards_col::id);
    return ids;
}

QString BoardSyncFixture::writeMedia(const QString& reference, const QByteArray& bytes) {
    return media_->saveRemoteMediaBytes(reference, bytes);
}

bool BoardSyncFixture::mediaExists(const QString& reference) const {
    return QFileInfo(mediaRoot() + QLatin1Char('/') + reference).isFile();
}

BoardEntity BoardSyncFixture::makeBoard(const QString& id, qint64 updated) {
    return BoardEntity{
        .id = id, .name = QStringLiteral("Board ") + id, .createdAt = at(kNow - 5000), .updatedAt = at(updated)};
}

TileEntity BoardSyncFixture::makeTile(const QString& id, const QString& boardId, const QString& word) {
    return TileEntity{.id = id,
                      .boardId = boardId,
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .createdAt = at(kNow - 5000),
                      .updatedAt = at(kNow - 5000)};
}

// client_updated_at is a UTC ISO 8601 string, or JSON null when absent. A deleted entry gets a
// fixed deletion time; otherwise deleted_at is null.
BoardSyncFixture::Json BoardSyncFixture::manifestEntry(const QString& id,
                                                       const std::optional<Timestamp>& clientUpdatedAt, bool deleted) {
    Json entry = Json::object();
    entry["id"] = id.toStdString();
    entry["client_updated_at"] = clientUpdatedAt ? Json(clientUpdatedAt->toUtc().toIso8601Std()) : Json();
    entry["deleted_at"] = deleted ? Json("2024-01-15T10:00:00.000Z") : Json();
    return entry;
}

// The payload pairs the board's sync JSON with its tiles' JSON, in the order the tiles are given.
BoardSyncFixture::Json BoardSyncFixture::boardRow(const BoardEntity& board, const std::vector<TileEntity>& tiles,
                                                  const std::optional<Timestamp>& clientUpdatedAt) {
    Json tileList = Json::array();
    for (const TileEntity& tile : tiles) tileList.push_back(tile.toJson());
    Json row = Json::object();
    row["id"] = board.id.toStdString();
    row["payload"] = Json{{"board", board.toSyncJson()}, {"tiles", std::move(tileList)}};
    row["client_updated_at"] = clientUpdatedAt ? Json(clientUpdatedAt->toUtc().toIso8601Std()) : Json();
    return row;
}

// The body is serialized once, so every request on this method and path gets the same status and
// text.
void BoardSyncFixture::replyJson(const QByteArray& method, const QString& path, const Json& body, int status) {
    const QByteArray text = QByteArray::fromStdString(body.dump());
    server.route(method, path, [text, status](const FakeHttpRequest&) { return FakeHttpResponse::json(status, text); });
}

void BoardSyncFixture::replyOffline(const QByteArray& method, const QString& path) {
    server.route(method, path, [](const FakeHttpRequest&) { return FakeHttpResponse::dropped(); });
}

// Answers each posted item with its id and the status found in pushStatuses, or "created" when
// that id has none. An item without an id answers with an empty id. The handler captures this, so
// statuses set after the route is made still apply.
void BoardSyncFixture::acceptPushes(const QString& path) {
    server.route("POST", path, [this](const FakeHttpRequest& request) {
        Json results = Json::array();
        for (const Json& item : bodyOf(request)) {
            const QString id = QString::fromStdString(item.value("id", std::string()));
            results.push_back(Json{{"id", id.toStdString()},
                                   {"status", pushStatuses.value(id, QStringLiteral("created")).toStdString()}});
        }
        return FakeHttpResponse::json(200, QByteArray::fromStdString(results.dump()));
    });
}

// Empty arrays for the three GET endpoints, plus pushes accepted on the default path, give a
// started service nothing remote to pull.
void BoardSyncFixture::routeQuietBackend() {
    replyJson("GET", QStringLiteral("/api/remote-control/controllers"), Json::array());
    replyJson("GET", QStringLiteral("/api/sync/boards"), Json::array());
    replyJson("GET", QStringLiteral("/api/sync/builtin-boards"), Json::array());
    acceptPushes();
}

// Exact path match, in the order the server recorded the requests.
QList<FakeHttpRequest> BoardSyncFixture::requestsTo(const QByteArray& method, const QString& path) const {
    QList<FakeHttpRequest> matching;
    for (const FakeHttpRequest& request : server.requests()) {
        if (request.method == method && request.path() == path) matching << request;
    }
    return matching;
}

// Same as requestsTo, but the path only has to start with the prefix.
QList<FakeHttpRequest> BoardSyncFixture::requestsUnder(const QByteArray& method, const QString& prefix) const {
    QList<FakeHttpRequest> matching;
    for (const FakeHttpRequest& request : server.requests()) {
        if (request.method == method && request.path().startsWith(prefix)) matching << request;
    }
    return matching;
}

// Parses the raw body as JSON; a body that is not JSON makes parse throw.
BoardSyncFixture::Json BoardSyncFixture::bodyOf(const FakeHttpRequest& request) {
    return Json::parse(request.body.toStdString());
}

// Returns a copy taken under the lock, so the caller can read it while logging goes on.
QStringList BoardSyncFixture::syncLines() const {
    QMutexLocker lock(&linesMutex);
    return recordedLines;
}

void BoardSyncFixture::clearSyncLines() {
    QMutexLocker lock(&linesMutex);
    recordedLines.clear();
}

}  // namespace tovaka::test
