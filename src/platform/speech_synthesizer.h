#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tovaka {

// The platform's text-to-speech engine. Every call answers asynchronously, and an engine whose service hangs may
// answer late or never: callers wait with a limit of their own and must never block on it.
class SpeechSynthesizer {
public:
    // Rates are in the program's own scale, where 0.4 is the engine's normal speed (the settings'
    // default) and each doubling of the value doubles the speed. Pitch 1.0 is the voice's normal pitch.
    static constexpr double kNormalRate = 0.4;
    static constexpr double kNormalPitch = 1.0;

    virtual ~SpeechSynthesizer() = default;

    // Language tags of the engine, such as "he-IL" or "en-US"; empty without an engine.
    virtual QCoro::Task<QStringList> languages() = 0;
    virtual QCoro::Task<bool> isLanguageAvailable(QString languageTag) = 0;
    // False when the engine has no such language; the current language then stays.
    virtual QCoro::Task<bool> setLocale(QString languageTag) = 0;
    virtual QCoro::Task<> setRate(double rate) = 0;
    virtual QCoro::Task<> setPitch(double pitch) = 0;
    virtual QCoro::Task<> setVolume(double volume) = 0;  // 0 to 1

    // Completes when the utterance has finished (true) or failed, was stopped or was replaced by
    // another speak (false). Without an engine it completes at once with false.
    virtual QCoro::Task<bool> speak(QString text) = 0;
    // Completes when the engine has taken the request.
    virtual QCoro::Task<> stop() = 0;

    // Speech was switched off on purpose (no engine asked for): silence is then no fault to report.
    virtual bool switchedOff() const { return false; }
};

}  // namespace tovaka
