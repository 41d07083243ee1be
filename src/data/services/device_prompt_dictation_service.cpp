/*
 * Runs one dictation at a time over a SpeechRecognizer and ties each run to a counter, so answers
 * for an abandoned run are dropped. start checks support and availability, picks a locale, arms
 * the pause and total-time timers and starts listening. Results restart the pause timer and reach
 * the text callback. An error or a "done" status ends the run: it stops the timers, completes the
 * run's completion object and calls the done callback. stop asks the engine to finish, waits up to
 * the grace time for that completion, then cancels, which clears the callbacks and bumps the
 * counter.
 */
#include "data/services/device_prompt_dictation_service.h"

#include <QCoro/QCoroSignal>

namespace tovaka {

void DictationRunCompletion::complete() {
    // A run can be ended by both endRun and cancel; the flag keeps completed from being emitted
    // twice.
    if (complete_) return;
    complete_ = true;
    emit completed();
}

DevicePromptDictationService::DevicePromptDictationService(SpeechRecognizer* recognizer,
                                                           PermissionCheck hasMicrophonePermission,
                                                           DictationTimings timings, QObject* parent)
    : QObject(parent),
      recognizer_(recognizer),
      hasMicrophonePermission_(std::move(hasMicrophonePermission)),
      timings_(timings) {
    pauseTimer_.setSingleShot(true);
    listenTimer_.setSingleShot(true);
    pauseTimer_.setInterval(timings_.pauseFor);
    listenTimer_.setInterval(timings_.listenFor);
    connect(&pauseTimer_, &QTimer::timeout, this, &DevicePromptDictationService::endListeningAtLimit);
    connect(&listenTimer_, &QTimer::timeout, this, &DevicePromptDictationService::endListeningAtLimit);
    if (!recognizer_) return;
    connect(recognizer_, &SpeechRecognizer::partialResult, this, &DevicePromptDictationService::onResult);
    connect(recognizer_, &SpeechRecognizer::finalResult, this, &DevicePromptDictationService::onResult);
    connect(recognizer_, &SpeechRecognizer::errorOccurred, this, &DevicePromptDictationService::onError);
    connect(recognizer_, &SpeechRecognizer::statusChanged, this, &DevicePromptDictationService::onStatus);
}

QCoro::Task<void> DevicePromptDictationService::start(QString languageCode, DoneCallback onDone, ErrorCallback onError,
                                                      TextCallback onText) {
    // The callbacks are taken before the support checks, so even a start that throws replaces the
    // previous run's callbacks.
    const int run = ++runCounter_;
    onDone_ = std::move(onDone);
    onError_ = std::move(onError);
    onText_ = std::move(onText);
    // No recognition on this platform at all: trying again cannot help.
    if (!recognizer_ || !recognizer_->isSupported()) throw DictationException(DictationFailure::unsupported);

    // The engine may call back into this service (a cancel, a newer start) while it answers.
    const bool available = recognizer_->isAvailable();
    // A cancel or a newer start during isAvailable has bumped the counter; this run then ends
    // quietly instead of throwing.
    if (runCounter_ != run) co_return;
    if (!available) {
        const bool permitted = !hasMicrophonePermission_ || hasMicrophonePermission_();
        throw DictationException(permitted ? DictationFailure::unavailable : DictationFailure::permission);
    }

    // Checked again because the recognizer is a QPointer and may have been destroyed during the
    // previous call.
    const QStringList locales = recognizer_ ? recognizer_->locales() : QStringList();
    if (runCounter_ != run || !recognizer_) co_return;
    const QString localeId = chooseLocale(languageCode, locales);

    // Each run gets a fresh completion object; stop waits on the one it captured, not on a later
    // run's.
    completion_ = std::make_shared<DictationRunCompletion>();
    listeningRun_ = run;
    pauseTimer_.start();
    listenTimer_.start();
    recognizer_->startListening(localeId);
    // startListening may itself lead to a cancel or a newer start. The engine is then cancelled
    // rather than left listening for a run nobody wants.
    if (runCounter_ != run && recognizer_) recognizer_->cancel();
}

QCoro::Task<void> DevicePromptDictationService::stop() {
    // The service may be destroyed while stop awaits; the guard is checked before cancel touches
    // any member.
    const QPointer<DevicePromptDictationService> self(this);
    if (recognizer_) recognizer_->stop();
    // Our own reference: a cancel or a newer start may replace the member while we wait.
    const std::shared_ptr<DictationRunCompletion> completion = completion_;
    if (completion && !completion->isComplete())
        co_await qCoro(completion.get(), &DictationRunCompletion::completed, timings_.stopGrace);
    if (!self) co_return;
    co_await cancel();
}

QCoro::Task<void> DevicePromptDictationService::cancel() {
    // After this bump, any later result of the old run fails the check in onResult.
    ++runCounter_;
    onDone_ = nullptr;
    onError_ = nullptr;
    onText_ = nullptr;
    stopLimits();
    if (completion_) completion_->complete();
    if (recognizer_) recognizer_->cancel();
    co_return;
}

QString DevicePromptDictationService::chooseLocale(const QString& languageCode, const QStringList& locales) {
    // Some engines still list Hebrew under its old tag.
    const bool hebrew = languageCode == QLatin1String("he");
    for (const QString& locale : locales) {
        qsizetype end = locale.size();
        // end becomes whichever of '-' or '_' comes first; with neither, the whole locale is the
        // tag.
        for (const QChar separator : {QChar(u'-'), QChar(u'_')}) {
            const qsizetype at = locale.indexOf(separator);
            if (at >= 0 && at < end) end = at;
        }
        const QStringView tag = QStringView(locale).left(end);
        // E.g. code "en" over {"de_DE", "en-US"} gives tags "de" and "en", so "en-US" is returned.
        // With code "he", "iw_IL" also fits.
        if (tag == languageCode || (hebrew && tag == QLatin1String("iw"))) return locale;
    }
    return languageCode;
}

void DevicePromptDictationService::onResult(const QString& text) {
    // Results after a cancel are dropped. Restarting the pause timer on every result makes it
    // measure silence.
    if (runCounter_ != listeningRun_ || !onText_) return;
    pauseTimer_.start();
    // A copy: the callback may cancel, which clears the member while it runs.
    const TextCallback onText = onText_;
    onText(text);
}

void DevicePromptDictationService::onError(const QString& errorText) {
    // After a cancel the callbacks are null, so a late error only stops the timers and completes.
    if (onError_) {
        const ErrorCallback onError = onError_;
        onError(classifyDictationError(errorText));
    }
    endRun();
}

void DevicePromptDictationService::onStatus(const QString& status) {
    if (status == QLatin1String("done")) endRun();
}

void DevicePromptDictationService::endRun() {
    stopLimits();
    if (completion_) completion_->complete();
    if (onDone_) {
        const DoneCallback onDone = onDone_;
        onDone();
    }
}

void DevicePromptDictationService::stopLimits() {
    pauseTimer_.stop();
    listenTimer_.stop();
}

void DevicePromptDictationService::endListeningAtLimit() {
    // Both timers end here, whichever one fired.
    stopLimits();
    // The engine then delivers its final text and reports "done", which ends the run.
    if (recognizer_) recognizer_->stop();
}

}  // namespace tovaka
