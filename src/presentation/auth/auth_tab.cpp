/*
 * Maps each sign-in or sign-up tab to its route, and adds the typed address as a query only when
 * it leads to sign-up.
 */
#include "presentation/auth/auth_tab.h"

#include "presentation/navigation/route_location.h"

namespace tovaka {

QString authTabLocation(AuthTab tab) {
    return tab == AuthTab::login ? QStringLiteral("/login") : QStringLiteral("/register");
}

QString registerTargetUri(AuthTab tab, const QString& email) {
    const QString trimmed = email.trimmed();
    // (login, "a@b") gives "/login"; (registerAccount, "  ") gives "/register", because trimming
    // leaves the address empty.
    if (tab != AuthTab::registerAccount || trimmed.isEmpty()) return authTabLocation(tab);
    return locationWithQuery(authTabLocation(tab), {{QStringLiteral("email"), trimmed}});
}

}  // namespace tovaka
