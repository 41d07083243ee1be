/*
 * Builds and owns the program's whole service graph. The constructor creates everything in
 * dependency order from the environment: the log and analytics, then the database and DAOs, the
 * repositories, catalogs and image providers, the backend and platform services, the presentation
 * notifiers, and a second, read-only database for inspected boards. Sync, home and account state
 * follow, and last come the AI edit services, router and workspace, which read other services back
 * through this object. The AI generation services and linked-board prefetch are built lazily. Many
 * services get lambdas that capture raw pointers to members, so the destructor tears down screens,
 * watchers and sync by hand before the remaining members go.
 */
#include "wiring/app_providers.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QUrl>

#include "core/theme/category_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/neutral_text_language.h"
#include "data/database/app_database.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/daos/undo_dao.h"
#include "data/database/daos/user_settings_dao.h"
#include "data/providers/all_boards_state.h"
#include "data/providers/app_status_state.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/providers/image_pack_availability_state.h"
#include "data/providers/magnifier_notifier.h"
#include "data/providers/tts_service.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/bundled_catalog_image_provider.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_board_repository.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/drift_user_settings_repository.h"
#include "data/repositories/preferred_catalog_image_provider.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_overrides.h"
#include "data/repositories/word_replacements.h"
#include "data/services/account_proof.h"
#include "data/services/all_boards_export_service.h"
#include "data/services/analytics_service.h"
#include "data/services/animated_pictogram_set.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_service.h"
#include "data/services/authenticated_image_loader.h"
#include "data/services/board_pdf_service.h"
#include "data/services/board_translation_service.h"
#include "data/services/database_reset_service.h"
#include "data/services/debug_log_message_handler.h"
#include "data/services/debug_log_service.h"
#include "data/services/default_board_service.h"
#include "data/services/desktop_native_channel.h"
#include "data/services/device_prompt_dictation_service.h"
#include "data/services/guided_mode_service.h"
#include "data/services/image_pack_service.h"
#include "data/services/image_search_service.h"
#include "data/services/inspect_import_controller.h"
#include "data/services/media_storage_service.h"
#include "data/services/pack_catalog_source.h"
#include "data/services/pack_download_service.h"
#include "data/services/posthog_analytics_client.h"
#include "data/services/system_actions_service.h"
#include "data/services/template_board_seeder.h"
#include "data/services/tovaka_api_client.h"
#include "data/services/tovaka_id_backfill.h"
#include "data/services/tovaka_pictogram_set.h"
#include "data/services/undo_redo_service.h"
#include "data/services/word_database_seeder.h"
#include "platform/unavailable_share_service.h"
#include "presentation/board/board_navigation_stack_notifier.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board/linked_board_prefetch.h"
#include "presentation/board/pending_return_board.h"
#include "presentation/board/pin_lock_gate.h"
#include "presentation/board/reading_line_notifier.h"
#include "presentation/board/word_tile_pool.h"
#include "presentation/home/collection_actions.h"
#include "presentation/home/developer_mode.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/patient_propagation.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/help_popup.h"
#include "presentation/widgets/language_switch.h"
#include "presentation/widgets/pixabay_image.h"
#include "presentation/widgets/stored_pin_lock.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "wiring/ai_chat_wiring.h"
#include "wiring/ai_generation_wiring.h"
#include "wiring/screen_services.h"
#include "wiring/workspace_wiring.h"

namespace tovaka {

namespace {

// The pack list comes from the backend client; the pack service only knows this narrow source.
class ApiPackCatalogSource : public PackCatalogSource {
public:
    // Holds only a reference, so the API client must outlive this source.
    explicit ApiPackCatalogSource(TovakaApiClient& client) : client_(client) {}
    // Forwards the client's pack list unchanged.
    QCoro::Task<nlohmann::ordered_json> fetchPacks() override { return client_.fetchPacks(); }

private:
    TovakaApiClient& client_;
};

// Given to services as a callback, so each one reads the current local-only setting when it asks
// rather than the value at startup.
QCoro::Task<bool> newBoardsLocalOnly(UserSettingsRepository* repository) {
    auto read = repository->getSettings();
    const UserSettings settings = co_await read;
    co_return settings.localOnlyDevice;
}

// The built-in language comes from the saved settings through the repository, not from the live
// settings state, and is passed on by its stored name.
QCoro::Task<QString> builtinLanguageOf(UserSettingsRepository* repository) {
    auto read = repository->getSettings();
    const UserSettings settings = co_await read;
    co_return storedName(settings.appLanguage);
}

QCoro::Task<void> runFullSync(BoardSyncService* sync) {
    auto run = sync->syncAll();
    co_await run;
}

// A purge that is not yet registered is skipped. Any failure is caught and logged, so the
// account-change callback that starts this never sees an exception.
QCoro::Task<void> purgeInspectQuietly(LaterServices* later) {
    if (!later->purgeInspectData) co_return;
    try {
        auto purge = later->purgeInspectData();
        co_await purge;
    } catch (...) {
        qCWarning(lcSync).noquote() << "[Sync] Emptying the inspection store failed:"
                                    << describeError(std::current_exception());
    }
}

QCoro::Task<void> followBuiltinLanguage(BoardSyncService* sync) {
    auto run = sync->onBuiltinLanguageChanged();
    co_await run;
}

}  // namespace

AppProviders::AppProviders(AppEnvironment environment) : env_(std::move(environment)) {
    // The debug log comes first because the message handler, the analytics client, both databases
    // and the board repository take it.
    debugLog_ = std::make_unique<DebugLogService>();
    debugLogHandler_ = std::make_unique<DebugLogMessageHandler>(*debugLog_);
    analyticsReady_ = std::make_unique<AnalyticsReadyFlag>();
    // An injected client is used as is. Otherwise a PostHog client over the network is built and
    // owned here. `analyticsClient_` points at whichever one is in use.
    if (env_.analyticsClient) {
        analyticsClient_ = env_.analyticsClient;
    } else {
        ownAnalyticsClient_ = std::make_unique<PostHogAnalyticsClient>(env_.network, debugLog_.get());
        analyticsClient_ = ownAnalyticsClient_.get();
    }
    // Sending is gated on `analyticsReady_`, which `setUpAnalytics` marks only after the client
    // accepts its config.
    analytics_ = std::make_unique<AnalyticsService>(*analyticsClient_, *analyticsReady_);

    const QString folder = env_.appDataFolder;
    // The folder is captured by value, so the database and the later users of the same lambda get
    // the folder given at construction.
    database_ = std::make_unique<AppDatabase>([folder] { return folder; }, env_.sqlite, debugLog_.get());
    boardDao_ = std::make_unique<BoardDao>(database_.get(), *env_.clock);
    tileDao_ = std::make_unique<TileDao>(database_.get(), *env_.clock);
    undoDao_ = std::make_unique<UndoDao>(database_.get());
    userSettingsDao_ = std::make_unique<UserSettingsDao>(database_.get());

    // `env_.assets`, `clock`, `uuids`, `preferences`, `secureStore` and `deviceLocale` are
    // dereferenced during construction, so they must be set. Seams passed on as pointers, such as
    // `sqlite`, `fileSelector`, `audioRecorder` and `network`, are not dereferenced here.
    idMap_ = std::make_unique<TovakaIdMap>(*env_.assets);
    concepts_ = std::make_unique<ConceptCatalogLoader>(*env_.assets);
    apiClient_ = std::make_unique<TovakaApiClient>(env_.network, env_.deployment.backendOrigin);
    auth_ = std::make_unique<AuthService>(*apiClient_, *env_.secureStore, *env_.clock);
    mediaStorage_ = std::make_unique<MediaStorageService>(env_.fileSelector, env_.audioRecorder, env_.uuids,
                                                          env_.network, QUrl(apiClient_->apiBase()));
    AuthService* auth = auth_.get();
    // Web-image downloads and thumbnails carry the signed-in session's token, read at each request.
    mediaStorage_->setAccessTokenGetter([auth] { return auth->session() ? auth->session()->jwt() : QString(); });

    userSettingsRepository_ =
        std::make_unique<DriftUserSettingsRepository>(*userSettingsDao_, *env_.clock, *env_.uuids, *env_.deviceLocale);
    userSettingsState_ = std::make_unique<UserSettingsState>(*userSettingsRepository_);
    UserSettingsRepository* settingsRepository = userSettingsRepository_.get();

    DriftBoardRepositoryOptions boardOptions;
    boardOptions.mediaStorage = mediaStorage_.get();
    // Null while signed out, otherwise the session's user id, read each time the repository stamps
    // a board.
    boardOptions.activeAccount = [auth]() -> std::optional<QString> {
        return auth->session() ? auth->session()->userId() : std::nullopt;
    };
    boardOptions.newBoardsLocalOnly = [settingsRepository] { return newBoardsLocalOnly(settingsRepository); };
    boardOptions.idMap = idMap_.get();
    boardOptions.concepts = concepts_.get();
    boardOptions.log = debugLog_.get();
    boards_ = std::make_unique<DriftBoardRepository>(*boardDao_, *tileDao_, *env_.uuids, boardOptions);
    tiles_ = std::make_unique<DriftTileRepository>(*tileDao_, *idMap_, *concepts_, *env_.clock);
    undoRedo_ = std::make_unique<UndoRedoService>(*undoDao_, *tileDao_, *boardDao_, *env_.clock, *env_.uuids);

    appConfig_ = std::make_unique<AppConfigService>(*apiClient_, *env_.preferences);
    appStatus_ = std::make_unique<AppStatusState>();
    defaultBoards_ = std::make_unique<DefaultBoardService>(*userSettingsRepository_, *analytics_);

    wordOverrides_ = std::make_unique<WordOverrides>(*env_.preferences, *env_.assets, *idMap_);
    wordReplacements_ = std::make_unique<WordReplacements>(*env_.preferences, *env_.assets, *idMap_);
    pictogramSet_ = std::make_unique<TovakaPictogramSet>(*env_.assets, *idMap_);
    packDownloads_ = std::make_unique<PackDownloadService>([folder] { return folder; });
    packCatalog_ = std::make_unique<ApiPackCatalogSource>(*apiClient_);
    // The first callback grants admin access through `auth->isAdmin()`. The second answers false
    // until the session state is known and true when it is known and signed out. When signed in,
    // it is true only if the session has a role.
    imagePacks_ = std::make_unique<ImagePackService>(
        *packCatalog_, *userSettingsRepository_, *env_.preferences, [auth] { return auth->isAdmin(); },
        [auth] {
            if (!auth->isSessionKnown()) return false;
            if (!auth->session()) return true;
            return auth->session()->role().has_value();
        });
    imagePackAvailability_ = std::make_unique<ImagePackAvailabilityState>(*imagePacks_);

    catalogResolver_ = std::make_unique<CatalogResolverState>(*userSettingsState_, *pictogramSet_, *concepts_,
                                                              *packDownloads_, *env_.assets, *idMap_);
    UserSettingsState* settingsState = userSettingsState_.get();
    TovakaPictogramSet* pictograms = pictogramSet_.get();
    CatalogResolverState* resolver = catalogResolver_.get();
    // Both image providers read the language and the resolver's current catalog through callbacks
    // at use time, so switching either needs no rebuild. `aacImages_` wraps the bundled provider
    // together with the resolver's state.
    bundledImages_ = std::make_unique<BundledCatalogImageProvider>(
        *env_.assets, [settingsState] { return storedName(settingsState->appLanguage()); },
        [pictograms] { return pictograms->load(); }, *wordOverrides_, *wordReplacements_);
    aacImages_ = std::make_unique<PreferredCatalogImageProvider>(
        *bundledImages_, [resolver] { return resolver->current(); }, *idMap_);
    animatedPictograms_ = std::make_unique<AnimatedPictogramSet>(*env_.assets);

    MediaStorageService* media = mediaStorage_.get();
    DebugLogService* log = debugLog_.get();
    // Image search reads the interface language at each search and stores the chosen Pixabay
    // images through media storage.
    imageSearch_ = std::make_unique<ImageSearchService>(
        *apiClient_, [settingsState] { return storedName(settingsState->appLanguage()); },
        [media](QString id) { return media->ensurePixabayImage(std::move(id)); },
        [log](const QString& message) { log->log(message); });
    TovakaApiClient* client = apiClient_.get();
    WordOverrides* overrides = wordOverrides_.get();
    boardTranslation_ = std::make_unique<BoardTranslationService>(
        *aacImages_, *idMap_,
        [client](QStringList texts, QString source, QString target) {
            return client->translate(std::move(texts), std::move(source), std::move(target));
        },
        [overrides](QString word, QString category) {
            return overrides->nikudFor(std::move(word), std::move(category));
        });

    wordSeeder_ = std::make_unique<WordDatabaseSeeder>(database_.get(), *env_.preferences, *env_.assets, *env_.clock,
                                                       *env_.uuids);
    idRepair_ =
        std::make_unique<TovakaIdBackfill>(database_.get(), *env_.preferences, *env_.assets, *idMap_, debugLog_.get());
    templateSeeder_ = std::make_unique<TemplateBoardSeeder>(*boards_, *tiles_, *env_.uuids, *env_.clock);

    neutralText_ = std::make_unique<NeutralTextLanguage>();
    categoryColors_ = std::make_unique<CategoryColors>();
    // Without a printer no PDF service is built and `boardPdf_` stays null; `systemActions_`
    // likewise needs a URL launcher.
    if (env_.printer) {
        boardPdf_ = std::make_unique<BoardPdfService>(*env_.assets, *idMap_, *mediaStorage_, *categoryColors_,
                                                      *neutralText_, *env_.printer);
    }
    // Both native channels and guided mode are built on every platform; only system actions depend
    // on a seam.
    guidedModeChannel_ = std::make_unique<DesktopNativeChannel>(GuidedModeService::channelName());
    systemActionsChannel_ = std::make_unique<DesktopNativeChannel>(SystemActionsService::channelName());
    guidedMode_ = std::make_unique<GuidedModeService>(*guidedModeChannel_);
    if (env_.urlLauncher) {
        systemActions_ = std::make_unique<SystemActionsService>(*env_.urlLauncher, *systemActionsChannel_);
    }
    // The recognizer may be null and is passed on as is.
    promptDictation_ = std::make_unique<DevicePromptDictationService>(env_.speechRecognizer);

    icons_ = std::make_unique<AppIcons>(*env_.assets);
    thumbHints_ = std::make_unique<ThumbHints>();
    // The token is read at each request, so images load with whichever session is current.
    imageLoader_ = std::make_unique<AuthenticatedImageLoader>(env_.network, env_.deployment.backendOrigin, [auth] {
        return auth->session() ? auth->session()->jwt() : QString();
    });

    tts_ = std::make_unique<TtsService>(env_.speechSynthesizer, *neutralText_);
    readingLine_ = std::make_unique<ReadingLineNotifier>(*env_.uuids, *env_.clock);
    backStack_ = std::make_unique<BoardNavigationStackNotifier>();
    pendingReturn_ = std::make_unique<PendingReturnBoard>();
    dynamicRow_ = std::make_unique<DynamicRowNotifier>();
    magnifier_ = std::make_unique<MagnifierNotifier>(env_.preferences);
    homeLock_ = std::make_unique<HomeLockState>();
    allBoards_ = std::make_unique<AllBoardsState>(*boards_, *database_);
    boardWatches_ = std::make_unique<BoardWatches>(*boards_, *tiles_);
    pictureCache_ = std::make_unique<TilePictureCache>(*env_.assets);
    tilePool_ = std::make_unique<WordTilePool>();
    QNetworkAccessManager* network = env_.network;
    const QString origin = apiClient_->origin();
    const ApiClientLimits limits = apiClient_->limits();
    // The account proof captures the network, origin and limits by value, copied from the API
    // client now.
    pinLock_ = std::make_unique<StoredPinLock>(
        PinLockServices{*env_.secureStore, *env_.preferences, *env_.clock, [auth] { return auth->session(); }}, *auth,
        icons_.get(), [network, origin, limits](QString email, QString password) {
            return proveAccount(network, origin, limits, std::move(email), std::move(password));
        });
    helpBubble_ = std::make_unique<PopupHelpBubble>();
    TtsService* tts = tts_.get();
    // `later_` collects callbacks that other code runs after construction. Each entry is filled in
    // once the service it points to exists.
    later_.speechWarmUp = [tts] { return tts->warmUp(); };

    inspectDatabase_ = std::make_unique<InspectAppDatabase>([folder] { return folder; }, env_.sqlite, debugLog_.get());
    inspectBoardDao_ = std::make_unique<BoardDao>(inspectDatabase_.get(), *env_.clock);
    inspectTileDao_ = std::make_unique<TileDao>(inspectDatabase_.get(), *env_.clock);
    // Inspected boards are only read: no media copies, no account stamping.
    inspectBoards_ = std::make_unique<DriftBoardRepository>(*inspectBoardDao_, *inspectTileDao_, *env_.uuids);
    inspectTiles_ = std::make_unique<DriftTileRepository>(*inspectTileDao_, *idMap_, *concepts_, *env_.clock);
    inspectBoardWatches_ = std::make_unique<BoardWatches>(*inspectBoards_, *inspectTiles_);

    syncStatus_ = std::make_unique<SyncStatusState>();
    SyncStatusState* syncStatus = syncStatus_.get();
    LaterServices* later = &later_;
    // `onAccountChanged` starts the inspection purge without waiting for it; failures are logged
    // inside `purgeInspectQuietly`.
    BoardSyncDependencies syncDeps{
        .api = *apiClient_,
        .auth = *auth_,
        .boards = *boards_,
        .boardDao = *boardDao_,
        .tiles = *tiles_,
        .media = *mediaStorage_,
        .preferences = *env_.preferences,
        .clock = *env_.clock,
        .uuids = *env_.uuids,
        .readBuiltinLanguage = [settingsRepository] { return builtinLanguageOf(settingsRepository); },
        .imageProvider = aacImages_.get(),
        .onAccountChanged = [later] { purgeInspectQuietly(later); },
        .onStatus = [syncStatus](SyncStatus status) { syncStatus->set(status); }};
    boardSync_ =
        makeBoardSync(std::move(syncDeps), [settingsRepository] { return newBoardsLocalOnly(settingsRepository); });
    BoardSyncService* sync = boardSync_.service.get();
    patients_ = std::make_unique<PatientsState>(*auth_, *apiClient_);
    controllers_ = std::make_unique<ControllersState>(*auth_, *apiClient_);
    receivedBoards_ = std::make_unique<ReceivedBoardsState>(*boards_, *auth_, *controllers_);
    PatientsState* patients = patients_.get();
    // Fills `later_.syncAll` for a full sync after construction.
    later_.syncAll = [sync] { return runFullSync(sync); };
    later_.loadPatients = [patients] {
        // The list loads by itself once the session is known; only a failed one is asked again.
        if (patients->hasFailed()) patients->refresh();
    };
    // Signed out, the backend would refuse the built-in boards; the sync at sign-in fetches them in the language
    // chosen by then.
    builtinLanguage_ = std::make_unique<BuiltinLanguageFollower>(*userSettingsState_, [sync, auth] {
        // The session is checked at each language change, not at construction, so a language
        // picked while signed out waits for the next sync.
        if (auth->session()) followBuiltinLanguage(sync);
    });

    TileDao* tileDao = tileDao_.get();
    // Home search goes straight to the tile DAO to find boards by tile word.
    home_ = std::make_unique<HomeState>(
        *boards_, [tileDao](QString query) { return tileDao->searchBoardIdsByTileWord(std::move(query)); },
        env_.preferences);
    // Keeps the home lists in step with the session and the patients list.
    followSessionAndPatients(home_->lists(), *auth_, *patients_);
    HomeState* home = home_.get();
    later_.loadHomeSections = [home] { return home->sections().load(); };

    openCollectionFolders_ = std::make_unique<OpenCollectionFolders>();
    developerPasswordThrottle_ = std::make_unique<DeveloperPasswordThrottle>(*env_.clock);
    homeAccount_ = std::make_unique<HomeAccountStatus>();
    homeAccount_->follow(*auth_, *patients_);
    // `ownShare_` is built exactly when `env_.share` is null, so `share()` always has one of the
    // two.
    if (!env_.share) ownShare_ = std::make_unique<UnavailableShareService>();
    databaseReset_ = std::make_unique<DatabaseResetService>(
        DatabaseResetServices{.database = *database_, .folder = [folder] { return folder; }});
    // The export folder is the temp path as read once here.
    allBoardsExport_ = std::make_unique<AllBoardsExportService>(AllBoardsExportServices{
        .boards = *boards_, .tiles = *tiles_, .clock = *env_.clock, .folder = QDir::tempPath()});

    // Built from `*this` mid-construction. It reads the API client, auth, settings repository,
    // tile DAO, undo service, boards, tiles, image provider, word overrides, neutral text, id map
    // and concepts, all of which exist by now.
    aiEdit_ = makeAiEditServices(*this);

    startup_ = std::make_unique<StartupState>();
    router_ = std::make_unique<AppRouter>(*startup_);
    languageSwitch_ = std::make_unique<LanguageSwitch>(*userSettingsState_, *userSettingsRepository_, debugLog_.get());

    // The workspace is built after everything it may read. The purge callback is registered only
    // afterwards because it points into the workspace.
    workspace_ = std::make_unique<WorkspaceState>(*this);
    patientPropagation_ = makePatientPropagation(*this);
    InspectImportController* inspectImports = &workspace_->inspectImports();
    later_.purgeInspectData = [inspectImports] { return inspectImports->purge(); };
}

// `env_.share` wins. Otherwise `ownShare_`, built in the constructor just when that is null, is
// returned.
ShareService& AppProviders::share() { return env_.share ? *env_.share : *ownShare_; }

LinkedBoardPrefetch& AppProviders::linkedBoardPrefetch() {
    if (!linkedBoardPrefetch_) {
        // Built on first use, once the picture services can be cut from the finished providers.
        linkedBoardPrefetch_ = std::make_unique<LinkedBoardPrefetch>(tilePictureServicesFor(*this));
        // Pictures decoded for one account's boards are not kept for the next account's.
        LinkedBoardPrefetch* prefetch = linkedBoardPrefetch_.get();
        // Accounts are told apart by email; signed out counts as an empty string. The lambda keeps
        // its own mutable copy of the last email seen.
        QString account = auth_->session() ? auth_->session()->email() : QString();
        // The prefetch is the connection's context, so the connection ends with it. Example: a
        // session refresh for the same email keeps the cache, while signing out, or signing in as
        // another email, clears it.
        QObject::connect(auth_.get(), &AuthService::sessionChanged, prefetch,
                         [prefetch, account](const std::optional<AuthSession>& session) mutable {
                             const QString now = session ? session->email() : QString();
                             if (now == account) return;
                             account = now;
                             prefetch->clear();
                         });
    }
    return *linkedBoardPrefetch_;
}

AppProviders::~AppProviders() {
    // The workspace goes first because it reads other services through this object.
    workspace_.reset();
    // Screens and watchers go first; the database closes last, after everything that could still query it.
    aiGeneration_.reset();
    languageSwitch_.reset();
    homeAccount_.reset();
    home_.reset();
    receivedBoards_.reset();
    builtinLanguage_.reset();
    patients_.reset();
    controllers_.reset();
    // Pending pushes stop; runs already on their way finish against services that are still here.
    boardSync_ = BoardSync();
    // A dictation still listening ends without calling anybody back.
    promptDictation_->cancel();
    // The router goes after the dictation is cancelled.
    router_.reset();
    // Parked tile widgets hold the pictures' services.
    tilePool_.reset();
    // The prefetch, watchers and all-boards state go before `userSettingsState_` and before the
    // repositories and database they read.
    linkedBoardPrefetch_.reset();
    boardWatches_.reset();
    inspectBoardWatches_.reset();
    allBoards_.reset();
    userSettingsState_.reset();
    // The speech service is disposed here but freed only with the other members.
    if (tts_) tts_->dispose();
}

BoardRepository& AppProviders::boards() { return *boards_; }
BoardRepository& AppProviders::inspectBoards() { return *inspectBoards_; }
TileRepository& AppProviders::inspectTiles() { return *inspectTiles_; }
TileRepository& AppProviders::tiles() { return *tiles_; }
UserSettingsRepository& AppProviders::userSettingsRepository() { return *userSettingsRepository_; }
AacImageProvider& AppProviders::aacImageProvider() { return *aacImages_; }

// Built on first call. The destructor resets it early, before the services it holds references to.
AiGenerationProviders& AppProviders::aiGeneration() {
    if (!aiGeneration_) aiGeneration_ = std::make_unique<AiGenerationProviders>(*this);
    return *aiGeneration_;
}
PromptDictationService& AppProviders::promptDictation() { return *promptDictation_; }

void AppProviders::setPinLock(std::unique_ptr<PinLockGate> gate) {
    // A null gate is ignored and the current lock stays.
    if (gate) pinLock_ = std::move(gate);
}

// Read from the live settings state, so it follows a language switch at once.
QString AppProviders::uiLanguageCode() const { return storedName(userSettingsState_->appLanguage()); }

}  // namespace tovaka
