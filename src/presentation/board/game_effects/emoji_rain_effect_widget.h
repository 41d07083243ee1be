#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "domain/entities/tile_entity.h"
#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

class OffscreenTilePicture;

// One falling copy of the picture; times in ms, sizes in logical pixels, speeds in radians per ms.
struct DropSpec {
    // Fraction of (width − size).
    double x = 0;
    double size = 0;
    int delay = 0;
    int fallMs = 0;
    double swayAmp = 0;
    double swaySpeed = 0;
    double swayPhase = 0;
    double tiltAmp = 0;
    double tiltSpeed = 0;
    double tiltPhase = 0;
};

// Where a drop's picture is: its top-left corner and its turn about its centre.
struct DropPose {
    QPointF topLeft;
    double rotation = 0;
};

// 18 copies of the tapped tile's picture fall from above the board for 4000 ms, swaying and tilting, and fade
// out over the last 300 ms. No input.
class EmojiRainEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 4000;
    static constexpr int dropCount = 18;

    // Without a tile nothing falls, but the effect runs and ends as usual.
    EmojiRainEffectWidget(const GameEffectServices& services, const TileEntity* tile, std::function<void()> onFinished,
                          QWidget* parent = nullptr);
    ~EmojiRainEffectWidget() override;

    static std::vector<DropSpec> makeDrops(EffectRandom& random);
    static DropPose poseAt(const DropSpec& drop, double ms, QSizeF area);
    static double opacityAt(double ms);

    const std::vector<DropSpec>& drops() const { return drops_; }
    // The picture views, one per drop; empty without a picture service or a tile.
    int pictureCount() const { return static_cast<int>(pictures_.size()); }
    double elapsedMs() const;

protected:
    void start() override;
    void release() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DropSpec> drops_;
    std::vector<std::unique_ptr<OffscreenTilePicture>> pictures_;
    AnimationClock* clock_ = nullptr;
};

}  // namespace tovaka
