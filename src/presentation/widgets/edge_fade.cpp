/*
 * A gradient strip laid over one edge of its parent, whose opacity is faded by a
 * QVariantAnimation. An event filter on the parent moves the strip back to its edge on every
 * parent resize. paintEvent draws a linear gradient from the colour at the outer edge to fully
 * transparent on the inner side, scaled by the current opacity. Visibility is carried only by
 * opacity: the widget itself is shown once and stays shown.
 */
#include "presentation/widgets/edge_fade.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace tovaka {

EdgeFade::EdgeFade(EdgeFadeDirection direction, QColor color, QWidget* parent)
    : QWidget(parent), direction_(direction), color_(color) {
    setObjectName(QStringLiteral("edgeFade"));
    // Clicks and touches pass through to the widgets under the strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    animation_.setDuration(kFadeMs);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
    // Without a parent nothing is watched, and placeAlongEdge leaves the geometry as it is.
    if (parent) parent->installEventFilter(this);
    placeAlongEdge();
    // Opacity decides whether it shows; the widget itself stays shown, also when made under a shown parent.
    show();
}

void EdgeFade::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void EdgeFade::setFadeVisible(bool visible, bool animated) {
    const qreal target = visible ? 1.0 : 0.0;
    visible_ = visible;
    // When the widget is not visible, or the caller asks for no animation, any running fade stops
    // and the opacity jumps to the target.
    if (!animated || !isVisible()) {
        animation_.stop();
        opacity_ = target;
        update();
        return;
    }
    // A fade already running toward the same target keeps going. A reversal starts from the
    // current opacity with the full duration: hiding at 0.4 during a fade-in runs 150 ms from 0.4
    // down to 0.
    if (animation_.state() == QAbstractAnimation::Running && animation_.endValue().toReal() == target) return;
    animation_.stop();
    // Already at the target, for example hiding a strip that is already hidden, there is nothing
    // to animate.
    if (opacity_ == target) return;
    animation_.setStartValue(opacity_);
    animation_.setEndValue(target);
    animation_.start();
}

// The right and down strips begin kThickness before the far edge. For a 300 x 200 parent, down
// gives x 0, y 172, 300 wide, 28 high.
QRect EdgeFade::stripRect(EdgeFadeDirection direction, QSize parentSize) {
    const int w = parentSize.width();
    const int h = parentSize.height();
    switch (direction) {
        case EdgeFadeDirection::left:
            return QRect(0, 0, kThickness, h);
        case EdgeFadeDirection::right:
            return QRect(w - kThickness, 0, kThickness, h);
        case EdgeFadeDirection::up:
            return QRect(0, 0, w, kThickness);
        case EdgeFadeDirection::down:
            return QRect(0, h - kThickness, w, kThickness);
    }
    // Reached only for a value outside the enum, which gives an empty rectangle.
    return QRect();
}

void EdgeFade::placeAlongEdge() {
    if (parentWidget()) setGeometry(stripRect(direction_, parentWidget()->size()));
}

bool EdgeFade::eventFilter(QObject* watched, QEvent* event) {
    // The base call does not consume the event, so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) placeAlongEdge();
    return QWidget::eventFilter(watched, event);
}

void EdgeFade::paintEvent(QPaintEvent*) {
    // At zero opacity nothing is drawn at all.
    if (opacity_ <= 0.0) return;
    const QRectF r = rect();
    QPointF edge;
    QPointF inner;
    // The gradient runs along one axis only, from the outer edge inwards, so the other coordinate
    // is left at 0.
    switch (direction_) {
        case EdgeFadeDirection::left:
            edge = QPointF(r.left(), 0);
            inner = QPointF(r.right() + 1, 0);
            break;
        case EdgeFadeDirection::right:
            edge = QPointF(r.right() + 1, 0);
            inner = QPointF(r.left(), 0);
            break;
        case EdgeFadeDirection::up:
            edge = QPointF(0, r.top());
            inner = QPointF(0, r.bottom() + 1);
            break;
        case EdgeFadeDirection::down:
            edge = QPointF(0, r.bottom() + 1);
            inner = QPointF(0, r.top());
            break;
    }
    QLinearGradient gradient(edge, inner);
    QColor transparent = color_;
    // The end stop is the same colour with alpha 0, so the fade does not darken on its way
    // through, as blending toward transparent black would.
    transparent.setAlpha(0);
    gradient.setColorAt(0.0, color_);
    gradient.setColorAt(1.0, transparent);
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.fillRect(rect(), gradient);
}

}  // namespace tovaka
