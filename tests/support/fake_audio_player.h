/*
 * Audio player for tests: it records every requested path and moves straight to Playing, or to
 * Stopped when refused. finishPlayback() and failPlayback() end playback and emit the matching
 * signal. stateChanged fires only on a real change of state.
 */
#pragma once

#include <QSet>
#include <QStringList>

#include "platform/audio_player.h"

namespace tovaka {

// Starts at once; tests end playback with finishPlayback() or failPlayback().
class FakeAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;

    // A refused path still lands in playedPaths, and the call sets Stopped before reporting false.
    QCoro::Task<bool> play(QString filePath) override {
        playedPaths.append(filePath);
        if (!playSucceeds || unplayablePaths.contains(filePath)) {
            setState(State::Stopped);
            co_return false;
        }
        setState(State::Playing);
        co_return true;
    }

    void stop() override {
        ++stopCount;
        setState(State::Stopped);
    }

    State state() const override { return state_; }

    void finishPlayback() {
        setState(State::Completed);
        emit playbackCompleted();
    }

    void failPlayback(const QString& message) {
        setState(State::Stopped);
        emit playbackFailed(message);
    }

    QStringList playedPaths;
    QSet<QString> unplayablePaths;
    bool playSucceeds = true;
    int stopCount = 0;

private:
    // Repeats are dropped, so calling stop() while already stopped changes only stopCount.
    void setState(State state) {
        if (state_ == state) return;
        state_ = state;
        emit stateChanged(state);
    }

    State state_ = State::Stopped;
};

}  // namespace tovaka
