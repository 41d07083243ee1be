#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"

namespace tovaka {

// One key of a built-in keyboard board.
struct KeyboardKey {
    QString label;
    TileAction action = TileAction::addLetter;
    int column = 0;
    int row = 0;
    int columnSpan = 1;
    std::optional<QString> backgroundColor{};  // absent: the category colour
    std::optional<double> textScale{};         // absent: the keyboard's letter size
};

// The locked Hebrew keyboard board. Column 0 is the first grid column; the Hebrew text makes the player lay the
// grid out right to left, so each row reads like a standard Hebrew keyboard.
struct HebrewKeyboardLayout {
    static constexpr int columns = 10;
    static constexpr int rows = 4;
    // Its name together with the locked flag is how the keyboard board is recognised.
    static QString boardName();
    // The space key's label.
    static QString spaceLabel();
    // Letter keys carry this text scale unless the key has its own.
    static constexpr double letterTextScale = 1.7;
    // The 28 keys in their sort order: row 0, row 1, row 2, then the space key.
    static std::vector<KeyboardKey> keys();
};

}  // namespace tovaka
