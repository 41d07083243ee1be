#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "domain/repositories/tile_repository.h"

namespace tovaka {

class AnalyticsService;
class AsyncLatch;
class AudioPlayer;
class MediaStorageService;
class TtsService;

// How one item of the line sounds: its recording, its custom text, or its word through speech.
enum class ReadingLineSoundKind { tts, recorded, custom };

// recorded or custom only with a non-empty soundPath; tts otherwise.
ReadingLineSoundKind effectiveSoundKindOf(const TileEntity& item);

// A run of the line that plays as one: consecutive tts items together, every recorded or custom item alone.
struct ReadingLineGroup {
    ReadingLineSoundKind kind = ReadingLineSoundKind::tts;
    TileList items;
    // tts and custom: what is spoken (the items' spoken texts joined by one blank); empty for recorded.
    QString spokenText;
};

std::vector<ReadingLineGroup> groupReadingLine(const TileList& items);

// The file of a stored recording reference under the media root; nothing for a reference that is empty or
// could lead outside the root, and before the media root is known.
std::optional<QString> recordingFilePath(const MediaStorageService& media, const QString& soundPath);

// Plays a whole reading line for one board screen: speech runs and recordings in order, one at a time. Owned by
// the screen (one per visit): a request while one runs is ignored, and deleting the object (leaving the board)
// ends the playback before its next group. Works on the list it was given; later changes of the line do not
// affect it. Reports no failures: a recording that cannot play is spoken instead, one that never ends is given
// up after the recording limit.
class ReadingLinePlayback : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRecordingLimit{10000};

    // analytics may be null. The collaborators are shared services that normally outlive the playback; it copes
    // when they do not.
    ReadingLinePlayback(TtsService& tts, AudioPlayer& player, const MediaStorageService& media,
                        AnalyticsService* analytics, QObject* parent = nullptr);
    ~ReadingLinePlayback() override;

    void setRecordingLimit(std::chrono::milliseconds limit) { recordingLimit_ = limit; }

    bool isPlaying() const { return playing_; }

    // Plays the items unless the list is empty or a playback runs. Completes when the playback has ended.
    QCoro::Task<> play(QString boardId, TileList items);
    // No further group starts and play() completes soon; what already sounds goes on.
    void cancel();
    // cancel(), and stops the speech service and the audio player.
    void stop();

signals:
    void playingChanged(bool playing);

private:
    static QCoro::Task<> run(QPointer<ReadingLinePlayback> self, std::shared_ptr<AsyncLatch> cancelled,
                             std::vector<ReadingLineGroup> groups);
    // Waits for the speech service to finish the text, or for cancellation.
    static QCoro::Task<> speakAndWait(QPointer<TtsService> tts, QString text, std::shared_ptr<AsyncLatch> cancelled);
    // Plays the recording and waits for its end; false when it could not be started or broke off.
    static QCoro::Task<bool> playRecording(QPointer<AudioPlayer> player, QString filePath,
                                           std::chrono::milliseconds limit, std::shared_ptr<AsyncLatch> cancelled);
    void setPlaying(bool playing);

    QPointer<TtsService> tts_;
    QPointer<AudioPlayer> player_;
    QPointer<const MediaStorageService> media_;
    QPointer<AnalyticsService> analytics_;
    std::chrono::milliseconds recordingLimit_ = kRecordingLimit;
    bool playing_ = false;
    std::shared_ptr<AsyncLatch> cancelled_;  // of the running playback
};

}  // namespace tovaka
