#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include "core/util/alive_flag.h"

namespace tovaka {

class Preferences;
class TovakaApiClient;

// The backend's answer to the version check. The program compares no version numbers itself.
struct AppVersionStatus {
    QString status = QStringLiteral("ok");
    QString updateUrl;     // empty when the backend gave none
    QString minSupported;  // empty when the backend gave none

    bool requiresUpdate() const { return status == QLatin1String("update_required"); }
    bool hasOptionalUpdate() const { return status == QLatin1String("update_available"); }

    // Missing or null members take the defaults above; a member of another type (also "latest", which is not
    // kept) throws JsonFormatException.
    static AppVersionStatus fromJson(const nlohmann::ordered_json& reply);

    bool operator==(const AppVersionStatus&) const = default;
};

// The message the maker shows to all users.
struct BroadcastMessage {
    bool enabled = false;
    QString text;

    // Missing or null members take the defaults above; a member of another type throws JsonFormatException.
    static BroadcastMessage fromJson(const nlohmann::ordered_json& reply);

    bool operator==(const BroadcastMessage&) const = default;
};

// Backend state fetched without signing in: the app configuration, cached whole in the preferences so that it
// also serves offline and in later runs, the version check and the broadcast message.
class AppConfigService {
public:
    static constexpr const char* kCacheKey = "tovaka_app_config";

    // Both must outlive the service.
    AppConfigService(TovakaApiClient& client, Preferences& preferences);

    // Fetches the configuration and replaces the cached text; false on any failure, and the cache then stays
    // as it was. Never throws.
    QCoro::Task<bool> sync();

    // Ask the backend and read its reply; failures (offline, error replies, malformed replies) are thrown.
    QCoro::Task<AppVersionStatus> checkVersion(QString platform, QString version);
    QCoro::Task<BroadcastMessage> fetchBroadcast();

    // "windows" on Windows; the name of the running system elsewhere.
    static QString platformName();
    // "<version>+<build number>", as the version check expects.
    static QString versionText(const QString& version, const QString& buildNumber);

private:
    TovakaApiClient& client_;
    Preferences& preferences_;
    AliveFlag alive_;
};

}  // namespace tovaka
