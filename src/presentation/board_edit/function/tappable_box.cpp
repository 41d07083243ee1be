/*
 * Draws and colours a tappable rounded box. The constructor gives it a box layout, and addLabel
 * and addIcon put labels into that layout (or into a nested layout) that ignore the mouse and
 * carry dynamic-property tags. restyle then walks every child QLabel and recolours its text, or
 * redraws its icon, from those tags in the colour ink() picks for the current state. restyle runs
 * after each label or icon is added, after a mark change, and on enable, palette and
 * layout-direction changes, so labels follow the box without being kept in a list. paintEvent
 * draws only the frame and fill behind them.
 */
#include "presentation/board_edit/function/tappable_box.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "core/theme/app_palette_context.h"
#include "core/theme/tile_function_colors.h"
#include "presentation/board_edit/directional_icons.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Dynamic property names that tag a child label as secondary text, as an icon with a drawing name,
// and with the icon's logical size; restyle reads them back on every pass.
const char* const kSecondary = "tappableSecondary";
const char* const kIconName = "tappableIcon";
const char* const kIconSize = "tappableIconSize";

}  // namespace

TappableBox::TappableBox(Qt::Orientation orientation, QWidget* parent) : QAbstractButton(parent) {
    layout_ = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(12, 10, 12, 10);
    layout_->setSpacing(8);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TappableBox::setMarked(bool marked) {
    // An unchanged mark returns early, so it neither restyles every child nor repaints.
    if (marked_ == marked) return;
    marked_ = marked;
    restyle();
    update();
}

QColor TappableBox::ink() const {
    const AppPalette& colors = AppPaletteContext::colors(this);
    // A disabled box wins over a marked one, and only a filled mark switches to the on-primary
    // colour; a tint-marked row keeps textPrimary, since its light tint still reads with dark
    // text.
    if (!isEnabled()) return colors.disabledText;
    if (marked_ && markStyle_ == MarkStyle::fill) return colors.onPrimary;
    return colors.textPrimary;
}

QLabel* TappableBox::addLabel(const QString& text, QFont font, bool secondary, QBoxLayout* into) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setProperty(kSecondary, secondary);
    // The label lets the mouse through, so a press anywhere on it reaches the box and clicks it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    (into ? into : layout_)->addWidget(label);
    restyle();
    return label;
}

QLabel* TappableBox::addIcon(const AppIcons& icons, const QString& name, int size, QBoxLayout* into) {
    // Only one icon set is kept for the whole box: the last one passed here draws every icon in
    // the next restyle.
    icons_ = &icons;
    auto* label = new QLabel(this);
    label->setFixedSize(size, size);
    label->setProperty(kIconName, name);
    label->setProperty(kIconSize, size);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    (into ? into : layout_)->addWidget(label, 0, Qt::AlignVCenter);
    restyle();
    return label;
}

void TappableBox::setIconName(QLabel* icon, const QString& name) {
    // Only a direct child of this box is renamed; a null label or another widget's label is
    // ignored.
    if (!icon || icon->parentWidget() != this) return;
    icon->setProperty(kIconName, name);
    restyle();
}

void TappableBox::restyle() {
    const AppPalette& colors = AppPaletteContext::colors(this);
    const QColor main = ink();
    // Under a filled mark, secondary labels take the same on-primary ink as the main ones so they
    // stay readable on the accent fill; otherwise they use textSecondary.
    const QColor secondary = marked_ && markStyle_ == MarkStyle::fill ? main : colors.textSecondary;
    // findChildren searches recursively, so labels in nested layouts are reached too, and any
    // child QLabel without an icon name gets its text colour set here, even one not made by
    // addLabel.
    for (QLabel* label : findChildren<QLabel*>()) {
        const bool isSecondary = label->property(kSecondary).toBool();
        const QString icon = label->property(kIconName).toString();
        if (!icon.isEmpty() && icons_) {
            const int size = label->property(kIconSize).toInt();
            // An arrow of the box points the way its layout reads.
            label->setPixmap(directionalPixmap(*icons_, icon, isSecondary ? secondary : main, size, devicePixelRatioF(),
                                               layoutDirection()));
            continue;
        }
        QPalette ink = label->palette();
        ink.setColor(QPalette::WindowText, isSecondary ? secondary : main);
        label->setPalette(ink);
    }
}

void TappableBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppPaletteContext::colors(this);
    // The one-pixel inset keeps a 1- or 2-pixel pen drawn along the edge inside the widget, so it
    // isn't clipped.
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPen pen(colors.border, 1);
    QBrush fill(Qt::NoBrush);
    // A fill mark gives a solid accent with a matching 1-pixel pen, and a tint mark gives a
    // translucent accent fill with a 2-pixel accent frame; an unmarked box without an outline gets
    // no pen and no fill, so it is invisible until pressed or focused.
    if (marked_) {
        if (markStyle_ == MarkStyle::fill) {
            fill = colors.primary;
            pen = QPen(colors.primary, 1);
        } else {
            QColor tint = colors.primary;
            tint.setAlpha(tile_function_colors::markedTintAlpha);
            fill = tint;
            pen = QPen(colors.primary, 2);
        }
    } else if (!outlined_) {
        pen = Qt::NoPen;
    }
    // Pressing replaces any fill, and the focus ring shows only on unmarked boxes, so a marked box
    // keeps its accent frame.
    if (isDown()) fill = colors.disabledFill;
    if (hasFocus() && !marked_) pen = QPen(colors.primaryDark, 1.5);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius_, radius_);
}

void TappableBox::changeEvent(QEvent* event) {
    // These three changes alter what restyle computes: the enabled state and the palette change
    // ink(), and the layout direction changes which way arrow icons face.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LayoutDirectionChange)
        restyle();
    QAbstractButton::changeEvent(event);
}

}  // namespace tovaka
