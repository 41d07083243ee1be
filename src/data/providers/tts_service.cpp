#include "data/providers/tts_service.h"

#include <QTimer>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/async_latch.h"
#include "core/utils/neutral_text_language.h"
#include "core/utils/spoken_text.h"
#include "core/utils/text_script.h"
#include "platform/speech_synthesizer.h"

namespace tovaka {

namespace {

// Keeps the engine's answer for whoever still waits; a timed-out wait has already moved on.
QCoro::Task<> relayUtteranceEnd(QCoro::Task<bool> utterance, std::shared_ptr<AsyncLatch> ended,
                                std::shared_ptr<bool> finished) {
    try {
        const bool result = co_await utterance;
        *finished = result;
    } catch (...) {
        *finished = false;
    }
    ended->open();
}

}  // namespace

// ---- TtsLanguageState

std::optional<std::optional<QString>> TtsLanguageState::cached(const QString& locale) const {
    const auto found = resolutionCache_.constFind(locale);
    if (found == resolutionCache_.constEnd()) return std::nullopt;
    return *found;
}

std::optional<QString> TtsLanguageState::cache(const QString& locale, const std::optional<QString>& engineLanguage) {
    resolutionCache_.insert(locale, engineLanguage);
    return engineLanguage;
}

std::optional<QString> TtsLanguageState::engineTargetFor(const std::optional<QString>& candidate) const {
    if (!candidate || *candidate == engineLanguage_) return std::nullopt;
    return candidate;
}

std::optional<QString> TtsLanguageState::resolveAvailable(const QString& locale, const QStringList& languages) {
    const QString wanted = prefixOf(locale);
    for (const QString& language : languages) {
        if (prefixOf(language) == wanted) return language;
    }
    return std::nullopt;
}

QString TtsLanguageState::prefixOf(const QString& tag) {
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

TtsService::TtsService(SpeechSynthesizer* engine, const NeutralTextLanguage& neutral, Limits limits, QObject* parent)
    : QObject(parent), engine_(engine), neutral_(neutral), limits_(limits), queueTail_(AsyncLatch::opened()) {}

TtsService::~TtsService() { dispose(); }

QCoro::Task<> TtsService::speak(QString text) { return enqueue(StepKind::utterance, std::move(text)); }

QCoro::Task<> TtsService::warmUp() { return enqueue(StepKind::warmUp, QString()); }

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
    if (!engine_) return;
    try {
        engine_->stop();
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] the engine did not stop; the current utterance may play on:"
                                      << describeError(std::current_exception());
    }
}

void TtsService::setSpeed(double rate) { speechRate_ = rate; }

void TtsService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    ++generation_;
    if (!engine_) return;
    try {
        engine_->stop();
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] the engine did not stop while closing; no further text is spoken:"
                                      << describeError(std::current_exception());
    }
}

QCoro::Task<> TtsService::runStep(QPointer<TtsService> self, quint64 generation, StepKind kind, QString text,
                                  std::shared_ptr<AsyncLatch> previous, std::shared_ptr<AsyncLatch> done) {
    auto turn = previous->wait();
    co_await turn;
    previous.reset();
    if (self && self->isCurrent(generation)) {
        try {
            if (kind == StepKind::utterance) {
                auto step = speakNow(self, text);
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
    done->open();
}

QCoro::Task<> TtsService::speakNow(QPointer<TtsService> self, QString text) {
    SpeechSynthesizer* engine = self->engine_;
    if (!engine) co_return;
    const QString spoken = speechFormOf(text);
    self->ensureInitialized();
    self->applyLanguage(spoken);
    engine->setRate(self->speechRate_);
    engine->setVolume(1.0);
    auto utterance = speakWithin(engine, spoken, self->limits_.utterance);
    co_await utterance;
}

QCoro::Task<> TtsService::warmUpNow(QPointer<TtsService> self) {
    SpeechSynthesizer* engine = self->engine_;
    if (!engine) co_return;
    bool restored = false;
    try {
        self->ensureInitialized();
        engine->setVolume(kWarmUpVolume);
        auto blank = speakWithin(engine, QString::fromUtf8(" "), self->limits_.warmUp);
        co_await blank;
        engine->setVolume(1.0);
        restored = true;
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] warm-up failed; the first utterance starts the engine instead:"
                                      << describeError(std::current_exception());
    }
    if (restored) co_return;
    try {
        engine->setVolume(1.0);
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] volume not restored after the warm-up; each utterance sets it:"
                                      << describeError(std::current_exception());
    }
}

QCoro::Task<bool> TtsService::speakWithin(SpeechSynthesizer* engine, QString text, std::chrono::milliseconds limit) {
    auto ended = std::make_shared<AsyncLatch>();
    auto finished = std::make_shared<bool>(false);
    // No context object: the limit must hold even when the service is gone, or the queue behind would hang.
    QTimer::singleShot(limit, [ended] { ended->open(); });
    auto utterance = engine->speak(text);
    auto relay = relayUtteranceEnd(std::move(utterance), ended, finished);
    auto wait = ended->wait();
    co_await wait;
    co_return *finished;
}

void TtsService::ensureInitialized() {
    if (initialized_) return;
    // An engine without a voice for the initial language keeps its own; the language of each text is chosen
    // before it is spoken anyway, so that is no reason to stay silent.
    engine_->setLocale(languageState_.engineLanguage());
    engine_->setRate(speechRate_);
    engine_->setVolume(1.0);
    engine_->setPitch(SpeechSynthesizer::kNormalPitch);
    initialized_ = true;
}

void TtsService::applyLanguage(const QString& text) {
    const QString locale = ttsLocaleFor(text, neutral_);
    if (locale == languageState_.engineLanguage()) return;
    std::optional<QString> target;
    if (const auto hit = languageState_.cached(locale)) {
        target = *hit;
    } else {
        target = languageState_.cache(locale, probeAvailability(locale));
    }
    target = languageState_.engineTargetFor(target);
    if (!target) return;
    try {
        if (engine_->setLocale(*target)) languageState_.setEngineLanguage(*target);
    } catch (...) {
        // The utterance goes on in the current language.
        qCWarning(lcSpeech).noquote() << "[TTS] Language change failed:" << describeError(std::current_exception());
    }
}

std::optional<QString> TtsService::probeAvailability(const QString& locale) {
    try {
        if (engine_->isLanguageAvailable(locale)) return locale;
    } catch (...) {
        qCWarning(lcSpeech).noquote() << "[Speech] no answer whether" << locale
                                      << "is available; the engine's language list decides:"
                                      << describeError(std::current_exception());
    }
    try {
        return TtsLanguageState::resolveAvailable(locale, engine_->languages());
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace tovaka
