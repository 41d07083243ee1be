#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/providers/app_status_state.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_session.h"
#include "data/services/debug_log_service.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/user_settings.h"
#include "presentation/navigation/app_router.h"

namespace tovaka {

class AnalyticsService;
class Preferences;
class StartupState;

// Everything the start-up sequence does to the rest of the program, one operation each, so that a test can make
// any single step fail. The wiring builds the real ones.
struct StartupOperations {
    std::function<QCoro::Task<bool>()> isWordTableEmpty;
    std::function<QCoro::Task<void>()> seedWords;
    std::function<QCoro::Task<void>()> repairPictogramIds;
    std::function<QCoro::Task<void>()> seedKeyboard;
    std::function<QCoro::Task<std::vector<std::shared_ptr<const BoardEntity>>>()> allBoards;
    std::function<QCoro::Task<void>(QString boardId)> deleteBoard;
    // Optional: not every part of the program is there yet.
    std::function<QCoro::Task<void>()> loadHomeSections;
    // The installed version and build number; throws when they cannot be read.
    std::function<std::pair<QString, QString>()> packageInfo;
    std::function<QCoro::Task<void>()> bootstrapSession;
    std::function<bool()> sessionKnown;
    std::function<std::optional<AuthSession>()> currentSession;
    std::function<QCoro::Task<void>()> refreshImagePacks;
    std::function<QCoro::Task<AppVersionStatus>(QString platform, QString version)> checkVersion;
    std::function<QCoro::Task<BroadcastMessage>()> fetchBroadcast;
    std::function<QCoro::Task<bool>()> syncAppConfig;
    std::function<void()> invalidateWordCaches;
    std::function<QCoro::Task<void>()> purgeInspectData;
    std::function<QCoro::Task<void>()> speechWarmUp;
    std::function<QCoro::Task<void>()> syncAll;
    std::function<void()> loadPatients;
    std::function<std::optional<UserSettings>()> currentSettings;
    std::function<QCoro::Task<UserSettings>()> getSettings;
    std::function<QCoro::Task<std::shared_ptr<const BoardEntity>>(QString boardId)> getBoardById;
};

// The start-up sequence behind the splash screen: local data first, then the background checks, the session
// and the routing decision. Each step guards its own failures, so a failing step is logged and the rest goes on.
class StartupSequence {
public:
    static constexpr const char* kLegacyPurgedKey = "legacy_templates_purged_v1";
    static constexpr const char* kObsoletePackVersionKey = "tovaka_pack_version";
    static QString platformName() { return QStringLiteral("windows"); }
    static QStringList legacyTemplateNames();

    // The references belong to the program's services, which may go while a step waits (the program closes
    // during its start): after every wait the sequence goes on only while they are there.
    StartupSequence(StartupOperations operations, DebugLogService& log, AnalyticsService& analytics,
                    Preferences& preferences, AppStatusState& status, StartupState& startup, AppRouter& router);

    // Runs every step and gives the location to show. Never throws. Keeps the sequence alive to its end, also
    // when the screen that started it is gone.
    static QCoro::Task<QString> run(std::shared_ptr<StartupSequence> self);

    static QString versionText(const QString& version, const QString& buildNumber);

private:
    // The background tasks outlive the sequence; they hold only what lives for the whole run.
    static QCoro::Task<void> checkVersionInBackground(StartupOperations ops, QPointer<DebugLogService> log,
                                                      QPointer<AppStatusState> status, QPointer<AppRouter> router,
                                                      QPointer<StartupState> startup, QString version);
    static QCoro::Task<void> fetchBroadcastInBackground(StartupOperations ops, QPointer<DebugLogService> log,
                                                        QPointer<AppStatusState> status,
                                                        QPointer<StartupState> startup);
    static QCoro::Task<void> syncConfigInBackground(StartupOperations ops, QPointer<DebugLogService> log,
                                                    QPointer<StartupState> startup);
    // Starts an operation without waiting for it; its failure is swallowed, or logged when `failureLine` is set.
    static QCoro::Task<void> startDetached(std::function<QCoro::Task<void>()> operation, QPointer<DebugLogService> log,
                                           QString failureLine, QString level);

    QCoro::Task<void> prepareWordTable(bool* firstLaunch);
    QCoro::Task<void> purgeLegacyTemplates();
    QCoro::Task<std::optional<QString>> openingBoardLocation();
    void logError(const QString& message, const QString& error, const QString& level);
    // The services go together: while the log is there, so are the others.
    bool servicesGone() const { return servicesAlive_.isNull(); }

    StartupOperations ops_;
    DebugLogService& log_;
    AnalyticsService& analytics_;
    Preferences& preferences_;
    AppStatusState& status_;
    StartupState& startup_;
    AppRouter& router_;
    QPointer<DebugLogService> servicesAlive_;
};

}  // namespace tovaka
