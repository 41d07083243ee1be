/*
 * Shows the dynamic row as a rounded strip of word tiles that scrolls sideways over the board.
 * setConfig takes tiles and colours; layoutTiles fits a set number of equal cells into the width,
 * shifts them by a scroll offset mirrored into the DynamicRowNotifier it is given, and builds each
 * tile view the first time it comes into view. Drags, on the band or starting on a tile, and wheel
 * turns move the offset; a drag cancels the tile's tap. Edge fades mark the side with more tiles,
 * and a frame on top rounds the corners.
 */
#include "presentation/board/dynamic_row_band_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

namespace {

// Alpha of the fallback band fill, out of 255, laid over the light palette's primary colour.
constexpr int defaultBandAlpha = 48;
// Pen width in pixels of the border drawn in high-contrast mode.
constexpr double highContrastBorder = 1.5;

// The catalogue has no entry for it yet; English until it has.

}  // namespace

// Lies over the tiles and fades: rounds the box's corners off in the background colour (children are not clipped
// to a rounded shape) and draws the high-contrast border.
class DynamicRowBandView::Frame : public QWidget {
public:
    explicit Frame(DynamicRowBandView* band) : QWidget(band), band_(band) {
        setObjectName(QStringLiteral("dynamicRowBandFrame"));
        // The frame lies above the tiles, so it must let presses through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        QPainterPath outside;
        outside.addRect(box);
        QPainterPath rounded;
        rounded.addRoundedRect(box, cornerRadius, cornerRadius);
        // Painting only the corners outside the rounded path, in the board background, hides the
        // square corners of the tiles underneath.
        painter.fillPath(outside.subtracted(rounded), band_->config().backgroundColor);
        const AppPalette& colors = AppPaletteContext::colors(band_);
        if (colors.isHighContrast) {
            // Insetting by half the pen width keeps the whole stroke inside the widget, and
            // shrinking the radius by the same amount keeps the curve concentric.
            const double half = highContrastBorder / 2;
            painter.setPen(QPen(colors.divider, highContrastBorder));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
        }
    }

private:
    DynamicRowBandView* band_;
};

DynamicRowBandView::DynamicRowBandView(DynamicRowNotifier& state, std::shared_ptr<const WordTileStyle> style,
                                       QWidget* parent)
    : QWidget(parent),
      state_(state),
      style_(std::move(style)),
      leftFade_(new EdgeFade(EdgeFadeDirection::left, Qt::transparent, this)),
      rightFade_(new EdgeFade(EdgeFadeDirection::right, Qt::transparent, this)),
      frame_(new Frame(this)),
      offset_(std::max(0.0, state.scrollOffset())) {
    setObjectName(QStringLiteral("dynamicRowBand"));
    leftFade_->setObjectName(QStringLiteral("dynamicRowBandLeftFade"));
    rightFade_->setObjectName(QStringLiteral("dynamicRowBandRightFade"));
    setAccessibleName(AppLocalizations::of(this).dynamicRowEmpty());
}

DynamicRowBandView::~DynamicRowBandView() = default;

QColor DynamicRowBandView::bandFill(const std::optional<QString>& dynamicRowColor) {
    QColor fallback = AppPalette::light().primary;
    fallback.setAlpha(defaultBandAlpha);
    return dynamicRowColor ? colorFromHex(*dynamicRowColor, fallback) : fallback;
}

QColor DynamicRowBandView::fadeColorFor(const QColor& band, const QColor& background) {
    const double a = band.alphaF();
    const double b = background.alphaF();
    // The band composited over the background. Example: band alpha 48/255, about 0.19, over an
    // opaque background gives out = 0.19 + 0.81 = 1, so the fade is opaque and matches the band as
    // seen.
    const double out = a + b * (1 - a);
    if (out <= 0) return Qt::transparent;
    const auto channel = [&](double top, double bottom) {
        return static_cast<int>(std::lround((top * a + bottom * b * (1 - a)) / out * 255));
    };
    return QColor(channel(band.redF(), background.redF()), channel(band.greenF(), background.greenF()),
                  channel(band.blueF(), background.blueF()), static_cast<int>(std::lround(out * 255)));
}

void DynamicRowBandView::setConfig(const DynamicRowBandConfig& config) {
    const TileList previous = std::move(config_.tiles);
    config_ = config;

    bool sameTiles = previous.size() == config_.tiles.size();
    // Same length and every entry equal to its counterpart; any difference takes the branch that
    // reconciles the views.
    for (std::size_t i = 0; sameTiles && i < previous.size(); ++i) sameTiles = previous[i] == config_.tiles[i];
    if (!sameTiles) {
        // Tiles at a position are updated in place; extra views go.
        // Later: the tile may be the one whose tap led here.
        for (std::size_t i = config_.tiles.size(); i < tiles_.size(); ++i) {
            if (!tiles_[i]) continue;
            tiles_[i]->hide();
            tiles_[i]->deleteLater();
        }
        // New positions start null; tileAt builds their view only once layout finds them in view.
        tiles_.resize(config_.tiles.size(), nullptr);
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            // Views already built are refilled only where the entry at their position changed;
            // null slots are built later from the new list.
            if (tiles_[i] && (i >= previous.size() || previous[i] != config_.tiles[i]))
                tiles_[i]->setTile(*config_.tiles[i]);
        }
        // The notifier is reset to the start when the content is replaced, and kept for edits of single tiles.
        offset_ = std::max(0.0, state_.scrollOffset());
    }
    leftFade_->setColor(fadeColorFor(bandColor(), config_.backgroundColor));
    rightFade_->setColor(fadeColorFor(bandColor(), config_.backgroundColor));
    layoutTiles();
    update();
    frame_->update();
}

void DynamicRowBandView::setStyle(std::shared_ptr<const WordTileStyle> style) {
    style_ = std::move(style);
    for (WordTile* tile : tiles_)
        if (tile) tile->setStyle(style_);
}

void DynamicRowBandView::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    for (WordTile* tile : tiles_)
        if (tile) tile->setAnimationsEnabled(enabled);
    updateFades();
}

QColor DynamicRowBandView::bandColor() const {
    const AppPalette& colors = AppPaletteContext::colors(this);
    if (colors.isHighContrast) return colors.boardPanel;
    return bandFill(config_.dynamicRowColor);
}

double DynamicRowBandView::cellWidth() const {
    const int n = std::max(1, config_.columnsShown);
    // n cells and n − 1 gaps fill the width. Example: width 600, 5 columns, gap 10 gives (600 −
    // 40) / 5 = 112.
    return std::max(0.0, (width() - (n - 1) * config_.gap) / n);
}

double DynamicRowBandView::contentWidth() const {
    const auto count = static_cast<double>(config_.tiles.size());
    if (count <= 0) return 0;
    // Example: 8 tiles of 112 with gap 10 span 966, so a 600 wide band can scroll by up to 366.
    return count * cellWidth() + (count - 1) * config_.gap;
}

bool DynamicRowBandView::isOverflowing() const { return contentWidth() > width() + 0.5; }

double DynamicRowBandView::maxScrollOffset() const { return std::max(0.0, contentWidth() - width()); }

void DynamicRowBandView::setScrollOffset(double offset) { scrollTo(offset); }

void DynamicRowBandView::scrollTo(double offset) {
    const double clamped = std::clamp(offset, 0.0, maxScrollOffset());
    if (clamped == offset_) return;
    offset_ = clamped;
    state_.setScrollOffset(offset_);
    layoutTiles();
}

WordTile* DynamicRowBandView::tileAt(std::size_t index) {
    WordTile*& view = tiles_[index];
    if (view) return view;
    view = new WordTile(*config_.tiles[index], style_, this);
    view->setObjectName(QStringLiteral("dynamicRowBandTile"));
    view->setAnimationsEnabled(animationsEnabled_);
    // The band filters the tile's mouse events to turn drags that start on a tile into scrolling.
    view->installEventFilter(this);
    WordTile* self = view;
    // Captures the view rather than the index and asks it for its tile at tap time, so the tile
    // sent is whatever the view holds after later setTile calls.
    connect(view, &WordTile::tapped, this, [this, self] { emit tileTapped(self->tile()); });
    view->show();
    // Fades and the frame stay on top of the tiles.
    leftFade_->raise();
    rightFade_->raise();
    frame_->raise();
    return view;
}

void DynamicRowBandView::layoutTiles() {
    frame_->setGeometry(rect());
    if (config_.tiles.empty()) {
        updateFades();
        return;
    }
    // Keep what is on screen when the width changes.
    offset_ = std::clamp(offset_, 0.0, maxScrollOffset());
    const double e = cellWidth();
    const double step = e + config_.gap;
    const double top = config_.verticalPadding;
    const double height = std::max(0.0, this->height() - 2 * config_.verticalPadding);
    const bool rtl = isRightToLeft();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // Position along the reading direction. Example: step 122 and offset 366 put tile 3 at 0
        // and tile 2 at −122, which with width 112 ends at −10 and is out of view.
        const double start = static_cast<double>(i) * step - offset_;
        const bool inView = start + e > 0 && start < width();
        // Tiles never seen are skipped, so off-screen ones are built only when scrolled to; views
        // already built are still placed when out of view.
        if (!inView && !tiles_[i]) continue;
        // Right to left mirrors the position, so tile 0 sits at the right edge.
        const double x = rtl ? width() - start - e : start;
        const QRect box = QRectF(x, top, e, height).toRect();
        WordTile* view = tileAt(i);
        if (view->geometry() != box) view->setGeometry(box);
    }
    updateFades();
}

void DynamicRowBandView::updateFades() {
    const bool overflow = isOverflowing();
    const double m = maxScrollOffset();
    // A one-pixel tolerance keeps a fade from showing for a sub-pixel remainder.
    const bool moreAtEnd = overflow && offset_ < m - 1;
    const bool moreAtStart = overflow && offset_ > 1;
    const bool rtl = isRightToLeft();
    leftFade_->setFadeVisible(rtl ? moreAtEnd : moreAtStart, animationsEnabled_);
    rightFade_->setFadeVisible(rtl ? moreAtStart : moreAtEnd, animationsEnabled_);
}

void DynamicRowBandView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(bandColor());
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    if (!config_.tiles.empty()) return;
    QFont font = AppTheme::font(TextRole::bodyMedium);
    font.setPixelSize(ResponsiveContext(this).isPhone() ? 16 : 22);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(AppPaletteContext::colors(this).textPrimary);
    painter.drawText(box, Qt::AlignCenter, AppLocalizations::of(this).dynamicRowEmpty());
}

void DynamicRowBandView::resizeEvent(QResizeEvent*) { layoutTiles(); }

void DynamicRowBandView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) layoutTiles();
    if (event->type() == QEvent::PaletteChange) {
        leftFade_->setColor(fadeColorFor(bandColor(), config_.backgroundColor));
        rightFade_->setColor(fadeColorFor(bandColor(), config_.backgroundColor));
        update();
    }
    QWidget::changeEvent(event);
}

// A drag may start on a tile: once it passes the drag distance the band scrolls, and the tile gets its release far
// outside, so it does not fire.
bool DynamicRowBandView::pointerPressed(QPointF global) {
    // Returns false so a press on a tile still reaches the tile.
    pressed_ = true;
    panning_ = false;
    pressGlobal_ = global;
    pressOffset_ = offset_;
    return false;
}

bool DynamicRowBandView::pointerMoved(QWidget* target, QPointF global) {
    if (!pressed_) return false;
    const double dx = global.x() - pressGlobal_.x();
    if (!panning_) {
        // Below the platform drag distance, or with nothing to scroll, the move stays the tile's.
        if (std::abs(dx) < QApplication::startDragDistance() || maxScrollOffset() <= 0) return false;
        panning_ = true;
        if (target && target != this) {
            // A release this far outside the tile ends its press without a tap; eventFilter
            // recognises it by x < −1e5 and lets it through.
            const QPointF far(-1e6, -1e6);
            QMouseEvent cancel(QEvent::MouseButtonRelease, far, target->mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                               Qt::NoModifier);
            QCoreApplication::sendEvent(target, &cancel);
        }
    }
    // The offset grows towards the end: leftwards on a left-to-right band.
    scrollTo(pressOffset_ + (isRightToLeft() ? dx : -dx));
    // True makes eventFilter consume the move, so the tile does not see it.
    return true;
}

bool DynamicRowBandView::pointerReleased() {
    const bool wasPanning = panning_;
    pressed_ = false;
    panning_ = false;
    // True after a pan, so the real release is swallowed and the tile, already cancelled, gets
    // nothing more.
    return wasPanning;
}

bool DynamicRowBandView::eventFilter(QObject* watched, QEvent* event) {
    auto* tile = qobject_cast<WordTile*>(watched);
    if (!tile || tile->parent() != this) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) pointerPressed(mouse->globalPosition());
            return false;
        }
        case QEvent::MouseMove:
            return pointerMoved(tile, static_cast<QMouseEvent*>(event)->globalPosition());
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release of another button, or without a recorded press, goes to the tile
            // untouched.
            if (mouse->button() != Qt::LeftButton || !pressed_) return false;
            // Our own cancelling release passes through to the tile.
            if (mouse->position().x() < -1e5) return false;
            return pointerReleased();
        }
        default:
            return false;
    }
}

void DynamicRowBandView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pointerPressed(event->globalPosition());
}

void DynamicRowBandView::mouseMoveEvent(QMouseEvent* event) { pointerMoved(this, event->globalPosition()); }

void DynamicRowBandView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pointerReleased();
}

void DynamicRowBandView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The larger axis wins, so an ordinary vertical wheel scrolls the band sideways.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (steps == 0 || maxScrollOffset() <= 0) {
        // Ignored so the event can go on to the parent when there is nothing to scroll.
        event->ignore();
        return;
    }
    // Half the angle delta in pixels: one 120-unit notch moves 60 px, and a positive delta moves
    // towards the start.
    scrollTo(offset_ - steps / 2.0);
    event->accept();
}

}  // namespace tovaka
