#include "data/repositories/tovaka_id.h"

#include <QRegularExpression>

#include "data/repositories/tovaka_id_map.h"

namespace tovaka {

QString tovakaImageAssetKey(int tovakaId) {
    return QStringLiteral("assets/images/tovaka/") + QString::number(tovakaId) + QStringLiteral(".png");
}

namespace {

// The id `pattern` captures first in `path`; nothing without a match or when the digits are too long for an id.
std::optional<int> idCapturedIn(const QRegularExpression& pattern, const QString& path) {
    const QRegularExpressionMatch match = pattern.match(path);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const int id = match.capturedView(1).toInt(&ok);
    if (!ok) return std::nullopt;
    return id;
}

}  // namespace

std::optional<int> arasaacIdFromLegacyPath(const QString& path) {
    // [0-9] rather than \d, which would also take other scripts' digits; \z rather than $, which would also
    // match before a final line break.
    static const QRegularExpression pattern(QStringLiteral("(?:^|/)arasaac/([0-9]+)\\.png(?:\\z|[?#])"),
                                            QRegularExpression::CaseInsensitiveOption);
    return idCapturedIn(pattern, path);
}

std::optional<int> ownIdFromArtworkPath(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("(?:^|/)assets/images/tovaka/([0-9]+)\\.png\\z"));
    return idCapturedIn(pattern, path);
}

std::optional<int> canonicalTovakaId(const TovakaIdMap& map, std::optional<int> arasaacId, std::optional<int> tovakaId,
                                     const QString& imagePath) {
    if (arasaacId) {
        if (const std::optional<int> mapped = map.tovakaForArasaac(*arasaacId)) return mapped;
    }
    if (const std::optional<int> legacy = arasaacIdFromLegacyPath(imagePath)) {
        if (const std::optional<int> mapped = map.tovakaForArasaac(*legacy)) return mapped;
    }
    // The catalog names its pictures by their own artwork path alone: such a path stands for its id, so a tile
    // made from a catalog lookup (AI boards, imported boards) draws its picture.
    if (!tovakaId) tovakaId = ownIdFromArtworkPath(imagePath);
    if (!tovakaId) return std::nullopt;
    // Until the map has loaded there is nothing to check a given own id against, so it passes.
    if (map.isLoaded() && !map.containsTovakaId(*tovakaId)) return std::nullopt;
    return tovakaId;
}

std::optional<int> effectiveTovakaId(const TovakaIdMap& map, const TovakaIdSources& sources) {
    return canonicalTovakaId(map, sources.arasaacId, sources.tovakaId, sources.imagePath);
}

}  // namespace tovaka
