/*
 * Turns a route into a newly created screen widget for the router view. makeAppScreenFactory
 * builds one shared account-screen context from the providers. It then returns a function that
 * switches on the route id. Account screens are built here from that context, while most other
 * routes are passed on to per-area wiring helpers, each given the same closeApplication callback.
 */
#include "wiring/app_screens.h"

#include <QApplication>

#include "platform/preferences.h"
#include "presentation/auth/auth_screen_context.h"
#include "presentation/auth/forgot_password_screen.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/register_screen.h"
#include "presentation/auth/update_required_screen.h"
#include "presentation/board/board_screen.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/navigation/placeholder_screen.h"
#include "presentation/splash/splash_screen.h"
#include "presentation/splash/startup_sequence.h"
#include "presentation/widgets/back_intercept.h"
#include "wiring/app_providers.h"
#include "wiring/board_creation_wiring.h"
#include "wiring/board_edit_wiring.h"
#include "wiring/board_settings_wiring.h"
#include "wiring/home_wiring.h"
#include "wiring/screen_services.h"
#include "wiring/settings_wiring.h"
#include "wiring/startup_operations_wiring.h"
#include "wiring/workspace_wiring.h"

namespace tovaka {

namespace {

// qobject_cast returns null when the core instance is not a QApplication, for example a plain
// QCoreApplication, and then nothing is closed; otherwise every top-level window gets a close
// request.
void closeApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->closeAllWindows();
}

}  // namespace

RouterView::ScreenFactory makeAppScreenFactory(AppProviders& providers) {
    // The returned function captures this raw pointer, so the providers must outlive the factory
    // and every copy of it.
    AppProviders* p = &providers;
    // Every account screen keeps a reference to it, so it lives as long as the factory.
    auto auth = std::make_shared<AuthScreenContext>(AuthScreenContext{
        .router = p->router(),
        .languageSwitch = p->languageSwitch(),
        .icons = p->icons(),
        .urlLauncher = *p->environment().urlLauncher,
        .deployment = p->deployment(),
        .guidedMode = &p->guidedMode(),
        .closeApplication = closeApplication,
        .log = &p->debugLog(),
    });
    // The shared_ptr is captured by value, so every copy of the factory shares one context. Each
    // call creates a new widget, and only the board, inspect-board and splash routes receive the
    // host.
    return [p, auth](const RoutePage& page, QWidget* host) -> QWidget* {
        switch (page.route) {
            case RouteId::login:
                return new LoginScreen(*auth, p->auth());
            case RouteId::registerAccount:
                // An email query pre-fills the form; without one the screen gets an empty string.
                return new RegisterScreen(*auth, p->auth(), page.query(QStringLiteral("email")).value_or(QString()));
            case RouteId::forgotPassword:
                return new ForgotPasswordScreen(*auth, p->apiClient());
            case RouteId::updateRequired:
                return new UpdateRequiredScreen(*auth, p->appStatus());
            case RouteId::board:
                // A plain board route is never an inspection and has no uid; the false passed to
                // boardScreenServicesFor matches inspect = false.
                return new BoardScreen(boardScreenServicesFor(*p, false),
                                       BoardScreenRoute{.boardId = page.param(QStringLiteral("boardId")),
                                                        .workspace = page.query(QStringLiteral("workspace")),
                                                        .inspect = false,
                                                        .uid = std::nullopt},
                                       host);
            case RouteId::inspectBoard:
                return makeInspectBoardScreen(*p, page, closeApplication, host);
            case RouteId::managePatients:
                return makeManagePatientsScreen(*p, closeApplication);
            case RouteId::patientWorkspace:
                return makePatientWorkspaceScreen(*p, page, closeApplication);
            case RouteId::adminUserBoards:
                return makeAdminUserBoardsScreen(*p, page, closeApplication);
            case RouteId::home:
                return makeHomeScreen(*p, closeApplication);
            case RouteId::boardEdit:
                return makeBoardEditScreen(*p, page.param(QStringLiteral("boardId")),
                                           page.query(QStringLiteral("workspace")), closeApplication);
            case RouteId::settings:
                return makeAppSettingsScreen(*p, closeApplication);
            case RouteId::boardSettings:
                return makeBoardSettingsScreen(*p, page.param(QStringLiteral("boardId")), closeApplication);
            case RouteId::create:
                // isTemplate is true only when the query equals exactly "true": an absent query,
                // "1" or "True" all give false.
                return makeBoardCreateScreen(
                    *p,
                    BoardCreateArgs{.isTemplate = page.query(QStringLiteral("isTemplate")) == QStringLiteral("true"),
                                    .workspace = page.query(QStringLiteral("workspace")),
                                    .email = page.query(QStringLiteral("email"))},
                    closeApplication);
            case RouteId::splash: {
                // The sequence goes into a shared_ptr and is moved into the splash screen, so no
                // other reference to it is kept here.
                auto sequence = std::make_shared<StartupSequence>(startupOperationsFor(*p), p->debugLog(),
                                                                  p->analytics(), *p->environment().preferences,
                                                                  p->appStatus(), p->startup(), p->router());
                return new SplashScreen(std::move(sequence), p->router());
            }
            default: {
                auto* screen = new PlaceholderScreen(page, p->router());
                // Routes with no case of their own get a placeholder, and the back intercept calls
                // that placeholder's goBack through the raw screen pointer it captured.
                new BackIntercept(screen, &p->guidedMode(), closeApplication, [screen] { screen->goBack(); });
                return screen;
            }
        }
    };
}

}  // namespace tovaka
