/*
 * Maps a speech engine's error text to a DictationFailure by exact lookup in a fixed table, and
 * builds the exception that carries such a failure with a fixed message for each kind. The two
 * parts are independent: a caller classifies the text, then throws DictationException with the
 * result.
 */
#include "domain/services/dictation_failure.h"

#include <QLatin1StringView>
#include <array>
#include <utility>

namespace tovaka {

namespace {

// The texts of the engines we speak to (Android, iOS and the web speech API).
constexpr std::array<std::pair<QLatin1StringView, DictationFailure>, 12> kErrorTexts{{
    {QLatin1StringView("error_permission"), DictationFailure::permission},
    {QLatin1StringView("not-allowed"), DictationFailure::permission},
    {QLatin1StringView("service-not-allowed"), DictationFailure::permission},
    {QLatin1StringView("recognizerNotAvailable"), DictationFailure::unsupported},
    {QLatin1StringView("not supported"), DictationFailure::unsupported},
    {QLatin1StringView("speech_not_supported"), DictationFailure::unsupported},
    {QLatin1StringView("error_language_not_supported"), DictationFailure::language},
    {QLatin1StringView("error_language_unavailable"), DictationFailure::language},
    {QLatin1StringView("language-not-supported"), DictationFailure::language},
    {QLatin1StringView("error_no_match"), DictationFailure::noSpeech},
    {QLatin1StringView("error_speech_timeout"), DictationFailure::noSpeech},
    {QLatin1StringView("no-speech"), DictationFailure::noSpeech},
}};

// Supplies the runtime_error message, so what() names the failure kind; each of the five
// enumerators has its own text.
const char* describe(DictationFailure failure) {
    switch (failure) {
        case DictationFailure::permission:
            return "dictation failed: permission";
        case DictationFailure::unsupported:
            return "dictation failed: unsupported";
        case DictationFailure::language:
            return "dictation failed: language";
        case DictationFailure::noSpeech:
            return "dictation failed: noSpeech";
        case DictationFailure::unavailable:
            return "dictation failed: unavailable";
    }
    // Reached only for a value outside the five enumerators, such as one cast from an integer.
    return "dictation failed";
}

}  // namespace

DictationFailure classifyDictationError(const QString& errorText) {
    // A linear scan of the twelve pairs. The comparison is case-sensitive, so "No-Speech" does not
    // match "no-speech" and falls through to unavailable.
    for (const auto& [text, failure] : kErrorTexts) {
        if (errorText == text) return failure;
    }
    // Unknown, empty and differently cased texts all end here.
    return DictationFailure::unavailable;
}

// The failure is stored beside the message, so a handler can branch on failure() instead of
// parsing what().
DictationException::DictationException(DictationFailure failure)
    : std::runtime_error(describe(failure)), failure_(failure) {}

}  // namespace tovaka
