/*
 * Builds the tile colour and gradient palettes lazily, each once on first use, from constant
 * swatch tables and the default category colours, and answers whether a category stands for a
 * gradient. Each accessor returns a reference to a function-local static, so every caller shares
 * one list, built in a thread-safe way by the language's static initialization.
 */
#include "presentation/board_edit/panels/tile_palettes.h"

#include "core/theme/category_colors.h"
#include "core/theme/tile_palette_colors.h"

namespace tovaka {

namespace {

// Turns a fixed swatch array into key/value pairs in array order; reserving N up front means the
// appends never reallocate.
template <std::size_t N>
QList<PaletteColor> toList(const std::array<tile_palette_colors::Swatch, N>& swatches) {
    QList<PaletteColor> list;
    list.reserve(qsizetype(N));
    for (const tile_palette_colors::Swatch& s : swatches) list.append({QString(s.key), QString(s.hex)});
    return list;
}

// The one list both tileGradients and isGradientCategory read, so the picker and the check always
// agree on these five categories and their order.
constexpr WordCategory gradientCategories[] = {WordCategory::rainbow, WordCategory::sunset, WordCategory::ocean,
                                               WordCategory::forest, WordCategory::candy};

}  // namespace

const QList<PaletteColor>& tileBackgroundColors() {
    static const QList<PaletteColor> list = toList(tile_palette_colors::backgrounds);
    return list;
}

const QList<PaletteGradient>& tileGradients() {
    static const QList<PaletteGradient> list = [] {
        QList<PaletteGradient> gradients;
        for (WordCategory category : gradientCategories) {
            // The defaults, not the user's category colours: the swatch shows what choosing it stores.
            const CategoryColorSet set = CategoryColors::defaultForCategory(category);
            // A category whose default set has no gradient still gets an entry, with an empty
            // colour list, so the palette keeps one entry per category.
            gradients.append({category, storedName(category), set.gradient.value_or(QList<QColor>{})});
        }
        return gradients;
    }();
    return list;
}

const QList<PaletteColor>& tileTextColors() {
    static const QList<PaletteColor> list = toList(tile_palette_colors::texts);
    return list;
}

const QList<PaletteColor>& tileBorderColors() {
    static const QList<PaletteColor> list = toList(tile_palette_colors::borders);
    return list;
}

// A linear scan over the five gradient categories.
bool isGradientCategory(WordCategory category) {
    for (WordCategory c : gradientCategories)
        if (c == category) return true;
    return false;
}

}  // namespace tovaka
