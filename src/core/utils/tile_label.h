#pragma once

#include <QString>

namespace tovaka {

// The label text of a tile's word, shared by every view that prints a tile (board grid, previews, PDF).
// Counts UTF-16 code units, so a vowel point counts as a character. A word longer than 30 is cut to 30; a result
// of 10 or fewer is unchanged; otherwise a space met when the current line already holds 10 or more characters
// becomes a line break. Never fails.
QString formatTileLabel(const QString& word);

}  // namespace tovaka
