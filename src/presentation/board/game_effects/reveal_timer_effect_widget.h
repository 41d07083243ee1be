#pragma once

#include <QLineF>
#include <QPointF>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "domain/entities/tile_entity.h"
#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

class OffscreenTilePicture;
class RoundCloseButton;

// The values of one frame of the reveal timer.
struct RevealFrame {
    // Countdown progress, 0..1 over the first 10000 ms.
    double countdown = 0;
    // Reveal progress, 0..1 over 10000..11500 ms.
    double reveal = 0;
    // Everything fades over the last 300 ms.
    double opacity = 1;
    int secondsLeft = 10;
    // The window swells by up to 12 % during the reveal.
    double pop = 1;
    bool showsPill = true;
};

// The tapped tile's picture in a round window that opens clockwise from twelve o'clock over ten seconds while a
// ring fills and a pill counts down; then the window pops and golden rays flash; over after 11800 ms. The close
// button ends it at any time. Takes all pointer input.
class RevealTimerEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 11800;
    static constexpr int countdownMs = 10000;

    // Without a tile the window shows no picture, but it works and ends as usual.
    RevealTimerEffectWidget(const GameEffectServices& services, const TileEntity* tile,
                            std::function<void()> onFinished, QWidget* parent = nullptr);
    ~RevealTimerEffectWidget() override;

    static RevealFrame frameAt(double ms);
    // min(0.62 · shorter side of the window, 380).
    static double windowDiameter(double windowShorterSide);
    // The covered slice: start angle and clockwise sweep in radians from three o'clock (y down); nothing once the
    // sweep is 0.001 or less.
    static std::optional<std::pair<double, double>> irisSlice(double countdown);
    // The progress arc from twelve o'clock, clockwise, in radians.
    static double ringSweep(double countdown);
    // Western digits whatever the UI language.
    static QString pillText(int secondsLeft);
    // Ray i (0..11) about the window's centre, for a window of diameter c.
    static QLineF ray(int i, double c, double reveal);

    // The window's circle (unscaled) in the view's coordinates.
    QRectF windowRect() const;
    RoundCloseButton* closeButton() const { return close_; }
    double elapsedMs() const;

protected:
    void start() override;
    void release() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onTick();
    void layoutChildren();
    double pillSlotHeight(const RevealFrame& frame) const;

    std::unique_ptr<OffscreenTilePicture> picture_;
    RoundCloseButton* close_ = nullptr;
    AnimationClock* clock_ = nullptr;
    bool endPulseGiven_ = false;
    int lastSecond_ = -1;
};

}  // namespace tovaka
