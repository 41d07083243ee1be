/*
 * Paints one round button of four looks and shrinks it while pressed. At rest the drawing is
 * cached in `drawing_`; `set()` in the header clears that cache, and `paintEvent` redraws it when
 * the size, pixel ratio or enabled state changes. While the scale differs from 1, every frame is
 * drawn as vectors. A left press animates the scale down and its release animates it back. The
 * action runs only when the release lands inside the widget, or on Space, Return or Enter, and
 * never while disabled.
 */
#include "presentation/widgets/reading_line_circle_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/theme/app_palette.h"
#include "core/theme/color_math.h"
#include "core/theme/motion_curves.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/reading_line_style.h"

namespace tovaka {

using reading_line_style::withAlpha;

namespace {

// The scale the button shrinks to while held, reached over `pressAnimationMs`.
constexpr double pressedScale = 0.85;
constexpr int pressAnimationMs = 100;

// A magnifying glass with a plus or a minus in its lens, in a square of `size`.
void paintMagnifier(QPainter& painter, const QRectF& box, const QColor& color, bool minus) {
    // Every length is a fraction of the box's width, so the box is taken as square. For s = 40:
    // centre (16.4, 16.4), lens radius 10.8, ring pen 3.4, handle pen 4.4, arms 5.2 long.
    const double s = box.width();
    const QPointF centre = box.topLeft() + QPointF(0.41 * s, 0.41 * s);
    const double radius = 0.27 * s;
    QPen pen(color, 0.085 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    pen.setWidthF(0.11 * s);
    painter.setPen(pen);
    // radius/√2 on both axes puts the handle's start on the ring at 45° towards the lower right.
    // For radius 10.8 that is about 7.6.
    const double reach = radius / std::sqrt(2.0);
    painter.drawLine(centre + QPointF(reach, reach), box.topLeft() + QPointF(0.86 * s, 0.86 * s));
    pen.setWidthF(0.075 * s);
    painter.setPen(pen);
    const double arm = 0.13 * s;
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    // The horizontal arm alone makes the minus; the vertical arm turns it into a plus.
    if (!minus) painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

}  // namespace

ReadingLineCircleButton::ReadingLineCircleButton(Kind kind, const AppIcons& icons, QWidget* parent)
    : QWidget(parent), kind_(kind), icons_(icons) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    animation_.setDuration(pressAnimationMs);
    animation_.setEasingCurve(cubicBezier(0.42, 0, 0.58, 1));
    // Each animation step stores the scale and repaints, so `paintEvent` takes the vector path
    // until the scale is back at exactly 1.0.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toReal();
        update();
    });
}

void ReadingLineCircleButton::setDiameter(double diameter) {
    // The diameter is rounded to whole pixels, so 43.6 gives 44. The widget is resized only when
    // that differs, so unchanged calls cause no resize.
    const int side = static_cast<int>(std::lround(diameter));
    if (size() != QSize(side, side)) resize(side, side);
}

void ReadingLineCircleButton::setIcon(const QString& name, bool mirrored) {
    set(glyph_, Glyph::icon);
    set(iconName_, name);
    set(mirrored_, mirrored);
}

void ReadingLineCircleButton::activate() {
    if (isEnabled() && action_) action_();
}

void ReadingLineCircleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Any scale other than exactly 1.0 bypasses the cache, because the cached pixmap is drawn at
    // full size only.
    if (scale_ != 1.0) {
        // Pressed: drawn at its scale, as vectors.
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale_, scale_);
        painter.translate(-centre);
        paintButton(painter);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The cache is sized in device pixels, so 44×44 at ratio 1.5 is 66×66.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Enabled state does not pass through `set()`, so `drawnEnabled_` records what the cache shows
    // and a mismatch forces a redraw.
    if (drawing_.isNull() || drawing_.size() != pixels || drawing_.devicePixelRatio() != dpr ||
        drawnEnabled_ != isEnabled()) {
        drawing_ = QPixmap(pixels);
        drawing_.setDevicePixelRatio(dpr);
        drawing_.fill(Qt::transparent);
        QPainter cache(&drawing_);
        cache.setRenderHint(QPainter::Antialiasing);
        paintButton(cache);
        drawnEnabled_ = isEnabled();
    }
    painter.drawPixmap(QPointF(0, 0), drawing_);
}

void ReadingLineCircleButton::paintButton(QPainter& painter) const {
    const QPointF centre = QRectF(rect()).center();
    const double size = width();
    const bool enabled = isEnabled();
    // `highContrast_` picks the palette for every kind.
    const AppPalette& palette = highContrast_ ? AppPalette::highContrast() : AppPalette::light();

    QColor fill;
    QColor symbol;
    QColor border;
    double borderWidth = 0;
    double symbolSize = 0;
    switch (kind_) {
        case Kind::filled:
            fill = palette.primaryDark;
            symbol = palette.onPrimary;
            if (dark_) {
                border = QColor::fromRgba(color_math::white);
                borderWidth = 2;
            }
            // Symbol sizes are proportions of a 78-pixel design diameter. At diameter 39 the
            // filled symbol is 20 pixels.
            symbolSize = size * 40 / 78;
            break;
        case Kind::plain:
        case Kind::emphasised: {
            const bool emphasised = kind_ == Kind::emphasised;
            fill = palette.surface;
            // A disabled symbol keeps its colour at alpha 60, or 90 in high contrast.
            symbol = enabled ? color_ : withAlpha(color_, highContrast_ ? 90 : 60);
            symbolSize = size * (emphasised ? 48 : 34) / 78;
            borderWidth = emphasised ? 3.5 : highContrast_ ? 2.5 : 2;
            if (highContrast_)
                border = symbol;
            else
                border = withAlpha(color_, enabled ? (emphasised ? 220 : 120) : (emphasised ? 80 : 40));
            break;
        }
        case Kind::speak: {
            const QColor speak = palette.speakAction;
            fill = palette.surface;
            symbol = enabled ? speak : withAlpha(speak, highContrast_ ? 90 : 60);
            symbolSize = size * 46 / 78;
            borderWidth = 4;
            border = highContrast_ ? symbol : withAlpha(speak, enabled ? 200 : 80);
            break;
        }
    }

    // The circle is inset by half the border, so the stroke stays inside the widget. A border of 4
    // on a 44-pixel button gives a circle spanning 2 to 42.
    const QRectF circle = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    painter.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawEllipse(circle);

    const QRectF box(centre.x() - symbolSize / 2, centre.y() - symbolSize / 2, symbolSize, symbolSize);
    // The zoom glyphs are drawn as vectors rather than fetched as icons.
    if (glyph_ != Glyph::icon) {
        paintMagnifier(painter, box, symbol, glyph_ == Glyph::zoomOut);
        return;
    }
    // At least 1 pixel is requested, so a tiny button still asks for a valid size.
    const int pixels = std::max(1, static_cast<int>(std::lround(symbolSize)));
    const QPixmap pixmap = icons_.pixmap(iconName_, symbol, pixels, devicePixelRatioF());
    if (pixmap.isNull()) return;
    // The flip is about the centre's x, so the mirrored icon stays in the same box.
    if (mirrored_) {
        painter.translate(centre.x(), 0);
        painter.scale(-1, 1);
        painter.translate(-centre.x(), 0);
    }
    painter.drawPixmap(box, pixmap, QRectF(pixmap.rect()));
}

void ReadingLineCircleButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    animateTo(pressedScale);
}

void ReadingLineCircleButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no recorded press goes to the base class, for example after a disable cleared
    // `pressed_`. Releasing outside the widget springs back without acting.
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    animateTo(1.0);
    if (rect().contains(event->position().toPoint())) activate();
}

void ReadingLineCircleButton::keyPressEvent(QKeyEvent* event) {
    // Keys act at once, with no press animation.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        activate();
    else
        QWidget::keyPressEvent(event);
}

void ReadingLineCircleButton::changeEvent(QEvent* event) {
    // A button disabled mid-press springs back.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // The scale is reset without animation, and the next paint rebuilds the cache for the
        // disabled look.
        pressed_ = false;
        animation_.stop();
        scale_ = 1.0;
        update();
    }
    QWidget::changeEvent(event);
}

// Each new animation starts from the current scale, so releasing partway through the shrink
// reverses smoothly from where it was.
void ReadingLineCircleButton::animateTo(qreal target) {
    animation_.stop();
    if (!animationsEnabled_) {
        scale_ = target;
        update();
        return;
    }
    animation_.setStartValue(scale_);
    animation_.setEndValue(target);
    animation_.start();
}

}  // namespace tovaka
