#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

#include "domain/entities/enums.h"

class QWidget;

namespace tovaka {

class DebugLogService;
class TovakaApiClient;
class UrlLauncher;
class UserSettingsState;
struct DeploymentSettings;

// What opening a signed-in web page uses. Every referenced object outlives the call.
struct AuthedWebServices {
    TovakaApiClient& client;
    UrlLauncher& urlLauncher;
    const UserSettingsState& settings;
    const DeploymentSettings& deployment;
    DebugLogService* log = nullptr;  // null: console only
};

// "<base>/?exchange=<token>&lang=<code>", or "<base>/?lang=<code>" without a token.
QUrl authedWebUrl(const QString& baseAddress, const std::optional<QString>& exchangeToken, AppLanguage language);

// Opens a page of the maker's web portal in the browser, signed in as the same account through a fresh one-time
// exchange token when there is a session; always with the UI language. Completes once the browser was asked or
// a message was shown; never throws. Messages appear over `context` while it is still shown. The token never
// reaches a log line.
QCoro::Task<void> openAuthedWeb(QWidget* context, AuthedWebServices services, QString baseAddress);

// openAuthedWeb with the web dashboard's address.
QCoro::Task<void> openDashboard(QWidget* context, AuthedWebServices services);

}  // namespace tovaka
