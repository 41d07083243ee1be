#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "data/repositories/catalog_image_resolver.h"

namespace tovaka {

class AssetBundle;
class ConceptCatalogLoader;
class PackDownloadService;
class TovakaIdMap;
class TovakaPictogramSet;
class UserSettingsState;

// The catalogue picture resolver for the current image preferences. The active pack is always the own pack
// "tovaka", whatever the settings store, so only the preferences can make it change.
class CatalogResolverState {
public:
    // Every collaborator must outlive this object.
    CatalogResolverState(const UserSettingsState& settings, TovakaPictogramSet& pictograms,
                         ConceptCatalogLoader& concepts, PackDownloadService& packs, const AssetBundle& assets,
                         TovakaIdMap& idMap);

    // Built again whenever the preferences differ from those of the last one.
    QCoro::Task<std::shared_ptr<const CatalogImageResolver>> current();

private:
    const UserSettingsState& settings_;
    TovakaPictogramSet& pictograms_;
    ConceptCatalogLoader& concepts_;
    PackDownloadService& packs_;
    const AssetBundle& assets_;
    TovakaIdMap& idMap_;
    std::shared_ptr<const CatalogImageResolver> cached_;
    ImagePreferences cachedPreferences_;
};

}  // namespace tovaka
