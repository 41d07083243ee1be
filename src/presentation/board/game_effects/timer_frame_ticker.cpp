/*
 * Drives FrameTicker::frame from a 16 ms precise QTimer while beating; nowMs reads an elapsed
 * timer started at construction.
 */
#include "presentation/board/game_effects/timer_frame_ticker.h"

namespace tovaka {

TimerFrameTicker::TimerFrameTicker(QObject* parent) : FrameTicker(parent) {
    elapsed_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, &FrameTicker::frame);
}

void TimerFrameTicker::setBeating(bool beating) {
    if (beating) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

}  // namespace tovaka
