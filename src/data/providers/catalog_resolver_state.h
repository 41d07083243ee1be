#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>

#include "data/repositories/catalog_image_resolver.h"
#include "data/repositories/catalog_picture_rule.h"

namespace tovaka {

class AssetBundle;
class ConceptCatalog;
class ConceptCatalogLoader;
class PackDownloadService;
class TovakaIdMap;
class TovakaPictogramSet;
class UserSettingsState;

// The catalogue picture resolver for the current image preferences, and the rule that tells whether a catalog
// picture can be drawn at all. The active pack is always the own pack "tovaka", whatever the settings store, so
// only the preferences can make the resolver change.
class CatalogResolverState : public QObject {
    Q_OBJECT
public:
    // Every collaborator must outlive this object.
    CatalogResolverState(const UserSettingsState& settings, TovakaPictogramSet& pictograms,
                         ConceptCatalogLoader& concepts, PackDownloadService& packs, const AssetBundle& assets,
                         TovakaIdMap& idMap, QObject* parent = nullptr);

    // Built again whenever the preferences differ from those of the last one. A resolver built while the own
    // artwork set could not be read is not kept, so the next call reads it again.
    QCoro::Task<std::shared_ptr<const CatalogImageResolver>> current();

    // What is known now: the artwork set and the concept catalog of the latest loads, the settings' preferences
    // and fallback.
    CatalogPictureFacts pictureFacts() const;
    // Whether the picture of this key can be drawn now (false while what decides it still loads).
    bool hasPicture(const CatalogImageKey& key) const;
    // Starts loading what hasPicture needs, unless it is known; pictureFactsChanged() follows.
    void prepare();

signals:
    // The artwork set or the concept catalog became known or changed: pictures may have to be decided again.
    void pictureFactsChanged();

private:
    static QCoro::Task<void> load(QPointer<CatalogResolverState> self);
    void learn(const QSet<int>& artworkIds, std::shared_ptr<const ConceptCatalog> concepts);

    const UserSettingsState& settings_;
    TovakaPictogramSet& pictograms_;
    ConceptCatalogLoader& concepts_;
    PackDownloadService& packs_;
    const AssetBundle& assets_;
    TovakaIdMap& idMap_;
    std::shared_ptr<const CatalogImageResolver> cached_;
    ImagePreferences cachedPreferences_;
    std::optional<QSet<int>> knownArtwork_;
    std::shared_ptr<const ConceptCatalog> knownConcepts_;
    bool idMapReady_ = false;
    bool loading_ = false;
};

}  // namespace tovaka
