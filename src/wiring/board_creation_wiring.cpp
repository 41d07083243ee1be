#include "wiring/board_creation_wiring.h"

#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/services/board_sync_service.h"
#include "data/services/media_storage_service.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/navigation/app_router.h"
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

void requestPush(BoardSyncService* sync, QString boardId) {
    auto push = sync->pushBoard(std::move(boardId));
    Q_UNUSED(push);
}

}  // namespace

BoardCreateServices boardCreateServicesFor(AppProviders& p, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    BoardSyncService* sync = &p.boardSync();
    MediaStorageService* media = &p.mediaStorage();
    return BoardCreateServices{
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
}

QWidget* makeBoardCreateScreen(AppProviders& p, const BoardCreateArgs& args, std::function<void()> closeApplication) {
    return new BoardCreateScreen(boardCreateServicesFor(p, std::move(closeApplication)), args);
}

}  // namespace tovaka
