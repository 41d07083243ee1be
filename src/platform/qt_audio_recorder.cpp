/*
 * Records the default microphone as 16-bit samples into a WAV file. start() picks a format, opens
 * the writer first, and only then starts the audio source. A failure at any step undoes what was
 * already set up. Each readyRead runs drain, which appends the available bytes to the file and
 * updates the peak level in dBFS. stop() drains what is left, releases the device and closes the
 * writer. It gives back the path only if closing worked and no write failed. source_ being set is
 * what marks a recording as running.
 */
#include "platform/qt_audio_recorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/util/log_categories.h"

namespace tovaka {

QtAudioRecorder::QtAudioRecorder(QObject* parent) : QObject(parent) {}

// A recording still running is cut off; the file is closed but stop()'s checks are skipped.
QtAudioRecorder::~QtAudioRecorder() {
    if (source_) {
        release();
        writer_.close();
    }
}

bool QtAudioRecorder::hasInputDevice() const { return !QMediaDevices::defaultAudioInput().isNull(); }

bool QtAudioRecorder::start(QString filePath) {
    if (source_) {
        qCWarning(lcMedia).noquote() << "[AudioRecorder] a recording is already running";
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        qCWarning(lcMedia).noquote() << "[AudioRecorder] no microphone";
        return false;
    }
    QAudioFormat format;
    // 44.1 kHz mono is tried first; otherwise the device's preferred rate and channels are kept,
    // with the sample format forced to 16-bit, which drain relies on.
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            qCWarning(lcMedia).noquote() << "[AudioRecorder] the microphone cannot deliver 16-bit samples";
            return false;
        }
    }
    QString error;
    // The file is opened before the microphone, so a file error leaves no device running.
    if (!writer_.open(filePath, format.sampleRate(), format.channelCount(), &error)) {
        qCWarning(lcMedia).noquote() << "[AudioRecorder] cannot create the recording file:" << error;
        return false;
    }
    source_ = std::make_unique<QAudioSource>(device, format);
    input_ = source_->start();
    if (input_ == nullptr || source_->error() != QAudio::NoError) {
        qCWarning(lcMedia).noquote() << "[AudioRecorder] the microphone could not be started";
        release();
        writer_.close();
        // The file was already created by the writer, so it is deleted when the microphone fails.
        QFile::remove(filePath);
        return false;
    }
    connect(input_, &QIODevice::readyRead, this, &QtAudioRecorder::drain);
    filePath_ = filePath;
    // Cleared for each recording, so a failed write or a level from an earlier one does not carry
    // over.
    writeFailed_ = false;
    levelDbfs_ = kSilenceDbfs;
    return true;
}

void QtAudioRecorder::drain() {
    if (input_ == nullptr) return;
    const QByteArray samples = input_->readAll();
    if (!samples.isEmpty()) {
        int peak = 0;
        // Reads native-endian 16-bit samples in pairs of bytes; a trailing odd byte is skipped.
        // With several channels the peak covers all of them.
        for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
            qint16 sample;
            std::memcpy(&sample, samples.constData() + i, 2);
            peak = std::max(peak, std::abs(int(sample)));
        }
        // Example: a peak of 16384 gives 20·log10(0.5) ≈ −6.02 dBFS; −32768 gives an absolute
        // value of 32768, so 0 dBFS; all zeros gives kSilenceDbfs.
        levelDbfs_ = peak > 0 ? 20.0 * std::log10(peak / 32768.0) : kSilenceDbfs;
    }
    // Only the first failed write is logged, but the failure is kept so stop() rejects the file.
    if (!writer_.write(samples) && !writeFailed_) {
        writeFailed_ = true;
        qCWarning(lcMedia).noquote() << "[AudioRecorder] writing the recording failed";
    }
}

void QtAudioRecorder::release() {
    // Disconnecting before stopping means drain is not called again on an input that is going
    // away.
    if (input_ != nullptr) input_->disconnect(this);
    input_ = nullptr;
    if (source_) source_->stop();
    source_.reset();
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop() {
    if (!source_) co_return std::nullopt;
    // Picks up samples that arrived since the last readyRead before the device is released.
    drain();
    release();
    QString error;
    const bool closed = writer_.close(&error);
    if (!closed || writeFailed_) {
        qCWarning(lcMedia).noquote() << "[AudioRecorder] the recording could not be completed:" << error;
        co_return std::nullopt;
    }
    co_return QString(filePath_);  // a copy: co_return of a member would move it out
}

}  // namespace tovaka
