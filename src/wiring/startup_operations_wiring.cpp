/*
 * Fills the start-up sequence's table of operations with callbacks over the program's real
 * services. Each service is resolved to a pointer once and each callback only forwards to it, so
 * the providers must outlive the operations. Hooks on the later services are read when an
 * operation runs: when a hook is unset, the coroutine operations return an already finished task
 * and loadPatients does nothing, so start-up never waits on or calls a hook that is not
 * registered.
 */
#include "wiring/startup_operations_wiring.h"

#include <QCoreApplication>
#include <stdexcept>

#include "data/providers/image_pack_availability_state.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/word_overrides.h"
#include "data/repositories/word_replacements.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_service.h"
#include "data/services/template_board_seeder.h"
#include "data/services/tovaka_id_backfill.h"
#include "data/services/word_database_seeder.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/user_settings_repository.h"
#include "wiring/app_providers.h"

namespace tovaka {

std::pair<QString, QString> programPackageInfo() {
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version is treated as an error rather than reported as blank; the build
    // number is always returned empty.
    if (version.isEmpty()) throw std::runtime_error("the program's version is not known");
    return {version, QString()};
}

StartupOperations startupOperationsFor(AppProviders& p) {
    StartupOperations ops;
    WordDatabaseSeeder* seeder = &p.wordSeeder();
    TovakaIdBackfill* repair = &p.idRepair();
    TemplateBoardSeeder* templates = &p.templateSeeder();
    BoardRepository* boards = &p.boards();
    AuthService* auth = &p.auth();
    ImagePackAvailabilityState* packs = &p.imagePackAvailability();
    AppConfigService* config = &p.appConfig();
    WordOverrides* overrides = &p.wordOverrides();
    WordReplacements* replacements = &p.wordReplacements();
    UserSettingsState* settings = &p.userSettings();
    UserSettingsRepository* settingsRepository = &p.userSettingsRepository();
    // later is kept as a pointer, not a copy of its hooks, so hooks registered after this table is
    // built are still picked up.
    LaterServices* later = &p.later();

    ops.isWordTableEmpty = [seeder] { return seeder->isEmpty(); };
    ops.seedWords = [seeder] { return seeder->seedIfEmpty(); };
    ops.repairPictogramIds = [repair] { return repair->run(); };
    ops.seedKeyboard = [templates] { return templates->seedKeyboardIfMissing(); };
    ops.allBoards = [boards] { return boards->getAllBoards(); };
    ops.deleteBoard = [boards](QString id) { return boards->deleteBoard(std::move(id)); };
    ops.loadHomeSections = [later]() -> QCoro::Task<void> {
        if (later->loadHomeSections) return later->loadHomeSections();
        // The immediately invoked coroutine lambda gives a task that completes at once; the same
        // fallback is used for each optional hook below.
        return []() -> QCoro::Task<void> { co_return; }();
    };
    // The function itself is stored, so the version check runs, and may throw, each time
    // packageInfo is called.
    ops.packageInfo = programPackageInfo;
    ops.bootstrapSession = [auth] { return auth->bootstrap(); };
    ops.sessionKnown = [auth] { return auth->isSessionKnown(); };
    ops.currentSession = [auth] { return auth->session(); };
    ops.refreshImagePacks = [packs] { return packs->refresh(); };
    ops.checkVersion = [config](QString platform, QString version) {
        return config->checkVersion(std::move(platform), std::move(version));
    };
    ops.fetchBroadcast = [config] { return config->fetchBroadcast(); };
    ops.syncAppConfig = [config] { return config->sync(); };
    ops.invalidateWordCaches = [overrides, replacements] {
        overrides->invalidate();
        replacements->invalidate();
    };
    ops.purgeInspectData = [later]() -> QCoro::Task<void> {
        if (later->purgeInspectData) return later->purgeInspectData();
        return []() -> QCoro::Task<void> { co_return; }();
    };
    ops.speechWarmUp = [later]() -> QCoro::Task<void> {
        if (later->speechWarmUp) return later->speechWarmUp();
        return []() -> QCoro::Task<void> { co_return; }();
    };
    ops.syncAll = [later]() -> QCoro::Task<void> {
        if (later->syncAll) return later->syncAll();
        return []() -> QCoro::Task<void> { co_return; }();
    };
    // loadPatients is a plain call, not a task, so an unset hook simply skips it.
    ops.loadPatients = [later] {
        if (later->loadPatients) later->loadPatients();
    };
    ops.currentSettings = [settings] { return settings->current(); };
    ops.getSettings = [settingsRepository] { return settingsRepository->getSettings(); };
    ops.getBoardById = [boards](QString id) { return boards->getBoardById(std::move(id)); };
    return ops;
}

}  // namespace tovaka
