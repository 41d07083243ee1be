/*
 * Declares the user_settings column indices, which follow the schema's 28 columns one for one, and
 * the schema accessor. The settings mapper reads and writes every column through these indices.
 */
#pragma once

#include "data/database/table_schema.h"

namespace tovaka {

// Column positions of the user_settings table, in declaration order.
namespace settings_col {
enum : int {
    id,
    appTheme,
    defaultTtsVoice,
    defaultTtsSpeed,
    defaultGridColumns,
    defaultGridRows,
    userName,
    userGender,
    userDescription,
    readingLineButtonScale,
    preventConsecutiveDuplicates,
    highContrastMode,
    adultMode,
    accessibleImages,
    pictogramSet,
    activeImagePackId,
    preferredImageStyle,
    imagePackConsentsJson,
    tovakaFallbackToArasaac,
    pictogramScale,
    tileSpacingScale,
    appLanguage,
    defaultBoardId,
    categoryColorsJson,
    localOnlyDevice,
    tileStyle,
    createdAt,
    updatedAt,
    count
};
}

// Returns the shared schema instance these indices address.
const TableSchema& userSettingsTable();

}  // namespace tovaka
