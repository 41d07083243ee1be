/*
 * Streams 16-bit PCM into a WAV file. open() writes a 44-byte header with a RIFF size of 36 and a
 * data size of 0. write() appends samples in little-endian order and counts them in dataSize_.
 * close() pads the data to an even length and patches the sizes at offsets 4 and 40. Once a write
 * fails, failed_ makes later writes return false, and close() then skips the patching but still
 * closes the file and reports the failure.
 */
#include "platform/wav_writer.h"

#include <QSysInfo>
#include <QtEndian>
#include <limits>

namespace tovaka {

namespace {

// RIFF keeps sizes in 32 bits, and the RIFF size counts the 36 header bytes after it.
constexpr qint64 kMaxDataSize = std::numeric_limits<quint32>::max() - (WavWriter::kHeaderSize - 8) - 1;

void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendU16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// blockAlign is bytes per frame: stereo gives 2 * 16 / 8 = 4, so 44100 Hz stereo records 176400
// bytes per second.
QByteArray header(int sampleRate, int channelCount, quint32 dataSize, quint32 riffSize) {
    const int blockAlign = channelCount * WavWriter::kBitsPerSample / 8;
    QByteArray out;
    out.reserve(WavWriter::kHeaderSize);
    out.append("RIFF", 4);
    appendU32(out, riffSize);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    appendU32(out, 16);  // size of the format chunk
    appendU16(out, 1);   // PCM
    appendU16(out, static_cast<quint16>(channelCount));
    appendU32(out, static_cast<quint32>(sampleRate));
    appendU32(out, static_cast<quint32>(sampleRate * blockAlign));  // bytes per second
    appendU16(out, static_cast<quint16>(blockAlign));
    appendU16(out, WavWriter::kBitsPerSample);
    out.append("data", 4);
    appendU32(out, dataSize);
    return out;
}

// Leaves the file position just after the four bytes, so it is only used once every sample has
// been written.
bool writeAt(QFile& file, qint64 offset, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    return file.seek(offset) && file.write(bytes, 4) == 4;
}

}  // namespace

// Patches and closes an open file; any error is dropped because no error pointer is passed.
WavWriter::~WavWriter() {
    if (isOpen()) close();
}

bool WavWriter::fail(QString* error, const QString& message) {
    failed_ = true;
    if (error) *error = message;
    return false;
}

bool WavWriter::open(const QString& path, int sampleRate, int channelCount, QString* error) {
    if (isOpen()) return fail(error, QStringLiteral("a file is already open"));
    if (sampleRate <= 0 || channelCount <= 0 || channelCount > 16) {
        return fail(error, QStringLiteral("unsupported audio format"));
    }
    failed_ = false;
    dataSize_ = 0;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(error, file_.errorString());
    const QByteArray head = header(sampleRate, channelCount, 0, kHeaderSize - 8);
    if (file_.write(head) != head.size()) {
        file_.close();
        return fail(error, file_.errorString());
    }
    return true;
}

bool WavWriter::write(QByteArrayView samples) {
    if (!isOpen() || failed_) return false;
    if (samples.isEmpty()) return true;
    // The limit keeps 36 + data + pad within 32 bits: 4294967295 - 36 - 1 leaves room for one pad
    // byte.
    if (dataSize_ + samples.size() > kMaxDataSize) return fail(nullptr, QStringLiteral("the recording is too long"));
    qint64 written = 0;
    // WAV is little-endian, so on big-endian hosts each 16-bit pair is swapped in a copy; a
    // trailing odd byte is left as it is.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        QByteArray swapped(samples.data(), samples.size());
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
        written = file_.write(swapped);
    } else {
        written = file_.write(samples.data(), samples.size());
    }
    // On a short write dataSize_ is not advanced and later writes are refused.
    if (written != samples.size()) return fail(nullptr, file_.errorString());
    dataSize_ += samples.size();
    return true;
}

bool WavWriter::close(QString* error) {
    if (!isOpen()) return fail(error, QStringLiteral("no file is open"));
    bool ok = !failed_;
    // Chunks are padded to an even length; the pad byte counts in the RIFF size only.
    const qint64 pad = dataSize_ % 2;
    // For example, 3 data bytes get one zero pad byte, the RIFF size becomes 36 + 3 + 1 = 40, and
    // the data size stays 3.
    if (ok && pad) ok = file_.write("\0", 1) == 1;
    const quint32 riffSize = static_cast<quint32>(kHeaderSize - 8 + dataSize_ + pad);
    ok = ok && writeAt(file_, 4, riffSize) && writeAt(file_, 40, static_cast<quint32>(dataSize_));
    ok = ok && file_.flush();
    const QString message = file_.errorString();
    file_.close();
    // Falls back to a generic message when QFile reports none.
    if (!ok) return fail(error, message.isEmpty() ? QStringLiteral("the file could not be completed") : message);
    return true;
}

}  // namespace tovaka
