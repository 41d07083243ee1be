#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

enum class ConfettiCannon { left, right, center };

// One piece of confetti; times in seconds, angles in radians, sizes in logical pixels.
struct ConfettiSpec {
    ConfettiCannon cannon = ConfettiCannon::center;
    double delay = 0;
    double angleOffset = 0;
    // Launch strength in heights of the area.
    double speed = 0;
    double width = 0;
    double height = 0;
    QColor color;
    double spin = 0;
    double rotation0 = 0;
    double flipSpeed = 0;
    double flipPhase = 0;
    bool isStreamer = false;
};

// Where a piece is drawn: its centre and rotation.
struct ConfettiPose {
    QPointF center;
    double rotation = 0;
};

// 260 pieces shot from three cannons below the area, a second wave from the sides after 0.45 s, all fading out
// over the last 576 ms of 3200. No input, no sound.
class ConfettiEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 3200;

    ConfettiEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                         QWidget* parent = nullptr);

    static std::vector<ConfettiSpec> makePieces(EffectRandom& random);
    static QPointF cannonPosition(ConfettiCannon cannon, QSizeF area);
    // From straight up, positive towards the right.
    static double cannonAngle(ConfettiCannon cannon);
    static double opacityAt(double v);
    // At `seconds` after the start; nothing before the piece flies or once it fell 60 below the bottom.
    static std::optional<ConfettiPose> poseAt(const ConfettiSpec& piece, QSizeF area, double seconds);
    // A flake's drawn width t seconds into its flight: it seems to turn over.
    static double flakeWidth(const ConfettiSpec& piece, double t);
    // A streamer's outline about its centre, t seconds into its flight.
    static QPainterPath streamerPath(const ConfettiSpec& piece, double t);

    const std::vector<ConfettiSpec>& pieces() const { return pieces_; }
    double value() const;

protected:
    void start() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ConfettiSpec> pieces_;
    AnimationClock* clock_ = nullptr;
};

}  // namespace tovaka
