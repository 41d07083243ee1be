#include "data/providers/catalog_resolver_state.h"

#include "data/providers/user_settings_state.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/services/pack_download_service.h"
#include "data/services/tovaka_pictogram_set.h"

namespace tovaka {

CatalogResolverState::CatalogResolverState(const UserSettingsState& settings, TovakaPictogramSet& pictograms,
                                           ConceptCatalogLoader& concepts, PackDownloadService& packs,
                                           const AssetBundle& assets, TovakaIdMap& idMap)
    : settings_(settings),
      pictograms_(pictograms),
      concepts_(concepts),
      packs_(packs),
      assets_(assets),
      idMap_(idMap) {}

QCoro::Task<std::shared_ptr<const CatalogImageResolver>> CatalogResolverState::current() {
    const ImagePreferences preferences = settings_.imagePreferences();
    if (cached_ && cachedPreferences_ == preferences) co_return std::shared_ptr<const CatalogImageResolver>(cached_);
    auto idsTask = pictograms_.load();
    const QSet<int> ids = co_await idsTask;
    auto conceptsTask = concepts_.load();
    std::shared_ptr<const ConceptCatalog> concepts = co_await conceptsTask;
    PackDownloadService* packs = &packs_;
    CatalogImageResolver::PackFileLookup lookup = [packs](const QString& packId, int imageId) {
        return packs->imagePath(packId, imageId);
    };
    auto resolver = std::make_shared<const CatalogImageResolver>(QString::fromLatin1(CatalogImageResolver::kOwnPackId),
                                                                 ids, concepts, preferences, lookup, assets_, idMap_);
    cached_ = resolver;
    cachedPreferences_ = preferences;
    co_return resolver;
}

}  // namespace tovaka
