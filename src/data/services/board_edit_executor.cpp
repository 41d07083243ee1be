/*
 * Turns a batch of model-written edit actions into a single set of writes for one board. execute
 * loads the board and its tiles into a Batch, which runs the actions in order against in-memory
 * copies. Later actions can name tiles and boards made earlier in the batch, either by "$ref:<n>"
 * positions or by names the model chose; both map to freshly generated ids. After every await the
 * Batch checks that the executor still exists. The collected writes go to the commit collaborator
 * only when something changed, and any exception from planning or committing fails the whole batch
 * with nothing stored. snapBoardBackground maps a hex colour to the nearest swatch of the board
 * palette.
 */
#include "data/services/board_edit_executor.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMap>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/theme/board_background_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/entities/entity_limits.h"
#include "domain/repositories/aac_image_provider.h"
#include "domain/repositories/board_repository.h"
#include "domain/services/board_organizer_service.h"
#include "domain/services/grid_placement.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

// Grid bounds that every board size and tile span is clamped to, in gridOf, placeInside,
// updateBoard and createBoard.
constexpr int kMaxColumns = 16;
constexpr int kMaxRows = 8;
// How much of a batch is worked out between two turns of the event loop.
constexpr std::size_t kActionsPerTurn = 256;
// The batch yields when either limit is reached: at every 256th action, or once 8 ms have passed
// since the last yield, whichever comes first.
constexpr std::chrono::milliseconds kTimePerTurn{8};

// GCC 12 cannot compile QStringLiteral inside a coroutine body, so the texts of the batch are made here.
QString quoted(const std::optional<QString>& text) {
    // An absent text prints as a pair of empty quotes, so notes and logs always show what the
    // model gave.
    return QLatin1Char('"') + text.value_or(QString()) + QLatin1Char('"');
}
// Builds result notes such as the word given, a space, then the quoted value; these are counted by
// skip() and listed in the result's messages.
QString skippedNote(const char* what, const std::optional<QString>& given) {
    return QString::fromLatin1(what) + QLatin1Char(' ') + quoted(given);
}
// Only a note: the tile is still created or updated, just without the link.
QString droppedLinkNote(const char* action, const std::optional<QString>& given) {
    return QString::fromLatin1(action) + QStringLiteral(": unknown navigationBoardId ") + quoted(given) +
           QStringLiteral(" — link dropped");
}
// Name given to a board the batch creates when its action has no boardName.
QString newBoardName() { return QStringLiteral("לוח חדש"); }

// A new tile whose tileId is the real id of a tile the batch holds (the edited board's or one it created) would
// take that id over: every later action naming it would reach the new tile instead. The batch fails instead,
// before anything is stored.
[[noreturn]] void refuseTakenTileId(const QString& id) {
    // Thrown out of run(); execute catches it, logs it and reports the whole batch as failed with
    // zero applied.
    throw std::runtime_error(("createTile: tileId " + quoted(id) + " already names a tile").toStdString());
}

// System actions that reach outside the board are never taken from the model: parsedAction reports
// them as no action, so createTile falls back to addWord and updateTile keeps the tile's current
// action.
bool isRefusedAction(TileAction action) {
    return action == TileAction::openCamera || action == TileAction::openApp || action == TileAction::openUrl ||
           action == TileAction::goToHomeScreen;
}

// Actions that only make sense with a target board; when no usable link exists they are turned
// into addWord.
bool needsLink(TileAction action) {
    return action == TileAction::navigate || action == TileAction::navigateAndReturn ||
           action == TileAction::loadDynamicRow;
}

// A tile action named by the model; refused system actions count as none.
std::optional<TileAction> parsedAction(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // addWord is passed as the fallback for a name enumFromName does not recognise.
    const TileAction action = enumFromName<TileAction>(*text, TileAction::addWord);
    if (isRefusedAction(action)) return std::nullopt;
    return action;
}

std::optional<TileShape> parsedShape(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // Shape names are lowercased before matching, with rounded as the fallback.
    return enumFromName<TileShape>(text->toLower(), TileShape::rounded);
}

// "$ref:<n>": the position n of an earlier action of the batch.
std::optional<int> refIndex(const QString& text) {
    // Text without the prefix yields nullopt, so the caller treats it as a model name or a real id
    // instead.
    if (!text.startsWith(QLatin1String("$ref:"))) return std::nullopt;
    bool ok = false;
    // mid(5) skips the five characters of the prefix: "$ref:12" yields 12, and "$ref:x" yields -1,
    // which no action position matches, so the resolve methods return nullopt and the action is
    // skipped.
    const int n = text.mid(5).toInt(&ok);
    if (!ok) return -1;  // a reference that resolves to nothing
    return n;
}

// Board size in cells after clamping, never below 1 x 1.
struct Grid {
    int columns = 1;
    int rows = 1;
};

// A stored board of 20 x 0 reads as 16 x 1.
Grid gridOf(const BoardEntity& board) {
    return {std::clamp(board.gridColumns, 1, kMaxColumns), std::clamp(board.gridRows, 1, kMaxRows)};
}

// The cell and span kept inside the grid: spans 1..size, the whole tile on the board.
void placeInside(TileEntity& tile, const Grid& grid) {
    // Spans are clamped before the cell so that clampToBounds gets a tile that can fit: a span of
    // 5 on a 4-column grid becomes 4.
    tile.gridColumnSpan = std::clamp(tile.gridColumnSpan, 1, grid.columns);
    tile.gridRowSpan = std::clamp(tile.gridRowSpan, 1, grid.rows);
    const GridCell cell = GridPlacement::clampToBounds(tile.gridColumn, tile.gridRow, tile.gridColumnSpan,
                                                       tile.gridRowSpan, grid.columns, grid.rows);
    tile.gridColumn = cell.column;
    tile.gridRow = cell.row;
}

// The state of one batch, worked out in memory before anything is stored.
class Batch {
public:
    // boardBefore_ keeps the board exactly as given, so the writes can carry both states; current_
    // takes every updateBoard change and serves as the template for created boards.
    Batch(BoardEditExecutor::Collaborators& c, AliveFlag::Token executorAlive, QString boardId, BoardEntity board,
          BoardEditScope scope)
        : c_(c),
          executorAlive_(std::move(executorAlive)),
          boardId_(std::move(boardId)),
          boardBefore_(board),
          current_(std::move(board)),
          scope_(std::move(scope)) {}

    void addGivenTile(const TileEntity& tile) {
        // Only the edited board's tiles are the batch's to change.
        if (tile.boardId != boardId_) return;
        remember(tile);
    }

    // Language passed to every picture lookup; execute sets it once, before any action runs.
    void setLanguage(QString language) { language_ = std::move(language); }

    QCoro::Task<void> run(std::vector<BoardEditAction> actions);

    BoardEditResult& result() { return result_; }
    // execute commits only when this is true, so a batch whose actions were all skipped, or that
    // created and then deleted the same tiles, stores nothing.
    bool hasWrites() const {
        return !created_.isEmpty() || !updated_.isEmpty() || !deleted_.isEmpty() || !createdBoards_.empty() ||
               boardChanged_;
    }
    // Built only after run() finishes; see the definition for the order of tiles.
    BoardEditWrites writes() const;
    const QStringList& createdBoardIds() const { return createdBoardIds_; }

private:
    QCoro::Task<void> createTile(int index, BoardEditAction action);
    QCoro::Task<void> updateTile(BoardEditAction action);
    void moveTile(const BoardEditAction& action);
    void deleteTile(const BoardEditAction& action);
    void updateBoard(const BoardEditAction& action);
    void createBoard(int index, const BoardEditAction& action);
    void organizeBoard();

    std::optional<QString> resolveTile(const std::optional<QString>& given) const;
    std::optional<QString> resolveBoard(const std::optional<QString>& given) const;
    // A board that tiles of this batch may be written on.
    bool isWritableBoard(const QString& id) const { return id == boardId_ || createdGrids_.contains(id); }
    QCoro::Task<bool> isLinkable(QString id);
    QCoro::Task<QString> lookUpPicture(QString word, QString category);
    Grid gridFor(const QString& boardId) const;
    int nextSortOrder(const QString& boardId);
    void storeTile(const TileEntity& tile);
    // Adds a tile the batch has not seen before to tilesById and to its board's list.
    void remember(const TileEntity& tile) {
        order_ << tile.id;
        boardTiles_[tile.boardId] << tile.id;
        tiles_.insert(tile.id, tile);
    }
    // The live tiles of one board, in the order the batch first saw them. Only that board's own list is read, so
    // a batch that fills many boards costs each new tile the tiles of its own board, not those of the batch.
    std::vector<TileEntity> tilesOn(const QString& boardId) const {
        std::vector<TileEntity> live;
        for (const QString& id : boardTiles_.value(boardId)) {
            const auto found = tiles_.constFind(id);
            if (found != tiles_.cend()) live.push_back(*found);
        }
        return live;
    }
    // A new tile never lies on another: it keeps the asked cell when that is free, else takes the first cell in
    // reading order where it fits, else the first free single cell; false when the board has none.
    bool placeOnFreeCells(TileEntity& tile, const Grid& grid) const {
        // Dynamic-row tiles are left out of the occupancy, so they never block a new tile.
        std::vector<TileEntity> others;
        for (const TileEntity& other : tilesOn(tile.boardId))
            if (!other.isDynamicRow) others.push_back(other);
        const Occupancy taken = GridPlacement::buildOccupancy(others);
        const auto fits = [&](const GridRect& rect) {
            return rect.column + rect.columnSpan <= grid.columns && rect.row + rect.rowSpan <= grid.rows &&
                   GridPlacement::cellsFree(taken, rect);
        };
        // The asked cell and span, already kept inside the grid by placeInside, win when every
        // cell under them is free.
        if (fits(GridPlacement::storedRect(tile))) return true;
        const std::vector<GridCell> free =
            GridPlacement::freeCellsInReadingOrder(taken, grid.columns, grid.rows, grid.columns * grid.rows);
        // Two passes: first with the tile's own span, then as 1 x 1. Example: a 2 x 2 tile on a
        // board whose only free cells are scattered singles ends up 1 x 1 at the first free cell
        // in reading order.
        for (const auto& [columns, rows] : {std::pair{tile.gridColumnSpan, tile.gridRowSpan}, std::pair{1, 1}}) {
            for (const GridCell& cell : free) {
                const GridRect rect{.column = cell.column, .row = cell.row, .columnSpan = columns, .rowSpan = rows};
                if (!fits(rect)) continue;
                tile.gridColumn = cell.column;
                tile.gridRow = cell.row;
                tile.gridColumnSpan = columns;
                tile.gridRowSpan = rows;
                return true;
            }
        }
        // Every cell is taken; createTile skips the tile.
        return false;
    }

    // A skip never stops the batch: it only counts the action as skipped and keeps its note.
    void skip(QString note) {
        ++result_.skipped;
        result_.messages << std::move(note);
    }

    // The collaborators belong to the executor, which may go away while the batch waits: after every wait the
    // batch goes on only while it is there.
    void requireExecutor() const {
        // The GoneException leaves run() and reaches execute, which fails the batch before
        // anything is committed.
        if (!*executorAlive_) throw GoneException("the board edit executor was closed");
    }

    // Borrowed from the executor; the reference is only used while executorAlive_ says the
    // executor still exists.
    BoardEditExecutor::Collaborators& c_;
    AliveFlag::Token executorAlive_;
    QString boardId_;
    BoardEntity boardBefore_;
    BoardEntity current_;
    // Set by any updateBoard action, even an empty one; writes() then carries current_ as the
    // board after.
    bool boardChanged_ = false;
    BoardEditScope scope_;
    QString language_;
    // The stored maximum sort order of the edited board, read once, when the first tile is created
    // there.
    std::optional<int> editedMaxSortOrder_;
    QHash<QString, int> sortOrders_;  // next sort order per board, once known

    // Tile ids in the order the batch first saw them, all of them and by board. A deleted tile leaves tilesById
    // only: the lists skip ids that are no longer there, so a deletion costs nothing more than the removal.
    QStringList order_;
    QHash<QString, QStringList> boardTiles_;
    QHash<QString, TileEntity> tiles_;  // tilesById
    QSet<QString> created_;             // ids of tiles the batch creates
    QSet<QString> updated_;             // ids of given tiles the batch changes
    QStringList deleted_;               // ids of given tiles the batch deletes
    // Action position to the id of the tile that createTile action made. It is registered before
    // placement, so a tile skipped for lack of space still has an entry, and later actions naming
    // it are skipped because tiles_ lacks the id.
    QMap<int, QString> createdTileRefs_;
    QHash<QString, QString> tileNames_;  // the model's own names of the tiles it creates → our ids
    // Action position to the id of the board it created; createBoard never skips, so each entry
    // names a real board.
    QMap<int, QString> createdBoardRefs_;
    QHash<QString, QString> boardNames_;  // the model's own names of the boards it creates → our ids
    // Created board ids in action order, reported to the caller only when the batch succeeds.
    QStringList createdBoardIds_;
    std::vector<BoardEntity> createdBoards_;
    QHash<QString, Grid> createdGrids_;  // the grid of each board the batch creates
    // Link targets already checked, both ways, so each board id is read from the repository at
    // most once per batch.
    QSet<QString> knownBoards_;
    QSet<QString> missingBoards_;
    BoardEditResult result_;
};

// Resolution order: a "$ref:<n>" position, then a name the model gave a created tile, else the
// text itself as a real id. Existence is not checked here; every caller checks tiles_.
std::optional<QString> Batch::resolveTile(const std::optional<QString>& given) const {
    if (!given) return std::nullopt;
    // A position with no created tile, or a malformed reference, resolves to nothing.
    if (const std::optional<int> index = refIndex(*given)) {
        const auto found = createdTileRefs_.find(*index);
        if (found == createdTileRefs_.end()) return std::nullopt;
        return *found;
    }
    if (const auto named = tileNames_.find(*given); named != tileNames_.end()) return *named;
    return *given;
}

// Same order as resolveTile, with "builtin:keyboard" mapped to the scope's keyboard board before
// model names are consulted.
std::optional<QString> Batch::resolveBoard(const std::optional<QString>& given) const {
    if (!given) return std::nullopt;
    if (const std::optional<int> index = refIndex(*given)) {
        const auto found = createdBoardRefs_.find(*index);
        if (found == createdBoardRefs_.end()) return std::nullopt;
        return *found;
    }
    if (*given == QLatin1String("builtin:keyboard")) return scope_.keyboardBoardId;
    if (const auto named = boardNames_.find(*given); named != boardNames_.end()) return *named;
    return *given;
}

// Boards of this batch and ones already found good are linkable at once. Other ids are read only
// when the scope lists them or they are the keyboard board, and they count only if the read
// returns a board that is not a folder. A failed read is logged and counts as not linkable.
QCoro::Task<bool> Batch::isLinkable(QString id) {
    if (isWritableBoard(id) || knownBoards_.contains(id)) co_return true;
    if (missingBoards_.contains(id)) co_return false;
    const bool sent = scope_.linkableBoardIds.contains(id) || scope_.keyboardBoardId == id;
    bool live = false;
    if (sent) {
        try {
            QCoro::Task<BoardPtr> reading = c_.boards.getBoardById(id);
            const BoardPtr board = co_await reading;
            live = board && !board->isFolder;
        } catch (...) {
            qCWarning(lcBoard).noquote() << "[BoardEditExecutor] Board lookup failed for" << quoted(id) << ":"
                                         << describeError(std::current_exception());
        }
        // Checked after the await whether or not the read succeeded.
        requireExecutor();
    }
    if (live)
        knownBoards_.insert(id);
    else
        missingBoards_.insert(id);
    co_return live;
}

// Any failure yields an empty path, which createTile stores as a custom picture and updateTile
// treats as no new picture.
QCoro::Task<QString> Batch::lookUpPicture(QString word, QString category) {
    try {
        QCoro::Task<QString> looking = c_.images.getImagePath(word, category, language_);
        co_return co_await looking;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardEditExecutor] Image lookup failed for" << quoted(word) << ":"
                                     << describeError(std::current_exception());
    }
    co_return QString();
}

// Tiles on a board the batch neither edits nor created fall back to the edited board's grid.
Grid Batch::gridFor(const QString& boardId) const {
    if (boardId == boardId_) return gridOf(current_);
    return createdGrids_.value(boardId, gridOf(current_));
}

// Returns the stored next value and advances it by sortOrderAfter; a board with no entry, such as
// a created board, starts at 0.
int Batch::nextSortOrder(const QString& boardId) {
    const int next = sortOrders_.value(boardId, 0);
    sortOrders_.insert(boardId, entity_limits::sortOrderAfter(next));
    return next;
}

// A new id is appended to the order lists; a known id is replaced in place and keeps its first
// position. Any tile the batch did not create is marked updated, so moves and organize results on
// given tiles are written.
void Batch::storeTile(const TileEntity& tile) {
    if (!tiles_.contains(tile.id))
        remember(tile);
    else
        tiles_.insert(tile.id, tile);
    if (!created_.contains(tile.id)) updated_.insert(tile.id);
}

// Actions run strictly in order, because later ones can refer to tiles and boards made by earlier
// ones.
QCoro::Task<void> Batch::run(std::vector<BoardEditAction> actions) {
    QElapsedTimer turn;
    turn.start();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // A long batch goes back to the event loop now and then, so the screen stays alive while it is worked out.
        if (i % kActionsPerTurn == kActionsPerTurn - 1 || turn.elapsed() >= kTimePerTurn.count()) {
            // A zero-length sleep only hands control back to the event loop for one turn.
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await pause;
            requireExecutor();
            turn.restart();
        }
        // The action is copied so that the step owns it across its awaits.
        BoardEditAction action = actions[i];
        // The action's position, which is what "$ref:<n>" refers to.
        const int index = int(i);
        switch (action.type) {
            case BoardEditActionType::createTile: {
                QCoro::Task<void> step = createTile(index, std::move(action));
                co_await step;
                requireExecutor();
                break;
            }
            case BoardEditActionType::updateTile: {
                QCoro::Task<void> step = updateTile(std::move(action));
                co_await step;
                requireExecutor();
                break;
            }
            case BoardEditActionType::moveTile:
                moveTile(action);
                break;
            case BoardEditActionType::deleteTile:
                deleteTile(action);
                break;
            case BoardEditActionType::updateBoard:
                updateBoard(action);
                break;
            case BoardEditActionType::createBoard:
                createBoard(index, action);
                break;
            case BoardEditActionType::organizeBoard:
                organizeBoard();
                break;
        }
    }
}

// The tile goes on the edited board unless the action names a target, which must resolve to the
// edited board or a board this batch created.
QCoro::Task<void> Batch::createTile(int index, BoardEditAction action) {
    QString target = boardId_;
    if (action.targetBoardId) {
        const std::optional<QString> resolved = resolveBoard(action.targetBoardId);
        if (!resolved || !isWritableBoard(*resolved)) {
            skip(skippedNote("createTile skipped: unknown targetBoardId", action.targetBoardId));
            co_return;
        }
        target = *resolved;
    }
    // Checked against every tile the batch holds, including deleted ones being gone: a tileId
    // naming a deleted tile is accepted as a name.
    if (action.tileId && tiles_.contains(*action.tileId)) refuseTakenTileId(*action.tileId);
    // The stored id is always newly generated; the model's tileId only becomes an alias through
    // tileNames_.
    const QString id = c_.uuids.newUuid();
    createdTileRefs_.insert(index, id);
    // Empty names and "$ref:" texts are never registered as aliases.
    if (action.tileId && !action.tileId->isEmpty() && !refIndex(*action.tileId)) tileNames_.insert(*action.tileId, id);

    // A tile with no category is stored as a noun.
    const WordCategory category = action.wordCategory ? parseWordCategory(action.wordCategory) : WordCategory::noun;
    const QString categoryName = storedName(category);
    const QString word = action.wordHebrew.value_or(QString());
    // The picture always comes from the catalog by word: a path in the answer could name any file.
    const QString lookupWord = action.imageWord.value_or(word);
    QString imagePath;
    // With neither a word nor an imageWord there is no lookup, and the empty path makes the tile a
    // custom picture.
    if (!lookupWord.isEmpty()) {
        QCoro::Task<QString> looking = lookUpPicture(lookupWord, categoryName);
        imagePath = co_await looking;
        requireExecutor();
    }

    std::optional<QString> link;
    if (action.navigationBoardId) {
        const std::optional<QString> resolved = resolveBoard(action.navigationBoardId);
        bool linkable = false;
        if (resolved) {
            QCoro::Task<bool> checking = isLinkable(*resolved);
            linkable = co_await checking;
        }
        if (linkable)
            link = resolved;
        else
            result_.messages << droppedLinkNote("createTile", action.navigationBoardId);
    }
    // No action, an unknown one or a refused one all end as addWord.
    TileAction tileAction = parsedAction(action.tileAction).value_or(TileAction::addWord);
    // A navigation action without a usable link would lead nowhere, so it becomes addWord.
    if (!link && needsLink(tileAction)) tileAction = TileAction::addWord;

    // The first new tile on the edited board starts the counter after both the stored maximum and
    // every tile the batch holds, so new tiles sort after existing and already-created ones.
    if (target == boardId_ && !editedMaxSortOrder_) {
        QCoro::Task<int> reading = c_.tiles.getMaxSortOrder(boardId_);
        editedMaxSortOrder_ = co_await reading;
        requireExecutor();
        int next = entity_limits::sortOrderAfter(*editedMaxSortOrder_);
        for (const TileEntity& tile : tiles_) next = std::max(next, entity_limits::sortOrderAfter(tile.sortOrder));
        sortOrders_.insert(boardId_, next);
    }
    std::optional<QString> nikud;
    // nikudFor is optional; it is called only when set and the word is not empty.
    if (c_.nikudFor && !word.isEmpty()) {
        QCoro::Task<std::optional<QString>> pointing = c_.nikudFor(word, categoryName);
        nikud = co_await pointing;
        requireExecutor();
    }

    TileEntity tile{.id = id,
                    .boardId = target,
                    .wordHebrew = word,
                    .wordCategory = category,
                    .imageSource = imagePath.isEmpty() ? ImageSource::custom : ImageSource::arasaac,
                    .imagePath = imagePath,
                    .source = QString::fromLatin1("ai"),
                    .soundSource = SoundSource::tts,
                    .backgroundColor = action.backgroundColor,
                    .textColor = action.textColor,
                    .borderColor = action.borderColor,
                    .borderWidth = action.borderWidth,
                    .tileShape = parsedShape(action.tileShape),
                    .tileAction = tileAction,
                    .navigationBoardId = link,
                    .textScale = action.textScale,
                    .imageScale = action.imageScale,
                    .isAnchored = action.isAnchored.value_or(false),
                    .nikudText = nikud,
                    .gridColumn = action.gridColumn.value_or(0),
                    .gridRow = action.gridRow.value_or(0),
                    .gridColumnSpan = action.gridColumnSpan.value_or(1),
                    .gridRowSpan = action.gridRowSpan.value_or(1),
                    .sortOrder = nextSortOrder(target),
                    // Stamped when the batch is stored.
                    .createdAt = Timestamp(),
                    .updatedAt = Timestamp()};
    // First kept inside the target board's grid, then moved off any tile already there.
    placeInside(tile, gridFor(target));
    // A skipped tile still used up a sort order and keeps its "$ref" entry.
    if (!placeOnFreeCells(tile, gridFor(target))) {
        skip(skippedNote("createTile skipped: no free cell for", word));
        co_return;
    }
    // Marked as created before storeTile, so storeTile does not also count it as updated.
    created_.insert(id);
    storeTile(tile);
    ++result_.applied;
}

// Changes one tile the batch holds, given or created; only fields the action sets are changed,
// except the word, which is always written back.
QCoro::Task<void> Batch::updateTile(BoardEditAction action) {
    const std::optional<QString> id = resolveTile(action.tileId);
    if (!id || !tiles_.contains(*id)) {
        skip(skippedNote("updateTile skipped: unknown tileId", action.tileId));
        co_return;
    }
    const TileEntity tile = tiles_.value(*id);
    // When the category changes without a background colour, the background is cleared so the new
    // category's colour shows.
    const std::optional<WordCategory> category =
        action.wordCategory ? std::optional(parseWordCategory(action.wordCategory)) : std::nullopt;
    const QString categoryName = storedName(category.value_or(tile.wordCategory));
    const QString word = action.wordHebrew.value_or(tile.wordHebrew);

    // A new picture is looked up by word; a path in the answer only asks for one.
    std::optional<QString> lookupWord;
    // A picture is looked up by an explicit imageWord; by the word when the action gives any
    // imagePath or asks for a catalog source; or by the word when it changed on a catalog picture
    // that is not pinned. Otherwise the picture stays.
    if (action.imageWord)
        lookupWord = *action.imageWord;
    else if (action.imagePath || action.imageSource == QLatin1String("arasaac"))
        lookupWord = word;
    else if (action.wordHebrew && *action.wordHebrew != tile.wordHebrew && !tile.imagePinned &&
             tile.imageSource == ImageSource::arasaac)
        lookupWord = word;
    QString picture;
    if (lookupWord && !lookupWord->isEmpty()) {
        QCoro::Task<QString> looking = lookUpPicture(*lookupWord, categoryName);
        picture = co_await looking;
        requireExecutor();
    }

    // Left unset the link is unchanged; a usable target sets it; an unusable one sets it to null.
    Patch<QString> link;
    bool linkDropped = false;
    if (action.navigationBoardId) {
        const std::optional<QString> resolved = resolveBoard(action.navigationBoardId);
        bool linkable = false;
        if (resolved) {
            QCoro::Task<bool> checking = isLinkable(*resolved);
            linkable = co_await checking;
        }
        if (linkable) {
            link = *resolved;
        } else {
            link = nullptr;
            linkDropped = true;
            result_.messages << droppedLinkNote("updateTile", action.navigationBoardId);
        }
    }
    TileAction tileAction = parsedAction(action.tileAction).value_or(tile.tileAction);
    // Only a dropped link downgrades the action; a tile keeping its old link keeps its navigation
    // action.
    if (linkDropped && needsLink(tileAction)) tileAction = TileAction::addWord;

    Patch<QString> background;
    if (action.backgroundColor)
        background = *action.backgroundColor;
    else if (action.wordCategory)
        background = nullptr;  // the new category's colour shows

    TileEntity::Changes changes{};
    changes.wordHebrew = word;
    if (category) changes.wordCategory = *category;
    changes.backgroundColor = background;
    if (action.textColor) changes.textColor = *action.textColor;
    if (action.borderColor) changes.borderColor = *action.borderColor;
    if (action.borderWidth) changes.borderWidth = *action.borderWidth;
    if (const std::optional<TileShape> shape = parsedShape(action.tileShape)) changes.tileShape = *shape;
    changes.tileAction = tileAction;
    changes.navigationBoardId = link;
    if (action.textScale) changes.textScale = *action.textScale;
    if (action.imageScale) changes.imageScale = *action.imageScale;
    if (action.isAnchored) changes.isAnchored = *action.isAnchored;
    if (action.gridColumnSpan) changes.gridColumnSpan = *action.gridColumnSpan;
    if (action.gridRowSpan) changes.gridRowSpan = *action.gridRowSpan;
    // A found picture replaces the source and clears the catalog ids and the pin; an empty lookup
    // keeps the old picture.
    if (!picture.isEmpty()) {
        changes.imagePath = picture;
        changes.imageSource = ImageSource::arasaac;
        changes.tovakaId = nullptr;
        changes.arasaacId = nullptr;
        changes.conceptId = nullptr;
        changes.imagePinned = false;
    }
    TileEntity changed = tile.copyWith(changes);
    // Kept inside the grid only: unlike createTile, an updated span is not checked against other
    // tiles.
    placeInside(changed, gridFor(changed.boardId));
    storeTile(changed);
    ++result_.applied;
}

// Each coordinate or span the action leaves out keeps its current value; the result is then kept
// inside the board, so a column of 20 on a 16-column board lands on the last columns that fit.
void Batch::moveTile(const BoardEditAction& action) {
    const std::optional<QString> id = resolveTile(action.tileId);
    if (!id || !tiles_.contains(*id)) {
        skip(skippedNote("moveTile skipped: unknown tileId", action.tileId));
        return;
    }
    TileEntity tile = tiles_.value(*id);
    tile.gridColumn = action.gridColumn.value_or(tile.gridColumn);
    tile.gridRow = action.gridRow.value_or(tile.gridRow);
    tile.gridColumnSpan = action.gridColumnSpan.value_or(tile.gridColumnSpan);
    tile.gridRowSpan = action.gridRowSpan.value_or(tile.gridRowSpan);
    placeInside(tile, gridFor(tile.boardId));
    storeTile(tile);
    ++result_.applied;
}

void Batch::deleteTile(const BoardEditAction& action) {
    // Only tiles of this batch's boards: an id of any other tile (another board, another account) is refused.
    const std::optional<QString> id = resolveTile(action.tileId);
    if (!id || !tiles_.contains(*id)) {
        skip(skippedNote("deleteTile skipped: unknown tileId", action.tileId));
        return;
    }
    // Removed from tiles_ only; the order lists skip the id from now on.
    tiles_.remove(*id);
    updated_.remove(*id);
    // A tile created and then deleted in the same batch leaves no trace; only a given tile is
    // recorded for deletion.
    if (!created_.remove(*id)) deleted_ << *id;
    ++result_.applied;
}

// Changes only the edited board, through current_.
void Batch::updateBoard(const BoardEditAction& action) {
    BoardEntity::Changes changes{};
    if (action.boardName) changes.name = *action.boardName;
    const int columns = std::clamp(action.gridColumns.value_or(current_.gridColumns), 1, kMaxColumns);
    const int rows = std::clamp(action.gridRows.value_or(current_.gridRows), 1, kMaxRows);
    if (action.gridColumns) changes.gridColumns = columns;
    if (action.gridRows) changes.gridRows = rows;
    // Clamped to the new column count: visibleColumns 10 with gridColumns 6 becomes 6.
    if (action.visibleColumns) changes.visibleColumns = std::clamp(*action.visibleColumns, 0, columns);
    if (action.boardBackgroundColor)
        changes.backgroundColor = BoardEditExecutor::snapBoardBackground(*action.boardBackgroundColor);
    if (action.showReadingLine) changes.showReadingLine = *action.showReadingLine;
    if (action.readingLinePosition)
        changes.readingLinePosition =
            enumFromName<ReadingLinePosition>(*action.readingLinePosition, current_.readingLinePosition);
    if (action.readingLineDisplayMode)
        changes.readingLineDisplayMode =
            enumFromName<ReadingLineDisplayMode>(*action.readingLineDisplayMode, current_.readingLineDisplayMode);
    if (action.defaultTileShape)
        changes.defaultTileShape = enumFromName<TileShape>(*action.defaultTileShape, current_.defaultTileShape);
    if (action.tileDisplayMode)
        changes.tileDisplayMode = enumFromName<TileDisplayMode>(*action.tileDisplayMode, current_.tileDisplayMode);
    if (action.defaultTextScale) changes.defaultTextScale = *action.defaultTextScale;
    if (action.defaultImageScale) changes.defaultImageScale = *action.defaultImageScale;
    current_ = current_.copyWith(changes);
    boardChanged_ = true;
    ++result_.applied;
}

// Creating a board never fails. Its grid comes from the action or the edited board, and its style
// is copied from the edited board, except for the display mode, which is always picture and word.
void Batch::createBoard(int index, const BoardEditAction& action) {
    const QString id = c_.uuids.newUuid();
    createdBoardRefs_.insert(index, id);
    if (action.boardId && !action.boardId->isEmpty() && !refIndex(*action.boardId))
        boardNames_.insert(*action.boardId, id);
    createdBoardIds_ << id;
    const int columns = std::clamp(action.gridColumns.value_or(current_.gridColumns), 1, kMaxColumns);
    const int rows = std::clamp(action.gridRows.value_or(current_.gridRows), 1, kMaxRows);
    // The sharing fields are copied only when the edited board is managed.
    const bool managed = current_.remoteRole == QLatin1String("managed");
    BoardEntity board{
        .id = id,
        .name = action.boardName.value_or(newBoardName()),
        .gridColumns = columns,
        .gridRows = rows,
        .backgroundColor = current_.backgroundColor,
        .showReadingLine = current_.showReadingLine,
        .readingLinePosition = current_.readingLinePosition,
        .readingLineDisplayMode = current_.readingLineDisplayMode,
        .defaultTileShape = current_.defaultTileShape,
        .defaultTextScale = current_.defaultTextScale,
        .defaultImageScale = current_.defaultImageScale,
        .tileDisplayMode = TileDisplayMode::pictureAndWord,
        .visibleColumns = std::clamp(action.visibleColumns.value_or(current_.visibleColumns), 0, columns),
        .corePackColumns = current_.corePackColumns,
        .creationMethod = QString::fromLatin1("ai"),
        .syncMode = BoardSyncMode::synced,
        .createdAt = Timestamp(),
        .updatedAt = Timestamp(),
    };
    if (managed) {
        board.remoteRole = current_.remoteRole;
        board.remoteCounterpartUserId = current_.remoteCounterpartUserId;
        board.remoteCounterpartEmail = current_.remoteCounterpartEmail;
    }
    // Registering the grid makes the board writable for later createTile actions and gives gridFor
    // its size.
    createdGrids_.insert(id, gridOf(board));
    createdBoards_.push_back(std::move(board));
    ++result_.applied;
}

void Batch::organizeBoard() {
    // Only the edited board is laid out: tiles the batch put on its new boards keep their own cells.
    const OrganizeResult organized = BoardOrganizerService::organize(current_, tilesOn(boardId_));
    for (const TileEntity& tile : organized.tiles) {
        // Only tiles whose cell moved are stored, so an organize that changes nothing writes
        // nothing for them.
        const TileEntity& before = tiles_[tile.id];
        if (before.gridColumn != tile.gridColumn || before.gridRow != tile.gridRow) storeTile(tile);
    }
    ++result_.applied;
}

// Created and updated tiles are listed in the order the batch first saw them, tiles deleted by the
// batch are left out, and the board after is included only when updateBoard ran.
BoardEditWrites Batch::writes() const {
    BoardEditWrites writes{.boardId = boardId_, .boardBefore = boardBefore_, .createdBoards = createdBoards_};
    if (boardChanged_) writes.boardAfter = current_;
    for (const QString& id : order_) {
        const auto found = tiles_.constFind(id);
        if (found == tiles_.cend()) continue;  // deleted by the batch
        if (created_.contains(id))
            writes.tiles.created.push_back(*found);
        else if (updated_.contains(id))
            writes.tiles.updated.push_back(*found);
    }
    writes.tiles.deletedIds = deleted_;
    return writes;
}

// The language is judged once from the words of the given tiles, ignoring blank ones; without the
// collaborator it is "he".
QString languageOf(const BoardEditExecutor::Collaborators& c, const std::vector<TileEntity>& tiles) {
    QStringList words;
    for (const TileEntity& tile : tiles)
        if (!tile.wordHebrew.trimmed().isEmpty()) words << tile.wordHebrew;
    return c.wordLanguage ? c.wordLanguage(words) : QStringLiteral("he");
}

void logOutcome(const BoardEditResult& result, std::size_t total) {
    // Example line: "Applied 3/5 actions, skipped 2", then one line per note.
    QString line = QStringLiteral("[BoardEditExecutor] Applied %1/%2 actions").arg(result.applied).arg(total);
    if (result.skipped > 0) line += QStringLiteral(", skipped %1").arg(result.skipped);
    qCInfo(lcBoard).noquote() << line;
    for (const QString& note : result.messages) qCInfo(lcBoard).noquote() << "[BoardEditExecutor]" << note;
}

// Applied is the count reached before the failure, logged before it is zeroed.
void logFailure(int applied, std::size_t total, const std::exception_ptr& failure) {
    qCWarning(lcBoard).noquote() << QStringLiteral("[BoardEditExecutor] Action failed after %1/%2: %3")
                                        .arg(applied)
                                        .arg(total)
                                        .arg(describeError(failure));
}

}  // namespace

BoardEditExecutor::BoardEditExecutor(Collaborators collaborators) : c_(std::move(collaborators)) {}

// Tiles of other boards in the given list are ignored by addGivenTile.
QCoro::Task<BoardEditResult> BoardEditExecutor::execute(std::vector<BoardEditAction> actions, QString boardId,
                                                        std::vector<TileEntity> tiles, BoardEntity board,
                                                        BoardEditScope scope) {
    // Taken before the first await, so every later check sees whether the executor was closed
    // meanwhile.
    const AliveFlag::Token alive = alive_.token();
    Batch batch(c_, alive, boardId, std::move(board), std::move(scope));
    for (const TileEntity& tile : tiles) batch.addGivenTile(tile);
    batch.setLanguage(languageOf(c_, tiles));
    const std::size_t total = actions.size();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> planning = batch.run(std::move(actions));
        co_await planning;
        // Committing needs the executor's collaborators, so a closed executor fails the batch here
        // too.
        if (!*alive) throw GoneException("the board edit executor was closed");
        // A batch with nothing to write never calls commit.
        if (batch.hasWrites()) {
            QCoro::Task<void> storing = c_.commit(batch.writes());
            co_await storing;
        }
    } catch (...) {
        // Any exception, from planning or from the commit, lands here.
        failure = std::current_exception();
    }
    BoardEditResult result = batch.result();
    if (failure) {
        logFailure(result.applied, total, failure);
        // Nothing of the batch was stored.
        result.success = false;
        // Skipped counts and notes are kept so the caller can still show them.
        result.applied = 0;
        co_return result;
    }
    // Created board ids are reported only on success, since on failure none were stored.
    result.createdBoardIds = batch.createdBoardIds();
    logOutcome(result, total);
    co_return result;
}

// Accepts "#rgb", "rgb", "#rrggbb" or "rrggbb"; "#0f8" is expanded to "00ff88". The nearest swatch
// is the one with the smallest squared RGB distance, the first one winning a tie, and it is
// returned in the swatch's own spelling.
QString BoardEditExecutor::snapBoardBackground(const QString& color) {
    QString hex = color;
    if (hex.startsWith(QLatin1Char('#'))) hex.remove(0, 1);
    if (hex.size() == 3) hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    bool ok = false;
    // Any other length, or a text that is not hex, leaves ok false and the colour is returned
    // unchanged.
    const uint value = hex.size() == 6 ? hex.toUInt(&ok, 16) : 0;
    if (!ok) return color;
    const int r = int((value >> 16) & 0xFF), g = int((value >> 8) & 0xFF), b = int(value & 0xFF);
    QString best = color;
    long bestDistance = std::numeric_limits<long>::max();
    for (const auto& swatch : board_background_colors::swatches) {
        // mid(1) drops the swatch's leading '#' before parsing.
        const uint s = QString(swatch.hex).mid(1).toUInt(nullptr, 16);
        const long dr = r - int((s >> 16) & 0xFF), dg = g - int((s >> 8) & 0xFF), db = b - int(s & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = QString(swatch.hex);
        }
    }
    return best;
}

}  // namespace tovaka
