/*
 * Keeps at most one import of an account's collection into the inspect store under way and lets
 * callers join it. All state sits in a shared State that running imports also hold. Each new
 * account, purge or reset raises a generation number, and every run checks it through
 * cancelledUnless, so older runs stop storing into a store that has moved on. Runs record their
 * end in a Flight whose latch callers wait on.
 */
#include "data/services/inspect_import_controller.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/async_latch.h"
#include "data/services/inspect_import_service.h"

namespace tovaka {

namespace {

struct Flight {
    // Opened once the run ends, whether it succeeded or failed.
    AsyncLatch done;
    bool failed = false;
};

QCoro::Task<void> join(std::shared_ptr<Flight> flight) {
    auto waiting = flight->done.wait();
    co_await waiting;
}

}  // namespace

struct InspectImportController::State {
    std::function<InspectImportService&()> service;
    std::optional<QString> account;
    std::shared_ptr<Flight> pending;
    int generation = 0;

    // Example: a run started at generation 3 sees cancellation once a purge raises the generation
    // to 4, or once the State is destroyed. The weak pointer keeps the predicate from holding the
    // State alive.
    InspectImportService::Cancelled cancelledUnless(int g, std::shared_ptr<State> self) {
        std::weak_ptr<State> weak = self;
        return [weak, g] {
            const std::shared_ptr<State> state = weak.lock();
            return !state || state->generation != g;
        };
    }
};

namespace {

using State = InspectImportController::State;

QCoro::Task<void> runFull(std::shared_ptr<State> state, QString uid, int g, std::shared_ptr<Flight> flight) {
    try {
        auto importing = state->service().importUserCollection(uid, state->cancelledUnless(g, state));
        co_await importing;
    } catch (...) {
        // Errors are logged and not passed on, so joiners finish normally either way.
        flight->failed = true;
        qCWarning(lcSync).noquote() << "[Inspect] import of the collection failed:"
                                    << describeError(std::current_exception());
    }
    // A failed import is not kept as the account's import: the next ask starts a new one.
    if (flight->failed && state->pending == flight) state->pending.reset();
    // The pending slot is cleared before the latch opens, so a woken joiner that asks again starts
    // a fresh import.
    flight->done.open();
}

QCoro::Task<void> runRemaining(std::shared_ptr<State> state, QString uid, QString boardId, int g,
                               std::shared_ptr<Flight> flight) {
    try {
        auto importing = state->service().importCollection(uid, state->cancelledUnless(g, state), boardId);
        co_await importing;
    } catch (...) {
        flight->failed = true;
        qCWarning(lcSync).noquote() << "[Inspect] import of the rest of the collection failed:"
                                    << describeError(std::current_exception());
    }
    if (flight->failed && state->pending == flight) state->pending.reset();
    flight->done.open();
}

}  // namespace

InspectImportController::InspectImportController(std::function<InspectImportService&()> service)
    : state_(std::make_shared<State>()) {
    state_->service = std::move(service);
}

InspectImportController::~InspectImportController() = default;

int InspectImportController::generation() const { return state_->generation; }
std::optional<QString> InspectImportController::currentAccount() const { return state_->account; }
bool InspectImportController::hasPendingImport() const { return state_->pending != nullptr; }

QCoro::Task<void> InspectImportController::ensureImported(QString uid) {
    std::shared_ptr<State> state = state_;
    // ensureImported is no coroutine: the check and the new pending flight take effect during the
    // call, so a second call for the same account joins this run.
    if (state->account == uid && state->pending) return join(state->pending);
    const int g = ++state->generation;
    state->account = uid;
    auto flight = std::make_shared<Flight>();
    state->pending = flight;
    // Started without being awaited; callers wait through join on the flight.
    runFull(state, uid, g, flight);
    return join(flight);
}

QCoro::Task<void> InspectImportController::ensureBoardAvailable(QString uid, QString boardId) {
    std::shared_ptr<State> state = state_;
    if (state->account == uid) {
        // The account's store may be emptied and handed to another account while this waits: the board then
        // must not land in it.
        const int g = state->generation;
        auto checking = state->service().hasBoard(boardId);
        // A board already in the store needs nothing more.
        if (co_await checking) co_return;
        // A purge or a switch to another account during the check makes this import unwanted.
        if (state->generation != g) co_return;
        try {
            auto importing = state->service().importSingleBoard(uid, boardId, state->cancelledUnless(g, state));
            co_await importing;
        } catch (...) {
            qCWarning(lcSync).noquote() << "[Inspect] import of one board failed:"
                                        << describeError(std::current_exception());
        }
        co_return;
    }
    const int g = ++state->generation;
    state->account = uid;
    // For a different account, its earlier pending import is dropped and the store emptied before
    // the one board is brought in, so that board can be opened first.
    state->pending.reset();
    try {
        auto purging = state->service().purgeInspect();
        co_await purging;
        auto importing = state->service().importSingleBoard(uid, boardId, state->cancelledUnless(g, state));
        co_await importing;
    } catch (...) {
        qCWarning(lcSync).noquote() << "[Inspect] opening one board failed:" << describeError(std::current_exception());
    }
    // Another import or a purge came meanwhile: it owns the store now.
    if (state->generation != g) co_return;
    auto flight = std::make_shared<Flight>();
    state->pending = flight;
    // The rest of the collection follows in the background as the account's pending import, so a
    // later ensureImported for it joins this run.
    runRemaining(state, uid, boardId, g, flight);
}

// Same bookkeeping as purge, without emptying the store.
void InspectImportController::resetForPurge() {
    ++state_->generation;
    state_->account.reset();
    state_->pending.reset();
}

QCoro::Task<void> InspectImportController::purge() {
    std::shared_ptr<State> state = state_;
    // Moved on before the store is emptied, so no older run stores anything after the emptying.
    ++state->generation;
    state->account.reset();
    state->pending.reset();
    try {
        auto purging = state->service().purgeInspect();
        // A failed emptying is logged; the bookkeeping above stays reset.
        co_await purging;
    } catch (...) {
        qCWarning(lcSync).noquote() << "[Inspect] emptying the store failed:"
                                    << describeError(std::current_exception());
    }
}

}  // namespace tovaka
