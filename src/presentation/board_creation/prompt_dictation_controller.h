#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "domain/services/dictation_failure.h"

namespace tovaka {

class PromptDictationService;

// The prompt text that dictation writes into: read it, and replace it with the caret put after its end.
struct PromptTextAccess {
    std::function<QString()> text;
    std::function<void(const QString&)> replace;
};

// One dictation at a time into the AI prompt: what is recognised is appended to the text that was there when the
// dictation began. Every run carries a number; callbacks and late resumptions of a run that has ended or been
// abandoned compare it with the current one and change nothing, so no stale words ever reach the prompt.
class PromptDictationController : public QObject {
    Q_OBJECT
public:
    // The service must outlive the controller.
    PromptDictationController(PromptTextAccess prompt, PromptDictationService& service, QObject* parent = nullptr);
    ~PromptDictationController() override;

    bool isStarting() const { return starting_; }
    bool isListening() const { return listening_; }
    bool isStopping() const { return stopping_; }
    bool isBusy() const { return starting_ || listening_ || stopping_; }
    // Latched by an unsupported failure: no dictation can start on this device.
    bool isUnsupported() const { return unsupported_; }
    std::optional<DictationFailure> failure() const { return failure_; }

    // Starts a dictation in `languageCode` ("he", "ar", "en"), or stops the listening one; nothing while starting
    // or stopping, or when unsupported. Completes when the start or the stop has been handled.
    static QCoro::Task<void> toggle(QPointer<PromptDictationController> self, QString languageCode);
    // Ends the listening dictation and lets the last words arrive.
    static QCoro::Task<void> stop(QPointer<PromptDictationController> self);
    // Ends any active dictation at once; nothing (and no signal) when idle.
    void cancel();
    // Ends everything for good; nothing is written or signalled afterwards.
    void dispose();

signals:
    void changed();

private:
    void finish();
    void fail(DictationFailure failure);
    void cancelQuietly();
    void onText(int run, const QString& recognised);
    void onDone(int run);
    void onFailure(int run, DictationFailure failure);
    bool isCurrent(int run) const { return !disposed_ && run == run_; }

    PromptTextAccess prompt_;
    PromptDictationService& service_;
    bool starting_ = false;
    bool listening_ = false;
    bool stopping_ = false;
    bool unsupported_ = false;
    bool disposed_ = false;
    std::optional<DictationFailure> failure_;
    int run_ = 0;
    QString base_;
};

}  // namespace tovaka
