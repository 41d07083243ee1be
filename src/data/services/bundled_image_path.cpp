#include "data/services/bundled_image_path.h"

#include <QRegularExpression>

#include "data/repositories/catalog_image_aliases.h"
#include "data/repositories/tovaka_id.h"

namespace tovaka {

std::optional<QString> resolveBundledImagePath(const QString& imagePath, std::optional<int> tovakaId,
                                               const QSet<int>& available, bool fallbackToArasaac) {
    // [0-9] rather than \d, which would also take other scripts' digits; \z rather than $, which would also
    // match before a final line break.
    static const QRegularExpression builtInArasaac(QStringLiteral("assets/images/arasaac/[0-9]+\\.png\\z"));
    if (!builtInArasaac.match(imagePath).hasMatch()) return imagePath;
    if (tovakaId) {
        for (const int candidate : CatalogImageAliases::candidates(*tovakaId)) {
            if (available.contains(candidate)) return tovakaImageAssetKey(candidate);
        }
    }
    if (fallbackToArasaac) return imagePath;
    return std::nullopt;
}

}  // namespace tovaka
