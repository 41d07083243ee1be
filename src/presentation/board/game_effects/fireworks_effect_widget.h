#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

// One spark of a burst; speed in heights of the area, life in seconds.
struct SparkSpec {
    double angle = 0;
    double speed = 0;
    double life = 0;
    QColor color;
    bool twinkle = false;
};

// One rocket: launched at `launch` seconds, bursting `ascent` seconds later at (x · W, burstY · H).
struct RocketSpec {
    double launch = 0;
    double ascent = 0;
    double x = 0;
    double burstY = 0;
    QColor color;
    QColor secondary;
    double scale = 1;
    std::vector<SparkSpec> sparks;
};

// A spark's streak: a line from tail to head.
struct SparkStreak {
    QPointF tail;
    QPointF head;
    double width = 0;
    double opacity = 0;
    // The twinkle dot on the head: its opacity, 0 when not shown.
    double twinkleOpacity = 0;
    double twinkleRadius = 0;
};

enum class RocketPhase { waiting, ascent, burst };

// Ten rockets over a dimmed board in 5000 ms, the last three big. No input, no sound.
class FireworksEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 5000;

    FireworksEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                          QWidget* parent = nullptr);

    static std::vector<RocketSpec> makeRockets(EffectRandom& random);
    // The black veil's opacity at t seconds.
    static double dimmingAt(double t);
    static RocketPhase phaseAt(const RocketSpec& rocket, double t);
    // The y of the rising head at ascent progress p (clamped to 0..1).
    static double ascentY(const RocketSpec& rocket, double height, double p);
    // x seconds after the burst; nothing once the spark's life is over.
    static std::optional<SparkStreak> sparkAt(const SparkSpec& spark, QPointF burstCenter, double height, double x);

    const std::vector<RocketSpec>& rockets() const { return rockets_; }
    double value() const;

protected:
    void start() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<RocketSpec> rockets_;
    AnimationClock* clock_ = nullptr;
};

}  // namespace tovaka
