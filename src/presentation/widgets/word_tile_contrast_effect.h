#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QRgb>

namespace tovaka {

// A tile picture's treatments. High contrast: a 3-px white outline of eight white copies, then the picture with
// more saturation and contrast. Mirrored: the picture turned left to right (a back tile's arrow in a board that
// reads right to left).
class WordTileContrastEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setTreatments(bool contrast, bool mirrored);
    bool isContrast() const { return contrast_; }
    bool isMirrored() const { return mirrored_; }

    // Saturation then contrast on one unpremultiplied pixel; each filter clamps, nothing rounds in between.
    static QRgb contrastPixel(QRgb pixel);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

    void sourceChanged(ChangeFlags flags) override;

private:
    void treat(const QPixmap& source);

    bool contrast_ = true;
    bool mirrored_ = false;
    qint64 sourceKey_ = 0;
    QImage picture_;
    QImage outline_;
    int margin_ = 0;
};

}  // namespace tovaka
