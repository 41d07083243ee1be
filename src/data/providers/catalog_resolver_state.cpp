/*
 * Builds the catalogue image resolver, caches it, and keeps the facts that decide whether a
 * catalog picture can be drawn. current() awaits the artwork id set and then the concept catalog,
 * builds a resolver over them and a pack lookup, and caches it only when the artwork set really
 * loaded. It then hands both loads to learn(), which emits pictureFactsChanged when anything
 * became known or differs. pictureFacts() and hasPicture() read that learned state without
 * waiting, and prepare() starts the same loading path through load() while the facts are not yet
 * known.
 */
#include "data/providers/catalog_resolver_state.h"

#include <QPointer>

#include "core/util/alive_flag.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/catalog_image_aliases.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/pack_download_service.h"
#include "data/services/tovaka_pictogram_set.h"

namespace tovaka {

CatalogResolverState::CatalogResolverState(const UserSettingsState& settings, TovakaPictogramSet& pictograms,
                                           ConceptCatalogLoader& concepts, PackDownloadService& packs,
                                           const AssetBundle& assets, TovakaIdMap& idMap, QObject* parent)
    : QObject(parent),
      settings_(settings),
      pictograms_(pictograms),
      concepts_(concepts),
      packs_(packs),
      assets_(assets),
      idMap_(idMap) {}

QCoro::Task<std::shared_ptr<const CatalogImageResolver>> CatalogResolverState::current() {
    const ImagePreferences preferences = settings_.imagePreferences();
    // A hit needs both a cached resolver and equal preferences. Returning a shared_ptr copy shares
    // ownership, so a later rebuild does not destroy a resolver that a caller still holds.
    if (cached_ && cachedPreferences_ == preferences) co_return std::shared_ptr<const CatalogImageResolver>(cached_);
    // The QPointer becomes null if this object is destroyed while suspended. Each await is
    // followed by a check that throws GoneException instead of touching freed members.
    const QPointer<CatalogResolverState> self(this);
    auto idsTask = pictograms_.load();
    const QSet<int> ids = co_await idsTask;
    if (!self) throw GoneException("the picture resolver was closed");
    auto conceptsTask = concepts_.load();
    std::shared_ptr<const ConceptCatalog> concepts = co_await conceptsTask;
    if (!self) throw GoneException("the picture resolver was closed");
    PackDownloadService* packs = &packs_;
    // The lookup captures a raw pointer to the pack service, so the resolver's lookup is usable
    // only while that service lives.
    CatalogImageResolver::PackFileLookup lookup = [packs](const QString& packId, int imageId) {
        return packs->imagePath(packId, imageId);
    };
    auto resolver = std::make_shared<const CatalogImageResolver>(QString::fromLatin1(CatalogImageResolver::kOwnPackId),
                                                                 ids, concepts, preferences, lookup, assets_, idMap_);
    // An artwork set that could not be read is empty only for now: keeping it would leave every picture out for
    // the rest of the run.
    if (pictograms_.isLoaded()) {
        cached_ = resolver;
        cachedPreferences_ = preferences;
    }
    // learn runs even when the resolver is not cached, so the facts still advance after a failed
    // artwork read.
    learn(ids, std::move(concepts));
    co_return resolver;
}

void CatalogResolverState::learn(const QSet<int>& artworkIds, std::shared_ptr<const ConceptCatalog> concepts) {
    // The artwork set is read after the id map's load, so the map is settled too; its arrival alone decides
    // many pictures.
    const bool changed = knownArtwork_ != artworkIds || knownConcepts_ != concepts || !idMapReady_;
    knownArtwork_ = artworkIds;
    knownConcepts_ = std::move(concepts);
    idMapReady_ = true;
    if (changed) emit pictureFactsChanged();
}

CatalogPictureFacts CatalogResolverState::pictureFacts() const {
    CatalogPictureFacts facts;
    facts.idMapReady = idMapReady_;
    facts.artworkIds = knownArtwork_;
    facts.concepts = knownConcepts_;
    facts.preferences = settings_.imagePreferences();
    facts.fallbackToArasaac = settings_.tovakaFallbackToArasaac();
    PackDownloadService* packs = &packs_;
    // The lambda copies the facts' own packId, so its lookups use whatever that field holds at
    // this point.
    const QString packId = facts.packId;
    facts.packImagePath = [packs, packId](int ownId) -> std::optional<QString> {
        // Each alias candidate is tried in turn; the first one the pack service resolves gives the
        // path, and if none resolves the result is nullopt.
        for (const int alias : CatalogImageAliases::candidates(ownId)) {
            if (std::optional<QString> path = packs->imagePath(packId, alias)) return path;
        }
        return std::nullopt;
    };
    return facts;
}

bool CatalogResolverState::hasPicture(const CatalogImageKey& key) const {
    // The facts are rebuilt on each call, so the settings' current preferences and fallback are
    // the ones used.
    return hasRenderableCatalogPicture(idMap_, key, pictureFacts());
}

void CatalogResolverState::prepare() {
    // Nothing starts while a load runs or once both the id map and the artwork set are known. A
    // failed artwork read leaves isLoaded false, so a later prepare tries again.
    if (loading_ || (idMapReady_ && pictograms_.isLoaded())) return;
    load(QPointer<CatalogResolverState>(this));
}

QCoro::Task<void> CatalogResolverState::load(QPointer<CatalogResolverState> self) {
    // prepare does not await this task. Because load is static and holds a QPointer, the flag is
    // touched after the await only if the object still exists.
    self->loading_ = true;
    // Loads the id map, the artwork set and the concept catalog, and learns them.
    auto resolverTask = self->current();
    co_await resolverTask;
    if (self) self->loading_ = false;
}

}  // namespace tovaka
