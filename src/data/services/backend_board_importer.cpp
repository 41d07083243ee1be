#include "data/services/backend_board_importer.h"

#include <algorithm>

#include "core/util/json_number.h"
#include "data/services/backend_board_generator.h"
#include "data/services/reply_limits.h"
#include "data/services/tovaka_api_client.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxImportColumns = 16;
constexpr int kMaxImportRows = 8;
// A cell is kept as the reply gives it, however far off the grid, but within this distance of it: a tile that
// far out is dropped by the import screen either way, and cell plus span can never overflow.
constexpr int kFarCell = 1 << 20;

// A number member truncated to an integer and kept between `low` and `high`; the fallback when absent or null.
// Any other type is a malformed reply and ends the import as an unexpected failure.
int intMember(const Json& object, const char* key, int fallback, int low, int high) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    return clampedInt(*it, low, high);
}

QString importedText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

ImportedBoard BackendBoardImporter::parseReply(const Json& reply) {
    ImportedBoard board;
    board.name = importedText(reply, "boardName").trimmed();
    checkNameLength(board.name);
    if (board.name.isEmpty()) board.name = defaultName();
    const auto tiles = reply.find("tiles");
    if (tiles != reply.end() && !tiles->is_null()) {
        if (!tiles->is_array()) throw std::runtime_error("tiles is not an array");
        if (tiles->size() > std::size_t(reply_limits::kMaxImportedTiles))
            throw ReplyLimitException(ReplyLimit::importedTiles);
        for (const Json& element : *tiles) {
            if (!element.is_object()) continue;
            const QString word = importedText(element, "wordHebrew").trimmed();
            if (word.isEmpty()) continue;
            checkWordLength(word);
            ImportedTile tile;
            tile.wordHebrew = word;
            const QString category = importedText(element, "category");
            tile.category = parseWordCategory(category.isEmpty() ? std::nullopt : std::optional(category));
            tile.gridColumn = intMember(element, "gridColumn", 0, -kFarCell, kFarCell);
            tile.gridRow = intMember(element, "gridRow", 0, -kFarCell, kFarCell);
            tile.gridColumnSpan = intMember(element, "gridColumnSpan", 1, 1, kMaxImportColumns);
            tile.gridRowSpan = intMember(element, "gridRowSpan", 1, 1, kMaxImportRows);
            board.tiles.push_back(tile);
        }
    }
    if (board.tiles.empty()) throw BoardImportException(noBoardMessage(), false, false, std::nullopt);
    // Every value below is already bounded: the grid is worked out without any sum that could overflow.
    int columns = std::max(1, intMember(reply, "gridColumns", 0, 0, kMaxImportColumns));
    int rows = std::max(1, intMember(reply, "gridRows", 0, 0, kMaxImportRows));
    for (const ImportedTile& tile : board.tiles) {
        columns = std::max(columns, tile.gridColumn + tile.gridColumnSpan);
        rows = std::max(rows, tile.gridRow + tile.gridRowSpan);
    }
    board.gridColumns = std::clamp(columns, 1, kMaxImportColumns);
    board.gridRows = std::clamp(rows, 1, kMaxImportRows);
    return board;
}

QCoro::Task<ImportedBoard> BackendBoardImporter::importBoard(QString imageBase64, QString imageMediaType) {
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> request = api_.importBoard(imageBase64, imageMediaType);
        const Json reply = co_await request;
        ImportedBoard board = parseReply(reply);
        co_return board;
    } catch (const BoardImportException&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    const BoardGenerationException mapped = BoardGenerationException::fromFailure(failure, "[BackendBoardImporter]");
    throw BoardImportException(mapped.message(), mapped.isTransient(), mapped.isQuotaExhausted(),
                               mapped.quotaResetsAt(), mapped.replyLimit());
}

}  // namespace tovaka
