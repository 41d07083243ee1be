/*
 * Provides the painted pieces of the board editor's grid, each reading its state from the
 * EditTileGrid it is given. A background layer shades the core-pack columns. A transparent marks
 * layer draws drop previews during a drag and selection circles otherwise. A window-level overlay
 * frames the selected tile and places round buttons around it for editing and for growing or
 * shrinking its spans, each tap committing through the grid. Scroll controls at the grid's edges
 * fade in and out, and while held they call a step callback, first at once and then on a repeat
 * timer, until it reports no progress.
 */
#include "presentation/board_edit/edit_grid_widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/theme/app_palette_context.h"
#include "core/theme/edit_grid_colors.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// The colour arrives by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

}  // namespace

// ---- EditGridLayer ----

EditGridLayer::EditGridLayer(EditTileGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("editGridLayer"));
}

void EditGridLayer::paintEvent(QPaintEvent*) {
    // No panel when the board has no core-pack columns.
    const int k = grid_.config().corePackColumns;
    if (k <= 0) return;
    const AppPalette& colors = AppPaletteContext::colors(this);
    const double w = grid_.cellWidth();
    const double g = grid_.cellGap();
    // The panel covers min(k, columns) cells with their inner gaps plus half a gap beyond. For
    // example, k=3, w=100, g=10 gives 3*110-10+5 = 325.
    const double panelWidth = std::min<double>(k, grid_.config().columns) * (w + g) - g + g / 2;
    // On a right-to-left grid, the panel hugs the right edge.
    const double x = grid_.isRtl() ? width() - panelWidth : 0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colors.divider, edit_grid_colors::corePanelAlpha));
    // From row 0 down: the band above it has its own fill.
    const double top = grid_.gridTopInset();
    painter.drawRoundedRect(QRectF(x, top, panelWidth, height() - top), 8, 8);
}

// ---- EditGridMarks ----

EditGridMarks::EditGridMarks(EditTileGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("editGridMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EditGridMarks::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const auto previews = grid_.dropPreviews();
    for (const EditTileGrid::Preview& preview : previews) {
        QColor base;
        int fill = 0;
        int border = 0;
        // The kind picks a base colour and separate fill and border alphas. Only group previews
        // follow the theme's primary colour.
        switch (preview.kind) {
            case EditTileGrid::PreviewKind::group:
                base = colors.primary;
                fill = edit_grid_colors::groupFillAlpha;
                border = edit_grid_colors::groupBorderAlpha;
                break;
            case EditTileGrid::PreviewKind::displaced:
                base = QColor::fromRgba(edit_grid_colors::displacedPreview);
                fill = edit_grid_colors::displacedFillAlpha;
                border = edit_grid_colors::displacedBorderAlpha;
                break;
            case EditTileGrid::PreviewKind::refused:
                base = QColor::fromRgba(edit_grid_colors::refusedPreview);
                fill = edit_grid_colors::refusedFillAlpha;
                border = edit_grid_colors::refusedBorderAlpha;
                break;
        }
        painter.setPen(QPen(withAlpha(base, border), 2));
        painter.setBrush(withAlpha(base, fill));
        // The 1-px inset keeps the 2-px pen inside the preview's rectangle.
        painter.drawRoundedRect(preview.rect.adjusted(1, 1, -1, -1), 12, 12);
    }
    // Selection marks are hidden while previews show or a drag runs.
    if (!previews.empty() || grid_.isDragging()) return;

    // Selection marks: one per tile in multi-select mode; every tile but the selected one otherwise.
    const bool multi = grid_.config().multiSelect;
    // In single-select mode with nothing selected, no marks are drawn. The selected tile itself
    // gets the overlay's frame instead.
    if (!multi && !grid_.selectedTileId()) return;
    const auto& selected = grid_.multiSelectedIds();
    for (const TileEntity& tile : grid_.tiles()) {
        if (!multi && grid_.selectedTileId() == tile.id) continue;
        const QRectF box = grid_.tileRect(tile);
        // Linear search in the multi-selection per tile. Only listed tiles get the filled frame
        // and the check.
        const bool marked = std::find(selected.begin(), selected.end(), tile.id) != selected.end();
        if (marked) {
            painter.setPen(QPen(colors.primary, 2.5));
            painter.setBrush(withAlpha(colors.primary, 40));
            // An inset of half the 2.5 pen width keeps the stroke inside the tile box.
            painter.drawRoundedRect(box.adjusted(1.25, 1.25, -1.25, -1.25), 12, 12);
        }
        // The corner circle sits at the top end corner of the reading direction.
        const double cx = grid_.isRtl() ? box.left() + 4 : box.right() - 4 - 24;
        const QRectF circle(cx, box.top() + 4, 24, 24);
        painter.setPen(QPen(marked ? colors.primary : colors.textHint, 2));
        painter.setBrush(marked ? colors.primary : colors.surface);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        if (marked) {
            QPainterPath check;
            // The check's three points sit at fixed offsets within the 24-px circle.
            check.moveTo(circle.left() + 6.5, circle.center().y());
            check.lineTo(circle.left() + 10.5, circle.bottom() - 7);
            check.lineTo(circle.right() - 6, circle.top() + 7.5);
            painter.strokePath(check, QPen(colors.onPrimary, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
}

// ---- EditSelectionButton ----

EditSelectionButton::EditSelectionButton(Glyph glyph, const AppIcons* icons, QWidget* parent)
    : QWidget(parent), glyph_(glyph), icons_(icons) {
    setFixedSize(size, size);
    static const char* names[] = {"editSelectionEdit", "editSelectionGrowForward", "editSelectionShrinkBack",
                                  "editSelectionGrowDown", "editSelectionShrinkUp"};
    // The names are indexed by the Glyph value, so their order must match the enum's order.
    setObjectName(QString::fromLatin1(names[int(glyph)]));
    setCursor(Qt::PointingHandCursor);
}

// Runs the tap callback if one is set. The overlay's buttons are also reachable this way without a
// mouse.
void EditSelectionButton::activate() {
    if (onTap_) onTap_();
}

void EditSelectionButton::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a tap. Any other button disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void EditSelectionButton::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs an armed press and a release inside the button, so sliding off before release
    // cancels it.
    const bool tap = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tap) activate();
}

void EditSelectionButton::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle leaves 5 px below for the shadow, which is drawn 2 px lower and 1 px larger.
    const QRectF circle = QRectF(rect()).adjusted(3, 1, -3, -5);
    if (!colors.isHighContrast) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors.shadow, 50));
        painter.drawEllipse(circle.translated(0, 2).adjusted(-1, -1, 1, 1));
    }
    painter.setPen(QPen(withAlpha(colors.surface, 220), 2.5));
    painter.setBrush(colors.primary);
    painter.drawEllipse(circle);

    const QPointF c = circle.center();
    const QColor ink = colors.onPrimary;
    // The edit glyph prefers the icon pixmap and falls back to the drawn pencil when there are no
    // icons or the pixmap is null.
    if (glyph_ == Glyph::edit && icons_) {
        const QPixmap pixmap = icons_->pixmap(QStringLiteral("edit"), ink, 22, devicePixelRatioF());
        if (!pixmap.isNull()) {
            painter.drawPixmap(QRectF(c.x() - 11, c.y() - 11, 22, 22).toRect(), pixmap);
            return;
        }
    }
    QPainterPath path;
    const double s = 7;
    // Forward runs with the reading direction: to the left on a right-to-left grid.
    const double forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    switch (glyph_) {
        case Glyph::edit:
            path.moveTo(c.x() - s, c.y() + s);
            path.lineTo(c.x() + s, c.y() - s);
            path.moveTo(c.x() - s, c.y() + s);
            path.lineTo(c.x() - s + 3, c.y() + s);
            break;
        case Glyph::growForward:
        case Glyph::shrinkBack: {
            // growForward points along the reading direction, shrinkBack against it. For example,
            // on a right-to-left widget forward is -1, so growForward's tip is at c.x()-7.
            const double d = glyph_ == Glyph::growForward ? forward : -forward;
            path.moveTo(c.x() - d * s, c.y());
            path.lineTo(c.x() + d * s, c.y());
            // The arrowhead's arms start 5 px back from the tip and 5 px to each side.
            path.moveTo(c.x() + d * (s - 5), c.y() - 5);
            path.lineTo(c.x() + d * s, c.y());
            path.lineTo(c.x() + d * (s - 5), c.y() + 5);
            break;
        }
        case Glyph::growDown:
        case Glyph::shrinkUp: {
            const double d = glyph_ == Glyph::growDown ? 1 : -1;
            path.moveTo(c.x(), c.y() - d * s);
            path.lineTo(c.x(), c.y() + d * s);
            path.moveTo(c.x() - 5, c.y() + d * (s - 5));
            path.lineTo(c.x(), c.y() + d * s);
            path.lineTo(c.x() + 5, c.y() + d * (s - 5));
            break;
        }
    }
    painter.strokePath(path, QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// ---- EditSelectionOverlay ----

EditSelectionOverlay::EditSelectionOverlay(EditTileGrid& grid, QWidget* window) : QWidget(window), grid_(grid) {
    setObjectName(QStringLiteral("editSelectionOverlay"));
    // The frame lets presses through to the grid; only the buttons take input.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    // The buttons inherit this direction, which sets where "forward" points in their glyphs.
    setLayoutDirection(grid.layoutDirection());
    rebuild();
    show();
    raise();
}

// Returns null for glyphs not created in this rebuild. place() uses that to skip them.
EditSelectionButton* EditSelectionOverlay::button(EditSelectionButton::Glyph glyph) const {
    for (EditSelectionButton* b : buttons_)
        if (b->glyph() == glyph) return b;
    return nullptr;
}

// place() moves the buttons by the offset, and paintEvent shifts the frame by the same amount.
void EditSelectionOverlay::setShakeOffset(double offset) {
    shakeOffset_ = offset;
    place();
}

void EditSelectionOverlay::rebuild() {
    // deleteLater keeps each old button alive until control returns to the event loop. This
    // matters if rebuilding starts inside one of its own taps.
    for (EditSelectionButton* b : buttons_) b->deleteLater();
    buttons_.clear();
    tileFrame_ = {};
    const TileEntity* tile = grid_.selectedTileId() ? grid_.tileById(*grid_.selectedTileId()) : nullptr;
    QWidget* window = parentWidget();
    // With no selected tile, or no window, no buttons are made. place() still runs to reset the
    // geometry and mask.
    if (!tile || !window) {
        place();
        return;
    }
    const QRectF box = grid_.tileRect(*tile);
    // The tile's box is in grid-layer coordinates, and the overlay is a child of the window, so it
    // is mapped across.
    const QPointF topLeft = grid_.layer()->mapTo(window, box.topLeft().toPoint());
    tileFrame_ = QRectF(topLeft, box.size());

    const int columns = grid_.config().columns;
    const int rows = grid_.config().rows;
    const int c = tile->gridColumn;
    const int r = tile->gridRow;
    // Spans are clamped to [1, max(columns, 1)]. For example, a stored span of 0 counts as 1.
    const int cs = std::clamp(tile->gridColumnSpan, 1, std::max(columns, 1));
    const int rs = std::clamp(tile->gridRowSpan, 1, std::max(rows, 1));
    // The resize lambdas keep a copy of the tile as it was at rebuild time. The edit button looks
    // the tile up by id when tapped, so it edits the current one.
    const TileEntity snapshot = *tile;
    using Glyph = EditSelectionButton::Glyph;
    auto add = [&](Glyph glyph, std::function<void()> onTap) {
        auto* b = new EditSelectionButton(glyph, grid_.services_.icons, this);
        b->setOnTap([this, onTap = std::move(onTap)] {
            // The grid is told of the tap before the button's own action runs.
            grid_.overlayButtonTapped();
            onTap();
        });
        b->show();
        buttons_.push_back(b);
    };
    EditTileGrid* grid = &grid_;
    add(Glyph::edit, [grid, id = snapshot.id] {
        if (const TileEntity* t = grid->tileById(id)) grid->startEdit(*t);
    });
    auto resize = [grid, snapshot](int columnSpan, int rowSpan) {
        grid->commitResize(snapshot, columnSpan, rowSpan);
        grid->refreshSelectionOverlay();
    };
    // Grow forward only while the tile stops short of the last column. For example, with 6 columns
    // and c=2, a span of 3 can grow but a span of 4 cannot. The same holds for rows below.
    if (cs < columns - c) add(Glyph::growForward, [resize, cs, rs] { resize(cs + 1, rs); });
    if (cs > 1) add(Glyph::shrinkBack, [resize, cs, rs] { resize(cs - 1, rs); });
    if (rs < rows - r) add(Glyph::growDown, [resize, cs, rs] { resize(cs, rs + 1); });
    if (rs > 1) add(Glyph::shrinkUp, [resize, cs, rs] { resize(cs, rs - 1); });
    place();
}

void EditSelectionOverlay::place() {
    QWidget* window = parentWidget();
    if (!window) return;
    // The overlay always spans the whole window, so tile frames map straight into it.
    setGeometry(window->rect());
    if (tileFrame_.isNull()) {
        update();
        return;
    }
    const double x = tileFrame_.left();
    const double y = tileFrame_.top();
    const double tw = tileFrame_.width();
    const double th = tileFrame_.height();
    const double right = x + tw;
    const double bottom = y + th;
    // With less than 30 px between the tile's edge and the window's edge, the buttons move inside
    // the tile.
    const bool nearRight = right + 30 > window->width();
    const bool nearBottom = bottom + 30 > window->height();
    const double dx = shakeOffset_;
    using Glyph = EditSelectionButton::Glyph;
    const int n = EditSelectionButton::size;
    // The edit button overhangs the tile's top-right corner by 12 px, or sits 46 px in from the
    // right edge near the window's side.
    if (auto* b = button(Glyph::edit))
        b->move(int(std::round((nearRight ? right - 46 : right - 12) + dx)), int(y - 12));
    // Column arrows stacked at the start side, row arrows side by side at the bottom.
    const bool twoColumnArrows = button(Glyph::growForward) && button(Glyph::shrinkBack);
    // Column arrows straddle the left edge at x-21, or sit 4 px inside it near the window's right.
    const double columnX = (nearRight ? x + 4 : x - 21) + dx;
    double columnY = twoColumnArrows || tileFrame_.height() >= 2 * n ? y + th / 2 - 44 : y + th / 2 - 21;
    if (!twoColumnArrows) columnY = y + th / 2 - 21;
    // The arrows stack downward, n+4 px apart. Two start 44 px above the tile's middle, and a lone
    // one is placed 21 px above it.
    for (Glyph glyph : {Glyph::growForward, Glyph::shrinkBack}) {
        if (auto* b = button(glyph)) {
            b->move(int(std::round(columnX)), int(std::round(columnY)));
            columnY += n + 4;
        }
    }
    const bool twoRowArrows = button(Glyph::growDown) && button(Glyph::shrinkUp);
    // Row arrows run side by side from the tile's middle: 44 px left of it for two, 21 px for one.
    double rowX = (twoRowArrows ? x + tw / 2 - 44 : x + tw / 2 - 21) + dx;
    // Row arrows overhang the bottom edge by 21 px, or sit 46 px up inside the tile near the
    // window's bottom.
    const double rowY = nearBottom ? bottom - 46 : bottom - 21;
    for (Glyph glyph : {Glyph::growDown, Glyph::shrinkUp}) {
        if (auto* b = button(glyph)) {
            b->move(int(std::round(rowX)), int(std::round(rowY)));
            rowX += n + 4;
        }
    }
    // Only the buttons take input: the rest of the overlay is masked out.
    QRegion mask;
    for (EditSelectionButton* b : buttons_) mask += b->geometry();
    mask += QRect(0, 0, 1, 1);  // an empty mask would mean "no mask"
    setMask(mask);
    update();
}

void EditSelectionOverlay::paintEvent(QPaintEvent*) {
    if (tileFrame_.isNull()) return;
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame lies 5 px outside the tile and follows the shake offset.
    const QRectF frame = tileFrame_.adjusted(-5, -5, 5, 5).translated(shakeOffset_, 0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.primary, 2.5));
    // Two rings, a primary outer stroke and a lighter inner one. Each inset is half its pen width
    // so the strokes stay inside their rectangles.
    painter.drawRoundedRect(frame.adjusted(1.25, 1.25, -1.25, -1.25), 16, 16);
    painter.setPen(QPen(withAlpha(colors.surface, 200), 1.5));
    painter.drawRoundedRect(frame.adjusted(3.25, 3.25, -3.25, -3.25), 13, 13);
}

// ---- EditGridScrollControl ----

EditGridScrollControl::EditGridScrollControl(bool left, double edgeInset, const AppIcons* icons, QWidget* parent)
    : QWidget(parent), left_(left), edgeInset_(edgeInset), icons_(icons) {
    setObjectName(left ? QStringLiteral("editScrollLeft") : QStringLiteral("editScrollRight"));
    setAttribute(Qt::WA_Hover);
    // Not shown yet: no input until columns lie beyond this edge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repeat_ = new QTimer(this);
    // The timer is single-shot and re-armed on each timeout. The repeat ends when the button is
    // released or hidden, or when the step callback is missing or returns false.
    repeat_->setSingleShot(true);
    connect(repeat_, &QTimer::timeout, this, [this] {
        if (!pressed_ || !shown_ || !onStep_ || !onStep_()) {
            stopRepeat();
            return;
        }
        // The first firing waits repeatDelayMs after the press. Every later one waits
        // repeatIntervalMs.
        repeat_->start(EditTileGrid::repeatIntervalMs);
    });
    // Each animation writes its value into the given member and repaints. Fade, press and hover
    // each get their own.
    const auto animation = [this](double* value) {
        auto* a = new QVariantAnimation(this);
        connect(a, &QVariantAnimation::valueChanged, this, [this, value](const QVariant& v) {
            *value = v.toDouble();
            update();
        });
        return a;
    };
    fade_ = animation(&opacity_);
    fade_->setObjectName(QStringLiteral("editScrollFade"));
    press_ = animation(&pressedness_);
    hover_ = animation(&hoveredness_);
}

// The timer is stopped so no step can fire while the widget is being torn down.
EditGridScrollControl::~EditGridScrollControl() { stopRepeat(); }

bool EditGridScrollControl::isRepeating() const { return repeat_->isActive(); }

void EditGridScrollControl::setColor(const QColor& color) {
    color_ = color;
    update();
}

void EditGridScrollControl::setEdgeInset(double inset) {
    edgeInset_ = inset;
    update();
}

// Switching animations off snaps fade, press and hover straight to the states they currently stand
// for.
void EditGridScrollControl::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    if (enabled) return;
    animateTo(fade_, &opacity_, shown_ ? 1 : 0, 0);
    animateTo(press_, &pressedness_, pressed_ ? 1 : 0, 0);
    animateTo(hover_, &hoveredness_, hovered_ ? 1 : 0, 0);
}

void EditGridScrollControl::animateTo(QVariantAnimation* animation, double* value, double target, int ms) {
    animation->stop();
    // A running animation is stopped first, so reaching the target by a jump leaves nothing still
    // animating.
    if (*value == target) return;
    // Out of sight (the grid does not scroll) there is nothing to watch: it is there at once when it shows.
    if (!animationsEnabled_ || ms <= 0 || !isVisible()) {
        *value = target;
        update();
        return;
    }
    animation->setStartValue(*value);
    animation->setEndValue(target);
    // Turned back halfway, it takes the part of its time that is left.
    animation->setDuration(std::max(1, int(std::lround(ms * std::abs(target - *value)))));
    animation->start();
}

void EditGridScrollControl::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    // Takes no input while not shown, from the moment it starts to fade out; it stays in place, so a press it holds
    // keeps its release.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (!shown) {
        // Hiding also drops the pressed look and the repeat, so a held press stops stepping at
        // once.
        setPressed(false);
        stopRepeat();
    }
    animateTo(fade_, &opacity_, shown ? 1 : 0, fadeMs);
}

void EditGridScrollControl::setPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    animateTo(press_, &pressedness_, pressed ? 1 : 0, pillMs);
}

void EditGridScrollControl::startRepeat() {
    stopRepeat();
    repeat_->start(EditTileGrid::repeatDelayMs);
}

void EditGridScrollControl::stopRepeat() {
    if (repeat_) repeat_->stop();
}

void EditGridScrollControl::mousePressEvent(QMouseEvent* event) {
    // The press is accepted in every case, so it does not reach the parent even when ignored here.
    event->accept();
    if (!shown_ || event->button() != Qt::LeftButton) return;
    setPressed(true);
    // One step runs at once on press. The timer then adds further steps only while the button
    // stays held.
    if (onStep_) onStep_();
    startRepeat();
}

void EditGridScrollControl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Any release ends the press and the repeat, whichever button it comes from.
    setPressed(false);
    stopRepeat();
}

void EditGridScrollControl::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    animateTo(hover_, &hoveredness_, 1, pillMs);
    QWidget::enterEvent(event);
}

void EditGridScrollControl::leaveEvent(QEvent* event) {
    hovered_ = false;
    animateTo(hover_, &hoveredness_, 0, pillMs);
    QWidget::leaveEvent(event);
}

void EditGridScrollControl::paintEvent(QPaintEvent*) {
    // A fully faded control paints nothing.
    if (opacity_ <= 0) return;
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const double w = width();
    // The gradient runs from the full colour at the control's outer edge to transparent at its
    // inner side.
    QLinearGradient fade(left_ ? 0 : w, 0, left_ ? w : 0, 0);
    QColor transparentEnd = color_;
    transparentEnd.setAlpha(0);
    fade.setColorAt(0, color_);
    fade.setColorAt(1, transparentEnd);
    painter.fillRect(rect(), fade);

    // The pill is edgeInset+48 wide and narrows by up to 10 px as the press animates in.
    const double pillWidth = edgeInset_ + 48 - 10 * pressedness_;
    const double pillHeight = 72;
    // The pill sits a little above centre. For example, a height of 200 gives top = 128*0.45 =
    // 57.6.
    const double top = (height() - pillHeight) * (1 - 0.1) / 2;
    const QRectF pill(left_ ? 0 : w - pillWidth, top, pillWidth, pillHeight);
    QPainterPath shape;
    // The rounded shape reaches 36 px past the outer edge and is clipped to the pill below, so
    // only the inner corners show rounded.
    shape.addRoundedRect(pill.adjusted(left_ ? -36 : 0, 0, left_ ? 0 : 36, 0), 36, 36);
    QColor fill;
    // High contrast uses the primary text colour at alpha 0.7, rising to 0.9 when fully hovered.
    if (colors.isHighContrast) {
        fill = colors.textPrimary;
        fill.setAlphaF(float(0.7 + 0.2 * hoveredness_));
    } else {
        const QColor rest = QColor::fromRgba(edit_grid_colors::scrollPill);
        const QColor hovered = QColor::fromRgba(edit_grid_colors::scrollPillHovered);
        // Channels are mixed linearly by hover progress. For example, red 100 to 200 at
        // hoveredness 0.5 gives 150.
        const auto mix = [this](int a, int b) { return int(std::lround(a + (b - a) * hoveredness_)); };
        fill = QColor(mix(rest.red(), hovered.red()), mix(rest.green(), hovered.green()),
                      mix(rest.blue(), hovered.blue()), mix(rest.alpha(), hovered.alpha()));
    }
    painter.save();
    painter.setClipRect(pill);
    painter.fillPath(shape, fill);
    painter.restore();

    const double size = 40;
    // The chevron shifts toward the inner side by 15% of the pill's width. For example, a 60-px
    // pill shifts it 9 px.
    const double toInner = 0.3 * pillWidth / 2;
    const QPointF centre(pill.center().x() + (left_ ? toInner : -toInner), pill.center().y());
    const QColor ink = colors.isHighContrast ? colors.surface : colors.onPrimary;
    const QString name = left_ ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
    const QPixmap pixmap = icons_ ? icons_->pixmap(name, ink, int(size), devicePixelRatioF()) : QPixmap();
    if (!pixmap.isNull()) {
        painter.drawPixmap(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size).toRect(), pixmap);
        return;
    }
    // The fallback chevron is drawn with s = 10 and a 4-px pen, its tip pointing away from the
    // centre in the control's direction.
    const double s = size / 4;
    const double dir = left_ ? -1 : 1;
    QPainterPath chevron;
    chevron.moveTo(centre.x() - dir * s / 2, centre.y() - s);
    chevron.lineTo(centre.x() + dir * s / 2, centre.y());
    chevron.lineTo(centre.x() - dir * s / 2, centre.y() + s);
    painter.strokePath(chevron, QPen(ink, size / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

}  // namespace tovaka
