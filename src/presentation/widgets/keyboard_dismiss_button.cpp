/*
 * Wraps a child widget in an overlay that fills it, with a floating button shown while the
 * platform input method reports a visible on-screen keyboard. The constructor takes the child in,
 * builds the button, and follows the keyboard rectangle and visibility signals. followInputMethod
 * turns these into an inset, and setKeyboardInset shows, positions and raises the button from that
 * inset. Resizes, locale changes and direction changes re-place it. A click clears the window's
 * focus widget and hides the input method.
 */
#include "presentation/widgets/keyboard_dismiss_button.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "core/theme/drop_shadow_colors.h"

namespace tovaka {

namespace {

// A keyboard with a chevron under it.
QIcon keyboardHideIcon() {
    // Drawn in 22-unit coordinates scaled by 2 onto 44 pixels, so the icon shown at 22 × 22 stays
    // sharp on double-density screens.
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    const QColor ink = AppPalette::light().textSecondary;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 3, 18, 11), 2, 2);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) body.addRect(QRectF(4 + col * 3.2, 5 + row * 3, 1.8, 1.8));
    body.addRect(QRectF(7, 11, 8, 1.6));
    // With odd-even filling, the keys and the space bar, all inside the body, are cut out as
    // holes.
    body.setFillRule(Qt::OddEvenFill);
    painter.drawPath(body);
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The chevron sits below the body, which ends at y 14.
    painter.drawPolyline(QPolygonF({QPointF(8, 16.5), QPointF(11, 19.5), QPointF(14, 16.5)}));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

KeyboardDismissOverlay::KeyboardDismissOverlay(QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child), button_(new QPushButton(this)) {
    setObjectName(QStringLiteral("keyboardDismissOverlay"));
    // The child is optional. When given, it is reparented here and filled to the overlay in
    // resizeEvent.
    if (child_) {
        child_->setParent(this);
        child_->show();
    }

    button_->setObjectName(QStringLiteral("hideKeyboardButton"));
    // Taking the focus would keep the keyboard up.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setIcon(keyboardHideIcon());
    button_->setIconSize(QSize(22, 22));
    QFont font = AppTheme::font(TextRole::bodySmall);
    font.setPixelSize(14);
    button_->setFont(font);
    // Fixed light-palette colours, whatever theme the rest of the program uses.
    button_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 12px; padding: 8px 12px; font-size: 14px; min-height: 0; }")
                               .arg(AppPalette::light().card.name(), AppPalette::light().textSecondary.name(),
                                    AppPalette::light().border.name()));
    auto* elevation = new QGraphicsDropShadowEffect(button_);
    elevation->setBlurRadius(8);
    elevation->setOffset(0, 2);
    elevation->setColor(QColor::fromRgba(drop_shadow_colors::floatingButton));
    button_->setGraphicsEffect(elevation);
    // Stays hidden until a keyboard inset arrives.
    button_->hide();
    connect(button_, &QPushButton::clicked, this, &KeyboardDismissOverlay::dismissKeyboard);

    // There may be no input method, in which case the button only follows setKeyboardInset calls.
    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this, &KeyboardDismissOverlay::followInputMethod);
        connect(input, &QInputMethod::visibleChanged, this, &KeyboardDismissOverlay::followInputMethod);
    }
    button_->setText(AppLocalizations::of(this).keyboardHide());
    // Syncs at once, in case a keyboard is already up.
    followInputMethod();
}

void KeyboardDismissOverlay::followInputMethod() {
    const QInputMethod* input = QGuiApplication::inputMethod();
    // A hidden keyboard gives 0 even if its last rectangle is still reported.
    setKeyboardInset(input && input->isVisible() ? input->keyboardRectangle().height() : 0);
}

void KeyboardDismissOverlay::setKeyboardInset(qreal inset) {
    // Negative insets are clamped to 0, which hides the button.
    inset_ = qMax<qreal>(0, inset);
    button_->setVisible(inset_ > 0);
    // isVisibleTo is true even before the overlay itself is shown, so the button is placed ahead
    // of time.
    if (button_->isVisibleTo(this)) {
        place();
        button_->raise();
    }
}

void KeyboardDismissOverlay::place() {
    const QSize size = button_->sizeHint();
    // Sits at the end side: the left in right-to-left layouts, else the right. Example: width 400
    // and a hint 120 wide give x = 264.
    const int x = isRightToLeft() ? kEndMargin : width() - kEndMargin - size.width();
    button_->setGeometry(QRect(QPoint(x, kTopMargin), size));
}

void KeyboardDismissOverlay::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
    place();
}

void KeyboardDismissOverlay::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        // New text changes the button's width, so it must be placed again.
        button_->setText(AppLocalizations::of(this).keyboardHide());
        place();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        place();
    }
    QWidget::changeEvent(event);
}

void KeyboardDismissOverlay::dismissKeyboard() {
    // The focus is cleared first, then the input method is asked to hide.
    if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
    if (QInputMethod* input = QGuiApplication::inputMethod()) input->hide();
}

}  // namespace tovaka
