#pragma once

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QPointer>

#include "platform/speech_synthesizer.h"

namespace tovaka {

// Records what it is asked. Utterances finish at once, or, with holdUtterances, when the test calls
// finishUtterance(); stop() ends held utterances with false.
class FakeSpeechSynthesizer : public QObject, public SpeechSynthesizer {
    Q_OBJECT
public:
    using QObject::QObject;

    // A copy: GCC 12 moves from a member named in co_return.
    QCoro::Task<QStringList> languages() override { co_return QStringList(availableLanguages); }
    QCoro::Task<bool> isLanguageAvailable(QString languageTag) override {
        co_return availableLanguages.contains(languageTag);
    }
    QCoro::Task<bool> setLocale(QString languageTag) override {
        localeRequests.append(languageTag);
        if (!availableLanguages.contains(languageTag)) co_return false;
        locale = languageTag;
        co_return true;
    }
    QCoro::Task<> setRate(double value) override {
        rate = value;
        co_return;
    }
    QCoro::Task<> setPitch(double value) override {
        pitch = value;
        co_return;
    }
    QCoro::Task<> setVolume(double value) override {
        volume = value;
        co_return;
    }

    QCoro::Task<bool> speak(QString text) override {
        spokenTexts.append(text);
        spokenLocales.append(locale);
        if (!holdUtterances) co_return speakResult;
        QPointer<FakeSpeechSynthesizer> guard(this);
        ++pendingUtterances;
        const bool finished = co_await qCoro(this, &FakeSpeechSynthesizer::utteranceReleased);
        if (guard) --pendingUtterances;
        co_return finished;
    }

    QCoro::Task<> stop() override {
        ++stopCount;
        emit utteranceReleased(false);
        co_return;
    }

    // Ends every held utterance (delivered on the next event-loop turn).
    void finishUtterance(bool result = true) { emit utteranceReleased(result); }

    QStringList availableLanguages{QStringLiteral("he-IL"), QStringLiteral("en-US"), QStringLiteral("ar-SA")};
    QString locale = QStringLiteral("he-IL");
    double rate = kNormalRate;
    double pitch = kNormalPitch;
    double volume = 1.0;
    bool speakResult = true;
    bool holdUtterances = false;
    int pendingUtterances = 0;
    int stopCount = 0;
    QStringList spokenTexts;
    QStringList spokenLocales;  // the locale set when each text was spoken
    QStringList localeRequests;

signals:
    void utteranceReleased(bool finished);
};

}  // namespace tovaka
