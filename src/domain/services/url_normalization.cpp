/*
 * Turns typed text into an http or https QUrl by trimming it, rejecting inner blanks, adding a
 * default scheme and then checking the scheme and host.
 */
#include "domain/services/url_normalization.h"

#include <QRegularExpression>

namespace tovaka {

std::optional<QUrl> normalizeWebUrl(const QString& text) {
    QString candidate = text.trimmed();
    if (candidate.isEmpty()) return std::nullopt;
    for (const QChar c : candidate) {
        if (c.isSpace()) return std::nullopt;
    }
    static const QRegularExpression schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!schemePrefix.match(candidate).hasMatch()) candidate.prepend(QStringLiteral("https://"));

    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    const QString host = url.host();
    if (host.isEmpty() || !host.contains(u'.') || host.startsWith(u'.') || host.endsWith(u'.')) return std::nullopt;
    return url;
}

}  // namespace tovaka
