/*
 * Finds catalog pictures for words and ranks catalog search results over the three bundled word
 * lists. Lists load on first use. The Hebrew list is read once and rebuilt with the word
 * replacements whenever their change counter moves, and the Arabic and English lists are read once
 * and cached by language. getImagePath walks tiers from overrides and exact matches through verb
 * forms down to substring ranking. searchImages scores every entry, adds Hebrew verb forms and,
 * for a query outside the UI language, the UI catalog's tag hits, then sorts and drops repeated
 * word-and-category pairs. searchImageChoices puts exact matches first and appends a bounded tail
 * of other results.
 */
#include "data/repositories/bundled_catalog_image_provider.h"

#include <algorithm>

#include "core/util/json_parse.h"
#include "core/utils/hebrew_verb_forms.h"
#include "core/utils/text_normalization.h"
#include "core/utils/text_script.h"
#include "data/repositories/word_overrides.h"
#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

const QString kHebrew = QStringLiteral("he");
const QString kArabic = QStringLiteral("ar");
const QString kEnglish = QStringLiteral("en");

// The word is trimmed here; the empty-query listing in searchImages puts the untrimmed word back.
ImageSuggestion suggestionOf(const CatalogEntry& entry) {
    return ImageSuggestion{.word = entry.word.trimmed(),
                           .imagePath = entry.imagePath,
                           .tovakaId = entry.tovakaId,
                           .arasaacId = entry.arasaacId,
                           .wordCategory = entry.wordCategory};
}

// An entry without an own id never counts as having artwork.
bool hasArtwork(const std::optional<int>& tovakaId, const QSet<int>& artwork) {
    return tovakaId && artwork.contains(*tovakaId);
}

// Does `text` start with `prefix` followed by a blank?
bool startsWithWord(const QString& text, const QString& prefix) {
    // The size check comes first so the at() index is valid. For prefix "to" and text "to be",
    // index 2 is the blank; text equal to the prefix is rejected.
    return text.size() > prefix.size() && text.at(prefix.size()) == QLatin1Char(' ') && text.startsWith(prefix);
}

// Does `text` end with a blank followed by `suffix`?
bool endsWithWord(const QString& text, const QString& suffix) {
    // For suffix "be" in "to be", the blank is checked at index 5 - 2 - 1 = 2.
    return text.size() > suffix.size() && text.at(text.size() - suffix.size() - 1) == QLatin1Char(' ') &&
           text.endsWith(suffix);
}

// Hebrew exact match: an entry with artwork in the category wins at once; then the first with artwork, the first
// in the category, the first at all.
std::optional<int> hebrewExactMatch(const CatalogWordList& list, const QString& norm, const QString& category,
                                    const QSet<int>& artwork) {
    std::optional<int> firstWithArtwork, firstInCategory, first;
    for (const int index : list.withNorm(norm)) {
        const CatalogEntry& entry = list.entries()[static_cast<size_t>(index)];
        const bool withArtwork = hasArtwork(entry.tovakaId, artwork);
        // An empty category matches nothing, which turns the category preference off.
        if (!category.isEmpty() && entry.wordCategory == category) {
            if (withArtwork) return index;
            if (!firstInCategory) firstInCategory = index;
        }
        if (withArtwork && !firstWithArtwork) firstWithArtwork = index;
        if (!first) first = index;
    }
    // Example: entry 3 has artwork but is in another category, and entry 7 is in the category
    // without artwork; 3 is returned, because artwork outranks category unless both hold.
    if (firstWithArtwork) return firstWithArtwork;
    if (firstInCategory) return firstInCategory;
    return first;
}

// Arabic and English exact match: an entry in the category wins, else the first.
std::optional<int> foreignExactMatch(const QList<int>& indexes, const CatalogWordList& list, const QString& category) {
    if (indexes.isEmpty()) return std::nullopt;
    // With no category, or no entry in it, the first index in list order is used.
    if (!category.isEmpty()) {
        for (const int index : indexes)
            if (list.entries()[static_cast<size_t>(index)].wordCategory == category) return index;
    }
    return indexes.first();
}

// The picture of the entry whose comparison form fits the query best; empty when none does.
QString bestSubstringMatch(const CatalogWordList& list, const QString& query) {
    // A query shorter than three characters gets no substring match.
    if (query.size() < 3) return QString();
    // Padding the query with blanks finds it as a whole word inside a longer norm.
    const QString spaced = QLatin1Char(' ') + query + QLatin1Char(' ');
    const CatalogEntry* best = nullptr;
    int bestRank = 0;
    for (const CatalogEntry& entry : list.entries()) {
        const QString& norm = entry.norm;
        // One-character norms are skipped; otherwise almost any query that starts with that letter
        // and a blank would reach rank 3.
        if (norm.size() < 2) continue;
        // Ranks, best first: equal; the query as a whole word in the norm; the norm starts with
        // the query; the query starts with the norm as a word; the query anywhere in the norm.
        int rank;
        if (norm == query)
            rank = 0;
        else if (startsWithWord(norm, query) || endsWithWord(norm, query) || norm.contains(spaced))
            rank = 1;
        else if (norm.startsWith(query))
            rank = 2;
        else if (startsWithWord(query, norm))
            rank = 3;
        else if (norm.contains(query))
            rank = 4;
        else
            continue;
        // Ties go to the shorter norm, and only a strict improvement replaces best, so at equal
        // length the earlier entry stays. For query "cat", both "cat food" and "my cat" rank 1,
        // and "my cat" (6 characters) beats "cat food" (8).
        if (!best || rank < bestRank || (rank == bestRank && norm.size() < best->norm.size())) {
            best = &entry;
            bestRank = rank;
        }
    }
    return best ? best->imagePath : QString();
}

QStringList englishSingulars(const QString& word) {
    QStringList singulars;
    // Several stems can come out and are tried in this order: "berries" gives "berry", "berri",
    // "berrie". The size checks keep a stem of at least two letters.
    if (word.endsWith(QLatin1String("ies")) && word.size() > 4) singulars << word.chopped(3) + QLatin1Char('y');
    if (word.endsWith(QLatin1String("es")) && word.size() > 3) singulars << word.chopped(2);
    if (word.endsWith(QLatin1Char('s')) && word.size() > 2) singulars << word.chopped(1);
    return singulars;
}

// Search tiers of the entry's tags and categories (4 to 6); -1 when none holds.
int tagScore(const CatalogEntry& entry, const QString& query) {
    // An exact tag anywhere beats a partial tag earlier in the list. Tags match by containment in
    // either direction, categories only when they contain the query.
    for (const QString& tag : entry.tags)
        if (tag == query) return 4;
    for (const QString& tag : entry.tags)
        if (tag.contains(query) || query.contains(tag)) return 5;
    for (const QString& category : entry.categories)
        if (category.contains(query)) return 6;
    return -1;
}

// All search tiers (0 to 6); -1 when none holds.
int searchScore(const CatalogEntry& entry, const QString& query) {
    const QString& norm = entry.norm;
    // These tiers differ from bestSubstringMatch's ranks: there is no whole-word tier, and tags
    // are consulted only when the norm misses.
    if (norm == query) return 0;
    if (norm.startsWith(query)) return 1;
    if (startsWithWord(query, norm)) return 2;
    if (norm.contains(query)) return 3;
    return tagScore(entry, query);
}

bool isPriorityCategory(const std::optional<QString>& category) {
    return category && (*category == QLatin1String("functionWord") || *category == QLatin1String("social") ||
                        *category == QLatin1String("question"));
}

// One search hit together with the ordering keys searchesBefore needs, computed once by the add
// lambda in searchImages.
struct ScoredSuggestion {
    int score;
    ImageSuggestion suggestion;
    QString norm;  // the suggestion's word in comparison form
    bool withArtwork;
    bool priorityCategory;
};

// Whether `a` comes before `b` in the search results: lower score; between two suggestions of the same word,
// the one with artwork; a function, social or question word; the shorter word.
bool searchesBefore(const ScoredSuggestion& a, const ScoredSuggestion& b) {
    if (a.score != b.score) return a.score < b.score;
    if (a.norm == b.norm && a.withArtwork != b.withArtwork) return a.withArtwork;
    if (a.priorityCategory != b.priorityCategory) return a.priorityCategory;
    return a.suggestion.word.size() < b.suggestion.word.size();
}

// The artwork rule holds only between equal words, so the comparison is not a strict weak order: "cart" with
// artwork before "cart" without, that one (a social word) before "carton" (a longer social word), and "carton"
// before the first "cart" (not a priority word) all hold at once. The standard sorts are undefined for such a
// comparison. Scores alone are a true order, so the suggestions are grouped by score, keeping their order, and
// each group is put in order by insertion: stable, always finished, and a suggestion only ever passes an earlier
// one that the comparison puts after it.
void sortForSearch(std::vector<ScoredSuggestion>& scored) {
    // The sort is stable, so equal scores keep the order they were added in: verb forms, then
    // catalog order, then the UI catalog's tag hits.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const ScoredSuggestion& a, const ScoredSuggestion& b) { return a.score < b.score; });
    auto groupStart = scored.begin();
    while (groupStart != scored.end()) {
        // After the sort, each score forms one contiguous run.
        const auto groupEnd = std::find_if(
            groupStart, scored.end(), [&](const ScoredSuggestion& item) { return item.score != groupStart->score; });
        for (auto next = groupStart + 1; next < groupEnd; ++next) {
            ScoredSuggestion current = std::move(*next);
            auto hole = next;
            // Earlier items shift right while the held item comes before them, and the shift stops
            // at the first one it does not; the worst case is quadratic in the group's size.
            for (; hole != groupStart && searchesBefore(current, *(hole - 1)); --hole) *hole = std::move(*(hole - 1));
            *hole = std::move(current);
        }
        groupStart = groupEnd;
    }
}

// Keys on the own id when there is one, else on the path, so two words that name the same
// pictogram share one key.
QString choiceKey(const ImageSuggestion& suggestion) {
    return suggestion.tovakaId ? QStringLiteral("id:%1").arg(*suggestion.tovakaId)
                               : QStringLiteral("path:") + suggestion.imagePath;
}

}  // namespace

BundledCatalogImageProvider::BundledCatalogImageProvider(const AssetBundle& assets, LanguageGetter uiLanguage,
                                                         PictogramIdsGetter pictogramIds, WordOverrides& overrides,
                                                         WordReplacements& replacements)
    : assets_(assets),
      uiLanguage_(std::move(uiLanguage)),
      pictogramIds_(std::move(pictogramIds)),
      overrides_(overrides),
      replacements_(replacements) {}

// Any unknown code falls back to Hebrew first; "en" gives assets/data/words.en.json.
QString BundledCatalogImageProvider::catalogAssetKey(const QString& language) {
    const QString code = catalogLanguage(language);
    if (code == kHebrew) return QStringLiteral("assets/data/words.json");
    return QStringLiteral("assets/data/words.%1.json").arg(code);
}

QString BundledCatalogImageProvider::catalogLanguage(const QString& language) {
    return language == kArabic || language == kEnglish ? language : kHebrew;
}

// Same fallback as catalogLanguage: every code other than ar or en normalizes as Hebrew.
CatalogWordList::Normalizer BundledCatalogImageProvider::normalizerFor(const QString& language) {
    if (language == kArabic) return &normalizeArabic;
    if (language == kEnglish) return &normalizeEnglish;
    return &normalizeHebrew;
}

// Throws CatalogReadException both for a missing asset and for text that does not parse as JSON.
BundledCatalogImageProvider::ListPtr BundledCatalogImageProvider::readList(const QString& language) const {
    const QString key = catalogAssetKey(language);
    const std::optional<QString> text = assets_.readText(key);
    if (!text) throw CatalogReadException("Word catalog not readable: " + key.toStdString());
    const nlohmann::ordered_json json = parseJsonOrDiscarded(text->toStdString());
    if (json.is_discarded()) throw CatalogReadException("Word catalog is not JSON: " + key.toStdString());
    return std::make_shared<const CatalogWordList>(CatalogWordList::fromJson(json, normalizerFor(language)));
}

QCoro::Task<BundledCatalogImageProvider::ListPtr> BundledCatalogImageProvider::effectiveHebrewList() {
    // A failed read is not kept, so the next lookup tries the asset again.
    if (!rawHebrew_) rawHebrew_ = readList(kHebrew);
    // The counter is read before the await. If the replacements change while byTovakaId is
    // pending, the stored counter is the old one, and the next call rebuilds again.
    const int counter = replacements_.changeCounter();
    if (!effectiveHebrew_ || effectiveCounter_ != counter) {
        // The raw list is held in a local across the suspension.
        const ListPtr raw = rawHebrew_;
        const QHash<int, WordReplacementEntry> replacements = co_await replacements_.byTovakaId();
        effectiveHebrew_ =
            replacements.isEmpty() ? raw : std::make_shared<const CatalogWordList>(raw->withReplacements(replacements));
        effectiveCounter_ = counter;
    }
    // The caller gets its own reference, so a later rebuild that replaces the member leaves the
    // caller's list intact.
    co_return ListPtr(effectiveHebrew_);
}

// Only successful reads are cached; a throw from readList leaves the map unchanged, so the next
// call tries again.
BundledCatalogImageProvider::ListPtr BundledCatalogImageProvider::foreignList(const QString& language) {
    auto found = foreign_.constFind(language);
    if (found != foreign_.cend()) return *found;
    ListPtr list = readList(language);
    foreign_.insert(language, list);
    return list;
}

QCoro::Task<BundledCatalogImageProvider::ListPtr> BundledCatalogImageProvider::listFor(QString language) {
    const QString code = catalogLanguage(language);
    if (code == kHebrew) co_return co_await effectiveHebrewList();
    co_return foreignList(code);
}

QCoro::Task<QString> BundledCatalogImageProvider::getImagePath(QString word, QString category, QString language) {
    const QString code = catalogLanguage(language);
    // Only the Hebrew path suspends, for the replacements, the artwork ids and the overrides;
    // Arabic and English lookups finish without waiting.
    if (code == kHebrew) co_return co_await hebrewImagePath(word, category);
    const ListPtr list = foreignList(code);
    co_return foreignImagePath(*list, code, word, category);
}

QCoro::Task<QString> BundledCatalogImageProvider::hebrewImagePath(QString word, QString category) {
    const ListPtr list = co_await effectiveHebrewList();
    const QSet<int> artwork = co_await pictogramIds_();
    const QString norm = normalizeHebrew(word);
    // A word that normalizes to nothing gets no picture, and the overrides are not asked.
    if (norm.isEmpty()) co_return QString();

    // Overrides get the word and category as passed, and win over every catalog tier.
    if (std::optional<QString> path = co_await overrides_.imagePathFor(word, category)) co_return *path;

    const auto pathOf = [&list](int index) { return list->entries()[static_cast<size_t>(index)].imagePath; };
    if (const auto index = hebrewExactMatch(*list, norm, category, artwork)) co_return pathOf(*index);

    // The table is keyed by the word as typed, not by its comparison form.
    const QHash<QString, QString>& presentForms = hebrewPresentForms();
    const auto present = presentForms.constFind(word);
    if (present != presentForms.cend()) {
        if (const auto index = hebrewExactMatch(*list, normalizeHebrew(*present), category, artwork))
            co_return pathOf(*index);
    }
    // Verb candidates are tried in the order returned, and the first that exactly matches wins.
    for (const QString& candidate : resolveHebrewVerbCandidates(word)) {
        if (const auto index = hebrewExactMatch(*list, normalizeHebrew(candidate), category, artwork))
            co_return pathOf(*index);
    }
    // The last resort ranks substrings of the normalized word, with no category or artwork
    // preference.
    co_return bestSubstringMatch(*list, norm);
}

QString BundledCatalogImageProvider::foreignImagePath(const CatalogWordList& list, const QString& language,
                                                      const QString& word, const QString& category) const {
    const QString norm = list.normalizer()(word);
    if (norm.isEmpty()) return QString();
    const auto pathOf = [&list](int index) { return list.entries()[static_cast<size_t>(index)].imagePath; };
    // Tiers: exact norm, then entries whose plural form equals the word, then the guessed English
    // singulars, then substring ranking.
    if (const auto index = foreignExactMatch(list.withNorm(norm), list, category)) return pathOf(*index);
    if (const auto index = foreignExactMatch(list.withPluralNorm(norm), list, category)) return pathOf(*index);
    if (language == kEnglish) {
        for (const QString& singular : englishSingulars(norm)) {
            if (const auto index = foreignExactMatch(list.withNorm(singular), list, category)) return pathOf(*index);
        }
    }
    return bestSubstringMatch(list, norm);
}

// A query in Hebrew or Arabic letters searches that catalog; anything else searches the UI language's.
QString BundledCatalogImageProvider::searchLanguageFor(const QString& query, const QString& uiCode) {
    switch (detectScript(query)) {
        case TextScript::hebrew:
            return kHebrew;
        case TextScript::arabic:
            return kArabic;
        case TextScript::latinOrOther:
            break;
    }
    return uiCode;
}

QCoro::Task<QList<ImageSuggestion>> BundledCatalogImageProvider::searchImages(QString query) {
    const QString uiCode = uiLanguage_();
    const QString language = searchLanguageFor(query, uiCode);
    const ListPtr list = co_await listFor(language);
    const QSet<int> artwork = co_await pictogramIds_();
    const CatalogWordList::Normalizer normalize = normalizerFor(language);
    const QString q = normalize(query);

    QList<ImageSuggestion> results;
    // An empty normalized query lists every entry in catalog order, unscored, unsorted, without
    // removing repeats, and with the word untrimmed.
    if (q.isEmpty()) {
        results.reserve(static_cast<qsizetype>(list->entries().size()));
        for (const CatalogEntry& entry : list->entries()) {
            ImageSuggestion suggestion = suggestionOf(entry);
            suggestion.word = entry.word;
            results.append(std::move(suggestion));
        }
        co_return results;
    }

    std::vector<ScoredSuggestion> scored;
    // The norm is passed in because verb-form hits and UI-catalog hits use a normalized query or
    // word rather than the entry's own norm; searchesBefore compares these norms to apply its
    // artwork rule.
    const auto add = [&](int score, ImageSuggestion suggestion, const QString& norm) {
        const bool withArtwork = hasArtwork(suggestion.tovakaId, artwork);
        const bool priority = isPriorityCategory(suggestion.wordCategory);
        scored.push_back(ScoredSuggestion{score, std::move(suggestion), norm, withArtwork, priority});
    };

    // A present or other verb form that the catalog names by another word.
    if (catalogLanguage(language) == kHebrew) {
        const auto addVerbForm = [&](const QString& catalogWord) {
            const std::optional<int> index = list->firstWithWordHebrew(catalogWord);
            if (!index) return false;
            ImageSuggestion suggestion = suggestionOf(list->entries()[static_cast<size_t>(*index)]);
            // The suggestion shows the query with the catalog word's picture, at score 0 so it
            // ranks with exact matches.
            suggestion.word = q;
            add(0, std::move(suggestion), normalize(q));
            return true;
        };
        const QHash<QString, QString>& presentForms = hebrewPresentForms();
        const auto present = presentForms.constFind(q);
        if (present != presentForms.cend()) {
            // When the present-form table has the query, the verb candidates are skipped even if
            // its catalog word is absent.
            addVerbForm(*present);
        } else {
            for (const QString& candidate : resolveHebrewVerbCandidates(q))
                if (addVerbForm(candidate)) break;
        }
    }

    for (const CatalogEntry& entry : list->entries()) {
        const int score = searchScore(entry, q);
        if (score >= 0) add(score, suggestionOf(entry), entry.norm);
    }

    // A query in another script than the UI language also finds the UI catalog's entries by their tags.
    if (uiCode != language) {
        // Own ids already found keep the UI catalog from adding the same pictogram twice; entries
        // without an id are never filtered this way.
        QSet<int> found;
        for (const ScoredSuggestion& item : scored)
            if (item.suggestion.tovakaId) found.insert(*item.suggestion.tovakaId);
        // For a Hebrew UI this is the Hebrew list with the replacements applied.
        const ListPtr uiList = co_await listFor(uiCode);
        for (const CatalogEntry& entry : uiList->entries()) {
            const int score = tagScore(entry, q);
            if (score < 0 || (entry.tovakaId && found.contains(*entry.tovakaId))) continue;
            ImageSuggestion suggestion = suggestionOf(entry);
            // The UI word is normalized with the search language's normalizer, not the UI
            // language's.
            const QString norm = normalize(suggestion.word);
            add(score, std::move(suggestion), norm);
        }
    }

    sortForSearch(scored);

    // Repeats are dropped after sorting, so the best-ranked copy of each word and category
    // survives. A verb-form hit and a catalog entry with the same word and category become one
    // result.
    QSet<QString> seen;
    results.reserve(static_cast<qsizetype>(scored.size()));
    for (ScoredSuggestion& item : scored) {
        const QString key = item.suggestion.word + QLatin1Char('|') + item.suggestion.wordCategory.value_or(QString());
        if (seen.contains(key)) continue;
        seen.insert(key);
        results.append(std::move(item.suggestion));
    }
    co_return results;
}

QCoro::Task<QList<ImageSuggestion>> BundledCatalogImageProvider::searchImageChoices(
    QString query, std::optional<QSet<int>> allowedTovakaIds) {
    // Runs the full search first, then works out the query's language and normalized form again
    // the same way.
    QList<ImageSuggestion> results = co_await searchImages(query);

    const QString language = searchLanguageFor(query, uiLanguage_());
    const QString q = normalizerFor(language)(query);
    // An empty query returns searchImages' full listing unchanged.
    if (q.isEmpty()) co_return results;
    const ListPtr list = co_await listFor(language);

    QSet<QString> exactKeys;
    QSet<QString> listedKeys;
    QList<ImageSuggestion> choices;
    // Exact-norm entries come first, in catalog order, one per choice key.
    for (const int index : list->withNorm(q)) {
        const CatalogEntry& entry = list->entries()[static_cast<size_t>(index)];
        ImageSuggestion suggestion = suggestionOf(entry);
        const QString key = choiceKey(suggestion);
        // The key is recorded before the allowed-id filter, so an exact match that is filtered out
        // also stays out of the tail.
        exactKeys.insert(key);
        // With an allowed set, entries lacking an own id are dropped; with no set, every entry
        // passes.
        if (allowedTovakaIds && (!entry.tovakaId || !allowedTovakaIds->contains(*entry.tovakaId))) continue;
        if (listedKeys.contains(key)) continue;
        listedKeys.insert(key);
        choices.append(std::move(suggestion));
    }

    // The tail takes at most kChoiceTailLimit search results whose key matches no exact entry; the
    // allowed-id filter is not applied to it.
    int appended = 0;
    for (ImageSuggestion& result : results) {
        if (appended >= kChoiceTailLimit) break;
        if (exactKeys.contains(choiceKey(result))) continue;
        choices.append(std::move(result));
        ++appended;
    }
    co_return choices;
}

QCoro::Task<QList<ImageSuggestion>> BundledCatalogImageProvider::wordsForTovakaId(int tovakaId, QString language) {
    const ListPtr list = co_await listFor(language);
    QList<ImageSuggestion> words;
    // Returns every entry naming the id, in the order withTovakaId gives; for Hebrew this is the
    // list with the replacements applied.
    for (const int index : list->withTovakaId(tovakaId))
        words.append(suggestionOf(list->entries()[static_cast<size_t>(index)]));
    co_return words;
}

}  // namespace tovaka
