#include "data/services/account_proof.h"

#include "data/services/tovaka_api_client.h"

namespace tovaka {

namespace {

std::optional<QString> provenText(const TovakaApiClient::Json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QCoro::Task<AuthSession> proveAccount(QNetworkAccessManager* network, QString origin, ApiClientLimits limits,
                                      QString email, QString password) {
    // A client of its own: the token it is given is never sent for the device's account, and goes with it.
    TovakaApiClient client(network, origin, limits);
    const QString address = TovakaApiClient::normalizeEmail(email);
    auto signingIn = client.login(address, password);
    const QString token = co_await signingIn;
    auto asking = client.me();
    const TovakaApiClient::Json me = co_await asking;
    const std::optional<QString> id = provenText(me, "id");
    co_return AuthSession(token, address, id, id ? provenText(me, "role") : std::nullopt);
}

}  // namespace tovaka
