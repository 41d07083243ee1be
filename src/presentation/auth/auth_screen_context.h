#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace tovaka {

class AppIcons;
class AppRouter;
class DebugLogService;
class GuidedModeService;
class LanguageSwitch;
class UrlLauncher;
struct DeploymentSettings;

// What every account screen's frame uses: navigation, the language choice, icons, the legal links and the
// system back action. The composition root fills it once; every referenced object outlives the screens.
struct AuthScreenContext {
    AppRouter& router;
    LanguageSwitch& languageSwitch;
    const AppIcons& icons;
    UrlLauncher& urlLauncher;
    const DeploymentSettings& deployment;
    // Null: guided mode counts as off.
    GuidedModeService* guidedMode = nullptr;
    // Ends the program (the back action's "Exit").
    std::function<void()> closeApplication;
    // Null: lines go to the console only.
    DebugLogService* log = nullptr;
    // The address last typed into the sign-in or the sign-up form, shared by the copies of one context: the other
    // form starts with it, so going from one to the other (a tab, the back key) keeps what was typed.
    std::shared_ptr<QString> typedEmail = std::make_shared<QString>();
};

}  // namespace tovaka
