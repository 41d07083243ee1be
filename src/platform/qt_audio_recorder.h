#pragma once

#include <QObject>
#include <memory>

#include "platform/audio_recorder.h"
#include "platform/wav_writer.h"

class QAudioSource;
class QIODevice;

namespace tovaka {

// Records the default microphone, 44.1 kHz mono when the device allows it, else the device's own rate.
class QtAudioRecorder : public QObject, public AudioRecorder {
    Q_OBJECT
public:
    explicit QtAudioRecorder(QObject* parent = nullptr);
    ~QtAudioRecorder() override;

    bool hasInputDevice() const override;
    bool start(QString filePath) override;
    QCoro::Task<std::optional<QString>> stop() override;
    bool isRecording() const override { return source_ != nullptr; }
    double currentLevelDbfs() const override { return source_ ? levelDbfs_ : kSilenceDbfs; }

private:
    void drain();
    void release();

    std::unique_ptr<QAudioSource> source_;
    QIODevice* input_ = nullptr;  // owned by source_
    WavWriter writer_;
    QString filePath_;
    bool writeFailed_ = false;
    double levelDbfs_ = kSilenceDbfs;
};

}  // namespace tovaka
