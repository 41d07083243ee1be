#pragma once

#include <QAbstractButton>

#include "presentation/board/game_effects/effect_painting.h"

namespace tovaka {

// The white round close button below the scratch card and the reveal timer: a 52 × 52 circle with a soft
// shadow and a cross. The widget is larger than the circle by the shadow's margin; only the circle takes taps.
class RoundCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 52;
    static constexpr int margin = 16;

    explicit RoundCloseButton(QWidget* parent = nullptr);

    // Places the circle's centre.
    void setCircleCenter(QPointF center);
    QPointF circleCenter() const;
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_ = 1;
    effect_painting::SoftShadow shadow_;
};

}  // namespace tovaka
