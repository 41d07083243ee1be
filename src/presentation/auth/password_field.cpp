/*
 * A line edit for passwords that starts with its characters hidden, with a small eye button inside
 * the edit's end that switches between hidden and plain echo. Its validation rule is
 * passwordValidationError, handed to AuthTextField at construction. The button reacts to three
 * kinds of change: a resize of the edit moves it (through the event filter on the edit), a layout
 * direction change moves it to the other end, and a locale or palette change redraws its icon and
 * tooltip.
 */
#include "presentation/auth/password_field.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "presentation/auth/auth_form_style.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

using auth_form_style::kIconSize;

std::optional<QString> passwordValidationError(const AppLocalizations& l10n, const QString& text) {
    // Length counts UTF-16 code units: "12345" gets the minimum-length message, "123456" passes,
    // and a character outside the basic plane counts as two.
    if (text.size() < 6) return l10n.authPasswordMinLength();
    return std::nullopt;
}

PasswordField::PasswordField(const AppIcons& icons, QWidget* parent)
    : AuthTextField(&passwordValidationError, parent), icons_(icons), toggle_(new QToolButton(input())) {
    input()->setEchoMode(QLineEdit::Password);
    // Marks the text as hidden and sensitive for input methods, so on-screen keyboards offer no
    // predictions and no automatic capitals.
    input()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
    toggle_->setObjectName(QStringLiteral("passwordVisibilityToggle"));
    toggle_->setAutoRaise(true);
    toggle_->setCursor(Qt::PointingHandCursor);
    toggle_->setFocusPolicy(Qt::TabFocus);
    toggle_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(toggle_, &QToolButton::clicked, this, &PasswordField::toggle);
    input()->installEventFilter(this);
    // The look and position are set only after the filter is installed, and the position last,
    // from the edit's current size.
    retranslate();
    refreshToggle();
    placeToggle();
}

QString PasswordField::labelText(const AppLocalizations& l10n) const { return l10n.authPasswordLabel(); }

void PasswordField::toggle() {
    // obscured_ alone decides both the echo mode and the toggle's look; each click flips it.
    obscured_ = !obscured_;
    input()->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
    refreshToggle();
}

void PasswordField::refreshToggle() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // The tooltip names what a click will do: while hidden it offers to show, with the open-eye
    // icon; while shown it offers to hide.
    const QString tip = obscured_ ? l10n.authShowPassword() : l10n.authHidePassword();
    toggle_->setToolTip(tip);
    toggle_->setAccessibleName(tip);
    toggle_->setIcon(icons_.icon(obscured_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                 AppPaletteContext::colors(this).textSecondary));
    toggle_->setIconSize(QSize(kIconSize, kIconSize));
}

void PasswordField::placeToggle() {
    QLineEdit* edit = input();
    // The button is 4 px shorter than the edit, kept within 24..40: a 36 px edit gives side 32 and
    // y 2, a 20 px edit side 24 and y -2, a 60 px edit side 40 and y 10.
    const int side = std::clamp(edit->height() - 4, 24, 40);
    const int y = (edit->height() - side) / 2;
    // The eye sits at the end of the interface direction, while the text itself stays left to right.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? 4 : edit->width() - side - 4;
    toggle_->setGeometry(x, y, side, side);
    // The margin on the button's side keeps typed text from running under it: side 32 in a 300 px
    // edit puts the button at x 264 and leaves a 36 px right margin, or a left one in
    // right-to-left.
    edit->setTextMargins(rtl ? side + 4 : 0, 0, rtl ? 0 : side + 4, 0);
}

void PasswordField::changeEvent(QEvent* event) {
    // The base class handles the event first; then only the toggle's own parts are redone: text
    // and colour on locale or palette, position on direction.
    AuthTextField::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) refreshToggle();
    if (event->type() == QEvent::LayoutDirectionChange) placeToggle();
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input() && event->type() == QEvent::Resize) placeToggle();
    // The base class's answer is returned, so whatever filtering it does on the edit still
    // applies.
    return AuthTextField::eventFilter(watched, event);
}

}  // namespace tovaka
