/*
 * A checkable button drawn by hand as a rounded card with its icon above a one-line label, sized
 * from a phone or a larger set of metrics fixed at construction. setSelected keeps the checked
 * state and the selected_ flag together; the flag picks the label weight, frame width, fill and
 * colours. iconRect and labelRect centre the icon-plus-label block vertically, and paintEvent
 * draws into them. Font, language and palette changes trigger a relayout or a repaint.
 */
#include "presentation/board_edit/panels/image_mode_chip.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/theme/app_palette_context.h"

namespace tovaka {

namespace {

constexpr int kModeChipRadius = 12;
constexpr int kModeChipPadding = 12;
constexpr int kModeChipIconGap = 4;
// The tint of the selected chip: the accent at this opacity over the card.
constexpr qreal kModeChipTint = 0.15;

struct ModeChipMetrics {
    int height;
    int icon;
    int labelPixels;
    int minWidth;
};

ModeChipMetrics modeChipMetrics(bool phone) {
    return phone ? ModeChipMetrics{.height = 56, .icon = 22, .labelPixels = 12, .minWidth = 64}
                 : ModeChipMetrics{.height = 68, .icon = 26, .labelPixels = 14, .minWidth = 80};
}

}  // namespace

ImageModeChip::ImageModeChip(bool phone, QWidget* parent) : QAbstractButton(parent), phone_(phone) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const ModeChipMetrics metrics = modeChipMetrics(phone_);
    setIconSize(QSize(metrics.icon, metrics.icon));
}

// The checked state is set on every call, but selected_ and the repaint change only when the value
// differs.
void ImageModeChip::setSelected(bool selected) {
    setChecked(selected);
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

QFont ImageModeChip::labelFont() const {
    QFont font = this->font();
    font.setPixelSize(modeChipMetrics(phone_).labelPixels);
    font.setWeight(selected_ ? QFont::DemiBold : QFont::Medium);
    return font;
}

// The width is measured in DemiBold even when unselected, so selecting a chip never widens it; a
// 40-pixel label on the larger metrics gives max(80, 40 + 24) = 80.
QSize ImageModeChip::sizeHint() const {
    const ModeChipMetrics metrics = modeChipMetrics(phone_);
    QFont bold = labelFont();
    bold.setWeight(QFont::DemiBold);
    const int label = QFontMetrics(bold).horizontalAdvance(text());
    return {std::max(metrics.minWidth, label + 2 * kModeChipPadding), metrics.height};
}

QRect ImageModeChip::iconRect() const {
    const int side = iconSize().height();
    const int lineHeight = QFontMetrics(labelFont()).height();
    // The block is icon, gap and one text line; with a 68-pixel chip, a 26-pixel icon and a
    // 17-pixel line it is 47 high, so top = (68 - 47) / 2 = 10.
    const int block = side + kModeChipIconGap + lineHeight;
    const int top = std::max(0, (height() - block) / 2);
    return {(width() - side) / 2, top, side, side};
}

QRect ImageModeChip::labelRect() const {
    const QRect icon = iconRect();
    const int lineHeight = QFontMetrics(labelFont()).height();
    // QRect::bottom() is one pixel short of the edge, hence the +1; the label is inset by half the
    // padding on each side.
    return {kModeChipPadding / 2, icon.bottom() + 1 + kModeChipIconGap, width() - kModeChipPadding, lineHeight};
}

void ImageModeChip::paintEvent(QPaintEvent*) {
    const AppPalette& palette = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal frame = selected_ ? 2.5 : 1.0;
    // Inset by half the pen width so the stroke stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
    QColor fill = palette.card;
    // The opaque card is painted first so the translucent accent tint lies over the card, not over
    // whatever is behind the chip.
    if (selected_) {
        QColor tint = palette.primary;
        tint.setAlphaF(kModeChipTint);
        QPainterPath shape;
        shape.addRoundedRect(box, kModeChipRadius, kModeChipRadius);
        painter.fillPath(shape, fill);
        fill = tint;
    }
    QColor border = selected_ ? palette.primary : palette.border;
    if (!isEnabled()) border = palette.disabledFill;
    painter.setPen(QPen(border, frame));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kModeChipRadius, kModeChipRadius);
    // Only unselected chips get the dotted focus ring; a selected one already shows the thick
    // accent border.
    if (hasFocus() && !selected_) {
        painter.setPen(QPen(palette.primaryDark, 1.5, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), kModeChipRadius - 3, kModeChipRadius - 3);
    }

    icon().paint(&painter, iconRect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    painter.setFont(labelFont());
    painter.setPen(!isEnabled() ? palette.disabledText : selected_ ? palette.primaryDark : palette.textPrimary);
    const QRect label = labelRect();
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

void ImageModeChip::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // sizeHint depends on the font and the label text.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) updateGeometry();
    if (event->type() == QEvent::PaletteChange) update();
}

}  // namespace tovaka
