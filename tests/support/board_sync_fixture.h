#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_board_repository.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/aac_image_provider.h"
#include "platform/system_sqlite_library.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"

namespace tovaka::test {

// Catalog pictures by word; nothing else.
class WordPictureProvider : public AacImageProvider {
public:
    QHash<QString, QString> pictures;  // word → path

    QCoro::Task<QString> getImagePath(QString word, QString, QString) override { co_return pictures.value(word); }
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString) override { co_return QList<ImageSuggestion>{}; }
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(QString, std::optional<QSet<int>>) override {
        co_return QList<ImageSuggestion>{};
    }
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int, QString) override { co_return QList<ImageSuggestion>{}; }
};

// The board sync service over a real database file, a real media folder, the real backend client and session
// service, and a backend whose routes each test scripts on `server` (paths below "/api"). The service is built
// by start(), so that a test can set the hooks and the session first.
class BoardSyncFixture {
public:
    using Json = nlohmann::ordered_json;

    static constexpr qint64 kNow = 1705314600;  // the clock's start, whole seconds

    explicit BoardSyncFixture(std::chrono::milliseconds pushDebounce = std::chrono::milliseconds(40));
    ~BoardSyncFixture();
    BoardSyncFixture(const BoardSyncFixture&) = delete;
    BoardSyncFixture& operator=(const BoardSyncFixture&) = delete;

    // Builds the service (again): the session it starts from is the one signed in at this point.
    BoardSyncService& start();
    BoardSyncService& sync() { return *sync_; }
    // Destroys the service; the database, backend and everything else stay.
    void stop() { sync_.reset(); }

    // A stored session restored through the session service, as at program start.
    void signIn(const QString& userId, const QString& email = QStringLiteral("ann@example.org"));
    void signOut();

    // --- Local data, written and read around the code under test ---
    // The whole row as given (roles, stamps, sync mode included).
    void putBoard(const BoardEntity& board);
    void putTile(const TileEntity& tile);
    BoardPtr board(const QString& id);
    std::vector<TileEntity> tiles(const QString& boardId);
    QStringList boardIds();  // every row, any state
    // Writes a file under the media folder; gives its stored reference.
    QString writeMedia(const QString& reference, const QByteArray& bytes);
    bool mediaExists(const QString& reference) const;

    static Timestamp at(qint64 seconds) { return Timestamp::fromSecondsSinceEpoch(seconds, true); }
    static BoardEntity makeBoard(const QString& id, qint64 updated = kNow - 1000);
    static TileEntity makeTile(const QString& id, const QString& boardId, const QString& word = QStringLiteral("word"));

    // --- Backend replies ---
    static Json manifestEntry(const QString& id, const std::optional<Timestamp>& clientUpdatedAt, bool deleted = false);
    // A board row as the backend returns it: its board and tiles as the pushing client sent them.
    static Json boardRow(const BoardEntity& board, const std::vector<TileEntity>& tiles,
                         const std::optional<Timestamp>& clientUpdatedAt);
    void replyJson(const QByteArray& method, const QString& path, const Json& body, int status = 200);
    // The connection drops without an answer: the client reports the backend as unreachable.
    void replyOffline(const QByteArray& method, const QString& path);
    // Answers every pushed item of the path with its status in pushStatuses, "created" by default.
    void acceptPushes(const QString& path = QStringLiteral("/api/sync/boards"));
    QHash<QString, QString> pushStatuses;  // board id → push reply status
    // Controllers, manifest and built-in manifest empty; pushes accepted.
    void routeQuietBackend();
    // Every request of the method to exactly this path (without query), in arrival order.
    QList<FakeHttpRequest> requestsTo(const QByteArray& method, const QString& path) const;
    // Every request of the method below the path prefix.
    QList<FakeHttpRequest> requestsUnder(const QByteArray& method, const QString& prefix) const;
    static Json bodyOf(const FakeHttpRequest& request);

    // --- What the service reported ---
    std::vector<SyncStatus> statuses;
    int accountChanges = 0;
    // Lines of the sync log category since the fixture was built.
    QStringList syncLines() const;
    void clearSyncLines();

    LocalOnlyHooks hooks;
    QString builtinLanguage = QStringLiteral("he");
    WordPictureProvider pictures;

    FakeHttpServer server;
    FakeClock clock{Timestamp::fromSecondsSinceEpoch(kNow)};
    MemoryPreferences preferences;
    FakeUuidGenerator uuids;
    MemorySecureStore secureStore;

    AppDatabase& db() { return *db_; }
    BoardDao& boardDao() { return *boardDao_; }
    DriftBoardRepository& boards() { return *boards_; }
    DriftTileRepository& tileRepository() { return *tiles_; }
    MediaStorageService& media() { return *media_; }
    AuthService& auth() { return *auth_; }
    TovakaApiClient& api() { return *api_; }
    QString mediaRoot() const { return dir_.path() + QStringLiteral("/appdata"); }

private:
    static QCoro::Task<QString> languageNow(QString language);

    std::chrono::milliseconds pushDebounce_;
    QTemporaryDir dir_;
    SystemSqliteLibrary sqlite_;
    MemoryAssetBundle assets_;
    QNetworkAccessManager network_;
    std::unique_ptr<TovakaApiClient> api_;
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<BoardDao> boardDao_;
    std::unique_ptr<TileDao> tileDao_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<ConceptCatalogLoader> concepts_;
    std::unique_ptr<DriftBoardRepository> boards_;
    std::unique_ptr<DriftTileRepository> tiles_;
    std::unique_ptr<MediaStorageService> media_;
    std::unique_ptr<BoardSyncService> sync_;
};

}  // namespace tovaka::test
