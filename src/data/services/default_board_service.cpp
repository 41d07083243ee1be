#include "data/services/default_board_service.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/analytics_service.h"
#include "domain/repositories/user_settings_repository.h"

namespace tovaka {

// GCC 12 destroys temporaries of a co_await expression twice: every awaited task is built in a statement of its
// own first.

DefaultBoardService::DefaultBoardService(UserSettingsRepository& settings, AnalyticsService& analytics)
    : settings_(settings), analytics_(analytics) {}

QCoro::Task<> DefaultBoardService::setDefault(QString boardId, QString source) {
    const AliveFlag::Token alive = alive_.token();
    QCoro::Task<UserSettings> writing = settings_.patchSettings({.defaultBoardId = boardId});
    co_await writing;
    if (!*alive) co_return;
    try {
        analytics_.defaultBoardSet(boardId, source);
    } catch (...) {
        // Analytics must never fail the change itself.
        qCWarning(lcAnalytics).noquote() << "[Analytics] Event failed:" << describeError(std::current_exception());
    }
}

QCoro::Task<> DefaultBoardService::clearDefault(QString source) {
    const AliveFlag::Token alive = alive_.token();
    QCoro::Task<UserSettings> writing = settings_.patchSettings({.defaultBoardId = clear});
    co_await writing;
    if (!*alive) co_return;
    try {
        analytics_.defaultBoardCleared(source);
    } catch (...) {
        // Analytics must never fail the change itself.
        qCWarning(lcAnalytics).noquote() << "[Analytics] Event failed:" << describeError(std::current_exception());
    }
}

QCoro::Task<> DefaultBoardService::clearIfDefault(QStringList boardIds) {
    const AliveFlag::Token alive = alive_.token();
    QCoro::Task<UserSettings> reading = settings_.getSettings();
    const UserSettings current = co_await reading;
    if (!*alive) co_return;
    if (!current.defaultBoardId || !boardIds.contains(*current.defaultBoardId)) co_return;
    // Only the one field: the record read above may be older than another control's save by now.
    QCoro::Task<UserSettings> writing = settings_.patchSettings({.defaultBoardId = clear});
    co_await writing;
}

}  // namespace tovaka
