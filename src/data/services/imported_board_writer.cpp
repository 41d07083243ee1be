/*
 * Writes a board read from a photo together with its tiles. tilesOnGrid keeps the tiles that fit
 * the clamped grid and fits their spans to it. create then looks up each tile's picture and vowel
 * points, writes the board, writes the tiles in one batch, and deletes the board again when that
 * batch fails. An alive flag stops the work when the writer is destroyed during any wait.
 */
#include "data/services/imported_board_writer.h"

#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/repositories/word_overrides.h"
#include "domain/repositories/aac_image_provider.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"

namespace tovaka {

ImportedBoardWriter::ImportedBoardWriter(BoardRepository& boards, TileRepository& tiles, AacImageProvider& catalog,
                                         WordOverrides& overrides, const NeutralTextLanguage& neutral,
                                         UuidGenerator& uuids, const Clock& clock)
    : boards_(boards),
      tiles_(tiles),
      catalog_(catalog),
      overrides_(overrides),
      neutral_(neutral),
      uuids_(uuids),
      clock_(clock) {}

std::vector<TileEntity> ImportedBoardWriter::tilesOnGrid(const ImportedBoard& imported, const QString& boardId) {
    // Same limits that create applies to the board, so tiles and board agree on the grid.
    const int columns = std::clamp(imported.gridColumns, 1, 16);
    const int rows = std::clamp(imported.gridRows, 1, 8);
    std::vector<TileEntity> tiles;
    for (const ImportedTile& source : imported.tiles) {
        // A negative cell is as far off the grid as one beyond it.
        if (source.gridColumn < 0 || source.gridRow < 0 || source.gridColumn >= columns || source.gridRow >= rows)
            continue;
        TileEntity tile;
        tile.boardId = boardId;
        tile.wordHebrew = source.wordHebrew;
        tile.wordCategory = source.category;
        tile.source = QStringLiteral("ai");
        tile.gridColumn = source.gridColumn;
        tile.gridRow = source.gridRow;
        // Spans are cut to reach the grid's edge: with 4 columns, a tile at column 2 with span 5
        // gets span 2. The upper bound is at least 1 because the cell is inside the grid.
        tile.gridColumnSpan = std::clamp(source.gridColumnSpan, 1, columns - source.gridColumn);
        tile.gridRowSpan = std::clamp(source.gridRowSpan, 1, rows - source.gridRow);
        // Sort order counts kept tiles only, so dropped tiles leave no gaps.
        tile.sortOrder = int(tiles.size());
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

QCoro::Task<QString> ImportedBoardWriter::create(ImportedBoard imported, BoardEntity board) {
    const AliveFlag::Token alive = alive_.token();
    const Timestamp now = clock_.now();
    board.id = uuids_.newUuid();
    // A blank name is replaced by the imported one, and either is stored trimmed.
    if (board.name.trimmed().isEmpty()) board.name = imported.name;
    board.name = board.name.trimmed();
    board.gridColumns = std::clamp(imported.gridColumns, 1, 16);
    board.gridRows = std::clamp(imported.gridRows, 1, 8);
    board.creationMethod = QString::fromUtf8("import");
    board.createdAt = now;
    board.updatedAt = now;

    QStringList words;
    for (const ImportedTile& tile : imported.tiles) words << tile.wordHebrew;
    // The language is judged from every imported word, including tiles later left off the grid.
    const QString language = storedName(boardLanguageOf(words, neutral_));

    // Pictures and vowel points are looked up before anything is written.
    std::vector<TileEntity> tiles = tilesOnGrid(imported, board.id);
    for (TileEntity& tile : tiles) {
        const QString category = storedName(tile.wordCategory);
        QCoro::Task<QString> lookup = catalog_.getImagePath(tile.wordHebrew, category, language);
        tile.imagePath = co_await lookup;
        // Each wait is followed by an alive check; a writer closed here fails before anything is
        // stored.
        if (!*alive) throw GoneException("the board writer was closed");
        // When no catalog picture is found, the tile is marked as custom.
        tile.imageSource = tile.imagePath.isEmpty() ? ImageSource::custom : ImageSource::arasaac;
        QCoro::Task<std::optional<QString>> pointing = overrides_.nikudFor(tile.wordHebrew, category);
        tile.nikudText = co_await pointing;
        if (!*alive) throw GoneException("the board writer was closed");
        tile.id = uuids_.newUuid();
        tile.createdAt = now;
        tile.updatedAt = now;
    }

    QCoro::Task<void> saving = boards_.createBoard(board);
    co_await saving;
    if (!*alive) throw GoneException("the board writer was closed");
    std::exception_ptr failure;
    try {
        TileWrites writes;
        writes.created = std::move(tiles);
        QCoro::Task<void> writing = tiles_.applyTileWrites(std::move(writes), std::nullopt);
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    // When the writer is gone its repositories are not used again, so the failure is passed on
    // without the delete.
    if (failure && !*alive) std::rethrow_exception(failure);
    if (failure) {
        try {
            QCoro::Task<void> removing = boards_.deleteBoard(board.id);
            co_await removing;
        } catch (...) {
            qCWarning(lcBoard).noquote() << "[ImportedBoardWriter] removing the unfinished board failed:"
                                         << describeError(std::current_exception());
        }
        std::rethrow_exception(failure);
    }
    co_return board.id;
}

}  // namespace tovaka
