#include "data/services/animated_pictogram_set.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/util/json_parse.h"
#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// Optional keys are not used, but a value of the wrong type still marks the list as broken.
bool optionalHasType(const Json& object, const char* key, bool (Json::*isType)() const noexcept) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() || ((*found).*isType)();
}

std::optional<AnimatedPictogram> readEntry(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto id = element.find("id");
    const auto word = element.find("word");
    if (id == element.end() || !id->is_number()) return std::nullopt;
    if (word == element.end() || !word->is_string()) return std::nullopt;
    if (!optionalHasType(element, "hasAlpha", &Json::is_boolean) ||
        !optionalHasType(element, "bgColor", &Json::is_string) ||
        !optionalHasType(element, "durationMs", &Json::is_number))
        return std::nullopt;

    const double whole = std::trunc(id->get<double>());
    // An id that no int can hold is as broken as a non-number.
    if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return AnimatedPictogram{static_cast<int>(whole), QString::fromStdString(word->get<std::string>())};
}

}  // namespace

QString animationAssetPath(int id) {
    return QStringLiteral("assets/animations/") + QString::number(id) + QStringLiteral(".webp");
}

QString animationPosterPath(int id) {
    return QStringLiteral("assets/animations/posters/") + QString::number(id) + QStringLiteral(".png");
}

AnimatedPictogramSet::AnimatedPictogramSet(const AssetBundle& assets) : assets_(assets) {}

QCoro::Task<QList<AnimatedPictogram>> AnimatedPictogramSet::load() {
    if (!pictograms_) pictograms_ = read(assets_);
    // A copy: QCoro moves from an lvalue given to co_return, which would empty the member.
    co_return pictograms_ ? QList<AnimatedPictogram>(*pictograms_) : QList<AnimatedPictogram>();
}

std::optional<QList<AnimatedPictogram>> AnimatedPictogramSet::read(const AssetBundle& assets) {
    const std::optional<QString> text = assets.readText(assetKey());
    if (!text) return std::nullopt;
    const Json json = parseJsonOrDiscarded(text->toStdString());
    if (!json.is_array()) return std::nullopt;  // also a parse failure, which gives a discarded value
    QList<AnimatedPictogram> pictograms;
    pictograms.reserve(static_cast<qsizetype>(json.size()));
    for (const Json& element : json) {
        std::optional<AnimatedPictogram> pictogram = readEntry(element);
        if (!pictogram) return std::nullopt;
        pictograms.append(std::move(*pictogram));
    }
    return pictograms;
}

}  // namespace tovaka
