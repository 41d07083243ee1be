#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace tovaka {

class AppIcons;
class AppPalette;

// The edit button at the reading line's end: a pencil or a lock that fills while the unlocking press runs; on
// phones it widens during the press.
class ReadingLineEditButton : public QWidget {
    Q_OBJECT
public:
    ReadingLineEditButton(const AppIcons& icons, QWidget* parent);

    std::function<void()> onPressStart;
    std::function<void()> onTap;
    std::function<void()> onPressCancel;

    // `area`: the vertical band and the end edge it touches (its right edge, or its left one when rtl).
    void setAnchor(const QRectF& area, bool rtl);
    void setState(double side, bool locked, bool highContrast, const AppPalette& colors);
    // Widening applies on phones only; maxWidth caps it (0.75 of the window).
    void setProgress(double progress, bool phone, double maxWidth);
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }

    bool isWidened() const { return widened_; }
    double progress() const { return progress_; }
    double side() const { return side_; }

    // The target width for the state: 3 s while a phone press runs, held between s and maxWidth.
    double targetWidth() const { return widened_ ? std::max(side_, std::min(3 * side_, maxWidth_)) : side_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Rounded on the start side only; the end side touches the bar's end edge.
    QPainterPath shapeFor(const QRectF& box, double radius) const;

    void retarget(bool animated);

    void place();

    const AppIcons& icons_;
    QRectF area_;
    bool rtl_ = false;
    double side_ = 44;
    double currentWidth_ = 0;
    double progress_ = 0;
    double maxWidth_ = 1e9;
    bool phone_ = false;
    bool widened_ = false;
    bool locked_ = false;
    bool highContrast_ = false;
    bool pressed_ = false;
    bool animationsEnabled_ = true;
    QColor primary_;
    QColor error_;
    QColor ink_;
    QVariantAnimation widthAnimation_;
};

}  // namespace tovaka
