#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace tovaka {

// The frame of the lock-code dialogs: a card (corners of 20, at most 460 wide, 24 inside) in the middle of the
// window, over a dimmed screen. A tap outside the card or the system back action (Esc) dismisses it; while it is
// open nothing outside it takes taps or keys. It lies inside the window, not in a window of its own, so that a
// tap beside the card reaches it. Deletes itself once finished.
class PinDialogFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr int kPadding = 24;

    // Covers the window of `context`, or the lock-code dialog that `context` lies in (a dialog over a dialog).
    explicit PinDialogFrame(QWidget* context);
    ~PinDialogFrame() override;

    // Where the content goes, top to bottom.
    QVBoxLayout* content() const { return content_; }
    QFrame* card() const { return card_; }

    void finish(bool accepted);
    void dismiss() { finish(false); }
    bool isFinished() const { return finished_; }

    // Shows the frame and completes once it has finished: true when accepted; false when dismissed or when the
    // window went away with it.
    static QCoro::Task<bool> run(QPointer<PinDialogFrame> frame);

signals:
    void finished(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // A lock-code dialog laid over this one is open.
    bool hasFrameAbove() const;

    QFrame* card_;
    QVBoxLayout* content_;
    bool finished_ = false;
};

}  // namespace tovaka
