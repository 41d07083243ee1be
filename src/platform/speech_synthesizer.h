#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tovaka {

// The platform's text-to-speech engine.
class SpeechSynthesizer {
public:
    // Rates are in the program's own scale, where 0.4 is the engine's normal speed (the settings'
    // default) and each doubling of the value doubles the speed. Pitch 1.0 is the voice's normal pitch.
    static constexpr double kNormalRate = 0.4;
    static constexpr double kNormalPitch = 1.0;

    virtual ~SpeechSynthesizer() = default;

    // Language tags of the engine, such as "he-IL" or "en-US"; empty without an engine.
    virtual QStringList languages() const = 0;
    virtual bool isLanguageAvailable(const QString& languageTag) const = 0;
    // False when the engine has no such language; the current language then stays.
    virtual bool setLocale(const QString& languageTag) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual void setVolume(double volume) = 0;  // 0 to 1

    // Completes when the utterance has finished (true) or failed, was stopped or was replaced by
    // another speak (false). Without an engine it completes at once with false.
    virtual QCoro::Task<bool> speak(QString text) = 0;
    virtual void stop() = 0;
};

}  // namespace tovaka
