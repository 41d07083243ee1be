/*
 * Wraps another image lookup. Direct path lookups and word lookups go straight to the inner
 * provider. Searches get the current resolver once through the getter, and each suggestion is then
 * passed through preferred, which swaps in the bundled own artwork the resolver picks. For a
 * word's choices, that artwork is moved to the front instead. A missing getter, a getter that
 * throws or a resolution that throws leaves the inner results as they were.
 */
#include "data/repositories/preferred_catalog_image_provider.h"

#include <QRegularExpression>
#include <exception>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/repositories/catalog_image_resolver.h"
#include "data/repositories/tovaka_id_map.h"

namespace tovaka {

PreferredCatalogImageProvider::PreferredCatalogImageProvider(AacImageProvider& inner, ResolverGetter resolver,
                                                             const TovakaIdMap& idMap)
    : inner_(inner), resolver_(std::move(resolver)), idMap_(idMap) {}

QCoro::Task<QString> PreferredCatalogImageProvider::getImagePath(QString word, QString category, QString language) {
    co_return co_await inner_.getImagePath(word, category, language);
}

QCoro::Task<QList<ImageSuggestion>> PreferredCatalogImageProvider::wordsForTovakaId(int tovakaId, QString language) {
    co_return co_await inner_.wordsForTovakaId(tovakaId, language);
}

QCoro::Task<std::shared_ptr<const CatalogImageResolver>> PreferredCatalogImageProvider::currentResolver() {
    // Without a resolver suggestions pass unchanged.
    try {
        if (resolver_) co_return co_await resolver_();
    } catch (const std::exception& e) {
        // A throwing getter is only logged and counts as no resolver, so the search still returns
        // the inner results.
        qCWarning(lcCatalog).noquote() << "[Catalog] No image resolver:" << describeError(e);
    }
    co_return std::shared_ptr<const CatalogImageResolver>();
}

QCoro::Task<ImageSuggestion> PreferredCatalogImageProvider::preferred(
    ImageSuggestion suggestion, std::shared_ptr<const CatalogImageResolver> resolver) const {
    if (!resolver) co_return suggestion;
    // A named key: GCC 12 destroys an aggregate temporary inside a co_await expression twice.
    const CatalogImageKey key{
        .arasaacId = suggestion.arasaacId, .tovakaId = suggestion.tovakaId, .imagePath = suggestion.imagePath};
    std::optional<ResolvedCatalogImage> resolved;
    try {
        resolved = co_await resolver->resolveKey(key);
    } catch (const std::exception&) {
        // A resolution that throws keeps the original suggestion rather than failing the whole
        // search.
        co_return suggestion;
    }
    // Pack files and other non-asset locations carry no own id in their path, so only bundled
    // artwork can replace the suggestion.
    if (!resolved || resolved->location != CatalogImageLocation::asset) co_return suggestion;

    // For example, "x/assets/images/tovaka/1234.png" captures 1234. The pattern has no start
    // anchor, but \z pins the match to the end.
    static const QRegularExpression ownArtwork(QStringLiteral(R"(assets/images/tovaka/([0-9]+)\.png\z)"));
    const QRegularExpressionMatch match = ownArtwork.match(resolved->path);
    if (!match.hasMatch()) co_return suggestion;
    bool ok = false;
    const int tovakaId = match.captured(1).toInt(&ok);
    // Digits too long for an int fail here, and the suggestion stays as it was.
    if (!ok) co_return suggestion;
    co_return ImageSuggestion{.word = suggestion.word,
                              .imagePath = resolved->path,
                              .tovakaId = tovakaId,
                              .arasaacId = idMap_.arasaacForTovaka(tovakaId),
                              .wordCategory = suggestion.wordCategory};
}

QCoro::Task<QList<ImageSuggestion>> PreferredCatalogImageProvider::searchImages(QString query) {
    QList<ImageSuggestion> results = co_await inner_.searchImages(query);
    // The resolver is fetched after the inner search, once, so every result is judged under the
    // same preferences.
    const std::shared_ptr<const CatalogImageResolver> resolver = co_await currentResolver();
    if (!resolver) co_return results;
    for (qsizetype i = 0; i < results.size(); ++i) {
        ImageSuggestion better = co_await preferred(results.at(i), resolver);
        results[i] = std::move(better);
    }
    co_return results;
}

QCoro::Task<QList<ImageSuggestion>> PreferredCatalogImageProvider::searchImageChoices(
    QString query, std::optional<QSet<int>> allowedTovakaIds) {
    QList<ImageSuggestion> choices = co_await inner_.searchImageChoices(query, allowedTovakaIds);
    // Returning early here keeps first() from being called on an empty list.
    if (choices.isEmpty()) co_return choices;
    const std::shared_ptr<const CatalogImageResolver> resolver = co_await currentResolver();
    // Only the first choice is resolved. If it comes back unchanged, its own id matches at index 0
    // and nothing moves. For own ids [5, 9, 12] where the first resolves to 9, the list becomes
    // [9, 5, 12].
    const ImageSuggestion best = co_await preferred(choices.first(), resolver);
    // Only moves the element with the preferred own id to the front; the elements stay as the lookup gave them.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (choices[i].tovakaId != best.tovakaId) continue;
        if (i > 0) choices.move(i, 0);
        break;
    }
    co_return choices;
}

}  // namespace tovaka
