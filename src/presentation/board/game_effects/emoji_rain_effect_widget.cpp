/*
 * Rains copies of a tile's picture: makeDrops draws each drop's size, timing, sway and tilt once,
 * and poseAt and opacityAt turn a moment of the clock into a place, a turn and a fade. The
 * constructor makes one offscreen picture per drop and repaints when any of them changes; the
 * clock's ticks repaint and its completion finishes the effect. paintEvent draws drop i with
 * picture i.
 */
#include "presentation/board/game_effects/emoji_rain_effect_widget.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "presentation/board/game_effects/animation_clock.h"
#include "presentation/board/game_effects/offscreen_tile_picture.h"

namespace tovaka {

namespace {
using std::numbers::pi;
}  // namespace

EmojiRainEffectWidget::EmojiRainEffectWidget(const GameEffectServices& services, const TileEntity* tile,
                                             std::function<void()> onFinished, QWidget* parent)
    : GameEffectView(services, std::move(onFinished), false, parent) {
    setObjectName(QStringLiteral("emojiRainEffect"));
    drops_ = makeDrops(random());
    // Without a tile or a picture service pictures_ stays empty and nothing is painted, but the
    // clock still runs to its end.
    if (tile && services.tilePicture) {
        for (const DropSpec& drop : drops_) {
            auto picture = std::make_unique<OffscreenTilePicture>(services.tilePicture(*tile),
                                                                  static_cast<int>(std::round(drop.size)));
            connect(picture.get(), &OffscreenTilePicture::changed, this, [this] { update(); });
            pictures_.push_back(std::move(picture));
        }
    }
    clock_ = makeClock(durationMs);
    connect(clock_, &AnimationClock::ticked, this, [this] { update(); });
    connect(clock_, &AnimationClock::completed, this, [this] { finish(); });
}

EmojiRainEffectWidget::~EmojiRainEffectWidget() = default;

std::vector<DropSpec> EmojiRainEffectWidget::makeDrops(EffectRandom& random) {
    std::vector<DropSpec> drops;
    drops.reserve(dropCount);
    for (int i = 0; i < dropCount; ++i) {
        DropSpec drop;
        drop.x = random.uniform(0.02, 0.92);
        drop.size = random.uniform(48, 72);
        // The latest drop starts at 1500 ms and falls for at most 2499 ms, so it is done before
        // 4000 ms.
        drop.delay = static_cast<int>(std::round(random.uniform(0, 1500)));
        drop.fallMs = 1900 + random.below(600);
        drop.swayAmp = random.uniform(10, 36);
        // Speeds are one full sway or tilt per period, in radians per ms.
        drop.swaySpeed = 2 * pi / random.uniform(900, 1800);
        drop.swayPhase = random.uniform(0, 2 * pi);
        drop.tiltAmp = random.uniform(0.15, 0.40);
        drop.tiltSpeed = 2 * pi / random.uniform(1200, 2400);
        drop.tiltPhase = random.uniform(0, 2 * pi);
        drops.push_back(drop);
    }
    return drops;
}

DropPose EmojiRainEffectWidget::poseAt(const DropSpec& drop, double ms, QSizeF area) {
    const double t = ms - drop.delay;
    // Before its delay t is negative and p clamps to 0, so the drop waits just above the top edge.
    const double p = std::clamp(t / drop.fallMs, 0.0, 1.0);
    // x spreads drops across width minus size, so before sway a drop never passes the right edge.
    const double left =
        drop.x * (area.width() - drop.size) + drop.swayAmp * std::sin(drop.swayPhase + drop.swaySpeed * t);
    // Runs from −size to height + size, so the drop enters and leaves fully. With size 60, height
    // 800 and p = 0.5, top = −60 + 0.5·920 = 400.
    const double top = -drop.size + p * (area.height() + 2 * drop.size);
    return {QPointF(left, top), drop.tiltAmp * std::sin(drop.tiltPhase + drop.tiltSpeed * t)};
}

double EmojiRainEffectWidget::opacityAt(double ms) {
    // 3700 is the last 300 ms of 4000; at 3850 the opacity is 0.5.
    if (ms < 3700) return 1.0;
    return std::clamp((durationMs - ms) / 300, 0.0, 1.0);
}

double EmojiRainEffectWidget::elapsedMs() const { return clock_->elapsedMs(); }

void EmojiRainEffectWidget::start() { clock_->start(); }

// Emptying pictures_ makes paintEvent return at once from here on.
void EmojiRainEffectWidget::release() { pictures_.clear(); }

void EmojiRainEffectWidget::paintEvent(QPaintEvent*) {
    if (pictures_.empty()) return;
    const double ms = elapsedMs();
    const double opacity = opacityAt(ms);
    if (opacity <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    painter.setOpacity(opacity);
    // Bounded by both lists, in case they differ in length.
    for (std::size_t i = 0; i < drops_.size() && i < pictures_.size(); ++i) {
        const DropSpec& drop = drops_[i];
        const DropPose pose = poseAt(drop, ms, size());
        const double half = drop.size / 2;
        painter.save();
        // The drop is turned about its centre, so the origin moves there first.
        painter.translate(pose.topLeft + QPointF(half, half));
        painter.rotate(pose.rotation * 180 / pi);
        pictures_[i]->paint(painter, QRectF(-half, -half, drop.size, drop.size));
        painter.restore();
    }
}

}  // namespace tovaka
