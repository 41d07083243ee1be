#pragma once

#include <QList>

#include "core/theme/app_palette.h"
#include "core/theme/shadow_spec.h"

namespace tovaka {

class AiCreateStyle {
public:
    // The glow around the AI create button when it is ready: none in high contrast.
    static QList<ShadowSpec> readyGlow(const AppPalette& palette);
};

}  // namespace tovaka
