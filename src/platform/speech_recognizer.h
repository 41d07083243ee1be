#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tovaka {

// Dictation through the platform's speech recognition. Results and failures arrive as signals.
class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechRecognizer() override = default;

    // False where the platform has no speech recognition at all, as opposed to one that is not available now.
    virtual bool isSupported() const { return true; }
    virtual bool isAvailable() const = 0;
    // Locale ids such as "he-IL" or "en_US".
    virtual QStringList locales() const = 0;
    virtual void startListening(const QString& localeId) = 0;
    // Ends listening; the final result, if any, still arrives.
    virtual void stop() = 0;
    // Ends listening without a final result.
    virtual void cancel() = 0;

signals:
    // The whole text recognised so far.
    void partialResult(const QString& text);
    void finalResult(const QString& text);
    // E.g. "unavailable" when the platform has no recognition.
    void errorOccurred(const QString& error);
    // "listening", "notListening" or "done".
    void statusChanged(const QString& status);
};

}  // namespace tovaka
