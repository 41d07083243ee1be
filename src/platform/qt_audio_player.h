#pragma once

#include <optional>

#include "platform/audio_player.h"

class QAudioOutput;
class QMediaPlayer;

namespace tovaka {

class QtAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    explicit QtAudioPlayer(QObject* parent = nullptr);
    ~QtAudioPlayer() override;

    QCoro::Task<bool> play(QString filePath) override;
    void stop() override;
    State state() const override { return state_; }

signals:
    // Wakes a play() that waits for its start to succeed or fail.
    void startSettled();

private:
    // The media backend takes tens of milliseconds to start up, so it is built at the first play or once the
    // program's start is over, whichever comes first.
    static constexpr int kWarmUpDelayMs = 1500;
    QMediaPlayer* ensurePlayer();
    void setState(State state);
    void settleStart(bool started);
    void onPlaybackStateChanged();
    void onMediaStatusChanged();
    void onError(const QString& message);
    void complete();

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
    State state_ = State::Stopped;
    quint64 generation_ = 0;           // counts play() and stop() calls
    std::optional<bool> startResult_;  // of the latest play()
};

}  // namespace tovaka
