#include "wiring/settings_wiring.h"

#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/privacy_link.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"

namespace tovaka {

AppSettingsServices appSettingsServicesFor(AppProviders& p, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    UrlLauncher* launcher = p.environment().urlLauncher;
    DebugLogService* log = &p.debugLog();
    const DeploymentSettings deployment = p.deployment();
    return AppSettingsServices{
        .settings = p.userSettings(),
        .repository = p.userSettingsRepository(),
        .controls = SettingsControlServices{.helpBubble = p.helpBubble(), .icons = &p.icons()},
        .preview = DisplayPreviewServices{.settings = p.userSettings(),
                                          .categoryColors = p.categoryColors(),
                                          .neutralText = &p.neutralTextLanguage(),
                                          .pictures = tilePictureServicesFor(p)},
        .auth = &p.auth(),
        .analytics = &p.analytics(),
        .localOnly = LocalOnlyControlServices{.settings = p.userSettings(),
                                              .settingsRepository = p.userSettingsRepository(),
                                              .auth = p.auth(),
                                              .localOnly = p.localOnlySync(),
                                              .icons = p.icons()},
        .legalLinks = [launcher, deployment, log](QWidget* parent) -> QWidget* {
            return new PrivacyPolicyLink(*launcher, deployment, log, std::nullopt, parent);
        },
        .go = [router](QString location) { router->go(location); },
        .guidedMode = &p.guidedMode(),
        .closeApplication = std::move(closeApplication),
        // The language choice, people pictures, category colours, gender choice, opening board, lock code, guided
        // mode, remote controllers, account, account deletion, contact and data refresh sections join here once
        // they are built.
        .sections = {},
    };
}

QWidget* makeAppSettingsScreen(AppProviders& p, std::function<void()> closeApplication) {
    return new AppSettingsScreen(appSettingsServicesFor(p, std::move(closeApplication)));
}

}  // namespace tovaka
