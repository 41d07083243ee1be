/*
 * Builds the therapist and staff screens and the services they call, turning the composition
 * root's providers into the small callback bundles each screen takes. Each factory copies pointers
 * to the providers it needs into its lambdas, so those lambdas stay valid only while the
 * AppProviders outlives the screens. WorkspaceState owns the program-wide objects these screens
 * share: the inspection import service and its controller, the admin users state and the patients
 * screen's UI state. Each screen built here gets a BackIntercept tied to guided mode and the
 * close-application callback, except the board view that makeInspectBoardScreen returns to staff.
 */
#include "wiring/workspace_wiring.h"

#include <QDateTime>
#include <QPointer>

#include "data/database/app_database.h"
#include "data/providers/admin_users_state.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/services/analytics_service.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_service.h"
#include "data/services/inspect_import_controller.h"
#include "data/services/inspect_import_service.h"
#include "domain/repositories/board_repository.h"
#include "presentation/board/board_navigation_stack_notifier.h"
#include "presentation/board/board_screen.h"
#include "presentation/board/pending_return_board.h"
#include "presentation/home/patient_propagation.h"
#include "presentation/manage_patients/admin_user_boards_screen.h"
#include "presentation/manage_patients/manage_patients_screen.h"
#include "presentation/manage_patients/patient_workspace_screen.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/placeholder_screen.h"
#include "presentation/sharing/multi_select_sheet.h"
#include "presentation/sharing/propagation.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/local_only/local_only_gate.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"

namespace tovaka {

namespace {

// The staff accounts' e-mail domain, which the all-users filter names.
constexpr const char* kStaffDomain = "@tovaka.app";

// Reads the board whatever its state and yields its name, or nullopt when the repository returns
// no board; propagation uses this to name the boards it sends.
QCoro::Task<std::optional<QString>> boardNameOf(BoardRepository* boards, QString id) {
    auto reading = boards->getBoardByIdAnyState(id);
    const BoardPtr board = co_await reading;
    if (!board) co_return std::nullopt;
    co_return board->name;
}

// Calls syncWorkspace and keeps nothing of what it returns, so callers get neither completion nor
// outcome; Q_UNUSED only marks the local as deliberately unread.
void startWorkspaceSync(BoardSyncService* sync, QString recipientId) {
    auto run = sync->syncWorkspace(std::move(recipientId));
    Q_UNUSED(run);
}

// Same as startWorkspaceSync, for a sync of everything rather than one recipient's workspace.
void startFullSync(BoardSyncService* sync) {
    auto run = sync->syncAll();
    Q_UNUSED(run);
}

// The home's patient propagation over the providers: picking opens the patient multi-select sheet
// over the given widget, and sending runs the shared propagation flow with services built fresh by
// propagationServicesFor on each call.
class ScreenPatientPropagation : public PatientPropagation {
public:
    explicit ScreenPatientPropagation(AppProviders& p) : p_(p) {}

    QCoro::Task<std::optional<QList<Patient>>> pickPatients(QWidget* context) override {
        return showPatientMultiSelectSheet(context, p_.patients());
    }
    QCoro::Task<bool> propagate(QWidget* context, QStringList boardIds, QList<Patient> patients) override {
        return runPropagation(context, propagationServicesFor(p_), std::move(boardIds), std::move(patients));
    }

private:
    // Held by reference, so the providers must outlive this object.
    AppProviders& p_;
};

// Bundles what the all-users tab needs: the shared admin users state, the neutral text language,
// navigation through the router, a UTC clock and the staff domain that its filter names.
AllUsersTabServices allUsersServicesFor(AppProviders& p) {
    AppRouter* router = &p.router();
    return AllUsersTabServices{
        .state = p.workspace().adminUsers(),
        .neutralText = p.neutralTextLanguage(),
        .go = [router](const QString& location) { router->go(location); },
        .now = [] { return QDateTime::currentDateTimeUtc(); },
        .staffDomain = QString::fromLatin1(kStaffDomain),
    };
}

}  // namespace

// The service is built first because the controller's getter captures its raw pointer. Members are
// destroyed in reverse declaration order, so the controller goes before the service it reaches
// through that pointer.
WorkspaceState::WorkspaceState(AppProviders& p) {
    inspectImport_ =
        std::make_unique<InspectImportService>(p.apiClient(), p.inspectDatabase(), p.mediaStorage(), p.idMap());
    InspectImportService* service = inspectImport_.get();
    inspectImports_ =
        std::make_unique<InspectImportController>([service]() -> InspectImportService& { return *service; });
    adminUsers_ = std::make_unique<AdminUsersState>(p.auth(), p.apiClient());
    patientsUi_ = std::make_unique<ManagePatientsUiState>();
}

// Defaulted here rather than in the header, where the owned types are only forward-declared and
// unique_ptr could not delete them.
WorkspaceState::~WorkspaceState() = default;

// Takes each provider's address once; each lambda captures only what it uses. Sending goes through
// board sync, the cloud check through local-only sync and icons, counts go to analytics, and names
// come from boardNameOf.
PropagationServices propagationServicesFor(AppProviders& p) {
    BoardSyncService* sync = &p.boardSync();
    LocalOnlySync* localOnly = &p.localOnlySync();
    const AppIcons* icons = &p.icons();
    AnalyticsService* analytics = &p.analytics();
    BoardRepository* boards = &p.boards();
    return PropagationServices{
        .propagate =
            [sync](QStringList ids, std::function<void(int, int)> progress, QList<PropagationPatient> patients) {
                return sync->propagateBoards(std::move(ids), std::move(progress), std::move(patients));
            },
        .ensureCloudAllowed =
            [localOnly, icons](QWidget* screen, QStringList ids) {
                return ensureCloudAllowedOrExplain(screen, *localOnly, *icons, std::move(ids));
            },
        .reportPropagated = [analytics](int boardCount,
                                        int patientCount) { analytics->boardsPropagated(boardCount, patientCount); },
        .boardName = [boards](QString id) { return boardNameOf(boards, std::move(id)); },
    };
}

// The caller owns the result; it keeps a reference to the providers.
std::unique_ptr<PatientPropagation> makePatientPropagation(AppProviders& p) {
    return std::make_unique<ScreenPatientPropagation>(p);
}

// The screen at /manage-patients. pickBoards reads the user's boards from the home lists at the
// moment of the call, not when the screen is built, and shows them with board previews.
QWidget* makeManagePatientsScreen(AppProviders& p, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    AppProviders* providers = &p;
    auto* screen = new ManagePatientsScreen(ManagePatientsServices{
        .auth = p.auth(),
        .patients = p.patients(),
        .ui = p.workspace().patientsUi(),
        .adminUsers = p.workspace().adminUsers(),
        .allUsers = allUsersServicesFor(p),
        .icons = p.icons(),
        .go = [router](const QString& location) { router->go(location); },
        .pickBoards =
            [providers](QWidget* on) {
                return showBoardMultiSelectSheet(on, providers->home().lists().userBoards(),
                                                 boardPreviewServicesFor(*providers));
            },
        .propagate =
            [providers](QWidget* on, QStringList boardIds, QList<Patient> patients) {
                return runPropagation(on, propagationServicesFor(*providers), std::move(boardIds), std::move(patients));
            },
    });
    // Back goes to the screen's own back(); guided mode and the close-application callback are
    // handed to the intercept as well.
    new BackIntercept(screen, &p.guidedMode(), std::move(closeApplication), [screen] { screen->back(); });
    return screen;
}

// The screen at /manage-patients/<rid>. builtin is true only when the query value is exactly "1",
// so an absent or any other value gives false. managedBoards builds a new ManagedBoardsState for
// each recipient id it is given.
QWidget* makePatientWorkspaceScreen(AppProviders& p, const RoutePage& page, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    BoardSyncService* sync = &p.boardSync();
    LocalOnlySync* localOnly = &p.localOnlySync();
    const AppIcons* icons = &p.icons();
    AnalyticsService* analytics = &p.analytics();
    BoardRepository* boards = &p.boards();
    AuthService* auth = &p.auth();
    const std::optional<QString> email = page.query(QStringLiteral("email"));
    auto* screen = new PatientWorkspaceScreen(
        PatientWorkspaceServices{
            .managedBoards =
                [boards, auth](const QString& rid) {
                    return std::make_unique<ManagedBoardsState>(rid, *boards, *auth);
                },
            .patients = p.patients(),
            .syncStatus = p.syncStatus(),
            .collection = collectionServicesFor(p),
            .icons = p.icons(),
            .neutralText = p.neutralTextLanguage(),
            .go = [router](const QString& location) { router->go(location); },
            .syncWorkspace = [sync](const QString& rid) { startWorkspaceSync(sync, rid); },
            .ensureCloudAllowed = [localOnly,
                                   icons](QWidget* s) { return ensureCloudAllowedOrExplain(s, *localOnly, *icons); },
            .reportReordered = [analytics](int count,
                                           const QString& section) { analytics->boardsReordered(section, count); },
        },
        PatientWorkspaceRoute{.rid = page.param(QStringLiteral("rid")),
                              .email = email,
                              .builtin = page.query(QStringLiteral("builtin")) == QStringLiteral("1")});
    new BackIntercept(screen, &p.guidedMode(), std::move(closeApplication), [screen] { screen->back(); });
    return screen;
}

// The screen at /admin-users/<uid>, with the optional email from the query and board previews in
// inspect mode.
QWidget* makeAdminUserBoardsScreen(AppProviders& p, const RoutePage& page, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    BoardSyncService* sync = &p.boardSync();
    BoardNavigationStackNotifier* backStack = &p.backStack();
    PendingReturnBoard* pendingReturn = &p.pendingReturn();
    auto* screen = new AdminUserBoardsScreen(AdminUserBoardsServices{
                                                 .auth = p.auth(),
                                                 .api = p.apiClient(),
                                                 .inspectPreviews = boardPreviewServicesFor(p, true),
                                                 .inspectWatches = p.inspectBoardWatches(),
                                                 .imports = p.workspace().inspectImports(),
                                                 .neutralText = p.neutralTextLanguage(),
                                                 .icons = p.icons(),
                                                 .go = [router](const QString& location) { router->go(location); },
                                                 .resetPlayerNavigation =
                                                     [backStack, pendingReturn] {
                                                         // Clears the player's back stack and its pending
                                                         // return board, so a board opened from here starts
                                                         // with no history.
                                                         backStack->clear();
                                                         pendingReturn->set(std::nullopt);
                                                     },
                                                 .requestFullSync = [sync] { startFullSync(sync); },
                                             },
                                             page.param(QStringLiteral("uid")), page.query(QStringLiteral("email")));
    // Back here always goes to /manage-patients rather than to the screen's own back().
    new BackIntercept(screen, &p.guidedMode(), std::move(closeApplication),
                      [router] { router->go(QStringLiteral("/manage-patients")); });
    return screen;
}

QWidget* makeInspectBoardScreen(AppProviders& p, const RoutePage& page, std::function<void()> closeApplication,
                                QWidget* host) {
    if (!p.auth().isAdmin()) {
        // Another account's boards are for staff only: anyone else finds no page here.
        RoutePage none = page;
        // Only the route changes; the copy keeps the page's params and query for the placeholder.
        none.route = RouteId::notFound;
        auto* screen = new PlaceholderScreen(none, p.router());
        new BackIntercept(screen, &p.guidedMode(), std::move(closeApplication), [screen] { screen->goBack(); });
        return screen;
    }
    // Staff get the board screen in inspect mode, with no workspace, the board id from the path
    // and the account's uid from the query; host is passed straight through.
    return new BoardScreen(boardScreenServicesFor(p, true),
                           BoardScreenRoute{.boardId = page.param(QStringLiteral("boardId")),
                                            .workspace = std::nullopt,
                                            .inspect = true,
                                            .uid = page.query(QStringLiteral("uid"))},
                           host);
}

}  // namespace tovaka
