#pragma once

#include <QObject>
#include <QPointer>

#include "presentation/board/game_effects/frame_ticker.h"

namespace tovaka {

// Runs its value linearly from 0 to 1 over its duration, one step per frame of the ticker, and reports each
// tick and its completion. The value is computed from the elapsed time, never stepped.
class AnimationClock : public QObject {
    Q_OBJECT
public:
    AnimationClock(FrameTicker& ticker, int durationMs, QObject* parent = nullptr);
    ~AnimationClock() override;

    int durationMs() const { return durationMs_; }
    double value() const { return static_cast<double>(elapsedMs_) / durationMs_; }
    // The elapsed time the value stands for, exact to the ticker's millisecond.
    double elapsedMs() const { return static_cast<double>(elapsedMs_); }
    bool isRunning() const { return running_; }

    // Runs from 0 (again, when it already runs).
    void start();
    // Keeps the value.
    void stop();
    // Stops and goes back to 0.
    void reset();

signals:
    void ticked(double value);
    void completed();

private:
    void onFrame();

    QPointer<FrameTicker> ticker_;
    int durationMs_;
    qint64 elapsedMs_ = 0;
    qint64 startedAt_ = 0;
    bool running_ = false;
};

}  // namespace tovaka
