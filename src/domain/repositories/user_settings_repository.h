#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/user_settings.h"
#include "domain/repositories/watched.h"

namespace tovaka {

// The one settings record of this database. Reads create it with defaults when it does not exist yet.
// Database errors reach the caller unchanged.
class UserSettingsRepository {
public:
    virtual ~UserSettingsRepository() = default;

    virtual QCoro::Task<UserSettings> getSettings() = 0;
    // The record, created with defaults when missing, and again after every change.
    virtual Watched<UserSettings> watchSettings() = 0;
    // Saves the whole record with updatedAt set to now: last writer wins.
    virtual QCoro::Task<> updateSettings(UserSettings settings) = 0;
    // Changes only the given fields of the stored record (created with defaults when missing) and stamps
    // updatedAt, in one step: a field that another write changed in the meantime keeps that write's value.
    // Screens whose controls each own a field write through this, never a whole record from an older copy.
    // Gives the record as stored.
    virtual QCoro::Task<UserSettings> patchSettings(UserSettings::Changes changes) = 0;
};

}  // namespace tovaka
