/*
 * Builds the router view's screen factory: the splash route gets a SplashScreen driven by a fresh
 * StartupSequence built from the providers, and every other route gets a PlaceholderScreen for its
 * page.
 */
#include "presentation/navigation/app_screens.h"

#include "data/providers/providers.h"
#include "platform/preferences.h"
#include "presentation/navigation/placeholder_screen.h"
#include "presentation/splash/splash_screen.h"
#include "presentation/splash/startup_sequence.h"

namespace tovaka {

RouterView::ScreenFactory makeAppScreenFactory(AppProviders& providers) {
    // The lambda captures a pointer, so the providers must outlive every use of the factory.
    AppProviders* p = &providers;
    return [p](const RoutePage& page) -> QWidget* {
        switch (page.route) {
        case RouteId::splash: {
            auto sequence = std::make_shared<StartupSequence>(StartupOperations::forProviders(*p), p->debugLog(),
                                                              p->analytics(), *p->environment().preferences,
                                                              p->appStatus(), p->startup(), p->router());
            return new SplashScreen(std::move(sequence), p->router());
        }
        default:
            return new PlaceholderScreen(page, p->router());
        }
    };
}

}  // namespace tovaka
