#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <vector>

#include "core/util/alive_flag.h"
#include "data/services/backend_board_importer.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

class AacImageProvider;
class BoardRepository;
class Clock;
class NeutralTextLanguage;
class TileRepository;
class UuidGenerator;
class WordOverrides;

// Creates the board that a photo was read as: one tile per word inside the grid, each with its catalog picture
// and vowel points. Tiles outside the grid (at or beyond its size, or at a negative cell) are left out.
class ImportedBoardWriter {
public:
    // All collaborators must outlive the writer.
    ImportedBoardWriter(BoardRepository& boards, TileRepository& tiles, AacImageProvider& catalog,
                        WordOverrides& overrides, const NeutralTextLanguage& neutral, UuidGenerator& uuids,
                        const Clock& clock);

    // `board` is the new board as the creation screen builds it (name, colours, reading line, template flag,
    // workspace markers); its id, grid, creation method and times are set here, and a blank name takes the
    // imported one. The tiles are written in one transaction after the board; when they fail the board is
    // deleted again and the failure passed on, so a failed import leaves no half-made board. Gives the board's id.
    QCoro::Task<QString> create(ImportedBoard imported, BoardEntity board);

    // The tiles of the new board, as they will be stored (pictures and vowel points not yet looked up).
    static std::vector<TileEntity> tilesOnGrid(const ImportedBoard& imported, const QString& boardId);

private:
    BoardRepository& boards_;
    TileRepository& tiles_;
    AacImageProvider& catalog_;
    WordOverrides& overrides_;
    const NeutralTextLanguage& neutral_;
    UuidGenerator& uuids_;
    const Clock& clock_;
    AliveFlag alive_;
};

}  // namespace tovaka
