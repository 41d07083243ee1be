/*
 * Tosses a coin that lands on a side decided up front. The constructor turns that side into a
 * half-turn count whose parity fixes the face shown at rest. One 2800 ms clock drives everything:
 * each tick repaints and, from restMs on, reports the result once, and completion calls finish.
 * poseAt maps time to angle and lift through flight, bounce and rest. paintEvent draws a scrim,
 * then the face that cos(angle) shows through a perspective transform. The soft shadow is cached
 * and rebuilt only when the coin's size changes.
 */
#include "presentation/board/game_effects/coin_toss_effect_widget.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "core/localization/app_localizations.h"
#include "core/theme/game_effect_colors.h"
#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/tile_tap_dispatcher.h"

namespace tovaka {

namespace {

using std::numbers::pi;
// The flight and the bounce together end at 1600 ms, the same time as restMs.
constexpr double kFlightMs = 1300;
constexpr double kBounceMs = 300;

}  // namespace

CoinTossEffectWidget::CoinTossEffectWidget(const GameEffectServices& services, bool heads,
                                           std::function<void()> onResult, std::function<void()> onFinished,
                                           QWidget* parent)
    : GameEffectView(services, std::move(onFinished), false, parent), heads_(heads), onResult_(std::move(onResult)) {
    setObjectName(QStringLiteral("coinTossEffect"));
    // Even counts end with the front showing, which stands for heads.
    halfTurns_ = halfTurnsFor(heads_, random());
    clock_ = makeClock(durationMs);
    connect(clock_, &AnimationClock::ticked, this, &CoinTossEffectWidget::onTick);
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
}

int CoinTossEffectWidget::halfTurnsFor(bool heads, EffectRandom& random) {
    // Starts from a random count from 5 upward and moves it up by one when its parity doesn't
    // match the side. For example, 5 for heads becomes 6, and 6 for tails becomes 7.
    int n = 5 + random.below(3);
    const bool even = n % 2 == 0;
    if ((even && !heads) || (!even && heads)) ++n;
    return n;
}

CoinPose CoinTossEffectWidget::poseAt(double ms, int halfTurns, double side, double tossHeight) {
    // cos(n·pi) is 1 for even n and -1 for odd n, so the rest angle shows the side chosen by
    // halfTurnsFor.
    const double turned = halfTurns * pi;
    if (ms < kFlightMs) {
        const double e = std::max(ms, 0.0) / kFlightMs;
        // easeOutQuad slows the spin towards landing. The lift 4e(1-e) is 0 at both ends and
        // reaches tossHeight at e = 0.5, which is 650 ms in.
        return {turned * easing::easeOutQuad(e), -tossHeight * 4 * e * (1 - e)};
    }
    if (ms < kFlightMs + kBounceMs) {
        const double e = (ms - kFlightMs) / kBounceMs;
        // A small hop of 0.1 × coin size, for example 26 px at its 1450 ms peak for a 260 px coin.
        return {turned, -0.1 * side * 4 * e * (1 - e)};
    }
    return {turned, 0};
}

// At exactly edge-on (cos 0) the front is the face shown.
bool CoinTossEffectWidget::showsFront(double angle) { return std::cos(angle) >= 0; }

QTransform CoinTossEffectWidget::faceTransform(double angle, bool backFace) {
    // The cos(angle) term squashes the face vertically as it turns about the horizontal axis. The
    // 0.0012·sin term in the projective column makes the divisor depend on y, so one edge draws
    // wider than the other.
    const QTransform perspective(1, 0, 0, 0, std::cos(angle), 0.0012 * std::sin(angle), 0, 0, 1);
    if (!backFace) return perspective;
    // QTransform products apply left to right: the y-flip comes first, then the perspective's
    // negative y-scale undoes it, so the back face's text stays upright.
    return QTransform(1, 0, 0, -1, 0, 0) * perspective;
}

QString CoinTossEffectWidget::sideLabel(AppLanguage language, bool heads) {
    QString word = TileTapDispatcher::coinLabel(language, heads);
    while (word.endsWith(QLatin1Char('!'))) word.chop(1);
    return word;
}

// The coin is capped at 260 px: a shorter side of 500 gives 200, and one of 800 gives 260.
double CoinTossEffectWidget::coinSize(double windowShorterSide) { return std::min(0.4 * windowShorterSide, 260.0); }

double CoinTossEffectWidget::tossHeight(double windowShorterSide) { return 0.28 * windowShorterSide; }

double CoinTossEffectWidget::elapsedMs() const { return clock_->elapsedMs(); }

void CoinTossEffectWidget::start() { clock_->start(); }

void CoinTossEffectWidget::onTick() {
    update();
    // The first tick at or past 1600 ms reports the result. The flag keeps later ticks from
    // reporting it again.
    if (resultReported_ || elapsedMs() < restMs) return;
    resultReported_ = true;
    if (onResult_) onResult_();
}

void CoinTossEffectWidget::paintFace(QPainter& painter, double s, const QString& label) {
    const double r = s / 2;
    QPainterPath disc;
    disc.addEllipse(QPointF(0, 0), r, r);
    // shadowSide_ starts at -1, so the first paint always builds the shadow.
    if (shadowSide_ != s) {
        shadow_ = effect_painting::makeSoftShadow(
            disc, effect_painting::faded(effect_painting::argb(game_effect_colors::shadow), 0.3), 0.12 * s,
            devicePixelRatioF());
        shadowSide_ = s;
    }
    // The shadow is drawn before the disc and offset downwards by 6% of the coin size.
    effect_painting::drawSoftShadow(painter, shadow_, QPointF(0, 0.06 * s));
    // The gradient's centre is offset to the upper left, giving the gold a highlight there.
    QRadialGradient gradient(QPointF(-0.3 * r, -0.3 * r), r);
    gradient.setColorAt(0, effect_painting::argb(game_effect_colors::coinHighlight));
    gradient.setColorAt(0.6, effect_painting::argb(game_effect_colors::coinGold));
    gradient.setColorAt(1, effect_painting::argb(game_effect_colors::coinShade));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(disc);
    const double border = 0.055 * s;
    QPen pen(effect_painting::argb(game_effect_colors::coinRim), border);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred at r - border/2, so the rim stays inside the disc's edge.
    painter.drawEllipse(QPointF(0, 0), r - border / 2, r - border / 2);
    painter.setFont(effect_painting::textFont(s / 3, QFont::Bold));
    painter.setPen(effect_painting::argb(game_effect_colors::coinLabel));
    painter.drawText(QRectF(-r, -r, s, s), Qt::AlignCenter, label);
}

void CoinTossEffectWidget::paintEvent(QPaintEvent*) {
    const double ms = elapsedMs();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scrim is drawn on every frame, even after the coin has faded.
    painter.fillRect(rect(), effect_painting::faded(effect_painting::argb(game_effect_colors::scrim),
                                                    effect_painting::chanceScrimOpacity(ms, durationMs)));
    const double opacity = effect_painting::chanceContentOpacity(ms, durationMs);
    // Once the content opacity reaches 0, only the scrim is drawn.
    if (opacity <= 0) return;

    const double shorter = windowShorterSide();
    const double s = coinSize(shorter);
    // The bounce height scales with the coin size passed as side.
    const CoinPose pose = poseAt(ms, halfTurns_, s, tossHeight(shorter));
    const bool front = showsFront(pose.angle);
    const QTransform place = QTransform::fromTranslate(width() / 2.0, height() / 2.0 + pose.offsetY);
    painter.setOpacity(opacity);
    // The face transform works in coin coordinates and placing moves the result to the window
    // centre, lifted by offsetY.
    painter.setTransform(faceTransform(pose.angle, !front) * place);
    // The label follows the face now showing, not the result, so it changes during the flight.
    paintFace(painter, s, sideLabel(AppLocalizations::of(this).language(), front));
}

}  // namespace tovaka
