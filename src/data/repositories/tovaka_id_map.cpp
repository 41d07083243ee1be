#include "data/repositories/tovaka_id_map.h"

#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>
#include <string>

#include "core/util/json_int.h"
#include "core/util/json_parse.h"
#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

// Optional minus sign and decimal digits only, within int range.
std::optional<int> parseId(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

TovakaIdMap::TovakaIdMap(const AssetBundle& assets) : assets_(assets) {}

QCoro::Task<void> TovakaIdMap::ensureLoaded() {
    loadIfNeeded();
    co_return;
}

QCoro::Task<QHash<int, int>> TovakaIdMap::arasaacToTovaka() {
    loadIfNeeded();
    co_return maps_ ? maps_->arasaacToTovaka : QHash<int, int>();
}

std::optional<int> TovakaIdMap::tovakaForArasaac(int arasaacId) const {
    if (!maps_) return std::nullopt;
    const auto found = maps_->arasaacToTovaka.constFind(arasaacId);
    if (found == maps_->arasaacToTovaka.cend()) return std::nullopt;
    return *found;
}

std::optional<int> TovakaIdMap::arasaacForTovaka(int tovakaId) const {
    if (!maps_) return std::nullopt;
    const auto found = maps_->tovakaToArasaac.constFind(tovakaId);
    if (found == maps_->tovakaToArasaac.cend()) return std::nullopt;
    return *found;
}

bool TovakaIdMap::containsTovakaId(int tovakaId) const { return maps_ && maps_->tovakaToArasaac.contains(tovakaId); }

void TovakaIdMap::loadIfNeeded() {
    if (maps_) return;
    // Installed in one step, so readers see no map or a complete one.
    maps_ = read(assets_);
}

std::optional<TovakaIdMap::Maps> TovakaIdMap::read(const AssetBundle& assets) {
    // Failures are not reported here; the identifier repair logs a map it cannot use.
    const std::optional<QString> text = assets.readText(assetKey());
    if (!text) return std::nullopt;
    const nlohmann::ordered_json json = parseJsonOrDiscarded(text->toStdString());
    if (!json.is_object()) return std::nullopt;  // also a parse failure, which gives a discarded value

    Maps maps;
    maps.arasaacToTovaka.reserve(static_cast<qsizetype>(json.size()));
    maps.tovakaToArasaac.reserve(static_cast<qsizetype>(json.size()));
    for (const auto& member : json.items()) {
        const std::optional<int> arasaacId = parseId(member.key());
        const std::optional<int> tovakaId = jsonIntValue(member.value());
        if (!arasaacId || !tovakaId) continue;
        maps.arasaacToTovaka.insert(*arasaacId, *tovakaId);
        // When several ARASAAC ids share an own id, the one read last wins.
        maps.tovakaToArasaac.insert(*tovakaId, *arasaacId);
    }
    return maps;
}

}  // namespace tovaka
