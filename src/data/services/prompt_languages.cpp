/*
 * Guesses the board languages of an AI prompt word by word and decides whether the AI creation has
 * to ask for a board language. promptLanguagesOf classifies each whitespace-separated word with
 * wordLanguageOf and keeps languages by their counts. languageQuestionFor compares that result
 * with the effective language. AiBoardLanguageStore reads and writes one preferences key and turns
 * failures into a logged warning or into no value.
 */
#include "data/services/prompt_languages.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "platform/preferences.h"

namespace tovaka {

std::optional<AppLanguage> wordLanguageOf(const QString& word) {
    const LetterTally tally = scriptTallyOf({word});
    if (tally.hebrew == 0 && tally.arabic == 0 && tally.latin == 0) return std::nullopt;
    // A word with as many Hebrew as Latin letters is Hebrew; Latin needs strictly more letters
    // than Arabic to win.
    if (tally.hebrew >= tally.arabic && tally.hebrew >= tally.latin) return AppLanguage::he;
    if (tally.latin > tally.arabic) return AppLanguage::en;
    return AppLanguage::ar;
}

std::vector<AppLanguage> promptLanguagesOf(const QString& text) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    std::vector<AppLanguage> order;
    std::map<AppLanguage, int> counts;
    for (const QString& piece : text.split(whiteSpace, Qt::SkipEmptyParts)) {
        const std::optional<AppLanguage> language = wordLanguageOf(piece);
        if (!language) continue;
        // The first sighting of a language records it in order, so the result follows order of
        // appearance rather than the map's order.
        if (counts[*language]++ == 0) order.push_back(*language);
    }
    int total = 0;
    int top = 0;
    for (const auto& [language, count] : counts) {
        total += count;
        top = std::max(top, count);
    }
    std::vector<AppLanguage> result;
    for (const AppLanguage language : order) {
        const int count = counts[language];
        // 2 of total is at least 20 % exactly when 10 x 2 >= total; integers keep the boundary exact.
        if (count == top || count >= 3 || (count == 2 && 10 >= total)) result.push_back(language);
    }
    return result;
}

std::optional<std::vector<AppLanguage>> languageQuestionFor(const QString& prompt, AppLanguage effective,
                                                            bool chosenThisVisit) {
    if (chosenThisVisit) return std::nullopt;
    const std::vector<AppLanguage> found = promptLanguagesOf(prompt);
    // With effective Hebrew, an all-Hebrew prompt asks nothing, while a prompt found as [he, en]
    // asks even though Hebrew matches.
    const bool differs = found.size() >= 2 || (found.size() == 1 && found.front() != effective);
    if (!differs) return std::nullopt;
    std::vector<AppLanguage> offered;
    // Fixed order, and the effective language is always offered.
    for (const AppLanguage language : {AppLanguage::he, AppLanguage::ar, AppLanguage::en}) {
        if (language == effective || std::find(found.begin(), found.end(), language) != found.end())
            offered.push_back(language);
    }
    return offered;
}

QCoro::Task<void> AiBoardLanguageStore::save(AppLanguage language) {
    try {
        // Any exception is logged and swallowed, so the task completes normally.
        preferences_.setString(key(), storedName(language));
    } catch (...) {
        qCWarning(lcSettings).noquote() << "[AiBoardLanguageStore] save failed:"
                                        << describeError(std::current_exception());
    }
    co_return;
}

QCoro::Task<std::optional<AppLanguage>> AiBoardLanguageStore::load() {
    std::optional<QString> stored;
    try {
        stored = preferences_.getString(key());
    } catch (...) {
        // A read failure looks the same as nothing stored.
        co_return std::nullopt;
    }
    if (!stored) co_return std::nullopt;
    if (*stored == QLatin1String("ar")) co_return AppLanguage::ar;
    if (*stored == QLatin1String("en")) co_return AppLanguage::en;
    // Any other stored text falls back to Hebrew.
    co_return AppLanguage::he;
}

}  // namespace tovaka
