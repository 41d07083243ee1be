#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tovaka {

// A location the router can show: a path and its query, in the order given. The path stays percent-encoded
// segment by segment, so an encoded "/", "?" or "%" inside an id never changes which route it names; query
// values are kept decoded.
struct RouteLocation {
    QString path;
    QList<std::pair<QString, QString>> query;

    // Accepts "/register?email=a%40b.c"; a missing path reads as "/". The path is kept in one encoded form.
    static RouteLocation parse(const QString& text);
    // Percent-encodes each query key and value, so a value can never add keys of its own.
    QString toString() const;

    // The decoded path segments; an empty one (as in "/board//edit") stays, so it can match nothing.
    QStringList segments() const;

    std::optional<QString> queryValue(const QString& key) const;
    RouteLocation withQuery(const QString& key, const QString& value) const;

    bool operator==(const RouteLocation&) const = default;
};

// "/board/<encoded id>/edit": the one way to build a path from segments, each percent-encoded on its own.
QString locationPath(const QStringList& segments);

// "/register?email=<encoded>": the one way screens build a location with query values. `path` is taken as
// already encoded (from locationPath or a literal).
QString locationWithQuery(const QString& path, const QList<std::pair<QString, QString>>& query);

}  // namespace tovaka
