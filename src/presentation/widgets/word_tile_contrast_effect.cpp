/*
 * Draws a widget's picture either plainly, optionally turned left to right, or in high contrast as
 * a recoloured copy over a white outline. In high contrast, each visible pixel goes through a
 * saturation matrix and then a contrast stretch about the middle, and the outline is made of eight
 * white silhouettes shifted around the picture. Both images are cached under the source pixmap's
 * cache key. setTreatments and sourceChanged clear that key so the next draw treats the picture
 * again.
 */
#include "presentation/widgets/word_tile_contrast_effect.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/theme/color_math.h"

namespace tovaka {

namespace {

constexpr qreal contrastOutline = 3;
constexpr qreal contrastDiagonal = 2.12;
constexpr double contrastAmount = 1.12;
// 127.5 × (1.12 − 1), so the middle stays put: 128 × 1.12 − 15.3 = 128.06, which rounds to 128.
constexpr double contrastOffset = 15.3;
// Saturation 1.12 with luminance weights 0.2126, 0.7152, 0.0722.
constexpr std::array<std::array<double, 3>, 3> saturationRows{{
    {1.094488, -0.085824, -0.008664},
    {-0.025512, 1.034176, -0.008664},
    {-0.025512, -0.085824, 1.111336},
}};

// Clamps to 0–255, then rounds to the nearest integer by adding 0.5 before truncation.
int channel(double value) { return int(std::clamp(value, 0.0, 255.0) + 0.5); }

}  // namespace

// Example: grey 200 stays 200 after saturation, then 200 × 1.12 − 15.3 = 208.7, giving 209. Alpha
// is kept as it was.
QRgb WordTileContrastEffect::contrastPixel(QRgb pixel) {
    const double r = qRed(pixel);
    const double g = qGreen(pixel);
    const double b = qBlue(pixel);
    std::array<int, 3> out{};
    for (size_t row = 0; row < 3; ++row) {
        const double saturated = std::clamp(
            saturationRows[row][0] * r + saturationRows[row][1] * g + saturationRows[row][2] * b, 0.0, 255.0);
        out[row] = channel(saturated * contrastAmount - contrastOffset);
    }
    return qRgba(out[0], out[1], out[2], qAlpha(pixel));
}

void WordTileContrastEffect::setTreatments(bool contrast, bool mirrored) {
    if (contrast == contrast_ && mirrored == mirrored_) return;
    contrast_ = contrast;
    mirrored_ = mirrored;
    // A zero key never matches a pixmap's cache key, so the next draw treats the picture again.
    sourceKey_ = 0;
    // The bounding rect grows by the outline width only in contrast mode, so Qt must be told it
    // changed.
    updateBoundingRect();
    update();
}

QRectF WordTileContrastEffect::boundingRectFor(const QRectF& rect) const {
    if (!contrast_) return rect;
    return rect.adjusted(-contrastOutline, -contrastOutline, contrastOutline, contrastOutline);
}

void WordTileContrastEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    if (!contrast_) {
        const QRectF box(QPointF(offset), source.deviceIndependentSize());
        painter->save();
        if (mirrored_) {
            // Maps x to 2·centre − x, turning the picture about its own middle.
            painter->translate(2 * box.center().x(), 0);
            painter->scale(-1, 1);
        }
        painter->drawPixmap(box.topLeft(), source);
        painter->restore();
        return;
    }
    // The source pixmap is cached until the picture changes; so is its treated form.
    if (source.cacheKey() != sourceKey_) {
        sourceKey_ = source.cacheKey();
        treat(source);
    }
    // margin_ is in device pixels. At dpr 2, margin_ = ceil(3 × 2) = 6, which is 3 logical pixels,
    // so the outline starts that far up and left of the picture.
    const qreal margin = margin_ / source.devicePixelRatio();
    painter->drawImage(QPointF(offset) - QPointF(margin, margin), outline_);
    painter->drawImage(QPointF(offset), picture_);
}

void WordTileContrastEffect::sourceChanged(ChangeFlags flags) {
    QGraphicsEffect::sourceChanged(flags);
    sourceKey_ = 0;
}

void WordTileContrastEffect::treat(const QPixmap& source) {
    const qreal dpr = source.devicePixelRatio();
    picture_ = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = 0; x < picture_.width(); ++x) {
            // Fully transparent pixels are skipped. The format is non-premultiplied, so the colour
            // maths works on straight colours.
            if (qAlpha(line[x]) != 0) line[x] = contrastPixel(line[x]);
        }
    }
    if (mirrored_) picture_.mirror(true, false);
    picture_.setDevicePixelRatio(dpr);

    // The eight white copies, composed once into one outline image with room for the shifts.
    QImage white = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter whitener(&white);
        // SourceIn keeps each pixel's alpha and replaces its colour with white, giving a
        // silhouette.
        whitener.setCompositionMode(QPainter::CompositionMode_SourceIn);
        whitener.fillRect(white.rect(), QColor::fromRgba(color_math::white));
    }
    margin_ = int(std::ceil(contrastOutline * dpr));
    outline_ = QImage(white.size() + QSize(2 * margin_, 2 * margin_), QImage::Format_ARGB32_Premultiplied);
    outline_.fill(Qt::transparent);
    {
        QPainter composer(&outline_);
        composer.setRenderHint(QPainter::SmoothPixmapTransform);
        static constexpr std::array<QPointF, 8> shifts{{
            {contrastOutline, 0},
            {-contrastOutline, 0},
            {0, contrastOutline},
            {0, -contrastOutline},
            {contrastDiagonal, contrastDiagonal},
            {contrastDiagonal, -contrastDiagonal},
            {-contrastDiagonal, contrastDiagonal},
            {-contrastDiagonal, -contrastDiagonal},
        }};
        // Shifts are in logical units, so they are scaled to device pixels. The diagonal 2.12 is
        // about 3/√2, which puts every copy roughly 3 away.
        for (const QPointF& shift : shifts) composer.drawImage(QPointF(margin_, margin_) + shift * dpr, white);
    }
    // The outline's shifts are symmetric: turned with the picture, it still surrounds it.
    if (mirrored_) outline_.mirror(true, false);
    outline_.setDevicePixelRatio(dpr);
}

}  // namespace tovaka
