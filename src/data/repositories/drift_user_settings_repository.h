#pragma once

#include <memory>

#include "domain/repositories/user_settings_repository.h"

namespace tovaka {

class Clock;
class DeviceLocale;
class UserSettingsDao;
class UuidGenerator;

// The settings repository over UserSettingsDao. A first read stores a default record (new id, now, the
// device's language) and returns it as read back; the record is never made up in memory only.
class DriftUserSettingsRepository : public UserSettingsRepository {
public:
    // Every collaborator must outlive the repository.
    DriftUserSettingsRepository(UserSettingsDao& dao, const Clock& clock, UuidGenerator& uuids,
                                const DeviceLocale& locale);
    ~DriftUserSettingsRepository() override;

    // A read still under way when the repository goes away ends with an exception instead of touching it.
    QCoro::Task<UserSettings> getSettings() override;
    // A moment without a row creates it; the deliveries keep the order of the underlying query. Subscriptions
    // must end before the repository is destroyed.
    Watched<UserSettings> watchSettings() override;
    QCoro::Task<> updateSettings(UserSettings settings) override;
    // Reads, changes and writes the row in one transaction on the database worker.
    QCoro::Task<UserSettings> patchSettings(UserSettings::Changes changes) override;

    // The UI language for a new record: the locale's language ("iw" counts as Hebrew), Hebrew for any language
    // the app has no texts for. The region is ignored.
    static AppLanguage deviceDefaultLanguage(const QString& localeName);

private:
    UserSettingsDao& dao_;
    const Clock& clock_;
    UuidGenerator& uuids_;
    const DeviceLocale& locale_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tovaka
