#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/tile_entity.h"

namespace tovaka {

class ConceptCatalogLoader;
class TovakaIdMap;

// A catalog tile gets its own pictogram id and that id's concept before it is stored; other tiles, and ids
// that resolve to nothing, stay as they are. Never clears an id or concept the tile already has.
QCoro::Task<TileEntity> withCanonicalIds(TileEntity tile, TovakaIdMap& idMap, ConceptCatalogLoader& concepts);

}  // namespace tovaka
