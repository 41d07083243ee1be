#pragma once

#include <QColor>

namespace tovaka {

// The final colours one tile is drawn with.
struct ResolvedTileColors {
    QColor background;
    QColor text;
    QColor border;

    bool operator==(const ResolvedTileColors&) const = default;
};

}  // namespace tovaka
