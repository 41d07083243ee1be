#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "domain/entities/enums.h"
#include "domain/repositories/tile_repository.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class AudioPlayer;
class MediaStorageService;
class NeutralTextLanguage;
class RecordingBankSheet;

// What a tile says when tapped: its word, a text typed for it, or a recording.
enum class VoiceMode { tts, customTts, recording };

// The tile's voice as the host holds it (passed in again after every change it applies).
struct TileVoiceValues {
    QString word = {};
    SoundSource soundSource = SoundSource::tts;
    std::optional<QString> soundPath = {};  // the recording's relative path, or the custom text
    std::optional<QString> nikudText = {};

    friend bool operator==(const TileVoiceValues&, const TileVoiceValues&) = default;
};

// One change for the host's content sink. A value left empty is not given; `soundPath` "" clears the stored
// path; `nikudText` given as none clears the pointed form.
struct TileVoiceChange {
    std::optional<QString> soundPath = {};
    std::optional<SoundSource> soundSource = {};
    std::optional<std::optional<QString>> nikudText = {};

    friend bool operator==(const TileVoiceChange&, const TileVoiceChange&) = default;
};

// The strip of level bars of a running recording: the newest bar at the right edge, older ones to the left.
class VoiceLevelDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBarStep = 5;
    static constexpr qreal kBarWidth = 3;

    explicit VoiceLevelDisplay(QWidget* parent = nullptr);

    void setLevels(const QList<double>& levels);
    const QList<double>& levels() const { return levels_; }

    // The bars for values between 0 and 1 (newest last) in a strip of `size`: vertical lines, centred.
    static QList<QLineF> bars(const QList<double>& levels, QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> levels_;
};

// The voice section of the tile editor's content: a mode selector, the custom text field, the recorder with a
// live level display, playback and removal of the recording, and the recordings other tiles already use. It
// holds no tile state: each choice goes to the host as a TileVoiceChange, and the host passes the tile's values
// back in with setValues.
class TileVoiceSection : public QWidget {
    Q_OBJECT
public:
    // The recordings used by live tiles, newest first (read once per run by whoever supplies it).
    using RecordingBank = std::function<QCoro::Task<std::vector<RecordedSoundItem>>()>;

    struct Services {
        MediaStorageService& media;
        AudioPlayer& player;
        AnalyticsService& analytics;
        RecordingBank recordingBank = {};
        // Starts a recording, true once it runs (a platform may first ask for the microphone); the media
        // service's own start when empty.
        std::function<QCoro::Task<bool>()> startRecording = {};
        const AppIcons* icons = nullptr;
        const NeutralTextLanguage* neutralText = nullptr;  // for the direction of the typed text
    };

    struct Callbacks {
        std::function<void(const TileVoiceChange&)> onChanged;
        // The mode that decides the rest of the content panel (the vowel-point section) changed.
        std::function<void(VoiceMode)> onEffectiveModeChanged = {};
    };

    static constexpr int kMaxLevels = 100;

    TileVoiceSection(Services services, QString tileId, const TileVoiceValues& values, Callbacks callbacks,
                     QWidget* parent = nullptr);
    // A recording still running is cancelled and its file deleted.
    ~TileVoiceSection() override;

    void setValues(const TileVoiceValues& values);
    const TileVoiceValues& values() const { return values_; }

    static VoiceMode initialMode(SoundSource source);
    VoiceMode effectiveMode() const;
    std::optional<VoiceMode> chosenMode() const { return chosen_; }
    void selectMode(VoiceMode mode);
    // What the custom text field holds (as typed).
    QString customText() const;

    bool isRecording() const { return recording_; }
    const QList<double>& levels() const { return levels_; }
    std::optional<qint64> lastDurationMs() const { return durationMs_; }
    // The record button: starts when idle, stops (and keeps the recording) while recording.
    void toggleRecording();
    void playRecording();
    void removeRecording();
    const std::vector<RecordedSoundItem>& recordingBank() const { return bank_; }
    // Null while none is open.
    RecordingBankSheet* openRecordingBank();

    // (level in dBFS + 60) / 60 within 0..1.
    static double levelFromDbfs(double dbfs);
    // "0:01" below a second, else minutes and two-digit seconds.
    static QString formatDuration(qint64 milliseconds);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> start(QPointer<TileVoiceSection> self, MediaStorageService* media,
                                   std::function<QCoro::Task<bool>()> begin);
    static QCoro::Task<void> stop(QPointer<TileVoiceSection> self, MediaStorageService* media);
    static QCoro::Task<void> loadBank(QPointer<TileVoiceSection> self, RecordingBank bank);

    void onLevel(double dbfs);
    void stopListening();
    void cancelRunningRecording();
    void emitChange(const TileVoiceChange& change);
    void play(const QString& relativePath);
    void refresh();
    void retranslate();

    Services services_;
    QString tileId_;
    TileVoiceValues values_;
    Callbacks callbacks_;
    std::optional<VoiceMode> chosen_;
    VoiceMode reportedMode_;
    bool recording_ = false;
    bool starting_ = false;
    QList<double> levels_;
    QMetaObject::Connection levelSubscription_;
    std::optional<qint64> durationMs_;
    std::vector<RecordedSoundItem> bank_;
    QPointer<RecordingBankSheet> sheet_;

    QToolButton* modeButtons_[3] = {};
    QLineEdit* customField_ = nullptr;
    QWidget* recordingBox_ = nullptr;
    VoiceLevelDisplay* levelDisplay_ = nullptr;
    QWidget* recordingRow_ = nullptr;
    QLabel* recordingLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QToolButton* removeButton_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QPushButton* bankButton_ = nullptr;
};

}  // namespace tovaka
