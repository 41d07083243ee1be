#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "data/services/board_sync_context.h"

namespace tovaka {

class BoardSyncPull;
class BoardSyncPush;
struct SyncRunState;

// The syncs beyond the account's own boards: the built-in boards of a language (device-wide mirrors), one
// patient's workspace (managed mirrors) and the propagation of boards to patients. Single flight is the
// caller's part. Internal to board sync.
class BoardSyncWorkspaces {
public:
    using Json = BoardSyncContext::Json;

    BoardSyncWorkspaces(BoardSyncContext& context, BoardSyncPull& pull, BoardSyncPush& push);

    QCoro::Task<SyncReport> syncBuiltinBoards();
    QCoro::Task<SyncReport> syncWorkspace(QString recipientId);
    QCoro::Task<PropagationOutcome> propagateBoards(QStringList boardIds, std::function<void(int, int)> onProgress,
                                                    QList<PropagationPatient> patients);

private:
    QCoro::Task<> reconcileBuiltinEntry(Json entry, QString id, std::optional<QString> userId,
                                        std::optional<QString> keyboardId, SyncRunState& run, bool& sawLive);
    QCoro::Task<> reconcileWorkspaceEntry(Json entry, QString id, QString userId, QString recipientId,
                                          std::optional<QString> email, bool isBuiltinWorkspace,
                                          std::optional<QString> keyboardId, SyncRunState& run);
    QCoro::Task<> pushWorkspace(QString userId, QString recipientId, std::optional<QString> email,
                                bool isBuiltinWorkspace, std::optional<QString> keyboardId, SyncRunState& run);
    QCoro::Task<> ensureOwnBoardsSynced(QStringList boardIds);

    BoardSyncContext& context_;
    BoardSyncPull& pull_;
    BoardSyncPush& push_;
};

}  // namespace tovaka
