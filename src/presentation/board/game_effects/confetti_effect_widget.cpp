/*
 * Fires confetti from three cannons below the area. makePieces builds 260 pieces once from five
 * groups, and one 3200 ms clock repaints on each tick and calls finish on completion. Each piece's
 * position and rotation are a closed-form function of seconds since start (3.2 × clock value), so
 * painting keeps no motion state between frames. paintEvent fades every piece together over the
 * last 18% of the run. Flakes are drawn as rectangles whose width pulses to look like turning
 * over, and streamers as wavy outlines.
 */
#include "presentation/board/game_effects/confetti_effect_widget.h"

#include <QPainter>
#include <array>
#include <cmath>
#include <numbers>

#include "core/theme/game_effect_colors.h"
#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/effect_painting.h"

namespace tovaka {

namespace {

using std::numbers::pi;

struct Group {
    ConfettiCannon cannon;
    int count;
    double delay;
};

constexpr std::array<Group, 5> kGroups{{
    {ConfettiCannon::left, 70, 0.0},
    {ConfettiCannon::right, 70, 0.0},
    {ConfettiCannon::center, 50, 0.0},
    {ConfettiCannon::left, 35, 0.45},
    {ConfettiCannon::right, 35, 0.45},
}};

}  // namespace

ConfettiEffectWidget::ConfettiEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                                           QWidget* parent)
    : GameEffectView(services, std::move(onFinished), false, parent) {
    setObjectName(QStringLiteral("confettiEffect"));
    pieces_ = makePieces(random());
    clock_ = makeClock(durationMs);
    connect(clock_, &AnimationClock::ticked, this, [this] { update(); });
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
}

std::vector<ConfettiSpec> ConfettiEffectWidget::makePieces(EffectRandom& random) {
    std::vector<ConfettiSpec> pieces;
    pieces.reserve(260);
    for (const Group& group : kGroups) {
        for (int i = 0; i < group.count; ++i) {
            ConfettiSpec piece;
            piece.cannon = group.cannon;
            // Each piece gets up to 0.08 s of jitter so a group doesn't leave as one block.
            piece.delay = group.delay + random.uniform(0, 0.08);
            piece.angleOffset = random.uniform(-0.5, 0.5);
            piece.speed = random.uniform(1.8, 3.2);
            // About 18% of pieces are long, narrow streamers; the rest are flakes.
            piece.isStreamer = random.chance(0.18);
            if (piece.isStreamer) {
                piece.width = random.uniform(6, 10);
                piece.height = random.uniform(22, 42);
            } else {
                piece.width = random.uniform(8, 18);
                piece.height = random.uniform(5, 11);
            }
            piece.color = effect_painting::argb(random.pick(game_effect_colors::confettiHues));
            // Spin is 3 to 12 rad/s, in either direction.
            piece.spin = random.uniform(3, 12) * random.sign();
            piece.rotation0 = random.uniform(0, 2 * pi);
            piece.flipSpeed = random.uniform(7, 17);
            piece.flipPhase = random.uniform(0, 2 * pi);
            pieces.push_back(piece);
        }
    }
    return pieces;
}

QPointF ConfettiEffectWidget::cannonPosition(ConfettiCannon cannon, QSizeF area) {
    switch (cannon) {
        case ConfettiCannon::left:
            // The side cannons sit 10 px outside the bottom corners.
            return {-10, area.height() + 10};
        case ConfettiCannon::right:
            return {area.width() + 10, area.height() + 10};
        case ConfettiCannon::center:
            // center falls through to the return below, so any other value also fires from the
            // bottom middle.
            break;
    }
    return {area.width() / 2, area.height() + 10};
}

double ConfettiEffectWidget::cannonAngle(ConfettiCannon cannon) {
    switch (cannon) {
        case ConfettiCannon::left:
            // Tilts 0.55 rad from vertical towards the middle: the left cannon aims right and the
            // right cannon aims left.
            return 0.55;
        case ConfettiCannon::right:
            return -0.55;
        case ConfettiCannon::center:
            break;
    }
    return 0;
}

// Opacity stays full until v = 0.82, then falls linearly to 0 at 1. For example, v = 0.91 gives
// 0.5, and the fade spans 0.18 × 3200 = 576 ms.
double ConfettiEffectWidget::opacityAt(double v) { return v < 0.82 ? 1.0 : std::clamp((1 - v) / 0.18, 0.0, 1.0); }

std::optional<ConfettiPose> ConfettiEffectWidget::poseAt(const ConfettiSpec& piece, QSizeF area, double seconds) {
    const double t = seconds - piece.delay;
    if (t <= 0) return std::nullopt;
    const double h = area.height();
    const double theta = cannonAngle(piece.cannon) + piece.angleOffset;
    // The distance along the launch direction grows towards speed·h/1.4 as if slowed by drag. For
    // example, speed 2.8, h 1000 and t = 1 s give about 1507 px.
    const double d = piece.speed * h * (1 - std::exp(-1.4 * t)) / 1.4;
    const QPointF cannon = cannonPosition(piece.cannon, area);
    const double x = cannon.x() + std::sin(theta) * d;
    // Gravity pulls down by 0.4125·h·t², which is 412.5 px at t = 1 s for h 1000, until the fall
    // overtakes the launch.
    const double y = cannon.y() - std::cos(theta) * d + 0.75 * 0.55 * h * t * t;
    // Pieces well below the bottom are dropped so they aren't drawn.
    if (y > h + 60) return std::nullopt;
    return ConfettiPose{QPointF(x, y), piece.rotation0 + piece.spin * t};
}

double ConfettiEffectWidget::flakeWidth(const ConfettiSpec& piece, double t) {
    // |sin| swings the width between 25% and 100% of the piece's width.
    return piece.width * (0.25 + 0.75 * std::abs(std::sin(piece.flipSpeed * t + piece.flipPhase)));
}

QPainterPath ConfettiEffectWidget::streamerPath(const ConfettiSpec& piece, double t) {
    const double w = piece.width;
    const double h = piece.height;
    // Both long sides bend by the same wave, up to 0.35 × height, so the streamer keeps its width
    // as it ripples.
    const double wave = std::sin(piece.flipPhase + 5 * t) * 0.35 * h;
    // The outline runs down the curved left side, across the bottom, back up the curved right side
    // and closes along the top.
    QPainterPath path(QPointF(-w / 2, -h / 2));
    path.quadTo(QPointF(wave, 0), QPointF(-w / 2, h / 2));
    path.lineTo(w / 2, h / 2);
    path.quadTo(QPointF(wave + w, 0), QPointF(w / 2, -h / 2));
    path.closeSubpath();
    return path;
}

double ConfettiEffectWidget::value() const { return clock_->value(); }

void ConfettiEffectWidget::start() { clock_->start(); }

void ConfettiEffectWidget::paintEvent(QPaintEvent*) {
    const double v = clock_->value();
    const double alpha = opacityAt(v);
    // Nothing is drawn once the fade reaches zero.
    if (alpha <= 0) return;
    // The clock's 0 to 1 becomes 0 to 3.2 s, matching durationMs.
    const double seconds = 3.2 * v;
    const QSizeF area = size();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const ConfettiSpec& piece : pieces_) {
        const std::optional<ConfettiPose> pose = poseAt(piece, area, seconds);
        if (!pose) continue;
        // This is the same flight time poseAt used, for the flip and wave.
        const double t = seconds - piece.delay;
        painter.save();
        painter.translate(pose->center);
        // Converted from radians to QPainter's degrees.
        painter.rotate(pose->rotation * 180 / pi);
        // The shared fade scales each piece's own colour.
        painter.setBrush(effect_painting::faded(piece.color, alpha));
        if (piece.isStreamer) {
            painter.drawPath(streamerPath(piece, t));
        } else {
            const double w = flakeWidth(piece, t);
            painter.drawRect(QRectF(-w / 2, -piece.height / 2, w, piece.height));
        }
        painter.restore();
    }
}

}  // namespace tovaka
