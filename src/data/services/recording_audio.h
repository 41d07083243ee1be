#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace tovaka {

// The first channel of a WAV file as values between -1 and 1.
struct WavFirstChannel {
    int sampleRate = 0;
    int channelCount = 0;
    std::vector<float> samples;
};

// PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits; nothing when unreadable or without a channel.
std::optional<WavFirstChannel> readWavFirstChannel(const QString& path);

// Cuts the quiet lead-in and tail of a finished recording, keeping one 20 ms window before the first and after
// the last loud window, and rewrites the file as mono 16-bit PCM. Leaves the file as it was when it is too short,
// silent, has less than 100 ms to cut at either end, or anything fails. True when the file was rewritten.
bool trimRecordingSilence(const QString& path);

// Milliseconds of audio in the first channel; 0 for an unreadable file.
qint64 wavDurationMs(const QString& path);

}  // namespace tovaka
