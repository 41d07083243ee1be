/*
 * Builds a map from own pictogram id to a replacement display word and aliases, read from the
 * cached configuration array or, without one, the built-in asset. byTovakaId() loads the id map
 * first, because entries may give only an ARASAAC id. It then reads once and hands out copies
 * until invalidate() drops the map and moves the change counter on.
 */
#include "data/repositories/word_replacements.h"

#include "data/repositories/catalog_json_sources.h"
#include "data/repositories/tovaka_id_map.h"

namespace tovaka {

namespace {

// An entry is dropped without any report when it is not an object, when no own id is found
// directly or through the ARASAAC mapping, or when the display word is missing, not text, or blank
// after trimming. An explicit own id wins over the ARASAAC id. Aliases that are not text or are
// blank are skipped, and the rest keep their order.
std::optional<WordReplacementEntry> parseEntry(const nlohmann::ordered_json& object, const TovakaIdMap& idMap) {
    if (!object.is_object()) return std::nullopt;

    std::optional<int> tovakaId;
    if (const auto* value = jsonMember(object, "tovaka_id", "tovakaId")) tovakaId = jsonIntValue(*value);
    if (!tovakaId) {
        if (const auto* value = jsonMember(object, "arasaac_id", "arasaacId")) {
            if (const std::optional<int> arasaacId = jsonIntValue(*value))
                tovakaId = idMap.tovakaForArasaac(*arasaacId);
        }
    }
    if (!tovakaId) return std::nullopt;

    const auto* display = jsonMember(object, "display_word", "displayWord");
    if (!display || !display->is_string()) return std::nullopt;
    const QString displayWord = QString::fromStdString(display->get<std::string>()).trimmed();
    if (displayWord.isEmpty()) return std::nullopt;

    QStringList aliases;
    if (const auto* list = jsonMember(object, "aliases"); list && list->is_array()) {
        for (const auto& alias : *list) {
            if (!alias.is_string()) continue;
            const QString word = QString::fromStdString(alias.get<std::string>()).trimmed();
            if (!word.isEmpty()) aliases.append(word);
        }
    }
    return WordReplacementEntry{.tovakaId = *tovakaId, .displayWord = displayWord, .aliases = aliases};
}

}  // namespace

WordReplacements::WordReplacements(const Preferences& preferences, const AssetBundle& assets, TovakaIdMap& idMap)
    : preferences_(preferences), assets_(assets), idMap_(idMap) {}

// Returns a copy, so a caller's map stays as it is across a later invalidate().
QCoro::Task<QHash<int, WordReplacementEntry>> WordReplacements::byTovakaId() {
    if (!cache_) {
        // Objects may name their pictogram only by its ARASAAC id.
        co_await idMap_.ensureLoaded();
        cache_ = read();
    }
    co_return QHash<int, WordReplacementEntry>(*cache_);
}

void WordReplacements::invalidate() {
    cache_.reset();
    // The counter moves on at every call, even when nothing was cached, so watchers rebuild
    // anyway.
    ++changeCounter_;
}

QHash<int, WordReplacementEntry> WordReplacements::read() const {
    std::optional<nlohmann::ordered_json> list = cachedAppConfigArray(preferences_, "word_replacements");
    if (!list) list = assetJsonArray(assets_, assetKey());
    QHash<int, WordReplacementEntry> byId;
    // When neither source gives an array, the result is an empty map, not an error.
    if (!list) return byId;
    for (const auto& element : *list) {
        // A later object for the same own id wins.
        if (std::optional<WordReplacementEntry> entry = parseEntry(element, idMap_))
            byId.insert(entry->tovakaId, std::move(*entry));
    }
    return byId;
}

}  // namespace tovaka
