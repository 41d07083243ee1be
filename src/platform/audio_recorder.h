#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tovaka {

// Records the microphone into a 16-bit PCM WAV file.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    virtual bool hasInputDevice() const = 0;
    // False when no input device can record or the file cannot be created; one recording at a time.
    virtual bool start(QString filePath) = 0;
    // The finished file's path; nothing when not recording or the file could not be completed.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    virtual bool isRecording() const = 0;

    static constexpr double kSilenceDbfs = -160.0;
    // Peak level of the latest input in dBFS (0 is full scale); kSilenceDbfs when silent or not recording.
    virtual double currentLevelDbfs() const { return kSilenceDbfs; }
};

}  // namespace tovaka
