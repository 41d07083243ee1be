/*
 * Builds the board editor's service bundle and the editor screen from the composition root. Most
 * members forward providers as they are, while pushing, workspace sync, printing, multi-add and AI
 * chat become lambdas over pointers taken from the providers. Printing is offered only when the
 * providers return a PDF service. The tile editor opener and the colour naming need the editor
 * widget itself. makeBoardEditScreen therefore fills them in after the services are built, through
 * a shared QPointer that is set once the screen exists.
 */
#include "wiring/board_edit_wiring.h"

#include <QList>
#include <QPointer>

#include "core/localization/app_localizations.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/board_pdf_service.h"
#include "data/services/board_sync_service.h"
#include "presentation/board_edit/board_edit_screen.h"
#include "presentation/board_edit/editor_names.h"
#include "presentation/board_edit/tile_edit_screen_services.h"
#include "presentation/navigation/app_router.h"
#include "wiring/ai_chat_wiring.h"
#include "wiring/ai_generation_wiring.h"
#include "wiring/app_providers.h"
#include "wiring/board_settings_wiring.h"
#include "wiring/multi_add_wiring.h"
#include "wiring/screen_services.h"
#include "wiring/tile_edit_wiring.h"

namespace tovaka {

namespace {

// Starts a push and drops its task; nothing about its outcome comes back.
void pushEditedBoard(BoardSyncService* sync, QString boardId) {
    auto push = sync->pushBoard(std::move(boardId));
    Q_UNUSED(push);
}

// The pictures come from the catalog resolver of the moment and the user's pictogram scale (1 while the settings
// load). The editor tells the user what the print dialog came to.
QCoro::Task<PrintResult> printWith(BoardPdfService* pdf, CatalogResolverState* catalog,
                                   const UserSettingsState* settings, BoardEntity board,
                                   std::vector<TileEntity> tiles) {
    // Awaits the resolver that is current at print time, so a catalog change after the editor
    // opened is used.
    auto resolving = catalog->current();
    std::shared_ptr<const CatalogImageResolver> resolver = co_await resolving;
    const double scale = settings->current() ? settings->current()->pictogramScale : 1.0;
    // The PDF service takes a QList, so the tiles are copied over in the same order.
    QList<TileEntity> list(tiles.begin(), tiles.end());
    auto printing = pdf->printBoard(std::move(board), std::move(list), std::move(resolver), scale);
    co_return co_await printing;
}

QCoro::Task<std::optional<MultiAddResult>> openMultiAdd(AppProviders& providers, MultiAddRequest request) {
    // The request's tiles are moved in as the existing tiles, and the host widget goes to the flow
    // separately.
    MultiAddInput input{.boardId = request.boardId,
                        .columns = request.columns,
                        .rows = request.rows,
                        .visibleColumns = request.visibleColumns,
                        .existingTiles = std::move(request.tiles)};
    // The flow's optional result is passed straight back to the editor.
    auto flow = openMultiAddFlow(request.host, multiAddPageServicesFor(providers), std::move(input));
    co_return co_await flow;
}

}  // namespace

// The workspace is used only by the AI chat opener.
BoardEditScreenServices boardEditServicesFor(AppProviders& p, std::function<void()> closeApplication,
                                             std::optional<QString> workspace) {
    BoardSyncService* sync = &p.boardSync();
    AppRouter* router = &p.router();
    BoardPdfService* pdf = p.boardPdf();
    CatalogResolverState* catalog = &p.catalogResolver();
    const UserSettingsState* settings = &p.userSettings();
    // printBoard, openTileEditor and colorName start out empty. They are filled in below or by
    // makeBoardEditScreen.
    BoardEditScreenServices services{
        .boardWatches = p.boardWatches(),
        .boards = p.boards(),
        .tiles = p.tiles(),
        .undo = p.undoRedo(),
        .analytics = p.analytics(),
        .magnifier = p.magnifier(),
        .userSettings = p.userSettings(),
        .categoryColors = p.categoryColors(),
        .neutralText = p.neutralTextLanguage(),
        .helpBubble = p.helpBubble(),
        .icons = &p.icons(),
        .clock = *p.environment().clock,
        .pictures = tilePictureServicesFor(p),
        .syncBadge = LocalOnlyControlServices{.settings = p.userSettings(),
                                              .settingsRepository = p.userSettingsRepository(),
                                              .auth = p.auth(),
                                              .localOnly = p.localOnlySync(),
                                              .icons = p.icons()},
        .settingsPanel = boardSettingsServicesFor(p),
        .go = [router](const QString& location) { router->go(location); },
        .guidedMode = &p.guidedMode(),
        .closeApplication = std::move(closeApplication),
        .pushBoard = [sync](const QString& boardId) { pushEditedBoard(sync, boardId); },
        .syncWorkspace = [sync](QString recipientId) { return sync->syncWorkspace(std::move(recipientId)); },
        .printBoard = {},
        .openTileEditor = {},
        .openMultiAdd = [pp = &p](MultiAddRequest request) { return openMultiAdd(*pp, std::move(request)); },
        .openAiChat = aiChatOpenerFor(p, std::move(workspace)),
        .dynamicRow = DynamicRowEditingServices{.boards = p.boards(),
                                                .tiles = p.tiles(),
                                                .undo = p.undoRedo(),
                                                .dynamicRow = p.dynamicRow(),
                                                .analytics = p.analytics(),
                                                .settings = p.userSettingsRepository(),
                                                .clock = *p.environment().clock,
                                                .uuids = *p.environment().uuids,
                                                .generator = &p.aiGeneration().generator(),
                                                .images = &p.aacImageProvider(),
                                                .wordOverrides = &p.wordOverrides(),
                                                .neutralText = &p.neutralTextLanguage()},
        .colorName = {},
    };
    // boardPdf() returns a pointer that may be null. When it is null, printBoard stays an empty
    // function.
    if (pdf) {
        services.printBoard = [pdf, catalog, settings](BoardEntity board, std::vector<TileEntity> tiles) {
            return printWith(pdf, catalog, settings, std::move(board), std::move(tiles));
        };
    }
    return services;
}

QWidget* makeBoardEditScreen(AppProviders& p, QString boardId, std::optional<QString> workspace,
                             std::function<void()> closeApplication) {
    // The workspace is copied rather than moved here because the route below still needs it.
    BoardEditScreenServices services = boardEditServicesFor(p, std::move(closeApplication), workspace);
    // The tile editor opens over the editor screen, which exists only once its services are built.
    auto host = std::make_shared<QPointer<QWidget>>();
    // tileEditServicesFor runs once, here. Each request then builds an opener over whatever host
    // holds at that moment.
    services.openTileEditor = [host, tileEditor = tileEditServicesFor(p)](TileEditRequest request) {
        return makeTileEditorOpener(tileEditor, *host)(std::move(request));
    };
    services.colorName = [host](const QString& key) {
        // When no screen is stored, or after it is destroyed, the key itself is returned as the
        // name.
        return *host ? colorDisplayName(AppLocalizations::of(*host), key) : key;
    };
    auto* screen = new BoardEditScreen(
        std::move(services), BoardEditRoute{.boardId = std::move(boardId), .workspace = std::move(workspace)});
    *host = screen;
    return screen;
}

}  // namespace tovaka
