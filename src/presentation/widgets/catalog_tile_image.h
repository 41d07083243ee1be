#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "data/repositories/catalog_image_resolver.h"
#include "domain/entities/tile_entity.h"
#include "presentation/widgets/tile_picture_services.h"
#include "presentation/widgets/tile_picture_view.h"

namespace tovaka {

// A catalog picture of a tile as resolved for the active image pack and the user's image preferences, always
// fitted with contain. Shows the fallback (nothing when none is given) while the resolution is under way, when
// nothing fits and when the resolved file cannot be read. Resolves again when the preferences change.
class CatalogTileImage : public TilePictureView {
    Q_OBJECT
public:
    CatalogTileImage(TilePictureServices services, const TileEntity& tile, FallbackBuilder fallback = {},
                     QWidget* parent = nullptr);

    // Resolves again only when the picture's key changed.
    void setTile(const TileEntity& tile);
    const TileEntity& tile() const { return tile_; }

    // What the tile says about its picture; a picture that did not come from the catalog is pinned.
    static CatalogImageKey keyFor(const TileEntity& tile);

    // The resolution in force; nothing while it loads or when nothing fits.
    std::optional<ResolvedCatalogImage> resolved() const { return resolved_; }
    bool isResolving() const { return resolving_; }

signals:
    // Each time a resolution ends (with or without a picture).
    void resolvedChanged();

private:
    void resolve();
    static QCoro::Task<void> runResolve(QPointer<CatalogTileImage> self, CatalogImageKey key, quint64 generation);
    void apply(const std::optional<ResolvedCatalogImage>& resolved);

    TilePictureServices services_;
    TileEntity tile_;
    std::optional<ResolvedCatalogImage> resolved_;
    bool resolving_ = false;
    quint64 resolveGeneration_ = 0;
};

}  // namespace tovaka
