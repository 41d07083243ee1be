/*
 * Builds the sync service and its local-only mode, which call each other. The local-only mode
 * reaches the service through a shared slot whose QPointer is filled only once the service exists.
 * The service's local-only hooks call straight into the LocalOnlySync. Host calls made before the
 * slot is filled, or after the service is destroyed, do nothing, give no user id or complete an
 * empty push.
 */
#include "data/services/board_sync_setup.h"

#include <QPointer>

#include "data/services/local_only_media.h"
#include "data/services/media_storage_service.h"

namespace tovaka {

// Disposing first stops session callbacks and pending pushes; the service is then destroyed before
// the local-only mode that its hooks point at.
BoardSync::~BoardSync() {
    if (service) service->dispose();
    service.reset();
    localOnly.reset();
}

namespace {

// The local-only mode is built before the service it calls back, and may outlive it by a moment at exit.
struct ServiceSlot {
    QPointer<BoardSyncService> service;
};

QCoro::Task<> nothingToPush() { co_return; }

}  // namespace

BoardSync makeBoardSync(BoardSyncDependencies deps, std::function<QCoro::Task<bool>()> readDeviceLocalOnly,
                        QObject* parent) {
    // The slot is shared by every host callback, and its QPointer nulls itself when the service is
    // destroyed, so a late callback sees no service.
    auto slot = std::make_shared<ServiceSlot>();
    LocalOnlySyncHost host;
    host.cancelPendingPush = [slot](const QString& boardId) {
        if (slot->service) slot->service->cancelPendingPush(boardId);
    };
    host.pushBoard = [slot](QString boardId) {
        return slot->service ? slot->service->pushBoard(std::move(boardId)) : nothingToPush();
    };
    host.resetMediaIdMap = [slot] {
        if (slot->service) slot->service->resetMediaIdMap();
    };
    host.sessionUserId = [slot]() -> std::optional<QString> {
        return slot->service ? slot->service->sessionUserId() : std::nullopt;
    };

    BoardSync result;
    result.localOnly = std::make_unique<LocalOnlySync>(std::move(host), deps.api, deps.boards, deps.preferences,
                                                       std::move(readDeviceLocalOnly), deps.clock);
    LocalOnlySync* localOnly = result.localOnly.get();
    MediaStorageService* media = &deps.media;
    // These hooks hold a raw LocalOnlySync pointer; it stays valid because the destructor resets
    // the service before the local-only mode.
    deps.localOnly.flushPendingPurges = [localOnly] { return localOnly->flushPendingPurges(); };
    deps.localOnly.deviceLocalOnly = [localOnly] { return localOnly->deviceLocalOnly(); };
    deps.localOnly.isLocalOnlyMediaPath = [](const QString& path) { return isLocalOnlyMediaPath(path); };
    deps.localOnly.restoreLocalOnlyMedia = [media](TileEntity tile) {
        return restoreLocalOnlyMedia(std::move(tile), *media);
    };
    deps.localOnly.ensureCloudAllowed = [localOnly](QStringList boardIds) {
        return localOnly->ensureCloudAllowed(std::move(boardIds));
    };
    result.service = std::make_unique<BoardSyncService>(std::move(deps), parent);
    // Filled last; until then every host callback takes its no-service branch.
    slot->service = result.service.get();
    return result;
}

}  // namespace tovaka
