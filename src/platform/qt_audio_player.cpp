/*
 * Plays one local audio file at a time through a media player and audio output that are built
 * lazily. Each play() or stop() bumps generation_ and clears startResult_. play() then waits,
 * looping on startSettled, until its start either succeeds (PlayingState) or fails (error or
 * invalid media). It also stops waiting when a later call replaces it. The player's signals drive
 * state_ through setState, which emits only on change. Failures that come after a successful start
 * are reported through playbackFailed instead of the start result.
 */
#include "platform/qt_audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

QtAudioPlayer::QtAudioPlayer(QObject* parent) : AudioPlayer(parent) {
    // The timer is parented to this, so it never fires after destruction; ensurePlayer makes a
    // later or earlier build a no-op.
    QTimer::singleShot(kWarmUpDelayMs, this, [this] { ensurePlayer(); });
}

QMediaPlayer* QtAudioPlayer::ensurePlayer() {
    if (player_) return player_;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &QtAudioPlayer::onPlaybackStateChanged);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onMediaStatusChanged);
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) { onError(message); });
    return player_;
}

QtAudioPlayer::~QtAudioPlayer() = default;

QCoro::Task<bool> QtAudioPlayer::play(QString filePath) {
    QPointer<QtAudioPlayer> guard(this);
    // Remembers which call this is, so the wait below can tell when a later play() or stop() has
    // replaced it.
    const quint64 generation = ++generation_;
    startResult_.reset();
    ensurePlayer()->stop();
    // Emitted before this call starts waiting, so only earlier waiters wake, see their generation
    // changed and return false.
    emit startSettled();  // an earlier play() still waiting learns that it was replaced

    if (!QFileInfo(filePath).isFile()) {
        qCWarning(lcMedia).noquote() << "[AudioPlayer] cannot play a missing file";
        setState(State::Stopped);
        co_return false;
    }
    // Without an output some media backends crash while rendering, so do not start at all.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCWarning(lcMedia).noquote() << "[AudioPlayer] no audio output device";
        setState(State::Stopped);
        co_return false;
    }
    // player_ and output_ exist here because ensurePlayer ran above.
    output_->setDevice(device);
    player_->setSource(QUrl::fromLocalFile(filePath));
    player_->play();
    // Waits until this call's start is settled. For example, if stop() runs meanwhile, generation_
    // no longer matches and the call returns false.
    for (;;) {
        if (generation_ != generation) co_return false;
        if (startResult_) co_return *startResult_;
        co_await qCoro(this, &QtAudioPlayer::startSettled);
        // The player may be destroyed while suspended; the guard stops the loop from touching
        // freed members.
        if (!guard) co_return false;
    }
}

void QtAudioPlayer::stop() {
    // Bumping the generation makes any waiting play() return false when woken by the signal below.
    ++generation_;
    startResult_.reset();
    if (player_) player_->stop();
    setState(State::Stopped);
    emit startSettled();
}

void QtAudioPlayer::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

void QtAudioPlayer::settleStart(bool started) {
    // Only the first outcome of a start counts, so a later error cannot overturn a start that
    // already succeeded.
    if (startResult_) return;
    startResult_ = started;
    emit startSettled();
}

void QtAudioPlayer::onPlaybackStateChanged() {
    switch (player_->playbackState()) {
        case QMediaPlayer::PlayingState:
            setState(State::Playing);
            settleStart(true);
            break;
        case QMediaPlayer::StoppedState:
            // Stopping because the file ended counts as completion; any other stop only sets
            // Stopped.
            if (player_->mediaStatus() == QMediaPlayer::EndOfMedia) {
                complete();
            } else {
                setState(State::Stopped);
            }
            break;
        case QMediaPlayer::PausedState:
            break;
    }
}

void QtAudioPlayer::onMediaStatusChanged() {
    switch (player_->mediaStatus()) {
        case QMediaPlayer::EndOfMedia:
            complete();
            break;
        case QMediaPlayer::InvalidMedia:
            // Invalid media is treated as a start failure only while the start is still unsettled.
            if (!startResult_) onError(QStringLiteral("the file cannot be played"));
            break;
        default:
            break;
    }
}

void QtAudioPlayer::onError(const QString& message) {
    qCWarning(lcMedia).noquote() << "[AudioPlayer] playback failed:" << message;
    // Taken before setState, since settleStart below changes startResult_.
    const bool wasStarting = !startResult_.has_value();
    setState(State::Stopped);
    if (wasStarting) {
        settleStart(false);
    } else {
        emit playbackFailed(message);
    }
}

void QtAudioPlayer::complete() {
    // EndOfMedia may arrive both as a media status and with StoppedState, so completion is emitted
    // only once, on leaving Playing.
    if (state_ != State::Playing) return;
    setState(State::Completed);
    emit playbackCompleted();
}

}  // namespace tovaka
