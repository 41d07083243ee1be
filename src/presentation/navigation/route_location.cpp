#include "presentation/navigation/route_location.h"

#include <QUrl>

namespace tovaka {

namespace {

QString decodePath(const QString& part) { return QUrl::fromPercentEncoding(part.toUtf8()); }

// Forms encode spaces in query values as "+".
QString decode(const QString& part) {
    QString text = part;
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString encode(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); }

}  // namespace

RouteLocation RouteLocation::parse(const QString& text) {
    RouteLocation location;
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    location.path = decodePath(mark < 0 ? text : text.left(mark));
    if (location.path.isEmpty()) location.path = QStringLiteral("/");
    if (mark < 0) return location;
    const QString query = text.mid(mark + 1);
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) {
            location.query.append({decode(pair), QString()});
        } else {
            location.query.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
        }
    }
    return location;
}

QString RouteLocation::toString() const { return locationWithQuery(path, query); }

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

QString locationWithQuery(const QString& path, const QList<std::pair<QString, QString>>& query) {
    // Path segments keep their slashes; anything else that could start a query or fragment is encoded.
    QString text = QString::fromLatin1(QUrl::toPercentEncoding(path, "/:@-._~!$&'()*+,;="));
    for (qsizetype i = 0; i < query.size(); ++i) {
        text += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        text += encode(query[i].first);
        text += QLatin1Char('=');
        text += encode(query[i].second);
    }
    return text;
}

}  // namespace tovaka
