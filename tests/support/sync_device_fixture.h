#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/daos/user_settings_dao.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_board_repository.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/drift_user_settings_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_setup.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "platform/file_secure_store.h"
#include "platform/ini_preferences.h"
#include "platform/random_uuid_generator.h"
#include "platform/system_sqlite_library.h"
#include "support/fake_backend.h"
#include "support/fake_device_locale.h"
#include "support/fake_http_server.h"
#include "support/memory_asset_bundle.h"

namespace tovaka {
class Clock;
}

namespace tovaka::test {

// One installation of the program, as far as board sync sees it: a folder of its own holding a real database
// file, the media folders, the preferences file and the session store, and, while open, the database, DAOs,
// repositories, media store, backend client, session service and the board sync pair built as the program builds
// them. All devices of a test talk to one shared backend stand-in over real HTTP. Closing and opening again on
// the same folder is a restart of the program: only what is on disk survives.
//
// Every wait is bounded (`kWait`); a wait that runs out throws, which fails the test that made it.
class SyncDevice {
public:
    static constexpr std::chrono::milliseconds kWait{60'000};
    static constexpr std::chrono::milliseconds kShortDebounce{30};
    static inline const QString kPassword = QStringLiteral("secret-passw0rd");

    // The account of `email` is created on the stand-in when it has none. `clock` is the devices' time; it must
    // outlive the device, as must the backend.
    SyncDevice(FakeBackend& backend, const Clock& clock, const QString& email,
               std::chrono::milliseconds pushDebounce = kShortDebounce);
    ~SyncDevice();
    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;

    // Starts the program on this device's folder, talking to `origin` (the stand-in when empty). The first start
    // signs in through the sign-in endpoint; later starts restore the stored session.
    void open(const QString& origin = QString());
    // Stops it; pending debounced pushes are dropped, as at program exit.
    void close();
    bool isOpen() const { return sync_.service != nullptr; }

    const QString& email() const { return email_; }
    QString userId() const;
    QString folder() const { return dir_.path(); }
    // The bearer token this device's requests carry.
    QString token() const;

    // --- The program's services (only while open) ---
    BoardSyncService& sync() { return *sync_.service; }
    LocalOnlySync& localOnly() { return *sync_.localOnly; }
    DriftBoardRepository& boards() { return *boards_; }
    DriftTileRepository& tileRepository() { return *tiles_; }
    AuthService& auth() { return *auth_; }
    TovakaApiClient& api() { return *api_; }
    MediaStorageService& media() { return *media_; }
    IniPreferences& preferences() { return *preferences_; }

    // --- Sync runs, awaited ---
    SyncReport syncAll();
    SyncReport syncWorkspace(const QString& recipientId);

    // --- Edits as the screens make them: through the repositories ---
    BoardEntity createBoard(const QString& name);
    // A word tile in the next free cell; `changes` adjusts it before it is stored.
    TileEntity addTile(const QString& boardId, const QString& word, const TileEntity::Changes& changes = {});
    void renameBoard(const QString& boardId, const QString& name);
    void setTileWord(const QString& tileId, const QString& word);
    void deleteTile(const QString& tileId);
    void deleteBoard(const QString& boardId);
    void setLanguage(AppLanguage language);
    // Writes a file under the media folder as a picker or the recorder would; gives its stored reference.
    QString saveMediaFile(const QString& reference, const QByteArray& bytes);
    std::optional<QByteArray> readMediaFile(const QString& reference) const;

    // --- Reads ---
    BoardPtr board(const QString& id);                      // any state; null when there is no row
    BoardPtr liveBoard(const QString& id);                  // null unless live
    std::vector<TileEntity> tiles(const QString& boardId);  // live, by sort order
    BoardList builtinMirrors();
    BoardList receivedBoards();

    // Requests of this device to the stand-in (told apart by their bearer token), in arrival order; with a method
    // and path (without query) they are only those.
    QList<FakeHttpRequest> requests() const;
    QList<FakeHttpRequest> requests(const QByteArray& method, const QString& path) const;

private:
    FakeBackend& backend_;
    const Clock& clock_;
    QString email_;
    std::chrono::milliseconds pushDebounce_;
    QTemporaryDir dir_;
    // What a device keeps between runs of the program besides its folder: nothing but the hardware.
    SystemSqliteLibrary sqlite_;
    MemoryAssetBundle assets_;
    FakeDeviceLocale locale_;
    RandomUuidGenerator uuids_;

    // One run of the program, in construction order.
    std::unique_ptr<IniPreferences> preferences_;
    std::unique_ptr<FileSecureStore> secureStore_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<TovakaApiClient> api_;
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<BoardDao> boardDao_;
    std::unique_ptr<TileDao> tileDao_;
    std::unique_ptr<UserSettingsDao> settingsDao_;
    std::unique_ptr<DriftUserSettingsRepository> settings_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<ConceptCatalogLoader> concepts_;
    std::unique_ptr<MediaStorageService> media_;
    std::unique_ptr<DriftBoardRepository> boards_;
    std::unique_ptr<DriftTileRepository> tiles_;
    BoardSync sync_;
};

}  // namespace tovaka::test
