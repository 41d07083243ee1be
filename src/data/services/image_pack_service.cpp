/*
 * Gets the enabled image packs from the backend, falls back to the answer stored in preferences,
 * and stores each fresh answer there. It then moves a non-administrator off an active pack that is
 * not enabled. cached() reads the stored copy; sync() refreshes it and then checks the user's
 * settings, so the settings check runs on the newest answer available.
 */
#include "data/services/image_pack_service.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/pack_catalog_source.h"
#include "domain/models/image_pack_registry.h"
#include "domain/repositories/user_settings_repository.h"
#include "platform/preferences.h"

namespace tovaka {

ImagePackService::ImagePackService(PackCatalogSource& backend, UserSettingsRepository& settings,
                                   Preferences& preferences, std::function<bool()> isAdmin,
                                   std::function<bool()> signInSettled)
    : backend_(backend),
      settings_(settings),
      preferences_(preferences),
      isAdmin_(std::move(isAdmin)),
      signInSettled_(std::move(signInSettled)) {}

ImagePackAvailability ImagePackService::cached() const {
    return ImagePackAvailability::fromCache(preferences_.getString(cacheKey()));
}

QCoro::Task<ImagePackAvailability> ImagePackService::sync() {
    // The token is read after each wait. A service destroyed meanwhile ends the task with
    // GoneException instead of using its members.
    const AliveFlag::Token alive = alive_.token();
    // Starts as the cached answer, so any failed fetch below leaves this value in place.
    ImagePackAvailability availability = cached();
    bool fromBackend = false;
    try {
        const nlohmann::ordered_json reply = co_await backend_.fetchPacks();
        if (!*alive) throw GoneException("the picture pack service was closed");
        availability = ImagePackAvailability::fromServer(reply);
        fromBackend = true;
    } catch (...) {
        // Offline, an error status or a malformed reply: the cached answer stands.
        qCInfo(lcCatalog).noquote() << "[ImagePacks] Pack list not fetched:" << describeError(std::current_exception());
    }
    // Only a fresh backend answer is written; the cached one is not stored again.
    if (fromBackend) {
        try {
            preferences_.setString(cacheKey(), QString::fromStdString(availability.toJson().dump()));
        } catch (...) {
            // Only the next start's starting value is lost; this answer is still used.
            qCWarning(lcCatalog).noquote()
                << "[ImagePacks] Pack list not cached:" << describeError(std::current_exception());
        }
    }

    const UserSettings settings = co_await settings_.getSettings();
    if (!*alive) throw GoneException("the picture pack service was closed");
    const ImagePack& active = ImagePackRegistry::byId(settings.activeImagePackId);
    // Example: a settled, non-admin user whose active pack is disabled is moved to "tovaka"; while
    // sign-in is unsettled, nothing changes.
    if (signInSettled_() && !isAdmin_() && !availability.isEnabled(active)) {
        // Named: GCC 12 may destroy a temporary of a co_await expression twice.
        QCoro::Task<> save =
            settings_.updateSettings(settings.copyWith({.activeImagePackId = QStringLiteral("tovaka")}));
        co_await save;
    }
    co_return ImagePackAvailability(availability);
}

}  // namespace tovaka
