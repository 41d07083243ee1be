#pragma once

#include <QPointF>
#include <QSizeF>
#include <array>
#include <optional>
#include <vector>

#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

// One soap bubble; times in ms, sizes in logical pixels.
struct BubbleSpec {
    double radius = 0;
    int delay = 0;
    int riseMs = 0;
    double wobbleAmp = 0;
    // Radians per ms.
    double wobbleSpeed = 0;
    double wobblePhase = 0;
    // One horizontal position per pass, fractions of the width, used in turn.
    std::array<double, 4> lanes{};
    bool popped = false;
};

// A bubble popped at `atMs`, drawn as a ring and droplets for 250 ms.
struct PopSpec {
    QPointF center;
    double radius = 0;
    int atMs = 0;
};

// 14 bubbles rise again and again over the board for 7000 ms; a tap pops the nearest one it hits. Once all are
// popped the effect ends 400 ms later. Takes all pointer input.
class BubblePopEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 7000;
    static constexpr int tailMs = 400;
    static constexpr int popMs = 250;
    static constexpr int bubbleCount = 14;

    BubblePopEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                          QWidget* parent = nullptr);

    static std::vector<BubbleSpec> makeBubbles(EffectRandom& random);
    // Nothing before the bubble's delay.
    static std::optional<QPointF> centerAt(const BubbleSpec& bubble, double ms, QSizeF size);
    // The unpopped bubble whose centre is nearest to the point, within its radius + 12; the earlier on a tie.
    static std::optional<int> bubbleAt(const std::vector<BubbleSpec>& bubbles, double ms, QSizeF size, QPointF point);
    // The six droplets of a pop, l (0..1) through its 250 ms.
    static std::array<QPointF, 6> dropletCenters(const PopSpec& pop, double l);

    // A pointer down at the point (what a press on the layer does).
    void tapAt(QPointF point);

    const std::vector<BubbleSpec>& bubbles() const { return bubbles_; }
    const std::vector<PopSpec>& pops() const { return pops_; }
    // The main clock's time, to the nearest ms.
    int elapsedMs() const;
    // The drawing time: main clock plus the tail after the last pop.
    int drawingMs() const;
    bool tailRunning() const;

protected:
    void start() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<BubbleSpec> bubbles_;
    std::vector<PopSpec> pops_;
    QSizeF lastSize_;
    AnimationClock* clock_ = nullptr;
    AnimationClock* tail_ = nullptr;
};

}  // namespace tovaka
