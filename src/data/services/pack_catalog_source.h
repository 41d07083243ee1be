#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace tovaka {

// The backend's list of image packs (an unauthenticated GET of "/packs"); the backend client implements it.
class PackCatalogSource {
public:
    virtual ~PackCatalogSource() = default;

    // The reply object. Throws when the backend cannot be reached, answers with an error status or sends
    // something other than an object.
    virtual QCoro::Task<nlohmann::ordered_json> fetchPacks() = 0;
};

}  // namespace tovaka
