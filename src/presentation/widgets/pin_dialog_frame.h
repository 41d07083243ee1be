#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "presentation/widgets/window_overlay.h"

class QFrame;
class QVBoxLayout;

namespace tovaka {

// The frame of the lock-code dialogs: a card (corners of 20, at most 460 wide, 24 inside) in the middle of the
// window, over a dimmed screen, modal as a `WindowOverlay`. The back action dismisses it wherever the focus was
// left, unless another lock-code dialog lies over it.
class PinDialogFrame : public WindowOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr int kPadding = 24;

    // Covers the window of `context`, or the lock-code dialog that `context` lies in (a dialog over a dialog).
    explicit PinDialogFrame(QWidget* context);

    // Where the content goes, top to bottom.
    QVBoxLayout* content() const { return content_; }
    QFrame* card() const { return card_; }

    void finish(bool accepted);
    void dismiss() override { finish(false); }

    // Shows the frame and completes once it has finished: true when accepted; false when dismissed or when the
    // window went away with it.
    static QCoro::Task<bool> run(QPointer<PinDialogFrame> frame);

signals:
    void finished(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void place() override;
    QWidget* panel() const override;
    bool dismissesOnKeyElsewhere(int key) const override;

private:
    // A lock-code dialog laid over this one is open.
    bool hasFrameAbove() const;

    QFrame* card_;
    QVBoxLayout* content_;
};

}  // namespace tovaka
