/*
 * Builds the service bundle of the board creation screen from the composition root. Each
 * screen-facing callback becomes either a call on one provider or a coroutine in this file. The
 * lambdas capture raw pointers to the router, sync service, media storage, language store,
 * importer and the providers themselves. The AI path turns the screen's request into the run's
 * request and starts the run without keeping its task. The photo path reads a picture into a
 * preview, then stores the reviewed preview as a board, and the copy path shows the board sheet
 * and sends the chosen boards to one patient.
 */
#include "wiring/board_creation_wiring.h"

#include <QPointer>

#include "core/localization/app_localizations.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/services/backend_board_importer.h"
#include "data/services/board_sync_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/prompt_languages.h"
#include "platform/clock.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/navigation/app_router.h"
#include "presentation/sharing/multi_select_sheet.h"
#include "presentation/sharing/propagation.h"
#include "wiring/ai_generation_wiring.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"
#include "wiring/workspace_wiring.h"

namespace tovaka {

namespace {

// Turns the media service's optional picked image into the screen's photo type. An empty pick from
// either source gives an empty result.
QCoro::Task<std::optional<CreatePhoto>> pickPhoto(MediaStorageService* media, bool camera) {
    std::optional<PickedImage> picked;
    // True takes a new photo with the camera and false opens the gallery; both use the media
    // service's AI-specific calls.
    if (camera) {
        auto taking = media->takePhotoForAi();
        picked = co_await taking;
    } else {
        auto choosing = media->pickImageForAiFromGallery();
        picked = co_await choosing;
    }
    if (!picked) co_return std::nullopt;
    // Only the stored path, bytes and mime type carry over into the screen's photo.
    co_return CreatePhoto{.storedPath = picked->storedPath, .bytes = picked->bytes, .mimeType = picked->mimeType};
}

// The creation screen's AI request as the run takes it.
AiCreationRequest aiRunRequestOf(const AiCreateRequest& request, std::function<BoardEntity(BoardEntity)> prepare) {
    // Copies the form field by field into a fresh run request. A field added to AiCreateRequest
    // reaches the run only once it is mapped here.
    AiCreationRequest run;
    run.prompt = request.prompt;
    run.language = request.language;
    // The reverse of pickPhoto: the screen's photo goes back into the media type the run takes.
    if (request.photo)
        run.photo = PickedImage{.storedPath = request.photo->storedPath,
                                .bytes = request.photo->bytes,
                                .mimeType = request.photo->mimeType};
    run.animatedTiles = request.animatedTiles;
    run.columns = request.columns;
    run.rows = request.rows;
    run.boardName = request.name;
    // An empty colour leaves the run request's own default in place rather than setting an empty
    // string.
    if (!request.backgroundColor.isEmpty()) run.backgroundColor = request.backgroundColor;
    run.showReadingLine = request.showReadingLine;
    run.readingLinePosition = request.readingLinePosition;
    run.readingLineDisplayMode = request.readingLineDisplayMode;
    run.isTemplate = request.isTemplate;
    // The workspace's id becomes the recipient of the created boards.
    run.workspaceRecipientId = request.workspace.id;
    // The screen's hook receives a BoardEntity and returns the board to use in its place.
    run.prepareBoard = std::move(prepare);
    return run;
}

// The run reports its own outcome (overlay, toasts, the first board); nothing waits for it here.
QCoro::Task<void> runAi(QPointer<QWidget> screen, AppProviders* providers, AiCreationRequest request,
                        std::function<void(QString)> afterCreate) {
    // The screen is held through a QPointer. If it is already gone, no run starts.
    if (!screen) co_return;
    auto running = runAiCreationFrom(screen, *providers, std::move(request), std::move(afterCreate));
    co_await running;
}

// Starts a push of the board and drops the returned task, so the caller learns nothing of how the
// push went.
void requestPush(BoardSyncService* sync, QString boardId) {
    auto push = sync->pushBoard(std::move(boardId));
    Q_UNUSED(push);
}

// Maps each imported tile to a preview tile in the same order. wordHebrew becomes word, while
// category, position and spans are kept.
ImportPreviewBoard previewOf(const ImportedBoard& imported) {
    ImportPreviewBoard preview{
        .name = imported.name, .gridColumns = imported.gridColumns, .gridRows = imported.gridRows, .tiles = {}};
    for (const ImportedTile& tile : imported.tiles)
        preview.tiles.append(ImportPreviewTile{.word = tile.wordHebrew,
                                               .category = tile.category,
                                               .gridColumn = tile.gridColumn,
                                               .gridRow = tile.gridRow,
                                               .gridColumnSpan = tile.gridColumnSpan,
                                               .gridRowSpan = tile.gridRowSpan});
    return preview;
}

// The inverse of previewOf, so a preview the user reviewed goes back in the importer's shape. A
// round trip through both helpers keeps every mapped field, and a field mapped in only one of them
// is lost.
ImportedBoard importedOf(const ImportPreviewBoard& preview) {
    ImportedBoard imported{
        .name = preview.name, .gridColumns = preview.gridColumns, .gridRows = preview.gridRows, .tiles = {}};
    for (const ImportPreviewTile& tile : preview.tiles)
        imported.tiles.push_back(ImportedTile{.wordHebrew = tile.word,
                                              .category = tile.category,
                                              .gridColumn = tile.gridColumn,
                                              .gridRow = tile.gridRow,
                                              .gridColumnSpan = tile.gridColumnSpan,
                                              .gridRowSpan = tile.gridRowSpan});
    return imported;
}

// The import's failures reach the screen as they are: it words them in its own language.
QCoro::Task<ImportReading> readBoardPhoto(BoardImporterService* importer, CreatePhoto photo) {
    // The importer takes the photo bytes as Base64 text, together with their mime type.
    const QString base64 = QString::fromLatin1(photo.bytes.toBase64());
    QCoro::Task<ImportedBoard> reading = importer->importBoard(base64, photo.mimeType);
    const ImportedBoard imported = co_await reading;
    // On this path the error field is left empty.
    co_return ImportReading{.board = previewOf(imported), .error = {}};
}

// The new board carries the form's settings and, in a patient's workspace, the workspace markers; the writer gives
// it its id, grid and times. A failure reaches the screen after the writer has taken away what it had stored.
QCoro::Task<ImportCreation> createImportedBoard(AppProviders* providers, ImportPreviewBoard preview,
                                                ImportFormValues form) {
    // Only the form's background colour and reading-line settings go into a fresh creation state;
    // every other field keeps its default.
    BoardCreateState settings;
    settings.backgroundColor = form.backgroundColor;
    settings.showReadingLine = form.showReadingLine;
    settings.readingLinePosition = form.readingLinePosition;
    settings.readingLineDisplayMode = form.readingLineDisplayMode;
    // The name is trimmed of surrounding whitespace, the source is tagged "import", and the
    // creation time comes from the environment's clock. The workspace markers are then applied to
    // that board.
    const BoardEntity board =
        applyWorkspaceMarkers(newCreatedBoard(settings, QString(), form.name.trimmed(), form.isTemplate,
                                              QString::fromLatin1("import"), providers->environment().clock->now()),
                              form.workspace);
    // The tiles go to createBoardFromImport in the importer's shape, and the call yields the
    // stored board's id.
    QCoro::Task<QString> creating = createBoardFromImport(*providers, importedOf(preview), board);
    const QString id = co_await creating;
    co_return ImportCreation{.boardId = id, .error = {}};
}

// The therapist's own boards picked on the board sheet go to the workspace's patient. True when they were sent.
QCoro::Task<bool> copyBoardsToPatient(QPointer<QWidget> screen, AppProviders* providers, QString workspaceId,
                                      std::optional<QString> email) {
    // This check comes first because the localized confirm label is read from the live screen.
    if (!screen) co_return false;
    const QString confirm = AppLocalizations::of(screen.data()).text(MessageId::bcCopyConfirm);
    QCoro::Task<std::optional<QStringList>> picking = showBoardMultiSelectSheet(
        screen, providers->home().lists().userBoards(), boardPreviewServicesFor(*providers), confirm);
    const std::optional<QStringList> chosen = co_await picking;
    // Returns false when the sheet gave no answer or an empty selection, or when the screen closed
    // while the sheet was open.
    if (!chosen || chosen->isEmpty() || !screen) co_return false;
    // The workspace id is the single recipient. Without an email, an empty string is sent in its
    // place.
    const QList<Patient> patients{Patient{.recipientId = workspaceId,
                                          .recipientEmail = email.value_or(QString()),
                                          .isBuiltin = false,
                                          .builtinLanguage = std::nullopt}};
    // The return value is exactly the propagation's own result.
    QCoro::Task<bool> sending = runPropagation(screen, propagationServicesFor(*providers), *chosen, patients);
    const bool sent = co_await sending;
    co_return sent;
}

}  // namespace

// The lambdas keep raw pointers taken from p, so the returned services stay valid only while p
// lives.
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
    // Converts the detector's std::vector into the QList the screen takes, keeping its order.
    services.promptLanguages = [](const QString& prompt) {
        const std::vector<AppLanguage> found = promptLanguagesOf(prompt);
        return QList<AppLanguage>(found.begin(), found.end());
    };
    AiBoardLanguageStore* languages = &p.aiGeneration().languageStore();
    services.loadLastAiLanguage = [languages] { return languages->load(); };
    AppProviders* providers = &p;
    // Converts the request, passes the handoff's prepare hook and after-create callback into the
    // run, and drops the task. The raw screen pointer becomes a QPointer when it is passed to
    // runAi.
    services.runAiCreation = [providers](QWidget* screen, AiCreateRequest request, AiCreateHandoff handoff) {
        auto running = runAi(screen, providers, aiRunRequestOf(request, handoff.prepareBoard), handoff.afterCreate);
        Q_UNUSED(running);
    };
    // The importer and the AI language store both come from the AI generation provider.
    BoardImporterService* importer = &p.aiGeneration().importer();
    services.readBoardPhoto = [importer](CreatePhoto photo) { return readBoardPhoto(importer, std::move(photo)); };
    services.createFromImport = [providers](ImportPreviewBoard board, ImportFormValues form) {
        return createImportedBoard(providers, std::move(board), std::move(form));
    };
    services.copyToPatient = [providers](QWidget* screen, QString workspaceId, std::optional<QString> email) {
        return copyBoardsToPatient(screen, providers, std::move(workspaceId), std::move(email));
    };
    return services;
}

// Every call builds a fresh service bundle for the new screen.
QWidget* makeBoardCreateScreen(AppProviders& p, const BoardCreateArgs& args, std::function<void()> closeApplication) {
    return new BoardCreateScreen(boardCreateServicesFor(p, std::move(closeApplication)), args);
}

}  // namespace tovaka
