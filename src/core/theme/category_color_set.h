#pragma once

#include <QColor>
#include <QList>
#include <optional>

namespace tovaka {

// The colours of one word category. A gradient, when present, replaces the tile background's normal two-colour
// shading from top to bottom.
struct CategoryColorSet {
    QColor background;
    QColor border;
    QColor text;
    std::optional<QList<QColor>> gradient{};

    bool operator==(const CategoryColorSet&) const = default;
};

}  // namespace tovaka
