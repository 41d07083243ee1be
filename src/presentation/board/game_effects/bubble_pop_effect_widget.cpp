/*
 * Runs a tap-to-pop bubble game over the board. The constructor builds 14 random bubbles and two
 * clocks: a 7000 ms main clock and a 400 ms tail that only starts after the last pop. Each clock's
 * ticks repaint, and each clock's completion calls finish. Positions come from centerAt as a pure
 * function of time, so painting and hit testing work out the same place from the same ms without
 * stored motion. Taps are tested against main-clock time. Painting uses main plus tail time,
 * because the stopped main clock keeps its value and the tail then carries the animation on.
 */
#include "presentation/board/game_effects/bubble_pop_effect_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <numbers>

#include "core/theme/game_effect_colors.h"
#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/effect_painting.h"

namespace tovaka {

namespace {

using std::numbers::pi;

// QPainter arcs run counter-clockwise in 1/16 degrees; these angles run clockwise (towards +y) in radians.
void drawArc(QPainter& painter, double radius, double startRad, double sweepRad) {
    // The box is centred on the origin, so the painter must already be translated to the bubble's
    // centre, as paintEvent does.
    const QRectF box(-radius, -radius, 2 * radius, 2 * radius);
    // Negating turns the clockwise radians into Qt's counter-clockwise sixteenths of a degree. For
    // example, a start of -2.6 becomes about +2384 and a sweep of 0.7 becomes about -642.
    painter.drawArc(box, static_cast<int>(std::round(-startRad * 180 / pi * 16)),
                    static_cast<int>(std::round(-sweepRad * 180 / pi * 16)));
}

}  // namespace

BubblePopEffectWidget::BubblePopEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                                             QWidget* parent)
    : GameEffectView(services, std::move(onFinished), true, parent) {
    setObjectName(QStringLiteral("bubblePopEffect"));
    // The bubbles are drawn once from the effect's random source and stay fixed for the widget's
    // life; only their popped flags change.
    bubbles_ = makeBubbles(random());
    clock_ = makeClock(durationMs);
    // The tail clock stays idle unless tapAt sees every bubble popped.
    tail_ = makeClock(tailMs);
    connect(clock_, &AnimationClock::ticked, this, [this] { update(); });
    connect(tail_, &AnimationClock::ticked, this, [this] { update(); });
    // Whichever clock completes calls finish: the main clock at 7000 ms if bubbles remain, or the
    // tail 400 ms after the last pop, since the main clock is stopped then.
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
    connect(tail_, &AnimationClock::completed, this, [this] { finish(); });
}

std::vector<BubbleSpec> BubblePopEffectWidget::makeBubbles(EffectRandom& random) {
    std::vector<BubbleSpec> bubbles;
    bubbles.reserve(bubbleCount);
    for (int i = 0; i < bubbleCount; ++i) {
        BubbleSpec bubble;
        bubble.radius = random.uniform(36, 64);
        // The delay is rounded to whole ms, spreading first appearances over the first 2.5 s.
        bubble.delay = static_cast<int>(std::round(random.uniform(0, 2500)));
        bubble.riseMs = 2800 + random.below(2400);
        bubble.wobbleAmp = random.uniform(14, 36);
        // This is radians per ms: one full sideways sway takes 1500 to 3000 ms.
        bubble.wobbleSpeed = 2 * pi / random.uniform(1500, 3000);
        bubble.wobblePhase = random.uniform(0, 2 * pi);
        // Each pass of the bubble uses the next of these four lanes, as picked in centerAt.
        for (double& lane : bubble.lanes) lane = random.uniform(0.08, 0.92);
        bubbles.push_back(bubble);
    }
    return bubbles;
}

std::optional<QPointF> BubblePopEffectWidget::centerAt(const BubbleSpec& bubble, double ms, QSizeF size) {
    // t is the time since this bubble appeared. cycle counts its finished rises and phase is the
    // time into the current rise. For example, with delay 500, riseMs 3000 and ms 7000: t = 6500,
    // cycle 2, phase 500, lane 2.
    const double t = ms - bubble.delay;
    if (t < 0) return std::nullopt;
    const double cycle = std::floor(t / bubble.riseMs);
    const double phase = t - cycle * bubble.riseMs;
    const auto lane = static_cast<std::size_t>(static_cast<long long>(cycle) % 4);
    // The sway uses t rather than phase, so it runs on smoothly from one pass into the next while
    // the lane jumps.
    const double x =
        bubble.lanes[lane] * size.width() + bubble.wobbleAmp * std::sin(bubble.wobblePhase + t * bubble.wobbleSpeed);
    // y goes from height + radius at phase 0 to -radius at the end of the rise, so each pass
    // starts and ends fully outside the area.
    const double y = size.height() + bubble.radius - (phase / bubble.riseMs) * (size.height() + 2 * bubble.radius);
    return QPointF(x, y);
}

std::optional<int> BubblePopEffectWidget::bubbleAt(const std::vector<BubbleSpec>& bubbles, double ms, QSizeF size,
                                                   QPointF point) {
    std::optional<int> best;
    // This is only read once best holds a value.
    double bestDistance = 0;
    for (std::size_t i = 0; i < bubbles.size(); ++i) {
        const BubbleSpec& bubble = bubbles[i];
        if (bubble.popped) continue;
        const std::optional<QPointF> center = centerAt(bubble, ms, size);
        if (!center) continue;
        const double distance = QLineF(*center, point).length();
        // Taps up to 12 px outside the rim still count as hits.
        if (distance > bubble.radius + 12) continue;
        // The strict comparison keeps the lower index when two distances are equal.
        if (!best || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

std::array<QPointF, 6> BubblePopEffectWidget::dropletCenters(const PopSpec& pop, double l) {
    std::array<QPointF, 6> centers;
    // Droplets start at the popped bubble's rim and move 42 px outwards over the pop's 250 ms.
    const double distance = pop.radius + 42 * l;
    // The pop time picks the ring's rotation, from 0 to 6.27 rad. For example, atMs 1000 gives
    // 372, so 3.72 rad, letting pops at different times scatter differently.
    const double turn = (pop.atMs % 628) / 100.0;
    for (int k = 0; k < 6; ++k) {
        // The six droplets sit 60 degrees apart.
        const double angle = k * pi / 3 + turn;
        centers[static_cast<std::size_t>(k)] =
            pop.center + QPointF(std::cos(angle) * distance, std::sin(angle) * distance);
    }
    return centers;
}

void BubblePopEffectWidget::tapAt(QPointF point) {
    // lastSize_ is empty until the first resize, so no hit test runs against a zero area.
    if (isFinished() || isDisposed() || lastSize_.isEmpty()) return;
    const int now = elapsedMs();
    // Pops older than 250 ms are only pruned here, on a tap; paintEvent skips any that remain.
    std::erase_if(pops_, [now](const PopSpec& pop) { return now - pop.atMs > popMs; });
    const std::optional<int> hit = bubbleAt(bubbles_, now, lastSize_, point);
    if (!hit) return;
    BubbleSpec& bubble = bubbles_[static_cast<std::size_t>(*hit)];
    bubble.popped = true;
    haptic(HapticFeedback::lightImpact);
    // bubbleAt only returns a bubble whose centerAt had a value at this same ms and size, so the
    // optional holds a centre.
    pops_.push_back(PopSpec{*centerAt(bubble, now, lastSize_), bubble.radius, now});
    update();
    // Once every bubble is popped, the main clock stops but keeps its time. The tail then adds its
    // own time in drawingMs, so the last pop still plays out before the tail's completion calls
    // finish.
    const bool allPopped = std::all_of(bubbles_.begin(), bubbles_.end(), [](const auto& b) { return b.popped; });
    if (allPopped) {
        clock_->stop();
        tail_->start();
    }
}

// Rounded to whole ms, because pop times and ages are kept as ints.
int BubblePopEffectWidget::elapsedMs() const { return static_cast<int>(std::round(clock_->elapsedMs())); }

int BubblePopEffectWidget::drawingMs() const {
    // For example, a main clock frozen at 5200 plus a tail at 150 draws at 5350.
    return static_cast<int>(std::round(clock_->elapsedMs() + tail_->elapsedMs()));
}

bool BubblePopEffectWidget::tailRunning() const { return tail_->isRunning(); }

void BubblePopEffectWidget::start() { clock_->start(); }

void BubblePopEffectWidget::resizeEvent(QResizeEvent* event) {
    GameEffectView::resizeEvent(event);
    // The size is remembered for tapAt, which hit tests against it whether or not a paint has run.
    lastSize_ = event->size();
}

void BubblePopEffectWidget::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted, hit or miss, so no pointer input passes through the layer.
    tapAt(event->position());
    event->accept();
}

void BubblePopEffectWidget::paintEvent(QPaintEvent*) {
    // Drawing time keeps advancing during the tail, while hit tests use main-clock time.
    const double ms = drawingMs();
    const QSizeF area = size();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    for (const BubbleSpec& bubble : bubbles_) {
        if (bubble.popped) continue;
        const std::optional<QPointF> center = centerAt(bubble, ms, area);
        if (!center) continue;
        const double r = bubble.radius;
        painter.save();
        painter.translate(*center);
        painter.setPen(Qt::NoPen);
        // A faint fill, then a rim stroke, both centred on the translated origin.
        painter.setBrush(effect_painting::faded(effect_painting::argb(game_effect_colors::light), 0.10));
        painter.drawEllipse(QPointF(), r, r);
        painter.setBrush(Qt::NoBrush);
        pen.setColor(effect_painting::argb(game_effect_colors::bubbleRim));
        // The rim scales with the radius but never drops below 1.2 px; a radius of 36 gives 1.26.
        pen.setWidthF(std::max(0.035 * r, 1.2));
        painter.setPen(pen);
        painter.drawEllipse(QPointF(), r, r);
        pen.setColor(effect_painting::argb(game_effect_colors::bubbleShine));
        pen.setWidthF(0.12 * r);
        painter.setPen(pen);
        // The shine arc sits upper left, since negative angles point towards -y.
        drawArc(painter, 0.68 * r, -2.6, 0.7);
        pen.setWidthF(0.1 * r);
        pen.setColor(effect_painting::faded(effect_painting::argb(game_effect_colors::bubblePinkTint), 0.22));
        painter.setPen(pen);
        // The two tint arcs lie on the lower half, at positive angles towards +y.
        drawArc(painter, 0.85 * r, 0.25, 0.85);
        pen.setColor(effect_painting::faded(effect_painting::argb(game_effect_colors::bubbleCyanTint), 0.22));
        painter.setPen(pen);
        drawArc(painter, 0.85 * r, 1.25, 0.7);
        painter.restore();
    }
    for (const PopSpec& pop : pops_) {
        // l is the pop's progress through its 250 ms. For example, ms 1300 with atMs 1200 gives
        // 0.4.
        const double l = (ms - pop.atMs) / popMs;
        if (l < 0 || l > 1) continue;
        pen.setWidthF(3);
        pen.setColor(effect_painting::faded(effect_painting::argb(game_effect_colors::light), 0.8 * (1 - l)));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The ring grows to 1.6 times the bubble's radius while its alpha fades from 0.8 to 0.
        const double ring = (1 + 0.6 * l) * pop.radius;
        painter.drawEllipse(pop.center, ring, ring);
        painter.setPen(Qt::NoPen);
        painter.setBrush(effect_painting::faded(effect_painting::argb(game_effect_colors::light), 0.9 * (1 - l)));
        // Droplets shrink from a radius of 3 px to 1.5 px.
        const double droplet = 3 * (1 - 0.5 * l);
        for (const QPointF& c : dropletCenters(pop, l)) painter.drawEllipse(c, droplet, droplet);
    }
}

}  // namespace tovaka
