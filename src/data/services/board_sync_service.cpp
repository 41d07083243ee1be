/*
 * Runs board sync as single-flight coroutines over one shared Engine, which owns the context,
 * media, push, pull and workspace parts wired in dependency order. For syncAll and
 * syncBuiltinBoards at most one flight runs at a time, and for syncWorkspace at most one per
 * recipient; a later caller joins the running flight's latch and receives the same report. Each
 * flight wraps its run in guarded, which turns an exception into a warning and the empty report.
 * The Engine also follows the auth session, cancelling pending pushes and, outside the start-up
 * restore, forgetting uploaded media ids when the account changes.
 */
#include "data/services/board_sync_service.h"

#include <utility>

#include "core/util/describe_error.h"
#include "core/utils/async_latch.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_context.h"
#include "data/services/board_sync_media.h"
#include "data/services/board_sync_pull.h"
#include "data/services/board_sync_push.h"
#include "data/services/board_sync_workspaces.h"

namespace tovaka {

// Each field takes the change's value when it is set and keeps this report's value otherwise; for
// example, {pulled: 3} applied to (1, 2, 0, 0) yields (3, 2, 0, 0).
SyncReport SyncReport::copyWith(const Changes& changes) const {
    return SyncReport{
        .pulled = changes.pulled.value_or(pulled),
        .pushed = changes.pushed.value_or(pushed),
        .tombstoned = changes.tombstoned.value_or(tombstoned),
        .failed = changes.failed.value_or(failed),
    };
}

QString SyncReport::toString() const {
    return QStringLiteral("SyncReport(pulled: %1, pushed: %2, tombstoned: %3, failed: %4)")
        .arg(pulled)
        .arg(pushed)
        .arg(tombstoned)
        .arg(failed);
}

QString syncStatusText(SyncStatus status) {
    switch (status) {
        case SyncStatus::idle:
            return QStringLiteral("SyncStatus.idle");
        case SyncStatus::syncing:
            return QStringLiteral("SyncStatus.syncing");
        case SyncStatus::error:
            return QStringLiteral("SyncStatus.error");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer.
    return QString();
}

namespace {

// One running single-flight run: every caller waits on the same latch and gets the same report.
struct Flight {
    AsyncLatch done;
    SyncReport report;
};

// Takes the flight by shared pointer, so it stays alive while this waits even after the engine has
// dropped its slot. The report is read only after the latch opens, so every joiner sees the value
// the flight stored.
QCoro::Task<SyncReport> join(std::shared_ptr<Flight> flight) {
    auto waiting = flight->done.wait();
    co_await waiting;
    SyncReport report = flight->report;
    co_return report;
}

}  // namespace

// Everything a run touches. Runs hold it through a shared pointer, so disposing of the service while one runs
// leaves that run a valid object to finish on.
struct BoardSyncService::Engine {
    // Members are built in declaration order, which matches this list: each part gets references
    // to parts declared before it, so reordering the fields would hand a part one that is not yet
    // constructed.
    explicit Engine(BoardSyncDependencies deps)
        : context(std::move(deps)),
          media(context),
          push(context, media),
          pull(context, media, push),
          workspaces(context, pull, push) {}

    BoardSyncContext context;
    BoardSyncMedia media;
    BoardSyncPush push;
    BoardSyncPull pull;
    BoardSyncWorkspaces workspaces;

    // The flight now running for each kind, or null; the start functions test these and the fly
    // functions clear them when their run ends.
    std::shared_ptr<Flight> runningSyncAll;
    std::shared_ptr<Flight> runningBuiltinSync;
    QHash<QString, std::shared_ptr<Flight>> runningWorkspaceSyncs;
    // Email of the last session seen, set by the constructor and by onSessionChanged to ignore
    // repeat emissions for the same account.
    std::optional<QString> lastSessionEmail;
    // False while the program has not yet restored its stored session (the service is built before that).
    bool sessionKnown = false;

    void onSessionChanged(const std::optional<AuthSession>& session);
};

namespace {

using Engine = BoardSyncService::Engine;

// Declared ahead because flySyncAll, defined before it, starts it.
QCoro::Task<SyncReport> syncAllImpl(std::shared_ptr<Engine> engine);

// The run's report, or the empty one when it broke off unexpectedly (a run never throws to its callers).
QCoro::Task<SyncReport> guarded(QCoro::Task<SyncReport> run, const char* what) {
    try {
        SyncReport report = co_await run;
        co_return report;
    } catch (...) {
        BoardSyncContext::warn(QString::fromLatin1("[Sync] ") + QString::fromLatin1(what) +
                               QString::fromLatin1(" failed: ") + describeError(std::current_exception()));
    }
    // Reached only after the catch; all counts are zero, so a caller cannot tell a run that broke
    // off from one that had nothing to do.
    co_return SyncReport{};
}

// Launched without being awaited by its starter, which keeps only the flight. The slot is cleared
// only if it still holds this flight, then the latch opens. Joiners therefore wake to a stored
// report, and a call made after waking starts a fresh run rather than joining a finished one.
QCoro::Task<> flySyncAll(std::shared_ptr<Engine> engine, std::shared_ptr<Flight> flight) {
    QCoro::Task<SyncReport> run = guarded(syncAllImpl(engine), "syncAll");
    flight->report = co_await run;
    if (engine->runningSyncAll == flight) engine->runningSyncAll.reset();
    flight->done.open();
}

QCoro::Task<> flyBuiltin(std::shared_ptr<Engine> engine, std::shared_ptr<Flight> flight) {
    QCoro::Task<SyncReport> run = guarded(engine->workspaces.syncBuiltinBoards(), "syncBuiltinBoards");
    flight->report = co_await run;
    if (engine->runningBuiltinSync == flight) engine->runningBuiltinSync.reset();
    flight->done.open();
}

QCoro::Task<> flyWorkspace(std::shared_ptr<Engine> engine, std::shared_ptr<Flight> flight, QString recipientId) {
    QCoro::Task<SyncReport> run = guarded(engine->workspaces.syncWorkspace(recipientId), "syncWorkspace");
    flight->report = co_await run;
    // Same pattern as the other flights, keyed by recipient, so a finished sync of one patient
    // never removes another patient's running flight.
    if (engine->runningWorkspaceSyncs.value(recipientId) == flight) engine->runningWorkspaceSyncs.remove(recipientId);
    flight->done.open();
}

// The slot is filled before the run is launched, so a call made while that run is suspended joins
// it instead of starting a second one.
std::shared_ptr<Flight> startBuiltin(const std::shared_ptr<Engine>& engine) {
    if (engine->runningBuiltinSync) return engine->runningBuiltinSync;
    auto flight = std::make_shared<Flight>();
    engine->runningBuiltinSync = flight;
    flyBuiltin(engine, flight);
    return flight;
}

// Returns the empty report with no status change when signed out or when the session has no userId
// yet. Otherwise it reports syncing, runs the account pass, then adds the built-in run's pulled,
// tombstoned and failed counts (not pushed). Example: account (2, 1, 0, 0) plus built-in (3, 0, 1,
// 1) gives (5, 1, 1, 1), and the status becomes error.
QCoro::Task<SyncReport> syncAllImpl(std::shared_ptr<Engine> engine) {
    BoardSyncContext& context = engine->context;
    const std::optional<AuthSession>& session = context.deps().auth.session();
    if (!session) co_return SyncReport{};
    if (!session->userId()) {
        BoardSyncContext::log(QString::fromLatin1("[Sync] skipped: session has no userId yet"));
        co_return SyncReport{};
    }
    const QString userId = *session->userId();
    context.reportStatus(SyncStatus::syncing);

    QCoro::Task<std::optional<SyncRunState>> accountRun = engine->pull.syncAccountBoards(userId);
    std::optional<SyncRunState> run = co_await accountRun;
    // No state means the account pass gave up; the built-in boards are then not synced, and this
    // function reports no status.
    if (!run) co_return SyncReport{};

    // Joins a built-in run already started by syncBuiltinBoards or a language change instead of
    // doubling it.
    QCoro::Task<SyncReport> builtinRun = join(startBuiltin(engine));
    const SyncReport builtin = co_await builtinRun;
    run->report.pulled += builtin.pulled;
    run->report.tombstoned += builtin.tombstoned;
    run->report.failed += builtin.failed;
    if (builtin.failed > 0) run->error = true;

    context.reportStatus(run->error ? SyncStatus::error : SyncStatus::idle);
    BoardSyncContext::log(QString::fromLatin1("[Sync] syncAll -> ") + run->report.toString());
    co_return run->report;
}

// Without this wait, startBuiltin would return the running flight, which may have read the old
// language.
QCoro::Task<SyncReport> languageChanged(std::shared_ptr<Engine> engine) {
    if (std::shared_ptr<Flight> running = engine->runningBuiltinSync) {
        // Its failure does not matter here: the run for the new language follows.
        auto waiting = running->done.wait();
        co_await waiting;
    }
    QCoro::Task<SyncReport> next = join(startBuiltin(engine));
    SyncReport report = co_await next;
    co_return report;
}

// Holds the engine by shared pointer for the whole run. Unlike the flights it has no guard, so
// whatever propagateBoards throws reaches the caller.
QCoro::Task<PropagationOutcome> propagate(std::shared_ptr<Engine> engine, QStringList boardIds,
                                          std::function<void(int, int)> onProgress,
                                          QList<PropagationPatient> patients) {
    QCoro::Task<PropagationOutcome> run =
        engine->workspaces.propagateBoards(std::move(boardIds), std::move(onProgress), std::move(patients));
    PropagationOutcome outcome = co_await run;
    co_return outcome;
}

}  // namespace

void BoardSyncService::Engine::onSessionChanged(const std::optional<AuthSession>& session) {
    const std::optional<QString> email = session ? std::optional<QString>(session->email()) : std::nullopt;
    // A token refresh or another emission for the same account changes nothing.
    if (email && email == lastSessionEmail) return;
    // The session restored at start is the account the media ids were uploaded for in an earlier run: they
    // live across runs and go only when the account changes while the program runs, or when it starts signed out.
    const bool restoredAtStart = !std::exchange(sessionKnown, true) && email;
    lastSessionEmail = email;
    // Pushes queued for the previous account must not run under the new one; a sign-out, having no
    // email, always reaches this point.
    push.cancelPendingPushes();
    if (!restoredAtStart) context.resetMediaIdMap();
    // A failing callback is only logged, so the session watcher and the steps above are not
    // disturbed.
    if (context.deps().onAccountChanged) {
        try {
            context.deps().onAccountChanged();
        } catch (...) {
            BoardSyncContext::warn(QStringLiteral("[Sync] onAccountChanged failed: ") +
                                   describeError(std::current_exception()));
        }
    }
}

// The known flag and current email are read before subscribing, so a first emission for the same
// account returns early in onSessionChanged.
BoardSyncService::BoardSyncService(BoardSyncDependencies deps, QObject* parent)
    : QObject(parent), engine_(std::make_shared<Engine>(std::move(deps))), sessionWatch_(new QObject(this)) {
    engine_->push.setOwner(engine_);
    AuthService& auth = engine_->context.deps().auth;
    engine_->sessionKnown = auth.isSessionKnown();
    if (auth.session()) engine_->lastSessionEmail = auth.session()->email();
    // The lambda holds a raw Engine pointer; the subscription is bound to sessionWatch_, which
    // dispose deletes, ending callbacks before the engine's owner goes.
    Engine* engine = engine_.get();
    auth.watchSession(sessionWatch_,
                      [engine](const std::optional<AuthSession>& session) { engine->onSessionChanged(session); });
}

BoardSyncService::~BoardSyncService() {
    dispose();
    // Runs still waiting for the backend end at their next step without touching the collaborators, which may
    // go with the service.
    engine_->context.shutDown();
}

// The slot is filled before flySyncAll starts, so a re-entrant call during its first suspension
// joins this flight.
QCoro::Task<SyncReport> BoardSyncService::syncAll() {
    if (engine_->runningSyncAll) return join(engine_->runningSyncAll);
    auto flight = std::make_shared<Flight>();
    engine_->runningSyncAll = flight;
    flySyncAll(engine_, flight);
    return join(flight);
}

QCoro::Task<> BoardSyncService::pushBoard(QString boardId) { return engine_->push.pushBoard(std::move(boardId)); }

void BoardSyncService::cancelPendingPush(const QString& boardId) { engine_->push.cancelPendingPush(boardId); }

void BoardSyncService::resetMediaIdMap() { engine_->context.resetMediaIdMap(); }

std::optional<QString> BoardSyncService::sessionUserId() const { return engine_->context.sessionUserId(); }

QCoro::Task<SyncReport> BoardSyncService::syncBuiltinBoards() { return join(startBuiltin(engine_)); }

QCoro::Task<SyncReport> BoardSyncService::onBuiltinLanguageChanged() { return languageChanged(engine_); }

// The recipient's slot is filled before launch, so another call for the same recipient joins
// instead of starting a parallel sync.
QCoro::Task<SyncReport> BoardSyncService::syncWorkspace(QString recipientId) {
    if (std::shared_ptr<Flight> running = engine_->runningWorkspaceSyncs.value(recipientId)) return join(running);
    auto flight = std::make_shared<Flight>();
    engine_->runningWorkspaceSyncs.insert(recipientId, flight);
    flyWorkspace(engine_, flight, std::move(recipientId));
    return join(flight);
}

QCoro::Task<PropagationOutcome> BoardSyncService::propagateBoards(QStringList boardIds,
                                                                  std::function<void(int, int)> onProgress,
                                                                  QList<PropagationPatient> patients) {
    return propagate(engine_, std::move(boardIds), std::move(onProgress), std::move(patients));
}

// Deleting a null pointer does nothing, so dispose may run twice: once from BoardSync's destructor
// and again from this service's destructor.
void BoardSyncService::dispose() {
    delete sessionWatch_;
    sessionWatch_ = nullptr;
    engine_->push.cancelPendingPushes();
}

}  // namespace tovaka
