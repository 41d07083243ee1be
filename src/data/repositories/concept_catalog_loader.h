#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "data/repositories/concept_catalog.h"

namespace tovaka {

class AssetBundle;

// Loads the built-in concept catalog once. Built once by the composition root.
class ConceptCatalogLoader {
public:
    // The bundle must outlive the loader.
    explicit ConceptCatalogLoader(const AssetBundle& assets);

    // The catalog; the empty one when the asset is missing, not JSON or not a valid catalog. The first
    // result, even an empty one, is kept and every later call gives that same object; the asset is never
    // read again. The asset is read at the first call, on the caller's thread.
    QCoro::Task<std::shared_ptr<const ConceptCatalog>> load();

private:
    static ConceptCatalog read(const AssetBundle& assets);

    const AssetBundle& assets_;
    std::shared_ptr<const ConceptCatalog> catalog_;
};

}  // namespace tovaka
