#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace tovaka {

enum class EdgeFadeDirection { left, right, up, down };

// A strip along one edge of its parent, fading from the colour at the edge to transparent inwards, telling
// that more content lies that way. It fades in and out and never takes touches or clicks. It places itself
// along its edge whenever the parent is resized.
class EdgeFade : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 28;
    static constexpr int kFadeMs = 150;

    EdgeFade(EdgeFadeDirection direction, QColor color, QWidget* parent);

    EdgeFadeDirection direction() const { return direction_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // Fades to opacity 1 (shown) or 0 over 150 ms; at once when not animated or not on screen.
    void setFadeVisible(bool visible, bool animated = true);
    bool isFadeVisible() const { return visible_; }
    // The opacity now, 0 to 1.
    qreal opacity() const { return opacity_; }

    // The strip's rectangle inside a parent of that size.
    static QRect stripRect(EdgeFadeDirection direction, QSize parentSize);
    void placeAlongEdge();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EdgeFadeDirection direction_;
    QColor color_;
    bool visible_ = false;
    qreal opacity_ = 0.0;
    QVariantAnimation animation_;
};

}  // namespace tovaka
