/*
 * Shows a pencil or lock button attached to the end edge of an anchor area. `setProgress` fills it
 * with a press's progress and, on phones, widens it towards the start side. `setAnchor` and
 * `setState` store the geometry and look. `retarget` picks the target width and either jumps to it
 * or animates it, and `place` sets the geometry so the end edge stays fixed. A left press calls
 * `onPressStart`, a release inside calls `onTap`, and `onPressCancel` follows every left release
 * and a hide during a press.
 */
#include "presentation/widgets/reading_line_edit_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "core/theme/app_palette.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/reading_line_style.h"

namespace tovaka {

using reading_line_style::darkInk;
using reading_line_style::withAlpha;

namespace {

// The duration of the widening and narrowing animation.
constexpr int widenAnimationMs = 160;

}  // namespace

ReadingLineEditButton::ReadingLineEditButton(const AppIcons& icons, QWidget* parent) : QWidget(parent), icons_(icons) {
    setCursor(Qt::PointingHandCursor);
    widthAnimation_.setDuration(widenAnimationMs);
    widthAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame re-places the widget, so it grows towards the start side while its end
    // edge stays put.
    connect(&widthAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        currentWidth_ = value.toReal();
        place();
    });
}

void ReadingLineEditButton::setAnchor(const QRectF& area, bool rtl) {
    area_ = area;
    rtl_ = rtl;
    place();
}

void ReadingLineEditButton::setState(double side, bool locked, bool highContrast, const AppPalette& colors) {
    // `targetWidth` depends on `side_`, so a change of side re-targets at once, without animation.
    const bool sideChanged = side != side_;
    side_ = side;
    locked_ = locked;
    highContrast_ = highContrast;
    primary_ = colors.primary;
    error_ = colors.error;
    ink_ = colors.textPrimary;
    if (sideChanged) retarget(false);
    update();
}

void ReadingLineEditButton::setProgress(double progress, bool phone, double maxWidth) {
    // The progress is clamped to 0..1, so 1.3 fills fully.
    progress_ = std::clamp(progress, 0.0, 1.0);
    phone_ = phone;
    maxWidth_ = maxWidth;
    retarget(true);
    update();
}

void ReadingLineEditButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Widened, the ends are fully round; otherwise they are softer. With side 44 the radius is 22
    // or 13.2.
    const double radius = (widened_ ? 0.5 : 0.3) * side_;
    const double borderWidth = highContrast_ ? 2.5 : 1.5;
    const QColor border = highContrast_ ? ink_ : withAlpha(QColor::fromRgba(darkInk), 80);

    const QPainterPath shape = shapeFor(box, radius);
    painter.fillPath(shape, (highContrast_ ? AppPalette::highContrast() : AppPalette::light()).surface);
    // Widened, the fill grows from the start side towards the end. Otherwise it rises from the
    // bottom: progress 0.5 on height 44 fills the lower 22 pixels.
    if (progress_ > 0) {
        const QColor fill = withAlpha(locked_ ? primary_ : error_, highContrast_ ? 110 : 60);
        QRectF part;
        if (widened_) {
            const double w = box.width() * progress_;
            part = rtl_ ? QRectF(box.right() - w, box.top(), w, box.height())
                        : QRectF(box.left(), box.top(), w, box.height());
        } else {
            const double h = box.height() * progress_;
            part = QRectF(box.left(), box.bottom() - h, box.width(), h);
        }
        QPainterPath fillPath;
        fillPath.addRect(part);
        // Clipping to the shape keeps the fill inside the rounded corners.
        painter.fillPath(shape.intersected(fillPath), fill);
    }
    const double half = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(Qt::NoBrush);
    // The border path is inset by half its width, and its radius shrinks by the same amount, so
    // the stroke lies inside the fill's outline.
    painter.drawPath(shapeFor(box.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));

    const double symbol = 0.5 * side_;
    // The icon sits in a side-wide square at the end edge, so it does not move while the button
    // widens.
    const QRectF square = rtl_ ? QRectF(box.left(), box.top(), side_, box.height())
                               : QRectF(box.right() - side_, box.top(), side_, box.height());
    const QRectF symbolBox(square.center().x() - symbol / 2, square.center().y() - symbol / 2, symbol, symbol);
    const QPixmap pixmap = icons_.pixmap(locked_ ? QStringLiteral("lock") : QStringLiteral("edit"), ink_,
                                         std::max(1, static_cast<int>(std::lround(symbol))), devicePixelRatioF());
    if (!pixmap.isNull()) painter.drawPixmap(symbolBox, pixmap, QRectF(pixmap.rect()));
}

void ReadingLineEditButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    if (onPressStart) onPressStart();
}

void ReadingLineEditButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    // `onPressCancel` follows every completed left release, whether or not `onTap` ran.
    const QPointer<ReadingLineEditButton> self(this);
    if (rect().contains(event->position().toPoint()) && onTap) onTap();
    // The tap may have moved to another screen and deleted the line.
    if (self && onPressCancel) onPressCancel();
}

void ReadingLineEditButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The keys call `onTap` directly, without `onPressStart` or `onPressCancel`.
        if (onTap) onTap();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void ReadingLineEditButton::hideEvent(QHideEvent* event) {
    // A button hidden mid-press still reports the cancel, so a started press is always closed.
    if (pressed_) {
        pressed_ = false;
        if (onPressCancel) onPressCancel();
    }
    QWidget::hideEvent(event);
}

QPainterPath ReadingLineEditButton::shapeFor(const QRectF& box, double radius) const {
    // The radius is capped at half the shorter side. A radius of 22 on a 44×30 box becomes 15.
    const double r = std::min({radius, box.width() / 2, box.height() / 2});
    QPainterPath path;
    if (!rtl_) {
        path.moveTo(box.right(), box.top());
        path.lineTo(box.right(), box.bottom());
        path.lineTo(box.left() + r, box.bottom());
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
        path.lineTo(box.left(), box.top() + r);
        path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    } else {
        path.moveTo(box.left(), box.top());
        path.lineTo(box.left(), box.bottom());
        path.lineTo(box.right() - r, box.bottom());
        path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 270, 90);
        path.lineTo(box.right(), box.top() + r);
        path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 0, 90);
    }
    path.closeSubpath();
    return path;
}

void ReadingLineEditButton::retarget(bool animated) {
    // Widening needs a phone and more than 5% progress.
    widened_ = phone_ && progress_ > 0.05;
    const double target = targetWidth();
    // If an animation to the same target is already running, repeated progress calls leave it
    // alone instead of restarting it.
    if (widthAnimation_.state() == QAbstractAnimation::Running && widthAnimation_.endValue().toReal() == target) return;
    widthAnimation_.stop();
    // The width jumps when the call is not animated, animations are off, no width has been set
    // yet, or the widget is hidden.
    if (!animated || !animationsEnabled_ || currentWidth_ <= 0 || !isVisible()) {
        currentWidth_ = target;
        place();
        return;
    }
    // A change smaller than 0.01 is not worth animating.
    if (std::abs(currentWidth_ - target) < 0.01) return;
    widthAnimation_.setStartValue(currentWidth_);
    widthAnimation_.setEndValue(target);
    widthAnimation_.start();
}

void ReadingLineEditButton::place() {
    // Before any width is set, the button is one side wide.
    const double w = currentWidth_ > 0 ? currentWidth_ : side_;
    // Only the start edge moves. With area right 400 and w 132, x is 268.
    const double x = rtl_ ? area_.left() : area_.right() - w;
    setGeometry(QRectF(x, area_.top(), w, area_.height()).toRect());
    update();
}

}  // namespace tovaka
