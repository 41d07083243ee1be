#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "presentation/auth/auth_text_field.h"

class QToolButton;

namespace tovaka {

class AppIcons;
class AppLocalizations;

// The password rule of sign-in and sign-up alike: at least 6 characters.
std::optional<QString> passwordValidationError(const AppLocalizations& l10n, const QString& text);

// Hidden characters at first; the eye button at the field's end shows and hides them again.
class PasswordField : public AuthTextField {
    Q_OBJECT
public:
    PasswordField(const AppIcons& icons, QWidget* parent = nullptr);

    bool isObscured() const { return obscured_; }
    QToolButton* visibilityButton() const { return toggle_; }

protected:
    QString labelText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void refreshToggle();
    void placeToggle();

    const AppIcons& icons_;
    QToolButton* toggle_;
    bool obscured_ = true;
};

}  // namespace tovaka
