#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace tovaka {

class AssetBundle;

// One built-in animation: the own pictogram id it shows and its word as the list writes it (Hebrew).
struct AnimatedPictogram {
    int id = 0;
    QString word;

    friend bool operator==(const AnimatedPictogram&, const AnimatedPictogram&) = default;
};

// "assets/animations/<id>.webp"
QString animationAssetPath(int id);
// "assets/animations/posters/<id>.png": the still shown when the animation does not play.
QString animationPosterPath(int id);

// The list of built-in animations. Built once by the composition root.
class AnimatedPictogramSet {
public:
    static QString assetKey() { return QStringLiteral("assets/data/animated_pictograms.json"); }

    // The bundle must outlive the set.
    explicit AnimatedPictogramSet(const AssetBundle& assets);

    // The list in asset order. The first successful load is kept; any fault in the asset (missing, not JSON,
    // an element that is not an object, a key missing or of the wrong type) gives an empty list that is not
    // kept, so the next call reads again. Never fails.
    QCoro::Task<QList<AnimatedPictogram>> load();

private:
    static std::optional<QList<AnimatedPictogram>> read(const AssetBundle& assets);

    const AssetBundle& assets_;
    std::optional<QList<AnimatedPictogram>> pictograms_;
};

}  // namespace tovaka
