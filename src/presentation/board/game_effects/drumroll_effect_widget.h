#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <memory>
#include <vector>

#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

class AudioPlayer;

// One piece of the fanfare's burst: speed in shorter sides of the area, spin in radians per second.
struct BurstSpec {
    double angle = 0;
    double speed = 0;
    double size = 0;
    QColor color;
    double spin = 0;
};

// The fanfare at x (0..1 over its 1200 ms).
struct TadaFrame {
    // ease-out-cubic of x.
    double growth = 0;
    // The fade: 1, then down to 0 over the last 40 %.
    double opacity = 1;
    double glowRadius = 0;
    // The star's radius and turn.
    double starRadius = 0;
    double starRotation = 0;
};

// A drum beaten for 1800 ms to a drumroll sound, then a fanfare with a golden star and a burst of confetti;
// over after 3000 ms. The one effect with sounds, played on a player of its own. No input.
class DrumrollEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 3000;
    static constexpr double fanfareAt = 0.6;
    static constexpr int burstCount = 30;
    // The built-in sounds: "sounds/drumroll.mp3" and "sounds/tada.mp3".
    static QString drumrollSound();
    static QString tadaSound();

    DrumrollEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                         QWidget* parent = nullptr);
    ~DrumrollEffectWidget() override;

    static std::vector<BurstSpec> makeBurst(EffectRandom& random);
    // The vignette's darkness at the edges, x through the drumming (0..1) and s seconds since the start.
    static double vignetteStrength(double x, double s);
    // The drum's centre trembling about the middle of the area.
    static QPointF drumCenter(QPointF middle, double v);
    // side −1 is the left stick, +1 the right; they strike in turn twelve times a second.
    static bool stickDown(int side, double s);
    static QPointF stickGrip(QPointF drumCenter, double drumSize, int side);
    static QPointF stickTip(QPointF drumCenter, double drumSize, int side, bool down);
    static TadaFrame tadaAt(double x, double shorterSide);
    // A burst piece's centre and turn, x through the fanfare.
    static std::pair<QPointF, double> burstPieceAt(const BurstSpec& piece, QPointF middle, double shorterSide,
                                                   double x);
    // 16 corners, a point straight up, radius 1.
    static QPainterPath unitStar();

    const std::vector<BurstSpec>& burst() const { return burst_; }
    bool fanfarePlayed() const { return fanfarePlayed_; }
    AudioPlayer* player() const { return player_.get(); }
    double value() const;

protected:
    void start() override;
    void release() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTick(double v);
    void playSafe(const QString& soundKey);
    void paintDrumroll(QPainter& painter, double x, double v);
    void paintTada(QPainter& painter, double x);

    std::vector<BurstSpec> burst_;
    std::unique_ptr<AudioPlayer> player_;
    QPainterPath star_;
    AnimationClock* clock_ = nullptr;
    bool fanfarePlayed_ = false;
};

}  // namespace tovaka
