/*
 * A push button painted by hand as a rounded filled bar that shows either its label or a spinning
 * arc. Two flags decide its state: pressable_, set from outside, and busy_, which starts or stops
 * a looping angle animation; refreshEnabled combines them into the widget's enabled state and
 * cursor. Each animation step only asks for a repaint, and paintEvent reads the animation's
 * current angle back to draw the arc.
 */
#include "presentation/auth/primary_button.h"

#include <QPainter>
#include <QVariantAnimation>

#include "presentation/auth/auth_colors.h"
#include "presentation/auth/auth_form_style.h"

namespace tovaka {

using auth_form_style::controlFont;

namespace {

constexpr int kPrimaryRadius = 8;
// Outer size of the spinner; the arc's box is 2 px smaller and inset by 1 px, so the 2 px pen
// stays within 18 by 18.
constexpr int kRingSize = 18;

}  // namespace

PrimaryButton::PrimaryButton(QWidget* parent) : QAbstractButton(parent), spin_(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(1000);
    // A loop count of -1 repeats forever: 0 to 360 degrees each second until setBusy(false) stops
    // it.
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

PrimaryButton::~PrimaryButton() = default;

void PrimaryButton::setBusy(bool busy) {
    // An unchanged value returns early, so a running spinner is not restarted from 0.
    if (busy_ == busy) return;
    busy_ = busy;
    if (busy_) {
        spin_->start();
    } else {
        spin_->stop();
    }
    refreshEnabled();
    update();
}

void PrimaryButton::setPressable(bool pressable) {
    pressable_ = pressable;
    refreshEnabled();
}

void PrimaryButton::refreshEnabled() {
    // Busy wins over pressable: a pressable button is still disabled while busy and is enabled
    // again only when both allow it.
    setEnabled(pressable_ && !busy_);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize PrimaryButton::sizeHint() const {
    const QFontMetrics metrics(controlFont(16, QFont::DemiBold));
    // Label width at the painting font plus 48 px, so a 100 px label asks for 148 by 48.
    return {metrics.horizontalAdvance(text()) + 48, kHeight};
}

QSize PrimaryButton::minimumSizeHint() const { return {kHeight, kHeight}; }

void PrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the antialiased edge falls on pixel centres instead of being cut at
    // the widget border.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Busy keeps the brand fill so that the white ring stays visible; a button with nothing to do is grey.
    QColor fill = QColor::fromRgba(auth_colors::kBrand);
    QColor ink = QColor::fromRgba(auth_colors::kOnBrand);
    if (!pressable_) {
        fill = QColor::fromRgba(account_screen_colors::disabledFill);
        ink = QColor::fromRgba(account_screen_colors::disabledInk);
    } else if (isDown()) {
        // darker(112) divides the brightness by 1.12 for the pressed look; an unpressable button
        // is never drawn pressed.
        fill = fill.darker(112);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kPrimaryRadius, kPrimaryRadius);
    // No ring while busy: setBusy disables the button, so isEnabled() fails.
    if (hasFocus() && isEnabled()) {
        painter.setPen(QPen(QColor::fromRgba(auth_colors::kBrand).darker(150), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kPrimaryRadius, kPrimaryRadius);
    }
    if (busy_) {
        const QRectF ring(width() / 2.0 - kRingSize / 2.0 + 1, height() / 2.0 - kRingSize / 2.0 + 1, kRingSize - 2,
                          kRingSize - 2);
        painter.setPen(QPen(QColor::fromRgba(auth_colors::kOnBrand), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt angles are sixteenths of a degree counted anticlockwise; negating the value turns the
        // arc clockwise. At 90 degrees the start is -1440, pointing straight down, and the
        // 270-degree span leaves a quarter gap.
        const int start = -static_cast<int>(spin_->currentValue().toDouble() * 16);
        painter.drawArc(ring, start, 270 * 16);
        // The label is not drawn under the ring.
        return;
    }
    painter.setPen(ink);
    painter.setFont(controlFont(16, QFont::DemiBold));
    // 12 px on each side; a label wider than what is left is cut with an ellipsis at the right.
    const QRect textBox = rect().adjusted(12, 0, -12, 0);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

}  // namespace tovaka
