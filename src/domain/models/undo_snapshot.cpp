#include "domain/models/undo_snapshot.h"

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"

namespace tovaka {

namespace {

[[noreturn]] void wrongKind(const std::string& what) { throw JsonFormatException("UndoSnapshot: " + what); }

UndoSnapshot read(const nlohmann::ordered_json& j) {
    if (!j.is_object()) wrongKind("the top level is not an object");
    UndoSnapshot s;
    // Presence goes by the member's name alone: a null value is a value of the wrong kind, not an absent one.
    if (auto it = j.find("tiles"); it != j.end()) {
        if (!it->is_array()) wrongKind("\"tiles\" is not an array");
        std::vector<TileEntity> list;
        list.reserve(it->size());
        for (const auto& element : *it) {
            if (!element.is_object()) wrongKind("an element of \"tiles\" is not an object");
            list.push_back(TileEntity::fromJson(element));
        }
        s.tiles = std::move(list);
    }
    if (auto it = j.find("board"); it != j.end()) {
        if (!it->is_object()) wrongKind("\"board\" is not an object");
        s.board = BoardEntity::fromJson(*it);
    }
    if (auto it = j.find("createdBoardIds"); it != j.end()) {
        if (!it->is_array()) wrongKind("\"createdBoardIds\" is not an array");
        QStringList ids;
        for (const auto& element : *it) {
            if (!element.is_string()) wrongKind("an element of \"createdBoardIds\" is not a text");
            ids << QString::fromStdString(element.get<std::string>());
        }
        s.createdBoardIds = std::move(ids);
    }
    return s;
}

}  // namespace

QString UndoSnapshot::toJsonString() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (tiles) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const TileEntity& tile : *tiles) list.push_back(tile.toJson());
        j["tiles"] = std::move(list);
    }
    if (board) j["board"] = board->toJson();
    if (createdBoardIds && !createdBoardIds->isEmpty()) {
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        for (const QString& id : *createdBoardIds) ids.push_back(id.toStdString());
        j["createdBoardIds"] = std::move(ids);
    }
    return QString::fromStdString(j.dump());
}

UndoSnapshot UndoSnapshot::fromJsonString(const QString& text) {
    // A number beyond a double and nesting deeper than any snapshot are refused here, as JsonFormatException.
    const nlohmann::ordered_json j = parseJson(text.toStdString());
    try {
        return read(j);
    } catch (const nlohmann::ordered_json::exception& e) {
        // The entity readers check kinds before they read; should one still meet a value it cannot take, the
        // callers, which handle only the two documented errors, get the documented one.
        wrongKind(e.what());
    }
}

}  // namespace tovaka
