/*
 * Converts a BoardEditAction to and from JSON. fromJson first requires an object and a known
 * "type", then fills each field through the read overload that matches the field's optional type.
 * A member that is absent or null leaves its field empty, and a member of the wrong JSON kind
 * throws BoardEditActionTypeError through wrongKind. toJson does the reverse with the write
 * overloads, so an empty field produces no key and a read-back gives the same set of fields.
 */
#include "domain/models/board_edit_action.h"

#include <limits>
#include <string>

#include "core/util/json_format_exception.h"
#include "core/util/json_text_form.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// Builds the message from the key and the expected kind. For example, key "gridRow" with "an
// integer" gives: BoardEditAction member "gridRow": expected an integer.
[[noreturn]] void wrongKind(const char* key, const char* expected) {
    throw BoardEditActionTypeError(std::string("BoardEditAction member \"") + key + "\": expected " + expected);
}

// The member's value when present and not null.
const Json* member(const Json& json, const char* key) {
    const auto it = json.find(key);
    // Returning nullptr for a null value is what lets every read overload treat null like an
    // absent key: the field stays empty and wrongKind is never reached.
    if (it == json.end() || it->is_null()) return nullptr;
    return &*it;
}

// The kind is checked before get_ref, which would otherwise throw nlohmann's own exception rather
// than the documented BoardEditActionTypeError.
void read(const Json& json, const char* key, std::optional<QString>& out) {
    const Json* v = member(json, key);
    if (!v) return;
    if (!v->is_string()) wrongKind(key, "text");
    out = QString::fromStdString(v->get_ref<const std::string&>());
}

void read(const Json& json, const char* key, std::optional<double>& out) {
    const Json* v = member(json, key);
    if (!v) return;
    // is_number accepts integer forms as well as floats, so a "textScale" of 2 is read as 2.0.
    if (!v->is_number()) wrongKind(key, "a number");
    out = v->get<double>();
}

void read(const Json& json, const char* key, std::optional<int>& out) {
    const Json* v = member(json, key);
    if (!v) return;
    // nlohmann stores a non-negative integer literal as unsigned, so 7 is read here and fits. A
    // value of 3000000000 is above the int maximum of 2147483647 and is refused as "an integer in
    // range".
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) wrongKind(key, "an integer in range");
        out = static_cast<int>(n);
        return;
    }
    // Only negative integers reach this point as signed values. Floats such as 2.0 or 1e3 are not
    // integers to nlohmann and are refused here.
    if (!v->is_number_integer()) wrongKind(key, "an integer");
    const auto n = v->get<std::int64_t>();
    // This range test is applied to the 64-bit value before the narrowing cast, so -3000000000
    // throws instead of wrapping around.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        wrongKind(key, "an integer in range");
    out = static_cast<int>(n);
}

void read(const Json& json, const char* key, std::optional<bool>& out) {
    const Json* v = member(json, key);
    if (!v) return;
    if (!v->is_boolean()) wrongKind(key, "a boolean");
    out = v->get<bool>();
}

// This non-template overload is chosen for QString fields and writes the text as a UTF-8
// std::string.
void write(Json& json, const char* key, const std::optional<QString>& v) {
    if (v) json[key] = v->toStdString();
}

// Used for the double, int and bool fields, whose values go into the JSON unchanged.
template <typename T>
void write(Json& json, const char* key, const std::optional<T>& v) {
    if (v) json[key] = *v;
}

}  // namespace

BoardEditAction BoardEditAction::fromJson(const Json& json) {
    if (!json.is_object()) throw BoardEditActionTypeError("BoardEditAction: expected a JSON object");
    const auto typeIt = json.find("type");
    std::optional<BoardEditActionType> type;
    // A "type" that is present but not text leaves `type` empty, so it takes the same unknown-type
    // path as a missing one.
    if (typeIt != json.end() && typeIt->is_string())
        type = enumFromName<BoardEditActionType>(QString::fromStdString(typeIt->get_ref<const std::string&>()));
    if (!type) {
        // A missing key is shown as "null", giving "Unknown action type: null". A present value,
        // including a JSON null or a number, is shown in its JSON text form.
        const QString shown = typeIt == json.end() ? QStringLiteral("null") : jsonTextForm(*typeIt);
        throw JsonFormatException("Unknown action type: " + shown.toStdString());
    }

    // Every field starts empty, and the type's default is overwritten on the next line. Unknown
    // members of the input are never looked at.
    BoardEditAction a;
    a.type = *type;
    read(json, "tileId", a.tileId);
    read(json, "wordHebrew", a.wordHebrew);
    read(json, "wordCategory", a.wordCategory);
    read(json, "backgroundColor", a.backgroundColor);
    read(json, "textColor", a.textColor);
    read(json, "borderColor", a.borderColor);
    read(json, "borderWidth", a.borderWidth);
    read(json, "tileShape", a.tileShape);
    read(json, "tileAction", a.tileAction);
    read(json, "navigationBoardId", a.navigationBoardId);
    read(json, "imagePath", a.imagePath);
    read(json, "imageSource", a.imageSource);
    read(json, "imageWord", a.imageWord);
    read(json, "textScale", a.textScale);
    read(json, "imageScale", a.imageScale);
    read(json, "isAnchored", a.isAnchored);
    read(json, "gridColumn", a.gridColumn);
    read(json, "gridRow", a.gridRow);
    read(json, "gridColumnSpan", a.gridColumnSpan);
    read(json, "gridRowSpan", a.gridRowSpan);
    read(json, "targetBoardId", a.targetBoardId);
    read(json, "boardId", a.boardId);
    read(json, "boardName", a.boardName);
    read(json, "gridColumns", a.gridColumns);
    read(json, "gridRows", a.gridRows);
    read(json, "boardBackgroundColor", a.boardBackgroundColor);
    read(json, "showReadingLine", a.showReadingLine);
    read(json, "readingLinePosition", a.readingLinePosition);
    read(json, "readingLineDisplayMode", a.readingLineDisplayMode);
    read(json, "defaultTileShape", a.defaultTileShape);
    read(json, "visibleColumns", a.visibleColumns);
    read(json, "defaultTextScale", a.defaultTextScale);
    read(json, "defaultImageScale", a.defaultImageScale);
    read(json, "tileDisplayMode", a.tileDisplayMode);
    return a;
}

Json BoardEditAction::toJson() const {
    Json j = Json::object();
    // Written first so that it leads the output: ordered_json keeps keys in insertion order, and
    // the fields follow in the order of the write calls below.
    j["type"] = std::string(storedNameView(type));
    write(j, "tileId", tileId);
    write(j, "wordHebrew", wordHebrew);
    write(j, "wordCategory", wordCategory);
    write(j, "backgroundColor", backgroundColor);
    write(j, "textColor", textColor);
    write(j, "borderColor", borderColor);
    write(j, "borderWidth", borderWidth);
    write(j, "tileShape", tileShape);
    write(j, "tileAction", tileAction);
    write(j, "navigationBoardId", navigationBoardId);
    write(j, "targetBoardId", targetBoardId);
    write(j, "imagePath", imagePath);
    write(j, "imageSource", imageSource);
    write(j, "imageWord", imageWord);
    write(j, "textScale", textScale);
    write(j, "imageScale", imageScale);
    write(j, "isAnchored", isAnchored);
    write(j, "gridColumn", gridColumn);
    write(j, "gridRow", gridRow);
    write(j, "gridColumnSpan", gridColumnSpan);
    write(j, "gridRowSpan", gridRowSpan);
    write(j, "boardId", boardId);
    write(j, "boardName", boardName);
    write(j, "gridColumns", gridColumns);
    write(j, "gridRows", gridRows);
    write(j, "boardBackgroundColor", boardBackgroundColor);
    write(j, "showReadingLine", showReadingLine);
    write(j, "readingLinePosition", readingLinePosition);
    write(j, "readingLineDisplayMode", readingLineDisplayMode);
    write(j, "defaultTileShape", defaultTileShape);
    write(j, "visibleColumns", visibleColumns);
    write(j, "defaultTextScale", defaultTextScale);
    write(j, "defaultImageScale", defaultImageScale);
    write(j, "tileDisplayMode", tileDisplayMode);
    return j;
}

QString BoardEditAction::toString() const {
    // A single "null" text stands in for both an absent tileId and an absent wordHebrew in the arg
    // call.
    const QString null = QStringLiteral("null");
    return QStringLiteral("BoardEditAction(%1, tileId: %2, word: %3)")
        .arg(storedName(type), tileId.value_or(null), wordHebrew.value_or(null));
}

}  // namespace tovaka
