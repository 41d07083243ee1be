#include "presentation/navigation/route_location.h"

#include <QUrl>

namespace tovaka {

namespace {

// Besides letters, digits and "-._~", what a path segment may hold without encoding.
constexpr char kSegmentSafe[] = "!$&'()*+,;=:@";

// Forms encode spaces in query values as "+".
QString decodeQuery(const QString& part) {
    QString text = part;
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString encodeQuery(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); }

QString encodeSegment(const QString& segment) {
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, kSegmentSafe));
}

// Split first, decode each segment after: an encoded "/" belongs to its segment and never makes a new one.
// Trailing "/" are dropped ("/home/" is "/home"); any other empty segment stays.
QStringList decodedSegments(const QString& path) {
    QString rest = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    while (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    if (rest.isEmpty()) return {};
    QStringList segments;
    for (const QString& raw : rest.split(QLatin1Char('/'))) segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));
    return segments;
}

}  // namespace

RouteLocation RouteLocation::parse(const QString& text) {
    RouteLocation location;
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    location.path = locationPath(decodedSegments(mark < 0 ? text : text.left(mark)));
    if (mark < 0) return location;
    const QString query = text.mid(mark + 1);
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) {
            location.query.append({decodeQuery(pair), QString()});
        } else {
            location.query.append({decodeQuery(pair.left(eq)), decodeQuery(pair.mid(eq + 1))});
        }
    }
    return location;
}

QString RouteLocation::toString() const { return locationWithQuery(path, query); }

QStringList RouteLocation::segments() const { return decodedSegments(path); }

std::optional<QString> RouteLocation::queryValue(const QString& key) const {
    for (const auto& [k, v] : query) {
        if (k == key) return v;
    }
    return std::nullopt;
}

RouteLocation RouteLocation::withQuery(const QString& key, const QString& value) const {
    RouteLocation copy = *this;
    copy.query.append({key, value});
    return copy;
}

QString locationPath(const QStringList& segments) {
    QString text;
    for (const QString& segment : segments) text += QLatin1Char('/') + encodeSegment(segment);
    return text.isEmpty() ? QStringLiteral("/") : text;
}

QString locationWithQuery(const QString& path, const QList<std::pair<QString, QString>>& query) {
    // The path arrives encoded: "%" and "/" stay, anything that could start a query or fragment is encoded.
    // QUrl always encodes "%", so the pieces between them are encoded one by one.
    QStringList pieces = path.split(QLatin1Char('%'));
    for (QString& piece : pieces)
        piece = QString::fromLatin1(QUrl::toPercentEncoding(piece, QByteArray("/") + kSegmentSafe));
    QString text = pieces.join(QLatin1Char('%'));
    for (qsizetype i = 0; i < query.size(); ++i) {
        text += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        text += encodeQuery(query[i].first);
        text += QLatin1Char('=');
        text += encodeQuery(query[i].second);
    }
    return text;
}

}  // namespace tovaka
