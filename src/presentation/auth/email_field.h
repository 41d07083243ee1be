#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "presentation/auth/auth_text_field.h"

namespace tovaka {

class AppLocalizations;

// The e-mail rule: required, and it must contain "@" (the text is tested as typed, not trimmed).
std::optional<QString> emailValidationError(const AppLocalizations& l10n, const QString& text);

class EmailField : public AuthTextField {
    Q_OBJECT
public:
    explicit EmailField(QWidget* parent = nullptr);

protected:
    QString labelText(const AppLocalizations& l10n) const override;
};

}  // namespace tovaka
