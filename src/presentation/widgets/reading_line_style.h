#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QPointF>

#include "core/theme/app_palette.h"

namespace tovaka {

// What the reading line's parts share: the colours of chips and marks, and the curves their motions use.
namespace reading_line_style {

// Chips keep the light theme's green and ink whatever the board's background.
constexpr QRgb chipGreen = AppPalette::lightValues.primary;
constexpr QRgb darkInk = AppPalette::lightValues.textPrimary;

constexpr double spaceBarHeight = 44;

inline QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

inline QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

}  // namespace reading_line_style

}  // namespace tovaka
