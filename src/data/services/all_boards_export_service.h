#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/util/alive_flag.h"
#include "domain/repositories/board_repository.h"

namespace tovaka {

class Clock;
class TileRepository;

struct AllBoardsExportServices {
    BoardRepository& boards;
    TileRepository& tiles;
    const Clock& clock;
    // Where the export file is written (the platform's temporary folder).
    QString folder;
};

// The developer tool that exports every board of the account to one file in the export service's format.
class AllBoardsExportService {
public:
    explicit AllBoardsExportService(AllBoardsExportServices services);

    // The own live boards that belong to the account (its own and those of no account; without an account,
    // every board), highest order first, without locked boards and built-in pack boards; templates and
    // folders stay in. Another account that used this device keeps its boards out of the file.
    QCoro::Task<BoardList> boardsToExport(std::optional<QString> accountId);

    // Writes those boards with their live tiles, UTF-8, to "tovaka_export_<milliseconds>.json" in the folder
    // and gives the file's path. Throws when reading, converting or writing fails.
    QCoro::Task<QString> writeExport(std::optional<QString> accountId);

private:
    AllBoardsExportServices services_;
    AliveFlag alive_;
};

}  // namespace tovaka
