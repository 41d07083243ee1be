/*
 * Draws a fixed-size chip whose size comes entirely from sizeHint. setState and setCompact call
 * updateGeometry only when the label or the compact flag changes, because only those alter the
 * size. A new icon or colour just needs a repaint. paintEvent mirrors the icon and text positions
 * in right-to-left layouts, and changeEvent repaints when the direction or the palette changes,
 * since the text colour comes from the palette at paint time.
 */
#include "presentation/widgets/local_only/sync_state_chip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"

namespace tovaka {

namespace {

constexpr int kChipIconSize = 16;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr int kGap = 4;
constexpr int kCompactPadding = 2;
constexpr qreal kRadius = 12.0;
// Alpha out of 255 for the filled background, so the fill is a faint tint while the outline uses
// the full colour.
constexpr int kTintAlpha = 36;

}  // namespace

SyncStateChip::SyncStateChip(QWidget* parent) : QWidget(parent) {
    setFont(AppTheme::font(TextRole::labelLarge));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SyncStateChip::setState(const QPixmap& icon, const QColor& color, const QString& label) {
    icon_ = icon;
    color_ = color;
    if (label_ != label) {
        label_ = label;
        updateGeometry();
    }
    update();
}

void SyncStateChip::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    updateGeometry();
    update();
}

QSize SyncStateChip::sizeHint() const {
    // A compact chip is the icon with 2 pixels on each side: 20 by 20.
    if (compact_) return {kChipIconSize + 2 * kCompactPadding, kChipIconSize + 2 * kCompactPadding};
    const QFontMetrics metrics(font());
    // Example: a 60-pixel label in a 20-pixel-high font gives a width of 8+16+4+60+8 = 96 and a
    // height of max(16, 20)+8 = 28.
    const int height = std::max(kChipIconSize, metrics.height()) + 2 * kPaddingY;
    return {kPaddingX + kChipIconSize + kGap + metrics.horizontalAdvance(label_) + kPaddingX, height};
}

void SyncStateChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the widget, so its stroke is not
    // clipped at the edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!compact_) {
        QColor tint = color_;
        tint.setAlpha(kTintAlpha);
        QPainterPath shape;
        shape.addRoundedRect(bounds, kRadius, kRadius);
        painter.fillPath(shape, tint);
        painter.setPen(QPen(color_, 1.0));
        painter.drawPath(shape);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int padding = compact_ ? kCompactPadding : kPaddingX;
    const int iconX = rtl ? width() - padding - kChipIconSize : padding;
    const QRect iconRect(iconX, (height() - kChipIconSize) / 2, kChipIconSize, kChipIconSize);
    if (!icon_.isNull()) painter.drawPixmap(iconRect, icon_);
    if (compact_) return;
    painter.setPen(AppPaletteContext::colors(this).textPrimary);
    // In right-to-left layouts the text runs from the left padding up to the gap before the icon.
    // Otherwise it runs from after the gap to the right edge. AlignAbsolute keeps Left and Right
    // literal so they are not mirrored a second time.
    const QRect textRect = rtl ? QRect(kPaddingX, 0, iconRect.left() - kGap - kPaddingX, height())
                               : QRect(iconRect.right() + 1 + kGap, 0, width() - iconRect.right() - 1 - kGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_);
}

void SyncStateChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange) update();
}

}  // namespace tovaka
