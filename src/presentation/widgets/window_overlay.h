#pragma once

#include <QWidget>
#include <functional>

namespace tovaka {

// A modal layer that lies inside a window rather than in a window of its own, so that a tap beside its panel
// reaches it: it covers its parent, keeps the panel placed as the parent's size changes, dismisses on a tap
// outside the panel or the back action (Esc), and while it is open nothing else in its window takes taps or keys
// (a layer opened after it still does, wherever in the window it lies). A press that was already down when it
// opened still ends where it began. It ends once and then deletes itself.
class WindowOverlay : public QWidget {
    Q_OBJECT
public:
    bool isFinished() const { return finished_; }
    virtual void dismiss() = 0;

protected:
    explicit WindowOverlay(QWidget* parent);
    ~WindowOverlay() override;

    // Lays the overlay over its parent and the panel inside it.
    virtual void place() = 0;
    // Presses outside this widget dismiss the overlay.
    virtual QWidget* panel() const = 0;
    // Ends the overlay unless it has ended already: input elsewhere is free again, the overlay hides, `report`
    // runs, and the overlay is deleted later.
    void end(const std::function<void()>& report);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Input elsewhere in the window: `key` is a key press that would be swallowed; return true to dismiss on it.
    virtual bool dismissesOnKeyElsewhere(int key) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when `widget` lies in a layer that is still open and was opened after this one.
    bool isInLaterLayer(const QWidget* widget) const;

    // Layers are numbered in the order they open, so that the newest one takes the input.
    static inline quint64 openedSoFar_ = 0;
    quint64 order_;
    bool finished_ = false;
    // A press beside the panel: its release there dismisses.
    bool pressedBeside_ = false;
    // Buttons whose presses elsewhere in the window were swallowed: their releases go the same way.
    Qt::MouseButtons swallowed_;
};

}  // namespace tovaka
