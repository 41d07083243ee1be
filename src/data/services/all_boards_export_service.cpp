/*
 * Collects the boards to export, reads each board's tiles one after another, converts them with
 * BoardExportService, and writes the text through QSaveFile into the configured folder. An alive
 * token taken at the start is checked after every await. If the service is gone, the export stops
 * with GoneException before it touches services_ again.
 */
#include "data/services/all_boards_export_service.h"

#include <QDir>
#include <QSaveFile>
#include <stdexcept>

#include "domain/repositories/tile_repository.h"
#include "domain/services/board_export_service.h"
#include "domain/services/tovaka_pack_seeder.h"
#include "platform/clock.h"

namespace tovaka {

AllBoardsExportService::AllBoardsExportService(AllBoardsExportServices services) : services_(std::move(services)) {}

QCoro::Task<BoardList> AllBoardsExportService::boardsToExport(std::optional<QString> accountId) {
    auto reading = services_.boards.getAllBoards();
    const BoardList all = co_await reading;
    BoardList kept;
    for (const BoardPtr& board : all) {
        if (board->isLocked || isBuiltinPackBoard(*board)) continue;
        // A board with no account id is kept for any account, and with no account given every
        // board passes this filter.
        if (accountId && board->accountUserId && *board->accountUserId != *accountId) continue;
        kept.push_back(board);
    }
    co_return kept;
}

QCoro::Task<QString> AllBoardsExportService::writeExport(std::optional<QString> accountId) {
    const AliveFlag::Token alive = alive_.token();
    auto choosing = boardsToExport(accountId);
    const BoardList boards = co_await choosing;
    // The service may have been destroyed while waiting, so nothing past this check may run
    // without it.
    if (!*alive) throw GoneException("the export was closed");
    std::vector<BoardExportItem> items;
    items.reserve(boards.size());
    for (const BoardPtr& board : boards) {
        auto reading = services_.tiles.getTilesForBoard(board->id);
        TileList tiles = co_await reading;
        if (!*alive) throw GoneException("the export was closed");
        items.push_back(BoardExportItem{board, std::move(tiles)});
    }
    const QString text = BoardExportService(services_.clock).exportToJson(items);

    // The name is unique only per millisecond; two exports in the same millisecond give the same
    // path.
    const QString name = QStringLiteral("tovaka_export_%1.json").arg(services_.clock.now().millisecondsSinceEpoch());
    const QString path = QDir(services_.folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
    file.write(text.toUtf8());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves no partial file at the path.
    if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
    co_return path;
}

}  // namespace tovaka
