/*
 * Shows a board's tiles as reusable child widgets placed by TileGridLayout::compute, together with
 * an optional dynamic-row band and core-pack panel. Every setter builds a changed copy of the
 * config and passes it to setConfig, which compares it with the current config, restyles,
 * reconciles tiles by id and then runs relayout(). relayout() places the content in a plain scroll
 * view or in a magnifier and positions each tile and the scroll chevrons. The scroll offset,
 * clamped to the layout's range, is shared by wheel turns, touch panning, chevron presses and the
 * scroll animation, and applyScrollOffset() is the one place that moves the content.
 */
#include "presentation/board/tile_grid.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QMultiHash>
#include <QPainter>
#include <QPainterPath>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "presentation/board/dynamic_row_band_view.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board/word_tile_pool.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/magnified_viewport.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

namespace {

// Rounds the edges rather than origin and size, so neighbouring tiles keep even gaps.
QRect snapped(const QRectF& rect) {
    // Example: left 10.4 and width 20.4 put the right edge at 30.8, giving left 10 and width 31 -
    // 10 = 21.
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return {left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top};
}

QSize snapped(const QSizeF& size) { return {qRound(size.width()), qRound(size.height())}; }

// Pixels by which a pressed chevron tab narrows; the value is subtracted from the tab width in
// paintEvent.
constexpr double tabPressShrink = 10;
constexpr double tabRadius = 36;
// Moves the tab above the centre. For a height of 200 and a tab of 100, top is 100 * 0.9 / 2 = 45
// instead of 50.
constexpr double tabVerticalAlignment = -0.1;
constexpr int tabResizeMs = 80;
constexpr int indicatorFadeMs = 150;

}  // namespace

// The tiles and, beneath them, the core-pack panel.
class TileGrid::Content : public QWidget {
public:
    Content(TileGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
        setObjectName(QStringLiteral("tileGridContent"));
    }

protected:
    // Draws only the core-pack panel. The tiles are child widgets and are painted over it. High
    // contrast adds an outline.
    void paintEvent(QPaintEvent*) override {
        const auto& panel = grid_.layout_.corePanel;
        if (!panel) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& colors = AppPaletteContext::colors(this);
        QPainterPath path;
        path.addRoundedRect(*panel, TileGridLayout::corePanelRadius, TileGridLayout::corePanelRadius);
        painter.fillPath(path, colors.boardPanel);
        if (colors.isHighContrast) painter.strokePath(path, QPen(colors.divider, 1.5));
    }

private:
    TileGrid& grid_;
};

// The clipping window of the plain and the sideways-scrolling grid. It takes wheel turns and finger pans;
// panning stops at both ends without bouncing.
class TileGrid::ScrollView : public QWidget {
public:
    explicit ScrollView(TileGrid& grid) : QWidget(&grid), grid_(grid) {
        setObjectName(QStringLiteral("tileGridViewport"));
        QScroller::grabGesture(this, QScroller::TouchGesture);
        QScroller* scroller = QScroller::scroller(this);
        QScrollerProperties properties = scroller->scrollerProperties();
        const auto off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
        properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
        properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
        scroller->setScrollerProperties(properties);
    }

protected:
    bool event(QEvent* event) override {
        // Touch scrolling is refused when the grid does not scroll sideways or has nothing to
        // scroll, so the touch stays with the tiles. The content range is horizontal only.
        if (event->type() == QEvent::ScrollPrepare) {
            auto* prepare = static_cast<QScrollPrepareEvent*>(event);
            const double maxOffset = grid_.maxScrollOffset();
            if (!grid_.layout_.scrollsSideways || maxOffset <= 0) {
                prepare->ignore();
                return true;
            }
            prepare->setViewportSize(QSizeF(size()));
            prepare->setContentPosRange(QRectF(0, 0, maxOffset, 0));
            prepare->setContentPos(QPointF(scrollerPosition(grid_.scrollOffset_), 0));
            prepare->accept();
            return true;
        }
        if (event->type() == QEvent::Scroll) {
            // The scroller drives the offset directly. Any running chevron animation is stopped
            // first so the two do not fight.
            const auto* scroll = static_cast<QScrollEvent*>(event);
            grid_.scrollAnimation_->stop();
            grid_.applyScrollOffset(scrollerPosition(scroll->contentPos().x()));
            return true;
        }
        return QWidget::event(event);
    }

    void wheelEvent(QWheelEvent* event) override {
        if (!grid_.layout_.scrollsSideways) {
            event->ignore();
            return;
        }
        const bool rightToLeft = grid_.layoutDirection() == Qt::RightToLeft;
        // Pixel deltas are taken one for one. Angle deltas use 120 units per wheel notch, so one
        // notch moves one scrollStep().
        const bool pixels = !event->pixelDelta().isNull();
        const QPoint delta = pixels ? event->pixelDelta() : event->angleDelta();
        const double unit = pixels ? 1.0 : grid_.layout_.scrollStep() / 120.0;
        // A turn down or a tilt towards the hidden columns moves away from the start edge.
        const double towardEnd = delta.x() != 0 ? (rightToLeft ? delta.x() : -delta.x()) : -delta.y();
        grid_.scrollAnimation_->stop();
        grid_.applyScrollOffset(grid_.scrollOffset_ + towardEnd * unit);
        event->accept();
    }

private:
    // The scroller counts from the left; the grid's offset from the start edge.
    double scrollerPosition(double value) const {
        // Example: in right-to-left with a maximum of 300, a grid offset of 100 is scroller
        // position 200.
        return grid_.layoutDirection() == Qt::RightToLeft ? grid_.maxScrollOffset() - value : value;
    }

    TileGrid& grid_;
};

// A press-and-hold chevron at one side of the scrolling grid, over a strip that fades the tiles out.
class TileGrid::Indicator : public QWidget {
public:
    Indicator(TileGrid& grid, bool left) : QWidget(&grid), grid_(grid), left_(left) {
        setObjectName(left ? QStringLiteral("tileGridScrollLeft") : QStringLiteral("tileGridScrollRight"));
        // Starts hidden, so it begins letting pointers through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(indicatorFadeMs);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            update();
        });
        shrink_ = new QVariantAnimation(this);
        shrink_->setDuration(tabResizeMs);
        connect(shrink_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            tabShrink_ = value.toDouble();
            update();
        });
        // Holding keeps stepping: after a pause the repeating starts, and its first step comes one interval later.
        delay_ = new QTimer(this);
        delay_->setObjectName(QStringLiteral("scrollRepeatDelay"));
        delay_->setSingleShot(true);
        delay_->setInterval(repeatDelayMs);
        connect(delay_, &QTimer::timeout, this, [this] { repeat_->start(); });
        repeat_ = new QTimer(this);
        repeat_->setObjectName(QStringLiteral("scrollRepeat"));
        repeat_->setInterval(repeatIntervalMs);
        connect(repeat_, &QTimer::timeout, this, [this] { tick(); });
    }

    bool isShown() const { return shown_; }
    bool isPressed() const { return pressed_; }
    bool isRepeating() const { return delay_->isActive() || repeat_->isActive(); }

    void setShown(bool shown, bool animated) {
        // Returns early when nothing changes, except that an unanimated call during a running fade
        // goes on and jumps to the end value.
        if (shown == shown_ && (animated || fade_->state() != QAbstractAnimation::Running)) return;
        shown_ = shown;
        // A hidden chevron lets pointers through to the tiles beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        animate(fade_, opacity_, shown ? 1.0 : 0.0, animated);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A fully faded chevron draws nothing, not even its strip.
        if (opacity_ <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
        const bool phone = ResponsiveContext(this).isPhone();
        const AppPalette& colors = AppPaletteContext::colors(this);
        const bool highContrast = colors.isHighContrast;
        const QColor background = grid_.config_.backgroundColor;
        const double w = width();

        // The strip fades from the background colour at the outer edge to transparent at the inner
        // edge.
        QLinearGradient strip(left_ ? 0 : w, 0, left_ ? w : 0, 0);
        QColor transparent = background;
        transparent.setAlpha(0);
        strip.setColorAt(0, background);
        strip.setColorAt(1, transparent);
        painter.fillRect(rect(), strip);

        // The tab widens by the grid inset and narrows while pressed.
        const double tabWidth = TileGridLayout::tabWidth(phone) + grid_.layout_.inset - tabShrink_;
        const double tabHeight = TileGridLayout::tabHeight(phone);
        const double top = (height() - tabHeight) * (1 + tabVerticalAlignment) / 2;
        const QRectF tab(left_ ? 0 : w - tabWidth, top, tabWidth, tabHeight);
        // Rounded on the inner side only: a rounded shape reaching past the outer edge, cut at the edge.
        const double radius = std::min({tabRadius, tabHeight / 2, tabWidth});
        QPainterPath shape;
        // The rounded shape is widened past the outer edge by the radius, so after clipping to the
        // tab only the inner corners stay round.
        shape.addRoundedRect(tab.adjusted(left_ ? -radius : 0, 0, left_ ? 0 : radius, 0), radius, radius);
        QColor fill = colors.scrollTab;
        fill.setAlphaF(highContrast ? (hovered_ ? 0.9f : 0.7f) : (hovered_ ? 0.75f : 0.55f));
        painter.save();
        painter.setClipRect(tab);
        painter.fillPath(shape, fill);
        painter.restore();

        const double size = phone ? 30 : 40;
        // The glyph sits 15% of the tab width toward the inner side.
        const double toInner = 0.3 * tabWidth / 2;
        const QPointF centre(tab.center().x() + (left_ ? toInner : -toInner), tab.center().y());
        const QRectF glyph(centre.x() - size / 2, centre.y() - size / 2, size, size);
        const QColor ink = colors.onPrimary;
        const QString name = left_ ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
        const QPixmap pixmap =
            grid_.icons_ ? grid_.icons_->pixmap(name, ink, int(size), devicePixelRatioF()) : QPixmap();
        // Without an icon, a stroked chevron is drawn in its place.
        if (!pixmap.isNull()) {
            painter.drawPixmap(glyph.toRect(), pixmap);
        } else {
            const double s = size / 4;
            const double dir = left_ ? -1 : 1;
            QPainterPath chevron;
            chevron.moveTo(centre.x() - dir * s / 2, centre.y() - s);
            chevron.lineTo(centre.x() + dir * s / 2, centre.y());
            chevron.lineTo(centre.x() - dir * s / 2, centre.y() + s);
            painter.strokePath(chevron, QPen(ink, size / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }

    void enterEvent(QEnterEvent* event) override {
        hovered_ = true;
        update();
        QWidget::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override {
        hovered_ = false;
        update();
        QWidget::leaveEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        setPressed(true);
        // A press scrolls once at once. Any earlier repeating is stopped and the delay starts
        // again.
        step();
        stopRepeat();
        delay_->start();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        release();
        // Kept for its press after the grid stopped scrolling: it goes now.
        if (!grid_.layout_.scrollsSideways) hide();
    }

    void hideEvent(QHideEvent* event) override {
        // A hidden chevron gets no release, so hiding ends the press and the repeating.
        release();
        QWidget::hideEvent(event);
    }

private:
    // False when there is nowhere further to scroll, which stops the repeating in tick().
    bool step() { return grid_.scrollByOneColumn(left_); }

    void tick() {
        // Repeating stops when the press ends, the chevron is hidden or the end is reached.
        if (!pressed_ || !shown_ || !step()) stopRepeat();
    }

    void stopRepeat() {
        delay_->stop();
        repeat_->stop();
    }

    void release() {
        setPressed(false);
        stopRepeat();
    }

    void setPressed(bool pressed) {
        if (pressed == pressed_) return;
        pressed_ = pressed;
        animate(shrink_, tabShrink_, pressed ? tabPressShrink : 0.0, grid_.animationsEnabled_);
    }

    void animate(QVariantAnimation* animation, double& value, double target, bool animated) {
        animation->stop();
        // Jumps straight to the target when not animated, when animations are off or when
        // invisible, since a hidden animation would show nothing.
        if (!animated || !grid_.animationsEnabled_ || !isVisible()) {
            value = target;
            update();
            return;
        }
        animation->setStartValue(value);
        animation->setEndValue(target);
        animation->start();
    }

    TileGrid& grid_;
    const bool left_;
    bool shown_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    double opacity_ = 0;
    double tabShrink_ = 0;
    QVariantAnimation* fade_;
    QVariantAnimation* shrink_;
    QTimer* delay_;
    QTimer* repeat_;
};

// The order matters here. The content must exist before syncTiles, because new tiles are parented
// to it, and style_ must be set before any tile is made. The chevrons stay hidden until relayout
// decides.
TileGrid::TileGrid(TileGridConfig config, const AppIcons* icons, DynamicRowNotifier* band, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), icons_(icons), bandState_(band) {
    Q_ASSERT(config_.tileStyle);
    setObjectName(QStringLiteral("tileGrid"));
    scrollView_ = new ScrollView(*this);
    content_ = new Content(*this, scrollView_);
    leftIndicator_ = new Indicator(*this, true);
    rightIndicator_ = new Indicator(*this, false);
    leftIndicator_->hide();
    rightIndicator_->hide();
    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(scrollAnimationMs);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyScrollOffset(value.toDouble()); });

    style_ = effectiveStyle();
    syncTiles();
    syncBand();
    relayout();
}

TileGrid::~TileGrid() {
    // Entries are emptied first and each widget is handed to the pool or deleted.
    for (const Entry& entry : std::exchange(entries_, {})) dropTile(entry.widget);
    if (pool_) pool_->rescueFrom(this);
}

void TileGrid::setTilePool(WordTilePool* pool) { pool_ = pool; }

void TileGrid::dropTile(WordTile* widget) {
    // Leaves unplaced_, so relayout never shows a widget that was handed back.
    std::erase_if(unplaced_, [widget](const QPointer<WordTile>& w) { return w == widget; });
    if (pool_)
        pool_->give(widget);
    else
        delete widget;
}

void TileGrid::releaseTiles() {
    // Only meaningful with a pool. released_ makes the next showEvent rebuild the tiles.
    if (!pool_) return;
    for (const Entry& entry : std::exchange(entries_, {})) dropTile(entry.widget);
    released_ = true;
}

std::shared_ptr<const WordTileStyle> TileGrid::effectiveStyle() const {
    // A copy of the configured style with the board's display mode and scales applied, never in
    // editing mode.
    auto style = std::make_shared<WordTileStyle>(*config_.tileStyle);
    style->displayMode = config_.displayMode;
    style->textScale = config_.textScale;
    style->imageScale = config_.imageScale;
    style->isEditing = false;
    return style;
}

void TileGrid::setConfig(TileGridConfig config) {
    Q_ASSERT(config.tileStyle);
    // Changes are found by comparing with the old config before it is replaced. tileStyle is
    // compared by pointer. Restyling runs before syncTiles, so new tiles get the new style_, and
    // syncBand runs after it, because it uses style_.
    const bool tilesChanged = config.tiles != config_.tiles;
    const bool styleChanged = config.tileStyle != config_.tileStyle || config.textScale != config_.textScale ||
                              config.imageScale != config_.imageScale || config.displayMode != config_.displayMode;
    const bool bandChanged = config.showBand != config_.showBand || config.bandTiles != config_.bandTiles ||
                             config.dynamicRowColor != config_.dynamicRowColor ||
                             config.backgroundColor != config_.backgroundColor;
    config_ = std::move(config);
    if (styleChanged) restyleTiles();
    if (tilesChanged) syncTiles();
    if (bandChanged || styleChanged) syncBand();
    relayout();
    content_->update();
    leftIndicator_->update();
    rightIndicator_->update();
}

void TileGrid::setTiles(TileList tiles) {
    TileGridConfig next = config_;
    next.tiles = std::move(tiles);
    setConfig(std::move(next));
}

void TileGrid::setGrid(int gridColumns, int gridRows, int visibleColumns, int corePackColumns) {
    TileGridConfig next = config_;
    next.gridColumns = gridColumns;
    next.gridRows = gridRows;
    next.visibleColumns = visibleColumns;
    next.corePackColumns = corePackColumns;
    setConfig(std::move(next));
}

void TileGrid::setBand(bool show, TileList tiles, std::optional<int> bandRows, std::optional<QString> dynamicRowColor) {
    TileGridConfig next = config_;
    next.showBand = show;
    next.bandTiles = std::move(tiles);
    next.bandRows = bandRows;
    next.dynamicRowColor = std::move(dynamicRowColor);
    setConfig(std::move(next));
}

void TileGrid::setBackgroundColor(const QColor& color) {
    TileGridConfig next = config_;
    next.backgroundColor = color;
    setConfig(std::move(next));
}

void TileGrid::setBoardDefaults(double textScale, double imageScale, TileDisplayMode displayMode) {
    TileGridConfig next = config_;
    next.textScale = textScale;
    next.imageScale = imageScale;
    next.displayMode = displayMode;
    setConfig(std::move(next));
}

void TileGrid::setMagnify(bool magnify) {
    TileGridConfig next = config_;
    next.magnify = magnify;
    setConfig(std::move(next));
}

void TileGrid::setTileSpacingScale(double scale) {
    TileGridConfig next = config_;
    next.tileSpacingScale = scale;
    setConfig(std::move(next));
}

void TileGrid::setTileStyle(std::shared_ptr<const WordTileStyle> style) {
    TileGridConfig next = config_;
    next.tileStyle = std::move(style);
    setConfig(std::move(next));
}

void TileGrid::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    // Only tiles already in entries_ are switched here; new tiles get the flag in syncTiles.
    for (const Entry& entry : entries_) entry.widget->setAnimationsEnabled(enabled);
    if (bandView_) bandView_->setAnimationsEnabled(enabled);
    // A scroll animation that is running jumps to its end value.
    if (!enabled && scrollAnimation_->state() == QAbstractAnimation::Running) {
        const double target = scrollAnimation_->endValue().toDouble();
        scrollAnimation_->stop();
        applyScrollOffset(target);
    }
}

void TileGrid::syncTiles() {
    // A multi-hash, so tiles that share an id each reuse a separate earlier widget. Two tiles with
    // id "x" take two old "x" widgets.
    QMultiHash<QString, Entry> previous;
    for (const Entry& entry : entries_) previous.insert(entry.tile->id, entry);

    std::vector<Entry> next;
    next.reserve(config_.tiles.size());
    for (const auto& tile : config_.tiles) {
        // Null entries and dynamic-row tiles are left out; the dynamic-row tiles belong to the
        // band.
        if (!tile || tile->isDynamicRow) continue;
        const auto found = previous.find(tile->id);
        WordTile* widget = nullptr;
        if (found != previous.end()) {
            widget = found->widget;
            // Unchanged rows keep their entity object, so identity tells what to repaint.
            if (found->tile != tile) widget->setTile(*tile);
            previous.erase(found);
        } else {
            widget = pool_ ? pool_->take(*tile, style_, content_) : new WordTile(*tile, style_, content_);
            widget->setAnimationsEnabled(animationsEnabled_);
            // The signal carries the tile the widget shows when it is tapped, not the one it was
            // created with.
            connect(widget, &WordTile::tapped, this, [this, widget] { emit tileTapped(widget->tile()); });
            unplaced_.push_back(widget);
        }
        next.push_back({tile, widget});
    }
    // Earlier widgets that found no tile are handed back or deleted.
    for (const Entry& stale : std::as_const(previous)) dropTile(stale.widget);
    entries_ = std::move(next);
}

void TileGrid::restyleTiles() {
    style_ = effectiveStyle();
    for (const Entry& entry : entries_) entry.widget->setStyle(style_);
}

// Cells follow entries_ order, so layout_.tileRects[i] belongs to entries_[i].
TileGridLayoutInput TileGrid::layoutInput() const {
    TileGridLayoutInput input;
    input.area = QSizeF(size());
    input.gridColumns = config_.gridColumns;
    input.gridRows = config_.gridRows;
    input.visibleColumns = config_.visibleColumns;
    input.corePackColumns = config_.corePackColumns;
    input.cells.reserve(entries_.size());
    for (const Entry& entry : entries_)
        input.cells.push_back(
            {entry.tile->gridColumn, entry.tile->gridRow, entry.tile->gridColumnSpan, entry.tile->gridRowSpan});
    input.showBand = config_.showBand;
    input.bandRows = config_.bandRows;
    input.magnify = config_.magnify;
    input.isPhone = ResponsiveContext(this).isPhone();
    input.tileStyle = config_.tileStyle->tileStyle;
    input.tileSpacingScale = config_.tileSpacingScale;
    input.direction = layoutDirection();
    return input;
}

void TileGrid::relayout() {
    layout_ = TileGridLayout::compute(layoutInput());

    // Every board, and every change between scrolling and not, starts at the start edge.
    if (layout_.scrollable != wasScrollable_) {
        wasScrollable_ = layout_.scrollable;
        scrollAnimation_->stop();
        scrollOffset_ = 0;
    }

    if (bandView_) placeBand();

    const QSize contentSize = snapped(layout_.contentSize);
    // In magnify mode the content goes into a magnifier made on first use. Otherwise the content
    // returns to the scroll view and the magnifier is deleted.
    if (layout_.magnify) {
        scrollView_->hide();
        content_->resize(contentSize);
        if (!magnifier_) {
            magnifier_ = new MagnifiedViewport(content_, config_.backgroundColor, contentSize, this);
            magnifier_->setObjectName(QStringLiteral("tileGridMagnifier"));
            magnifier_->show();
        } else {
            magnifier_->setFadeColor(config_.backgroundColor);
            magnifier_->setContentSize(contentSize);
        }
        magnifier_->setGeometry(snapped(layout_.viewport));
    } else {
        if (magnifier_) {
            content_->setParent(scrollView_);
            content_->show();
            delete std::exchange(magnifier_, nullptr);
        }
        scrollView_->setGeometry(snapped(layout_.viewport));
        scrollView_->show();
    }

    // Relies on tileRects having exactly one rect for each entry.
    for (size_t i = 0; i < entries_.size(); ++i) entries_[i].widget->setGeometry(snapped(layout_.tileRects[i]));
    // New tiles show only now, at their place and size: shown earlier on a visible grid, they would ask for their
    // pictures at the size they were born with.
    // A whole new board shows through its hidden content in one pass: each tile shown on its own on a visible
    // window asks the window system where the pointer is. Not while a press lasts: the content may hold it, and
    // hidden even for a moment it would lose it.
    const bool wholeBoard = unplaced_.size() > 1 && unplaced_.size() == entries_.size() && content_->isVisible() &&
                            QGuiApplication::mouseButtons() == Qt::NoButton;
    if (wholeBoard) content_->hide();
    for (const QPointer<WordTile>& widget : std::exchange(unplaced_, {}))
        if (widget) widget->show();
    if (wholeBoard) content_->show();
    placeContent();
    leftIndicator_->setGeometry(snapped(layout_.leftIndicator));
    rightIndicator_->setGeometry(snapped(layout_.rightIndicator));
    // A chevron that holds a press stays till its release, drawing nothing: hidden, it would lose the press.
    leftIndicator_->setVisible(layout_.scrollsSideways || leftIndicator_->isPressed());
    rightIndicator_->setVisible(layout_.scrollsSideways || rightIndicator_->isPressed());
    leftIndicator_->raise();
    rightIndicator_->raise();
    updateIndicators();
}

void TileGrid::placeContent() {
    // In magnify mode the content is not placed here; the magnifier holds it.
    if (layout_.magnify) return;
    if (!layout_.scrollsSideways) {
        // A grid that does not scroll sideways has content that fills the view.
        content_->setGeometry(QRect(QPoint(), scrollView_->size()));
        return;
    }
    applyScrollOffset(scrollOffset_);
}

void TileGrid::applyScrollOffset(double offset) {
    // Example: with a maximum of 200, 250 becomes 200 and -5 becomes 0. The offset is stored even
    // when the grid does not scroll sideways.
    scrollOffset_ = std::clamp(offset, 0.0, maxScrollOffset());
    if (!layout_.scrollsSideways) return;
    const QSize contentSize = snapped(layout_.contentSize);
    const int shift = qRound(scrollOffset_);
    // In right-to-left the content's right edge starts at the view's right edge and moves right as
    // the offset grows. With a view of 400, content of 600 and a shift of 50, x is -150.
    const int x = layoutDirection() == Qt::RightToLeft ? scrollView_->width() - contentSize.width() + shift : -shift;
    content_->setGeometry(x, 0, contentSize.width(), contentSize.height());
    updateIndicators();
}

bool TileGrid::scrollByOneColumn(bool leftChevron) {
    if (!layout_.scrollsSideways) return false;
    const auto target = TileGridLayout::scrollTarget(leftChevron, layoutDirection(), scrollOffset_, maxScrollOffset(),
                                                     layout_.scrollStep());
    // No target means that side is already at its end.
    if (!target) return false;
    animateScrollTo(*target);
    return true;
}

void TileGrid::animateScrollTo(double target) {
    scrollAnimation_->stop();
    // Off screen or with animations off, the offset jumps straight to the target.
    if (!animationsEnabled_ || !isVisible()) {
        applyScrollOffset(target);
        return;
    }
    scrollAnimation_->setStartValue(scrollOffset_);
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

TileGridIndicators TileGrid::indicators() const {
    if (!layout_.scrollsSideways) return {};
    // Until the grid is on screen its scroll view has no position yet.
    const auto offset = scrollView_->isVisible() ? std::optional<double>(scrollOffset_) : std::nullopt;
    return TileGridLayout::indicatorsFor(layoutDirection(), offset, maxScrollOffset());
}

void TileGrid::updateIndicators() {
    const TileGridIndicators shown = indicators();
    // The chevrons fade only when animations are on and the grid is visible; otherwise they switch
    // at once.
    const bool animated = animationsEnabled_ && isVisible();
    leftIndicator_->setShown(shown.left, animated);
    rightIndicator_->setShown(shown.right, animated);
}

QWidget* TileGrid::scrollIndicator(bool left) const { return left ? leftIndicator_ : rightIndicator_; }

bool TileGrid::isIndicatorShown(bool left) const { return (left ? leftIndicator_ : rightIndicator_)->isShown(); }

namespace {

// A tile with no picture view counts as settled. A view is unsettled while a catalog image
// resolves, or while it has a picture request and shows neither the picture nor an overlay.
bool pictureSettled(const WordTile& tile) {
    QWidget* picture = tile.pictureView();
    if (!picture) return true;
    QList<TilePictureView*> views = picture->findChildren<TilePictureView*>();
    if (auto* own = qobject_cast<TilePictureView*>(picture)) views.append(own);
    for (const TilePictureView* view : std::as_const(views)) {
        const auto* catalog = qobject_cast<const CatalogTileImage*>(view);
        if (catalog && catalog->isResolving()) return false;
        const TilePictureView::Showing showing = view->showing();
        if (view->pictureRequest() && showing != TilePictureView::Showing::picture &&
            showing != TilePictureView::Showing::overlay)
            return false;
    }
    return true;
}

}  // namespace

// True for an empty grid.
bool TileGrid::isCompletelyShown() const {
    return std::all_of(entries_.begin(), entries_.end(),
                       [](const Entry& entry) { return pictureSettled(*entry.widget); });
}

WordTile* TileGrid::tileWidget(const QString& tileId) const {
    for (const Entry& entry : entries_)
        if (entry.tile->id == tileId) return entry.widget;
    return nullptr;
}

void TileGrid::syncBand() {
    // The band view is deleted when the band is hidden. The state object made here is owned by the
    // grid and kept for a later band.
    if (!config_.showBand) {
        delete std::exchange(bandView_, nullptr);
        return;
    }
    if (bandView_) {
        // An existing band view is only restyled; placeBand gives it its tiles.
        bandView_->setStyle(style_);
        return;
    }
    if (!bandState_) bandState_ = new DynamicRowNotifier(this);
    bandView_ = new DynamicRowBandView(*bandState_, style_, this);
    bandView_->setAnimationsEnabled(animationsEnabled_);
    connect(bandView_, &DynamicRowBandView::tileTapped, this, &TileGrid::tileTapped);
    bandView_->show();
}

void TileGrid::placeBand() {
    const DynamicRowBandConfig& current = bandView_->config();
    DynamicRowBandConfig next{
        .tiles = config_.bandTiles,
        .dynamicRowColor = config_.dynamicRowColor,
        .verticalPadding = layout_.bandPadding,
        .gap = layout_.gap,
        .columnsShown = layout_.bandColumnsShown,
        .backgroundColor = config_.backgroundColor,
    };
    // Resizing must not rebuild the band's tiles.
    if (next.tiles != current.tiles || next.dynamicRowColor != current.dynamicRowColor ||
        next.verticalPadding != current.verticalPadding || next.gap != current.gap ||
        next.columnsShown != current.columnsShown || next.backgroundColor != current.backgroundColor)
        bandView_->setConfig(next);
    bandView_->setGeometry(snapped(layout_.bandBox));
}

QWidget* TileGrid::contentWidget() const { return content_; }

void TileGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TileGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Tiles released into the pool are rebuilt on the next show.
    if (std::exchange(released_, false)) {
        syncTiles();
        relayout();
    }
    updateIndicators();
}

void TileGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A change of direction mirrors the layout; a palette change only needs repainting.
    if (event->type() == QEvent::LayoutDirectionChange) {
        relayout();
    } else if (event->type() == QEvent::PaletteChange) {
        content_->update();
        leftIndicator_->update();
        rightIndicator_->update();
    }
}

}  // namespace tovaka
