#include "platform/qt_speech_synthesizer.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTextToSpeech>
#include <QtDebug>
#include <algorithm>
#include <cmath>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

QString tagOf(const QLocale& locale) { return locale.name().replace(QLatin1Char('_'), QLatin1Char('-')); }

double clampedLog2(double value) {
    if (value <= 0) return -1.0;
    return std::clamp(std::log2(value), -1.0, 1.0);
}

}  // namespace

QtSpeechSynthesizer::QtSpeechSynthesizer(QObject* parent) : QObject(parent) {
    // "none" switches speech off (headless test runs, where a speech daemon may never answer); another value
    // names the engine to use.
    const QString chosen = qEnvironmentVariable("TOVAKA_SPEECH_ENGINE");
    if (chosen == QLatin1String("none")) {
        qCInfo(lcSpeech).noquote() << "[Speech] switched off by TOVAKA_SPEECH_ENGINE";
        return;
    }
    if (QTextToSpeech::availableEngines().isEmpty()) {
        qCInfo(lcSpeech).noquote() << "[Speech] no speech synthesis engine is installed";
        return;
    }
    engine_ = chosen.isEmpty() || !QTextToSpeech::availableEngines().contains(chosen) ? new QTextToSpeech(this)
                                                                                      : new QTextToSpeech(chosen, this);
    if (engine_->state() == QTextToSpeech::Error) {
        qCWarning(lcSpeech).noquote() << "[Speech] the speech synthesis engine failed to start:"
                                      << engine_->errorString();
    }
}

QtSpeechSynthesizer::~QtSpeechSynthesizer() = default;

bool QtSpeechSynthesizer::isUsable() const {
    return engine_ != nullptr && engine_->errorReason() != QTextToSpeech::ErrorReason::Initialization;
}

QStringList QtSpeechSynthesizer::languages() const {
    QStringList tags;
    if (!isUsable()) return tags;
    for (const QLocale& locale : engine_->availableLocales()) tags.append(tagOf(locale));
    return tags;
}

std::optional<QLocale> QtSpeechSynthesizer::findLocale(const QString& languageTag) const {
    if (!isUsable()) return std::nullopt;
    const QLocale wanted(languageTag);
    // A bare language ("en") takes the engine's first locale of that language.
    const bool anyTerritory = !languageTag.contains(QLatin1Char('-')) && !languageTag.contains(QLatin1Char('_'));
    for (const QLocale& locale : engine_->availableLocales()) {
        if (locale.language() != wanted.language()) continue;
        if (anyTerritory || locale.territory() == wanted.territory()) return locale;
    }
    return std::nullopt;
}

bool QtSpeechSynthesizer::isLanguageAvailable(const QString& languageTag) const {
    return findLocale(languageTag).has_value();
}

bool QtSpeechSynthesizer::setLocale(const QString& languageTag) {
    const auto locale = findLocale(languageTag);
    if (!locale) return false;
    engine_->setLocale(*locale);
    return engine_->locale() == *locale;
}

double QtSpeechSynthesizer::engineRate(double rate) { return clampedLog2(rate / kNormalRate); }

double QtSpeechSynthesizer::enginePitch(double pitch) { return clampedLog2(pitch / kNormalPitch); }

void QtSpeechSynthesizer::setRate(double rate) {
    if (isUsable()) engine_->setRate(engineRate(rate));
}

void QtSpeechSynthesizer::setPitch(double pitch) {
    if (isUsable()) engine_->setPitch(enginePitch(pitch));
}

void QtSpeechSynthesizer::setVolume(double volume) {
    if (isUsable()) engine_->setVolume(std::clamp(volume, 0.0, 1.0));
}

QCoro::Task<bool> QtSpeechSynthesizer::speak(QString text) {
    if (!isUsable()) co_return false;
    if (text.isEmpty()) co_return true;  // nothing to say
    QPointer<QtSpeechSynthesizer> guard(this);
    const quint64 generation = ++generation_;
    engine_->say(text);
    for (;;) {
        if (engine_->state() == QTextToSpeech::Error) {
            qCWarning(lcSpeech).noquote() << "[Speech] speaking failed:" << engine_->errorString();
            co_return false;
        }
        co_await qCoro(engine_, &QTextToSpeech::stateChanged);
        if (!guard || generation_ != generation) co_return false;
        // The engine is back to ready only when our utterance has ended.
        if (engine_->state() == QTextToSpeech::Ready) co_return true;
    }
}

void QtSpeechSynthesizer::stop() {
    ++generation_;
    if (isUsable()) engine_->stop();
}

}  // namespace tovaka
