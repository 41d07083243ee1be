#pragma once

#include <QString>

namespace tovaka {

class AppLocalizations;

// The text for an error that the backend returned on sign-in or sign-up, by exact comparison of its message;
// unknown messages give "Incorrect sign-in details" for 401 and 403 and the general error text otherwise.
QString authBackendError(const AppLocalizations& l10n, const QString& backendMessage, int statusCode);

// True exactly for the backend's "No account found for this email"; the sign-in screen then offers to sign up.
bool isAuthUserNotFound(const QString& backendMessage);

}  // namespace tovaka
