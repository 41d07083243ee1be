/*
 * Decides from one snapshot of loading state whether a catalog tile can be drawn now. It maps the
 * tile's ids to one own id, then asks the active pack for a file or, for the own pack, checks the
 * concept's alternatives and the tile's own built-in path against the artwork set.
 */
#include "data/repositories/catalog_picture_rule.h"

#include "data/repositories/concept_catalog.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/bundled_image_path.h"

namespace tovaka {

bool hasRenderableCatalogPicture(const TovakaIdMap& idMap, const CatalogImageKey& key,
                                 const CatalogPictureFacts& facts) {
    if (!facts.idMapReady) return false;
    const QString imagePath = key.imagePath.value_or(QString());
    const std::optional<int> id = canonicalTovakaId(idMap, key.arasaacId, key.tovakaId, imagePath);
    if (!id) return false;

    // Another pack decides alone: only its file lookup counts, and without a lookup the answer is
    // false.
    if (facts.packId != QLatin1String(CatalogImageResolver::kOwnPackId))
        return facts.packImagePath && facts.packImagePath(*id).has_value();

    if (!facts.artworkIds) return false;
    const QSet<int>& artwork = *facts.artworkIds;
    // A pinned drawing skips the concept's alternatives, so only its own path is checked below.
    if (!key.imagePinned && facts.concepts) {
        const ImagePreferences& p = facts.preferences;
        for (const int candidate : facts.concepts->candidates(p.accessible, *id, key.conceptId, p.gender, p.style)) {
            if (artwork.contains(candidate)) return true;
        }
    }
    // An empty path names no picture: such a tile has nothing to draw.
    const std::optional<QString> path = resolveBundledImagePath(imagePath, id, artwork, facts.fallbackToArasaac);
    return path && !path->isEmpty();
}

}  // namespace tovaka
