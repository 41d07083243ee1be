#pragma once

#include <QEasingCurve>
#include <QPointF>

namespace tovaka {

// The easing of a CSS-style cubic-bezier(x1, y1, x2, y2): from (0, 0) to (1, 1) through the two control points.
inline QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

}  // namespace tovaka
