#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "data/services/board_sync_context.h"
#include "domain/repositories/board_repository.h"

class QTimer;

namespace tovaka {

class AsyncLatch;
class BoardSyncMedia;

// What one batched push achieved.
struct PushOutcome {
    int pushed = 0;           // boards the backend accepted
    int failed = 0;           // boards skipped or rejected
    QStringList serverNewer;  // boards the backend holds a newer copy of, in reply order
};

// Sends boards to the backend: in batches, with their media uploaded first, and the debounced push of one board
// after an edit. Internal to board sync.
class BoardSyncPush {
public:
    BoardSyncPush(BoardSyncContext& context, BoardSyncMedia& media);
    ~BoardSyncPush();
    BoardSyncPush(const BoardSyncPush&) = delete;
    BoardSyncPush& operator=(const BoardSyncPush&) = delete;

    // Kept alive while a debounced push runs (the object that owns this part).
    void setOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    // Sends the boards that are not local-only to the account's own endpoint, or to the recipient's workspace.
    // `builtinKeyboardId`: links to this board go out as the keyboard sentinel. Fails when a batch request
    // fails; boards confirmed before stay marked synced.
    QCoro::Task<PushOutcome> pushBoards(BoardList boards, std::optional<QString> recipientId,
                                        std::optional<QString> builtinKeyboardId);
    // Sends one board where its role says it belongs (own boards, managed workspace copies); nothing else.
    QCoro::Task<> pushBoardNow(QString boardId);

    QCoro::Task<> pushBoard(QString boardId);
    void cancelPendingPush(const QString& boardId);
    void cancelPendingPushes();

private:
    struct Pending {
        std::shared_ptr<AsyncLatch> done;
        QTimer* timer = nullptr;
    };
    static QCoro::Task<> runPending(std::shared_ptr<void> owner, BoardSyncPush* self, QString boardId,
                                    std::shared_ptr<AsyncLatch> done);
    void onTimer(const QString& boardId, QTimer* timer);
    // Stops the timer and releases the waiting caller from the event loop, not from inside this call.
    static void release(Pending pending);

    BoardSyncContext& context_;
    BoardSyncMedia& media_;
    std::weak_ptr<void> owner_;
    QObject timers_;  // parent of the pending timers
    QHash<QString, Pending> pending_;
};

}  // namespace tovaka
