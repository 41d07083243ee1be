/*
 * Rolls a die to a value decided up front. The constructor builds a sequence of faceSteps random
 * faces that ends on that value, and one clock drives it all: ticks repaint and, from restMs on,
 * report the result once, and completion calls finish. poseAt splits time into a 1100 ms tumble
 * that steps through the sequence every 90 ms, a settle up to restMs and a still rest. paintEvent
 * draws a scrim, then the die with a soft shadow cached per size and pips laid out by pipOffsets.
 */
#include "presentation/board/game_effects/dice_roll_effect_widget.h"

#include <QPainter>
#include <QPointer>
#include <cmath>
#include <numbers>

#include "core/theme/game_effect_colors.h"
#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/easing.h"

namespace tovaka {

namespace {

using std::numbers::pi;
// During the tumble the face changes every 90 ms, with the step clamped to the sequence's last
// entry.
constexpr double kTumbleMs = 1100;
constexpr double kStepMs = 90;
// Where the tumble leaves the die turned.
double endTumbleAngle() { return 0.55 * std::sin(14.0); }

int randomFace(EffectRandom& random) { return 1 + random.below(6); }

}  // namespace

DiceRollEffectWidget::DiceRollEffectWidget(const GameEffectServices& services, int value,
                                           std::function<void()> onResult, std::function<void()> onFinished,
                                           QWidget* parent)
    : GameEffectView(services, std::move(onFinished), false, parent), value_(value), onResult_(std::move(onResult)) {
    setObjectName(QStringLiteral("diceRollEffect"));
    faces_ = buildFaceSequence(value_, random());
    clock_ = makeClock(durationMs);
    connect(clock_, &AnimationClock::ticked, this, &DiceRollEffectWidget::onTick);
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
}

DiceRollEffectWidget::FaceSequence DiceRollEffectWidget::buildFaceSequence(int value, EffectRandom& random) {
    FaceSequence faces{};
    for (int i = 0; i < faceSteps; ++i) {
        int face = randomFace(random);
        while (i > 0 && face == faces[static_cast<std::size_t>(i - 1)]) face = randomFace(random);
        faces[static_cast<std::size_t>(i)] = face;
    }
    // Forcing the last face to the value can repeat the face before it, which the next step
    // corrects.
    faces[faceSteps - 1] = value;
    int& beforeLast = faces[faceSteps - 2];
    // The replacement must differ from both the value and the face before it, so no two neighbours
    // match. At most two of six faces are excluded, so at least four remain. This reads three
    // entries from the end, so it needs faceSteps of at least 3.
    if (beforeLast == value) {
        const int earlier = faces[faceSteps - 3];
        std::vector<int> allowed;
        for (int face = 1; face <= 6; ++face) {
            if (face != value && face != earlier) allowed.push_back(face);
        }
        beforeLast = allowed[static_cast<std::size_t>(random.below(static_cast<int>(allowed.size())))];
    }
    return faces;
}

DiePose DiceRollEffectWidget::poseAt(double ms, double side, const FaceSequence& faces, int value) {
    if (ms < kTumbleMs) {
        // g is the tumble's progress from 0 to 1. For example, ms 500 gives step floor(500 / 90) =
        // 5.
        const double g = std::max(ms, 0.0) / kTumbleMs;
        const int step = std::min(static_cast<int>(std::floor(std::max(ms, 0.0) / kStepMs)), faceSteps - 1);
        // The rotation swings with sin(14g). The scale sinks towards 0.9 while its wobble and the
        // sideways shake die out with (1 - g), reaching 0 at g = 1.
        return DiePose{
            .rotation = 0.55 * std::sin(14 * g),
            .scale = 1 - 0.1 * g + 0.08 * std::sin(22 * g) * (1 - g),
            .offset = QPointF(0.1 * side * std::sin(9 * g) * (1 - g), 0.14 * side * std::sin(13 * g) * (1 - g)),
            .face = faces[static_cast<std::size_t>(step)],
        };
    }
    if (ms < restMs) {
        // k is the settle's progress from the tumble's end to restMs.
        const double k = (ms - kTumbleMs) / (restMs - kTumbleMs);
        // The rotation eases from the tumble's end angle back to 0, and the scale goes from the
        // tumble's final 0.9 to 1 with an elastic curve.
        return DiePose{.rotation = endTumbleAngle() * (1 - easing::easeOutBack(k)),
                       .scale = 0.9 + 0.1 * easing::elasticOut(k),
                       .offset = QPointF(),
                       .face = value};
    }
    return DiePose{.rotation = 0, .scale = 1, .offset = QPointF(), .face = value};
}

// The die is capped at 260 px: a shorter side of 500 gives 200.
double DiceRollEffectWidget::dieSize(double windowShorterSide) { return std::min(0.4 * windowShorterSide, 260.0); }

// Pip positions are in units of 0.24 × die size from the centre. Faces outside 1 to 6 get no pips.
std::vector<QPointF> DiceRollEffectWidget::pipOffsets(int face) {
    switch (face) {
        case 1:
            return {{0, 0}};
        case 2:
            return {{-1, -1}, {1, 1}};
        case 3:
            return {{-1, -1}, {0, 0}, {1, 1}};
        case 4:
            return {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        case 5:
            return {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
        case 6:
            return {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
        default:
            return {};
    }
}

double DiceRollEffectWidget::elapsedMs() const { return clock_->elapsedMs(); }

void DiceRollEffectWidget::start() { clock_->start(); }

void DiceRollEffectWidget::onTick() {
    update();
    // The first tick at or past restMs reports the result, and the flag stops any repeat.
    if (resultReported_ || elapsedMs() < restMs) return;
    resultReported_ = true;
    if (onResult_) onResult_();
}

void DiceRollEffectWidget::paintEvent(QPaintEvent*) {
    const double ms = elapsedMs();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), effect_painting::faded(effect_painting::argb(game_effect_colors::scrim),
                                                    effect_painting::chanceScrimOpacity(ms, durationMs)));
    const double opacity = effect_painting::chanceContentOpacity(ms, durationMs);
    if (opacity <= 0) return;

    const double s = dieSize(windowShorterSide());
    const DiePose pose = poseAt(ms, s, faces_, value_);
    QPainterPath body;
    body.addRoundedRect(QRectF(-s / 2, -s / 2, s, s), 0.18 * s, 0.18 * s);
    // The shadow is rebuilt only when the die size changes; shadowSide_ starts unequal to any
    // size.
    if (shadowSide_ != s) {
        shadow_ = effect_painting::makeSoftShadow(
            body, effect_painting::faded(effect_painting::argb(game_effect_colors::shadow), 0.3), 0.12 * s,
            devicePixelRatioF());
        shadowSide_ = s;
    }
    painter.setOpacity(opacity);
    // Translating first, then rotating and scaling, makes the die turn and scale about its own
    // centre. The shadow is drawn inside the same transform, so it turns with the die.
    painter.translate(QPointF(width() / 2.0, height() / 2.0) + pose.offset);
    painter.rotate(pose.rotation * 180 / pi);
    painter.scale(pose.scale, pose.scale);
    effect_painting::drawSoftShadow(painter, shadow_, QPointF(0, 0.06 * s));
    painter.fillPath(body, effect_painting::argb(game_effect_colors::face));
    painter.setPen(Qt::NoPen);
    painter.setBrush(effect_painting::argb(game_effect_colors::dicePip));
    // For example, a 200 px die puts corner pips 48 px from the centre on each axis, each with a
    // radius of 18 px.
    for (const QPointF& pip : pipOffsets(pose.face)) painter.drawEllipse(pip * 0.24 * s, 0.09 * s, 0.09 * s);
}

}  // namespace tovaka
