#include "data/services/backend_board_importer.h"

#include <algorithm>

#include "data/services/backend_board_generator.h"
#include "data/services/tovaka_api_client.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxImportColumns = 16;
constexpr int kMaxImportRows = 8;

// A number member truncated to an integer; the fallback when absent or null. Any other type is a malformed
// reply and ends the import as an unexpected failure.
int intMember(const Json& object, const char* key, int fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    return int(it->get<double>());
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
    if (board.name.isEmpty()) board.name = defaultName();
    const auto tiles = reply.find("tiles");
    if (tiles != reply.end() && !tiles->is_null()) {
        if (!tiles->is_array()) throw std::runtime_error("tiles is not an array");
        for (const Json& element : *tiles) {
            if (!element.is_object()) continue;
            const QString word = importedText(element, "wordHebrew").trimmed();
            if (word.isEmpty()) continue;
            ImportedTile tile;
            tile.wordHebrew = word;
            const QString category = importedText(element, "category");
            tile.category = parseWordCategory(category.isEmpty() ? std::nullopt : std::optional(category));
            tile.gridColumn = intMember(element, "gridColumn", 0);
            tile.gridRow = intMember(element, "gridRow", 0);
            tile.gridColumnSpan = std::clamp(intMember(element, "gridColumnSpan", 1), 1, kMaxImportColumns);
            tile.gridRowSpan = std::clamp(intMember(element, "gridRowSpan", 1), 1, kMaxImportRows);
            board.tiles.push_back(tile);
        }
    }
    if (board.tiles.empty()) throw BoardImportException(noBoardMessage(), false, false, std::nullopt);
    int columns = std::max(1, intMember(reply, "gridColumns", 0));
    int rows = std::max(1, intMember(reply, "gridRows", 0));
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
                               mapped.quotaResetsAt());
}

}  // namespace tovaka
