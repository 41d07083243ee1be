#!/usr/bin/env python3
"""Synthesizes the drumroll and the fanfare of the drumroll game effect.

Our own work: every sample is computed here from sine waves and seeded noise, so the output is the same on
every run. Writes 16-bit mono WAV files to a temporary folder and encodes them to MP3 with `lame` (Debian
package `lame`) as assets/sounds/drumroll.mp3 and assets/sounds/tada.mp3.

Usage: python3 tools/sounds/generate.py [output folder, default assets/sounds]
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100


def one_pole_lowpass(samples, cutoff):
    a = math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for x in samples:
        y = (1 - a) * x + a * y
        out.append(y)
    return out


def one_pole_highpass(samples, cutoff):
    low = one_pole_lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def normalize(samples, peak=0.89):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
        w.writeframes(frames)


def drumroll():
    """A snare roll of 1.9 s that swells, with a low drum body under each stroke."""
    rng = random.Random(20240611)
    length = int(1.9 * RATE)
    noise = [rng.uniform(-1, 1) for _ in range(length)]
    # The snare's rattle: noise without its lowest and highest parts.
    rattle = one_pole_lowpass(one_pole_highpass(noise, 1800), 7000)
    out = [0.0] * length
    strokes_per_second = 24.0
    t = 0.0
    stroke = 0
    while t < 1.85:
        start = int(t * RATE)
        swell = 0.35 + 0.65 * (t / 1.85) ** 1.4
        # Alternate sticks are never quite equal.
        hand = 1.0 if stroke % 2 == 0 else 0.82
        accent = swell * hand * rng.uniform(0.9, 1.05)
        for i in range(int(0.09 * RATE)):
            n = start + i
            if n >= length:
                break
            s = i / RATE
            body = math.sin(2 * math.pi * (185 - 40 * s) * s) * math.exp(-s * 55)
            snap = rattle[n] * math.exp(-s * 38)
            out[n] += accent * (0.55 * body + 0.8 * snap)
        stroke += 1
        t += 1.0 / strokes_per_second * rng.uniform(0.96, 1.04)
    # A short fade so the file ends quietly.
    fade = int(0.06 * RATE)
    for i in range(fade):
        out[length - fade + i] *= 1 - i / fade
    return normalize(out)


def brass(freq, start, duration, length, level, rng):
    """A bright brass-like note: a stack of harmonics with a quick swell and a little vibrato."""
    out = [0.0] * length
    first = int(start * RATE)
    count = int(duration * RATE)
    detune = rng.uniform(-0.6, 0.6)
    for i in range(count):
        n = first + i
        if n >= length:
            break
        s = i / RATE
        attack = min(s / 0.025, 1.0)
        release = min((duration - s) / 0.18, 1.0)
        env = attack * max(release, 0.0) * (0.85 + 0.15 * math.exp(-s * 6))
        vibrato = 1 + 0.004 * math.sin(2 * math.pi * 5.5 * s) * min(s / 0.3, 1.0)
        f = (freq + detune) * vibrato
        value = 0.0
        for h in range(1, 9):
            value += math.sin(2 * math.pi * f * h * s) / (h ** 1.15)
        out[n] = level * env * value
    return out


def tada():
    """Two quick pickup chords and a held major chord over a cymbal splash: 1.4 s."""
    rng = random.Random(1805)
    length = int(1.4 * RATE)
    mix = [0.0] * length
    c4, e4, g4, c5, e5, g5 = 261.63, 329.63, 392.0, 523.25, 659.25, 783.99
    notes = [
        (g4, 0.0, 0.11, 0.5), (c5, 0.0, 0.11, 0.35),
        (c4, 0.13, 1.25, 0.45), (e4, 0.13, 1.25, 0.3), (g4, 0.13, 1.25, 0.35),
        (c5, 0.13, 1.25, 0.4), (e5, 0.15, 1.2, 0.25), (g5, 0.15, 1.2, 0.2),
    ]
    for freq, start, duration, level in notes:
        for i, v in enumerate(brass(freq, start, duration, length, level, rng)):
            mix[i] += v
    noise = [rng.uniform(-1, 1) for _ in range(length)]
    splash = one_pole_highpass(noise, 5000)
    first = int(0.13 * RATE)
    for i in range(length - first):
        s = i / RATE
        mix[first + i] += 0.5 * splash[first + i] * math.exp(-s * 3.2)
    fade = int(0.05 * RATE)
    for i in range(fade):
        mix[length - fade + i] *= 1 - i / fade
    return normalize(mix)


def encode(samples, target):
    lame = shutil.which("lame")
    if not lame:
        sys.exit("lame is missing: apt-get install lame")
    with tempfile.TemporaryDirectory() as folder:
        wav = os.path.join(folder, "sound.wav")
        write_wav(wav, samples)
        subprocess.run([lame, "--quiet", "--noreplaygain", "-m", "m", "-b", "96", wav, target], check=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    encode(drumroll(), os.path.join(folder, "drumroll.mp3"))
    encode(tada(), os.path.join(folder, "tada.mp3"))


if __name__ == "__main__":
    main()
