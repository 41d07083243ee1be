#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace tovaka {

// Plays one sound file at a time. Starting a new file or stopping ends the current one.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Playing, Completed };
    Q_ENUM(State)

    using QObject::QObject;
    ~AudioPlayer() override = default;

    // Completes with true once playback has begun, false when the file cannot be played
    // (missing, unreadable, unsupported) or when another play or stop replaced this one first.
    virtual QCoro::Task<bool> play(QString filePath) = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;

signals:
    void stateChanged(tovaka::AudioPlayer::State state);
    // The file played to its end (not emitted after stop()).
    void playbackCompleted();
    // Playback that had begun broke off.
    void playbackFailed(const QString& message);
};

}  // namespace tovaka
