#include "data/repositories/concept_catalog_loader.h"

#include <exception>

#include "core/util/json_parse.h"
#include "platform/asset_bundle.h"

namespace tovaka {

ConceptCatalogLoader::ConceptCatalogLoader(const AssetBundle& assets) : assets_(assets) {}

QCoro::Task<std::shared_ptr<const ConceptCatalog>> ConceptCatalogLoader::load() {
    if (!catalog_) catalog_ = std::make_shared<const ConceptCatalog>(read(assets_));
    // A copy: QCoro moves from an lvalue given to co_return, which would empty the member.
    co_return std::shared_ptr<const ConceptCatalog>(catalog_);
}

ConceptCatalog ConceptCatalogLoader::read(const AssetBundle& assets) {
    const std::optional<QString> text = assets.readText(ConceptCatalog::assetKey());
    if (!text) return ConceptCatalog::empty();
    try {
        return ConceptCatalog::fromJson(parseJson(text->toStdString()));
    } catch (const std::exception&) {
        // A broken catalog only costs the alternative drawings; pictures still show by their own ids.
        return ConceptCatalog::empty();
    }
}

}  // namespace tovaka
