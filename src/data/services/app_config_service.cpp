/*
 * Turns the backend's version-check and broadcast replies into small value types, and keeps the
 * app configuration in the preferences as one JSON text. Both fromJson readers share textOr and
 * requireObject: a missing or null member takes the default, and a member of any other type throws
 * JsonFormatException. sync swallows every failure and reports it only as false, while
 * checkVersion and fetchBroadcast let client and format errors reach their caller.
 */
#include "data/services/app_config_service.h"

#include <QSysInfo>

#include "core/util/json_format_exception.h"
#include "data/services/tovaka_api_client.h"
#include "platform/preferences.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// The member as text; `fallback` when it is missing or null.
QString textOr(const Json& reply, const char* key, const QString& fallback, const char* what) {
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) {
        return fallback;
    }
    // A number or object here throws instead of falling back, so a malformed reply is told apart
    // from one that merely leaves the member out.
    if (!it->is_string()) {
        throw JsonFormatException(std::string(what) + ": \"" + key + "\" must be text");
    }
    return QString::fromStdString(it->get<std::string>());
}

void requireObject(const Json& reply, const char* what) {
    if (!reply.is_object()) {
        throw JsonFormatException(std::string(what) + ": not a JSON object");
    }
}

}  // namespace

AppVersionStatus AppVersionStatus::fromJson(const nlohmann::ordered_json& reply) {
    requireObject(reply, "AppVersionStatus");
    AppVersionStatus result;
    // A reply without "status" reads as "ok", so requiresUpdate and hasOptionalUpdate are then
    // both false.
    result.status = textOr(reply, "status", QStringLiteral("ok"), "AppVersionStatus");
    result.updateUrl = textOr(reply, "update_url", QString(), "AppVersionStatus");
    result.minSupported = textOr(reply, "min_supported", QString(), "AppVersionStatus");
    // The value is discarded, but a "latest" that is not text still makes the whole reply fail.
    textOr(reply, "latest", QString(), "AppVersionStatus");  // read for its type only
    return result;
}

BroadcastMessage BroadcastMessage::fromJson(const nlohmann::ordered_json& reply) {
    requireObject(reply, "BroadcastMessage");
    BroadcastMessage result;
    const auto enabled = reply.find("enabled");
    // A null "enabled" counts as missing and leaves the message disabled.
    if (enabled != reply.end() && !enabled->is_null()) {
        if (!enabled->is_boolean()) {
            throw JsonFormatException("BroadcastMessage: \"enabled\" must be a boolean");
        }
        result.enabled = enabled->get<bool>();
    }
    result.text = textOr(reply, "text", QString(), "BroadcastMessage");
    return result;
}

AppConfigService::AppConfigService(TovakaApiClient& client, Preferences& preferences)
    : client_(client), preferences_(preferences) {}

QCoro::Task<bool> AppConfigService::sync() {
    // The token is taken before the await; if the service is destroyed while the fetch is pending,
    // *alive reads false afterwards and the preferences are left alone.
    const AliveFlag::Token alive = alive_.token();
    Json config;
    try {
        config = co_await client_.fetchAppConfig();
    } catch (...) {
        co_return false;
    }
    if (!*alive) co_return false;
    try {
        // The whole reply is stored as compact JSON under kCacheKey; a throw from dump or
        // setString becomes false, with the old cache kept.
        preferences_.setString(QString::fromLatin1(kCacheKey), QString::fromStdString(config.dump()));
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<AppVersionStatus> AppConfigService::checkVersion(QString platform, QString version) {
    const nlohmann::ordered_json reply = co_await client_.checkAppVersion(platform, version);
    AppVersionStatus status = AppVersionStatus::fromJson(reply);
    co_return status;
}

QCoro::Task<BroadcastMessage> AppConfigService::fetchBroadcast() {
    const nlohmann::ordered_json reply = co_await client_.getBroadcast();
    BroadcastMessage message = BroadcastMessage::fromJson(reply);
    co_return message;
}

QString AppConfigService::platformName() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    // QSysInfo::kernelType gives names such as "linux" or "darwin".
    return QSysInfo::kernelType();
#endif
}

QString AppConfigService::versionText(const QString& version, const QString& buildNumber) {
    // For example, version "1.4.0" with build "52" gives "1.4.0+52".
    return version + QLatin1Char('+') + buildNumber;
}

}  // namespace tovaka
