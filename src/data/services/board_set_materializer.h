#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/util/alive_flag.h"
#include "data/services/backend_board_generator.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

class AacImageProvider;
class AnimatedTileMatcher;
class BoardRepository;
class Clock;
class TileRepository;
class TovakaIdMap;
class UuidGenerator;
class WordOverrides;

// What one generated set is saved as.
struct MaterializeRequest {
    GeneratedBoardSet set;
    // Ids of the user's boards that were offered to the backend as link targets: a link to any other id is
    // dropped, since the backend may name boards that do not exist or belong to someone else.
    QSet<QString> linkableBoardIds;
    // Finds an animated clip for a word tile; null when animated tiles were not asked for.
    const AnimatedTileMatcher* clipMatcher = nullptr;
    // Applied to each new board before it is saved (workspace markers).
    std::function<BoardEntity(BoardEntity)> prepareBoard;
    QString backgroundColor;
    // Core columns of the main board: 0 or 1, less than the grid columns.
    int coreColumns = 0;
    int gridColumns = 6;
    int gridRows = 5;
    // Asked before each board; a board whose row was saved is always finished first.
    std::function<bool()> isCancelled;
    // Stored on the main board only.
    bool isTemplate = false;
    AppLanguage language = AppLanguage::he;
    // The name the user typed; blank leaves the main board the backend's name.
    QString mainBoardName;
    // Told right after each board row is saved, in creation order.
    std::function<void(const QString&)> onBoardSaved;
    // The stored photo, when it is to become a tile of the main board.
    std::optional<QString> photoPath;
    ReadingLineDisplayMode readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord;
    ReadingLinePosition readingLinePosition = ReadingLinePosition::top;
    bool showReadingLine = true;
};

// Turns a generated set into boards and tiles: the main board's core words and photo tile, a back tile on every
// other board, the words (with catalog pictures, vowel points and animated clips), the links between the boards,
// and the organizer's layout. A board never holds two tiles in one cell: words and links share the cells that
// the photo, back and core tiles leave, links that find none are left out (and logged), and links never take
// more than half of those cells from the words. Each board's tiles are written in one transaction; a failure ends
// the run with the boards saved so far left for the caller to remove (it has been told every id through
// onBoardSaved).
class BoardSetMaterializer {
public:
    // All collaborators must outlive the materializer.
    BoardSetMaterializer(BoardRepository& boards, TileRepository& tiles, AacImageProvider& catalog,
                         WordOverrides& overrides, TovakaIdMap& idMap, UuidGenerator& uuids, const Clock& clock);

    // The ids of the boards created, in creation order (ascending plan index).
    QCoro::Task<QStringList> materialize(MaterializeRequest request);

    // The fixed words of a main board in the board's language, in placement order.
    static std::vector<std::pair<QString, WordCategory>> coreWordsFor(AppLanguage language);
    // The number of core words on the main board: the rows left in the core column, at most 6.
    static int corePackCountFor(int coreColumns, int gridRows, bool withPhoto);
    static QStringList mainBoardCoreWords(int coreColumns, int gridRows, bool withPhoto, AppLanguage language);
    // Cells of the main board taken before any generated word: core words and the 2 x 2 photo tile.
    static int mainBoardReservedCells(int coreColumns, int gridRows, bool withPhoto);
    // The photo becomes a tile only where a 2 x 2 tile fits.
    static bool photoTileFits(int gridColumns, int gridRows) { return gridColumns >= 2 && gridRows >= 2; }

private:
    struct ResolvedLink {
        QString word;
        QString targetBoardId;
        bool returnAfterSelect = false;
    };

    QCoro::Task<TileEntity> pictureTile(TileEntity tile, QString lookupWord, QString category, QString language,
                                        bool withNikud);

    BoardRepository& boards_;
    TileRepository& tiles_;
    AacImageProvider& catalog_;
    WordOverrides& overrides_;
    TovakaIdMap& idMap_;
    UuidGenerator& uuids_;
    const Clock& clock_;
    AliveFlag alive_;
};

}  // namespace tovaka
