#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "data/services/auth_session.h"
#include "presentation/navigation/router_view.h"

namespace tovaka {

class AppLifecycleSyncHost;
class AppRouter;
class AuthService;
class CategoryColors;
class Clock;
class LanguageCover;
class LanguageSwitch;
class NeutralTextLanguage;
class StartupState;
class ToolkitTranslations;
class TtsService;
class UserSettingsState;

// What the root view works with; every referenced object outlives it.
struct TovakaAppServices {
    AppRouter& router;
    AuthService& auth;
    const Clock& clock;
    UserSettingsState& userSettings;
    LanguageSwitch& languageSwitch;
    CategoryColors& categoryColors;
    NeutralTextLanguage& neutralTextLanguage;
    StartupState& startup;
    // The full sync of the signed-in account's boards, read at each call; a finished task where there is none.
    std::function<QCoro::Task<void>()> syncAll;
    // The program's voice, whose failures the root view tells the user of; none: nothing to tell.
    TtsService* speech = nullptr;
};

// The root view: the routed screens, the theme, the UI language (the toolkit's own texts included) and its
// direction, the user's category colours, the neutral script of script detection, and the cover of the language
// switch. A session lost after start-up leads to the sign-in screen from wherever the user is. When speech cannot be
// heard, a toast says so over whatever screen is up, once per failing spell.
class TovakaApp : public QWidget {
    Q_OBJECT
public:
    TovakaApp(TovakaAppServices services, RouterView::ScreenFactory factory, QWidget* parent = nullptr);
    ~TovakaApp() override;

    RouterView& routerView() const { return *routerView_; }
    LanguageCover& cover() const { return *cover_; }
    AppLifecycleSyncHost& lifecycleSync() const { return *lifecycle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applySettings();
    void applyLanguage();
    void applyTheme();
    void onSession(const std::optional<AuthSession>& session);
    void tellSpeechUnavailable();

    TovakaAppServices s_;
    RouterView* routerView_ = nullptr;
    LanguageCover* cover_ = nullptr;
    AppLifecycleSyncHost* lifecycle_ = nullptr;
    std::unique_ptr<ToolkitTranslations> toolkitTexts_;
    bool hadSession_ = false;
    bool highContrast_ = false;
};

}  // namespace tovaka
