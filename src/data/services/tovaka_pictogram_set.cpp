#include "data/services/tovaka_pictogram_set.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/util/json_parse.h"
#include "data/repositories/tovaka_id_map.h"
#include "platform/asset_bundle.h"

namespace tovaka {

TovakaPictogramSet::TovakaPictogramSet(const AssetBundle& assets, TovakaIdMap& idMap)
    : assets_(assets), idMap_(idMap) {}

QCoro::Task<QSet<int>> TovakaPictogramSet::load() {
    if (ids_) co_return QSet<int>(*ids_);
    co_await idMap_.ensureLoaded();
    if (!ids_) ids_ = read(assets_);
    // A copy: QCoro moves from an lvalue given to co_return, which would empty the member.
    co_return ids_ ? QSet<int>(*ids_) : QSet<int>();
}

std::optional<QSet<int>> TovakaPictogramSet::read(const AssetBundle& assets) {
    const std::optional<QString> text = assets.readText(assetKey());
    if (!text) return std::nullopt;
    const nlohmann::ordered_json json = parseJsonOrDiscarded(text->toStdString());
    if (!json.is_array()) return std::nullopt;  // also a parse failure, which gives a discarded value
    QSet<int> ids;
    ids.reserve(static_cast<qsizetype>(json.size()));
    for (const auto& element : json) {
        if (!element.is_number()) return std::nullopt;
        const double whole = std::trunc(element.get<double>());
        // An id that no int can hold is as broken as a non-number.
        if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            return std::nullopt;
        ids.insert(static_cast<int>(whole));
    }
    return ids;
}

}  // namespace tovaka
