/*
 * Supplies the band's small painted pieces: glyph painters that draw into a given box in a given
 * colour, a helper that renders any of them into a transparent square pixmap, and widgets for the
 * carried tile picture, the round action buttons, the options handle, the progress spinner, the
 * drop highlight and the colour swatches. The three clickable widgets (action button, handle,
 * swatch) accept the press and act only on a left-button release that lands inside their own rect,
 * so a press dragged off them does nothing. The handle, spinner, highlight and swatch read their
 * colours from AppPaletteContext at each paint.
 */
#pragma once

// The small widgets and glyphs of the dynamic row band. Private to the band.

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "core/theme/app_palette_context.h"
#include "presentation/board_edit/dynamic_row_band.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka::dynamic_row_band_parts {

// Alpha values on QColor's 0–255 scale; disabledAlpha fades an ActionButton that has no action.
inline constexpr int disabledAlpha = 120;
inline constexpr int pillSurfaceAlpha = 140;
inline constexpr int pillBorderAlpha = 170;
inline constexpr int handleSurfaceAlpha = 235;
inline constexpr int highlightFillAlpha = 35;
inline constexpr int highlightBorderAlpha = 120;
// Pen width of the options handle's outline.
inline constexpr double thinBorder = 1.5;

// A four-pointed star: the "make it for me" sign of the generation.
inline void paintSparkle(QPainter& painter, const QRectF& box, const QColor& color) {
    const QPointF c = box.center();
    const double r = std::min(box.width(), box.height()) / 2;
    // Each side is a quadratic curve from one tip to the next, pulled in toward the centre by its
    // control point; with a 30 px box r is 15 and waist 4.2, so the sides bend through points 4.2
    // px from the centre and give a thin, concave star.
    const double waist = r * 0.28;
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c.x() + waist, c.y() - waist, c.x() + r, c.y());
    star.quadTo(c.x() + waist, c.y() + waist, c.x(), c.y() + r);
    star.quadTo(c.x() - waist, c.y() + waist, c.x() - r, c.y());
    star.quadTo(c.x() - waist, c.y() - waist, c.x(), c.y() - r);
    painter.fillPath(star, color);
}

inline void paintAddCircle(QPainter& painter, const QRectF& box, const QColor& color) {
    // The pen width is a twelfth of the box and the circle is inset by it, so the stroke stays
    // inside; a 30 px box gives a 2.5 px pen and plus arms of 6.6 px each side of the centre.
    const double w = box.width() / 12;
    painter.setPen(QPen(color, w));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(w, w, -w, -w));
    const QPointF c = box.center();
    const double arm = box.width() * 0.22;
    painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

// The colour menu item: a palette's round board with three paint spots.
inline void paintPalette(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.setPen(QPen(color, box.width() / 12));
    painter.setBrush(Qt::NoBrush);
    // The ring is inset by an eighth on each side; the spots are placed at fractions of the ring's
    // size and drawn with diameter d, a seventh of the box.
    const QRectF ring = box.adjusted(box.width() / 8, box.width() / 8, -box.width() / 8, -box.width() / 8);
    painter.drawEllipse(ring);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double d = box.width() / 7;
    for (const QPointF& at : {QPointF(0.35, 0.38), QPointF(0.62, 0.34), QPointF(0.68, 0.6)})
        painter.drawEllipse(QPointF(ring.left() + at.x() * ring.width(), ring.top() + at.y() * ring.height()), d / 2,
                            d / 2);
}

inline QPixmap glyph(const std::function<void(QPainter&, const QRectF&, const QColor&)>& paint, const QColor& color,
                     int size) {
    QPixmap pixmap(size, size);
    // The transparent fill leaves only the glyph's own strokes visible on whatever the pixmap is
    // drawn over.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, size, size), color);
    return pixmap;
}

inline void paintCross(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.setPen(QPen(color, box.width() / 10, Qt::SolidLine, Qt::RoundCap));
    // The cross spans the middle half of the box: in a 30 px box its lines run from 7.5 to 22.5,
    // with round caps.
    const QRectF r = box.adjusted(box.width() / 4, box.height() / 4, -box.width() / 4, -box.height() / 4);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
}

inline void paintMore(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Here d is the dot radius; the three dots sit at the centre and a quarter of the height above
    // and below it, so a 28 px box gives dots at y 7, 14 and 21.
    const double d = box.width() / 9;
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPointF(box.center().x(), box.center().y() + i * box.height() / 4), d, d);
}

// The picture that follows the finger while a band tile is carried: the tile at 105 %.
class CarriedTile : public QWidget {
public:
    CarriedTile(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {
        setObjectName(QStringLiteral("dynamicRowDragImage"));
        // Mouse events pass through the picture to whatever lies under the finger, so it never
        // takes over the drag it illustrates.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the widget's current size, so its scale is set by how large
        // the owner makes this widget.
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
};

// A round 56 × 56 button with a 30 px glyph and a tooltip; without an action it is drawn faint and does nothing.
class ActionButton : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QRectF&, const QColor&)>;

    ActionButton(Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
        setFixedSize(DynamicRowBand::actionButtonSize, DynamicRowBand::actionButtonSize);
        setCursor(Qt::PointingHandCursor);
    }
    void setColors(QColor background, QColor foreground) {
        background_ = background;
        foreground_ = foreground;
        update();
    }
    void setAction(std::function<void()> action) {
        action_ = std::move(action);
        update();
    }
    bool hasAction() const { return bool(action_); }
    void activate() {
        if (!action_) return;
        // The action is copied before it runs, so an action that calls setAction and replaces
        // action_ does not destroy the function while it is still executing.
        const std::function<void()> action = action_;
        action();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = background_;
        // Only the background fades without an action; the glyph keeps its foreground colour.
        if (!action_) fill.setAlpha(disabledAlpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        // The 30 px glyph is centred: in a 56 px button it starts 13 px from each edge.
        const double icon = 30;
        paint_(painter, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), foreground_);
    }
    // Accepting the press makes this widget receive the release and keeps the press from reaching
    // the band beneath.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
    }

private:
    Paint paint_;
    QColor background_;
    QColor foreground_;
    std::function<void()> action_;
};

// The options handle at the band's end edge.
class MenuHandle : public QWidget {
public:
    MenuHandle(const AppIcons* icons, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), icons_(icons), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("dynamicRowMenuHandle"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& colors = AppPaletteContext::colors(this);
        QColor surface = colors.surface;
        surface.setAlpha(handleSurfaceAlpha);
        // The box is inset one extra pixel at the bottom to leave room for the shadow drawn one
        // pixel lower.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.shadow);
        painter.drawRoundedRect(box.translated(0, 1), 10, 10);
        painter.setPen(QPen(colors.border, thinBorder));
        painter.setBrush(surface);
        painter.drawRoundedRect(box, 10, 10);
        // The opacity is lowered only after the surface is drawn, so a disabled handle dims just
        // its icon.
        if (!isEnabled()) painter.setOpacity(0.5);
        const QRectF icon((width() - 28) / 2.0, (height() - 28) / 2.0, 28, 28);
        const AppIcons* icons = icons_;
        // The icon set's "more_vert" picture is used when present, rendered at the screen's pixel
        // ratio; otherwise the painted three dots stand in.
        if (icons && icons->has(QStringLiteral("more_vert")))
            painter.drawPixmap(icon.topLeft(), icons->pixmap(QStringLiteral("more_vert"), colors.textSecondary, 28,
                                                             devicePixelRatioF()));
        else
            paintMore(painter, icon, colors.textSecondary);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    const AppIcons* icons_;
    std::function<void()> onTap_;
};

// The turning circle of a running generation.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(30, 30);
        // One full turn, 0 to 360 degrees, per second; a loop count of -1 repeats it until
        // stopped.
        turn_ = new QVariantAnimation(this);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(1000);
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            angle_ = value.toDouble();
            update();
        });
    }
    void setRunning(bool running) {
        // Starting only when not already running keeps repeated calls from jumping the arc back to
        // 0 degrees.
        if (running && turn_->state() != QAbstractAnimation::Running) turn_->start();
        if (!running) turn_->stop();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double stroke = 3.5;
        painter.setPen(QPen(AppPaletteContext::colors(this).primary, stroke, Qt::SolidLine, Qt::RoundCap));
        // Insetting by the stroke width keeps the whole pen inside the 30 px widget.
        const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
        // Qt measures arc angles in sixteenths of a degree, counterclockwise; negating the angle
        // turns the arc clockwise, and its 270-degree span leaves a quarter gap.
        painter.drawArc(box, int(-angle_ * 16), 270 * 16);
    }

private:
    QVariantAnimation* turn_;
    double angle_ = 0;
};

// The hovered column while a band tile is carried. Takes no input.
class Highlight : public QWidget {
public:
    explicit Highlight(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dynamicRowDropHighlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppPaletteContext::colors(this).primary;
        QColor border = fill;
        // The same primary colour serves both parts: a faint fill at alpha 35 and a stronger
        // outline at alpha 120.
        fill.setAlpha(highlightFillAlpha);
        border.setAlpha(highlightBorderAlpha);
        painter.setPen(QPen(border, 2));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
};

// One colour choice in the colour dialog; a chosen swatch gets a 3 px primary border and a check
// mark, and onTap, set by the owner, runs on a completed left click.
class Swatch : public QWidget {
public:
    Swatch(QColor color, bool chosen, const AppIcons* icons, QWidget* parent)
        : QWidget(parent), color_(std::move(color)), chosen_(chosen), icons_(icons) {
        setFixedSize(DynamicRowBand::swatchSize, DynamicRowBand::swatchSize);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onTap;
    bool isChosen() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& colors = AppPaletteContext::colors(this);
        const double border = chosen_ ? 3 : 1;
        painter.setPen(QPen(chosen_ ? colors.primary : colors.border, border));
        painter.setBrush(color_);
        // The rectangle is inset by half the pen width so the 1 or 3 px border stays inside the 48
        // px square.
        painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);
        if (!chosen_) return;
        const QRectF mark((width() - 24) / 2.0, (height() - 24) / 2.0, 24, 24);
        if (icons_ && icons_->has(QStringLiteral("check"))) {
            painter.drawPixmap(mark.topLeft(),
                               icons_->pixmap(QStringLiteral("check"), colors.textPrimary, 24, devicePixelRatioF()));
        } else {
            // Without a "check" icon a three-point polyline draws the mark instead.
            painter.setPen(QPen(colors.textPrimary, 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawPolyline(
                QPolygonF({QPointF(mark.left() + 4, mark.center().y()), QPointF(mark.left() + 10, mark.bottom() - 5),
                           QPointF(mark.right() - 3, mark.top() + 5)}));
        }
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The onTap test keeps a swatch without a handler from calling an empty function.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    }

private:
    QColor color_;
    bool chosen_;
    const AppIcons* icons_;
};

}  // namespace tovaka::dynamic_row_band_parts
