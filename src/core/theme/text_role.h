#pragma once

namespace tovaka {

// The type scale's text roles (sizes and weights in AppTheme::font).
enum class TextRole {
    displayLarge,
    headlineMedium,
    titleLarge,
    titleMedium,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge
};

}  // namespace tovaka
