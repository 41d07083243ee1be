/*
 * Builds WebP bytes for tests. solidPicture encodes a one-colour image with Qt's writer at quality
 * 100. animatedWebp takes the image chunks of one such single-frame file per colour and wraps them
 * in a RIFF container: a VP8X header, an ANIM chunk, then one ANMF chunk per frame. All integers
 * are written little-endian, and chunk pads odd payloads to an even length.
 */
#include "support/animated_webp.h"

#include <QBuffer>
#include <QImageWriter>

namespace tovaka::test {

namespace {

// Writes the low `bytes` bytes of value, least significant first, and drops any higher bytes;
// 0x1234 with 3 bytes gives 34 12 00.
void appendLe(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

QByteArray chunk(const char* fourcc, const QByteArray& payload) {
    QByteArray out(fourcc, 4);
    appendLe(out, quint32(payload.size()), 4);
    out += payload;
    // The pad byte is not counted in the size field, which is why frameChunks adds size % 2 back
    // when stepping.
    if (payload.size() % 2) out.append('\0');
    return out;
}

// The image chunks (ALPH, VP8 or VP8L) of a single-frame WebP file.
QByteArray frameChunks(const QByteArray& file) {
    QByteArray out;
    // Skips the 12-byte "RIFF", size, "WEBP" header so the walk starts at the first chunk.
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray fourcc = file.mid(at, 4);
        const quint32 size = quint32(uchar(file[at + 4])) | quint32(uchar(file[at + 5])) << 8 |
                             quint32(uchar(file[at + 6])) << 16 | quint32(uchar(file[at + 7])) << 24;
        // A 5-byte payload spans 8 + 5 + 1 = 14 bytes.
        const qsizetype whole = 8 + size + (size % 2);
        if (fourcc == "ALPH" || fourcc == "VP8 " || fourcc == "VP8L") out += file.mid(at, whole);
        at += whole;
    }
    return out;
}

}  // namespace

QByteArray solidPicture(const QColor& color, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}

QByteArray animatedWebp(const QList<QColor>& frames, QSize size, int frameMs, int loopCount) {
    QByteArray vp8x;
    vp8x.append(char(0x02));  // animation
    vp8x.append(QByteArray(3, '\0'));
    // Canvas sizes are stored minus one in 24 bits, so 16 is written as 15.
    appendLe(vp8x, quint32(size.width() - 1), 3);
    appendLe(vp8x, quint32(size.height() - 1), 3);

    QByteArray anim;
    appendLe(anim, 0xffffffffu, 4);  // background
    appendLe(anim, quint32(loopCount), 2);

    QByteArray body = QByteArray("WEBP") + chunk("VP8X", vp8x) + chunk("ANIM", anim);
    for (const QColor& color : frames) {
        QByteArray anmf;
        appendLe(anmf, 0, 3);  // x / 2
        appendLe(anmf, 0, 3);  // y / 2
        appendLe(anmf, quint32(size.width() - 1), 3);
        appendLe(anmf, quint32(size.height() - 1), 3);
        appendLe(anmf, quint32(frameMs), 3);
        anmf.append(char(0x02));  // no blending, no disposal
        anmf += frameChunks(solidPicture(color, size, "WEBP"));
        body += chunk("ANMF", anmf);
    }
    QByteArray file("RIFF");
    // The RIFF size counts everything after this field, including "WEBP".
    appendLe(file, quint32(body.size()), 4);
    return file + body;
}

}  // namespace tovaka::test
