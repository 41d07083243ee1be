/*
 * Holds the e-mail rule and the field that applies it. The base field runs the rule on validate()
 * and again on each edit while an error shows.
 */
#include "presentation/auth/email_field.h"

#include <QLineEdit>

#include "core/localization/app_localizations.h"

namespace tovaka {

std::optional<QString> emailValidationError(const AppLocalizations& l10n, const QString& text) {
    if (text.isEmpty()) return l10n.authEmailRequired();
    // Only the presence of "@" is checked: "" gives the required message, "ab" gives the invalid
    // message, and "a@" passes.
    if (!text.contains(QLatin1Char('@'))) return l10n.authEmailInvalid();
    return std::nullopt;
}

EmailField::EmailField(QWidget* parent) : AuthTextField(&emailValidationError, parent) {
    input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Called here rather than in the base constructor, because labelText is pure virtual there and
    // cannot reach this override during base construction.
    retranslate();
}

QString EmailField::labelText(const AppLocalizations& l10n) const { return l10n.authEmailLabel(); }

}  // namespace tovaka
