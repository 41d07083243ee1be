/*
 * Turns a caught exception into an AuthFailure by rethrowing it and matching its type, and turns a
 * failure into localized text only when text is called.
 */
#include "presentation/auth/auth_failure.h"

#include "core/localization/app_localizations.h"
#include "core/localization/auth_l10n.h"
#include "data/services/api_exception.h"

namespace tovaka {

AuthFailure AuthFailure::from(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OfflineException&) {
        return offline();
    } catch (const ApiException& e) {
        // An ApiException without a message is kept with an empty string and its status code.
        return backend(e.message().value_or(QString()), e.statusCode());
    } catch (...) {
        return unexpected();
    }
}

QString AuthFailure::text(const AppLocalizations& l10n) const {
    switch (kind_) {
        case Kind::offline:
            return l10n.commonNoInternet();
        case Kind::backend:
            return authBackendError(l10n, backendMessage_, statusCode_);
        // Unexpected falls through to the generic try-again message after the switch.
        case Kind::unexpected:
            break;
    }
    return l10n.commonErrorTryAgain();
}

}  // namespace tovaka
