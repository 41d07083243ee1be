#pragma once

#include <QLocale>
#include <QObject>
#include <optional>

#include "platform/speech_synthesizer.h"

class QTextToSpeech;

namespace tovaka {

class QtSpeechSynthesizer : public QObject, public SpeechSynthesizer {
    Q_OBJECT
public:
    explicit QtSpeechSynthesizer(QObject* parent = nullptr);
    ~QtSpeechSynthesizer() override;

    QStringList languages() const override;
    bool isLanguageAvailable(const QString& languageTag) const override;
    bool setLocale(const QString& languageTag) override;
    void setRate(double rate) override;
    void setPitch(double pitch) override;
    void setVolume(double volume) override;
    QCoro::Task<bool> speak(QString text) override;
    void stop() override;

    // Our rate and pitch scales onto the engine's -1 to 1, where 0 is normal.
    static double engineRate(double rate);
    static double enginePitch(double pitch);

private:
    bool isUsable() const;
    std::optional<QLocale> findLocale(const QString& languageTag) const;

    QTextToSpeech* engine_ = nullptr;
    quint64 generation_ = 0;  // counts speak() and stop() calls
};

}  // namespace tovaka
