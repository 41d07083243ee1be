#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "domain/repositories/aac_image_provider.h"

namespace tovaka {

class CatalogImageResolver;
class TovakaIdMap;

// The program's picture lookup: the catalog lookup, with search results showing the own artwork the tile will
// really display under the user's image preferences, and that artwork put first among a word's choices.
class PreferredCatalogImageProvider : public AacImageProvider {
public:
    // Asked at each call, so the current image preferences apply. Must not be a coroutine lambda with captures.
    using ResolverGetter = std::function<QCoro::Task<std::shared_ptr<const CatalogImageResolver>>()>;

    // The inner lookup and the id map must outlive this object.
    PreferredCatalogImageProvider(AacImageProvider& inner, ResolverGetter resolver, const TovakaIdMap& idMap);

    QCoro::Task<QString> getImagePath(QString word, QString category, QString language = QStringLiteral("he")) override;
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString query) override;
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(
        QString query, std::optional<QSet<int>> allowedTovakaIds = std::nullopt) override;
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int tovakaId, QString language) override;

private:
    QCoro::Task<std::shared_ptr<const CatalogImageResolver>> currentResolver();
    // The suggestion with the own artwork the resolver picks, or unchanged when it picks none or a pack file.
    QCoro::Task<ImageSuggestion> preferred(ImageSuggestion suggestion,
                                           std::shared_ptr<const CatalogImageResolver> resolver) const;

    AacImageProvider& inner_;
    ResolverGetter resolver_;
    const TovakaIdMap& idMap_;
};

}  // namespace tovaka
