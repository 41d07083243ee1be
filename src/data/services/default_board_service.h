#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "core/util/alive_flag.h"

namespace tovaka {

class AnalyticsService;
class UserSettingsRepository;

// Sets and clears the user's opening board. Each change writes that one field onto the stored settings record,
// so the other controls' saves stay as they are. Settings errors reach the caller; analytics never fails a call.
// Built once for the program; the collaborators must outlive it.
class DefaultBoardService {
public:
    DefaultBoardService(UserSettingsRepository& settings, AnalyticsService& analytics);

    // source: "home_menu", "app_settings" or "board_settings".
    QCoro::Task<> setDefault(QString boardId, QString source);
    QCoro::Task<> clearDefault(QString source);
    // After boards were deleted: clears the opening board when it is one of them. No analytics event.
    QCoro::Task<> clearIfDefault(QStringList boardIds);

private:
    UserSettingsRepository& settings_;
    AnalyticsService& analytics_;
    AliveFlag alive_;
};

}  // namespace tovaka
