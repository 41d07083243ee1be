/*
 * Turns an error message from the backend's sign-in or sign-up reply into localized text by exact
 * string comparison, and uses the HTTP status only when the message is unknown.
 */
#include "core/localization/auth_l10n.h"

#include "core/localization/app_localizations.h"

namespace tovaka {

bool isAuthUserNotFound(const QString& backendMessage) { return backendMessage == u"No account found for this email"; }

QString authBackendError(const AppLocalizations& l10n, const QString& backendMessage, int statusCode) {
    // The checks run in order, so a known message wins over the status: a 403 with "Email not
    // verified" still gives the not-verified text.
    if (isAuthUserNotFound(backendMessage)) return l10n.authUnknownEmail();
    if (backendMessage == u"Incorrect email or password") return l10n.authIncorrectCredentials();
    if (backendMessage == u"Email not verified") return l10n.authEmailNotVerified();
    if (backendMessage == u"Email already registered") return l10n.authEmailAlreadyRegistered();
    if (statusCode == 401 || statusCode == 403) return l10n.authIncorrectCredentials();
    return l10n.commonErrorTryAgain();
}

}  // namespace tovaka
