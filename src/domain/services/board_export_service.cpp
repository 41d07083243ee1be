/*
 * Builds the export document with nlohmann's ordered_json, so keys come out in the order they are
 * inserted: the root's in the order written here, and each entity's in the order its toJson gives
 * them. Each board and tile is first serialized whole, then stripped of device-local fields or
 * rewritten to portable defaults, and only then placed under the root.
 */
#include "domain/services/board_export_service.h"

#include <stdexcept>
#include <string>

#include "platform/clock.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

Json exportedBoard(const BoardEntity& board) {
    Json json = board.toJson();
    for (const char* key : {"createdAt", "updatedAt", "deletedAt", "sortOrder"}) json.erase(key);
    return json;
}

Json exportedTile(const TileEntity& tile) {
    Json json = tile.toJson();
    // Identity, owning board, times and sort order are dropped, so a tile's place in its board's
    // tiles array is the only order it carries.
    for (const char* key : {"id", "boardId", "createdAt", "updatedAt", "deletedAt", "sortOrder"}) json.erase(key);
    // Assigning existing keys keeps their places. Picture files and recordings stay on this device.
    if (tile.imageSource != ImageSource::arasaac && tile.imageSource != ImageSource::animation) {
        json["imageSource"] = std::string(storedNameView(ImageSource::arasaac));
        json["imagePath"] = "";
    }
    if (tile.soundSource != SoundSource::tts) {
        json["soundSource"] = std::string(storedNameView(SoundSource::tts));
        json["soundPath"] = nullptr;
    }
    return json;
}

}  // namespace

BoardExportService::BoardExportService(const Clock& clock) : clock_(clock) {}

QString BoardExportService::exportToJson(const std::vector<BoardExportItem>& items) const {
    Json boards = Json::array();
    for (const BoardExportItem& item : items) {
        // A null entry throws before any text is produced, even when every earlier item was fine.
        if (!item.board) throw std::invalid_argument("board export: null board");
        Json tiles = Json::array();
        for (const auto& tile : item.tiles) {
            if (!tile) throw std::invalid_argument("board export: null tile");
            if (!tile->deletedAt) tiles.push_back(exportedTile(*tile));
        }
        Json element = Json::object();
        element["board"] = exportedBoard(*item.board);
        element["tiles"] = std::move(tiles);
        boards.push_back(std::move(element));
    }

    Json root = Json::object();
    root["exportVersion"] = 1;
    root["exportedAt"] = clock_.now().toLocal().toIso8601Std();
    root["boards"] = std::move(boards);
    // Whole reals keep their ".0" (1.0, not 1); integers stay integers.
    return QString::fromStdString(root.dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace tovaka
