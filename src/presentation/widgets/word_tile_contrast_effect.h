#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QRgb>

namespace tovaka {

// High contrast: a 3-px white outline of eight white copies, then the picture with more saturation and contrast.
class WordTileContrastEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    // Saturation then contrast on one unpremultiplied pixel; each filter clamps, nothing rounds in between.
    static QRgb contrastPixel(QRgb pixel);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

    void sourceChanged(ChangeFlags flags) override;

private:
    void treat(const QPixmap& source);

    qint64 sourceKey_ = 0;
    QImage picture_;
    QImage outline_;
    int margin_ = 0;
};

}  // namespace tovaka
