#pragma once

#include "data/database/table_schema.h"
#include "domain/entities/user_settings.h"

namespace tovaka {

// A user_settings row to the settings record. Reading never fails on stored values: unreadable JSON gives
// empty maps, unknown names give the defaults, and the tile spacing is brought into 0 to 6.
struct UserSettingsDataMapper {
    static UserSettings toEntity(const Row& row);
};

// The settings record to a full user_settings row (all 28 columns). Nothing is clamped on write.
struct UserSettingsEntityMapper {
    static RowValues toCompanion(const UserSettings& settings);
};

}  // namespace tovaka
