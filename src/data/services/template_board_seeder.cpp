/*
 * Checks for the locked Hebrew keyboard board and, when it is missing or holds fewer tiles than
 * the layout has keys, writes a fresh board and one tile per key. The board is found by name among
 * locked boards, and its tile count decides whether it is kept. After every await the alive token
 * is checked, so a seeder destroyed mid-run throws GoneException before it touches its members
 * again. keyboardBoard and keyboardTile build every field of the seeded rows from the layout, the
 * given ids and one timestamp.
 */
#include "data/services/template_board_seeder.h"

#include <algorithm>
#include <vector>

#include "domain/data/hebrew_keyboard_layout.h"
#include "domain/entities/stored_colors.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"

namespace tovaka {

TemplateBoardSeeder::TemplateBoardSeeder(BoardRepository& boards, TileRepository& tiles, UuidGenerator& uuids,
                                         const Clock& clock)
    : boards_(boards), tiles_(tiles), uuids_(uuids), clock_(clock) {}

// GCC 12 destroys temporaries of a co_await expression twice: every awaited task is built in a statement of its
// own first.
QCoro::Task<void> TemplateBoardSeeder::seedKeyboardIfMissing() {
    // The layout is read once, so the tile-count comparison and the writing loop use the same key
    // list.
    const std::vector<KeyboardKey> keys = HebrewKeyboardLayout::keys();
    const QString name = HebrewKeyboardLayout::boardName();
    // Taken before the first await; the token outlives the seeder and reports after each
    // resumption whether the seeder still exists.
    const AliveFlag::Token alive = alive_.token();
    QCoro::Task<BoardList> readingBoards = boards_.getAllBoards();
    const BoardList boards = co_await readingBoards;
    if (!*alive) throw GoneException("the keyboard seeder was closed");
    const auto found = std::find_if(boards.begin(), boards.end(),
                                    [&name](const BoardPtr& b) { return b->isLocked && b->name == name; });
    if (found != boards.end()) {
        const QString foundId = (*found)->id;
        QCoro::Task<TileList> readingTiles = tiles_.getTilesForBoard(foundId);
        const TileList tiles = co_await readingTiles;
        if (!*alive) throw GoneException("the keyboard seeder was closed");
        // As many tiles as keys, or more, keeps the board; with 40 keys, a board holding 39 tiles
        // is deleted and seeded again.
        if (tiles.size() >= keys.size()) co_return;
        // Its tiles stay in the table with the deleted board.
        QCoro::Task<void> deleting = boards_.deleteBoard(foundId);
        co_await deleting;
        if (!*alive) throw GoneException("the keyboard seeder was closed");
    }

    // One clock reading stamps the board and every tile with the same created and updated time.
    const Timestamp now = clock_.now();
    const QString boardId = uuids_.newUuid();
    QCoro::Task<void> creating = boards_.createBoard(keyboardBoard(boardId, now));
    // The board is written before any tile that names its id.
    co_await creating;
    // The loop index becomes each tile's sortOrder, so tiles keep the layout's key order; the
    // alive check at the top of the first pass also covers the board write's await.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!*alive) throw GoneException("the keyboard seeder was closed");
        QCoro::Task<void> writing =
            tiles_.createTile(keyboardTile(keys[i], static_cast<int>(i), boardId, uuids_.newUuid(), now));
        co_await writing;
    }
}

BoardEntity TemplateBoardSeeder::keyboardBoard(const QString& id, const Timestamp& now) {
    return BoardEntity{
        .id = id,
        .name = HebrewKeyboardLayout::boardName(),
        .gridColumns = HebrewKeyboardLayout::columns,
        .gridRows = HebrewKeyboardLayout::rows,
        .backgroundColor = stored_colors::boardBackground,
        .keepBackgroundOnNavigation = false,
        .showReadingLine = true,
        .readingLinePosition = ReadingLinePosition::top,
        .readingLineDisplayMode = ReadingLineDisplayMode::wordOnly,
        .defaultTileShape = TileShape::rounded,
        .defaultTextScale = 1.0,
        .defaultImageScale = 1.0,
        .tileDisplayMode = TileDisplayMode::wordOnly,
        .visibleColumns = 0,
        .corePackColumns = 0,
        .dynamicRowEnabled = false,
        .creationMethod = QStringLiteral("template"),
        .isTemplate = true,
        .isLocked = true,
        .sortOrder = 0,
        .isFolder = false,
        .syncMode = BoardSyncMode::synced,
        .createdAt = now,
        .updatedAt = now,
    };
}

TileEntity TemplateBoardSeeder::keyboardTile(const KeyboardKey& key, int sortOrder, const QString& boardId,
                                             const QString& id, const Timestamp& now) {
    return TileEntity{
        .id = id,
        .boardId = boardId,
        .wordHebrew = key.label,
        .wordCategory = WordCategory::functionWord,
        .imageSource = ImageSource::arasaac,
        .imagePath = QString(),
        .imagePinned = false,
        .source = QStringLiteral("unknown"),
        .soundSource = SoundSource::tts,
        .backgroundColor = key.backgroundColor,
        .tileAction = key.action,
        .textScale = key.textScale.value_or(HebrewKeyboardLayout::letterTextScale),
        .speakOnNavigate = false,
        .isAnchored = false,
        .isCorePack = false,
        .isDynamicRow = false,
        .gridColumn = key.column,
        .gridRow = key.row,
        .gridColumnSpan = key.columnSpan,
        .gridRowSpan = 1,
        .sortOrder = sortOrder,
        .createdAt = now,
        .updatedAt = now,
    };
}

}  // namespace tovaka
