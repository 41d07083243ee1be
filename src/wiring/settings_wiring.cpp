/*
 * Assembles the settings screen's services: fixed controls and previews built directly, plus a
 * SettingsSections table of factories, one per section, which the screen calls later with a
 * section context and a parent widget to create that section's widget. The factories capture a
 * pointer to the providers and look up services only when they run, so the providers must outlive
 * the screen. Background work started from a section, such as the language switch or a full sync,
 * is started and not awaited. The lock-code section exists only when the pin lock is the stored
 * lock, and account deletion then also gets a hook.
 */
#include "wiring/settings_wiring.h"

#include "data/providers/app_status_state.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_state.h"
#include "data/repositories/word_overrides.h"
#include "data/repositories/word_replacements.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_service.h"
#include "presentation/app_settings/account_sections.h"
#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/app_settings/category_colors_section.h"
#include "presentation/app_settings/contact_section.h"
#include "presentation/app_settings/lock_code_section.h"
#include "presentation/app_settings/opening_board_setting.h"
#include "presentation/app_settings/people_preferences.h"
#include "presentation/app_settings/refresh_data_section.h"
#include "presentation/app_settings/remote_controllers_section.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/language_switch.h"
#include "presentation/widgets/privacy_link.h"
#include "presentation/widgets/stored_pin_lock.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"

namespace tovaka {

namespace {

// The remote-management web portal, beside the backend and the web dashboard.
const char* const kPortalOrigin = "https://portal.tovaka.app";

// Drops a task without awaiting it, for work whose outcome the caller does not wait for.
void discard(QCoro::Task<> task) { Q_UNUSED(task); }

// Runs a full board sync as a task the caller can drop; the sync's result is not returned.
QCoro::Task<void> syncInBackground(BoardSyncService* sync) {
    auto syncing = sync->syncAll();
    co_await syncing;
}

// True when no lock code is set, or it was given (or recovered) in the unlock dialog over `over`.
QCoro::Task<bool> lockCodeGiven(PinLockGate* gate, QPointer<QWidget> over) {
    // Loading the gate yields the stored code, or nothing when no code is set; with no code there
    // is nothing to confirm, so the answer is true.
    auto loading = gate->ensureLoaded();
    const std::optional<QString> code = co_await loading;
    if (!code) co_return true;
    // The guarded widget may be destroyed while the code loads; with no widget to show the dialog
    // over, the confirmation fails rather than passes.
    if (!over) co_return false;
    auto asking = gate->showUnlockDialog(over);
    const bool given = co_await asking;
    co_return given;
}

SettingsSections sectionsFor(AppProviders& p) {
    SettingsSections s;
    AppProviders* root = &p;
    // A factory builds nothing until the screen calls it, and each call makes a new widget under
    // the given parent.
    s.languageSelector = [root](const SettingsSectionContext&, QWidget* parent) -> QWidget* {
        LanguageSwitch* languages = &root->languageSwitch();
        return new LanguageSelector(
            root->userSettings(),
            [languages](AppLanguage language) {
                // The selector's callback starts the language change and drops the task without
                // awaiting it.
                auto switching = languages->switchAppLanguage(language);
                Q_UNUSED(switching);
            },
            parent);
    };
    s.peopleImages = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        return new PeopleImagePreferences(PeopleImageServices{.settings = root->userSettings(),
                                                              .repository = root->userSettingsRepository(),
                                                              .assets = root->environment().assets},
                                          context, parent);
    };
    s.categoryColors = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        return new CategoryColorsSection(CategoryColorsServices{.settings = root->userSettings(),
                                                                .repository = root->userSettingsRepository(),
                                                                .controls = context.controls},
                                         parent);
    };
    s.genderSelector = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        return new GenderSelector(root->userSettings(), context.changeGender, parent);
    };
    // The opening-board setting gets its own preview services over the user's own boards, since
    // inspect defaults to false.
    s.openingBoard = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        return new OpeningBoardSetting(OpeningBoardServices{.settings = root->userSettings(),
                                                            .defaults = root->defaultBoards(),
                                                            .boards = root->boards(),
                                                            .previews = boardPreviewServicesFor(*root),
                                                            .lists = root->home().lists(),
                                                            .received = root->receivedBoards(),
                                                            .labels = root->home().controllerLabels(),
                                                            .neutral = root->neutralTextLanguage(),
                                                            .controls = context.controls},
                                       parent);
    };
    // The lock code lives in the stored lock; a program given another gate (tests) offers no code section.
    if (auto* stored = dynamic_cast<StoredPinLock*>(&p.pinLock())) {
        // The section reads the lock through its notifier and asks for the current code through
        // the stored lock's own unlock prompt over the given widget, passing offerNewCode straight
        // through.
        s.lockCode = [root, stored](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
            return new LockCodeSection(LockCodeServices{.lock = stored->notifier(),
                                                        .askCurrentCode =
                                                            [stored](QWidget* over, bool offerNewCode) {
                                                                return stored->askUnlock(over, offerNewCode);
                                                            },
                                                        .controls = context.controls},
                                       parent);
        };
    }
    s.remoteControllers = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        // sync and gate are resolved each time the section is built; startFullSync fires a full
        // sync and drops it, while confirmWithCode returns the awaitable answer of lockCodeGiven.
        BoardSyncService* sync = &root->boardSync();
        PinLockGate* gate = &root->pinLock();
        return new RemoteControllersSection(
            RemoteControllersServices{
                .controllers = root->controllers(),
                .api = root->apiClient(),
                .startFullSync = [sync] { discard(syncInBackground(sync)); },
                .controls = context.controls,
                .confirmWithCode = [gate](QWidget* over) { return lockCodeGiven(gate, QPointer<QWidget>(over)); }},
            parent);
    };
    s.account = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        // The router is resolved here so that go() can forward a location to it later; the web
        // services get the deployment settings and debug log alongside the API client.
        AppRouter* router = &root->router();
        return new AccountSection(
            AccountServices{.auth = root->auth(),
                            .analytics = &root->analytics(),
                            .patients = root->patients(),
                            .web = AuthedWebServices{root->apiClient(), *root->environment().urlLauncher,
                                                     root->userSettings(), root->deployment(), &root->debugLog()},
                            .portalOrigin = QLatin1String(kPortalOrigin),
                            .go = [router](QString location) { router->go(location); },
                            .controls = context.controls},
            parent);
    };
    s.deleteAccount = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        AppRouter* router = &root->router();
        // The stored lock is looked up again when the section is built; if the pin lock is of
        // another kind, accountDeleted stays an empty function and the section gets no deletion
        // hook.
        auto* stored = dynamic_cast<StoredPinLock*>(&root->pinLock());
        std::function<QCoro::Task<bool>(AuthSession)> accountDeleted;
        if (stored)
            accountDeleted = [stored](AuthSession deleted) {
                return stored->notifier().accountDeleted(std::move(deleted));
            };
        return new DeleteAccountSection(
            DeleteAccountServices{.auth = root->auth(),
                                  .api = root->apiClient(),
                                  .analytics = &root->analytics(),
                                  .go = [router](QString location) { router->go(location); },
                                  .controls = context.controls,
                                  .accountDeleted = std::move(accountDeleted)},
            parent);
    };
    s.contact = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        // links is left empty, so the section gets no extra links from here.
        return new ContactSection(ContactServices{.launcher = *root->environment().urlLauncher,
                                                  .deployment = root->deployment(),
                                                  .links = {},
                                                  .controls = context.controls},
                                  parent);
    };
    s.refreshData = [root](const SettingsSectionContext& context, QWidget* parent) -> QWidget* {
        // Every service the refresh section touches is resolved to a pointer up front; the
        // callbacks then only forward to them.
        AppConfigService* config = &root->appConfig();
        WordOverrides* overrides = &root->wordOverrides();
        WordReplacements* replacements = &root->wordReplacements();
        AppStatusState* status = &root->appStatus();
        AuthService* auth = &root->auth();
        BoardSyncService* sync = &root->boardSync();
        SyncStatusState* syncStatus = &root->syncStatus();
        PatientsState* patients = &root->patients();
        // signedIn is true only while the auth service holds a session; syncBoards goes through
        // syncBoardsForRefresh, which also receives the sync status state.
        return new RefreshDataSection(
            RefreshDataServices{
                .syncConfig = [config] { return config->sync(); },
                .dropConfigCaches =
                    [overrides, replacements] {
                        // dropConfigCaches clears both word caches in one call, so the section
                        // cannot drop one and leave the other stale.
                        overrides->invalidate();
                        replacements->invalidate();
                    },
                .fetchBroadcast = [config] { return config->fetchBroadcast(); },
                .setBroadcast = [status](BroadcastMessage message) { status->setBroadcast(std::move(message)); },
                .signedIn = [auth] { return auth->session().has_value(); },
                .syncBoards = [sync, syncStatus] { return syncBoardsForRefresh(sync, syncStatus); },
                .refreshPatients = [patients] { patients->refresh(); },
                .controls = context.controls},
            parent);
    };
    return s;
}

}  // namespace

AppSettingsServices appSettingsServicesFor(AppProviders& p, std::function<void()> closeApplication) {
    // Router, launcher and log are kept as pointers and the deployment settings as a value copy,
    // because the legal-links factory captures them and builds a new link each time it is called.
    AppRouter* router = &p.router();
    UrlLauncher* launcher = p.environment().urlLauncher;
    DebugLogService* log = &p.debugLog();
    const DeploymentSettings deployment = p.deployment();
    // The preview gets its own tile picture services; sections come from sectionsFor, whose
    // factories run only when the screen builds each section.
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
        // Guided mode has no section: no desktop supports it, and there it shows nothing.
        .sections = sectionsFor(p),
    };
}

QWidget* makeAppSettingsScreen(AppProviders& p, std::function<void()> closeApplication) {
    // No parent is passed here, so the caller must place or own the returned widget.
    return new AppSettingsScreen(appSettingsServicesFor(p, std::move(closeApplication)));
}

}  // namespace tovaka
