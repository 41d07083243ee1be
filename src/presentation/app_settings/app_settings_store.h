#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/entities/user_settings.h"

namespace tovaka {

class AnalyticsService;
class AuthService;
class UserSettingsRepository;

// The settings screen's writes. Each changes only its own fields of the latest stored record, so writes that
// overlap, or that start from a record the screen showed a moment ago, never undo one another. None of them
// touches a view: they may run after the screen is gone.

// Stores the fields; a failure is logged, not thrown.
QCoro::Task<> storeSettingChanges(UserSettingsRepository* repository, UserSettings::Changes changes);

struct ProfileWriteServices {
    UserSettingsRepository* repository = nullptr;
    AnalyticsService* analytics = nullptr;  // optional
    AuthService* auth = nullptr;            // optional: signed out without it
};

// Stores the trimmed name and description, reports which of the two changed against `shown`, and identifies the
// signed-in user with the new profile. A failure is logged, not thrown.
QCoro::Task<> storeProfile(ProfileWriteServices services, UserSettings shown, QString name, QString description);

// Stores the gender at once, reports it when it changed, and identifies the signed-in user. A failure is logged.
QCoro::Task<> storeGender(ProfileWriteServices services, UserGender gender);

}  // namespace tovaka
