#pragma once

#include <QColor>
#include <array>

namespace tovaka {

// The colours a folder or a board's frame can take in a collection, in the order they are offered. Stored as
// "#RRGGBB" (upper case) in the board's folderColor or cardBorderColor.
enum class CollectionColor { green, blue, turquoise, orange, pink, red, brown, charcoal };

struct CollectionColorValue {
    CollectionColor name;
    QRgb rgb;
};

inline constexpr std::array<CollectionColorValue, 8> kCollectionColors{{
    {CollectionColor::green, 0xFF5A9A5A},
    {CollectionColor::blue, 0xFF1E88E5},
    {CollectionColor::turquoise, 0xFF00897B},
    {CollectionColor::orange, 0xFFFB8C00},
    {CollectionColor::pink, 0xFFE91E63},
    {CollectionColor::red, 0xFFE53935},
    {CollectionColor::brown, 0xFF8D6E63},
    {CollectionColor::charcoal, 0xFF2D3436},
}};

// A new folder's colour unless the user picks another.
inline constexpr QRgb kDefaultFolderColor = 0xFF5A9A5A;

}  // namespace tovaka
