/*
 * Looks up a word category's high-contrast colours in a fixed table and turns the matching row
 * into a CategoryColorSet. forCategory uses the functionWord row for any category the table lacks.
 */
#include "core/theme/high_contrast_colors.h"

#include <array>

namespace tovaka {

namespace {

// One table row: the background, border and text of one category, turned into QColor only when
// asked for.
struct HighContrastRow {
    WordCategory category;
    QRgb background;
    QRgb border;
    QRgb text;
};

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;

// Several categories share one look; for example noun, folder, orange and sunset all get the same
// orange fill.
constexpr std::array<HighContrastRow, 18> highContrastRows{{
    {WordCategory::noun, 0xFFFF6D00, 0xFFFFD180, black},
    {WordCategory::folder, 0xFFFF6D00, 0xFFFFD180, black},
    {WordCategory::orange, 0xFFFF6D00, 0xFFFFD180, black},
    {WordCategory::sunset, 0xFFFF6D00, 0xFFFFD180, black},
    {WordCategory::verb, 0xFF00C853, 0xFFB9F6CA, black},
    {WordCategory::forest, 0xFF00C853, 0xFFB9F6CA, black},
    {WordCategory::adjective, 0xFFC2185B, 0xFFFF80AB, white},
    {WordCategory::emotion, 0xFFC2185B, 0xFFFF80AB, white},
    {WordCategory::rainbow, 0xFFC2185B, 0xFFFF80AB, white},
    {WordCategory::candy, 0xFFC2185B, 0xFFFF80AB, white},
    {WordCategory::person, 0xFFFFD600, 0xFFFFFF8D, black},
    {WordCategory::functionWord, 0xFF546E7A, 0xFFB0BEC5, white},
    {WordCategory::gray, 0xFF546E7A, 0xFFB0BEC5, white},
    {WordCategory::red, 0xFFD50000, 0xFFFF8A80, white},
    {WordCategory::teal, 0xFF00796B, 0xFF80CBC4, white},
    {WordCategory::brown, 0xFF795548, 0xFFBCAAA4, white},
    {WordCategory::white, 0xFFFAFAFA, white, black},
    {WordCategory::ocean, 0xFF1565C0, 0xFF82B1FF, white},
}};

// Linear scan that returns the first matching row, a pointer into the static table, or nullptr
// when none matches.
const HighContrastRow* rowFor(WordCategory category) {
    for (const HighContrastRow& row : highContrastRows) {
        if (row.category == category) return &row;
    }
    return nullptr;
}

}  // namespace

CategoryColorSet HighContrastColors::forCategory(WordCategory category) {
    const HighContrastRow* row = rowFor(category);
    // A category missing from the table gets the grey functionWord set; that row exists, so row is
    // never null below.
    if (!row) row = rowFor(WordCategory::functionWord);
    return {QColor::fromRgba(row->background), QColor::fromRgba(row->border), QColor::fromRgba(row->text)};
}

}  // namespace tovaka
