/*
 * Works out translations for a board's tile words and name without writing anything.
 * translateBoard hands copies of its collaborators to the static run. run first skips blank words
 * and words already in the target script. It then gives each tile that has a known pictogram id
 * the catalogue word, and queues the rest by source language. Queued texts go to the translate
 * function in batches, and the answers are collected per language before they become updates,
 * followed last by the board name. For a Hebrew target, each new word also asks the nikud function
 * for its pointed form.
 */
#include "data/services/board_translation_service.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <exception>

#include "core/utils/text_script.h"
#include "data/repositories/tovaka_id_map.h"
#include "domain/repositories/aac_image_provider.h"

namespace tovaka {

namespace {

// Any other language code counts as Latin or other, so for such a target a word is skipped when
// detectScript reports Latin or other.
TextScript scriptOfLanguage(const QString& language) {
    if (language == QLatin1String("he")) return TextScript::hebrew;
    if (language == QLatin1String("ar")) return TextScript::arabic;
    return TextScript::latinOrOther;
}

// Names the source language of a detected script; Latin or other falls through to "en", so a word
// in any script but Hebrew or Arabic is sent as English.
QString languageOfScript(TextScript script) {
    switch (script) {
        case TextScript::hebrew:
            return QStringLiteral("he");
        case TextScript::arabic:
            return QStringLiteral("ar");
        case TextScript::latinOrOther:
            break;
    }
    return QStringLiteral("en");
}

// The captured digits as an int; nothing when the pattern does not match or the number is too large.
std::optional<int> capturedId(const QRegularExpression& pattern, const QString& text) {
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Texts in the order they were first added, each once, per source language in the order it first appeared.
struct PendingTexts {
    // Source languages in the order first seen; the batching loop walks this list, so requests go
    // out in that order.
    QStringList languages;
    QHash<QString, QStringList> texts;
    // Per-language membership set that rejects duplicates, while texts keeps the ordered copy.
    QHash<QString, QSet<QString>> seen;

    void add(const QString& language, const QString& text) {
        // The language is recorded before the duplicate check: add("en","hi") twice gives
        // languages ["en"] and texts["en"] ["hi"], once each.
        if (!texts.contains(language)) languages.append(language);
        if (seen[language].contains(text)) return;
        seen[language].insert(text);
        texts[language].append(text);
    }
};

// A tile waiting for machine translation; source and the trimmed word together form the key into
// the collected answers.
struct PendingTile {
    TileTranslationInput input;
    QString source;
    QString word;
};

// Vowel points are asked for only when the target is "he"; otherwise nikudFor is not called. An
// exception from nikudFor propagates and fails the whole translation.
QCoro::Task<std::optional<QString>> nikudOf(const BoardTranslationService::NikudFunction& nikudFor,
                                            const QString& targetLanguage, const QString& word,
                                            const QString& category) {
    if (targetLanguage != QLatin1String("he")) co_return std::nullopt;
    co_return co_await nikudFor(word, category);
}

}  // namespace

std::optional<int> TileTranslationInput::effectiveTovakaId(const TovakaIdMap& idMap) const {
    static const QRegularExpression arasaacPath(QStringLiteral("assets/images/arasaac/(\\d+)\\.png$"));
    static const QRegularExpression tovakaPath(QStringLiteral("assets/images/tovaka/(\\d+)\\.png$"));
    if (tovakaId) return tovakaId;
    // An ARASAAC id field takes precedence over one parsed from the picture path.
    const std::optional<int> arasaac = arasaacId ? arasaacId : capturedId(arasaacPath, imagePath);
    // The own-picture path is tried only when there is no ARASAAC id, e.g.
    // ".../assets/images/tovaka/42.png" yields 42 directly, without the map.
    if (!arasaac) return capturedId(tovakaPath, imagePath);
    // With an ARASAAC id the answer is the map's alone: an unmapped id yields nothing, and the
    // own-picture path is not consulted.
    return idMap.tovakaForArasaac(*arasaac);
}

BoardTranslationService::BoardTranslationService(AacImageProvider& pictures, TovakaIdMap& idMap,
                                                 TranslateFunction translate, NikudFunction nikudFor)
    : pictures_(pictures), idMap_(idMap), translate_(std::move(translate)), nikudFor_(std::move(nikudFor)) {}

QCoro::Task<BoardTranslationResult> BoardTranslationService::translateBoard(QString boardName, QString targetLanguage,
                                                                            QList<TileTranslationInput> tiles) {
    // The work runs on copies, so it does not depend on this object after its first wait.
    return run(&pictures_, &idMap_, translate_, nikudFor_, std::move(boardName), std::move(targetLanguage),
               std::move(tiles));
}

QCoro::Task<BoardTranslationResult> BoardTranslationService::run(AacImageProvider* pictures, TovakaIdMap* idMap,
                                                                 TranslateFunction translate, NikudFunction nikudFor,
                                                                 QString boardName, QString targetLanguage,
                                                                 QList<TileTranslationInput> tiles) {
    const TextScript targetScript = scriptOfLanguage(targetLanguage);
    BoardTranslationResult result;
    PendingTexts pending;
    QList<PendingTile> pendingTiles;
    // The id map is loaded once, at the first tile that needs it, so a board wholly in the target
    // script never loads it.
    bool idMapReady = false;

    for (const TileTranslationInput& input : tiles) {
        const QString word = input.word.trimmed();
        if (word.isEmpty()) continue;
        const TextScript script = detectScript(word);
        if (script == targetScript) continue;

        if (!idMapReady) {
            co_await idMap->ensureLoaded();
            idMapReady = true;
        }
        // A tile with a pictogram id takes a catalogue word in the target language: first a
        // non-blank word of the tile's category, else any non-blank word.
        if (const std::optional<int> tovakaId = input.effectiveTovakaId(*idMap)) {
            const QList<ImageSuggestion> suggestions = co_await pictures->wordsForTovakaId(*tovakaId, targetLanguage);
            const ImageSuggestion* pick = nullptr;
            for (const ImageSuggestion& suggestion : suggestions) {
                if (suggestion.wordCategory == input.category && !suggestion.word.trimmed().isEmpty()) {
                    pick = &suggestion;
                    break;
                }
            }
            if (!pick) {
                for (const ImageSuggestion& suggestion : suggestions) {
                    if (!suggestion.word.trimmed().isEmpty()) {
                        pick = &suggestion;
                        break;
                    }
                }
            }
            // A catalogue hit is added to updates and never reaches the backend; with no usable
            // suggestion the tile falls through to the queue below.
            if (pick) {
                const QString newWord = pick->word.trimmed();
                std::optional<QString> nikud = co_await nikudOf(nikudFor, targetLanguage, newWord, input.category);
                result.updates.append({input.id, newWord, std::move(nikud)});
                continue;
            }
        }
        // The source language comes from the word's detected script, not from the tile.
        const QString source = languageOfScript(script);
        pending.add(source, word);
        pendingTiles.append({input, source, word});
    }

    std::optional<std::pair<QString, QString>> pendingName;  // (source language, name)
    const QString name = boardName.trimmed();
    if (!name.isEmpty()) {
        const TextScript nameScript = detectScript(name);
        if (nameScript != targetScript) {
            pendingName.emplace(languageOfScript(nameScript), name);
            // The name shares the queue with the tile words, so a name equal to a queued word in
            // the same language is sent only once.
            pending.add(pendingName->first, name);
        }
    }

    QHash<QString, QHash<QString, QString>> answers;  // language -> text -> answer
    for (const QString& source : pending.languages) {
        const QStringList& texts = pending.texts[source];
        QHash<QString, QString>& known = answers[source];
        // Each language is sent in slices of kBatchSize, e.g. 450 English texts go out as 200, 200
        // and 50.
        for (qsizetype start = 0; start < texts.size(); start += kBatchSize) {
            const QStringList batch = texts.mid(start, kBatchSize);
            std::vector<std::optional<QString>> replies;
            try {
                replies = co_await translate(batch, source, targetLanguage);
            } catch (...) {
                // One failing batch leaves only its own texts untranslated.
                replies.clear();
            }
            for (qsizetype i = 0; i < batch.size(); ++i) {
                // Replies are matched by position; a short reply list or an empty entry leaves
                // those texts unanswered.
                if (size_t(i) >= replies.size() || !replies[size_t(i)]) continue;
                const QString answer = replies[size_t(i)]->trimmed();
                // Blank answers are dropped, so such a tile counts as untranslated rather than
                // being blanked.
                if (!answer.isEmpty()) known.insert(batch[i], answer);
            }
        }
    }

    // Backend updates are appended after all catalogue updates, so updates does not follow board
    // order.
    for (const PendingTile& tile : pendingTiles) {
        const auto answer = answers[tile.source].constFind(tile.word);
        if (answer == answers[tile.source].constEnd()) {
            // Only queued tiles can count as untranslated; a failed name translation is never
            // counted.
            ++result.untranslatedCount;
            continue;
        }
        // Equal words on several tiles share one answer, but the nikud function is still called
        // once per tile.
        std::optional<QString> nikud = co_await nikudOf(nikudFor, targetLanguage, *answer, tile.input.category);
        result.updates.append({tile.input.id, *answer, std::move(nikud)});
    }

    if (pendingName) {
        const auto answer = answers[pendingName->first].constFind(pendingName->second);
        // The name changes only when its own text got a non-blank answer; otherwise newName stays
        // empty.
        if (answer != answers[pendingName->first].constEnd()) result.newName = *answer;
    }
    co_return result;
}

}  // namespace tovaka
