#pragma once

#include <QString>
#include <QTransform>

#include "domain/entities/enums.h"
#include "presentation/board/game_effects/effect_painting.h"
#include "presentation/board/game_effects/game_effect_view.h"

namespace tovaka {

// The coin at one instant: turned by `angle` about its horizontal axis, lifted by `offsetY` (negative is up).
struct CoinPose {
    double angle = 0;
    double offsetY = 0;
};

// A coin flies up turning over 5 to 8 half-turns, bounces, rests on the decided side by 1600 ms (when onResult
// runs, once) and fades out by 2800 ms over a light scrim. No input.
class CoinTossEffectWidget : public GameEffectView {
    Q_OBJECT
public:
    static constexpr int durationMs = 2800;
    static constexpr int restMs = 1600;

    CoinTossEffectWidget(const GameEffectServices& services, bool heads, std::function<void()> onResult,
                         std::function<void()> onFinished, QWidget* parent = nullptr);

    // 6 or 8 for heads, 5 or 7 for tails: the count decides the side facing the user at rest.
    static int halfTurnsFor(bool heads, EffectRandom& random);
    static CoinPose poseAt(double ms, int halfTurns, double side, double tossHeight);
    static bool showsFront(double angle);
    // Maps a point of a face, measured from the coin's centre, to the screen about that centre: the back face
    // is first flipped so that its text reads upright when seen from behind.
    static QTransform faceTransform(double angle, bool backFace);
    // The side's word without the exclamation mark of the spoken result.
    static QString sideLabel(AppLanguage language, bool heads);
    // min(0.4 · shorter side of the window, 260); the toss rises 0.28 · shorter side.
    static double coinSize(double windowShorterSide);
    static double tossHeight(double windowShorterSide);

    bool heads() const { return heads_; }
    int halfTurns() const { return halfTurns_; }
    bool resultReported() const { return resultReported_; }
    double elapsedMs() const;

protected:
    void start() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTick();
    void paintFace(QPainter& painter, double side, const QString& label);

    bool heads_;
    std::function<void()> onResult_;
    int halfTurns_ = 6;
    AnimationClock* clock_ = nullptr;
    bool resultReported_ = false;
    effect_painting::SoftShadow shadow_;
    double shadowSide_ = -1;
};

}  // namespace tovaka
