/*
 * Holds the collaborators shared by the parts of board sync and the helpers they all call: reading
 * times and ids from server replies, judging whether a local board is current, and keeping the
 * media id map and the built-in recipient id in the preferences. Once shutDown is called, every
 * access through deps throws, so a coroutine that resumes later unwinds. The preference helpers
 * catch their own failures, reading an unreadable value as none and only logging a failed write.
 */
#include "data/services/board_sync_context.h"

#include "core/util/describe_error.h"
#include "core/util/json_parse.h"
#include "core/util/log_categories.h"
#include "data/services/auth_service.h"
#include "data/services/media_path_resolver.h"
#include "domain/data/hebrew_keyboard_layout.h"
#include "domain/repositories/board_repository.h"
#include "platform/clock.h"
#include "platform/preferences.h"

namespace tovaka {

BoardSyncContext::BoardSyncContext(BoardSyncDependencies deps) : deps_(std::move(deps)) {}

BoardSyncDependencies& BoardSyncContext::deps() {
    if (shutDown_) throw SyncShutDownException();
    return deps_;
}

const BoardSyncDependencies& BoardSyncContext::deps() const {
    if (shutDown_) throw SyncShutDownException();
    return deps_;
}

std::optional<QString> BoardSyncContext::sessionUserId() const {
    const std::optional<AuthSession>& session = deps().auth.session();
    if (!session) return std::nullopt;
    return session->userId();
}

Timestamp BoardSyncContext::now() const { return deps().clock.now(); }

void BoardSyncContext::reportStatus(SyncStatus status) const {
    // Reads deps_ directly rather than through deps(), so a status sent after shutdown is dropped
    // instead of throwing.
    if (!shutDown_ && deps_.onStatus) deps_.onStatus(status);
}

void BoardSyncContext::log(const QString& line) { qCInfo(lcSync).noquote() << line; }

void BoardSyncContext::warn(const QString& line) { qCWarning(lcSync).noquote() << line; }

std::optional<Timestamp> BoardSyncContext::parseUtc(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::optional<Timestamp> parsed = Timestamp::parseIso8601(value.get<std::string>());
    if (!parsed) return std::nullopt;
    return parsed->toUtc();
}

std::optional<QString> BoardSyncContext::textOf(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Unsigned is tested before signed because a nonnegative integer passes both tests, and values
    // above the signed range thus keep their digits; a float, boolean, null or nested value gives
    // nothing.
    if (it->is_number_unsigned()) return QString::number(it->get<quint64>());
    if (it->is_number_integer()) return QString::number(it->get<qint64>());
    return std::nullopt;
}

bool BoardSyncContext::isSafeId(const QString& id) { return MediaPathResolver::isSafeId(id); }

bool BoardSyncContext::isDeletedEntry(const Json& entry) {
    const auto it = entry.find("deleted_at");
    // Any non-null value counts, even false or an empty text.
    return it != entry.end() && !it->is_null();
}

bool BoardSyncContext::localIsCurrent(const BoardPtr& local, const std::optional<Timestamp>& serverTime) {
    if (!local) return false;
    // Equal revisions mean this copy came from that server write, whatever the clocks say.
    // Otherwise a local updatedAt of 10:00 against a server time of 09:59 is current and against
    // 10:01 is not; with no server time the local board always wins.
    if (serverTime && local->serverRevisionUs == serverTime->microsecondsSinceEpoch()) return true;
    return !serverTime || local->updatedAt >= *serverTime;
}

void BoardSyncContext::warnHeldAsOtherKind(const QString& id) {
    warn(QString::fromLatin1("[Sync] board ") + id +
         QString::fromLatin1(" is held here as another kind of board; skipped"));
}

void BoardSyncContext::warnNotTouched(const BoardEntity& local, const std::optional<QString>& account) {
    // No account at all differs from any set owner, so such a board reads as another account's; a
    // board with no owner always gets the other-kind line.
    if (local.accountUserId && local.accountUserId != account)
        warn(QString::fromLatin1("[Sync] board ") + local.id +
             QString::fromLatin1(" belongs to another account; skipped"));
    else
        warnHeldAsOtherKind(local.id);
}

BoardSyncContext::MediaIdMap BoardSyncContext::loadMediaIdMap() const {
    MediaIdMap map;
    try {
        const std::optional<QString> stored =
            deps().preferences.getString(QString::fromLatin1(BoardSyncService::kMediaIdsKey));
        if (!stored || stored->isEmpty()) return map;
        const Json json = parseJsonOrDiscarded(stored->toStdString());
        if (!json.is_object()) return map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            // Texts are kept as they are; other non-null single values such as numbers are kept as
            // their JSON text (42 becomes "42"), while null, arrays and objects are skipped.
            if (it->is_string())
                map.insert(key, QString::fromStdString(it->get<std::string>()));
            else if (it->is_primitive() && !it->is_null())
                map.insert(key, QString::fromStdString(it->dump()));
        }
    } catch (...) {
        // Any failure, a throw from deps() after shutdown included, discards what was read and
        // gives an empty map.
        return {};
    }
    return map;
}

void BoardSyncContext::saveMediaIdMap(const MediaIdMap& map) const {
    try {
        Json json = Json::object();
        // Every value is written as a JSON text, so a number loaded as "42" is saved back as the
        // text "42".
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            json[it.key().toStdString()] = it.value().toStdString();
        deps().preferences.setString(QString::fromLatin1(BoardSyncService::kMediaIdsKey),
                                     QString::fromStdString(json.dump()));
    } catch (...) {
        warn(QStringLiteral("[Sync] saveMediaIdMap error: ") + describeError(std::current_exception()));
    }
}

void BoardSyncContext::resetMediaIdMap() const {
    try {
        deps().preferences.remove(QString::fromLatin1(BoardSyncService::kMediaIdsKey));
    } catch (...) {
        warn(QStringLiteral("[Sync] resetMediaIdMap error: ") + describeError(std::current_exception()));
    }
}

std::optional<QString> BoardSyncContext::loadBuiltinRecipientId() {
    // Only a found id is cached; a missing one is read from the preferences again on each call.
    if (builtinRecipientId_) return builtinRecipientId_;
    try {
        builtinRecipientId_ = deps().preferences.getString(QString::fromLatin1(BoardSyncService::kBuiltinRecipientKey));
    } catch (...) {
        // An unreadable preference is the same as none.
    }
    return builtinRecipientId_;
}

void BoardSyncContext::cacheBuiltinRecipientId(const QString& recipientId) {
    if (builtinRecipientId_ == recipientId) return;
    // The memory copy is set before the write, so a failed write still keeps the id for the rest
    // of this session; an unchanged id skips the write.
    builtinRecipientId_ = recipientId;
    try {
        deps().preferences.setString(QString::fromLatin1(BoardSyncService::kBuiltinRecipientKey), recipientId);
    } catch (...) {
        warn(QStringLiteral("[Sync] cacheBuiltinRecipientId error: ") + describeError(std::current_exception()));
    }
}

QCoro::Task<std::optional<QString>> BoardSyncContext::resolveLocalKeyboardId() {
    try {
        const QString name = HebrewKeyboardLayout::boardName();
        QCoro::Task<BoardList> reading = deps().boards.getAllBoards();
        const BoardList boards = co_await reading;
        for (const BoardPtr& board : boards) {
            // The first locked board with the keyboard's name wins; with no match or on any
            // failure, shutdown included, the result is none.
            if (board->name == name && board->isLocked) {
                std::optional<QString> id = board->id;
                co_return id;
            }
        }
    } catch (...) {
        warn(QString::fromLatin1("[Sync] keyboard lookup failed: ") + describeError(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> BoardSyncContext::deviceLocalOnly() {
    // Called outside the try, deps() still throws after shutdown; past it, a missing hook or a
    // hook that throws reads as not local-only.
    if (!deps().localOnly.deviceLocalOnly) co_return false;
    try {
        QCoro::Task<bool> reading = deps().localOnly.deviceLocalOnly();
        const bool localOnly = co_await reading;
        co_return localOnly;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> BoardSyncContext::flushPendingPurges() {
    // As above, shutdown still throws out of here; a missing hook does nothing, and a failed flush
    // is only logged.
    if (!deps().localOnly.flushPendingPurges) co_return;
    try {
        QCoro::Task<> flushing = deps().localOnly.flushPendingPurges();
        co_await flushing;
    } catch (...) {
        // The queue stays for the next run.
        warn(QString::fromLatin1("[Sync] flushPendingPurges failed: ") + describeError(std::current_exception()));
    }
}

}  // namespace tovaka
