#pragma once

#include <QColor>
#include <QString>

namespace tovaka {

// A stored hex colour text ("#RRGGBB", "RRGGBB" or "AARRGGBB", surrounding spaces and the first "#" ignored) as a
// colour, or `fallback` when the text is malformed. The only way stored colour texts become colours.
QColor colorFromHex(const QString& text, QColor fallback = QColor::fromRgba(0xFF2D3436));

}  // namespace tovaka
