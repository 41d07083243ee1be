/*
 * Decodes the built-in word catalog from JSON into entries, fills in each entry's display word,
 * image path and normalized forms, and builds the lookup indexes in the private constructor.
 * fromJson and withReplacements both end in that constructor, so every list's indexes match its
 * entries, and withReplacements re-derives each expanded copy with the list's own normalizer.
 */
#include "data/repositories/catalog_word_list.h"

#include "core/util/json_format_exception.h"
#include "core/util/json_reader.h"

namespace tovaka {

namespace {

// A missing or null member gives an empty list; any other non-array, or an element that is not a
// string, throws JsonFormatException, which fromJson rewraps with the entry's position.
QStringList textList(const nlohmann::ordered_json& object, const char* key) {
    QStringList texts;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return texts;
    if (!found->is_array()) throw JsonFormatException(std::string("JSON key \"") + key + "\": expected an array");
    texts.reserve(static_cast<qsizetype>(found->size()));
    for (const auto& element : *found) {
        if (!element.is_string())
            throw JsonFormatException(std::string("JSON key \"") + key + "\": expected an array of texts");
        texts.append(QString::fromStdString(element.get<std::string>()));
    }
    return texts;
}

CatalogEntry parseEntry(const nlohmann::ordered_json& object) {
    const JsonReader reader(object);
    CatalogEntry entry;
    entry.wordMember = reader.optionalText("word");
    entry.wordHebrew = reader.optionalText("word_hebrew");
    entry.wordCategory = reader.optionalText("word_category");
    entry.imagePathMember = reader.optionalText("image_path");
    entry.arasaacId = reader.optionalInteger("arasaac_id");
    entry.tovakaId = reader.optionalInteger("tovaka_id");
    entry.tags = textList(object, "tags");
    entry.categories = textList(object, "categories");
    // A missing plural becomes empty text, which derive and the plural index both read as no
    // plural.
    entry.plural = reader.text("plural", QString());
    return entry;
}

}  // namespace

CatalogWordList::CatalogWordList(std::vector<CatalogEntry> entries, Normalizer normalize)
    : entries_(std::move(entries)), normalizer_(normalize) {
    const auto count = static_cast<qsizetype>(entries_.size());
    byNorm_.reserve(count);
    firstByWordHebrew_.reserve(count);
    // Entries are indexed in ascending order, so every index list is in catalog order; for a
    // repeated "word_hebrew" only the first index is kept.
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const CatalogEntry& entry = entries_[static_cast<size_t>(i)];
        byNorm_[entry.norm].append(i);
        if (!entry.plural.isEmpty()) byPluralNorm_[entry.pluralNorm].append(i);
        if (entry.tovakaId) byTovakaId_[*entry.tovakaId].append(i);
        if (entry.wordHebrew && !firstByWordHebrew_.contains(*entry.wordHebrew))
            firstByWordHebrew_.insert(*entry.wordHebrew, i);
    }
}

void CatalogWordList::derive(CatalogEntry& entry, Normalizer normalizer) {
    // "word" wins even when it is empty text. Example: {"word_hebrew": "x", "arasaac_id": 7} gives
    // word "x" and image path assets/images/arasaac/7.png.
    entry.word = entry.wordMember ? *entry.wordMember : entry.wordHebrew.value_or(QString());
    if (entry.imagePathMember)
        entry.imagePath = *entry.imagePathMember;
    else if (entry.arasaacId)
        entry.imagePath = QStringLiteral("assets/images/arasaac/%1.png").arg(*entry.arasaacId);
    else
        entry.imagePath.clear();
    entry.norm = normalizer(entry.word);
    entry.pluralNorm = entry.plural.isEmpty() ? QString() : normalizer(entry.plural);
}

CatalogWordList CatalogWordList::fromJson(const nlohmann::ordered_json& json, Normalizer normalizer) {
    if (!json.is_array()) throw CatalogReadException("Word catalog: expected a JSON array");
    std::vector<CatalogEntry> entries;
    entries.reserve(json.size());
    try {
        for (const auto& element : json) {
            CatalogEntry entry = parseEntry(element);
            derive(entry, normalizer);
            entries.push_back(std::move(entry));
        }
    } catch (const JsonFormatException& error) {
        // At the throw, entries.size() is the zero-based position of the failing element, since
        // every earlier element was pushed.
        throw CatalogReadException(std::string("Word catalog entry ") + std::to_string(entries.size()) + ": " +
                                   error.what());
    }
    return CatalogWordList(std::move(entries), normalizer);
}

CatalogWordList CatalogWordList::withReplacements(const QHash<int, WordReplacementEntry>& replacements) const {
    // No replacements gives a plain copy, indexes included.
    if (replacements.isEmpty()) return *this;
    std::vector<CatalogEntry> entries;
    entries.reserve(entries_.size());
    for (const CatalogEntry& entry : entries_) {
        const auto found = entry.tovakaId ? replacements.constFind(*entry.tovakaId) : replacements.cend();
        if (found == replacements.cend()) {
            entries.push_back(entry);
            continue;
        }
        // Display word first, then the aliases, each a full copy of the entry; one alias turns one
        // entry into two that share the own id.
        QStringList words{found->displayWord};
        words += found->aliases;
        for (const QString& word : words) {
            CatalogEntry copy = entry;
            copy.wordHebrew = word;
            derive(copy, normalizer_);
            entries.push_back(std::move(copy));
        }
    }
    return CatalogWordList(std::move(entries), normalizer_);
}

std::optional<int> CatalogWordList::firstWithWordHebrew(const QString& word) const {
    const auto found = firstByWordHebrew_.constFind(word);
    if (found == firstByWordHebrew_.cend()) return std::nullopt;
    return *found;
}

}  // namespace tovaka
