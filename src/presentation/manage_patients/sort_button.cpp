/*
 * Draws a pill-shaped sort button whose label, when active, is followed by an arrow that points up
 * for ascending and down otherwise. lookFor maps the active flag to label, border and fill colors
 * and a weight. labelFont, sizeHint and paintEvent all use that mapping, so text is measured and
 * painted in the same weight. setState relayouts and repaints only when something changes.
 */
#include "presentation/manage_patients/sort_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/theme/app_palette_context.h"

namespace tovaka {

namespace {

constexpr int kRadius = 12;
constexpr int kPaddingX = 12;
constexpr int kPaddingY = 8;
constexpr int kArrowGap = 4;
constexpr int kTintAlpha = 31;  // about 12 %

}  // namespace

SortButton::Look SortButton::lookFor(const AppPalette& colors, bool active) {
    // Inactive: secondary label color, plain border, no fill and a lighter weight.
    if (!active) return Look{colors.textSecondary, colors.border, QColor(Qt::transparent), QFont::Medium};
    QColor tint = colors.highlight;
    tint.setAlpha(kTintAlpha);
    return Look{colors.highlight, colors.highlight, tint, QFont::DemiBold};
}

SortButton::SortButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SortButton::setState(bool active, bool ascending) {
    if (active_ == active && ascending_ == ascending) return;
    active_ = active;
    ascending_ = ascending;
    // The arrow changes the width, so the layout must ask for a new size.
    updateGeometry();
    update();
}

QFont SortButton::labelFont() const {
    QFont labelFont = font();
    labelFont.setWeight(QFont::Weight(lookFor(AppPaletteContext::colors(this), active_).weight));
    return labelFont;
}

QSize SortButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // With a text advance of 60, an inactive button wants 60 + 2 + 0 + 24 = 86 pixels wide; when
    // active, 4 plus the arrow size is added.
    const int arrow = active_ ? kArrowGap + arrowSize : 0;
    // A pixel to spare each side: the advance is rounded, and eliding measures the text its own way.
    return {metrics.horizontalAdvance(text()) + 2 + arrow + 2 * kPaddingX,
            std::max(metrics.height(), arrowSize) + 2 * kPaddingY};
}

QSize SortButton::minimumSizeHint() const {
    // The label may be cut down to its ellipsis.
    const QFontMetrics metrics(labelFont());
    const int arrow = active_ ? kArrowGap + arrowSize : 0;
    // The narrowest the button allows is an ellipsis, the arrow and the padding, at full height.
    return {metrics.horizontalAdvance(QChar(0x2026)) + arrow + 2 * kPaddingX, sizeHint().height()};
}

void SortButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Font and palette changes can change the measured label, so the size is asked for again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) updateGeometry();
}

void SortButton::paintEvent(QPaintEvent*) {
    const Look look = lookFor(AppPaletteContext::colors(this), active_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset centers the 1-pixel border on pixels, so it is not clipped at the edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(box, kRadius, kRadius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect inner = rect().adjusted(kPaddingX, 0, -kPaddingX, 0);
    QRect arrowBox;
    if (active_) {
        // The arrow follows the label in reading order.
        const int arrowLeft = rtl ? inner.left() : inner.right() - arrowSize + 1;
        arrowBox = QRect(arrowLeft, (height() - arrowSize) / 2, arrowSize, arrowSize);
        if (rtl)
            inner.setLeft(inner.left() + arrowSize + kArrowGap);
        else
            inner.setRight(inner.right() - arrowSize - kArrowGap);
    }
    painter.setFont(labelFont());
    painter.setPen(look.label);
    // A label too long for what remains is cut with an ellipsis.
    const QString label = painter.fontMetrics().elidedText(text(), Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label);

    if (!active_) return;
    // An arrow of a shaft and a head, pointing up while ascending.
    const QRectF a = QRectF(arrowBox).adjusted(3, 2, -3, -2);
    const qreal mid = a.center().x();
    const qreal tip = ascending_ ? a.top() : a.bottom();
    const qreal tail = ascending_ ? a.bottom() : a.top();
    const qreal headBase = ascending_ ? a.top() + a.width() / 2 : a.bottom() - a.width() / 2;
    QPainterPath arrow;
    arrow.moveTo(mid, tail);
    arrow.lineTo(mid, tip);
    arrow.moveTo(a.left(), headBase);
    arrow.lineTo(mid, tip);
    arrow.lineTo(a.right(), headBase);
    painter.setPen(QPen(look.label, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
}

}  // namespace tovaka
