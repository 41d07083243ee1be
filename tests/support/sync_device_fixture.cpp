/*
 * Builds one simulated installation's object graph on a temporary folder, tears it down again, and
 * wraps the program's coroutine APIs so tests can call them as plain blocking functions. open()
 * builds preferences, secure store, network, API client and session service, then the database,
 * DAOs and repositories, then the board sync pair, and signs in last. close() destroys them in
 * reverse, so each object goes before the ones it refers to. Every coroutine is driven to its end
 * through awaited(), whose wait is bounded by kWait. The edit and read helpers go through the
 * repositories, so they follow the same rules as the program's screens.
 */
#include "support/sync_device_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "data/repositories/concept_catalog.h"
#include "data/services/board_sync_local_only.h"
#include "platform/clock.h"
#include "support/await_task.h"

namespace tovaka::test {

namespace {

// Reads the stored settings on every call rather than capturing a value at open(), so a settings
// change is seen by the next board creation or sync run.
QCoro::Task<bool> deviceLocalOnlyOf(DriftUserSettingsRepository* settings) {
    auto reading = settings->getSettings();
    const UserSettings current = co_await reading;
    co_return current.localOnlyDevice;
}

// Same fresh read, giving the stored name of the app language for the sync service's
// readBuiltinLanguage.
QCoro::Task<QString> builtinLanguageOf(DriftUserSettingsRepository* settings) {
    auto reading = settings->getSettings();
    const UserSettings current = co_await reading;
    co_return storedName(current.appLanguage);
}

// Every blocking wait in this file goes through here; a task not finished within kWait (60 s)
// throws, which fails the calling test instead of hanging it.
template <typename T>
T awaited(QCoro::Task<T>&& task) {
    return awaitTaskWithin(std::move(task), SyncDevice::kWait);
}

}  // namespace

SyncDevice::SyncDevice(FakeBackend& backend, const Clock& clock, const QString& email,
                       std::chrono::milliseconds pushDebounce)
    : backend_(backend), clock_(clock), email_(email), pushDebounce_(pushDebounce) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for a device");
    // The account is created only when missing, so a second device built with the same email
    // reuses it and both devices sign in to one account.
    if (!backend_.account(email_)) backend_.addAccount(email_, kPassword);
    // No catalog: pulled tiles are stored as they come.
    assets_.insert(TovakaIdMap::assetKey(), "{}");
    // The catalog asset parses as schema version 1 with no concepts, so the loader has nothing to
    // match tiles against.
    assets_.insert(ConceptCatalog::assetKey(), R"({"schema_version": 1, "concepts": []})");
}

SyncDevice::~SyncDevice() { close(); }

// Calling close() first turns a second open() into a restart: the previous run's objects are
// dropped before new ones are built on the same folder.
void SyncDevice::open(const QString& origin) {
    close();
    const QString folder = dir_.path();
    preferences_ = std::make_unique<IniPreferences>(IniPreferences::filePathIn(folder));
    secureStore_ = std::make_unique<FileSecureStore>(FileSecureStore::folderIn(folder));
    network_ = std::make_unique<QNetworkAccessManager>();
    api_ = std::make_unique<TovakaApiClient>(network_.get(), origin.isEmpty() ? backend_.origin() : origin);
    auth_ = std::make_unique<AuthService>(*api_, *secureStore_, clock_);

    db_ = std::make_unique<AppDatabase>([folder] { return folder; }, &sqlite_, nullptr);
    boardDao_ = std::make_unique<BoardDao>(db_.get(), clock_);
    tileDao_ = std::make_unique<TileDao>(db_.get(), clock_);
    settingsDao_ = std::make_unique<UserSettingsDao>(db_.get());
    settings_ = std::make_unique<DriftUserSettingsRepository>(*settingsDao_, clock_, uuids_, locale_);
    idMap_ = std::make_unique<TovakaIdMap>(assets_);
    concepts_ = std::make_unique<ConceptCatalogLoader>(assets_);
    media_ = std::make_unique<MediaStorageService>(nullptr, nullptr, &uuids_, network_.get(), QUrl(api_->apiBase()));
    media_->initialize(folder);

    // These raw pointers are captured by the option and dependency lambdas below; close() resets
    // boards_ and the sync pair before settings_ and auth_, so those closures are gone before what
    // they point at.
    AuthService* auth = auth_.get();
    DriftUserSettingsRepository* settings = settings_.get();
    DriftBoardRepositoryOptions boardOptions;
    boardOptions.mediaStorage = media_.get();
    // Gives no account while there is no session or the session has no user id, as before the
    // sign-in at the end of open().
    boardOptions.activeAccount = [auth]() -> std::optional<QString> {
        return auth->session() ? auth->session()->userId() : std::nullopt;
    };
    boardOptions.newBoardsLocalOnly = [settings] { return deviceLocalOnlyOf(settings); };
    boardOptions.idMap = idMap_.get();
    boardOptions.concepts = concepts_.get();
    boards_ = std::make_unique<DriftBoardRepository>(*boardDao_, *tileDao_, uuids_, boardOptions);
    tiles_ = std::make_unique<DriftTileRepository>(*tileDao_, *idMap_, *concepts_, clock_);

    BoardSyncDependencies deps{
        .api = *api_,
        .auth = *auth_,
        .boards = *boards_,
        .boardDao = *boardDao_,
        .tiles = *tiles_,
        .media = *media_,
        .preferences = *preferences_,
        .clock = clock_,
        .uuids = uuids_,
        .readBuiltinLanguage = [settings] { return builtinLanguageOf(settings); },
        .imageProvider = nullptr,
        .pushDebounce = pushDebounce_,
    };
    sync_ = makeBoardSync(std::move(deps), [settings] { return deviceLocalOnlyOf(settings); });

    // As at program start: the sync service exists before the session is known.
    awaited(auth_->bootstrap());
    // bootstrap() runs first so a session kept in the secure store from an earlier run is
    // restored; only when none comes back does it log in with kPassword.
    if (!auth_->session()) awaited(auth_->login(email_, kPassword));
    // Either step can end without a usable session; throwing here stops the test before any sync
    // runs unauthenticated.
    if (!auth_->session() || !auth_->session()->userId()) throw std::runtime_error("the device could not sign in");
}

void SyncDevice::close() {
    // The sync service goes first, then everything else in reverse construction order: tiles
    // before the tile DAO, DAOs before the database, auth before the client before the network.
    // Resetting an empty pointer does nothing, so close() on a closed device has no effect.
    sync_ = BoardSync();
    tiles_.reset();
    boards_.reset();
    media_.reset();
    concepts_.reset();
    idMap_.reset();
    settings_.reset();
    settingsDao_.reset();
    tileDao_.reset();
    boardDao_.reset();
    db_.reset();
    auth_.reset();
    api_.reset();
    network_.reset();
    secureStore_.reset();
    preferences_.reset();
}

// Empty when closed, signed out, or when the session has no id.
QString SyncDevice::userId() const {
    if (!auth_ || !auth_->session() || !auth_->session()->userId()) return QString();
    return *auth_->session()->userId();
}

QString SyncDevice::token() const {
    if (!auth_ || !auth_->session()) return QString();
    return auth_->session()->jwt();
}

SyncReport SyncDevice::syncAll() { return awaited(sync().syncAll()); }

SyncReport SyncDevice::syncWorkspace(const QString& recipientId) { return awaited(sync().syncWorkspace(recipientId)); }

// Creation and update times share one clock reading. The board is read back so the caller gets the
// stored row; the dereference expects it to be live right after creation.
BoardEntity SyncDevice::createBoard(const QString& name) {
    const Timestamp now = clock_.now();
    const QString id = uuids_.newUuid();
    awaited(boards_->createBoard(BoardEntity{.id = id, .name = name, .createdAt = now, .updatedAt = now}));
    return *liveBoard(id);
}

// Places the tile after the highest sort order. Example: max sort order 5 on a 4-column board
// gives next 6, column 6 % 4 = 2, row 6 / 4 = 1. A board that is not live falls back to 4 columns,
// and a stored count below 1 is raised to 1, so the division never sees zero.
TileEntity SyncDevice::addTile(const QString& boardId, const QString& word, const TileEntity::Changes& changes) {
    const int next = awaited(tiles_->getMaxSortOrder(boardId)) + 1;
    const BoardPtr owner = liveBoard(boardId);
    const int columns = owner ? std::max(1, owner->gridColumns) : 4;
    const Timestamp now = clock_.now();
    // copyWith runs after the defaults, so a test's changes can override id, position or category.
    const TileEntity tile = TileEntity{.id = uuids_.newUuid(),
                                       .boardId = boardId,
                                       .wordHebrew = word,
                                       .wordCategory = WordCategory::noun,
                                       .gridColumn = next % columns,
                                       .gridRow = next / columns,
                                       .sortOrder = next,
                                       .createdAt = now,
                                       .updatedAt = now}
                                .copyWith(changes);
    awaited(tiles_->createTile(tile));
    return tile;
}

// Only live boards are renamed; a deleted or missing board throws instead of silently changing
// nothing.
void SyncDevice::renameBoard(const QString& boardId, const QString& name) {
    const BoardPtr current = liveBoard(boardId);
    if (!current) throw std::runtime_error("no live board to rename");
    awaited(boards_->updateBoard(current->copyWith({.name = name})));
}

// Same rule for tiles: a tile the repository does not return throws.
void SyncDevice::setTileWord(const QString& tileId, const QString& word) {
    const std::shared_ptr<const TileEntity> current = awaited(tiles_->getTileById(tileId));
    if (!current) throw std::runtime_error("no live tile to change");
    awaited(tiles_->updateTile(current->copyWith({.wordHebrew = word})));
}

void SyncDevice::deleteTile(const QString& tileId) { awaited(tiles_->deleteTile(tileId)); }

void SyncDevice::deleteBoard(const QString& boardId) { awaited(boards_->deleteBoard(boardId)); }

// Read, change, write: every other settings field keeps its stored value.
void SyncDevice::setLanguage(AppLanguage language) {
    const UserSettings current = awaited(settings_->getSettings());
    awaited(settings_->updateSettings(current.copyWith({.appLanguage = language})));
}

QString SyncDevice::saveMediaFile(const QString& reference, const QByteArray& bytes) {
    return media_->saveRemoteMediaBytes(reference, bytes);
}

std::optional<QByteArray> SyncDevice::readMediaFile(const QString& reference) const {
    return media_->readMediaBytes(reference);
}

// Includes deleted rows, unlike liveBoard below.
BoardPtr SyncDevice::board(const QString& id) { return awaited(boards_->getBoardByIdAnyState(id)); }

BoardPtr SyncDevice::liveBoard(const QString& id) { return awaited(boards_->getBoardById(id)); }

std::vector<TileEntity> SyncDevice::tiles(const QString& boardId) {
    std::vector<TileEntity> result;
    // Copies each shared tile into a value, so the result does not depend on the repository's
    // pointers.
    for (const auto& tile : awaited(tiles_->getTilesForBoard(boardId))) result.push_back(*tile);
    return result;
}

BoardList SyncDevice::builtinMirrors() { return awaited(boards_->getBuiltinMirrors()); }

// Scoped to the signed-in account's id.
BoardList SyncDevice::receivedBoards() {
    return awaited(boards_->getMirrorsByRole(QStringLiteral("received"), userId()));
}

// The server's log is shared by all devices, so only requests whose Authorization header equals
// this device's current bearer are kept; requests without that header are left out.
QList<FakeHttpRequest> SyncDevice::requests() const {
    const QByteArray bearer = "Bearer " + token().toUtf8();
    QList<FakeHttpRequest> mine;
    for (const FakeHttpRequest& request : backend_.server().requests()) {
        if (request.header("Authorization") == bearer) mine << request;
    }
    return mine;
}

// Filters the bearer-matched list again by method and path(); per the header, path() excludes any
// query.
QList<FakeHttpRequest> SyncDevice::requests(const QByteArray& method, const QString& path) const {
    QList<FakeHttpRequest> matching;
    for (const FakeHttpRequest& request : requests()) {
        if (request.method == method && request.path() == path) matching << request;
    }
    return matching;
}

}  // namespace tovaka::test
