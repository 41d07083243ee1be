/*
 * Draws a round close button. Its widget is a square of the circle's diameter plus a margin on
 * each side, which leaves room for the soft shadow, while hitButton() accepts only taps inside the
 * circle. Callers place it by its circle centre and fade it through setOpacity(). The shadow image
 * is built on the first paint and reused after that.
 */
#include "presentation/board/game_effects/round_close_button.h"

#include <QPainter>
#include <cmath>

#include "core/theme/game_effect_colors.h"

namespace tovaka {

RoundCloseButton::RoundCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("effectCloseButton"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

QSize RoundCloseButton::sizeHint() const { return {diameter + 2 * margin, diameter + 2 * margin}; }

void RoundCloseButton::setCircleCenter(QPointF center) {
    const QSize size = sizeHint();
    // The centre is rounded, then half the 84-pixel widget side is subtracted. A centre at (200.4,
    // 100.6) gives a top-left corner of (158, 59).
    setGeometry(QRect(QPoint(static_cast<int>(std::round(center.x())) - size.width() / 2,
                             static_cast<int>(std::round(center.y())) - size.height() / 2),
                      size));
}

QPointF RoundCloseButton::circleCenter() const { return QRectF(geometry()).center(); }

void RoundCloseButton::setOpacity(double opacity) {
    // An unchanged opacity skips the repaint; layouts set it on every tick.
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
}

bool RoundCloseButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    // A tap counts only within 26 pixels of the widget's centre, so taps in the shadow margin and
    // the corners miss.
    return std::hypot(d.x(), d.y()) <= diameter / 2.0;
}

void RoundCloseButton::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    painter.translate(QRectF(rect()).center());
    const double r = diameter / 2.0;
    QPainterPath circle;
    circle.addEllipse(QPointF(), r, r);
    // The shadow is built once, at the device pixel ratio of its first paint.
    if (shadow_.isNull()) {
        shadow_ = effect_painting::makeSoftShadow(
            circle, effect_painting::faded(effect_painting::argb(game_effect_colors::shadow), 0.25), 8,
            devicePixelRatioF());
    }
    effect_painting::drawSoftShadow(painter, shadow_, QPointF(0, 3));
    painter.fillPath(circle, effect_painting::argb(game_effect_colors::face));
    // The cross of a 28-pixel close icon: 14 wide arms with a stroke of about 2.
    const double arm = 28.0 * 7 / 24;
    QPen pen(effect_painting::argb(game_effect_colors::ink), 28.0 * 2 / 24);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(-arm, -arm), QPointF(arm, arm));
    painter.drawLine(QPointF(-arm, arm), QPointF(arm, -arm));
}

}  // namespace tovaka
