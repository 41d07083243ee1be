#pragma once

#include "platform/speech_recognizer.h"

namespace tovaka {

// Records calls; tests emit the results, errors and statuses themselves through the signals.
class FakeSpeechRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

    bool isAvailable() const override { return available; }
    QStringList locales() const override { return availableLocales; }
    void startListening(const QString& localeId) override {
        startedLocales.append(localeId);
        listening = true;
    }
    void stop() override {
        ++stopCount;
        listening = false;
    }
    void cancel() override {
        ++cancelCount;
        listening = false;
    }

    bool available = true;
    QStringList availableLocales{QStringLiteral("he-IL"), QStringLiteral("en-US"), QStringLiteral("ar-SA")};
    QStringList startedLocales;
    bool listening = false;
    int stopCount = 0;
    int cancelCount = 0;
};

}  // namespace tovaka
