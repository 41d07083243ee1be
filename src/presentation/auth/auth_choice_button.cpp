/*
 * A checkable button that paints its own box and label: checked means current, and the
 * constructor's Idle value decides whether an unchecked button gets a framed card box or no box at
 * all. A click does not toggle it, because nextCheckState does nothing, so it only emits clicked
 * and its owner calls setCurrent. Both size hints use a fixed height of 44, and the natural width
 * is measured in the bold 16-pixel control font.
 */
#include "presentation/auth/auth_choice_button.h"

#include <QPainter>

#include "core/localization/brand.h"
#include "presentation/auth/auth_colors.h"
#include "presentation/auth/auth_form_style.h"

namespace tovaka {

using auth_form_style::controlFont;

namespace {

// Height for both size hints; the Fixed vertical size policy holds every button at it.
constexpr int kChoiceHeight = 44;
constexpr int kChoiceRadius = 8;
constexpr int kChoicePaddingX = 8;

}  // namespace

// Checkable so that isChecked can hold the current state; StrongFocus lets Tab and clicks both
// give it focus, which draws the focus ring.
AuthChoiceButton::AuthChoiceButton(Idle idle, QWidget* parent) : QAbstractButton(parent), idle_(idle) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AuthChoiceButton::setCurrent(bool current) {
    setChecked(current);
    update();
}

// Measured in Bold, the heaviest weight paintEvent uses, so the label fits even when current; e.g.
// a label 60 pixels wide gives 76 by 44.
QSize AuthChoiceButton::sizeHint() const {
    const QFontMetrics metrics(controlFont(16, QFont::Bold));
    return {metrics.horizontalAdvance(text()) + 2 * kChoicePaddingX, kChoiceHeight};
}

// Lets a layout shrink the button down to its padding; paintEvent then elides the label.
QSize AuthChoiceButton::minimumSizeHint() const { return {2 * kChoicePaddingX, kChoiceHeight}; }

void AuthChoiceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel frame on pixel centres, so it is drawn sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool current = isCurrent();
    if (current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(auth_colors::kBrand));
        painter.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
    } else if (idle_ == Idle::framed) {
        painter.setPen(QPen(QColor::fromRgba(auth_colors::kFrame), 1));
        painter.setBrush(QColor::fromRgba(auth_colors::kCard));
        painter.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
    }
    // The pressed tint is drawn over the idle look only; a current button shows no press.
    if (isDown() && !current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(account_screen_colors::pressedTint));
        painter.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(auth_colors::kBrand).darker(140), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kChoiceRadius, kChoiceRadius);
    }
    painter.setFont(controlFont(16, current ? QFont::Bold : QFont::Medium));
    painter.setPen(QColor::fromRgba(current ? auth_colors::kOnBrand : auth_colors::kSecondaryText));
    // The label gets the width minus 8 on each side and ends in an ellipsis when it doesn't fit.
    const QRect textBox = rect().adjusted(kChoicePaddingX, 0, -kChoicePaddingX, 0);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

}  // namespace tovaka
