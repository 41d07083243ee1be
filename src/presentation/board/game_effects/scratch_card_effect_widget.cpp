/*
 * Runs the scratch card. Drags become strokes in card coordinates, and every point marks the
 * nearby grid cells as cleared. Once 85 % of the cells are cleared, the card is revealed and the
 * celebrate clock starts. The foil cover is rebuilt on each paint, with the strokes erased from
 * it. The idle clock is restarted by every scratched point and ends the effect when it completes.
 * The celebrate clock drives the cover's fade, the confetti burst and the final fade, then
 * finishes the effect.
 */
#include "presentation/board/game_effects/scratch_card_effect_widget.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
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
constexpr double kCardRadius = 24;
constexpr double kPictureMargin = 20;
constexpr double kButtonGap = 20;

// Floors a fractional cell position and clamps it to 0..13, so a point near or past the edge still
// maps to a border cell.
int clampCell(double value) { return std::clamp(static_cast<int>(std::floor(value)), 0, 13); }

// A four-pointed star of radius r: quadratic curves through the centre from point to point.
void drawStar(QPainter& painter, QPointF c, double r) {
    QPainterPath star(QPointF(c.x(), c.y() - r));
    star.quadTo(c, QPointF(c.x() + r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() + r));
    star.quadTo(c, QPointF(c.x() - r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() - r));
    star.closeSubpath();
    painter.drawPath(star);
}

}  // namespace

ScratchCardEffectWidget::ScratchCardEffectWidget(const GameEffectServices& services, const TileEntity* tile,
                                                 std::function<void()> onFinished, QWidget* parent)
    : GameEffectView(services, std::move(onFinished), true, parent) {
    setObjectName(QStringLiteral("scratchCardEffect"));
    // The confetti is drawn from the random source once, so every frame moves the same pieces.
    confetti_ = makeConfetti(random());
    idle_ = makeClock(idleMs);
    celebrate_ = makeClock(celebrateMs);
    // addPoint() restarts the idle clock, so its completion ends an effect that has seen no
    // scratching for idleMs.
    connect(idle_, &AnimationClock::completed, this, [this] { finish(); });
    connect(celebrate_, &AnimationClock::ticked, this, &ScratchCardEffectWidget::onCelebrateTick);
    connect(celebrate_, &AnimationClock::completed, this, [this] { finish(); });
    close_ = new RoundCloseButton(this);
    connect(close_, &QAbstractButton::clicked, this, [this] { finish(); });
    if (tile && services.tilePicture) {
        const int side = static_cast<int>(std::round(cardSide(windowShorterSide()) - 2 * kPictureMargin));
        picture_ = std::make_unique<OffscreenTilePicture>(services.tilePicture(*tile), side);
        connect(picture_.get(), &OffscreenTilePicture::changed, this, [this] { update(); });
    }
}

ScratchCardEffectWidget::~ScratchCardEffectWidget() = default;

std::vector<MiniConfettiSpec> ScratchCardEffectWidget::makeConfetti(EffectRandom& random) {
    std::vector<MiniConfettiSpec> pieces;
    pieces.reserve(confettiCount);
    for (int i = 0; i < confettiCount; ++i) {
        MiniConfettiSpec piece;
        // Each piece gets a direction in radians and a speed as a fraction of the card side. It
        // also gets a size in pixels and a spin with a random sign, scaled by burst progress.
        piece.angle = random.uniform(0, 2 * pi);
        piece.speed = random.uniform(0.35, 0.85);
        piece.size = random.uniform(7, 14);
        piece.spin = random.uniform(3, 8) * random.sign();
        piece.color = effect_painting::argb(random.pick(game_effect_colors::scratchCardHues));
        pieces.push_back(piece);
    }
    return pieces;
}

double ScratchCardEffectWidget::cardSide(double windowShorterSide) { return std::min(0.62 * windowShorterSide, 380.0); }

std::vector<int> ScratchCardEffectWidget::cellsReached(QPointF p, double side) {
    std::vector<int> cells;
    const double w = side / gridSize;
    const double h = side / gridSize;
    // A zero side gives no cells.
    if (w <= 0) return cells;
    // Only the block of cells within reach of the point is scanned, then each one is tested by
    // distance.
    const int firstColumn = clampCell((p.x() - reach) / w);
    const int lastColumn = clampCell((p.x() + reach) / w);
    const int firstRow = clampCell((p.y() - reach) / h);
    const int lastRow = clampCell((p.y() + reach) / h);
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int j = firstColumn; j <= lastColumn; ++j) {
            const QPointF center((j + 0.5) * w, (i + 0.5) * h);
            // A cell is reached when its centre lies within 0.35 cell widths plus the reach of the
            // point.
            if (QLineF(center, p).length() <= 0.35 * w + reach) cells.push_back(i * gridSize + j);
        }
    }
    return cells;
}

double ScratchCardEffectWidget::coverOpacityAt(bool revealed, double cv) {
    if (!revealed) return 1.0;
    // The cover fades out over the first 35 % of the celebration and is gone at cv 0.35.
    return 1 - easing::easeOut(std::clamp(cv / 0.35, 0.0, 1.0));
}

// The final fade covers the last 20 %; at cv 0.9 it is 0.5.
double ScratchCardEffectWidget::fadeAt(double cv) { return cv < 0.8 ? 0.0 : std::clamp((cv - 0.8) / 0.2, 0.0, 1.0); }

std::pair<QPointF, double> ScratchCardEffectWidget::sparkle(int i, QSizeF card) {
    // Fractional parts of growing multiples scatter the sparkles without randomness. Sparkle 0
    // sits at 13 % of the width and 29 % of the height, and the radii cycle through 4, 6 and 8.
    const QPointF center(effect_painting::fraction(0.37 * i + 0.13) * card.width(),
                         effect_painting::fraction(0.59 * i + 0.29) * card.height());
    static constexpr std::array<double, 3> radii{4, 6, 8};
    return {center, radii[static_cast<std::size_t>(i % 3)]};
}

std::optional<ScratchCardEffectWidget::BurstPose> ScratchCardEffectWidget::burstPieceAt(const MiniConfettiSpec& piece,
                                                                                        double side, double cv) {
    // The burst runs over the first 80 % of the celebration. Each piece moves out by speed·side·q
    // and drops by 0.35·side·q², while its opacity 1 − q falls. At speed 0.5, side 380 and q 0.5,
    // it has moved 95 out and 33.25 down.
    const double q = std::clamp(cv / 0.8, 0.0, 1.0);
    if (q <= 0) return std::nullopt;
    const QPointF center = QPointF(side / 2, side / 2) +
                           QPointF(std::cos(piece.angle), std::sin(piece.angle)) * piece.speed * side * q +
                           QPointF(0, 0.35 * side * q * q);
    return BurstPose{center, piece.angle + piece.spin * q, 1 - q};
}

void ScratchCardEffectWidget::addPoint(QPointF point, bool newStroke) {
    // Points are ignored once the card is revealed or the effect has ended.
    if (revealed_ || isDisposed() || isFinished()) return;
    idle_->start();
    // A new stroke gives a light haptic tap.
    if (newStroke || strokes_.empty()) {
        strokes_.push_back({point});
        haptic(HapticFeedback::lightImpact);
    } else {
        strokes_.back().push_back(point);
    }
    for (const int cell : cellsReached(point, cardRect().width())) {
        // Cells that are already cleared are skipped, so the count holds distinct cells.
        if (cleared_[static_cast<std::size_t>(cell)]) continue;
        cleared_[static_cast<std::size_t>(cell)] = true;
        ++clearedCount_;
    }
    // Integer arithmetic checks the 85 % threshold without floating-point rounding.
    if (clearedCount_ * 100 >= cellCount * 85) {
        revealed_ = true;
        haptic(HapticFeedback::mediumImpact);
        celebrate_->start();
    }
    update();
}

QRectF ScratchCardEffectWidget::cardRect() const {
    const double c = cardSide(windowShorterSide());
    // The card and the button below it form one column, centred vertically.
    const double column = c + kButtonGap + RoundCloseButton::diameter;
    return {(width() - c) / 2, (height() - column) / 2, c, c};
}

double ScratchCardEffectWidget::idleElapsedMs() const { return idle_->elapsedMs(); }

double ScratchCardEffectWidget::celebrateValue() const { return celebrate_->value(); }

void ScratchCardEffectWidget::start() {
    layoutChildren();
    idle_->start();
}

void ScratchCardEffectWidget::release() { picture_.reset(); }

void ScratchCardEffectWidget::layoutChildren() {
    const QRectF card = cardRect();
    close_->setCircleCenter(QPointF(card.center().x(), card.bottom() + kButtonGap + RoundCloseButton::diameter / 2.0));
    // The button fades together with the card in the final fade.
    close_->setOpacity(1 - fadeAt(celebrate_->value()));
}

void ScratchCardEffectWidget::resizeEvent(QResizeEvent* event) {
    GameEffectView::resizeEvent(event);
    layoutChildren();
}

void ScratchCardEffectWidget::onCelebrateTick() {
    close_->setOpacity(1 - fadeAt(celebrate_->value()));
    update();
}

void ScratchCardEffectWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    dragging_ = false;
    pressAt_.reset();
    // Only a left-button press inside the card arms scratching, and the press point is stored
    // relative to the card.
    if (event->button() == Qt::LeftButton && cardRect().contains(event->position()))
        pressAt_ = event->position() - cardRect().topLeft();
}

void ScratchCardEffectWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!pressAt_) return;
    const QPointF at = event->position() - cardRect().topLeft();
    if (!dragging_) {
        const QPointF moved = at - *pressAt_;
        // Nothing is scratched until the pointer has moved the platform's drag distance. Plain
        // taps therefore leave no mark. After that, the stroke starts at the press point.
        if (moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) return;
        dragging_ = true;
        addPoint(*pressAt_, true);
    }
    addPoint(at, false);
}

void ScratchCardEffectWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    pressAt_.reset();
    dragging_ = false;
}

QImage ScratchCardEffectWidget::renderCover(double side, double devicePixelRatio) const {
    const double a = coverOpacityAt(revealed_, celebrate_->value());
    // The ratio is kept at 1 or more.
    const double dpr = std::max(devicePixelRatio, 1.0);
    QImage cover(QSizeF(side * dpr, side * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    cover.setDevicePixelRatio(dpr);
    cover.fill(Qt::transparent);
    // A fully faded cover is returned transparent, without drawing.
    if (a <= 0) return cover;
    QPainter p(&cover);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient silver(QPointF(0, 0), QPointF(side, side));
    silver.setColorAt(0, effect_painting::faded(effect_painting::argb(game_effect_colors::foilEdge), a));
    silver.setColorAt(0.5, effect_painting::faded(effect_painting::argb(game_effect_colors::foilShine), a));
    silver.setColorAt(1, effect_painting::faded(effect_painting::argb(game_effect_colors::foilShadow), a));
    p.fillRect(QRectF(0, 0, side, side), silver);
    p.setPen(Qt::NoPen);
    p.setBrush(effect_painting::faded(effect_painting::argb(game_effect_colors::light), 0.65 * a));
    for (int i = 0; i < 9; ++i) {
        const auto [center, radius] = sparkle(i, QSizeF(side, side));
        drawStar(p, center, radius);
    }
    // Clear mode erases the cover's pixels wherever the pen or brush paints, whatever the colour,
    // which lets the picture show through.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen scratch(effect_painting::argb(game_effect_colors::mask), 2 * reach, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
    for (const std::vector<QPointF>& stroke : strokes_) {
        // A stroke of a single point is drawn as a disc the width of the pen.
        if (stroke.size() == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(effect_painting::argb(game_effect_colors::mask));
            p.drawEllipse(stroke.front(), reach, reach);
        } else {
            p.setPen(scratch);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(stroke.data(), static_cast<int>(stroke.size()));
        }
    }
    return cover;
}

void ScratchCardEffectWidget::paintEvent(QPaintEvent*) {
    const double cv = celebrate_->value();
    const double fade = fadeAt(cv);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(),
                     effect_painting::faded(effect_painting::argb(game_effect_colors::scrim), 0.45 * (1 - fade)));
    const double opacity = 1 - fade;
    if (opacity <= 0) return;
    const QRectF card = cardRect();
    const double c = card.width();
    painter.setOpacity(opacity);
    painter.translate(card.topLeft());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, c, c), kCardRadius, kCardRadius);
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, c, c), effect_painting::argb(game_effect_colors::face));
    if (picture_) {
        picture_->paint(painter,
                        QRectF(kPictureMargin, kPictureMargin, c - 2 * kPictureMargin, c - 2 * kPictureMargin));
    }
    // The cover is rebuilt from all the strokes on every paint and drawn over the picture.
    painter.drawImage(QRectF(0, 0, c, c), renderCover(c, devicePixelRatioF()));
    if (revealed_) {
        painter.setPen(Qt::NoPen);
        // Confetti appears only after the reveal, clipped to the card's rounded shape.
        for (const MiniConfettiSpec& piece : confetti_) {
            const std::optional<BurstPose> pose = burstPieceAt(piece, c, cv);
            if (!pose) continue;
            painter.save();
            painter.translate(pose->center);
            painter.rotate(pose->rotation * 180 / pi);
            painter.setBrush(effect_painting::faded(piece.color, pose->opacity));
            // Each piece is a rectangle of its size by 0.6 of its size, centred on its pose.
            painter.drawRect(QRectF(-piece.size / 2, -0.3 * piece.size, piece.size, 0.6 * piece.size));
            painter.restore();
        }
    }
}

}  // namespace tovaka
