/*
 * Runs every utterance and warm-up through one chain of latches: each step waits for the latch of
 * the step queued before it and opens its own when done, whatever happened. Every engine call goes
 * through `within`, which races the call against a single-shot timer. A call that loses the race
 * stays counted in the shared `Unanswered` until it answers, and while that count is above zero
 * each step is skipped at once. Before each utterance the engine language is chosen from the text,
 * resolved against the engine and cached in TtsLanguageState. Health moves with each finished or
 * failed step and announces failing once per change.
 */
#include "data/providers/tts_service.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/async_latch.h"
#include "core/utils/neutral_text_language.h"
#include "core/utils/spoken_text.h"
#include "core/utils/text_script.h"
#include "platform/speech_synthesizer.h"

namespace tovaka {

namespace {

// What a call under a limit came to. The call may answer after its waiter has gone.
template <typename T>
struct CallOutcome {
    // Shared by the timer and the relay: whichever opens it first decides the outcome, and the
    // other then only observes it.
    std::shared_ptr<AsyncLatch> ended = std::make_shared<AsyncLatch>();
    // Set by the timer when the limit passed first; the relay then discards the late answer
    // instead of storing it.
    bool abandoned = false;
    std::optional<T> value;
    std::exception_ptr error;
};

// Awaits the engine call and catches its failure. If the timer already gave up, it only takes its
// call back out of `unanswered`, so the engine stops counting as hung once it answers; otherwise
// it hands value or error to the waiter and opens the latch.
template <typename T>
QCoro::Task<> relayCall(QCoro::Task<T> call, std::shared_ptr<CallOutcome<T>> outcome,
                        std::shared_ptr<TtsService::Unanswered> unanswered) {
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value = co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    if (outcome->abandoned) {
        if (unanswered) --unanswered->count;
        co_return;
    }
    outcome->value = std::move(value);
    outcome->error = error;
    outcome->ended->open();
}

// Waits for an engine call at most `limit`: nothing when it did not answer in time, and until it does it counts
// in `unanswered` (when given). The call's own failure is rethrown.
template <typename T>
QCoro::Task<std::optional<T>> within(QCoro::Task<T> call, std::chrono::milliseconds limit,
                                     std::shared_ptr<TtsService::Unanswered> unanswered) {
    // Held by shared pointer so the timer, the relay and the waiter can each outlive the others.
    auto outcome = std::make_shared<CallOutcome<T>>();
    // No context object: the limit must hold even when the service is gone, or the queue behind would hang.
    QTimer::singleShot(limit, [outcome, unanswered] {
        // The call answered in time: it must not be counted as hung.
        if (outcome->ended->isOpen()) return;
        outcome->abandoned = true;
        // Example: limit 10000 ms and an answer at 12 s: the waiter gets nothing at 10 s with the
        // count going 0 to 1, and at 12 s the relay brings it back to 0.
        if (unanswered) ++unanswered->count;
        outcome->ended->open();
    });
    auto relay = relayCall(std::move(call), outcome, unanswered);
    auto wait = outcome->ended->wait();
    co_await wait;
    // Only a call that answered in time can carry an error here; an abandoned call's failure is
    // dropped in the relay.
    if (outcome->error) std::rethrow_exception(outcome->error);
    // Nothing when the timer opened the latch, since the relay never stored a value.
    co_return outcome->value;
}

// Turns a call without a result into one that yields true, so `within<bool>` can bound it.
QCoro::Task<bool> asDone(QCoro::Task<> call) {
    co_await call;
    co_return true;
}

// A setting for the engine, under a limit: false when it did not answer in time.
QCoro::Task<bool> settingWithin(QCoro::Task<> call, std::chrono::milliseconds limit,
                                std::shared_ptr<TtsService::Unanswered> unanswered) {
    // An exception from the setting passes through `within` unchanged; only a timeout gives false.
    auto answer = within<bool>(asDone(std::move(call)), limit, std::move(unanswered));
    const std::optional<bool> done = co_await answer;
    co_return done.has_value();
}

}  // namespace

// ---- TtsLanguageState

std::optional<std::optional<QString>> TtsLanguageState::cached(const QString& locale) const {
    // Not found gives the outer nothing; a stored nothing comes back as an engaged outer holding
    // an empty inner.
    const auto found = resolutionCache_.constFind(locale);
    if (found == resolutionCache_.constEnd()) return std::nullopt;
    return *found;
}

std::optional<QString> TtsLanguageState::cache(const QString& locale, const std::optional<QString>& engineLanguage) {
    // A second resolution for the same locale replaces the first.
    resolutionCache_.insert(locale, engineLanguage);
    return engineLanguage;
}

std::optional<QString> TtsLanguageState::engineTargetFor(const std::optional<QString>& candidate) const {
    // Lets applyLanguage skip a setLocale that would change nothing.
    if (!candidate || *candidate == engineLanguage_) return std::nullopt;
    return candidate;
}

std::optional<QString> TtsLanguageState::resolveAvailable(const QString& locale, const QStringList& languages) {
    // Example: locale "he_IL" gives "he"; with languages ["en-US", "HE-il"], prefixOf("HE-il") is
    // "he", so "HE-il" is returned as the engine spells it.
    const QString wanted = prefixOf(locale);
    for (const QString& language : languages) {
        if (prefixOf(language) == wanted) return language;
    }
    return std::nullopt;
}

QString TtsLanguageState::prefixOf(const QString& tag) {
    // Starting at the full length means a tag without a separator is taken whole: "EN" gives "en",
    // and an empty tag gives an empty prefix.
    qsizetype end = tag.size();
    for (qsizetype i = 0; i < tag.size(); ++i) {
        if (tag.at(i) == QLatin1Char('-') || tag.at(i) == QLatin1Char('_')) {
            end = i;
            break;
        }
    }
    return tag.left(end).toLower();
}

// ---- TtsService

TtsService::TtsService(SpeechSynthesizer* engine, const NeutralTextLanguage& neutral, QObject* parent)
    : TtsService(engine, neutral, Limits{}, parent) {}

// The tail starts opened so the first queued step runs at once.
TtsService::TtsService(SpeechSynthesizer* engine, const NeutralTextLanguage& neutral, Limits limits, QObject* parent)
    : QObject(parent), engine_(engine), neutral_(neutral), limits_(limits), queueTail_(AsyncLatch::opened()) {}

TtsService::~TtsService() { dispose(); }

QCoro::Task<> TtsService::speak(QString text) { return enqueue(StepKind::utterance, std::move(text)); }

QCoro::Task<> TtsService::warmUp() { return enqueue(StepKind::warmUp, QString()); }

// The new latch becomes the tail before the step runs, so the order of calls is the order of
// speaking; the generation is captured now so a later stop() makes this step stale.
QCoro::Task<> TtsService::enqueue(StepKind kind, QString text) {
    auto previous = queueTail_;
    auto done = std::make_shared<AsyncLatch>();
    queueTail_ = done;
    return runStep(QPointer<TtsService>(this), generation_, kind, std::move(text), std::move(previous),
                   std::move(done));
}

void TtsService::stop() {
    if (disposed_) return;
    // The queue itself stays: steps queued from now on still wait for the utterance being cut off.
    ++generation_;
    // Without an engine the raised generation alone drops the queued steps.
    if (!engine_) return;
    try {
        // Not awaited: a hung engine takes the request when it answers again.
        auto stopping = engine_->stop();
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] the engine did not stop; the current utterance may play on:"
                                      << describeError(std::current_exception());
    }
}

// Read when a step runs, not when it was queued.
void TtsService::setSpeed(double rate) { speechRate_ = rate; }

// Once disposed_ is set, isCurrent is false for every step, so queued and later steps skip their
// work but still open their latches.
void TtsService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    ++generation_;
    if (!engine_) return;
    try {
        auto stopping = engine_->stop();
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] the engine did not stop while closing; no further text is spoken:"
                                      << describeError(std::current_exception());
    }
}

// The service may be destroyed while a step waits, so it is reached only through the QPointer and
// checked after each wait.
QCoro::Task<> TtsService::runStep(QPointer<TtsService> self, quint64 generation, StepKind kind, QString text,
                                  std::shared_ptr<AsyncLatch> previous, std::shared_ptr<AsyncLatch> done) {
    auto turn = previous->wait();
    co_await turn;
    // The earlier step has finished; its latch is no longer needed.
    previous.reset();
    if (self && self->isCurrent(generation)) {
        try {
            if (kind == StepKind::utterance) {
                auto step = speakNow(self, generation, text);
                co_await step;
            } else {
                auto step = warmUpNow(self);
                co_await step;
            }
        } catch (...) {
            // A text that cannot be spoken is dropped; the queue goes on.
            qCWarning(lcSpeech).noquote() << "[TTS] Dropped an utterance:" << describeError(std::current_exception());
        }
    }
    // Opened on every path (skipped, stale, failed) so the steps behind never hang.
    done->open();
}

QCoro::Task<> TtsService::speakNow(QPointer<TtsService> self, quint64 generation, QString text) {
    // Only reached from runStep after `self` was checked; after each await `self` is checked again
    // before its fields are used.
    SpeechSynthesizer* engine = self->engine_;
    if (!engine) co_return;
    const QString spoken = speechFormOf(text);
    auto prepared = prepareEngine(self, "utterance");
    // A hung or unprepared engine counts as a failure of this utterance.
    if (!co_await prepared) {
        if (self) self->noteFailure();
        co_return;
    }
    if (!self) co_return;
    // A failed language change does not skip the utterance; it is spoken in the current language.
    auto language = applyLanguage(self, spoken);
    co_await language;
    if (!self) co_return;
    // Rate and volume are set for each utterance, so setSpeed takes effect and a volume left at
    // the warm-up level is put back.
    auto rate = settingWithin(engine->setRate(self->speechRate_), self->limits_.setUp, self->unanswered_);
    if (!co_await rate || !self) {
        qCWarning(lcSpeech).noquote() << "[Speech] the engine did not take the rate in time; utterance skipped";
        if (self) self->noteFailure();
        co_return;
    }
    auto volume = settingWithin(engine->setVolume(1.0), self->limits_.setUp, self->unanswered_);
    if (!co_await volume || !self) {
        qCWarning(lcSpeech).noquote() << "[Speech] the engine did not take the volume in time; utterance skipped";
        if (self) self->noteFailure();
        co_return;
    }
    // No `unanswered` here: an utterance that runs past its limit does not mark the engine hung.
    auto utterance = speakWithin(engine, spoken, self->limits_.utterance);
    const bool finished = co_await utterance;
    if (!self) co_return;
    if (finished) {
        // A blank says nothing about whether anything can be heard.
        if (!spoken.trimmed().isEmpty()) self->noteSpoken();
    } else if (self->isCurrent(generation)) {
        // An utterance cut off by stop() failed nothing.
        qCWarning(lcSpeech).noquote() << "[Speech] the engine did not finish an utterance";
        self->noteFailure();
    }
}

// Reports only the change to failing; nothing while speech is switched off on purpose or without
// an engine.
void TtsService::noteFailure() {
    if (!engine_ || engine_->switchedOff() || health_ == Health::failing) return;
    health_ = Health::failing;
    qCWarning(lcSpeech).noquote() << "[Speech] speech cannot be heard; the user is told once";
    emit speechUnavailable();
}

// Back to working, so a later failure announces speechUnavailable again.
void TtsService::noteSpoken() { health_ = Health::working; }

QCoro::Task<> TtsService::warmUpNow(QPointer<TtsService> self) {
    SpeechSynthesizer* engine = self->engine_;
    if (!engine) co_return;
    // Copied before any await so the later calls still have them when `self` is gone.
    const auto limits = self->limits_;
    const auto unanswered = self->unanswered_;
    // True only when volume 1 was confirmed in time.
    bool restored = false;
    try {
        auto prepared = prepareEngine(self, "warm-up");
        const bool ready = co_await prepared;
        // An engine that cannot be set up will speak no tile either; the blank itself proves nothing.
        if (!ready && self) self->noteFailure();
        if (ready && self) {
            auto quiet = settingWithin(engine->setVolume(kWarmUpVolume), limits.setUp, unanswered);
            const bool quietened = co_await quiet;
            if (!quietened && self) self->noteFailure();
            if (quietened) {
                // The blank's result is ignored; only the volume must come back.
                auto blank = speakWithin(engine, QString::fromUtf8(" "), limits.warmUp);
                co_await blank;
                auto loud = settingWithin(engine->setVolume(1.0), limits.setUp, unanswered);
                restored = co_await loud;
            }
        }
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] warm-up failed; the first utterance starts the engine instead:"
                                      << describeError(std::current_exception());
    }
    // Otherwise the volume is sent once more without waiting, so a quietening that arrives late
    // cannot leave the engine at 0.01 for good.
    if (restored) co_return;
    try {
        // Not awaited: a hung engine takes it when it answers again, before any later utterance.
        auto loud = engine->setVolume(1.0);
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] volume not restored after the warm-up; each utterance sets it:"
                                      << describeError(std::current_exception());
    }
}

QCoro::Task<bool> TtsService::speakWithin(SpeechSynthesizer* engine, QString text, std::chrono::milliseconds limit) {
    try {
        // An utterance past its limit leaves the engine usable: it may simply still be speaking.
        auto utterance = within<bool>(engine->speak(std::move(text)), limit, nullptr);
        const std::optional<bool> finished = co_await utterance;
        // No answer in time counts as not finished.
        co_return finished.value_or(false);
    } catch (...) {
        co_return false;  // a failed utterance ends its step like any other
    }
}

QCoro::Task<bool> TtsService::prepareEngine(QPointer<TtsService> self, const char* step) {
    // Any abandoned call still unanswered skips the step at once instead of waiting out another
    // limit.
    if (self->engineHung()) {
        qCWarning(lcSpeech).noquote() << "[Speech] the engine has not answered an earlier call;" << step << "skipped";
        co_return false;
    }
    auto initialized = ensureInitialized(self);
    if (co_await initialized) co_return true;
    qCWarning(lcSpeech).noquote() << "[Speech] the engine could not be set up in time;" << step
                                  << "skipped, the next one tries again";
    co_return false;
}

QCoro::Task<bool> TtsService::ensureInitialized(QPointer<TtsService> self) {
    // Set only after all four settings succeed, so a sequence that failed or timed out is retried
    // by the next step.
    if (self->initialized_) co_return true;
    SpeechSynthesizer* engine = self->engine_;
    const auto unanswered = self->unanswered_;
    // One limit for the whole sequence; a sequence that runs out is not cancelled.
    QDeadlineTimer deadline(self->limits_.setUp);
    // Clamped at zero: example, setUp 10000 ms and a locale taking 7000 ms leaves 3000 ms for the
    // rate, then 0 ms once the deadline has passed.
    const auto left = [&deadline] { return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())); };
    try {
        // An engine without a voice for the initial language keeps its own; the language of each text is chosen
        // before it is spoken anyway, so that is no reason to stay silent.
        auto locale = within<bool>(engine->setLocale(self->languageState_.engineLanguage()), left(), unanswered);
        // The optional only tells whether the engine answered; a false answer (no voice for that
        // language) still continues.
        if (!co_await locale || !self) co_return false;
        auto rate = settingWithin(engine->setRate(self->speechRate_), left(), unanswered);
        if (!co_await rate || !self) co_return false;
        auto volume = settingWithin(engine->setVolume(1.0), left(), unanswered);
        if (!co_await volume || !self) co_return false;
        auto pitch = settingWithin(engine->setPitch(SpeechSynthesizer::kNormalPitch), left(), unanswered);
        if (!co_await pitch || !self) co_return false;
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] engine set-up failed:" << describeError(std::current_exception());
        co_return false;
    }
    self->initialized_ = true;
    co_return true;
}

QCoro::Task<> TtsService::applyLanguage(QPointer<TtsService> self, QString text) {
    // The locale is chosen from the text itself.
    const QString locale = ttsLocaleFor(text, self->neutral_);
    if (locale == self->languageState_.engineLanguage()) co_return;
    std::optional<QString> target;
    // A hit, including a cached nothing, spares the engine another probe.
    if (const auto hit = self->languageState_.cached(locale)) {
        target = *hit;
    } else {
        auto probe = probeAvailability(self, locale);
        std::optional<QString> found = co_await probe;
        if (!self) co_return;
        // A probe that found nothing, including one that timed out, is cached as nothing and not
        // asked again.
        target = self->languageState_.cache(locale, found);
    }
    target = self->languageState_.engineTargetFor(target);
    if (!target) co_return;
    try {
        auto change = within<bool>(self->engine_->setLocale(*target), self->limits_.setUp, self->unanswered_);
        const std::optional<bool> changed = co_await change;
        // The engine language is recorded only when the engine answered true in time.
        if (self && changed.value_or(false)) self->languageState_.setEngineLanguage(*target);
    } catch (...) {
        // The utterance goes on in the current language.
        qCWarning(lcSpeech).noquote() << "[TTS] Language change failed:" << describeError(std::current_exception());
    }
}

// Asks for the exact locale first, then falls back to the engine's own list matched by prefix.
QCoro::Task<std::optional<QString>> TtsService::probeAvailability(QPointer<TtsService> self, QString locale) {
    SpeechSynthesizer* engine = self->engine_;
    const auto limit = self->limits_.setUp;
    const auto unanswered = self->unanswered_;
    try {
        auto available = within<bool>(engine->isLanguageAvailable(locale), limit, unanswered);
        const std::optional<bool> answer = co_await available;
        // A false answer, a timeout or a failure falls through to the list.
        if (answer.value_or(false)) co_return locale;
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] no answer whether" << locale
                                      << "is available; the engine's language list decides:"
                                      << describeError(std::current_exception());
    }
    try {
        auto languages = within<QStringList>(engine->languages(), limit, unanswered);
        const std::optional<QStringList> list = co_await languages;
        // The list did not arrive in time: no language.
        if (!list) co_return std::nullopt;
        co_return TtsLanguageState::resolveAvailable(locale, *list);
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace tovaka
