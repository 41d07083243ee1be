/*
 * Indexes the animation list three ways (by pictogram id, by concept of that id, by normalized
 * word), then matches a tile against them in that order, falling through to the next table when
 * one has no entry. animatedWordsFor walks the same list to collect every word that has an
 * animation in a language, from the list itself and from the catalog.
 */
#include "data/services/animated_tile_matcher.h"

#include <QSet>
#include <exception>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/repositories/tovaka_id.h"
#include "domain/repositories/aac_image_provider.h"

namespace tovaka {

AnimatedTileMatcher::AnimatedTileMatcher(const QList<AnimatedPictogram>& pictograms, ConceptCatalog catalog,
                                         const TovakaIdMap& idMap)
    : catalog_(std::move(catalog)), idMap_(idMap) {
    for (const AnimatedPictogram& pictogram : pictograms) {
        // Checking before inserting keeps the first pictogram for a key; a plain insert would let
        // a later duplicate replace it.
        if (!byId_.contains(pictogram.id)) byId_.insert(pictogram.id, pictogram);
        const QString word = normalizeWord(pictogram.word);
        if (!byWord_.contains(word)) byWord_.insert(word, pictogram);
        if (const std::optional<QString> conceptId = catalog_.conceptFor(pictogram.id)) {
            if (!byConcept_.contains(*conceptId)) byConcept_.insert(*conceptId, pictogram);
        }
    }
}

std::optional<AnimatedPictogram> AnimatedTileMatcher::clipFor(const QString& imagePath, const QString& word) const {
    // Only a picture whose path yields a pictogram id is tried by id and concept; for any other
    // picture the word alone decides.
    if (const std::optional<int> id = effectiveTovakaId(idMap_, {.imagePath = imagePath})) {
        if (const auto found = byId_.constFind(*id); found != byId_.cend()) return *found;
        if (const std::optional<QString> conceptId = catalog_.conceptFor(*id)) {
            if (const auto found = byConcept_.constFind(*conceptId); found != byConcept_.cend()) return *found;
        }
    }
    // Also reached when the id, or its concept, has no animation.
    if (const auto found = byWord_.constFind(normalizeWord(word)); found != byWord_.cend()) return *found;
    return std::nullopt;
}

QString AnimatedTileMatcher::normalizeWord(const QString& word) {
    QString bare;
    bare.reserve(word.size());
    for (const QChar c : word) {
        // Any code point in the pointing and cantillation range is dropped, then simplified()
        // trims the ends and collapses inner whitespace, so " a  b " becomes "a b".
        if (c.unicode() < 0x0591 || c.unicode() > 0x05C7) bare.append(c);
    }
    return bare.simplified();
}

QCoro::Task<QStringList> animatedWordsFor(QList<AnimatedPictogram> pictograms, AacImageProvider& catalog,
                                          QString language) {
    QStringList words;
    QSet<QString> seen;
    // The seen set keeps only the first appearance of a word, which preserves list order; a word
    // empty after trimming is skipped.
    const auto add = [&words, &seen](const QString& word) {
        if (word.isEmpty() || seen.contains(word)) return;
        seen.insert(word);
        words.append(word);
    };
    for (const AnimatedPictogram& pictogram : pictograms) {
        // The list's own words are Hebrew.
        if (language == QLatin1String("he")) add(pictogram.word.trimmed());
        try {
            const QList<ImageSuggestion> suggestions = co_await catalog.wordsForTovakaId(pictogram.id, language);
            for (const ImageSuggestion& suggestion : suggestions) add(suggestion.word.trimmed());
        } catch (const std::exception&) {
            // Without catalog words the animation still counts through its list word.
            qCWarning(lcCatalog).noquote()
                << "[Animations] Catalog words unavailable:" << describeError(std::current_exception());
        }
    }
    co_return words;
}

}  // namespace tovaka
