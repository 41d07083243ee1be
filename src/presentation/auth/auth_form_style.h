#pragma once

#include <QColor>
#include <QFont>
#include <QLatin1String>
#include <QString>

#include "core/localization/brand.h"

namespace tovaka {

// What the account screens' controls share in how they look: the control font, label colours, the icon size.
namespace auth_form_style {

inline constexpr int kIconSize = 22;

inline QFont controlFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies({QString(kTextFontFamily), QString(kFallbackFontFamily)});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

inline QString colorSheet(const char* type, QColor color) {
    return QStringLiteral("%1 { color: %2; }").arg(QLatin1String(type), color.name(QColor::HexArgb));
}

}  // namespace auth_form_style

}  // namespace tovaka
