#pragma once

#include <QString>

namespace tovaka {

enum class AuthTab { login, registerAccount };

// "/login" or "/register".
QString authTabLocation(AuthTab tab);

// For the sign-up tab with an address that is not blank: "/register?email=<trimmed address>"; otherwise the
// tab's own location.
QString registerTargetUri(AuthTab tab, const QString& email = {});

}  // namespace tovaka
