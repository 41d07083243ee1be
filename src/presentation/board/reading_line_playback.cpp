/*
 * Splits a reading line into groups and plays them one after another in a coroutine that reaches
 * its owner only through a QPointer, so deleting the owner ends the run at its next check. Every
 * wait, whether for speech or for a recording, listens to one latch per playback. cancel(), stop()
 * and the destructor open that latch, so every pending wait ends. A recording that cannot be
 * resolved, started or finished cleanly is spoken instead. play() raises the playing flag, and the
 * Finish guard in run() lowers it however the coroutine ends.
 */
#include "presentation/board/reading_line_playback.h"

#include <QStringList>
#include <QTimer>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/async_latch.h"
#include "core/utils/spoken_text.h"
#include "data/providers/tts_service.h"
#include "data/services/analytics_service.h"
#include "data/services/media_path_resolver.h"
#include "data/services/media_storage_service.h"
#include "platform/audio_player.h"

namespace tovaka {

namespace {

// Opens the latch whether the speech task finished or threw, so a broken speech step never leaves
// speakAndWait waiting.
QCoro::Task<> relayEnd(QCoro::Task<> work, std::shared_ptr<AsyncLatch> ended) {
    try {
        co_await work;
    } catch (...) {
        // The speech service reports nothing; a broken step only ends the wait.
        qCWarning(lcSpeech).noquote() << "[ReadingLine] Playback step failed:"
                                      << describeError(std::current_exception());
    }
    ended->open();
}

// From the event loop, never inside the signal that decided it, and after the signals emitted with it.
void openSoon(const std::shared_ptr<AsyncLatch>& latch) {
    // With a zero delay the latch opens on a later turn of the event loop, not while the emitting
    // signal or its caller is still running.
    QTimer::singleShot(0, [latch] { latch->open(); });
}

// An already finished task, so play() can return a task even when it refuses to start.
QCoro::Task<> nothingToPlay() { co_return; }

// Deleter for the watcher in playRecording: the object goes through the event loop instead of
// being deleted at once when the coroutine lets it go.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

// A recorded or custom source with an empty or missing path falls through to tts, so the item is
// still heard.
ReadingLineSoundKind effectiveSoundKindOf(const TileEntity& item) {
    const bool hasPath = item.soundPath && !item.soundPath->isEmpty();
    if (hasPath && item.soundSource == SoundSource::recorded) return ReadingLineSoundKind::recorded;
    if (hasPath && item.soundSource == SoundSource::custom) return ReadingLineSoundKind::custom;
    return ReadingLineSoundKind::tts;
}

// Example: [tts a, tts b, recorded c, tts d] gives {tts [a, b] "a b"}, {recorded [c] ""}, {tts [d]
// "d"}. Null items are skipped, and a null item between two tts items does not split their run.
std::vector<ReadingLineGroup> groupReadingLine(const TileList& items) {
    std::vector<ReadingLineGroup> groups;
    QStringList run;
    // Only ever called while a run is open, and then the last group is that run's tts group, so
    // back() is the right target.
    const auto closeRun = [&] {
        if (run.isEmpty()) return;
        groups.back().spokenText = run.join(QLatin1Char(' '));
        run.clear();
    };
    for (const auto& item : items) {
        if (!item) continue;
        const ReadingLineSoundKind kind = effectiveSoundKindOf(*item);
        if (kind == ReadingLineSoundKind::tts) {
            if (run.isEmpty()) groups.push_back(ReadingLineGroup{.kind = kind, .items = {}, .spokenText = {}});
            groups.back().items.push_back(item);
            run.append(spokenTextOf(*item));
            continue;
        }
        // A recorded or custom item ends the open speech run before it becomes a group of its own.
        closeRun();
        groups.push_back(ReadingLineGroup{
            .kind = kind,
            .items = {item},
            .spokenText = kind == ReadingLineSoundKind::custom ? spokenTextOf(*item) : QString(),
        });
    }
    // Closes a run that reaches the end of the line.
    closeRun();
    return groups;
}

std::optional<QString> recordingFilePath(const MediaStorageService& media, const QString& soundPath) {
    if (!media.isInitialized()) return std::nullopt;
    // Only a file of the media folders: a recording path that came from outside never names a file beside them.
    return MediaPathResolver(media.mediaRoot(), MediaStorageService::mediaFolders()).resolve(soundPath);
}

ReadingLinePlayback::ReadingLinePlayback(TtsService& tts, AudioPlayer& player, const MediaStorageService& media,
                                         AnalyticsService* analytics, QObject* parent)
    : QObject(parent), tts_(&tts), player_(&player), media_(&media), analytics_(analytics) {}

ReadingLinePlayback::~ReadingLinePlayback() {
    // The running playback finds its owner gone when it resumes and ends there.
    if (cancelled_) openSoon(cancelled_);
}

// A second request while playing_ is set is ignored. Each playback gets a fresh latch, so a latch
// opened for an earlier playback cannot stop this one.
QCoro::Task<> ReadingLinePlayback::play(QString boardId, TileList items) {
    if (items.empty() || playing_) return nothingToPlay();
    cancelled_ = std::make_shared<AsyncLatch>();
    setPlaying(true);
    if (analytics_) analytics_->readingLinePlayed(boardId, static_cast<int>(items.size()));
    return run(QPointer<ReadingLinePlayback>(this), cancelled_, groupReadingLine(items));
}

void ReadingLinePlayback::cancel() {
    // Opening is deferred, so the loop in run() sees the cancellation only between steps, and the
    // waits end on the next turn of the event loop.
    if (cancelled_) openSoon(cancelled_);
}

void ReadingLinePlayback::stop() {
    cancel();
    // Cancellation alone lets the current sound finish. Stopping the services also cuts that sound
    // off.
    if (tts_) tts_->stop();
    if (player_) player_->stop();
}

void ReadingLinePlayback::setPlaying(bool playing) {
    if (playing_ == playing) return;
    playing_ = playing;
    emit playingChanged(playing);
}

QCoro::Task<> ReadingLinePlayback::run(QPointer<ReadingLinePlayback> self, std::shared_ptr<AsyncLatch> cancelled,
                                       std::vector<ReadingLineGroup> groups) {
    // Clears the flag however the playback ends, and releases the waits that still listen for cancellation.
    struct Finish {
        QPointer<ReadingLinePlayback> self;
        std::shared_ptr<AsyncLatch> cancelled;
        // Touches the owner only if it still exists and still holds this playback's latch. The
        // latch itself is always opened, which releases every listener of the finished playback.
        ~Finish() {
            if (self && self->cancelled_ == cancelled) {
                self->cancelled_.reset();
                self->setPlaying(false);
            }
            cancelled->open();
        }
    };
    Finish finish{self, cancelled};

    // Checked before each group and before each recorded item, so a cancellation or a deleted
    // owner ends the loop at the next boundary.
    const auto stopped = [&] { return !self || cancelled->isOpen(); };
    for (const ReadingLineGroup& group : groups) {
        if (stopped()) co_return;
        // tts and custom groups are both spoken from the group's joined spokenText.
        if (group.kind != ReadingLineSoundKind::recorded) {
            auto speech = speakAndWait(self->tts_, group.spokenText, cancelled);
            co_await speech;
            continue;
        }
        for (const auto& item : group.items) {
            if (stopped()) co_return;
            bool played = false;
            const std::optional<QString> file =
                self->media_ ? recordingFilePath(*self->media_, item->soundPath.value_or(QString())) : std::nullopt;
            if (file) {
                auto recording = playRecording(self->player_, *file, self->recordingLimit_, cancelled);
                played = co_await recording;
            }
            // Falls back to speaking the item whenever the recording did not play through.
            if (played) continue;
            if (stopped()) co_return;
            auto speech = speakAndWait(self->tts_, spokenTextOf(*item), cancelled);
            co_await speech;
        }
    }
}

QCoro::Task<> ReadingLinePlayback::speakAndWait(QPointer<TtsService> tts, QString text,
                                                std::shared_ptr<AsyncLatch> cancelled) {
    if (!tts) co_return;
    auto ended = std::make_shared<AsyncLatch>();
    // Cancellation ends the wait at once. The speech itself keeps going unless stop() halts the
    // service.
    cancelled->whenOpen([ended] { ended->open(); });
    auto speech = tts->speak(text);
    auto relay = relayEnd(std::move(speech), ended);
    auto wait = ended->wait();
    co_await wait;
}

QCoro::Task<bool> ReadingLinePlayback::playRecording(QPointer<AudioPlayer> player, QString filePath,
                                                     std::chrono::milliseconds limit,
                                                     std::shared_ptr<AsyncLatch> cancelled) {
    if (!player) co_return false;
    bool started = false;
    try {
        // A start that throws counts the same as one that did not start.
        auto start = player->play(filePath);
        started = co_await start;
    } catch (...) {
        started = false;
    }
    // The player may have been deleted during the await.
    if (!started || !player) co_return false;
    // A recording that is no longer playing right after starting is counted as played, with
    // nothing to wait for.
    if (player->state() != AudioPlayer::State::Playing) co_return true;

    auto ended = std::make_shared<AsyncLatch>();
    auto brokeOff = std::make_shared<bool>(false);
    // Direct connections only take note; the decision waits for the next turn of the event loop, because a
    // player reports a failure as "stopped" first and "failed" right after.
    std::unique_ptr<QObject, DeleteLater> watcher(new QObject);
    QObject::connect(player.data(), &AudioPlayer::playbackCompleted, watcher.get(), [ended] { openSoon(ended); });
    QObject::connect(player.data(), &AudioPlayer::stateChanged, watcher.get(), [ended](AudioPlayer::State state) {
        if (state != AudioPlayer::State::Playing) openSoon(ended);
    });
    QObject::connect(player.data(), &AudioPlayer::playbackFailed, watcher.get(), [ended, brokeOff] {
        *brokeOff = true;
        openSoon(ended);
    });
    QObject::connect(player.data(), &QObject::destroyed, watcher.get(), [ended] { openSoon(ended); });
    // The limit timer is parented to the watcher, so it dies with the watcher and cannot fire
    // after the coroutine has ended.
    QTimer::singleShot(limit, watcher.get(), [ended] { ended->open(); });
    cancelled->whenOpen([ended] { ended->open(); });

    auto wait = ended->wait();
    co_await wait;
    // Only playbackFailed makes the result false. Completion, stopping, the player's destruction,
    // the time limit and cancellation all count as played.
    co_return !*brokeOff;
}

}  // namespace tovaka
