#pragma once

#include <QList>
#include <QStringList>

#include "platform/audio_recorder.h"
#include "platform/wav_writer.h"

namespace tovaka {

// stop() writes a real WAV file (44.1 kHz mono) holding `samples`, as a microphone would have.
class FakeAudioRecorder : public AudioRecorder {
public:
    bool hasInputDevice() const override { return inputDevice; }

    bool start(QString filePath) override {
        startedPaths.append(filePath);
        if (refuseNextStart) {
            refuseNextStart = false;
            return false;
        }
        if (!inputDevice || recording_) return false;
        recording_ = true;
        path_ = filePath;
        return true;
    }

    QCoro::Task<std::optional<QString>> stop() override {
        if (!recording_) co_return std::nullopt;
        recording_ = false;
        if (failOnStop) co_return std::nullopt;
        WavWriter writer;
        if (!writer.open(path_, 44100, 1)) co_return std::nullopt;
        writer.write(QByteArrayView(reinterpret_cast<const char*>(samples.constData()),
                                    samples.size() * qsizetype(sizeof(qint16))));
        if (!writer.close()) co_return std::nullopt;
        co_return QString(path_);  // a copy: co_return of a member would move it out
    }

    bool isRecording() const override { return recording_; }
    double currentLevelDbfs() const override { return recording_ ? levelDbfs : kSilenceDbfs; }

    bool inputDevice = true;
    bool failOnStop = false;
    // The next start fails as a busy or broken device would.
    bool refuseNextStart = false;
    double levelDbfs = kSilenceDbfs;                 // what the microphone hears while recording
    QList<qint16> samples = QList<qint16>(4410, 0);  // 0.1 s of silence
    QStringList startedPaths;

private:
    bool recording_ = false;
    QString path_;
};

}  // namespace tovaka
