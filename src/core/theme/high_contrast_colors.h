#pragma once

#include "core/theme/category_color_set.h"
#include "domain/entities/enums.h"

namespace tovaka {

// The category sets of high-contrast mode: strong backgrounds, never a gradient; user overrides do not apply.
class HighContrastColors {
public:
    static CategoryColorSet forCategory(WordCategory category);
};

}  // namespace tovaka
