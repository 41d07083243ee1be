#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tovaka {

// A value between 0 and 1 that moves to a target over time: a whole run from 0 to 1 takes `fullDurationMs`, a
// shorter way a share of it. A new target replaces the run under way, whose completion is then dropped, as if it had
// never been asked for: a card tapped while the detail screen slides away keeps its detail screen.
class MotionValue : public QObject {
    Q_OBJECT
public:
    MotionValue(qreal initial, int fullDurationMs, QEasingCurve easing, QObject* parent);

    qreal value() const { return value_; }
    bool isMoving() const;
    // Moves to `target` and then runs `done`; without `animate` it gets there (and runs `done`) at once.
    void moveTo(qreal target, bool animate, std::function<void()> done = {});

signals:
    void changed(qreal value);

private:
    void arrive();

    QVariantAnimation* animation_;
    qreal value_;
    int fullDurationMs_;
    std::function<void()> done_;
};

// Draws its widget (with all its children) faded in to `progress` and scaled around its centre from 92 % at 0 to
// full size at 1, over whatever lies behind it.
class ScaleFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr qreal smallest = 0.92;

    explicit ScaleFadeEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    qreal progress() const { return progress_; }
    void setProgress(qreal progress);

protected:
    void draw(QPainter* painter) override;

private:
    qreal progress_ = 1;
};

// Two pages side by side that slide: at 0 the first fills the widget, at 1 the second does; in between the first
// has moved that share of the width to the right and the second comes in from the left. The directions are the
// same in both layout directions. Both pages are shown from the start of a slide (the page coming in is live at
// once); when the slide has settled, the page wholly outside is hidden.
class SlideStack : public QWidget {
    Q_OBJECT
public:
    explicit SlideStack(QWidget* parent = nullptr);

    void setPages(QWidget* first, QWidget* second);
    qreal progress() const { return progress_; }
    void setProgress(qreal progress);
    // A slide begins: both pages are shown.
    void showBoth();
    // A slide has ended: only the page in view stays shown.
    void settle();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> first_;
    QPointer<QWidget> second_;
    qreal progress_ = 0;
};

// Shows its child at a share of the child's height, cut at the bottom, and moves that share to full or to nothing
// over time: a block that grows into its place and shrinks out of it while what follows moves with it. With
// `fade` the child is also drawn at that share of its opacity. At nothing the box is hidden, so neither it nor the
// child takes room, focus or input.
class RevealBox : public QWidget {
    Q_OBJECT
public:
    RevealBox(QWidget* child, int durationMs, QEasingCurve easing, bool fade, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // Where the box is going (or is): open or closed.
    bool isOpen() const { return open_; }
    // The share of the child's height shown now, from 0 to 1.
    qreal share() const;
    bool isMoving() const;
    // Opens or closes the box; without `animate` it is there at once.
    void setOpen(bool open, bool animate);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int childHeight(int width) const;
    void follow(qreal share);

    QWidget* child_;
    MotionValue* motion_;
    QGraphicsOpacityEffect* fade_ = nullptr;
    bool open_ = true;
};

}  // namespace tovaka
