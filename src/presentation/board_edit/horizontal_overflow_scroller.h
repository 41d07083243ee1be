#pragma once

#include <QColor>
#include <QWidget>

class QGraphicsOpacityEffect;
class QScrollArea;

namespace tovaka {

// A strip across the whole height at one edge: the colour at alpha 64 at the edge fading to nothing inwards.
// It takes no input.
class EdgeTint : public QWidget {
    Q_OBJECT
public:
    EdgeTint(bool atLeft, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    bool atLeft() const { return atLeft_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool atLeft_;
    QColor color_;
};

// A row of controls that may be wider than its room: it scrolls sideways (wheel, touch drag; a drag taps none of
// its buttons) and marks each side where controls are hidden with a fade of the content and a tint in the accent
// colour. The start side is the
// left in a left-to-right layout and the right in a right-to-left one.
class HorizontalOverflowScroller : public QWidget {
    Q_OBJECT
public:
    static constexpr double maxFadeFraction = 0.4;
    static constexpr double hiddenThreshold = 0.5;

    // Takes `content` (a row that keeps its preferred width); `fadeWidth` is the width of the fade and the tint.
    explicit HorizontalOverflowScroller(QWidget* content, double fadeWidth = 32, QWidget* parent = nullptr);
    // Takes a scroll area that sizes and fills its content itself (a row that makes its cells as they come into
    // view) and only scrolls and shades it; the area fills the scroller.
    explicit HorizontalOverflowScroller(QScrollArea* area, double fadeWidth = 32, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return area_; }

    // Whether content lies beyond the start and the end of the visible part (more than half a pixel).
    bool hiddenBefore() const { return hiddenBefore_; }
    bool hiddenAfter() const { return hiddenAfter_; }
    // The sides faded and tinted now.
    bool leftShaded() const;
    bool rightShaded() const;
    // The share of the width that each shaded side fades over: min(fadeWidth ÷ width, 0.4).
    double fadeFraction() const;
    EdgeTint* tint(bool left) const { return left ? leftTint_ : rightTint_; }

    // Scrolls by `pixels` towards the end (negative: towards the start).
    void scrollBy(int pixels);

    // Whether content hides beyond a scroll position of `position` in [minimum, maximum].
    static bool isHiddenBefore(double position, double minimum) { return position - minimum > hiddenThreshold; }
    static bool isHiddenAfter(double position, double maximum) { return maximum - position > hiddenThreshold; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void onMetrics();
    void applyShading();
    // Calls off the press of any button of the row: a finger that drags the row taps nothing.
    void letGoOfPressedControls();

    QWidget* content_;
    double fadeWidth_;
    // Whether the scroller sizes the content (the first constructor) or the area does.
    bool sizesContent_ = true;
    QScrollArea* area_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    EdgeTint* leftTint_ = nullptr;
    EdgeTint* rightTint_ = nullptr;
    bool hiddenBefore_ = false;
    bool hiddenAfter_ = false;
};

}  // namespace tovaka
