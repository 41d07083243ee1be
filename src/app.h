#pragma once

#include <QWidget>
#include <optional>

#include "data/services/auth_session.h"
#include "presentation/navigation/router_view.h"

namespace tovaka {

class AppLifecycleSyncHost;
class AppProviders;
class LanguageCover;

// The root view: the routed screens, the theme, the UI language and its direction, the user's category colours,
// the neutral script of script detection, and the cover of the language switch. A session lost after start-up
// leads to the sign-in screen from wherever the user is.
class TovakaApp : public QWidget {
    Q_OBJECT
public:
    TovakaApp(AppProviders& providers, RouterView::ScreenFactory factory, QWidget* parent = nullptr);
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

    AppProviders& providers_;
    RouterView* routerView_ = nullptr;
    LanguageCover* cover_ = nullptr;
    AppLifecycleSyncHost* lifecycle_ = nullptr;
    bool hadSession_ = false;
    bool highContrast_ = false;
};

}  // namespace tovaka
