#pragma once

#include <QColor>
#include <QPointF>

namespace tovaka {

// One drop shadow or glow, as a painter draws it (blur radius and spread in logical pixels).
struct ShadowSpec {
    QColor color;
    qreal blurRadius = 0;
    qreal spread = 0;
    QPointF offset{};

    bool operator==(const ShadowSpec&) const = default;
};

}  // namespace tovaka
