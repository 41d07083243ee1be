#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"

namespace tovaka {

class Preferences;

// The board languages a prompt is written in, in the order they first appear; empty when no word has Hebrew,
// Arabic or Latin letters. A language counts when it is among the most used, has 3 or more words, or has 2 words
// that are at least a fifth of all; a lone word of a language only counts when it ties for most used.
std::vector<AppLanguage> promptLanguagesOf(const QString& text);

// The language of one word by its letters: Hebrew on any tie, Arabic over English on a tie; none without letters.
std::optional<AppLanguage> wordLanguageOf(const QString& word);

// What the AI creation asks before a run, given the trimmed prompt, the effective board language and whether
// a board language was already chosen during this visit: none to start at once, else the languages to offer
// (the prompt's and the effective one, in the order Hebrew, Arabic, English).
std::optional<std::vector<AppLanguage>> languageQuestionFor(const QString& prompt, AppLanguage effective,
                                                            bool chosenThisVisit);

// The board language of the last successful AI run, across visits and program starts.
class AiBoardLanguageStore {
public:
    static QString key() { return QStringLiteral("ai_board_last_language"); }

    // The preferences must outlive the store.
    explicit AiBoardLanguageStore(Preferences& preferences) : preferences_(preferences) {}

    // A failure is ignored.
    QCoro::Task<void> save(AppLanguage language);
    // "he", "ar" and "en" give their language, any other stored text Hebrew; nothing stored (or a failure) none.
    QCoro::Task<std::optional<AppLanguage>> load();

private:
    Preferences& preferences_;
};

}  // namespace tovaka
