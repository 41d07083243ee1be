#include "wiring/board_creation_wiring.h"

#include <QPointer>

#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/services/board_sync_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/prompt_languages.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/navigation/app_router.h"
#include "wiring/ai_generation_wiring.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"

namespace tovaka {

namespace {

QCoro::Task<std::optional<CreatePhoto>> pickPhoto(MediaStorageService* media, bool camera) {
    std::optional<PickedImage> picked;
    if (camera) {
        auto taking = media->takePhotoForAi();
        picked = co_await taking;
    } else {
        auto choosing = media->pickImageForAiFromGallery();
        picked = co_await choosing;
    }
    if (!picked) co_return std::nullopt;
    co_return CreatePhoto{.storedPath = picked->storedPath, .bytes = picked->bytes, .mimeType = picked->mimeType};
}

// The creation screen's AI request as the run takes it.
AiCreationRequest aiRunRequestOf(const AiCreateRequest& request, std::function<BoardEntity(BoardEntity)> prepare) {
    AiCreationRequest run;
    run.prompt = request.prompt;
    run.language = request.language;
    if (request.photo)
        run.photo = PickedImage{.storedPath = request.photo->storedPath,
                                .bytes = request.photo->bytes,
                                .mimeType = request.photo->mimeType};
    run.animatedTiles = request.animatedTiles;
    run.columns = request.columns;
    run.rows = request.rows;
    run.boardName = request.name;
    if (!request.backgroundColor.isEmpty()) run.backgroundColor = request.backgroundColor;
    run.showReadingLine = request.showReadingLine;
    run.readingLinePosition = request.readingLinePosition;
    run.readingLineDisplayMode = request.readingLineDisplayMode;
    run.isTemplate = request.isTemplate;
    run.workspaceRecipientId = request.workspace.id;
    run.prepareBoard = std::move(prepare);
    return run;
}

// The run reports its own outcome (overlay, toasts, the first board); nothing waits for it here.
QCoro::Task<void> runAi(QPointer<QWidget> screen, AppProviders* providers, AiCreationRequest request,
                        std::function<void(QString)> afterCreate) {
    if (!screen) co_return;
    auto running = runAiCreationFrom(screen, *providers, std::move(request), std::move(afterCreate));
    co_await running;
}

void requestPush(BoardSyncService* sync, QString boardId) {
    auto push = sync->pushBoard(std::move(boardId));
    Q_UNUSED(push);
}

}  // namespace

BoardCreateServices boardCreateServicesFor(AppProviders& p, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    BoardSyncService* sync = &p.boardSync();
    MediaStorageService* media = &p.mediaStorage();
    BoardCreateServices services{
        .boards = p.boards(),
        .analytics = p.analytics(),
        .icons = p.icons(),
        .helpBubble = p.helpBubble(),
        .neutral = p.neutralTextLanguage(),
        .uuids = *p.environment().uuids,
        .clock = *p.environment().clock,
        .templates = p.home().lists().templateBoards(),
        .homeUi = p.home().ui(),
        .patients = &p.patients(),
        .previews = boardPreviewServicesFor(p),
        .dictation = p.promptDictation(),
        .settings = p.userSettings(),
        .categoryColors = &p.categoryColors(),
        .go = [router](QString location) { router->go(location); },
        .pushBoard = [sync](QString boardId) { requestPush(sync, std::move(boardId)); },
        .pickPhoto = [media](bool camera) { return pickPhoto(media, camera); },
        .guidedMode = &p.guidedMode(),
        .closeApplication = std::move(closeApplication),
    };
    services.promptLanguages = [](const QString& prompt) {
        const std::vector<AppLanguage> found = promptLanguagesOf(prompt);
        return QList<AppLanguage>(found.begin(), found.end());
    };
    AiBoardLanguageStore* languages = &p.aiGeneration().languageStore();
    services.loadLastAiLanguage = [languages] { return languages->load(); };
    AppProviders* providers = &p;
    services.runAiCreation = [providers](QWidget* screen, AiCreateRequest request, AiCreateHandoff handoff) {
        auto running = runAi(screen, providers, aiRunRequestOf(request, handoff.prepareBoard), handoff.afterCreate);
        Q_UNUSED(running);
    };
    return services;
}

QWidget* makeBoardCreateScreen(AppProviders& p, const BoardCreateArgs& args, std::function<void()> closeApplication) {
    return new BoardCreateScreen(boardCreateServicesFor(p, std::move(closeApplication)), args);
}

}  // namespace tovaka
