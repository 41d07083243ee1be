/*
 * Runs one dictation at a time into the prompt and appends the recognised words to the text that
 * was there at the start. Every start takes a new run number, and the service callbacks carry that
 * number. finish() and dispose() raise `run_`, so callbacks and coroutine resumptions from an
 * ended run fail isCurrent() and change nothing. Ending a run always fires the service's cancel
 * without awaiting it.
 */
#include "presentation/board_creation/prompt_dictation_controller.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/services/prompt_dictation_service.h"

namespace tovaka {

namespace {

// Strips only trailing whitespace: "draw a  " becomes "draw a", and leading spaces stay.
QString withoutTrailingSpace(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

// The service's cancel may fail or never matter: the run is over either way.
QCoro::Task<void> cancelService(PromptDictationService* service) {
    try {
        auto cancelling = service->cancel();
        co_await cancelling;
    } catch (...) {
        qCInfo(lcBoard).noquote() << "[BoardCreate] dictation cancel failed:"
                                  << describeError(std::current_exception());
    }
}

}  // namespace

PromptDictationController::PromptDictationController(PromptTextAccess prompt, PromptDictationService& service,
                                                     QObject* parent)
    : QObject(parent), prompt_(std::move(prompt)), service_(service) {}

// Disposing on destruction cancels the service and makes any pending run stale.
PromptDictationController::~PromptDictationController() {
    if (!disposed_) dispose();
}

QCoro::Task<void> PromptDictationController::toggle(QPointer<PromptDictationController> self, QString languageCode) {
    if (!self || self->disposed_) co_return;
    // A second toggle is ignored while a start or stop is still pending.
    if (self->unsupported_ || self->starting_ || self->stopping_) co_return;
    if (self->listening_) {
        auto stopping = stop(self);
        co_await stopping;
        co_return;
    }
    // A fresh run number: callbacks from earlier runs now compare unequal and are dropped.
    const int run = ++self->run_;
    // Trimming the snapshot lets onText join base and words with exactly one space.
    self->base_ = withoutTrailingSpace(self->prompt_.text());
    self->starting_ = true;
    self->failure_.reset();
    emit self->changed();

    PromptDictationService* service = &self->service_;
    // The callbacks hold a guarded pointer, so they do nothing once the controller is destroyed.
    QPointer<PromptDictationController> guard = self;
    std::optional<DictationFailure> startFailure;
    try {
        auto starting = service->start(
            languageCode,
            [guard, run] {
                if (guard) guard->onDone(run);
            },
            [guard, run](DictationFailure failure) {
                if (guard) guard->onFailure(run, failure);
            },
            [guard, run](const QString& text) {
                if (guard) guard->onText(run, text);
            });
        co_await starting;
    } catch (const DictationException& e) {
        startFailure = e.failure();
    } catch (...) {
        qCInfo(lcBoard).noquote() << "[BoardCreate] dictation start failed:" << describeError(std::current_exception());
        startFailure = DictationFailure::unavailable;
    }
    // If the run ended or was replaced during the await, this late start must not switch to
    // listening.
    if (!guard || !guard->isCurrent(run)) co_return;
    if (startFailure) {
        guard->fail(*startFailure);
        co_return;
    }
    guard->starting_ = false;
    guard->listening_ = true;
    emit guard->changed();
}

QCoro::Task<void> PromptDictationController::stop(QPointer<PromptDictationController> self) {
    if (!self || self->disposed_ || !(self->starting_ || self->listening_)) co_return;
    const int run = self->run_;
    self->stopping_ = true;
    // The flags change before the await so the UI shows stopping at once. `run_` is not raised, so
    // the last words can still arrive through onText.
    self->listening_ = false;
    self->starting_ = false;
    emit self->changed();
    PromptDictationService* service = &self->service_;
    bool failed = false;
    try {
        auto stopping = service->stop();
        co_await stopping;
    } catch (...) {
        qCInfo(lcBoard).noquote() << "[BoardCreate] dictation stop failed:" << describeError(std::current_exception());
        failed = true;
    }
    // A failed stop still ends the run, with the failure recorded as unavailable.
    if (!self || !self->isCurrent(run)) co_return;
    if (failed) self->failure_ = DictationFailure::unavailable;
    self->finish();
}

void PromptDictationController::cancel() {
    if (disposed_ || !isBusy()) return;
    finish();
}

void PromptDictationController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Raising the run and dropping all `changed` connections make sure nothing reaches the prompt
    // or the UI afterwards.
    ++run_;
    cancelQuietly();
    disconnect(this, &PromptDictationController::changed, nullptr, nullptr);
}

void PromptDictationController::finish() {
    // Raising the run ends this run for every pending callback and for any start or stop still
    // awaiting.
    ++run_;
    stopping_ = false;
    listening_ = false;
    starting_ = false;
    cancelQuietly();
    emit changed();
}

void PromptDictationController::fail(DictationFailure failure) {
    failure_ = failure;
    // Only an unsupported failure sets the latch, and this code never clears it, so toggle refuses
    // from then on.
    unsupported_ = failure == DictationFailure::unsupported;
    finish();
}

void PromptDictationController::cancelQuietly() {
    auto cancelling = cancelService(&service_);
    Q_UNUSED(cancelling);
}

void PromptDictationController::onText(int run, const QString& recognised) {
    if (!isCurrent(run)) return;
    const QString words = recognised.trimmed();
    if (words.isEmpty()) return;
    // Each result rebuilds the prompt from the snapshot: base "draw a" with "cat" gives "draw a
    // cat", replacing what any earlier result wrote.
    prompt_.replace(base_.isEmpty() ? words : base_ + u' ' + words);
}

void PromptDictationController::onDone(int run) {
    // While stopping, the stop coroutine finishes the run itself once the service's stop returns.
    if (!isCurrent(run) || stopping_) return;
    finish();
}

void PromptDictationController::onFailure(int run, DictationFailure failure) {
    if (!isCurrent(run)) return;
    fail(failure);
}

}  // namespace tovaka
