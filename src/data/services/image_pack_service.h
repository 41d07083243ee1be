#pragma once

#include <QCoro/QCoroTask>
#include <functional>

#include "core/util/alive_flag.h"
#include "domain/models/image_pack_availability.h"

namespace tovaka {

class PackCatalogSource;
class Preferences;
class UserSettingsRepository;

// Keeps the backend's answer on which image packs are enabled and moves the user back to the own pack when
// the active pack is no longer enabled. Built once by the composition root.
class ImagePackService {
public:
    static QString cacheKey() { return QStringLiteral("image_pack_availability_v1"); }

    // Every reference must outlive the service. The predicates are asked at each sync: `isAdmin`, and
    // `signInSettled` (false while the stored sign-in has not been read; true when nobody is signed in;
    // for a signed-in user, true only when the sign-in carries a role).
    ImagePackService(PackCatalogSource& backend, UserSettingsRepository& settings, Preferences& preferences,
                     std::function<bool()> isAdmin, std::function<bool()> signInSettled);

    // The cached availability; the own pack alone when nothing readable is cached.
    ImagePackAvailability cached() const;
    // Asks the backend and caches its answer (on any backend failure the cached availability is used and
    // the cache kept), then resets the active pack to "tovaka" when the sign-in has settled, the user is no
    // administrator and the active pack is not enabled. Fails only when the settings cannot be read or saved.
    QCoro::Task<ImagePackAvailability> sync();

private:
    PackCatalogSource& backend_;
    UserSettingsRepository& settings_;
    Preferences& preferences_;
    std::function<bool()> isAdmin_;
    std::function<bool()> signInSettled_;
    AliveFlag alive_;
};

}  // namespace tovaka
