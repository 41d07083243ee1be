/*
 * Turns frames of a shared FrameTicker into a timed run: start takes a hold on the ticker and
 * listens to its frame signal, each frame measures time since start, and the run ends by releasing
 * the ticker and emitting completed.
 */
#include "presentation/board/game_effects/animation_clock.h"

#include <algorithm>

namespace tovaka {

AnimationClock::AnimationClock(FrameTicker& ticker, int durationMs, QObject* parent)
    : QObject(parent), ticker_(&ticker), durationMs_(std::max(durationMs, 1)) {}

AnimationClock::~AnimationClock() { stop(); }

void AnimationClock::start() {
    if (!ticker_) return;
    elapsedMs_ = 0;
    startedAt_ = ticker_->nowMs();
    // A restart while running only moves the start time, so acquire and release stay paired.
    if (running_) return;
    running_ = true;
    ticker_->acquire();
    connect(ticker_, &FrameTicker::frame, this, &AnimationClock::onFrame);
}

void AnimationClock::stop() {
    if (!running_) return;
    running_ = false;
    if (!ticker_) return;
    disconnect(ticker_, &FrameTicker::frame, this, &AnimationClock::onFrame);
    ticker_->release();
}

void AnimationClock::reset() {
    stop();
    elapsedMs_ = 0;
}

void AnimationClock::onFrame() {
    if (!running_ || !ticker_) return;
    // Duration 300, 450 ms since start: elapsed clamps to 300 and the run is done.
    elapsedMs_ = std::clamp<qint64>(ticker_->nowMs() - startedAt_, 0, durationMs_);
    const bool done = elapsedMs_ >= durationMs_;
    if (done) stop();
    // A ticked handler may delete the clock; completed is emitted only if it still exists.
    QPointer<AnimationClock> self(this);
    emit ticked(value());
    if (done && self) emit completed();
}

}  // namespace tovaka
