#pragma once

#include <QString>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "domain/entities/enums.h"

namespace tovaka {

enum class BoardEditActionType {
    createTile,
    deleteTile,
    updateTile,
    moveTile,
    updateBoard,
    createBoard,
    organizeBoard
};

// JSON form: the value's name; text form (enumDebugText): "BoardEditActionType.createTile".
template <>
struct EnumNames<BoardEditActionType> {
    static constexpr std::string_view typeName = "BoardEditActionType";
    static constexpr std::array<std::string_view, 7> values{"createTile",  "deleteTile",  "updateTile",   "moveTile",
                                                            "updateBoard", "createBoard", "organizeBoard"};
};

// A member of the wrong JSON kind in an edit action. Deliberately not a JsonFormatException: a reader that
// skips actions of an unknown type must not also swallow malformed ones.
class BoardEditActionTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One step of an AI edit of a board, as the backend proposes it. Enum-like members (category, shape, action,
// image source, reading-line and display modes) stay texts here; whoever applies the step interprets them.
// An immutable value; every field but the type is optional and absent unless set.
struct BoardEditAction {
    BoardEditActionType type = BoardEditActionType::organizeBoard;
    std::optional<QString> tileId{};
    std::optional<QString> wordHebrew{};
    std::optional<QString> wordCategory{};
    std::optional<QString> backgroundColor{};
    std::optional<QString> textColor{};
    std::optional<QString> borderColor{};
    std::optional<double> borderWidth{};
    std::optional<QString> tileShape{};
    std::optional<QString> tileAction{};
    std::optional<QString> navigationBoardId{};
    std::optional<QString> imagePath{};
    std::optional<QString> imageSource{};
    std::optional<QString> imageWord{};
    std::optional<double> textScale{};
    std::optional<double> imageScale{};
    std::optional<bool> isAnchored{};
    std::optional<int> gridColumn{};
    std::optional<int> gridRow{};
    std::optional<int> gridColumnSpan{};
    std::optional<int> gridRowSpan{};
    std::optional<QString> targetBoardId{};
    std::optional<QString> boardId{};
    std::optional<QString> boardName{};
    std::optional<int> gridColumns{};
    std::optional<int> gridRows{};
    std::optional<QString> boardBackgroundColor{};
    std::optional<bool> showReadingLine{};
    std::optional<QString> readingLinePosition{};
    std::optional<QString> readingLineDisplayMode{};
    std::optional<QString> defaultTileShape{};
    std::optional<int> visibleColumns{};
    std::optional<double> defaultTextScale{};
    std::optional<double> defaultImageScale{};
    std::optional<QString> tileDisplayMode{};

    // Strict reading. An unknown or missing "type" (names compared exactly) throws JsonFormatException
    // "Unknown action type: <value>"; a member of the wrong kind throws BoardEditActionTypeError (integers
    // must be written without fraction or exponent, and fit an int). Null members are absent; unknown members
    // are ignored.
    static BoardEditAction fromJson(const nlohmann::ordered_json& json);
    // "type" first, then the set fields only, never nulls.
    nlohmann::ordered_json toJson() const;
    // "BoardEditAction(<type>, tileId: <tileId>, word: <wordHebrew>)", absent values as "null".
    QString toString() const;
};

}  // namespace tovaka
