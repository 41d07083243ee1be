#include "presentation/board_edit/horizontal_overflow_scroller.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>
#include <algorithm>

#include "core/theme/app_palette_context.h"
#include "core/theme/board_edit_colors.h"
#include "core/theme/color_math.h"

namespace tovaka {

// --- EdgeTint ---

EdgeTint::EdgeTint(bool atLeft, QWidget* parent) : QWidget(parent), atLeft_(atLeft) {
    setObjectName(atLeft ? QStringLiteral("edge-tint-left") : QStringLiteral("edge-tint-right"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void EdgeTint::setColor(const QColor& color) {
    color_ = color;
    update();
}

void EdgeTint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor edge = color_;
    edge.setAlpha(board_edit_colors::edgeTintAlpha);
    QColor inner = color_;
    inner.setAlpha(0);
    QLinearGradient gradient(atLeft_ ? QPointF(0, 0) : QPointF(width(), 0),
                             atLeft_ ? QPointF(width(), 0) : QPointF(0, 0));
    gradient.setColorAt(0, edge);
    gradient.setColorAt(1, inner);
    painter.fillRect(rect(), gradient);
}

// --- HorizontalOverflowScroller ---

HorizontalOverflowScroller::HorizontalOverflowScroller(QWidget* content, double fadeWidth, QWidget* parent)
    : QWidget(parent), content_(content), fadeWidth_(fadeWidth) {
    area_ = new QScrollArea(this);
    area_->setWidgetResizable(false);
    area_->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    content_->setParent(area_->viewport());
    area_->setWidget(content_);
    content_->installEventFilter(this);
    attach();
}

HorizontalOverflowScroller::HorizontalOverflowScroller(QScrollArea* area, double fadeWidth, QWidget* parent)
    : QWidget(parent), content_(area->widget()), fadeWidth_(fadeWidth), sizesContent_(false) {
    area_ = area;
    area_->setParent(this);
    attach();
}

void HorizontalOverflowScroller::attach() {
    setObjectName(QStringLiteral("horizontal-overflow-scroller"));
    if (area_->objectName().isEmpty()) area_->setObjectName(QStringLiteral("overflow-scroll-area"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    area_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    if (content_) content_->setAutoFillBackground(false);
    area_->viewport()->installEventFilter(this);
    QScroller::grabGesture(area_->viewport(), QScroller::TouchGesture);
    // The row follows the finger, so the control the finger landed on stays under it to the end of the drag:
    // its press is called off once the row scrolls, or lifting the finger would tap it.
    connect(QScroller::scroller(area_->viewport()), &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Dragging) letGoOfPressedControls();
    });

    QScrollBar* bar = area_->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &HorizontalOverflowScroller::onMetrics);
    connect(bar, &QScrollBar::rangeChanged, this, &HorizontalOverflowScroller::onMetrics);

    fade_ = new QGraphicsOpacityEffect(area_);
    fade_->setOpacity(1.0);
    fade_->setEnabled(false);
    area_->setGraphicsEffect(fade_);

    leftTint_ = new EdgeTint(true, this);
    rightTint_ = new EdgeTint(false, this);
    leftTint_->hide();
    rightTint_->hide();
    onMetrics();
}

QSize HorizontalOverflowScroller::sizeHint() const {
    if (!sizesContent_) return area_->sizeHint();
    return {content_->sizeHint().width(), content_->sizeHint().height()};
}

QSize HorizontalOverflowScroller::minimumSizeHint() const {
    if (!sizesContent_) return {0, area_->minimumSizeHint().height()};
    return {0, content_->sizeHint().height()};
}

bool HorizontalOverflowScroller::leftShaded() const {
    return layoutDirection() == Qt::RightToLeft ? hiddenAfter_ : hiddenBefore_;
}

bool HorizontalOverflowScroller::rightShaded() const {
    return layoutDirection() == Qt::RightToLeft ? hiddenBefore_ : hiddenAfter_;
}

double HorizontalOverflowScroller::fadeFraction() const {
    if (width() <= 0) return maxFadeFraction;
    return std::min(fadeWidth_ / width(), maxFadeFraction);
}

void HorizontalOverflowScroller::scrollBy(int pixels) {
    QScrollBar* bar = area_->horizontalScrollBar();
    bar->setValue(bar->value() + pixels);
}

void HorizontalOverflowScroller::letGoOfPressedControls() {
    if (!content_) return;
    for (QAbstractButton* button : content_->findChildren<QAbstractButton*>()) {
        if (!button->isDown()) continue;
        // As a pointer that leaves the button and is lifted outside it: the button lets the press go and ignores
        // the rest of it, and keeps the press's grab, so the moves and the lifting still reach it.
        const QPointF outside(-button->width(), -button->height());
        const QPointF global = button->mapToGlobal(outside);
        QMouseEvent leave(QEvent::MouseMove, outside, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &leave);
        QMouseEvent lift(QEvent::MouseButtonRelease, outside, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &lift);
    }
}

void HorizontalOverflowScroller::onMetrics() {
    const QScrollBar* bar = area_->horizontalScrollBar();
    const bool before = isHiddenBefore(bar->value(), bar->minimum());
    const bool after = isHiddenAfter(bar->value(), bar->maximum());
    if (before == hiddenBefore_ && after == hiddenAfter_) return;
    hiddenBefore_ = before;
    hiddenAfter_ = after;
    applyShading();
}

void HorizontalOverflowScroller::applyShading() {
    const bool left = leftShaded();
    const bool right = rightShaded();
    const QColor accent = AppPaletteContext::colors(this).primary;
    leftTint_->setColor(accent);
    rightTint_->setColor(accent);
    leftTint_->setVisible(left);
    rightTint_->setVisible(right);
    leftTint_->raise();
    rightTint_->raise();
    if (!left && !right) {
        fade_->setEnabled(false);
        return;
    }
    // Transparent at a shaded edge, opaque from the fade's width inwards; an unshaded side is not faded.
    const double f = fadeFraction();
    QLinearGradient mask(0, 0, std::max(1, width()), 0);
    const QColor opaque = QColor::fromRgba(color_math::black);
    QColor transparent = opaque;
    transparent.setAlpha(0);
    mask.setColorAt(0, left ? transparent : opaque);
    mask.setColorAt(f, opaque);
    mask.setColorAt(1 - f, opaque);
    mask.setColorAt(1, right ? transparent : opaque);
    fade_->setOpacityMask(QBrush(mask));
    fade_->setEnabled(true);
}

void HorizontalOverflowScroller::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    area_->setGeometry(rect());
    if (sizesContent_)
        content_->resize(content_->sizeHint().width(), std::max(height(), content_->sizeHint().height()));
    const int tintWidth = static_cast<int>(fadeWidth_);
    leftTint_->setGeometry(0, 0, tintWidth, height());
    rightTint_->setGeometry(width() - tintWidth, 0, tintWidth, height());
    onMetrics();
    applyShading();
}

void HorizontalOverflowScroller::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange) applyShading();
}

bool HorizontalOverflowScroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        // The row's preferred width changed (texts, buttons shown or hidden).
        content_->resize(content_->sizeHint().width(), std::max(height(), content_->sizeHint().height()));
        updateGeometry();
    }
    if (watched == area_->viewport() && event->type() == QEvent::Wheel) {
        // A plain wheel scrolls the row sideways: it has nothing to scroll up or down. A turn towards the user goes
        // on towards the end of the row in either reading direction, as a board's own sideways scrolling does; a
        // tilt goes the way it leans. The bar's value grows towards the end in both directions.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        if (delta.x() != 0)
            scrollBy((rightToLeft ? delta.x() : -delta.x()) / 2);
        else
            scrollBy(-delta.y() / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
