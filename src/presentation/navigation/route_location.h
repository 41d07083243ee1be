#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace tovaka {

// A location the router can show: a path and its query, in the order given. Values are kept decoded.
struct RouteLocation {
    QString path;
    QList<std::pair<QString, QString>> query;

    // Accepts "/register?email=a%40b.c"; a missing path reads as "/".
    static RouteLocation parse(const QString& text);
    // Percent-encodes each query key and value, so a value can never add keys of its own.
    QString toString() const;

    std::optional<QString> queryValue(const QString& key) const;
    RouteLocation withQuery(const QString& key, const QString& value) const;

    bool operator==(const RouteLocation&) const = default;
};

// "/register?email=<encoded>": the one way screens build a location with query values.
QString locationWithQuery(const QString& path, const QList<std::pair<QString, QString>>& query);

}  // namespace tovaka
