#pragma once

#include "platform/speech_recognizer.h"

namespace tovaka {

// Linux offers no speech recognition service: not supported, and every start ends in the error "unavailable".
class UnavailableSpeechRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnavailable{"unavailable"};

    using SpeechRecognizer::SpeechRecognizer;

    bool isSupported() const override { return false; }
    bool isAvailable() const override { return false; }
    QStringList locales() const override { return {}; }
    void startListening(const QString& localeId) override;
    void stop() override {}
    void cancel() override {}
};

}  // namespace tovaka
