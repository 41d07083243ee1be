/*
 * Runs the start-up steps in a fixed order: word table, keyboard, legacy template purge, home
 * sections, analytics setup, three background checks, session bootstrap, then the routing
 * decision. Every step catches its own exceptions, logs them and lets the rest go on. After each
 * wait the sequence checks that the services still exist and returns "/login" when they do not.
 * The background checks are separate coroutines holding copies of the operations and QPointers,
 * each counted in the start-up state by a BackgroundWork guard while it runs. The route starts as
 * "/login", becomes "/home" with a known session, may narrow to the default board, and
 * "/update-required" overrides it.
 */
#include "presentation/splash/startup_sequence.h"

#include <QCoreApplication>
#include <QDebug>
#include <exception>

#include "core/util/describe_error.h"
#include "core/util/json_format_exception.h"
#include "core/util/log_categories.h"
#include "data/providers/app_status_state.h"
#include "data/services/analytics_service.h"
#include "data/services/debug_log_service.h"
#include "platform/preferences.h"
#include "presentation/navigation/app_router.h"

namespace tovaka {

namespace {

// Coroutine bodies cannot hold string literals of Qt's compile-time kind; these keep them outside.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

void console(const QString& line) { qCInfo(lcStartup).noquote() << line; }

// Counts a background check for as long as it runs.
class BackgroundWork {
public:
    // Begins the count on construction and ends it on destruction, so each coroutine frame holding
    // one stays counted until it finishes. The QPointer skips the end if the state was destroyed
    // meanwhile, and copying is deleted so one begin is never matched by two ends.
    explicit BackgroundWork(QPointer<StartupState> startup) : startup_(std::move(startup)) {
        if (startup_) startup_->beginBackgroundWork();
    }
    ~BackgroundWork() {
        if (startup_) startup_->endBackgroundWork();
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

private:
    QPointer<StartupState> startup_;
};

}  // namespace

// Matched exactly against board names by purgeLegacyTemplates.
QStringList StartupSequence::legacyTemplateNames() {
    return {QStringLiteral("יומיומי בסיסי"), QStringLiteral("בית ספר"), QStringLiteral("ארוחות"),
            QStringLiteral("רגשות")};
}

// servicesAlive_ watches the log service; since the services go together, its turning null is the
// sign servicesGone reads.
StartupSequence::StartupSequence(StartupOperations operations, DebugLogService& log, AnalyticsService& analytics,
                                 Preferences& preferences, AppStatusState& status, StartupState& startup,
                                 AppRouter& router)
    : ops_(std::move(operations)),
      log_(log),
      analytics_(analytics),
      preferences_(preferences),
      status_(status),
      startup_(startup),
      router_(router),
      servicesAlive_(&log) {}

QString StartupSequence::versionText(const QString& version, const QString& buildNumber) {
    // Example: "2.3.0" with "45" gives "2.3.0+45"; with an empty build number, just "2.3.0".
    return buildNumber.isEmpty() ? version : version + QLatin1Char('+') + buildNumber;
}

void StartupSequence::logError(const QString& message, const QString& error, const QString& level) {
    DebugLogOptions options;
    options.error = error;
    options.level = level;
    log_.log(message, options);
}

// Parameters are taken by value so they live in the coroutine frame across the wait. A null log or
// an empty failure line makes every failure silent, which is how the fire-and-forget calls in run
// use it.
QCoro::Task<void> StartupSequence::startDetached(std::function<QCoro::Task<void>()> operation,
                                                 QPointer<DebugLogService> log, QString failureLine, QString level) {
    try {
        // Calling the operation sits inside the try, so a synchronous throw is caught like a
        // failed await.
        auto task = operation();
        co_await task;
    } catch (...) {
        if (log && !failureLine.isEmpty()) {
            DebugLogOptions options;
            options.error = describeError(std::current_exception());
            options.level = level;
            log->log(failureLine, options);
        }
    }
}

// firstLaunch points into run's frame; run awaits this task, so the pointer stays valid
// throughout.
QCoro::Task<void> StartupSequence::prepareWordTable(bool* firstLaunch) {
    try {
        console(text("[Splash] DB provider read, seeding words..."));
        try {
            auto empty = ops_.isWordTableEmpty();
            *firstLaunch = co_await empty;
        } catch (...) {
            // Not knowing makes this start an ordinary one; seeding still runs.
            *firstLaunch = false;
        }
        if (servicesGone()) co_return;
        auto seed = ops_.seedWords();
        co_await seed;
        if (servicesGone()) co_return;
        console(text("[Splash] Word seeding complete"));
        // Runs only after seeding completes; a seeding failure skips it and goes to the outer
        // catch.
        auto repair = ops_.repairPictogramIds();
        co_await repair;
    } catch (...) {
        if (servicesGone()) co_return;
        logError(text("[Splash] Word seed error"), describeError(std::current_exception()), text("error"));
    }
}

QCoro::Task<void> StartupSequence::purgeLegacyTemplates() {
    // Once the flag is set, the purge never runs again.
    if (preferences_.getBool(QString::fromLatin1(kLegacyPurgedKey)).value_or(false)) co_return;
    try {
        console(text("[Splash] Purging legacy starter templates..."));
        auto read = ops_.allBoards();
        const auto boards = co_await read;
        if (servicesGone()) co_return;
        const QStringList names = legacyTemplateNames();
        int count = 0;
        for (const auto& board : boards) {
            // Only unlocked template boards whose name is in the legacy list are deleted; null
            // entries are skipped.
            if (!board || !board->isTemplate || board->isLocked || !names.contains(board->name)) continue;
            auto remove = ops_.deleteBoard(board->id);
            co_await remove;
            if (servicesGone()) co_return;
            ++count;
        }
        // Set only after every deletion has finished. A failure or a services-gone return leaves
        // it unset, so the next start tries again.
        preferences_.setBool(QString::fromLatin1(kLegacyPurgedKey), true);
        console(text("[Splash] Purged ") + QString::number(count) + text(" legacy template board(s)"));
    } catch (...) {
        if (servicesGone()) co_return;
        logError(text("[Splash] Legacy template purge error"), describeError(std::current_exception()), text("error"));
    }
}

// Yields a board location built from the saved default board's id, or nothing when any step finds
// no board, in which case run keeps "/home".
QCoro::Task<std::optional<QString>> StartupSequence::openingBoardLocation() {
    try {
        auto read = ops_.getSettings();
        const UserSettings settings = co_await read;
        if (servicesGone()) co_return std::nullopt;
        if (!settings.defaultBoardId || settings.defaultBoardId->isEmpty()) co_return std::nullopt;
        auto find = ops_.getBoardById(*settings.defaultBoardId);
        const std::shared_ptr<const BoardEntity> board = co_await find;
        if (!board || servicesGone()) co_return std::nullopt;
        // A board bound to an account opens only when the current session's user id equals that
        // account; without a session it is not opened.
        if (board->accountUserId) {
            const std::optional<AuthSession> session = ops_.currentSession();
            if (!session || !session->userId() || *session->userId() != *board->accountUserId) co_return std::nullopt;
        }
        try {
            analytics_.defaultBoardOpened(board->id);
        } catch (...) {
            qCWarning(lcStartup).noquote() << text("[Splash] Default board analytics failed; the board opens anyway:")
                                           << describeError(std::current_exception());
        }
        // The id is one path segment whatever it holds: "/", "?" or "%" in it must not name another route.
        const QString location = locationPath(QStringList{text("board"), board->id});
        co_return location;
    } catch (...) {
        if (servicesGone()) co_return std::nullopt;
        // Logged at warn level, since losing the default board only means opening home.
        logError(text("[Splash] Default board resolve error"), describeError(std::current_exception()), text("warn"));
        co_return std::nullopt;
    }
}

QCoro::Task<void> StartupSequence::checkVersionInBackground(StartupOperations ops, QPointer<DebugLogService> log,
                                                            QPointer<AppStatusState> status, QPointer<AppRouter> router,
                                                            QPointer<StartupState> startup, QString version) {
    // Keeps the start-up state's count raised for as long as this check runs, even past the end of
    // run.
    BackgroundWork work(startup);
    try {
        auto check = ops.checkVersion(platformName(), version);
        const AppVersionStatus result = co_await check;
        // If the status or router is gone, the result is dropped.
        if (!status || !router) co_return;
        status->setVersionStatus(result);
        // While the splash screen runs, the guard turns this into "/" and the splash screen routes itself.
        if (result.requiresUpdate()) router->go(text("/update-required"));
    } catch (...) {
        if (!log) co_return;
        DebugLogOptions options;
        options.error = describeError(std::current_exception());
        options.level = text("warn");
        log->log(text("[Splash] Version check skipped"), options);
    }
}

QCoro::Task<void> StartupSequence::fetchBroadcastInBackground(StartupOperations ops, QPointer<DebugLogService> log,
                                                              QPointer<AppStatusState> status,
                                                              QPointer<StartupState> startup) {
    BackgroundWork work(startup);
    try {
        auto fetch = ops.fetchBroadcast();
        const BroadcastMessage message = co_await fetch;
        if (status) status->setBroadcast(message);
    } catch (...) {
        if (!log) co_return;
        DebugLogOptions options;
        options.error = describeError(std::current_exception());
        options.level = text("warn");
        log->log(text("[Splash] Broadcast check skipped"), options);
    }
}

QCoro::Task<void> StartupSequence::syncConfigInBackground(StartupOperations ops, QPointer<DebugLogService> log,
                                                          QPointer<StartupState> startup) {
    BackgroundWork work(startup);
    bool synced = false;
    // Used when the sync returns false without throwing; a thrown error replaces it.
    QString error = text("configuration not synced");
    try {
        auto sync = ops.syncAppConfig();
        synced = co_await sync;
    } catch (...) {
        error = describeError(std::current_exception());
    }
    // With the log gone, neither the cache invalidation nor the log entry happens.
    if (!log) co_return;
    if (synced) {
        // Word caches are invalidated only after a successful sync.
        ops.invalidateWordCaches();
    } else {
        DebugLogOptions options;
        options.error = error;
        options.level = text("warn");
        log->log(text("[Splash] App config sync skipped"), options);
    }
}

// The shared pointer lives in this coroutine frame, so the sequence stays alive until the route is
// returned.
QCoro::Task<QString> StartupSequence::run(std::shared_ptr<StartupSequence> self) {
    StartupSequence& s = *self;
    // Counts the main sequence as background work too, until this coroutine returns.
    BackgroundWork work(&s.startup_);
    s.log_.log(text("[Splash] Starting initialization"));
    // Already an entry: this console line must not become a second one.
    qCInfo(lcDebugLog).noquote() << text("[Splash] Starting initialization...");

    bool firstLaunch = false;
    auto words = s.prepareWordTable(&firstLaunch);
    co_await words;
    // Like every later check, a services-gone return ends the sequence with "/login".
    if (s.servicesGone()) co_return text("/login");

    try {
        console(text("[Splash] Seeding keyboard board..."));
        auto keyboard = s.ops_.seedKeyboard();
        co_await keyboard;
        console(text("[Splash] Keyboard seeding complete"));
    } catch (...) {
        if (!s.servicesGone())
            s.logError(text("[Splash] Keyboard seed error"), describeError(std::current_exception()), text("error"));
    }

    if (s.servicesGone()) co_return text("/login");
    auto purge = s.purgeLegacyTemplates();
    co_await purge;
    if (s.servicesGone()) co_return text("/login");

    try {
        s.preferences_.remove(QString::fromLatin1(kObsoletePackVersionKey));
    } catch (...) {
        qCWarning(lcStartup).noquote() << text("[Splash] Obsolete pack version not removed; nothing reads it:")
                                       << describeError(std::current_exception());
    }

    try {
        auto sections = s.ops_.loadHomeSections();
        co_await sections;
    } catch (...) {
        if (!s.servicesGone())
            s.logError(text("[Splash] Section expand load error"), describeError(std::current_exception()),
                       text("error"));
    }

    if (s.servicesGone()) co_return text("/login");
    // firstLaunch is true only when the emptiness check succeeded and found the word table empty.
    if (firstLaunch) s.analytics_.appFirstLaunch(platformName());

    // Falls back to "1.0.0" when the package info cannot be read. The value goes to the version
    // check and to identify.
    QString version = text("1.0.0");
    try {
        const auto [number, build] = s.ops_.packageInfo();
        version = versionText(number, build);
    } catch (...) {
        s.logError(text("[Splash] PackageInfo error"), describeError(std::current_exception()), text("error"));
        version = text("1.0.0");
    }

    try {
        s.analytics_.registerSuperProperties();
    } catch (...) {
        qCWarning(lcStartup).noquote() << text("[Splash] Analytics properties not registered; events go without them:")
                                       << describeError(std::current_exception());
    }

    // Not awaited, and with a null log, so its failures are dropped.
    startDetached(s.ops_.purgeInspectData, nullptr, QString(), QString());

    // The three background checks start without being awaited and get copies of the operations and
    // QPointers, so they can finish after run has returned.
    checkVersionInBackground(s.ops_, &s.log_, &s.status_, &s.router_, &s.startup_, version);
    fetchBroadcastInBackground(s.ops_, &s.log_, &s.status_, &s.startup_);
    syncConfigInBackground(s.ops_, &s.log_, &s.startup_);

    QString route = text("/login");
    try {
        auto bootstrap = s.ops_.bootstrapSession();
        co_await bootstrap;
        if (s.servicesGone()) co_return text("/login");
        startDetached(s.ops_.refreshImagePacks, nullptr, QString(), QString());
        // Home only when the session state is known and a session exists.
        route = s.ops_.sessionKnown() && s.ops_.currentSession() ? text("/home") : text("/login");
    } catch (...) {
        if (s.servicesGone()) co_return text("/login");
        s.logError(text("[Splash] Auth bootstrap error"), describeError(std::current_exception()), text("error"));
        route = text("/login");
    }

    try {
        const std::optional<AuthSession> session = s.ops_.currentSession();
        // Identify runs only for a session with a user id; missing settings send an empty gender
        // and name.
        if (session && session->userId()) {
            const std::optional<UserSettings> settings = s.ops_.currentSettings();
            const QString gender = settings ? storedName(settings->userGender) : QString();
            const QString name = settings && settings->userName ? *settings->userName : QString();
            s.analytics_.identify(session->email(), gender, name, platformName(), version);
        }
    } catch (...) {
        qCWarning(lcStartup).noquote() << text("[Splash] Analytics identify failed; events stay anonymous:")
                                       << describeError(std::current_exception());
    }

    try {
        startDetached(s.ops_.speechWarmUp, &s.log_, text("[Splash] TTS warmUp error"), text("error"));
    } catch (...) {
        s.logError(text("[Splash] TTS warmUp error"), describeError(std::current_exception()), text("error"));
    }

    // Marked after every awaited local step and the session bootstrap, but before the opening
    // board lookup.
    s.startup_.markCompleted();

    // Sync and the patient load start only for a home route with a current session; syncAll is not
    // awaited.
    if (route == QLatin1String("/home") && s.ops_.currentSession()) {
        try {
            startDetached(s.ops_.syncAll, nullptr, QString(), QString());
            s.ops_.loadPatients();
        } catch (...) {
            s.logError(text("[Splash] Sync kickoff error"), describeError(std::current_exception()), text("warn"));
        }
    }

    if (route == QLatin1String("/home")) {
        auto opening = s.openingBoardLocation();
        const std::optional<QString> location = co_await opening;
        if (s.servicesGone()) co_return text("/login");
        // A found board replaces "/home"; otherwise home stays.
        if (location) route = *location;
    }

    // The version status may already be set by the background check; if it requires an update,
    // that route wins over any other.
    const auto& versionStatus = s.status_.versionStatus();
    if (versionStatus && versionStatus->requiresUpdate()) route = text("/update-required");

    console(text("[Splash] Removing web splash, navigating ") + route + text("..."));
    co_return route;
}

}  // namespace tovaka
