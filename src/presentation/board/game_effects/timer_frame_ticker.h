#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "presentation/board/game_effects/frame_ticker.h"

namespace tovaka {

// Beats about sixty times a second on the UI thread's event loop.
class TimerFrameTicker : public FrameTicker {
    Q_OBJECT
public:
    explicit TimerFrameTicker(QObject* parent = nullptr);

    qint64 nowMs() const override { return elapsed_.elapsed(); }
    bool isBeating() const { return timer_.isActive(); }

protected:
    void setBeating(bool beating) override;

private:
    QElapsedTimer elapsed_;
    QTimer timer_;
};

}  // namespace tovaka
