/*
 * Connects the AI board-creation flow to the composition root. `AiGenerationProviders` builds the
 * generator, importer, materializer, import writer and language store lazily, each on its getter's
 * first call, and keeps them while it lives. `aiCreationServicesFor` cuts the services a run needs
 * and `aiCreationHostFor` the screen-side host. `runAiCreationFrom` joins the two for one
 * `runAiCreation`. `createBoardFromImport` hands a board read from a photo to the import writer.
 */
#include "wiring/ai_generation_wiring.h"

#include <QPointer>
#include <QWidget>

#include "core/localization/app_localizations.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/services/animated_pictogram_set.h"
#include "data/services/animated_tile_matcher.h"
#include "data/services/backend_board_generator.h"
#include "data/services/board_set_materializer.h"
#include "data/services/board_sync_service.h"
#include "data/services/imported_board_writer.h"
#include "data/services/prompt_languages.h"
#include "platform/motion_preference.h"
#include "presentation/ai_generation/ai_loading_overlay.h"
#include "presentation/widgets/app_toast.h"
#include "wiring/app_providers.h"

namespace tovaka {

AiGenerationProviders::AiGenerationProviders(AppProviders& providers) : providers_(providers) {}
AiGenerationProviders::~AiGenerationProviders() = default;

BoardGeneratorService& AiGenerationProviders::generator() {
    // This getter and the four below build on their first call and return the same instance
    // afterwards. The providers' dependencies, such as the API client, must exist by that first
    // call.
    if (!generator_) generator_ = std::make_unique<BackendBoardGenerator>(providers_.apiClient());
    return *generator_;
}

BoardImporterService& AiGenerationProviders::importer() {
    if (!importer_) importer_ = std::make_unique<BackendBoardImporter>(providers_.apiClient());
    return *importer_;
}

BoardSetMaterializer& AiGenerationProviders::materializer() {
    // The materializer and the import writer share the board, tile, image and word-override
    // services. The materializer also takes the id map, and the import writer the neutral-text
    // language.
    if (!materializer_)
        materializer_ = std::make_unique<BoardSetMaterializer>(
            providers_.boards(), providers_.tiles(), providers_.aacImageProvider(), providers_.wordOverrides(),
            providers_.idMap(), *providers_.environment().uuids, *providers_.environment().clock);
    return *materializer_;
}

ImportedBoardWriter& AiGenerationProviders::importWriter() {
    if (!importWriter_)
        importWriter_ = std::make_unique<ImportedBoardWriter>(
            providers_.boards(), providers_.tiles(), providers_.aacImageProvider(), providers_.wordOverrides(),
            providers_.neutralTextLanguage(), *providers_.environment().uuids, *providers_.environment().clock);
    return *importWriter_;
}

AiBoardLanguageStore& AiGenerationProviders::languageStore() {
    // Dereferences the environment's preferences, which must be set before the first call.
    if (!languageStore_) languageStore_ = std::make_unique<AiBoardLanguageStore>(*providers_.environment().preferences);
    return *languageStore_;
}

namespace {

// The animated pictograms of a language and the matcher over them; nothing when there are none.
QCoro::Task<AnimatedSupport> loadAnimatedSupport(AppProviders* providers, QString language) {
    QCoro::Task<QList<AnimatedPictogram>> loadingPictograms = providers->animatedPictograms().load();
    const QList<AnimatedPictogram> pictograms = co_await loadingPictograms;
    AnimatedSupport support;
    // With no pictograms nothing more is loaded: the support stays empty, with no matcher and no
    // words.
    if (pictograms.isEmpty()) co_return support;
    QCoro::Task<std::shared_ptr<const ConceptCatalog>> loadingConcepts = providers->concepts().load();
    const std::shared_ptr<const ConceptCatalog> concepts = co_await loadingConcepts;
    // A missing concept catalog is replaced by an empty one, so the matcher is still built.
    support.matcher = std::make_shared<const AnimatedTileMatcher>(pictograms, concepts ? *concepts : ConceptCatalog{},
                                                                  providers->idMap());
    // Only this step uses `language`; the matcher above is the same for every language.
    QCoro::Task<QStringList> finding = animatedWordsFor(pictograms, providers->aacImageProvider(), language);
    support.words = co_await finding;
    co_return support;
}

}  // namespace

AiCreationServices aiCreationServicesFor(AppProviders& providers) {
    AiGenerationProviders& ai = providers.aiGeneration();
    AiCreationServices services;
    services.generator = &ai.generator();
    services.materializer = &ai.materializer();
    services.boards = &providers.boards();
    services.tiles = &providers.tiles();
    services.languageStore = &ai.languageStore();
    services.analytics = &providers.analytics();
    AppProviders* root = &providers;
    services.texts = [root]() -> const AppLocalizations& {
        // Read at each call, so the texts follow the current interface language. A code that names
        // no `AppLanguage` falls back to `AppLanguage::he`.
        return AppLocalizations::forLanguage(enumFromName<AppLanguage>(root->uiLanguageCode(), AppLanguage::he));
    };
    services.currentSettings = [root] { return root->userSettings().current(); };
    services.pushBoard = [root](const QString& id) {
        // The push task is started and dropped: the creation run does not wait for the upload, and
        // its result is not reported here.
        QCoro::Task<> pushing = root->boardSync().pushBoard(id);
        Q_UNUSED(pushing);
    };
    services.loadAnimated = [root](QString language) { return loadAnimatedSupport(root, std::move(language)); };
    return services;
}

AiCreationHost aiCreationHostFor(QWidget* screen, AppProviders& providers,
                                 std::function<void(const QString&)> afterCreate) {
    // `QPointer` turns null once the screen is destroyed, so each callback that touches the widget
    // checks it first.
    QPointer<QWidget> guard(screen);
    // Shared by `showOverlay` and `dismissOverlay`, so a dismiss reaches the overlay from the
    // latest show. Being a `QPointer`, it reads null if that overlay is already gone, and the
    // dismiss then does nothing.
    auto overlay = std::make_shared<QPointer<AiLoadingOverlay>>();
    AppProviders* root = &providers;
    AiCreationHost host;
    host.isOpen = [guard] { return guard && guard->isVisible(); };
    host.showOverlay = [guard, overlay, root](std::shared_ptr<AiRunFeed> feed, const QString& message,
                                              std::function<void()> onCancel) {
        if (!guard) return;
        *overlay = AiLoadingOverlay::show(guard, std::move(feed), message, std::move(onCancel),
                                          root->neutralTextLanguage(), &root->icons());
        // With no motion preference, or one that doesn't ask for less motion, the overlay
        // animates.
        const MotionPreference* motion = root->environment().motionPreference;
        (*overlay)->setAnimationsEnabled(motion == nullptr || !motion->reduceMotion());
    };
    host.dismissOverlay = [overlay] {
        if (*overlay) (*overlay)->dismiss();
    };
    host.showToast = [guard](const QString& text, ToastType type, std::optional<std::chrono::milliseconds> duration) {
        if (!guard) return;
        // Without a duration the overload that takes none is used, leaving the toast's length to
        // `AppToast`.
        if (duration)
            AppToast::show(guard, text, *duration, type);
        else
            AppToast::show(guard, text, type);
    };
    host.afterCreate = std::move(afterCreate);
    return host;
}

QCoro::Task<AiCreationOutcome> runAiCreationFrom(QWidget* screen, AppProviders& providers, AiCreationRequest request,
                                                 std::function<void(const QString&)> afterCreate) {
    AiCreationServices services = aiCreationServicesFor(providers);
    AiCreationHost host = aiCreationHostFor(screen, providers, std::move(afterCreate));
    QCoro::Task<AiCreationOutcome> running = runAiCreation(std::move(services), std::move(host), std::move(request));
    // Awaiting here lets the caller get the outcome as `runAiCreation` gives it; an exception from
    // the run passes through unchanged.
    const AiCreationOutcome outcome = co_await running;
    co_return outcome;
}

QCoro::Task<QString> createBoardFromImport(AppProviders& providers, ImportedBoard imported, BoardEntity board) {
    QCoro::Task<QString> creating =
        providers.aiGeneration().importWriter().create(std::move(imported), std::move(board));
    // Whatever the writer's task throws reaches the caller unchanged; on success the new board's
    // id is returned.
    const QString id = co_await creating;
    co_return id;
}

}  // namespace tovaka
