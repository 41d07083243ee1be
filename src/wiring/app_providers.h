/*
 * Declares the owner of the program's shared services, which hands each one out by reference. Each
 * service sits in a unique_ptr member, and the inline accessors dereference it without a check, so
 * the constructor must have built a service before anything asks for it. Only boardPdf() and
 * patientPropagation() return raw pointers that callers must test for null. C++ destroys members
 * in reverse declaration order, so the router, startup and workspace members at the bottom go
 * first, and env_ and later_ at the top go last.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/config/deployment_settings.h"
#include "data/services/board_sync_setup.h"
#include "wiring/app_environment.h"
#include "wiring/later_services.h"

class QNetworkAccessManager;

namespace tovaka {

class AacImageProvider;
struct AiEditServices;
class AnalyticsClient;
class AnalyticsReadyFlag;
class AiGenerationProviders;
class AnalyticsService;
class AnimatedPictogramSet;
class AppConfigService;
class AppDatabase;
class AllBoardsState;
class BoardPdfService;
class Printer;
class AppIcons;
class BoardNavigationStackNotifier;
class BoardWatches;
class DynamicRowNotifier;
class HelpBubble;
class AllBoardsExportService;
class DatabaseResetService;
class HomeAccountStatus;
class PatientPropagation;
class ShareService;
class DeveloperPasswordThrottle;
class HomeLockState;
class HomeState;
class OpenCollectionFolders;
class InspectAppDatabase;
class MagnifierNotifier;
class PendingReturnBoard;
class PinLockGate;
class PromptDictationService;
class ReadingLineNotifier;
class TilePictureCache;
class WordTilePool;
class LinkedBoardPrefetch;
class TtsService;
class AuthenticatedImageLoader;
class ThumbHints;
class AppRouter;
class AppStatusState;
class AssetBundle;
class AudioPlayer;
class AudioRecorder;
class AuthService;
class BoardDao;
class BoardRepository;
class BuiltinLanguageFollower;
class ControllersState;
class LocalOnlySync;
class PatientsState;
class ReceivedBoardsState;
class SyncStatusState;
class BoardTranslationService;
class BundledCatalogImageProvider;
class CatalogResolverState;
class CategoryColors;
class Clock;
class ConceptCatalogLoader;
class Connectivity;
class DebugLogMessageHandler;
class DebugLogService;
class DefaultBoardService;
class DesktopNativeChannel;
class DevicePromptDictationService;
class DeviceLocale;
class FileSelector;
class GuidedModeService;
class ImagePackAvailabilityState;
class ImagePackService;
class ImageSearchService;
class LanguageSwitch;
class MediaStorageService;
class NeutralTextLanguage;
class PackCatalogSource;
class PackDownloadService;
class Preferences;
class SecureStore;
class SpeechSynthesizer;
class SqliteLibrary;
class StartupState;
class SystemActionsService;
class TemplateBoardSeeder;
class TileDao;
class TileRepository;
class TovakaApiClient;
class TovakaIdBackfill;
class TovakaIdMap;
class TovakaPictogramSet;
class UndoDao;
class UndoRedoService;
class UrlLauncher;
class UserSettingsDao;
class UserSettingsRepository;
class UserSettingsState;
class UuidGenerator;
class WordDatabaseSeeder;
class WordOverrides;
class WordReplacements;
class WorkspaceState;

// The composition root: every shared service of the program, built once in dependency order, each handed its
// collaborators. Screens receive what they need from here.
class AppProviders {
public:
    // Takes the environment by value into env_, the first member, so env_ is already set when the
    // later members are initialised.
    explicit AppProviders(AppEnvironment environment);
    // Declared here and defined out of line because most member types are only forward-declared
    // here, and a unique_ptr needs the complete type where it is destroyed.
    ~AppProviders();
    // Not copyable: the unique_ptr members cannot be copied, and the screen factory keeps a
    // pointer to this single instance.
    AppProviders(const AppProviders&) = delete;
    AppProviders& operator=(const AppProviders&) = delete;

    const AppEnvironment& environment() const { return env_; }
    // This is the deployment field of the stored environment, read through env_, not a separate
    // copy.
    const DeploymentSettings& deployment() const { return env_.deployment; }
    // Returned by reference, so whatever one caller stores in later_ is seen by every caller after
    // it.
    LaterServices& later() { return later_; }

    DebugLogService& debugLog() { return *debugLog_; }
    AnalyticsReadyFlag& analyticsReady() { return *analyticsReady_; }
    // Dereferences the non-owning analyticsClient_, which must already point at a client when this
    // is called.
    AnalyticsClient& analyticsClient() { return *analyticsClient_; }
    AnalyticsService& analytics() { return *analytics_; }

    AppDatabase& database() { return *database_; }
    BoardDao& boardDao() { return *boardDao_; }
    TileDao& tileDao() { return *tileDao_; }
    UndoDao& undoDao() { return *undoDao_; }
    UserSettingsDao& userSettingsDao() { return *userSettingsDao_; }

    TovakaIdMap& idMap() { return *idMap_; }
    ConceptCatalogLoader& concepts() { return *concepts_; }
    TovakaApiClient& apiClient() { return *apiClient_; }
    AuthService& auth() { return *auth_; }
    MediaStorageService& mediaStorage() { return *mediaStorage_; }

    // These three repository accessors, unlike their neighbours, are defined out of line, so their
    // bodies decide what they return.
    BoardRepository& boards();
    TileRepository& tiles();
    UserSettingsRepository& userSettingsRepository();
    UserSettingsState& userSettings() { return *userSettingsState_; }
    UndoRedoService& undoRedo() { return *undoRedo_; }

    AppConfigService& appConfig() { return *appConfig_; }
    AppStatusState& appStatus() { return *appStatus_; }
    DefaultBoardService& defaultBoards() { return *defaultBoards_; }

    WordOverrides& wordOverrides() { return *wordOverrides_; }
    WordReplacements& wordReplacements() { return *wordReplacements_; }
    TovakaPictogramSet& pictogramSet() { return *pictogramSet_; }
    PackDownloadService& packDownloads() { return *packDownloads_; }
    ImagePackService& imagePacks() { return *imagePacks_; }
    ImagePackAvailabilityState& imagePackAvailability() { return *imagePackAvailability_; }
    CatalogResolverState& catalogResolver() { return *catalogResolver_; }
    AacImageProvider& aacImageProvider();
    AnimatedPictogramSet& animatedPictograms() { return *animatedPictograms_; }
    ImageSearchService& imageSearch() { return *imageSearch_; }
    BoardTranslationService& boardTranslation() { return *boardTranslation_; }
    // The AI edit service, executor and store (wiring/ai_chat_wiring.h).
    AiEditServices& aiEdit() { return *aiEdit_; }
    // Only where a printer seam was registered.
    BoardPdfService* boardPdf() { return boardPdf_.get(); }

    WordDatabaseSeeder& wordSeeder() { return *wordSeeder_; }
    TovakaIdBackfill& idRepair() { return *idRepair_; }
    TemplateBoardSeeder& templateSeeder() { return *templateSeeder_; }

    NeutralTextLanguage& neutralTextLanguage() { return *neutralText_; }
    CategoryColors& categoryColors() { return *categoryColors_; }
    GuidedModeService& guidedMode() { return *guidedMode_; }
    SystemActionsService& systemActions() { return *systemActions_; }
    // Dictation of the AI prompts, over the platform's speech recognition.
    PromptDictationService& promptDictation();

    // Icons are the only service handed out as const, so callers can read them but not change
    // them.
    const AppIcons& icons() const { return *icons_; }
    ThumbHints& thumbHints() { return *thumbHints_; }
    AuthenticatedImageLoader& imageLoader() { return *imageLoader_; }

    // The board player's program-wide state and services.
    TtsService& tts() { return *tts_; }
    ReadingLineNotifier& readingLine() { return *readingLine_; }
    BoardNavigationStackNotifier& backStack() { return *backStack_; }
    PendingReturnBoard& pendingReturn() { return *pendingReturn_; }
    DynamicRowNotifier& dynamicRow() { return *dynamicRow_; }
    MagnifierNotifier& magnifier() { return *magnifier_; }
    HomeLockState& homeLock() { return *homeLock_; }
    // The home screen's lists, search, section states and transient values.
    HomeState& home() { return *home_; }
    // Whether someone is signed in and the therapist's patients, as the home screen reads them.
    HomeAccountStatus& homeAccount() { return *homeAccount_; }
    // The platform's share sheet, or one that says sharing is unavailable.
    ShareService& share();
    DatabaseResetService& databaseReset() { return *databaseReset_; }
    // Sending boards to patients from the home; null until the therapist screens provide it.
    PatientPropagation* patientPropagation() { return patientPropagation_.get(); }
    AllBoardsExportService& allBoardsExport() { return *allBoardsExport_; }
    // Which folder is open in which board collection, kept while the program runs.
    OpenCollectionFolders& openCollectionFolders() { return *openCollectionFolders_; }
    // The wait after wrong developer-mode passwords, kept while the program runs.
    DeveloperPasswordThrottle& developerPasswordThrottle() { return *developerPasswordThrottle_; }
    // The main BoardWatches; inspectBoardWatches() returns a second, distinct instance for the
    // inspection store.
    AllBoardsState& allBoards() { return *allBoards_; }
    BoardWatches& boardWatches() { return *boardWatches_; }
    TilePictureCache& pictureCache() { return *pictureCache_; }
    // Tile widgets handed from one board screen to the next.
    WordTilePool& tilePool() { return *tilePool_; }
    // Decodes ahead the pictures of the boards the shown board links to; cleared when the account changes.
    LinkedBoardPrefetch& linkedBoardPrefetch();
    // The lock code and the help bubble until the settings and editor parts bring theirs.
    PinLockGate& pinLock() { return *pinLock_; }
    // The settings part replaces the lock code that is never set.
    void setPinLock(std::unique_ptr<PinLockGate> gate);
    HelpBubble& helpBubble() { return *helpBubble_; }

    // The inspection store: the boards of another account, in a database file of its own.
    InspectAppDatabase& inspectDatabase() { return *inspectDatabase_; }
    // Counterparts of boards() and tiles() for the inspection store, defined out of line like
    // those two.
    BoardRepository& inspectBoards();
    TileRepository& inspectTiles();
    BoardWatches& inspectBoardWatches() { return *inspectBoardWatches_; }

    // Board sync with the backend and what screens show of it.
    BoardSyncService& boardSync() { return *boardSync_.service; }
    // Both sync accessors dereference members of the BoardSync value boardSync_, so its service
    // and localOnly pointers must both be set.
    LocalOnlySync& localOnlySync() { return *boardSync_.localOnly; }
    SyncStatusState& syncStatus() { return *syncStatus_; }
    PatientsState& patients() { return *patients_; }
    ControllersState& controllers() { return *controllers_; }
    ReceivedBoardsState& receivedBoards() { return *receivedBoards_; }

    StartupState& startup() { return *startup_; }
    AppRouter& router() { return *router_; }
    LanguageSwitch& languageSwitch() { return *languageSwitch_; }

    // "he", "ar" or "en" of the current UI language.
    QString uiLanguageCode() const;

    // AI board sets and photo import.
    AiGenerationProviders& aiGeneration();
    // The therapist and staff screens' state: inspection import, all-users query, patients screen selection.
    WorkspaceState& workspace() { return *workspace_; }

private:
    // Constructed before and destroyed after every member below; the screen factory reads the URL
    // launcher and preferences pointers through environment().
    AppEnvironment env_;
    LaterServices later_;

    std::unique_ptr<DebugLogService> debugLog_;
    // Declared after the log: it stops feeding the log before the log goes.
    std::unique_ptr<DebugLogMessageHandler> debugLogHandler_;
    // Declared after the log and its handler, so these analytics members are destroyed before
    // both.
    std::unique_ptr<AnalyticsReadyFlag> analyticsReady_;
    std::unique_ptr<AnalyticsClient> ownAnalyticsClient_;
    // Non-owning and null until the constructor sets it; analyticsClient() dereferences it without
    // a check.
    AnalyticsClient* analyticsClient_ = nullptr;
    // Declared after both client members, so the analytics service is destroyed before either of
    // them.
    std::unique_ptr<AnalyticsService> analytics_;

    // Declared before the four DAOs, so the database is destroyed after all of them.
    std::unique_ptr<AppDatabase> database_;
    std::unique_ptr<BoardDao> boardDao_;
    std::unique_ptr<TileDao> tileDao_;
    std::unique_ptr<UndoDao> undoDao_;
    std::unique_ptr<UserSettingsDao> userSettingsDao_;

    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<ConceptCatalogLoader> concepts_;
    std::unique_ptr<TovakaApiClient> apiClient_;
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<MediaStorageService> mediaStorage_;

    // Declared after the DAOs and the id map, so the repositories and the state built on them are
    // destroyed first.
    std::unique_ptr<BoardRepository> boards_;
    std::unique_ptr<TileRepository> tiles_;
    std::unique_ptr<UserSettingsRepository> userSettingsRepository_;
    std::unique_ptr<UserSettingsState> userSettingsState_;
    std::unique_ptr<UndoRedoService> undoRedo_;

    std::unique_ptr<AppConfigService> appConfig_;
    std::unique_ptr<AppStatusState> appStatus_;
    std::unique_ptr<DefaultBoardService> defaultBoards_;

    std::unique_ptr<WordOverrides> wordOverrides_;
    std::unique_ptr<WordReplacements> wordReplacements_;
    std::unique_ptr<TovakaPictogramSet> pictogramSet_;
    std::unique_ptr<PackDownloadService> packDownloads_;
    // No public accessor returns the pack catalog, so it can be reached only from inside this
    // class.
    std::unique_ptr<PackCatalogSource> packCatalog_;
    std::unique_ptr<ImagePackService> imagePacks_;
    std::unique_ptr<ImagePackAvailabilityState> imagePackAvailability_;
    std::unique_ptr<CatalogResolverState> catalogResolver_;
    std::unique_ptr<BundledCatalogImageProvider> bundledImages_;
    std::unique_ptr<AacImageProvider> aacImages_;
    std::unique_ptr<AnimatedPictogramSet> animatedPictograms_;
    std::unique_ptr<ImageSearchService> imageSearch_;
    std::unique_ptr<BoardTranslationService> boardTranslation_;
    std::unique_ptr<AiEditServices> aiEdit_;
    // May stay null; boardPdf() returns the raw pointer so callers can test for that.
    std::unique_ptr<BoardPdfService> boardPdf_;

    std::unique_ptr<WordDatabaseSeeder> wordSeeder_;
    std::unique_ptr<TovakaIdBackfill> idRepair_;
    std::unique_ptr<TemplateBoardSeeder> templateSeeder_;

    std::unique_ptr<NeutralTextLanguage> neutralText_;
    std::unique_ptr<CategoryColors> categoryColors_;
    // The two native channels are separate instances, and neither has an accessor; since they are
    // declared before guidedMode_ and systemActions_, they are destroyed after those two services.
    std::unique_ptr<DesktopNativeChannel> guidedModeChannel_;
    std::unique_ptr<DesktopNativeChannel> systemActionsChannel_;
    std::unique_ptr<GuidedModeService> guidedMode_;
    std::unique_ptr<SystemActionsService> systemActions_;
    std::unique_ptr<DevicePromptDictationService> promptDictation_;

    std::unique_ptr<AppIcons> icons_;
    std::unique_ptr<ThumbHints> thumbHints_;
    std::unique_ptr<AuthenticatedImageLoader> imageLoader_;

    std::unique_ptr<TtsService> tts_;
    std::unique_ptr<ReadingLineNotifier> readingLine_;
    std::unique_ptr<BoardNavigationStackNotifier> backStack_;
    std::unique_ptr<PendingReturnBoard> pendingReturn_;
    std::unique_ptr<DynamicRowNotifier> dynamicRow_;
    std::unique_ptr<MagnifierNotifier> magnifier_;
    std::unique_ptr<HomeLockState> homeLock_;
    std::unique_ptr<HomeAccountStatus> homeAccount_;
    std::unique_ptr<ShareService> ownShare_;
    std::unique_ptr<DatabaseResetService> databaseReset_;
    // Apart from boardPdf_, this is the only member handed out as a raw pointer, so callers must
    // check it for null.
    std::unique_ptr<PatientPropagation> patientPropagation_;
    std::unique_ptr<AllBoardsExportService> allBoardsExport_;
    std::unique_ptr<AllBoardsState> allBoards_;
    std::unique_ptr<BoardWatches> boardWatches_;
    std::unique_ptr<TilePictureCache> pictureCache_;
    std::unique_ptr<WordTilePool> tilePool_;
    std::unique_ptr<LinkedBoardPrefetch> linkedBoardPrefetch_;
    std::unique_ptr<AiGenerationProviders> aiGeneration_;
    std::unique_ptr<PinLockGate> pinLock_;
    std::unique_ptr<HelpBubble> helpBubble_;
    // The inspection store has its own board and tile DAOs, repositories and watches, all declared
    // after it and so destroyed before it.
    std::unique_ptr<InspectAppDatabase> inspectDatabase_;
    std::unique_ptr<BoardDao> inspectBoardDao_;
    std::unique_ptr<TileDao> inspectTileDao_;
    std::unique_ptr<BoardRepository> inspectBoards_;
    std::unique_ptr<TileRepository> inspectTiles_;
    std::unique_ptr<BoardWatches> inspectBoardWatches_;

    std::unique_ptr<SyncStatusState> syncStatus_;
    // Held by value rather than behind a unique_ptr; boardSync() and localOnlySync() dereference
    // its service and localOnly members.
    BoardSync boardSync_;
    std::unique_ptr<PatientsState> patients_;
    std::unique_ptr<ControllersState> controllers_;
    std::unique_ptr<ReceivedBoardsState> receivedBoards_;
    // No accessor returns the builtin-language follower, so nothing outside this class reaches it.
    std::unique_ptr<BuiltinLanguageFollower> builtinLanguage_;
    std::unique_ptr<HomeState> home_;
    std::unique_ptr<OpenCollectionFolders> openCollectionFolders_;
    std::unique_ptr<DeveloperPasswordThrottle> developerPasswordThrottle_;

    // These last four members are destroyed first, before any service declared above them.
    std::unique_ptr<StartupState> startup_;
    std::unique_ptr<AppRouter> router_;
    std::unique_ptr<LanguageSwitch> languageSwitch_;
    std::unique_ptr<WorkspaceState> workspace_;
};

}  // namespace tovaka
