/*
 * Writes settings changes, profile texts and gender to the repository as coroutines, logging any
 * failure instead of passing it on. The profile and gender writers compare the new values with an
 * earlier record to report which profile fields changed. After a successful write, they also name
 * the signed-in user to analytics using the record the write returned.
 */
#include "presentation/app_settings/app_settings_store.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/analytics_service.h"
#include "data/services/auth_service.h"
#include "domain/repositories/user_settings_repository.h"

namespace tovaka {

namespace {

// Names the profile to analytics; only with a signed-in user that has an id.
void identify(const ProfileWriteServices& services, const UserSettings& stored) {
    if (!services.analytics || !services.auth) return;
    const std::optional<AuthSession>& session = services.auth->session();
    // Nothing is sent without a session or when the session has no user id.
    if (!session || !session->userId()) return;
    services.analytics->identify(session->email(), storedName(stored.userGender), stored.userName.value_or(QString()));
}

}  // namespace

// Every exception is swallowed here, so a caller awaiting this task never sees a failure, only the
// log line.
QCoro::Task<> storeSettingChanges(UserSettingsRepository* repository, UserSettings::Changes changes) {
    try {
        auto patching = repository->patchSettings(std::move(changes));
        co_await patching;
    } catch (...) {
        // Only the failure's text: a settings record holds no secrets, but its values do not belong in logs.
        qCWarning(lcSettings) << "A setting was not saved:" << describeError(std::current_exception());
    }
}

QCoro::Task<> storeProfile(ProfileWriteServices services, UserSettings shown, QString name, QString description) {
    try {
        auto patching = services.repository->patchSettings({.userName = name, .userDescription = description});
        const UserSettings stored = co_await patching;
        if (services.analytics) {
            // A missing name or description compares as an empty one, so clearing a field that was
            // never set reports no change.
            if (shown.userName.value_or(QString()) != name) services.analytics->profileUpdated(QStringLiteral("name"));
            if (shown.userDescription.value_or(QString()) != description)
                services.analytics->profileUpdated(QStringLiteral("description"));
        }
        // Uses the record the patch returned rather than the shown one, so analytics gets the
        // values actually stored.
        identify(services, stored);
    } catch (...) {
        qCWarning(lcSettings) << "The profile was not saved:" << describeError(std::current_exception());
    }
}

QCoro::Task<> storeGender(ProfileWriteServices services, UserGender gender) {
    try {
        auto reading = services.repository->getSettings();
        // Read before patching so the gender event fires only when the stored value really
        // changes; a failed read skips the patch as well.
        const UserSettings before = co_await reading;
        auto patching = services.repository->patchSettings({.userGender = gender});
        const UserSettings stored = co_await patching;
        if (services.analytics && before.userGender != gender)
            services.analytics->profileUpdated(QStringLiteral("gender"));
        identify(services, stored);
    } catch (...) {
        qCWarning(lcSettings) << "The gender was not saved:" << describeError(std::current_exception());
    }
}

}  // namespace tovaka
