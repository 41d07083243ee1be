#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "core/theme/color_math.h"

namespace tovaka {

class AppIcons;

// One of the reading line's round buttons (home or back, clear, backspace, speak, magnifier): painted, it shrinks
// while pressed and runs its action on a completed tap or Space/Enter.
class ReadingLineCircleButton : public QWidget {
    Q_OBJECT
public:
    enum class Kind { filled, plain, emphasised, speak };
    enum class Glyph { icon, zoomIn, zoomOut };

    ReadingLineCircleButton(Kind kind, const AppIcons& icons, QWidget* parent);

    void setDiameter(double diameter);
    void setIcon(const QString& name, bool mirrored);
    void setGlyph(Glyph glyph) { set(glyph_, glyph); }
    void setColor(const QColor& color) { set(color_, color); }
    // Filled: the high-contrast setting; the others: the theme's high contrast.
    void setHighContrast(bool on) { set(highContrast_, on); }
    void setDarkTheme(bool on) { set(dark_, on); }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    qreal currentScale() const { return scale_; }

    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <typename T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        drawing_ = QPixmap();
        update();
    }

    void animateTo(qreal target);
    void paintButton(QPainter& painter) const;

    Kind kind_;
    const AppIcons& icons_;
    Glyph glyph_ = Glyph::icon;
    QString iconName_;
    bool mirrored_ = false;
    QColor color_ = QColor::fromRgba(color_math::black);
    bool highContrast_ = false;
    bool dark_ = false;
    std::function<void()> action_;
    bool pressed_ = false;
    bool animationsEnabled_ = true;
    qreal scale_ = 1.0;
    QVariantAnimation animation_;
    // The button at rest, drawn once per look and size: frames that repaint the bar (the board's entry fade)
    // only blit it.
    QPixmap drawing_;
    bool drawnEnabled_ = true;
};

}  // namespace tovaka
