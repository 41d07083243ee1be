#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/util/timestamp.h"
#include "data/services/board_sync_service.h"
#include "domain/repositories/board_repository.h"

namespace tovaka {

class SyncShutDownException : public std::runtime_error {
public:
    SyncShutDownException() : std::runtime_error("board sync was shut down") {}
};

// What the parts of board sync share: the collaborators, the small state that outlives a run (the built-in
// recipient id) and the helpers every part uses. Internal to board sync.
class BoardSyncContext {
public:
    using Json = nlohmann::ordered_json;
    using MediaIdMap = QHash<QString, QString>;  // local reference → uploaded media id

    explicit BoardSyncContext(BoardSyncDependencies deps);

    // The collaborators; throws SyncShutDownException once the service is gone, so that a run resuming after
    // that unwinds instead of reaching services that may be gone too.
    BoardSyncDependencies& deps();
    const BoardSyncDependencies& deps() const;
    void shutDown() { shutDown_ = true; }
    bool isShutDown() const { return shutDown_; }

    std::optional<QString> sessionUserId() const;
    Timestamp now() const;
    void reportStatus(SyncStatus status) const;

    // Console lines of board sync; every text begins "[Sync] ".
    static void log(const QString& line);
    static void warn(const QString& line);

    // A UTC time from a reply value; nothing for a missing value or a text that is not ISO-8601.
    static std::optional<Timestamp> parseUtc(const Json& value);
    // An id-like member as text: a text as it is, an integer in decimal; nothing otherwise.
    static std::optional<QString> textOf(const Json& object, const char* key);
    // Ids that become file names or address segments ([A-Za-z0-9_-], 1 to 128).
    static bool isSafeId(const QString& id);
    // A manifest entry whose "deleted_at" is set.
    static bool isDeletedEntry(const Json& entry);
    // The server copy is not newer: the same revision, or a local change at or after it (or no server time at all).
    static bool localIsCurrent(const BoardPtr& local, const std::optional<Timestamp>& serverTime);
    // The one line for an entry whose id this device holds as a board of another kind or owner.
    static void warnHeldAsOtherKind(const QString& id);
    // The one line for an entry that may not touch `local`: a board of another account, or of another kind.
    static void warnNotTouched(const BoardEntity& local, const std::optional<QString>& account);

    // The media id map in the preferences; an unreadable value reads as empty.
    MediaIdMap loadMediaIdMap() const;
    void saveMediaIdMap(const MediaIdMap& map) const;
    void resetMediaIdMap() const;

    // The recipient that holds the built-in boards, cached after the first read.
    std::optional<QString> loadBuiltinRecipientId();
    void cacheBuiltinRecipientId(const QString& recipientId);

    // The id of this device's keyboard board (the first own live locked board with the keyboard's name).
    QCoro::Task<std::optional<QString>> resolveLocalKeyboardId();

    // The local-only hooks, with their documented defaults.
    QCoro::Task<bool> deviceLocalOnly();
    QCoro::Task<> flushPendingPurges();

private:
    BoardSyncDependencies deps_;
    bool shutDown_ = false;
    std::optional<QString> builtinRecipientId_;
};

}  // namespace tovaka
