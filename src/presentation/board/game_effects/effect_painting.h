#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace tovaka::effect_painting {

// 0xAARRGGBB as the effects write their colours.
QColor argb(quint32 value);
// The colour with its alpha multiplied by opacity (clamped to 0..1).
QColor faded(QColor color, double opacity);

// A blurred copy of a shape's silhouette, made once and drawn on every frame.
struct SoftShadow {
    QImage image;
    // Where the image's top-left corner lies in the shape's coordinates.
    QPointF origin;
    bool isNull() const { return image.isNull(); }
};
// blurRadius as the effects give it (a Gaussian of sigma 0.577 * blurRadius + 0.5).
SoftShadow makeSoftShadow(const QPainterPath& shape, const QColor& color, double blurRadius, double devicePixelRatio);
void drawSoftShadow(QPainter& painter, const SoftShadow& shadow, QPointF offset);

// The effects' text face: "Heebo", falling back to "NotoSansArabic".
QFont textFont(double pixelSize, QFont::Weight weight);

// The dice and coin views: the content fades out over the last 300 ms of their clock of durationMs; the black
// scrim comes in over 250 ms and clears with the content.
double chanceContentOpacity(double ms, double durationMs);
double chanceScrimOpacity(double ms, double durationMs);

// The 0..1 fraction of x.
double fraction(double x);

}  // namespace tovaka::effect_painting
