#pragma once

#include <QtGlobal>

namespace tovaka {

// Uniform corner radii shared by screens.
struct AppBorders {
    static constexpr qreal borderRadiusSm = 8;
    static constexpr qreal borderRadiusMd = 12;
    static constexpr qreal borderRadiusLg = 16;
    static constexpr qreal borderRadiusXl = 20;
};

}  // namespace tovaka
