#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "core/config/deployment_settings.h"
#include "core/theme/app_palette.h"

class QLabel;
class QPushButton;

namespace tovaka {

class DebugLogService;
class UrlLauncher;

// The UI language code of a screen's locale ("iw" reads "he"); "he" without a screen or a language.
QString uiLanguageCodeOf(const QWidget* context);

// The dashboard's "/privacy" and "/terms" pages, with "lang" set unless the language is "he" (query parameters
// that the dashboard origin already has remain).
QUrl privacyPolicyUrlFor(const QString& language, const DeploymentSettings& settings);
QUrl termsOfServiceUrlFor(const QString& language, const DeploymentSettings& settings);
// The user guide: its site for "he", else "<site>/<language>/".
QUrl docsUrlFor(const QString& language, const DeploymentSettings& settings);

// Open the page in the context's UI language. A refused or failed launch shows "An error occurred. Please try
// again." as an error toast while the context is still shown; a launcher that throws is also logged. The
// launcher and log must outlive the call.
QCoro::Task<void> openPrivacyPolicy(QWidget* context, UrlLauncher& launcher, const DeploymentSettings& settings,
                                    DebugLogService* log);
QCoro::Task<void> openTermsOfService(QWidget* context, UrlLauncher& launcher, const DeploymentSettings& settings,
                                     DebugLogService* log);
QCoro::Task<void> openDocs(QWidget* context, UrlLauncher& launcher, const DeploymentSettings& settings,
                           DebugLogService* log);

// An optional lead-in, then the links "Privacy policy" · "Terms of use", centred and wrapping.
class PrivacyPolicyLink : public QWidget {
    Q_OBJECT
public:
    // Fixed light colours: the links sit on the light account and settings pages.
    static constexpr QRgb kLeadColor = AppPalette::lightValues.textSecondary;
    static constexpr QRgb kLinkColor = AppPalette::lightValues.primary;

    PrivacyPolicyLink(UrlLauncher& launcher, DeploymentSettings settings, DebugLogService* log,
                      std::optional<QString> leadingText = std::nullopt, QWidget* parent = nullptr);

    QLabel* leadingLabel() const { return lead_; }  // null without a lead-in
    QPushButton* privacyPolicyButton() const { return privacy_; }
    QPushButton* termsOfUseButton() const { return terms_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    UrlLauncher& launcher_;
    DeploymentSettings settings_;
    QPointer<DebugLogService> log_;
    QLabel* lead_ = nullptr;
    QPushButton* privacy_;
    QLabel* separator_;
    QPushButton* terms_;
};

}  // namespace tovaka
