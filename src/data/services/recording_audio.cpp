/*
 * Reads WAV files into the first channel's samples as floats of about -1 to 1, then uses them to
 * trim quiet edges off a recording and to measure its length. readWavFirstChannel walks the RIFF
 * chunks, takes the layout from "fmt " and decodes "data" through sampleAt. trimRecordingSilence
 * compares 20 ms windows with the loudest one, writes the kept range as 16-bit mono beside the
 * file and renames it over the original. A trimmed file is therefore mono 16-bit whatever the
 * input was. wavDurationMs counts first-channel samples.
 */
#include "data/services/recording_audio.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/wav_writer.h"

namespace tovaka {

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

quint16 u16At(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32At(const char* p) { return qFromLittleEndian<quint32>(p); }

std::optional<float> sampleAt(const char* p, quint16 format, int bits) {
    if (format == kFormatPcm) {
        switch (bits) {
            case 8:
                // 8-bit PCM is unsigned around 128: byte 0 gives -1, 128 gives 0 and 255 gives
                // about 0.992.
                return (static_cast<int>(static_cast<unsigned char>(*p)) - 128) / 128.0f;
            case 16:
                return qFromLittleEndian<qint16>(p) / 32768.0f;
            case 24: {
                qint32 v = static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8) |
                           (static_cast<unsigned char>(p[2]) << 16);
                // Sign-extends the 24-bit value: 0xFFFFFF becomes -1, giving -1/8388608.
                if (v & 0x800000) v -= 0x1000000;
                return v / 8388608.0f;
            }
            case 32:
                // Divided in double, then narrowed to float.
                return static_cast<float>(qFromLittleEndian<qint32>(p) / 2147483648.0);
            default:
                return std::nullopt;
        }
    }
    if (format == kFormatFloat) {
        if (bits == 32) {
            const quint32 raw = u32At(p);
            float v;
            // memcpy reinterprets the little-endian bits as an IEEE float without an aliasing
            // cast.
            std::memcpy(&v, &raw, sizeof v);
            return v;
        }
        if (bits == 64) {
            const quint64 raw = qFromLittleEndian<quint64>(p);
            double v;
            std::memcpy(&v, &raw, sizeof v);
            return static_cast<float>(v);
        }
    }
    return std::nullopt;
}

// The last window may be shorter; the sum is divided by its real length. Callers only pass a start
// below the sample count, so that length is never zero.
double windowRms(const std::vector<float>& samples, std::size_t start, std::size_t window) {
    const std::size_t end = std::min(start + window, samples.size());
    double sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(end - start));
}

bool replaceRecording(const QString& from, const QString& to) {
    std::error_code error;
    // With an error_code this call reports failure instead of throwing.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    return !error;
}

bool writeMono16(const QString& path, int sampleRate, const float* samples, std::size_t count) {
    QByteArray pcm;
    pcm.resize(qsizetype(count * 2));
    for (std::size_t i = 0; i < count; ++i) {
        // Scaled by 32768 and clamped: 1.0 gives 32768, which becomes 32767, and -1.0 gives
        // -32768.
        const long v = std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32768.0f);
        const qint16 clamped = static_cast<qint16>(std::clamp(v, -32768L, 32767L));
        std::memcpy(pcm.data() + i * 2, &clamped, 2);  // the writer takes machine byte order
    }
    WavWriter writer;
    // The result of close counts too, so a failure while finishing the file also reports false.
    if (!writer.open(path, sampleRate, 1)) return false;
    const bool written = writer.write(pcm);
    return writer.close() && written;
}

}  // namespace

std::optional<WavFirstChannel> readWavFirstChannel(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Anything shorter than the 12-byte RIFF/WAVE header, or with other tags, is not read.
    if (bytes.size() < 12 || std::memcmp(bytes.constData(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.constData() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    quint16 format = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
    bool haveFormat = false;
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const char* head = bytes.constData() + offset;
        const qint64 declared = u32At(head + 4);
        const qsizetype body = offset + 8;
        const qsizetype available = bytes.size() - body;
        // A recorder that never patched its sizes leaves them too big; read what is there.
        const qsizetype size = qsizetype(std::min<qint64>(declared, available));
        // Bytes 0, 2, 4, 12 and 14 of the body hold format, channels, rate, block align and bits.
        // For the extensible tag, the real format is read from offset 24 when the chunk is long
        // enough.
        if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
            const char* f = bytes.constData() + body;
            format = u16At(f);
            channels = u16At(f + 2);
            sampleRate = static_cast<int>(u32At(f + 4));
            blockAlign = u16At(f + 12);
            bits = u16At(f + 14);
            if (format == kFormatExtensible && size >= 26) format = u16At(f + 24);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            // A data chunk met before any "fmt " is rejected, and the block align must cover one
            // sample of every channel.
            const int bytesPerSample = bits / 8;
            if (!haveFormat || channels < 1 || sampleRate <= 0 || bits % 8 != 0 || bytesPerSample < 1 ||
                blockAlign < channels * bytesPerSample) {
                return std::nullopt;
            }
            WavFirstChannel audio;
            audio.sampleRate = sampleRate;
            audio.channelCount = channels;
            // A partial last frame is dropped: 1001 bytes with block align 4 give 250 frames.
            const qsizetype frames = size / blockAlign;
            audio.samples.reserve(std::size_t(frames));
            for (qsizetype i = 0; i < frames; ++i) {
                const std::optional<float> v = sampleAt(bytes.constData() + body + i * blockAlign, format, bits);
                // An unsupported format or bit depth rejects the whole file.
                if (!v) return std::nullopt;
                audio.samples.push_back(*v);
            }
            return audio;
        }
        // Chunk bodies are padded to an even length, so a 13-byte chunk moves the offset by 8 +
        // 14.
        offset = body + size + (size % 2);
    }
    // No data chunk, or none before the bytes run out, gives nothing.
    return std::nullopt;
}

bool trimRecordingSilence(const QString& path) {
    const std::optional<WavFirstChannel> audio = readWavFirstChannel(path);
    if (!audio) return false;
    const std::vector<float>& samples = audio->samples;
    // At 44100 Hz a window is 882 samples, and at least 3 windows (60 ms) are needed to trim at
    // all.
    const std::size_t window = std::size_t(std::lround(0.02 * audio->sampleRate));
    const std::size_t n = samples.size();
    if (window == 0 || n < 3 * window) return false;

    double peak = 0;
    for (std::size_t s = 0; s < n; s += window) peak = std::max(peak, windowRms(samples, s, window));
    // The threshold is 3 % of the loudest window's RMS; an almost silent recording is left as it
    // is.
    const double threshold = 0.03 * peak;
    if (threshold < 0.000001) return false;

    std::size_t start = 0;
    for (std::size_t s = 0; s < n; s += window) {
        if (windowRms(samples, s, window) > threshold) {
            // Trimming starts one window before the first loud window, keeping a margin.
            start = s >= window ? s - window : 0;
            break;
        }
    }
    std::size_t end = n;
    // Windows are scanned backwards from n - window, so they line up with the end; the kept range
    // reaches one window past the last loud one, capped at n.
    for (qint64 s = qint64(n) - qint64(window); s >= 0; s -= qint64(window)) {
        if (windowRms(samples, std::size_t(s), window) > threshold) {
            end = std::min(n, std::size_t(s) + 2 * window);
            break;
        }
    }
    const std::size_t minimumCut = std::size_t(std::lround(0.1 * audio->sampleRate));
    // If both edges would lose less than 100 ms (4410 samples at 44100 Hz), the file is left
    // untouched.
    if (start < minimumCut && n - end < minimumCut) return false;
    if (end <= start) return false;

    // Written beside the recording and moved over it, so a failure keeps the untrimmed file.
    const QString temporary = path + QStringLiteral(".trim");
    if (!writeMono16(temporary, audio->sampleRate, samples.data() + start, end - start) ||
        !replaceRecording(temporary, path)) {
        // Removes the partly written or unrenamed temporary file.
        QFile::remove(temporary);
        return false;
    }
    return true;
}

qint64 wavDurationMs(const QString& path) {
    const std::optional<WavFirstChannel> audio = readWavFirstChannel(path);
    if (!audio) return 0;
    // For example, 88200 samples at 44100 Hz give 2000 ms; an unreadable file gives 0.
    return std::llround(double(audio->samples.size()) / audio->sampleRate * 1000.0);
}

}  // namespace tovaka
