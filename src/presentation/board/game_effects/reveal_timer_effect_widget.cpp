/*
 * Draws the reveal timer as a pure function of the clock's elapsed time. frameAt() turns
 * milliseconds into countdown, reveal, opacity, seconds and pop. paintEvent(), windowRect() and
 * layoutChildren() all read that same frame, so the button and the drawn window stay aligned. Each
 * clock tick runs onTick(), which gives haptics, places the button again and repaints. The clock's
 * completion and the close button both call finish(). The offscreen tile picture is dropped in
 * release().
 */
#include "presentation/board/game_effects/reveal_timer_effect_widget.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/theme/game_effect_colors.h"
#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/effect_painting.h"
#include "presentation/board/game_effects/offscreen_tile_picture.h"
#include "presentation/board/game_effects/round_close_button.h"

namespace tovaka {

namespace {

using std::numbers::pi;
constexpr double kRevealMs = 1500;
constexpr double kFadeFromMs = 11500;
constexpr double kPillFont = 32;
constexpr double kGapAbovePill = 16;
constexpr double kGapBelowPill = 12;
constexpr double kPillGap = 44;

QFont pillFont() { return effect_painting::textFont(kPillFont, QFont::Bold); }

double pillHeight() { return QFontMetricsF(pillFont()).height() + 12; }

double degrees(double radians) { return radians * 180 / pi; }

}  // namespace

RevealTimerEffectWidget::RevealTimerEffectWidget(const GameEffectServices& services, const TileEntity* tile,
                                                 std::function<void()> onFinished, QWidget* parent)
    : GameEffectView(services, std::move(onFinished), true, parent) {
    setObjectName(QStringLiteral("revealTimerEffect"));
    // The clock runs for durationMs. The fade begins at kFadeFromMs and lasts 300 ms, so opacity
    // reaches 0 exactly at 11800 ms, when completion finishes the effect.
    clock_ = makeClock(durationMs);
    connect(clock_, &AnimationClock::ticked, this, &RevealTimerEffectWidget::onTick);
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
    close_ = new RoundCloseButton(this);
    connect(close_, &QAbstractButton::clicked, this, [this] { finish(); });
    if (tile && services.tilePicture) {
        // The picture side is the window diameter minus a 12 % inset on each side, the same inset
        // paintEvent() draws it into. For a diameter of 380 this is round(380 − 91.2) = 289.
        const double c = windowDiameter(windowShorterSide());
        picture_ = std::make_unique<OffscreenTilePicture>(services.tilePicture(*tile),
                                                          static_cast<int>(std::round(c - 2 * 0.12 * c)));
        connect(picture_.get(), &OffscreenTilePicture::changed, this, [this] { update(); });
    }
}

RevealTimerEffectWidget::~RevealTimerEffectWidget() = default;

RevealFrame RevealTimerEffectWidget::frameAt(double ms) {
    RevealFrame frame;
    frame.countdown = std::clamp(ms / countdownMs, 0.0, 1.0);
    // The reveal starts only at countdownMs. At 10750 ms it is 750 / 1500 = 0.5.
    frame.reveal = ms < countdownMs ? 0.0 : std::clamp((ms - countdownMs) / kRevealMs, 0.0, 1.0);
    frame.opacity = ms < kFadeFromMs ? 1.0 : std::clamp(1 - (ms - kFadeFromMs) / 300, 0.0, 1.0);
    // The seconds are rounded up. At 0 ms and at 100 ms they show 10; at 9001 ms ceil(0.999) gives
    // 1. They show 0 only once the countdown is complete.
    frame.secondsLeft = std::clamp(static_cast<int>(std::ceil(10 - 10 * frame.countdown)), 0, 10);
    // The sine of the eased reveal lifts the scale above 1 and peaks at 1.12 when easeOut(reveal)
    // is 0.5.
    frame.pop = frame.reveal == 0 ? 1.0 : 1 + 0.12 * std::sin(pi * easing::easeOut(frame.reveal));
    // The pill disappears as soon as the reveal begins. This also changes the pill slot height,
    // and with it the window's vertical position.
    frame.showsPill = frame.reveal == 0;
    return frame;
}

double RevealTimerEffectWidget::windowDiameter(double windowShorterSide) {
    // A shorter side of 500 gives 310. From about 613 upward the diameter is capped at 380.
    return std::min(0.62 * windowShorterSide, 380.0);
}

std::optional<std::pair<double, double>> RevealTimerEffectWidget::irisSlice(double countdown) {
    // The covered slice shrinks as the countdown grows. At countdown 0.25 the sweep is 1.5π and
    // the start is 0.25·2π − π/2 = 0, so it covers three o'clock clockwise round to twelve.
    const double sweep = (1 - countdown) * 2 * pi;
    // The tiny threshold stops a sliver from being drawn at the very end of the countdown.
    if (sweep <= 0.001) return std::nullopt;
    return std::pair{countdown * 2 * pi - pi / 2, sweep};
}

QString RevealTimerEffectWidget::pillText(int secondsLeft) { return QString::number(secondsLeft); }

double RevealTimerEffectWidget::ringSweep(double countdown) { return countdown * 2 * pi; }

// There are twelve rays, 30° apart. At reveal 0 both ends sit at r + 4, so each ray has zero
// length. At full ease the rays run from r + 4 + 0.25r to r + 4 + 0.45r.
QLineF RevealTimerEffectWidget::ray(int i, double c, double reveal) {
    const double e = easing::easeOut(reveal);
    const double r = c / 2;
    const double angle = i * pi / 6;
    const QPointF direction(std::cos(angle), std::sin(angle));
    return {direction * (r + 4 + 0.25 * e * r), direction * (r + 4 + 0.45 * e * r)};
}

double RevealTimerEffectWidget::pillSlotHeight(const RevealFrame& frame) const {
    // During the countdown the slot is as tall as the pill; afterwards it is a fixed 44 gap. The
    // column height therefore changes when the reveal starts.
    return frame.showsPill ? pillHeight() : kPillGap;
}

QRectF RevealTimerEffectWidget::windowRect() const {
    const double c = windowDiameter(windowShorterSide());
    const RevealFrame frame = frameAt(elapsedMs());
    // The column is the circle, the gaps, the pill slot and the button, and it is centred
    // vertically in the view.
    const double column = c + kGapAbovePill + pillSlotHeight(frame) + kGapBelowPill + RoundCloseButton::diameter;
    return {(width() - c) / 2, (height() - column) / 2, c, c};
}

double RevealTimerEffectWidget::elapsedMs() const { return clock_->elapsedMs(); }

void RevealTimerEffectWidget::start() {
    // The button is placed before the clock starts, so it is already in position for the first
    // frame.
    layoutChildren();
    clock_->start();
}

void RevealTimerEffectWidget::release() { picture_.reset(); }

void RevealTimerEffectWidget::layoutChildren() {
    const RevealFrame frame = frameAt(elapsedMs());
    const QRectF window = windowRect();
    const double buttonTop = window.bottom() + kGapAbovePill + pillSlotHeight(frame) + kGapBelowPill;
    close_->setCircleCenter(QPointF(window.center().x(), buttonTop + RoundCloseButton::diameter / 2.0));
    close_->setOpacity(frame.opacity);
}

void RevealTimerEffectWidget::resizeEvent(QResizeEvent* event) {
    GameEffectView::resizeEvent(event);
    layoutChildren();
}

// Every press is accepted, so no tap falls through to the board beneath.
void RevealTimerEffectWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void RevealTimerEffectWidget::onTick() {
    const double ms = elapsedMs();
    if (ms < countdownMs) {
        // A click is given on each new whole second from 1 s onward, never at 0. Past countdownMs
        // a single medium pulse is given once.
        const int second = static_cast<int>(std::floor(ms / 1000));
        if (second != lastSecond_) {
            lastSecond_ = second;
            if (second > 0) haptic(HapticFeedback::selectionClick);
        }
    } else if (!endPulseGiven_) {
        endPulseGiven_ = true;
        haptic(HapticFeedback::mediumImpact);
    }
    layoutChildren();
    update();
}

void RevealTimerEffectWidget::paintEvent(QPaintEvent*) {
    const RevealFrame frame = frameAt(elapsedMs());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(),
                     effect_painting::faded(effect_painting::argb(game_effect_colors::scrim), 0.45 * frame.opacity));
    // Once the fade is complete only the transparent scrim has been drawn, and nothing else is
    // painted.
    if (frame.opacity <= 0) return;
    painter.setOpacity(frame.opacity);

    const QRectF window = windowRect();
    const double c = window.width();
    painter.save();
    painter.translate(window.center());
    // Scaling after translating to the window's centre makes the pop swell around that centre.
    painter.scale(frame.pop, frame.pop);
    const QRectF circle(-c / 2, -c / 2, c, c);
    {
        painter.save();
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        painter.fillRect(circle, effect_painting::argb(game_effect_colors::face));
        if (picture_) picture_->paint(painter, circle.adjusted(0.12 * c, 0.12 * c, -0.12 * c, -0.12 * c));
        if (const auto slice = irisSlice(frame.countdown)) {
            // The pie's radius is 0.75c, larger than the circle's 0.5c. Clipped to the circle, the
            // covered slice therefore reaches its edge everywhere.
            const double r = 0.75 * c;
            QPainterPath pie(QPointF(0, 0));
            // Qt's arc angles are degrees counter-clockwise from three o'clock. Negating the
            // clockwise, y-down radians converts them to that convention.
            pie.arcTo(QRectF(-r, -r, 2 * r, 2 * r), -degrees(slice->first), -degrees(slice->second));
            pie.closeSubpath();
            painter.fillPath(pie, effect_painting::argb(game_effect_colors::timerShade));
        }
        painter.restore();
    }
    const double w = 0.045 * c;
    if (frame.reveal == 0) {
        // The track is inset by the pen width. Its stroke's outer edge then lies at (c − w)/2 +
        // w/2 = c/2, on the circle's edge.
        const double d = c - w;
        const QRectF track(-d / 2, -d / 2, d, d);
        QPen pen(effect_painting::faded(effect_painting::argb(game_effect_colors::light), 0.55), w);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(track);
        const double sweep = ringSweep(frame.countdown);
        if (sweep > 0) {
            pen.setColor(effect_painting::argb(game_effect_colors::brandGreen));
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            QPainterPath arc;
            // The arc starts at 90° (twelve o'clock), and its negative span runs clockwise.
            arc.arcMoveTo(track, 90);
            arc.arcTo(track, 90, -degrees(sweep));
            painter.drawPath(arc);
        }
    } else {
        // The rays fade out as the reveal completes.
        QPen pen(effect_painting::faded(effect_painting::argb(game_effect_colors::sunYellow),
                                        std::clamp(1 - frame.reveal, 0.0, 1.0)),
                 0.6 * w);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        for (int i = 0; i < 12; ++i) painter.drawLine(ray(i, c, frame.reveal));
    }
    painter.restore();

    if (frame.showsPill) {
        const QString seconds = pillText(frame.secondsLeft);
        const QFont font = pillFont();
        const QFontMetricsF metrics(font);
        const double h = pillHeight();
        const double pillWidth = metrics.horizontalAdvance(seconds) + 44;
        // The pill is placed from the unscaled window rectangle, so the pop does not move it.
        const QRectF pill(window.center().x() - pillWidth / 2, window.bottom() + kGapAbovePill, pillWidth, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(effect_painting::argb(game_effect_colors::face));
        painter.drawRoundedRect(pill, h / 2, h / 2);
        painter.setFont(font);
        painter.setPen(effect_painting::argb(game_effect_colors::ink));
        painter.drawText(pill, Qt::AlignCenter, seconds);
    }
}

}  // namespace tovaka
