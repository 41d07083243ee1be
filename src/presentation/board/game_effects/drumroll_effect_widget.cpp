/*
 * Runs a drum effect in two stages on one animation clock whose value v drives every frame. Before
 * fanfareAt the drum trembles and two sticks strike in turn under a pulsing vignette; after it a
 * glow, a turning star and a confetti burst grow and fade. The constructor draws the burst from
 * the effect's random source and wires the clock's ticks to onTick and its completion to finish.
 * start creates the sound player, starts the clock and plays the drumroll, and onTick plays the
 * fanfare sound once v reaches fanfareAt. The static pose helpers take all their input as
 * arguments.
 */
#include "presentation/board/game_effects/drumroll_effect_widget.h"

#include <QPainter>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <numbers>

#include "core/theme/game_effect_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "platform/audio_player.h"
#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/effect_painting.h"

namespace tovaka {

namespace {

using std::numbers::pi;

}  // namespace

QString DrumrollEffectWidget::drumrollSound() { return QStringLiteral("sounds/drumroll.mp3"); }

QString DrumrollEffectWidget::tadaSound() { return QStringLiteral("sounds/tada.mp3"); }

DrumrollEffectWidget::DrumrollEffectWidget(const GameEffectServices& services, std::function<void()> onFinished,
                                           QWidget* parent)
    : GameEffectView(services, std::move(onFinished), false, parent), star_(unitStar()) {
    setObjectName(QStringLiteral("drumrollEffect"));
    // Drawn once here, so every frame of the fanfare moves the same pieces along the same paths.
    burst_ = makeBurst(random());
    clock_ = makeClock(durationMs);
    connect(clock_, &AnimationClock::ticked, this, &DrumrollEffectWidget::onTick);
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
}

// release() empties player_, so if it has already run, this call returns at once.
DrumrollEffectWidget::~DrumrollEffectWidget() { release(); }

std::vector<BurstSpec> DrumrollEffectWidget::makeBurst(EffectRandom& random) {
    std::vector<BurstSpec> burst;
    burst.reserve(burstCount);
    for (int i = 0; i < burstCount; ++i) {
        BurstSpec piece;
        piece.angle = random.uniform(0, 2 * pi);
        piece.speed = random.uniform(0.5, 1.1);
        piece.size = random.uniform(6, 14);
        piece.color = effect_painting::argb(random.pick(game_effect_colors::drumrollHues));
        // Spin of 3 to 9 radians per second, turning either way.
        piece.spin = random.uniform(3, 9) * random.sign();
        burst.push_back(piece);
    }
    return burst;
}

double DrumrollEffectWidget::vignetteStrength(double x, double s) {
    // The base 0.08 grows by up to 0.14·x with a pulse of four beats a second, and the whole ramps
    // in over the first 15 % of x. For x = 0.5 and s = 0.5 the sine is 0, so 0.08 + 0.14·0.5·0.5 =
    // 0.115 at full ramp; at x = 0.075 the same sum is halved.
    return (0.08 + 0.14 * x * (0.5 + 0.5 * std::sin(2 * pi * 4 * s))) * std::min(x / 0.15, 1.0);
}

QPointF DrumrollEffectWidget::drumCenter(QPointF middle, double v) {
    const double s = 3 * v;
    // Only y moves: a sine of 55 radians per second whose amplitude grows from 0.6 px at v = 0 to
    // 1.5 px at v = 0.6, where the drumming ends.
    return middle + QPointF(0, std::sin(55 * s) * 1.5 * (v + 0.4));
}

bool DrumrollEffectWidget::stickDown(int side, double s) {
    // floor gives a double, so it is cast before taking the remainder. At s = 0.1, floor(1.2) = 1
    // is odd, so the left stick is down and the right one up.
    const bool odd = static_cast<long long>(std::floor(12 * s)) % 2 != 0;
    return side < 0 ? odd : !odd;
}

QPointF DrumrollEffectWidget::stickGrip(QPointF c, double drumSize, int side) {
    return c + QPointF(side * 0.75 * drumSize, -0.65 * drumSize);
}

QPointF DrumrollEffectWidget::stickTip(QPointF c, double drumSize, int side, bool down) {
    // A striking tip rests just above the head's centre line; a raised one sits out to the side
    // and about half a drum size above.
    if (down) return c + QPointF(side * 0.22 * drumSize, -0.032 * drumSize);
    return c + QPointF(side * 0.45 * drumSize, -0.55 * drumSize);
}

TadaFrame DrumrollEffectWidget::tadaAt(double x, double shorterSide) {
    TadaFrame frame;
    frame.growth = easing::easeOutCubic(std::clamp(x, 0.0, 1.0));
    // Full until x = 0.6, then linear to 0 at x = 1; at x = 0.8 it is (0.2)/0.4 = 0.5.
    frame.opacity = x < 0.6 ? 1.0 : std::clamp((1 - x) / 0.4, 0.0, 1.0);
    // The glow grows from 0.05 to 0.35 of the shorter side, the star from 0.04 to 0.22.
    frame.glowRadius = 0.05 * shorterSide + 0.3 * frame.growth * shorterSide;
    frame.starRadius = (0.04 + 0.18 * frame.growth) * shorterSide;
    frame.starRotation = 0.6 * x;
    return frame;
}

std::pair<QPointF, double> DrumrollEffectWidget::burstPieceAt(const BurstSpec& piece, QPointF middle,
                                                              double shorterSide, double x) {
    // st is the seconds since the fanfare began, since x spans 1200 ms.
    const double st = 1.2 * x;
    // The outward distance levels off towards speed·shorterSide/3; at st = 1.2, exp(−3.6) ≈ 0.027
    // leaves it at about 0.32·speed·shorterSide.
    const double distance = piece.speed * shorterSide * (1 - std::exp(-3 * st)) / 3;
    const QPointF at = middle + QPointF(std::cos(piece.angle) * distance,
                                        std::sin(piece.angle) * distance + 0.35 * shorterSide * st * st);
    return {at, piece.spin * st};
}

QPainterPath DrumrollEffectWidget::unitStar() {
    QPainterPath star;
    for (int i = 0; i < 16; ++i) {
        // Steps of π/8 starting at −π/2, which points up because y grows downward; even corners
        // lie on radius 1, odd ones on 0.42, giving eight points.
        const double angle = i * pi / 8 - pi / 2;
        const double r = i % 2 == 0 ? 1.0 : 0.42;
        const QPointF corner(std::cos(angle) * r, std::sin(angle) * r);
        if (i == 0) {
            star.moveTo(corner);
        } else {
            star.lineTo(corner);
        }
    }
    star.closeSubpath();
    return star;
}

double DrumrollEffectWidget::value() const { return clock_->value(); }

void DrumrollEffectWidget::start() {
    // The player is created before the first play, because playSafe does nothing without one.
    if (services().createSoundPlayer) player_ = services().createSoundPlayer();
    clock_->start();
    playSafe(drumrollSound());
}

void DrumrollEffectWidget::release() {
    if (!player_) return;
    // Going away silences the player, whatever it still plays.
    AudioPlayer* player = player_.release();
    player->stop();
    // A start still in progress may be waiting on the player's signals, so it goes with the event loop.
    player->deleteLater();
}

void DrumrollEffectWidget::onTick(double v) {
    update();
    // Ticks go on past fanfareAt, so the flag keeps the fanfare sound to a single play.
    if (v >= fanfareAt && !fanfarePlayed_) {
        fanfarePlayed_ = true;
        playSafe(tadaSound());
    }
}

void DrumrollEffectWidget::playSafe(const QString& soundKey) {
    // Without a player, or once the view is disposed, the effect stays silent.
    if (!player_ || isDisposed()) return;
    try {
        // A missing resolver, or a sound it cannot find, also leaves the effect silent.
        const std::optional<QString> file = services().soundFile ? services().soundFile(soundKey) : std::nullopt;
        if (!file) return;
        // Not awaited: a sound that fails to start or breaks off leaves the effect as it is.
        auto started = player_->play(*file);
        Q_UNUSED(started);
    } catch (...) {
        qCWarning(lcMedia).noquote()
            << QStringLiteral("[Effects] sound %1 not played; the effect goes on silently:").arg(soundKey)
            << describeError(std::current_exception());
    }
}

void DrumrollEffectWidget::paintEvent(QPaintEvent*) {
    const double v = clock_->value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each stage gets its own 0..1 progress: v = 0.3 paints the drumroll at x = 0.5, v = 0.8 the
    // fanfare at x = 0.5.
    if (v < fanfareAt) {
        paintDrumroll(painter, v / fanfareAt, v);
    } else {
        paintTada(painter, (v - fanfareAt) / (1 - fanfareAt));
    }
}

void DrumrollEffectWidget::paintDrumroll(QPainter& painter, double x, double v) {
    const double s = 3 * v;
    const double shorter = std::min(width(), height());
    const QPointF middle(width() / 2.0, height() / 2.0);
    const double k = vignetteStrength(x, s);
    // A gradient needs a radius above zero, so an empty area gets no vignette.
    if (k > 0 && shorter > 0) {
        QRadialGradient vignette(middle, shorter);
        vignette.setColorAt(0, Qt::transparent);
        // The inner 55 % of the radius stays clear, so only the edges darken.
        vignette.setColorAt(0.55, Qt::transparent);
        vignette.setColorAt(1, effect_painting::faded(effect_painting::argb(game_effect_colors::scrim), k));
        vignette.setSpread(QGradient::PadSpread);
        painter.fillRect(rect(), vignette);
    }
    // The drum's width is 0.34 of the shorter side; all of its parts are sized from it.
    const double S = 0.34 * shorter;
    const QPointF c = drumCenter(middle, v);
    const QColor red = effect_painting::argb(game_effect_colors::drumBody);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    // 0.42 · S high, centred 0.21 · S below the head's centre.
    painter.drawRect(QRectF(c.x() - S / 2, c.y(), S, 0.42 * S));
    // The bottom rim, the same ellipse as the head, 0.42·S lower.
    painter.drawEllipse(QPointF(c.x(), c.y() + 0.42 * S), S / 2, 0.16 * S);
    // The head is painted after the body so that it covers the body's top edge.
    painter.setBrush(effect_painting::argb(game_effect_colors::drumHead));
    painter.drawEllipse(c, S / 2, 0.16 * S);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(effect_painting::faded(effect_painting::argb(game_effect_colors::ink), 0.55), 3));
    painter.drawEllipse(c, S / 2, 0.16 * S);

    // The sticks come last so they lie over the drum.
    for (const int side : {-1, 1}) {
        const QPointF grip = stickGrip(c, S, side);
        const QPointF tip = stickTip(c, S, side, stickDown(side, s));
        QPen stick(effect_painting::argb(game_effect_colors::drumStick), 5);
        stick.setCapStyle(Qt::RoundCap);
        painter.setPen(stick);
        painter.drawLine(grip, tip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(effect_painting::argb(game_effect_colors::drumStickTip));
        painter.drawEllipse(tip, 5, 5);
    }
}

void DrumrollEffectWidget::paintTada(QPainter& painter, double x) {
    const double shorter = std::min(width(), height());
    const QPointF middle(width() / 2.0, height() / 2.0);
    const TadaFrame frame = tadaAt(x, shorter);
    painter.setPen(Qt::NoPen);
    // The glow fades to 35 % of the frame's opacity.
    painter.setBrush(
        effect_painting::faded(effect_painting::argb(game_effect_colors::sunYellow), 0.35 * frame.opacity));
    painter.drawEllipse(middle, frame.glowRadius, frame.glowRadius);

    painter.save();
    painter.translate(middle);
    painter.rotate(frame.starRotation * 180 / pi);
    // Scaling the unit star by starRadius sizes it without rebuilding the path.
    painter.scale(frame.starRadius, frame.starRadius);
    painter.setBrush(effect_painting::faded(effect_painting::argb(game_effect_colors::tadaStar), 0.9 * frame.opacity));
    painter.drawPath(star_);
    painter.restore();

    for (const BurstSpec& piece : burst_) {
        const auto [at, rotation] = burstPieceAt(piece, middle, shorter, x);
        painter.save();
        painter.translate(at);
        painter.rotate(rotation * 180 / pi);
        painter.setBrush(effect_painting::faded(piece.color, frame.opacity));
        // Each piece is a rectangle size wide and 0.6·size high, centred on its position and
        // turned by its spin.
        painter.drawRect(QRectF(-piece.size / 2, -0.3 * piece.size, piece.size, 0.6 * piece.size));
        painter.restore();
    }
}

}  // namespace tovaka
