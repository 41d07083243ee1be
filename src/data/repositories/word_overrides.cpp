/*
 * Looks up fixed vowel-pointed forms and pictures for single words, optionally per category.
 * overrides() parses the list lazily, from the configuration array cached in the preferences or,
 * without one, from the built-in asset, and keeps it until invalidate(). The vowel-point
 * dictionary is read once from its asset and never dropped. match() picks an override for a
 * normalized word; nikudFor() tries that override before the dictionary, and imageFor() fills
 * whichever pictogram id is missing through the id map before choosing a path. Entries that fail
 * to parse are kept with an error text, so a lookup that reaches them throws.
 */
#include "data/repositories/word_overrides.h"

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"
#include "core/utils/spoken_text.h"
#include "core/utils/text_normalization.h"
#include "data/repositories/catalog_json_sources.h"
#include "data/repositories/tovaka_id_map.h"
#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

// Returns true as soon as one character is a mark by isNikudMark's test; an empty text gives
// false.
bool hasNikudMark(const QString& text) {
    for (const QChar c : text)
        if (isNikudMark(c.unicode())) return true;
    return false;
}

// A pointed form counts only when it carries a mark and belongs to the plain word.
bool isValidNikud(const std::optional<QString>& nikud, const QString& plain) {
    // An absent form gives false before either check runs.
    return nikud && hasNikudMark(*nikud) && nikudBelongsTo(nikud, plain);
}

// Only a present JSON string gives a text. A missing member, null, number or any other kind gives
// nullopt, so callers cannot tell an absent value from a wrongly typed one.
std::optional<QString> optionalText(const nlohmann::ordered_json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<int> optionalInt(const nlohmann::ordered_json* value) {
    // A missing member gives nullopt; otherwise jsonIntValue decides what counts as an integer.
    return value ? jsonIntValue(*value) : std::nullopt;
}

}  // namespace

WordOverrides::WordOverrides(const Preferences& preferences, const AssetBundle& assets, TovakaIdMap& idMap)
    : preferences_(preferences), assets_(assets), idMap_(idMap) {}

// Does not throw on a bad shape: a non-object element, or a word or category that is not text,
// comes back as an entry carrying only an error, which match() turns into an exception. Each field
// is read under either of the names given. An absent word or category becomes an empty text, and
// an empty category makes the override apply to every category.
WordOverrides::Override WordOverrides::parseOverride(const nlohmann::ordered_json& element) {
    Override entry;
    if (!element.is_object()) {
        entry.error = QStringLiteral("Word override: expected a JSON object");
        return entry;
    }
    const nlohmann::ordered_json* word = jsonMember(element, "word_hebrew", "word");
    const nlohmann::ordered_json* category = jsonMember(element, "word_category", "category");
    // Only word and category are type-checked; a nikud, id or image path of the wrong type is
    // silently dropped by the optional readers below.
    if ((word && !word->is_string()) || (category && !category->is_string())) {
        entry.error = QStringLiteral("Word override: word and category must be texts");
        return entry;
    }
    // Stored in comparison form so match() can compare it directly with a normalized query.
    entry.word = normalizeHebrew(optionalText(word).value_or(QString()));
    entry.category = optionalText(category).value_or(QString());
    entry.nikud = optionalText(jsonMember(element, "nikud"));
    entry.tovakaId = optionalInt(jsonMember(element, "tovaka_id", "tovakaId"));
    entry.arasaacId = optionalInt(jsonMember(element, "arasaac_id", "arasaacId"));
    entry.imagePath = optionalText(jsonMember(element, "imagePath")).value_or(QString());
    return entry;
}

// Parsed on first use and kept until invalidate(); the returned reference is valid only until
// then.
const std::vector<WordOverrides::Override>& WordOverrides::overrides() {
    if (!overrides_) {
        // The configuration wins even with an empty list, which switches the built-in overrides off.
        std::optional<nlohmann::ordered_json> list = cachedAppConfigArray(preferences_, "word_overrides");
        // The built-in asset is read only when the preferences hold no cached array. If neither
        // source gives an array, the list is empty and every match() finds nothing.
        if (!list) list = assetJsonArray(assets_, assetKey());
        std::vector<Override> parsed;
        if (list) {
            parsed.reserve(list->size());
            // Every element is kept, unreadable ones included, so a lookup that walks over a bad
            // entry still throws.
            for (const auto& element : *list) parsed.push_back(parseOverride(element));
        }
        overrides_ = std::move(parsed);
    }
    return *overrides_;
}

// Builds a word to category to pointed-form map. A missing asset, unparsable text or non-object
// root gives an empty dictionary, and that empty result is kept too, so the asset is never read
// again. Non-object word entries and non-string forms are skipped.
const WordOverrides::Dictionary& WordOverrides::dictionary() {
    if (!dictionary_) {
        Dictionary dictionary;
        const std::optional<QString> text = assets_.readText(nikudDictionaryAssetKey());
        const nlohmann::ordered_json json = text ? parseJsonOrDiscarded(text->toStdString()) : nlohmann::ordered_json();
        if (json.is_object()) {
            for (const auto& word : json.items()) {
                if (!word.value().is_object()) continue;
                // Keys are taken as they stand, unnormalized, while nikudFor looks them up by the
                // normalized word, so the asset's words must already be in comparison form to be
                // found.
                QHash<QString, QString>& forms = dictionary[QString::fromStdString(word.key())];
                for (const auto& form : word.value().items())
                    if (form.value().is_string())
                        forms.insert(QString::fromStdString(form.key()),
                                     QString::fromStdString(form.value().get<std::string>()));
            }
        }
        dictionary_ = std::move(dictionary);
    }
    return *dictionary_;
}

// Returns the first entry for the word whose category equals the given one, else the first
// category-free entry for the word, else nullptr. Example: with entries (A, no category) and (A,
// food), the category food gives the second entry and toys gives the first. An empty normalized
// word returns before the list is even built.
const WordOverrides::Override* WordOverrides::match(const QString& word, const QString& category) {
    const QString norm = normalizeHebrew(word);
    if (norm.isEmpty()) return nullptr;
    const Override* anyCategory = nullptr;
    for (const Override& entry : overrides()) {
        // The throw happens only when the loop reaches the bad entry, so a matching category entry
        // earlier in the list returns without it.
        if (!entry.error.isEmpty()) throw JsonFormatException(entry.error.toStdString());
        if (entry.word != norm) continue;
        // A category-specific override beats a category-free one wherever it stands.
        if (!entry.category.isEmpty()) {
            if (entry.category == category) return &entry;
        } else if (!anyCategory) {
            anyCategory = &entry;
        }
    }
    return anyCategory;
}

// Parameters are taken by value so the coroutine frame owns them. match() may throw
// JsonFormatException, which propagates out of the task.
QCoro::Task<std::optional<QString>> WordOverrides::nikudFor(QString word, QString category) {
    const QString norm = normalizeHebrew(word);
    if (norm.isEmpty()) co_return std::nullopt;
    // The plain form comes from the raw input, not the normalized one, and every candidate pointed
    // form must belong to it.
    const QString plain = stripNikud(word).trimmed();

    // An override with no pointed form, or one that does not belong to the word, does not end the
    // search; the dictionary is tried next.
    if (const Override* entry = match(word, category); entry && isValidNikud(entry->nikud, plain))
        co_return entry->nikud;

    const Dictionary& forms = dictionary();
    const auto byWord = forms.constFind(norm);
    if (byWord != forms.cend()) {
        // Only an exact category hit counts; the dictionary has no category-free fallback.
        const auto byCategory = byWord->constFind(category);
        if (byCategory != byWord->cend() && isValidNikud(*byCategory, plain)) co_return *byCategory;
    }
    co_return std::nullopt;
}

// match() may throw JsonFormatException for an unreadable entry.
QCoro::Task<std::optional<WordOverrideImage>> WordOverrides::imageFor(QString word, QString category) {
    const Override* entry = match(word, category);
    if (!entry) co_return std::nullopt;
    // Copied before the wait: the list may be dropped meanwhile.
    const Override found = *entry;
    // The id map must be loaded before either direction of the mapping can be asked.
    co_await idMap_.ensureLoaded();

    std::optional<int> tovakaId = found.tovakaId;
    std::optional<int> arasaacId = found.arasaacId;
    // Each missing id is filled from the other one, and when both are absent both stay absent.
    // Example: an override with only arasaacId 5 gets its own id from the map, and the path then
    // falls to the ARASAAC asset for 5.
    if (!tovakaId && arasaacId) tovakaId = idMap_.tovakaForArasaac(*arasaacId);
    if (!arasaacId && tovakaId) arasaacId = idMap_.arasaacForTovaka(*tovakaId);

    // An explicit image path wins over the ARASAAC asset even when an id is known.
    if (!found.imagePath.isEmpty())
        co_return WordOverrideImage{.arasaacId = arasaacId, .tovakaId = tovakaId, .path = found.imagePath};
    // With no path and no ARASAAC id (not even one mapped from the own id) there is no picture, so
    // an override with only an unmapped own id gives nullopt.
    if (arasaacId)
        co_return WordOverrideImage{.arasaacId = arasaacId,
                                    .tovakaId = tovakaId,
                                    .path = QStringLiteral("assets/images/arasaac/%1.png").arg(*arasaacId)};
    co_return std::nullopt;
}

// Keeps only the path of imageFor's result; exceptions from imageFor propagate.
QCoro::Task<std::optional<QString>> WordOverrides::imagePathFor(QString word, QString category) {
    const std::optional<WordOverrideImage> image = co_await imageFor(word, category);
    if (!image) co_return std::nullopt;
    co_return image->path;
}

// Only the override list is dropped; the dictionary stays. References returned by an earlier
// overrides() call dangle after this.
void WordOverrides::invalidate() { overrides_.reset(); }

}  // namespace tovaka
