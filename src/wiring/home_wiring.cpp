/*
 * Builds the home screen together with its board sections, board cards and developer tools from
 * the composition root. The card services and the developer tools are built once per screen into
 * shared pointers that the card factories and the tool-button lambda copy, so all cards of a
 * screen share one bundle. The sections are built only when the screen calls makeSections with its
 * scroll area and parent. Each sections widget then gets fresh section services and a lock-button
 * finder tied to that parent. Pushes and full syncs are started and their tasks dropped.
 */
#include "wiring/home_wiring.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include "core/config/deployment_settings.h"
#include "data/providers/app_status_state.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_state.h"
#include "data/services/all_boards_export_service.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_service.h"
#include "data/services/database_reset_service.h"
#include "data/services/template_board_seeder.h"
#include "presentation/home/board_card.h"
#include "presentation/home/developer_mode_dialog.h"
#include "presentation/home/developer_tools.h"
#include "presentation/home/home_board_sections.h"
#include "presentation/home/home_lock_button.h"
#include "presentation/home/home_screen.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/local_only/local_only_control_services.h"
#include "presentation/widgets/local_only/local_only_device_indicator.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"
#include "wiring/startup_operations_wiring.h"

namespace tovaka {

namespace {

// Asks for a push without waiting for it; the sync service reports nothing back here.
void pushHomeBoard(BoardSyncService* sync, QString boardId) {
    auto push = sync->pushBoard(std::move(boardId));
    Q_UNUSED(push);
}

// syncAll is optional in LaterServices; when it is absent, nothing happens.
void requestFullSync(LaterServices* later) {
    if (!later->syncAll) return;
    auto run = later->syncAll();
    Q_UNUSED(run);
}

// Every call returns a fresh bundle, so the badges, the indicator and the cards do not share one.
LocalOnlyControlServices localOnlyControlsFor(AppProviders& p) {
    return LocalOnlyControlServices{
        .settings = p.userSettings(),
        .settingsRepository = p.userSettingsRepository(),
        .auth = p.auth(),
        .localOnly = p.localOnlySync(),
        .icons = p.icons(),
    };
}

BoardCardServices boardCardServicesFor(AppProviders& p, PatientPropagation* propagation) {
    AppRouter* router = &p.router();
    BoardSyncService* sync = &p.boardSync();
    // The patients are read from the account each time a card asks, not captured once.
    HomeAccountStatus* account = &p.homeAccount();
    return BoardCardServices{
        .lock = p.homeLock(),
        .ui = p.home().ui(),
        .settings = p.userSettings(),
        .boards = p.boards(),
        .tiles = p.tiles(),
        .defaultBoard = p.defaultBoards(),
        .share = p.share(),
        .clock = *p.environment().clock,
        .previews = boardPreviewServicesFor(p),
        .icons = p.icons(),
        .navigate = [router](QString route) { router->go(route); },
        .pushBoard = [sync](QString boardId) { pushHomeBoard(sync, std::move(boardId)); },
        .patients = [account] { return account->patients(); },
        .propagation = propagation,
        .analytics = &p.analytics(),
        .syncBadge = localOnlyControlsFor(p),
    };
}

HomeSectionServices homeSectionServicesFor(AppProviders& p, HomeCardFactory cards,
                                           std::function<QWidget*()> lockButtonAnchor) {
    AppRouter* router = &p.router();
    LaterServices* later = &p.later();
    // resetData hands the section the task from emptyBoardTables.
    DatabaseResetService* reset = &p.databaseReset();
    return HomeSectionServices{
        .home = p.home(),
        .lock = p.homeLock(),
        .boards = p.boards(),
        .analytics = &p.analytics(),
        .syncAll = [later] { requestFullSync(later); },
        .received = p.receivedBoards(),
        .syncStatus = p.syncStatus(),
        .collections = collectionServicesFor(p),
        .cards = std::move(cards),
        .helpBubble = p.helpBubble(),
        .pinLock = p.pinLock(),
        .debugLog = p.debugLog(),
        .lockButtonAnchor = std::move(lockButtonAnchor),
        .navigate = [router](QString route) { router->go(route); },
        .restartStartup = [router] { router->go(QStringLiteral("/")); },
        .resetData = [reset] { return reset->emptyBoardTables(); },
        .icons = p.icons(),
    };
}

HomeDeveloperToolsServices developerToolsServicesFor(AppProviders& p) {
    AuthService* auth = &p.auth();
    TemplateBoardSeeder* seeder = &p.templateSeeder();
    BoardSyncService* sync = &p.boardSync();
    return HomeDeveloperToolsServices{
        .exporter = p.allBoardsExport(),
        .activeAccountId = [auth]() -> std::optional<QString> {
            // Without a session there is no active account, so the result is an empty optional.
            if (const auto session = auth->session()) return session->userId();
            return std::nullopt;
        },
        .share = p.share(),
        .seedKeyboard = [seeder] { return seeder->seedKeyboardIfMissing(); },
        .syncBuiltinBoards = [sync] { return sync->syncBuiltinBoards(); },
        .debugLog = p.debugLog(),
        .databaseReset = p.databaseReset(),
        .icons = &p.icons(),
    };
}

}  // namespace

QWidget* makeHomeScreen(AppProviders& p, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    AppConfigService* config = &p.appConfig();
    // Shared by the screen's factories, so they live as long as the screen's services.
    auto tools = std::make_shared<HomeDeveloperTools>(developerToolsServicesFor(p));
    // The cards share the providers' patient propagation with the screen's own services.
    auto cardServices = std::make_shared<BoardCardServices>(boardCardServicesFor(p, p.patientPropagation()));
    AppProviders* providers = &p;
    HomeScreenServices services{
        .home = p.home(),
        .lock = p.homeLock(),
        .account = p.homeAccount(),
        .appStatus = p.appStatus(),
        .openFolders = p.openCollectionFolders(),
        .pinLock = p.pinLock(),
        .helpBubble = p.helpBubble(),
        .clock = *p.environment().clock,
        .developerPasswordThrottle = p.developerPasswordThrottle(),
        .boards = p.boards(),
        .settings = p.userSettings(),
        .defaultBoard = p.defaultBoards(),
        .urls = *p.environment().urlLauncher,
        .neutralText = p.neutralTextLanguage(),
        .icons = p.icons(),
        .developerModePassword = p.deployment().developerModePassword,
        .analytics = &p.analytics(),
        .fetchBroadcast = [config] { return config->fetchBroadcast(); },
        .packageInfo = programPackageInfo,
        .pushBoard = [sync = &p.boardSync()](QString boardId) { pushHomeBoard(sync, std::move(boardId)); },
        .propagation = p.patientPropagation(),
        .replace = [router](QString route) { router->go(route); },
        .guidedMode = &p.guidedMode(),
        .closeApplication = std::move(closeApplication),
        .makeSections = {},
        .makeDeveloperToolButtons =
            [tools, icons = &p.icons()](QWidget* screen) { return makeDeveloperToolButtons(*tools, screen, *icons); },
        .promptDeveloperMode = [](QPointer<QWidget> screen) -> QCoro::Task<void> {
            // If the screen is gone or is not a HomeScreen, the developer-mode prompt does not
            // open.
            auto* home = qobject_cast<HomeScreen*>(screen.data());
            if (!home) co_return;
            co_await promptDeveloperMode(screen, home->developerModeSwitch());
        },
        .makeLocalOnlyIndicator = [providers](QWidget* parent) -> QWidget* {
            // Each call makes a new indicator with fresh local-only controls, parented to the
            // given widget.
            return new LocalOnlyDeviceIndicator(localOnlyControlsFor(*providers), parent);
        },
    };
    HomeCardFactory cards{
        .ownCard = [cardServices](BoardPtr board, HomeCardKind kind) -> QWidget* {
            // The card kind's flags become the card's options, and the collection actions are
            // moved into them.
            return new BoardCard(*cardServices, std::move(board),
                                 BoardCardOptions{.isTemplate = kind.isTemplate,
                                                  .isPack = kind.isPack,
                                                  .reorderable = kind.reorderable,
                                                  .collectionActions = std::move(kind.collectionActions)});
        },
        .receivedCard = [cardServices](BoardPtr board) -> QWidget* {
            return new ReceivedBoardCard(*cardServices, std::move(board));
        },
    };
    // The card factory is copied into the lambda, so every sections widget built later uses the
    // same card services.
    services.makeSections = [providers, cards](QAbstractScrollArea* scrollArea, QWidget* parent) -> QWidget* {
        // The QPointer makes the anchor return null once the parent has been destroyed.
        QPointer<QWidget> content(parent);
        // The hint for creating while locked points at the screen's lock button.
        auto anchor = [content]() -> QWidget* {
            // Searches the whole window, not just the sections, and gives null when there is no
            // HomeLockButton in it.
            return content ? content->window()->findChild<HomeLockButton*>() : nullptr;
        };
        // Each sections widget is built with freshly made section services.
        return new HomeBoardSections(homeSectionServicesFor(*providers, cards, anchor), scrollArea, parent);
    };
    auto* screen = new HomeScreen(services);
    return screen;
}

}  // namespace tovaka
