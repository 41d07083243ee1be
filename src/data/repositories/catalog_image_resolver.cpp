/*
 * Finds where a catalog image key's picture lives and reads its bytes. A resolver is built per
 * pack with the artwork id set, a concept catalog (an empty one when none is given), the user's
 * image preferences and an optional pack-file lookup. resolveKey first makes the key's id
 * canonical. For the own pack it walks the concept candidates and their aliases to the first with
 * artwork and gives an asset key. For other packs it asks the pack-file lookup for the id and its
 * aliases. loadResolvedBytes then reads the result from a file or from the asset bundle.
 */
#include "data/repositories/catalog_image_resolver.h"

#include <QFile>
#include <stdexcept>

#include "data/repositories/catalog_image_aliases.h"
#include "data/repositories/concept_catalog.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "domain/entities/user_settings.h"
#include "platform/asset_bundle.h"

namespace tovaka {

ImagePreferences ImagePreferences::fromSettings(const UserSettings* settings) {
    // A null pointer, as passed while settings are loading, gives default preferences.
    if (!settings) return {};
    return ImagePreferences{
        .accessible = settings->accessibleImages,
        .gender = settings->userGender,
        .style = settings->adultMode ? QStringLiteral("adult") : settings->preferredImageStyle,
    };
}

CatalogImageResolver::CatalogImageResolver(QString packId, QSet<int> artworkIds,
                                           std::shared_ptr<const ConceptCatalog> concepts, ImagePreferences preferences,
                                           PackFileLookup packFile, const AssetBundle& assets, TovakaIdMap& idMap)
    : packId_(std::move(packId)),
      artworkIds_(std::move(artworkIds)),
      concepts_(concepts ? std::move(concepts) : std::make_shared<const ConceptCatalog>()),
      preferences_(std::move(preferences)),
      packFile_(std::move(packFile)),
      assets_(assets),
      idMap_(&idMap) {}

QCoro::Task<std::optional<ResolvedCatalogImage>> CatalogImageResolver::resolveKey(CatalogImageKey key) const {
    co_await idMap_->ensureLoaded();
    const std::optional<int> id =
        canonicalTovakaId(*idMap_, key.arasaacId, key.tovakaId, key.imagePath.value_or(QString()));
    if (!id) co_return std::nullopt;

    if (packId_ == QLatin1String(kOwnPackId)) {
        // A pinned image uses only its own id; otherwise the concept catalog can offer
        // alternatives by accessibility, gender and style.
        const QList<int> candidates = key.imagePinned
                                          ? QList<int>{*id}
                                          : concepts_->candidates(preferences_.accessible, *id, key.conceptId,
                                                                  preferences_.gender, preferences_.style);
        // All aliases of one candidate are tried before the next candidate.
        for (const int candidate : candidates) {
            for (const int alias : CatalogImageAliases::candidates(candidate)) {
                if (artworkIds_.contains(alias))
                    co_return ResolvedCatalogImage{tovakaImageAssetKey(alias), CatalogImageLocation::asset};
            }
        }
        co_return std::nullopt;
    }

    // Other packs draw the pictogram itself; concept alternatives are own artwork only.
    if (packFile_) {
        for (const int alias : CatalogImageAliases::candidates(*id)) {
            if (std::optional<QString> path = packFile_(packId_, alias))
                co_return ResolvedCatalogImage{*path, CatalogImageLocation::file};
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> CatalogImageResolver::loadResolvedBytes(ResolvedCatalogImage image) const {
    // A failed file read gives no bytes, while a missing asset throws, so the two locations fail
    // differently.
    if (image.location == CatalogImageLocation::file) co_return readCatalogFileBytes(image.path);
    std::optional<QByteArray> bytes = assets_.readBytes(image.path);
    if (!bytes) throw std::runtime_error("Asset not found: " + image.path.toStdString());
    co_return bytes;
}

std::optional<QByteArray> readCatalogFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read error after a successful open also gives nothing, not partial bytes.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

}  // namespace tovaka
