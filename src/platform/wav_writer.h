#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace tovaka {

// Writes 16-bit PCM samples into a WAV file. The header's sizes are placeholders until close() patches them.
class WavWriter {
public:
    static constexpr int kHeaderSize = 44;
    static constexpr int kBitsPerSample = 16;

    WavWriter() = default;
    ~WavWriter();  // closes
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or truncates the file and writes the header.
    bool open(const QString& path, int sampleRate, int channelCount, QString* error = nullptr);
    // Interleaved 16-bit samples in the machine's byte order.
    bool write(QByteArrayView samples);
    // Patches the sizes and closes. False when the file could not be completed.
    bool close(QString* error = nullptr);

    bool isOpen() const { return file_.isOpen(); }
    qint64 dataSize() const { return dataSize_; }

private:
    bool fail(QString* error, const QString& message);

    QFile file_;
    qint64 dataSize_ = 0;
    bool failed_ = false;
};

}  // namespace tovaka
