/*
 * Builds the address of a signed-in web page and opens it in the browser. openAuthedWeb asks the
 * API client for an exchange token only when the token store holds an access token. It then builds
 * the link with authedWebUrl and hands it to the URL launcher. Each failure is written through
 * writeLine and shown as a toast over the calling widget, if that widget still exists.
 * openDashboard only supplies the dashboard origin.
 */
#include "presentation/auth/dashboard_launcher.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>
#include <exception>

#include "core/config/deployment_settings.h"
#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/debug_log_service.h"
#include "data/services/tovaka_api_client.h"
#include "platform/url_launcher.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

// Sends a line to the debug log when one is given, otherwise to the auth logging category.
void writeLine(DebugLogService* log, const QString& line) {
    if (log) {
        log->log(line);
    } else {
        qCInfo(lcAuth).noquote() << line;
    }
}

}  // namespace

QUrl authedWebUrl(const QString& baseAddress, const std::optional<QString>& exchangeToken, AppLanguage language) {
    QString base = baseAddress;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString text = base + QStringLiteral("/?");
    // The token goes through the client's component encoding so it stays a single query value, and
    // "&" separates it from the language.
    if (exchangeToken) text += QStringLiteral("exchange=") + TovakaApiClient::encodeComponent(*exchangeToken) + u'&';
    text += QStringLiteral("lang=") + languageCode(language);
    // In strict mode, QUrl does not repair malformed input; a bad base address gives an invalid
    // URL instead.
    return QUrl(text, QUrl::StrictMode);
}

QCoro::Task<void> openAuthedWeb(QWidget* context, AuthedWebServices services, QString baseAddress) {
    // The guard goes null if the widget is destroyed while the coroutine waits, so every toast
    // below checks it first.
    QPointer<QWidget> screen(context);
    // The language is read before any await, so the link carries the language chosen when the call
    // started.
    const AppLanguage language = services.settings.appLanguage();
    std::optional<QString> token;
    if (services.client.tokenStore().accessToken) {
        std::exception_ptr failure;
        try {
            auto issue = services.client.issueExchangeToken();
            token = co_await issue;
        } catch (...) {
            failure = std::current_exception();
        }
        // If the token request fails, the browser is not opened at all; the error text is logged
        // and shown in the toast.
        if (failure) {
            const QString error = describeError(failure);
            writeLine(services.log, QString::fromUtf8("[openAuthedWeb] exchange-token failed: ") + error);
            if (screen) {
                AppToast::show(screen, AppLocalizations::of(screen).dashboardOpenError(error), ToastType::error);
            }
            co_return;
        }
    }
    const QUrl url = authedWebUrl(baseAddress, token, language);
    // The token signs the browser in: it is for the browser alone.
    writeLine(services.log, QString::fromUtf8("[openAuthedWeb] launching ") +
                                authedWebUrl(baseAddress, std::nullopt, language).toString());
    bool opened = false;
    std::optional<QString> thrown;
    try {
        auto launch = services.urlLauncher.launch(url);
        opened = co_await launch;
    } catch (...) {
        thrown = describeError(std::current_exception());
    }
    if (thrown) writeLine(services.log, QString::fromUtf8("[openAuthedWeb] launchUrl failed: ") + *thrown);
    // opened stays false both when the launcher throws and when it reports false, so both cases
    // get the generic toast; only a throw is logged.
    if (!opened && screen) {
        AppToast::show(screen, AppLocalizations::of(screen).commonErrorTryAgain(), ToastType::error);
    }
}

QCoro::Task<void> openDashboard(QWidget* context, AuthedWebServices services) {
    const QString base = services.deployment.dashboardOrigin;
    auto open = openAuthedWeb(context, services, base);
    co_await open;
}

}  // namespace tovaka
