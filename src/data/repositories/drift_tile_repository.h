#pragma once

#include "core/util/alive_flag.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

class Clock;
class ConceptCatalogLoader;
class TileDao;
class TovakaIdMap;

// TileRepository over the tiles table. Catalog tiles are written with their canonical own pictogram id and
// its concept, so the same picture is one key everywhere.
class DriftTileRepository : public TileRepository {
public:
    // All must outlive the repository.
    DriftTileRepository(const TileDao& dao, TovakaIdMap& idMap, ConceptCatalogLoader& concepts, const Clock& clock);

    QCoro::Task<TileList> getTilesForBoard(QString boardId) override;
    QCoro::Task<std::shared_ptr<const TileEntity>> getTileById(QString id) override;
    QCoro::Task<int> getMaxSortOrder(QString boardId) override;
    Watched<TileList> watchTilesForBoard(QString boardId) override;

    QCoro::Task<void> createTile(TileEntity tile) override;
    QCoro::Task<void> updateTile(TileEntity tile) override;
    QCoro::Task<void> deleteTile(QString id) override;
    QCoro::Task<void> applyTileWrites(TileWrites writes, std::optional<UndoRecord> undo) override;

    QCoro::Task<std::vector<RecordedSoundItem>> getDistinctRecordedAudio() override;
    QCoro::Task<QStringList> getDistinctCustomImages() override;

    // The tile as it is to be stored: for a catalog picture, the canonical own id and that id's concept where
    // they resolve; ids already set are never cleared. Other tiles come back unchanged.
    QCoro::Task<TileEntity> withCanonicalIds(TileEntity tile);

private:
    const TileDao& dao_;
    TovakaIdMap& idMap_;
    ConceptCatalogLoader& concepts_;
    const Clock& clock_;
    AliveFlag alive_;
};

}  // namespace tovaka
