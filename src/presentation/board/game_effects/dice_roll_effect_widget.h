#pragma once

#include <QPointF>
#include <array>
#include <vector>

#include "presentation/board/game_effects/effect_painting.h"
#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

// How the die is drawn at one instant: scaled about its centre, then turned, then shifted.
struct DiePose {
    double rotation = 0;
    double scale = 1;
    QPointF offset;
    int face = 1;
};

// A die tumbles through 13 faces for 1100 ms, settles on the decided value by 1400 ms (when onResult runs, once)
// and fades out by 2600 ms over a light scrim. No input.
class DiceRollEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 2600;
    static constexpr int restMs = 1400;
    static constexpr int faceSteps = 13;
    using FaceSequence = std::array<int, faceSteps>;

    DiceRollEffectWidget(const GameEffectServices& services, int value, std::function<void()> onResult,
                         std::function<void()> onFinished, QWidget* parent = nullptr);

    // No two neighbours equal, the last is `value`, the one before it never is.
    static FaceSequence buildFaceSequence(int value, EffectRandom& random);
    static DiePose poseAt(double ms, double side, const FaceSequence& faces, int value);
    // min(0.4 · shorter side of the window, 260).
    static double dieSize(double windowShorterSide);
    // Pip centres in units of 0.24 · side from the die's centre; none for a face outside 1..6.
    static std::vector<QPointF> pipOffsets(int face);

    int resultValue() const { return value_; }
    const FaceSequence& faceSequence() const { return faces_; }
    bool resultReported() const { return resultReported_; }
    double elapsedMs() const;

protected:
    void start() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTick();

    int value_;
    std::function<void()> onResult_;
    FaceSequence faces_{};
    AnimationClock* clock_ = nullptr;
    bool resultReported_ = false;
    effect_painting::SoftShadow shadow_;
    double shadowSide_ = -1;
};

}  // namespace tovaka
