/*
 * Builds the services of the board settings panel and the page that shows one board's settings.
 * Each call makes its own translation writer, owned through a shared pointer that the write lambda
 * captures. Translation requests go straight to the provider's translation service, and writes go
 * through writeTranslation. The page builds its panel services with this same function and adds
 * navigation, guided mode and closing.
 */
#include "wiring/board_settings_wiring.h"

#include <memory>

#include "data/services/board_sync_service.h"
#include "data/services/board_translation_writer.h"
#include "presentation/board_settings/board_settings_screen.h"
#include "presentation/navigation/app_router.h"
#include "wiring/app_providers.h"

namespace tovaka {

namespace {

// Keeps the writer alive for as long as its write runs.
QCoro::Task<TranslationWriteOutcome> writeTranslation(std::shared_ptr<BoardTranslationWriter> writer, QString boardId,
                                                      QSet<QString> tileIds, BoardTranslationResult result) {
    // The writer is taken by value, so the coroutine frame holds a reference to it until apply
    // finishes.
    auto writing = writer->apply(std::move(boardId), std::move(tileIds), std::move(result));
    co_return co_await writing;
}

// Starts a push and drops its task.
void pushBoardSettings(BoardSyncService* sync, QString boardId) {
    auto push = sync->pushBoard(std::move(boardId));
    Q_UNUSED(push);
}

}  // namespace

BoardSettingsPanelServices boardSettingsServicesFor(AppProviders& p) {
    // The writer is built from the tile DAO, the undo history and the clock. A new one is made on
    // every call, so each set of panel services has its own.
    auto writer = std::make_shared<BoardTranslationWriter>(p.tileDao(), p.undoRedo(), *p.environment().clock);
    BoardTranslationService* translation = &p.boardTranslation();
    BoardSyncService* sync = &p.boardSync();
    return BoardSettingsPanelServices{
        .boards = p.boards(),
        .settings = p.userSettings(),
        .defaultBoard = p.defaultBoards(),
        .helpBubble = p.helpBubble(),
        .icons = &p.icons(),
        .edit =
            BoardSettingsEditServices{
                .undo = p.undoRedo(),
                .analytics = p.analytics(),
                .neutralText = p.neutralTextLanguage(),
                .pushBoard = [sync](QString boardId) { pushBoardSettings(sync, std::move(boardId)); },
                .syncSwitch = LocalOnlyControlServices{.settings = p.userSettings(),
                                                       .settingsRepository = p.userSettingsRepository(),
                                                       .auth = p.auth(),
                                                       .localOnly = p.localOnlySync(),
                                                       .icons = p.icons()},
                .translation = TranslateBoardServices{
                    .tiles = p.tiles(),
                    .translate =
                        [translation](QString name, QString language, QList<TileTranslationInput> tiles) {
                            return translation->translateBoard(std::move(name), std::move(language), std::move(tiles));
                        },
                    .write =
                        [writer](QString boardId, QSet<QString> tileIds, BoardTranslationResult result) {
                            // The lambda's copy of the shared pointer keeps the writer alive for
                            // as long as the services exist.
                            return writeTranslation(writer, std::move(boardId), std::move(tileIds), std::move(result));
                        },
                },
            },
    };
}

// The page gets panel services of its own and routes through the app router.
QWidget* makeBoardSettingsScreen(AppProviders& p, QString boardId, std::function<void()> closeApplication) {
    AppRouter* router = &p.router();
    return new BoardSettingsScreen(
        BoardSettingsScreenServices{
            .panel = boardSettingsServicesFor(p),
            .go = [router](QString location) { router->go(location); },
            .guidedMode = &p.guidedMode(),
            .closeApplication = std::move(closeApplication),
        },
        std::move(boardId));
}

}  // namespace tovaka
