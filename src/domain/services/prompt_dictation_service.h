#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

#include "domain/services/dictation_failure.h"

namespace tovaka {

// Dictation of the AI prompt: one run at a time; a newer start or a cancel silences every older run.
class PromptDictationService {
public:
    using DoneCallback = std::function<void()>;
    using ErrorCallback = std::function<void(DictationFailure)>;
    // The whole text recognised so far, growing with partial results.
    using TextCallback = std::function<void(const QString&)>;

    virtual ~PromptDictationService() = default;

    // Completes once listening has begun, or quietly when a newer start or a cancel replaced this run.
    // `languageCode` is "he", "ar" or "en". Throws DictationException when dictation cannot begin. Errors while
    // listening go to `onError`, followed by `onDone`.
    virtual QCoro::Task<void> start(QString languageCode, DoneCallback onDone, ErrorCallback onError,
                                    TextCallback onText) = 0;
    // Ends listening and gives the engine a moment to deliver its final text, then cancels.
    virtual QCoro::Task<void> stop() = 0;
    // Ends the run at once; no callback of it is called afterwards.
    virtual QCoro::Task<void> cancel() = 0;
};

}  // namespace tovaka
