/*
 * Holds the colour, font and timing helpers the effects share, and builds soft shadows.
 * makeSoftShadow paints a shape's silhouette into an image with room for the blur, softens its
 * alpha with three pairs of box passes, then tints it. drawSoftShadow reuses that image on every
 * frame at the shape's origin plus an offset.
 */
#include "presentation/board/game_effects/effect_painting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/theme/game_effect_colors.h"

namespace tovaka::effect_painting {

namespace {

// A pixel of the mask colour at the given alpha, premultiplied as the images here store it.
QRgb maskPixel(int alpha) {
    constexpr QRgb mask = game_effect_colors::mask;
    return qPremultiply(qRgba(qRed(mask), qGreen(mask), qBlue(mask), alpha));
}

// One horizontal or vertical box pass over the alpha of a premultiplied image.
void boxPass(QImage& image, int radius, bool horizontal) {
    // A radius of zero or less leaves the image unchanged.
    if (radius <= 0) return;
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> alpha(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            // A line's alpha is copied first because the writes below overwrite the same pixels.
            alpha[static_cast<std::size_t>(i)] = qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
        }
        int sum = 0;
        // Pixels beyond either end count as 0, so the edges fade. With radius 1, the alphas 0,
        // 255, 0 all become 255/3 = 85.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? alpha[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            const int a = sum / window;
            // Only the alpha survives; the colour is set later by the tint.
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = maskPixel(a);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) sum -= alpha[static_cast<std::size_t>(out)];
            if (in < length) sum += alpha[static_cast<std::size_t>(in)];
        }
    }
}

}  // namespace

QColor argb(quint32 value) { return QColor::fromRgba(value); }

QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

SoftShadow makeSoftShadow(const QPainterPath& shape, const QColor& color, double blurRadius, double devicePixelRatio) {
    const double sigma = blurRadius > 0 ? 0.57735 * blurRadius + 0.5 : 0;
    // Three sigma plus one keeps the blur from being cut off at the image's edge. A blurRadius of
    // 10 gives sigma ≈ 6.27 and a margin of 20.
    const double margin = std::ceil(3 * sigma) + 1;
    const QRectF box = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    if (box.isEmpty()) return {};
    // A ratio below 1 is raised to 1.
    const double dpr = std::max(devicePixelRatio, 1.0);
    QImage image((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.translate(-box.topLeft());
        p.fillPath(shape, argb(game_effect_colors::mask));
    }
    // Three box passes come close to a Gaussian.
    const int radius = static_cast<int>(std::round(sigma * dpr));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
    {
        QPainter p(&image);
        // SourceIn keeps the blurred alpha and replaces the colour with the given one.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    // With the ratio set, the image is drawn at its logical size.
    image.setDevicePixelRatio(dpr);
    return {image, box.topLeft()};
}

void drawSoftShadow(QPainter& painter, const SoftShadow& shadow, QPointF offset) {
    if (shadow.isNull()) return;
    painter.drawImage(shadow.origin + offset, shadow.image);
}

QFont textFont(double pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies({QStringLiteral("Heebo"), QStringLiteral("NotoSansArabic")});
    // Rounded, and never below 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::round(pixelSize))));
    font.setWeight(weight);
    return font;
}

double chanceContentOpacity(double ms, double durationMs) {
    const double fadeFrom = durationMs - 300;
    if (ms <= fadeFrom) return 1.0;
    // With a duration of 2600 the fade starts at 2300; at 2450 it is 0.5.
    return std::clamp((durationMs - ms) / 300, 0.0, 1.0);
}

double chanceScrimOpacity(double ms, double durationMs) {
    // At most 0.2; at 125 ms it is 0.1.
    return 0.2 * std::min(ms / 250, 1.0) * chanceContentOpacity(ms, durationMs);
}

// Negative inputs give a positive fraction: −0.25 gives 0.75.
double fraction(double x) { return x - std::floor(x); }

}  // namespace tovaka::effect_painting
