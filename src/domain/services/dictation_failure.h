#pragma once

#include <QString>
#include <stdexcept>

namespace tovaka {

// What went wrong with a dictation, as the prompt composer tells the user.
enum class DictationFailure { permission, unsupported, language, noSpeech, unavailable };

// The failure for a speech engine's error text, compared exactly; `unavailable` for any unknown text.
DictationFailure classifyDictationError(const QString& errorText);

// Thrown by PromptDictationService::start when dictation cannot begin.
class DictationException : public std::runtime_error {
public:
    explicit DictationException(DictationFailure failure);

    DictationFailure failure() const { return failure_; }

private:
    DictationFailure failure_;
};

}  // namespace tovaka
