/*
 * Builds a picture key from the tile, asks the current catalog resolver for it in a coroutine, and
 * shows the resolved asset or file, or the fallback when nothing is found. Each resolve() raises a
 * generation counter. A coroutine whose generation is stale, or whose widget has been deleted,
 * drops its result, so only the latest request reaches apply(). Both setTile and settings changes
 * lead to resolve(). apply() clears the resolving flag, stores the result and emits
 * resolvedChanged.
 */
#include "presentation/widgets/catalog_tile_image.h"

#include "data/providers/catalog_resolver_state.h"
#include "data/providers/user_settings_state.h"

namespace tovaka {

namespace {

// Compares every field of the key. setTile resolves again only when this is false, so an edit that
// leaves these fields alone does not restart a resolution.
bool sameKey(const CatalogImageKey& a, const CatalogImageKey& b) {
    return a.arasaacId == b.arasaacId && a.conceptId == b.conceptId && a.tovakaId == b.tovakaId &&
           a.imagePath == b.imagePath && a.imagePinned == b.imagePinned;
}

}  // namespace

CatalogTileImage::CatalogTileImage(TilePictureServices services, const TileEntity& tile, FallbackBuilder fallback,
                                   QWidget* parent)
    : TilePictureView(services.pictures, parent), services_(std::move(services)), tile_(tile) {
    setObjectName(QStringLiteral("catalogTileImage"));
    setFallbackBuilder(std::move(fallback));
    // The preferences choose among a concept's drawings; the resolver state answers at once when they did not
    // change, so this costs little on unrelated settings changes.
    if (services_.settings) connect(services_.settings, &UserSettingsState::changed, this, [this] { resolve(); });
    resolve();
}

CatalogImageKey CatalogTileImage::keyFor(const TileEntity& tile) {
    // An empty imagePath becomes nullopt, so an empty path and no path give the same key. Any
    // source other than arasaac forces imagePinned to true.
    return CatalogImageKey{
        .arasaacId = tile.arasaacId,
        .conceptId = tile.conceptId,
        .tovakaId = tile.tovakaId,
        .imagePath = tile.imagePath.isEmpty() ? std::nullopt : std::optional<QString>(tile.imagePath),
        .imagePinned = tile.imagePinned || tile.imageSource != ImageSource::arasaac,
    };
}

void CatalogTileImage::setTile(const TileEntity& tile) {
    const bool changed = !sameKey(keyFor(tile), keyFor(tile_));
    tile_ = tile;
    if (changed) resolve();
}

void CatalogTileImage::resolve() {
    // runResolve can run to its end before returning when nothing has to wait. Then apply() has
    // already cleared resolving_, and the check below skips the fallback.
    const quint64 generation = ++resolveGeneration_;
    resolving_ = true;
    runResolve(QPointer<CatalogTileImage>(this), keyFor(tile_), generation);
    // Only a resolution that really waits shows the fallback meanwhile, and only before the first picture.
    if (resolving_ && resolveGeneration_ == generation && showing() == Showing::nothing) showFallback();
}

QCoro::Task<void> CatalogTileImage::runResolve(QPointer<CatalogTileImage> self, CatalogImageKey key,
                                               quint64 generation) {
    std::optional<ResolvedCatalogImage> resolved;
    try {
        auto currentResolver = self->services_.catalogResolver.current();
        const std::shared_ptr<const CatalogImageResolver> resolver = co_await currentResolver;
        // Checked after each await: while waiting, the widget may have been deleted (the QPointer
        // is then null) or a newer resolve() may have started.
        if (!self || self->resolveGeneration_ != generation) co_return;
        // A null resolver leaves resolved empty, which apply() shows as the fallback.
        if (resolver) {
            auto resolving = resolver->resolveKey(key);
            resolved = co_await resolving;
        }
    } catch (const std::exception&) {
        // Any std::exception from getting the resolver or resolving the key counts as no picture,
        // so it does not leave the coroutine.
        resolved.reset();
    }
    if (!self || self->resolveGeneration_ != generation) co_return;
    self->apply(resolved);
}

// Asset locations are shown as asset pictures; every other location is shown as a file path.
void CatalogTileImage::apply(const std::optional<ResolvedCatalogImage>& resolved) {
    resolving_ = false;
    resolved_ = resolved;
    if (!resolved)
        showFallback();
    else
        showPicture(resolved->location == CatalogImageLocation::asset ? PictureOrigin::asset : PictureOrigin::file,
                    resolved->path);
    emit resolvedChanged();
}

}  // namespace tovaka
