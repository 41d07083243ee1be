#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "domain/services/prompt_dictation_service.h"
#include "platform/speech_recognizer.h"

namespace tovaka {

// The one-shot end signal of a dictation run, which stop() waits for.
class DictationRunCompletion : public QObject {
    Q_OBJECT
public:
    bool isComplete() const { return complete_; }
    void complete();

signals:
    void completed();

private:
    bool complete_ = false;
};

struct DictationTimings {
    // The listening limits a run asks for: so long without speech, so long in all.
    std::chrono::milliseconds pauseFor{15000};
    std::chrono::milliseconds listenFor{120000};
    // How long stop() waits for the engine's final text.
    std::chrono::milliseconds stopGrace{2250};
};

// Prompt dictation over the platform's speech recognition. Built once by the composition root, which cancels
// it when it is discarded.
class DevicePromptDictationService : public QObject, public PromptDictationService {
    Q_OBJECT
public:
    using PermissionCheck = std::function<bool()>;

    // Without a recognizer, or over one of a platform that has no recognition, every start fails with
    // `unsupported`. `hasMicrophonePermission` tells a missing permission from an engine that is just not
    // available; without it permission counts as granted, as on desktops, which have no per-program microphone
    // permission. The recognizer must outlive the service.
    explicit DevicePromptDictationService(SpeechRecognizer* recognizer, PermissionCheck hasMicrophonePermission = {},
                                          DictationTimings timings = {}, QObject* parent = nullptr);

    QCoro::Task<void> start(QString languageCode, DoneCallback onDone, ErrorCallback onError,
                            TextCallback onText) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> cancel() override;

    // The first locale whose language tag (before the first "-" or "_") fits the code, "iw" also fitting "he";
    // the code itself when none does.
    static QString chooseLocale(const QString& languageCode, const QStringList& locales);

private:
    void onResult(const QString& text);
    void onError(const QString& errorText);
    void onStatus(const QString& status);
    void endRun();
    void stopLimits();
    void endListeningAtLimit();

    QPointer<SpeechRecognizer> recognizer_;
    PermissionCheck hasMicrophonePermission_;
    DictationTimings timings_;

    DoneCallback onDone_;
    ErrorCallback onError_;
    TextCallback onText_;
    std::shared_ptr<DictationRunCompletion> completion_;
    // Increased by every start and every cancel; results count only for the run that is listening now.
    int runCounter_ = 0;
    int listeningRun_ = 0;
    // The engine cannot be told the listening limits, so the service keeps them.
    QTimer pauseTimer_;
    QTimer listenTimer_;
};

}  // namespace tovaka
