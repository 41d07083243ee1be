/*
 * Name readers with fallbacks: a lenient word category reader, and exact readers for sync mode and
 * tile style that default on missing or unknown text.
 */
#include "domain/entities/enums.h"

namespace tovaka {

WordCategory parseWordCategory(const std::optional<QString>& name, WordCategory fallback) {
    if (!name) return fallback;
    const QString lower = name->toLower();
    if (lower == u"descriptor") return WordCategory::adjective;
    // Legacy names are checked first, case-insensitively: "Question" gives functionWord.
    if (lower == u"social" || lower == u"question" || lower == u"misc") return WordCategory::functionWord;
    for (const WordCategory value : allValues<WordCategory>()) {
        // Stored names are lowered too, so "FunctionWord" matches.
        if (storedName(value).toLower() == lower) return value;
    }
    return fallback;
}

BoardSyncMode boardSyncModeFromName(const std::optional<QString>& name) {
    return name ? enumFromName(*name, BoardSyncMode::synced) : BoardSyncMode::synced;
}

TileStyle tileStyleFromName(const std::optional<QString>& name) {
    return name ? enumFromName(*name, TileStyle::tovaka) : TileStyle::tovaka;
}

}  // namespace tovaka
