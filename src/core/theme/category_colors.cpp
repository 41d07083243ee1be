/*
 * Resolves each word category's colour set from a fixed default table, with a per-category
 * override map that wins when present. setOverrides swaps the map and signals only on a real
 * change; forCategory and borderForBackground read overrides before defaults. fromUserOverrides
 * builds such a map from stored hex overrides. Gradients live only in the default table, so an
 * overridden category is drawn without one.
 */
#include "core/theme/category_colors.h"

#include <array>

#include "core/theme/app_colors.h"

namespace tovaka {

namespace {

// One default row; only the first gradientCount entries of gradient are used.
struct DefaultRow {
    WordCategory category;
    QRgb background;
    QRgb border;
    QRgb text;
    std::array<QRgb, 6> gradient;
    int gradientCount;
};

// Table order matters: borderForBackground takes the first match.
constexpr std::array<DefaultRow, 18> defaultRows{{
    {WordCategory::noun, 0xFFFFE0B2, 0xFFFB8C00, 0xFFE65100, {}, 0},
    {WordCategory::verb, 0xFFA5D6A7, 0xFF43A047, 0xFF1B5E20, {}, 0},
    {WordCategory::adjective, 0xFFF48FB1, 0xFFE91E63, 0xFF880E4F, {}, 0},
    {WordCategory::person, 0xFFFFE082, 0xFFF9A825, 0xFF5D4037, {}, 0},
    {WordCategory::emotion, 0xFFF48FB1, 0xFFE91E63, 0xFF880E4F, {}, 0},
    {WordCategory::functionWord, 0xFFF5F5F5, 0xFFBDBDBD, 0xFF424242, {}, 0},
    {WordCategory::folder, 0xFFFFE0B2, 0xFFFF9800, 0xFFE65100, {0xFFFFA726, 0xFFEF6C47}, 2},
    {WordCategory::red, 0xFFFFCDD2, 0xFFE53935, 0xFFB71C1C, {}, 0},
    {WordCategory::orange, 0xFFFFE0B2, 0xFFFB8C00, 0xFFE65100, {}, 0},
    {WordCategory::teal, 0xFFB2DFDB, 0xFF00897B, 0xFF004D40, {}, 0},
    {WordCategory::brown, 0xFFD7CCC8, 0xFF8D6E63, 0xFF3E2723, {}, 0},
    {WordCategory::gray, 0xFFCFD8DC, 0xFF78909C, 0xFF263238, {}, 0},
    {WordCategory::white, 0xFFFFFFFF, 0xFFBDBDBD, 0xFF424242, {}, 0},
    {WordCategory::rainbow,
     0xFFFFE0E0,
     0xFFE040FB,
     0xFF4A148C,
     {0xFFFF8A80, 0xFFFFD180, 0xFFFFF59D, 0xFFA5D6A7, 0xFF81D4FA, 0xFFCE93D8},
     6},
    {WordCategory::sunset, 0xFFFFE0B2, 0xFFFF7043, 0xFFBF360C, {0xFFFFCC80, 0xFFFF8A65, 0xFFEF5350}, 3},
    {WordCategory::ocean, 0xFFB3E5FC, 0xFF0288D1, 0xFF01579B, {0xFFB2EBF2, 0xFF4FC3F7, 0xFF0288D1}, 3},
    {WordCategory::forest, 0xFFC8E6C9, 0xFF388E3C, 0xFF1B5E20, {0xFFA5D6A7, 0xFF66BB6A, 0xFF2E7D32}, 3},
    {WordCategory::candy, 0xFFF8BBD0, 0xFFEC407A, 0xFF880E4F, {0xFFF48FB1, 0xFFCE93D8, 0xFF81D4FA}, 3},
}};

// A gradientCount of 0 leaves gradient empty, so the tile keeps its normal shading; sunset, with
// 3, gets three stops.
CategoryColorSet toSet(const DefaultRow& row) {
    CategoryColorSet set{QColor::fromRgba(row.background), QColor::fromRgba(row.border), QColor::fromRgba(row.text)};
    if (row.gradientCount > 0) {
        QList<QColor> gradient;
        for (int i = 0; i < row.gradientCount; ++i) gradient.append(QColor::fromRgba(row.gradient[i]));
        set.gradient = gradient;
    }
    return set;
}

// Compares 64-bit RGBA values, so alpha must match, and equal colours held in different specs,
// such as HSV and RGB, still count as the same.
bool sameColor(const QColor& a, const QColor& b) { return a.rgba64() == b.rgba64(); }

}  // namespace

CategoryColors::CategoryColors(QObject* parent) : QObject(parent) {}

void CategoryColors::setOverrides(CategoryColorSets overrides) {
    // An equal map returns early, so painters are not told to repaint for nothing.
    if (overrides == overrides_) return;
    overrides_ = std::move(overrides);
    emit overridesChanged();
}

const CategoryColorSets& CategoryColors::overrides() const { return overrides_; }

CategoryColorSet CategoryColors::forCategory(WordCategory category) const {
    // An override replaces the whole default set, gradient included.
    if (const CategoryColorSet* set = overrides_.find(category)) return *set;
    return defaultForCategory(category);
}

CategoryColorSet CategoryColors::defaultForCategory(WordCategory category) {
    for (const DefaultRow& row : defaultRows) {
        if (row.category == category) return toSet(row);
    }
    // A category with no table row gets the row at the index of functionWord's enum value.
    return toSet(defaultRows[static_cast<std::size_t>(WordCategory::functionWord)]);
}

std::optional<QColor> CategoryColors::borderForBackground(const QColor& background) const {
    // #FFE0B2 is the background of noun, folder and orange; with no override using it, noun comes
    // first and its border #FB8C00 wins over folder's #FF9800.
    for (const auto& [category, set] : overrides_) {
        if (sameColor(set.background, background)) return set.border;
    }
    for (const DefaultRow& row : defaultRows) {
        if (sameColor(QColor::fromRgba(row.background), background)) return QColor::fromRgba(row.border);
    }
    return std::nullopt;
}

CategoryColorSets CategoryColors::fromUserOverrides(const CategoryColorOverrides& overrides) {
    CategoryColorSets sets;
    // Each override becomes a set without gradient, added in the overrides' own iteration order.
    for (const auto& [category, override] : overrides)
        sets.set(category, CategoryColorSet{colorFromHex(override.bg), colorFromHex(override.border),
                                            colorFromHex(override.text)});
    return sets;
}

}  // namespace tovaka
