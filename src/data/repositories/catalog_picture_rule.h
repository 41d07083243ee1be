#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "data/repositories/catalog_image_resolver.h"

namespace tovaka {

class ConceptCatalog;
class TovakaIdMap;

// What decides, at one moment, whether a catalog picture can be drawn. Anything still loading is absent.
struct CatalogPictureFacts {
    // The id map's load has ended (a failed one too: own ids then stand for themselves).
    bool idMapReady = false;
    // The pack in effect: "tovaka" (the own artwork) or an installed pack.
    QString packId = QString::fromLatin1(CatalogImageResolver::kOwnPackId);
    // The own ids that have artwork; nothing while unknown.
    std::optional<QSet<int>> artworkIds{};
    // Null while the concept catalog loads.
    std::shared_ptr<const ConceptCatalog> concepts{};
    ImagePreferences preferences{};
    // Fill missing own artwork with the ARASAAC picture of a built-in path.
    bool fallbackToArasaac = false;
    // Another pack: the file of an own id (or of one of its aliases) in that pack; nothing when the pack has
    // none or the answer is not known yet.
    std::function<std::optional<QString>(int ownId)> packImagePath{};
};

// Whether a catalog tile has a picture to show now, so that one without shows its word instead of an empty
// picture. False while the id map loads and while the own artwork set is unknown.
bool hasRenderableCatalogPicture(const TovakaIdMap& idMap, const CatalogImageKey& key,
                                 const CatalogPictureFacts& facts);

}  // namespace tovaka
