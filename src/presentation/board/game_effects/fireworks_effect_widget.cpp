/*
 * Fires ten rockets over a dimmed screen: makeRockets draws each rocket's launch place, burst
 * height, colours and sparks once, and the paint code turns the clock into t seconds (0..5) and
 * asks phaseAt, ascentY and sparkAt where each part is. A rocket waits, rises as a streak, flashes
 * at its burst point and then throws streaks of sparks that sag, thin and fade. Spark offsets are
 * scaled by the window height, so bursts stay round in any shape of window.
 */
#include "presentation/board/game_effects/fireworks_effect_widget.h"

#include <QPainter>
#include <array>
#include <cmath>
#include <numbers>

#include "core/theme/game_effect_colors.h"
#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/effect_painting.h"

namespace tovaka {

namespace {

using std::numbers::pi;

// Launch times in seconds; the last three, from index kNormalRockets on, are the big finale
// rockets.
constexpr std::array<double, 10> kLaunches{0.0, 0.15, 0.7, 1.1, 1.5, 1.9, 2.3, 2.9, 3.0, 3.1};
constexpr int kNormalRockets = 7;

// Distance travelled with fading speed, approaching speed/2; at x = 1 it is about 0.43·speed.
double reach(double speed, double x) { return speed * (1 - std::exp(-2 * x)) / 2; }

}  // namespace

FireworksEffectWidget::FireworksEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                                             QWidget* parent)
    : GameEffectView(services, std::move(onFinished), false, parent) {
    setObjectName(QStringLiteral("fireworksEffect"));
    rockets_ = makeRockets(random());
    clock_ = makeClock(durationMs);
    connect(clock_, &AnimationClock::ticked, this, [this] { update(); });
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
}

std::vector<RocketSpec> FireworksEffectWidget::makeRockets(EffectRandom& random) {
    std::vector<RocketSpec> rockets;
    rockets.reserve(kLaunches.size());
    for (std::size_t i = 0; i < kLaunches.size(); ++i) {
        // Big rockets get 1.35 times the speed and more sparks.
        const bool big = i >= kNormalRockets;
        RocketSpec rocket;
        rocket.launch = kLaunches[i];
        rocket.scale = big ? 1.35 : 1.0;
        rocket.ascent = random.uniform(0.45, 0.65);
        rocket.x = random.uniform(0.1, 0.9);
        rocket.burstY = random.uniform(0.12, 0.42);
        rocket.color = effect_painting::argb(random.pick(game_effect_colors::fireworkHues));
        rocket.secondary = effect_painting::argb(random.pick(game_effect_colors::fireworkHues));
        // A second colour equal to the first becomes light, so each rocket shows two colours.
        if (rocket.secondary == rocket.color) rocket.secondary = effect_painting::argb(game_effect_colors::light);
        const int randomSparks = big ? 90 : 70;
        const int ringSparks = big ? 32 : 24;
        for (int s = 0; s < randomSparks; ++s) {
            SparkSpec spark;
            spark.angle = random.uniform(0, 2 * pi);
            spark.speed = random.uniform(0.35, 0.8) * rocket.scale;
            spark.life = random.uniform(1.1, 1.7);
            // 15 % light, then 30 % of the rest in the second colour (about 25.5 % overall), the
            // rest in the first.
            if (random.chance(0.15)) {
                spark.color = effect_painting::argb(game_effect_colors::light);
            } else if (random.chance(0.30)) {
                spark.color = rocket.secondary;
            } else {
                spark.color = rocket.color;
            }
            spark.twinkle = random.chance(0.35);
            rocket.sparks.push_back(spark);
        }
        for (int s = 0; s < ringSparks; ++s) {
            SparkSpec spark;
            // The ring sparks are evenly spaced, all at the same speed, so they keep a clean
            // circle.
            spark.angle = 2 * pi * s / ringSparks;
            spark.speed = 0.62 * rocket.scale;
            spark.life = random.uniform(1.0, 1.2);
            spark.color = rocket.secondary;
            spark.twinkle = false;
            rocket.sparks.push_back(spark);
        }
        rockets.push_back(std::move(rocket));
    }
    return rockets;
}

double FireworksEffectWidget::dimmingAt(double t) {
    // Ramps in over 0.3 s and out over the 0.4 s before t = 5, at most 0.35; at t = 0.15 or t =
    // 4.8 it is 0.175.
    const double k = std::clamp(t / 0.3, 0.0, 1.0) * std::clamp((5 - t) / 0.4, 0.0, 1.0);
    return k > 0 ? 0.35 * k : 0.0;
}

RocketPhase FireworksEffectWidget::phaseAt(const RocketSpec& rocket, double t) {
    const double d = t - rocket.launch;
    if (d < 0) return RocketPhase::waiting;
    // Burst has no end here; each spark ends itself once its life is over.
    return d < rocket.ascent ? RocketPhase::ascent : RocketPhase::burst;
}

double FireworksEffectWidget::ascentY(const RocketSpec& rocket, double height, double p) {
    // Starts at 1.02·height, just below the bottom edge, and eases up to burstY·height; the clamp
    // keeps the trail, at p − 0.14, pinned there at launch.
    return height * (1.02 + (rocket.burstY - 1.02) * easing::easeOut(std::clamp(p, 0.0, 1.0)));
}

std::optional<SparkStreak> FireworksEffectWidget::sparkAt(const SparkSpec& spark, QPointF burstCenter, double height,
                                                          double x) {
    // Outside its life a spark is not drawn.
    if (x < 0 || x >= spark.life) return std::nullopt;
    const double l = 1 - x / spark.life;
    // The tail trails the head by 0.08 s on the same path.
    const double xt = std::max(x - 0.08, 0.0);
    const double c = std::cos(spark.angle);
    const double s = std::sin(spark.angle);
    const double rh = reach(spark.speed, x);
    const double rt = reach(spark.speed, xt);
    SparkStreak streak;
    // The term 0.14·x²·height pulls the spark down as it flies.
    streak.head = QPointF(burstCenter.x() + c * rh * height, burstCenter.y() + s * rh * height + 0.14 * x * x * height);
    streak.tail =
        QPointF(burstCenter.x() + c * rt * height, burstCenter.y() + s * rt * height + 0.14 * xt * xt * height);
    // With l the life left: life 1.5 and x = 0.75 give l = 0.5, a width of 2 and an opacity of
    // 0.25.
    streak.width = 3 * l + 0.5;
    streak.opacity = l * l;
    // Twinkles only in the last 40 % of life, and only while the sine is above 0.2.
    if (spark.twinkle && x > 0.6 * spark.life) {
        const double twinkle = std::sin(37 * spark.angle + 60 * x);
        if (twinkle > 0.2) {
            streak.twinkleOpacity = twinkle * l;
            streak.twinkleRadius = 1.4 * l + 1.6;
        }
    }
    return streak;
}

double FireworksEffectWidget::value() const { return clock_->value(); }

void FireworksEffectWidget::start() { clock_->start(); }

void FireworksEffectWidget::paintEvent(QPaintEvent*) {
    const double t = 5 * clock_->value();
    const double w = width();
    const double h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double dim = dimmingAt(t);
    if (dim > 0)
        painter.fillRect(rect(), effect_painting::faded(effect_painting::argb(game_effect_colors::scrim), dim));

    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    for (const RocketSpec& rocket : rockets_) {
        const RocketPhase phase = phaseAt(rocket, t);
        if (phase == RocketPhase::waiting) continue;
        const double d = t - rocket.launch;
        const double cx = rocket.x * w;
        if (phase == RocketPhase::ascent) {
            const double p = d / rocket.ascent;
            const QPointF head(cx, ascentY(rocket, h, p));
            const QPointF tail(cx, ascentY(rocket, h, p - 0.14));
            pen.setWidthF(4);
            pen.setColor(effect_painting::faded(rocket.color, 0.6));
            painter.setPen(pen);
            painter.drawLine(tail, head);
            painter.setPen(Qt::NoPen);
            painter.setBrush(effect_painting::faded(rocket.color, 0.7));
            painter.drawEllipse(head, 6, 6);
            painter.setBrush(effect_painting::argb(game_effect_colors::light));
            painter.drawEllipse(head, 3, 3);
            continue;
        }
        const double x = d - rocket.ascent;
        const QPointF center(cx, rocket.burstY * h);
        // A flash for the first 0.15 s of the burst: the outer disc grows from 16 to 88 px and the
        // inner one from 12 to 51 px, both fading linearly.
        if (x < 0.15) {
            const double c = 1 - x / 0.15;
            painter.setPen(Qt::NoPen);
            painter.setBrush(effect_painting::faded(rocket.color, 0.5 * c));
            const double outer = 16 + 480 * x;
            painter.drawEllipse(center, outer, outer);
            painter.setBrush(effect_painting::faded(effect_painting::argb(game_effect_colors::light), 0.95 * c));
            const double inner = 12 + 260 * x;
            painter.drawEllipse(center, inner, inner);
        }
        for (const SparkSpec& spark : rocket.sparks) {
            const std::optional<SparkStreak> streak = sparkAt(spark, center, h, x);
            if (!streak) continue;
            pen.setWidthF(streak->width);
            pen.setColor(effect_painting::faded(spark.color, streak->opacity));
            painter.setPen(pen);
            painter.drawLine(streak->tail, streak->head);
            if (streak->twinkleOpacity > 0) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(
                    effect_painting::faded(effect_painting::argb(game_effect_colors::light), streak->twinkleOpacity));
                painter.drawEllipse(streak->head, streak->twinkleRadius, streak->twinkleRadius);
            }
        }
    }
}

}  // namespace tovaka
