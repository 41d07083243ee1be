#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "domain/entities/tile_entity.h"

namespace tovaka {

class AacImageProvider;
class AuthService;
class BoardDao;
class BoardRepository;
class Clock;
class MediaStorageService;
class Preferences;
class TileRepository;
class TovakaApiClient;
class UuidGenerator;

// The outcome of one sync run. The empty report has all counts at 0.
struct SyncReport {
    int pulled = 0;      // boards stored from the backend
    int pushed = 0;      // boards the backend accepted
    int tombstoned = 0;  // boards deleted because the backend deleted them
    int failed = 0;      // entries that failed

    struct Changes {
        std::optional<int> pulled{};
        std::optional<int> pushed{};
        std::optional<int> tombstoned{};
        std::optional<int> failed{};
    };
    SyncReport copyWith(const Changes& changes) const;

    // "SyncReport(pulled: 1, pushed: 2, tombstoned: 0, failed: 0)"
    QString toString() const;
    bool operator==(const SyncReport&) const = default;
};

enum class SyncStatus { idle, syncing, error };

// "SyncStatus.idle", "SyncStatus.syncing", "SyncStatus.error"
QString syncStatusText(SyncStatus status);

// Source board id → the labels of its copied tiles that lead to boards not copied along, each label once; the
// boards and their labels in the order the backend first gave them.
using DanglingNavTiles = QList<std::pair<QString, QStringList>>;

// The result of sending boards to patients.
struct PropagationOutcome {
    int patients = 0;  // patients asked
    int failed = 0;    // patients for which the copy failed or copied nothing
    // The navigation tiles the backend reported as leading outside the copy, over all patients.
    DanglingNavTiles danglingNavTiles;
};

// A patient that boards are sent to; only the id goes to the backend.
struct PropagationPatient {
    QString email;
    QString id;
};

// What board sync needs of the local-only mode, filled by the wiring. Every member may be empty.
struct LocalOnlyHooks {
    // Sends the queued removals of cloud copies. Empty: nothing to send.
    std::function<QCoro::Task<>()> flushPendingPurges;
    // The device's local-only flag. Empty or failing: false.
    std::function<QCoro::Task<bool>()> deviceLocalOnly;
    // Whether a picture path is a photo that never leaves the device. Empty: none is.
    std::function<bool(const QString& path)> isLocalOnlyMediaPath;
    // Gives a pulled camera tile its photo back. Empty: the tile as it is.
    std::function<TileEntity(TileEntity)> restoreLocalOnlyMedia;
    // Refuses cloud use for these boards by throwing. Empty: always allowed.
    std::function<QCoro::Task<>(QStringList boardIds)> ensureCloudAllowed;
};

// The collaborators of BoardSyncService. Every reference and pointer must outlive the service and every run it
// started (they are program-wide services).
struct BoardSyncDependencies {
    TovakaApiClient& api;
    AuthService& auth;
    BoardRepository& boards;
    const BoardDao& boardDao;
    TileRepository& tiles;
    MediaStorageService& media;
    Preferences& preferences;
    const Clock& clock;
    UuidGenerator& uuids;
    // The built-in boards' language code: "he", "ar" or "en".
    std::function<QCoro::Task<QString>()> readBuiltinLanguage;
    // The default picture of a tile whose picture file is missing; may be null.
    AacImageProvider* imageProvider = nullptr;
    // Run when the signed-in account changes (or the user signs out).
    std::function<void()> onAccountChanged{};
    // Every status change of the full and workspace syncs.
    std::function<void(SyncStatus)> onStatus{};
    LocalOnlyHooks localOnly{};
    // The quiet time after the last pushBoard of a board before it is sent.
    std::chrono::milliseconds pushDebounce{2000};
};

// Keeps the local boards and the signed-in account's boards on the backend in step: the full sync of own and
// received boards, the debounced push of one board, media upload and download, the built-in boards of a
// language, patient workspaces and propagation to patients. Runs on the UI event loop; the long runs are single
// flight. Follows the session: a sign-out or another account drops pending pushes and forgets uploaded media ids.
// No run ever throws to its caller except propagateBoards' cloud check.
class BoardSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMediaIdsKey = "sync_media_ids";
    static constexpr const char* kBuiltinRecipientKey = "builtin_recipient_id";
    static constexpr const char* kKeyboardSentinel = "builtin:keyboard";
    static constexpr int kPushBatchSize = 10;

    explicit BoardSyncService(BoardSyncDependencies deps, QObject* parent = nullptr);
    ~BoardSyncService() override;

    // Own and received boards both ways, then the built-in boards. A call while one runs gets that run's report.
    QCoro::Task<SyncReport> syncAll();

    // Pushes the board once no further call for it came within the debounce time. Completes when that push has
    // run, or at once when a later call or a cancellation replaced it. Never fails.
    QCoro::Task<> pushBoard(QString boardId);
    // Stops the board's pending push and releases its waiting caller.
    void cancelPendingPush(const QString& boardId);
    // Forgets which media ids local files were uploaded under.
    void resetMediaIdMap();
    // The signed-in account's id; nothing while signed out or before the account is known.
    std::optional<QString> sessionUserId() const;

    // The built-in boards of the current language, stored for every account of the device. Joins a running one.
    QCoro::Task<SyncReport> syncBuiltinBoards();
    // Waits for a running built-in sync, then starts another (so the new language is fetched).
    QCoro::Task<SyncReport> onBuiltinLanguageChanged();
    // One patient's workspace both ways. Joins a running sync of the same recipient.
    QCoro::Task<SyncReport> syncWorkspace(QString recipientId);
    // Copies the boards to each patient in turn, after pushing those not yet on the backend. onProgress gets
    // (done, total) after each patient. Throws what the cloud check throws, before anything is sent.
    QCoro::Task<PropagationOutcome> propagateBoards(QStringList boardIds, std::function<void(int, int)> onProgress,
                                                    QList<PropagationPatient> patients);

    // Stops following the session and cancels pending pushes. Runs already started finish.
    void dispose();

    struct Engine;

private:
    std::shared_ptr<Engine> engine_;
    QObject* sessionWatch_ = nullptr;  // owns the session subscription
};

}  // namespace tovaka
