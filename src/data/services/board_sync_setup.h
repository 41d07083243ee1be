#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "data/services/board_sync_local_only.h"
#include "data/services/board_sync_service.h"

namespace tovaka {

// Board sync and its local-only mode refer to each other; this builds both and joins them, so that every user of
// the pair (the program, the tests, the benchmark) joins them the same way.
struct BoardSync {
    std::unique_ptr<BoardSyncService> service;
    std::unique_ptr<LocalOnlySync> localOnly;

    BoardSync() = default;
    BoardSync(BoardSync&&) = default;
    BoardSync& operator=(BoardSync&&) = default;
    // The service goes first: its runs may still ask the local-only mode.
    ~BoardSync();
};

// `deps.localOnly` is replaced by hooks into the new local-only mode. `readDeviceLocalOnly` gives the settings'
// device flag. Every collaborator must outlive the result.
BoardSync makeBoardSync(BoardSyncDependencies deps, std::function<QCoro::Task<bool>()> readDeviceLocalOnly,
                        QObject* parent = nullptr);

}  // namespace tovaka
