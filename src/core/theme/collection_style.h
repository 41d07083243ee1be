#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace tovaka {

// A solid outline.
struct BorderSpec {
    QColor color;
    qreal width = 0;

    bool operator==(const BorderSpec&) const = default;
};

class CollectionStyle {
public:
    // "#RRGGBB" in upper case; alpha is dropped.
    static QString hex(const QColor& color);
    // The outline of a board card in a collection: none without a colour text; else 5 wide, falling back to the
    // brand green for a malformed text.
    static std::optional<BorderSpec> boardBorder(const std::optional<QString>& hexText);
};

}  // namespace tovaka
