#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "data/services/api_transport.h"
#include "data/services/auth_session.h"

class QNetworkAccessManager;

namespace tovaka {

// Checks an account's e-mail and password with the backend and tells which account it is, without signing it in
// on this device: the device's session, its access token and the secure store stay as they are. Gives the
// account's address, id and role (the token it was given is dropped). Throws OfflineException or ApiException
// (401 for a wrong e-mail or password) as a sign-in does.
QCoro::Task<AuthSession> proveAccount(QNetworkAccessManager* network, QString origin, ApiClientLimits limits,
                                      QString email, QString password);

}  // namespace tovaka
