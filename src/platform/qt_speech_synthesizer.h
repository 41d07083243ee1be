#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

#include "platform/speech_synthesizer.h"

class QTextToSpeech;
class QThread;

namespace tovaka {

namespace detail {
class SpeechEngineWorker;
}

// The desktop's speech engine, driven from a thread of its own. Opening the engine may wait for a speech daemon
// that never answers; on that thread it delays nothing but speech, and the caller's limits decide how long speech
// waits. Calls are answered in the order they were made.
class QtSpeechSynthesizer : public QObject, public SpeechSynthesizer {
    Q_OBJECT
public:
    // Makes the engine on the speech thread; null when there is none. May block that thread for as long as it
    // takes.
    using EngineFactory = std::function<QTextToSpeech*()>;

    // A request to speak that waited longer than this for the speech thread is dropped: a word heard long after
    // its tap is worse than silence.
    static constexpr std::chrono::milliseconds kStaleUtterance{3000};

    // The engine named by TOVAKA_SPEECH_ENGINE ("none": no speech), else the platform's default.
    explicit QtSpeechSynthesizer(QObject* parent = nullptr);
    QtSpeechSynthesizer(EngineFactory factory, QObject* parent = nullptr);
    ~QtSpeechSynthesizer() override;

    QCoro::Task<QStringList> languages() override;
    QCoro::Task<bool> isLanguageAvailable(QString languageTag) override;
    QCoro::Task<bool> setLocale(QString languageTag) override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> setPitch(double pitch) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<bool> speak(QString text) override;
    QCoro::Task<> stop() override;
    bool switchedOff() const override { return switchedOff_; }

    // Our rate and pitch scales onto the engine's -1 to 1, where 0 is normal.
    static double engineRate(double rate);
    static double enginePitch(double pitch);

    // The platform's default engine, or the one TOVAKA_SPEECH_ENGINE names; null when none is installed or
    // speech is switched off. Call it on the speech thread.
    static QTextToSpeech* makeDefaultEngine();

private:
    void start(EngineFactory factory);
    QThread* thread_ = nullptr;
    detail::SpeechEngineWorker* worker_ = nullptr;  // lives on thread_
    bool switchedOff_ = false;
};

}  // namespace tovaka
