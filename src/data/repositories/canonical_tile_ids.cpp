/*
 * Gives a tile drawn from the arasaac image source its canonical own id and, when the concept
 * catalog lists one, that id's concept, returning a changed copy; any other tile comes back
 * unchanged.
 */
#include "data/repositories/canonical_tile_ids.h"

#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"

namespace tovaka {

QCoro::Task<TileEntity> withCanonicalIds(TileEntity tile, TovakaIdMap& idMap, ConceptCatalogLoader& concepts) {
    if (tile.imageSource != ImageSource::arasaac) co_return tile;
    // The id map must be loaded before canonicalTovakaId reads it.
    co_await idMap.ensureLoaded();
    const std::optional<int> canonical = canonicalTovakaId(idMap, tile.arasaacId, tile.tovakaId, tile.imagePath);
    const std::shared_ptr<const ConceptCatalog> catalog = co_await concepts.load();
    if (!canonical) co_return tile;
    TileEntity::Changes changes;
    changes.tovakaId = *canonical;
    if (std::optional<QString> conceptId = catalog->conceptFor(*canonical)) changes.conceptId = *conceptId;
    co_return tile.copyWith(changes);
}

}  // namespace tovaka
