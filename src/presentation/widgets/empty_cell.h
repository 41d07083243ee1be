#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

#include "core/theme/app_palette.h"

class QVariantAnimation;

namespace tovaka {

// The cell that marks an empty grid position: a translucent rounded rectangle with a plus, in a colour that
// contrasts with the board behind it. A tap (press and release inside) emits tapped() and runs onTap.
// Give it an accessible name (e.g. the catalogue's "add tile" text); its accessible role is a button.
class EmptyCell : public QWidget {
    Q_OBJECT
public:
    struct StateStyle {
        int fillAlpha;
        int frameAlpha;
        int iconAlpha;
        qreal frameWidth;
        qreal iconSize;
    };

    static constexpr qreal cornerRadius = 12;
    static constexpr qreal pressedScale = 0.93;

    explicit EmptyCell(const QColor& boardBackground = AppPalette::light().surface, QWidget* parent = nullptr);
    ~EmptyCell() override;

    void setBackgroundColor(const QColor& boardBackground);
    QColor backgroundColor() const { return background_; }
    void setOnTap(std::function<void()> onTap);
    // Off: state changes are immediate (reduced motion, tests).
    void setAnimationsEnabled(bool enabled);
    // As a completed tap, without the press animation (keyboard and accessibility activation).
    void activate();

    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }
    // The scale the cell is drawn at now (1, or toward 0.93 while pressed).
    qreal currentScale() const { return scale_; }

    // White on a dark board (sRGB relative luminance below 0.4), else the light palette's textPrimary.
    static QColor contrastColorFor(const QColor& boardBackground);
    static StateStyle styleFor(bool hovered, bool pressed);

    QSize sizeHint() const override { return {96, 96}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setState(bool hovered, bool pressed);
    void animateScale(qreal target);

    QColor background_;
    std::function<void()> onTap_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool animationsEnabled_ = true;
    qreal scale_ = 1.0;
    // Interpolation from the previous state style to the current one (1 = settled).
    StateStyle fromStyle_;
    qreal styleProgress_ = 1.0;
    QVariantAnimation* scaleAnimation_ = nullptr;
    QVariantAnimation* styleAnimation_ = nullptr;
};

}  // namespace tovaka
