#pragma once

#include <functional>

#include "platform/speech_recognizer.h"

namespace tovaka {

// Records calls; tests emit the results, errors and statuses themselves through the signals. The optional hooks
// run inside the matching call, so a test can act while the caller waits for the engine (e.g. cancel mid-start).
class FakeSpeechRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

    bool isSupported() const override { return supported; }
    bool isAvailable() const override {
        if (onAvailabilityAsked) onAvailabilityAsked();
        return available;
    }
    QStringList locales() const override {
        if (onLocalesAsked) onLocalesAsked();
        return availableLocales;
    }
    void startListening(const QString& localeId) override {
        startedLocales.append(localeId);
        listening = true;
        if (onStartListening) onStartListening();
    }
    void stop() override {
        ++stopCount;
        listening = false;
        if (onStop) onStop();
    }
    void cancel() override {
        ++cancelCount;
        listening = false;
    }

    bool supported = true;
    bool available = true;
    QStringList availableLocales{QStringLiteral("he-IL"), QStringLiteral("en-US"), QStringLiteral("ar-SA")};
    QStringList startedLocales;
    bool listening = false;
    int stopCount = 0;
    int cancelCount = 0;

    std::function<void()> onAvailabilityAsked;
    std::function<void()> onLocalesAsked;
    std::function<void()> onStartListening;
    std::function<void()> onStop;
};

}  // namespace tovaka
