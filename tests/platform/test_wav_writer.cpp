/*
 * Checks that WavWriter writes a 44-byte RIFF/WAVE header for 16-bit PCM, followed by the samples
 * exactly as written, and fills in both sizes on close. Odd-length data gets one pad byte that the
 * data size leaves out. Failure is reported for a missing folder, a zero sample rate, and a write
 * or close with no file open. The helpers turn samples into little-endian bytes and read header
 * fields back at byte offsets.
 */
#include <QtEndian>
#include <QtTest>

#include "platform/wav_writer.h"

using namespace tovaka;

namespace {

// Header fields are little-endian; these read one at any byte offset, aligned or not.
quint32 u32At(const QByteArray& bytes, int offset) { return qFromLittleEndian<quint32>(bytes.constData() + offset); }
quint16 u16At(const QByteArray& bytes, int offset) { return qFromLittleEndian<quint16>(bytes.constData() + offset); }

QByteArray pcm(const QList<qint16>& samples) {
    QByteArray bytes;
    // Each sample goes out as two little-endian bytes, so N samples give 2N bytes.
    for (qint16 sample : samples) {
        char le[2];
        qToLittleEndian(sample, le);
        bytes.append(le, 2);
    }
    return bytes;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // An unreadable file gives empty bytes, which then fails the size check instead of failing
    // here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestWavWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerDescribesTheSamples_data() {
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<qint16>>("samples");
        QTest::newRow("mono 44.1 kHz") << 44100 << 1 << QList<qint16>{0, 1000, -1000, 32767, -32768};
        QTest::newRow("stereo 48 kHz") << 48000 << 2 << QList<qint16>{1, -1, 2, -2};
        // No samples at all must still give a full header with both sizes derived from zero data
        // bytes.
        QTest::newRow("nothing recorded") << 8000 << 1 << QList<qint16>{};
    }
    void headerDescribesTheSamples() {
        QFETCH(int, sampleRate);
        QFETCH(int, channels);
        QFETCH(QList<qint16>, samples);
        QTemporaryDir dir;
        const QString path = dir.filePath("rec.wav");
        const QByteArray data = pcm(samples);

        WavWriter writer;
        QVERIFY(writer.open(path, sampleRate, channels));
        // In two pieces, as an audio source delivers them.
        QVERIFY(writer.write(QByteArrayView(data).first(data.size() / 2 / 2 * 2)));
        QVERIFY(writer.write(QByteArrayView(data).sliced(data.size() / 2 / 2 * 2)));
        QVERIFY(writer.close());

        const QByteArray file = readAll(path);
        QCOMPARE(file.size(), 44 + data.size());
        QCOMPARE(file.left(4), QByteArray("RIFF"));
        // The RIFF size counts everything after its own 8 bytes, 36 header bytes plus the data:
        // for 5 mono samples 36 + 10 = 46.
        QCOMPARE(u32At(file, 4), quint32(36 + data.size()));
        QCOMPARE(file.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32At(file, 16), 16u);
        QCOMPARE(u16At(file, 20), quint16(1));  // PCM
        QCOMPARE(u16At(file, 22), quint16(channels));
        QCOMPARE(u32At(file, 24), quint32(sampleRate));
        // Byte rate is rate × channels × 2 bytes per sample: stereo at 48 kHz gives 192000, and
        // block align below gives 4.
        QCOMPARE(u32At(file, 28), quint32(sampleRate * channels * 2));
        QCOMPARE(u16At(file, 32), quint16(channels * 2));
        QCOMPARE(u16At(file, 34), quint16(16));
        QCOMPARE(file.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32At(file, 40), quint32(data.size()));
        QCOMPARE(file.mid(44), data);
    }

    void oddDataIsPaddedOutsideTheDataSize() {
        QTemporaryDir dir;
        const QString path = dir.filePath("odd.wav");
        WavWriter writer;
        QVERIFY(writer.open(path, 44100, 1));
        QVERIFY(writer.write(QByteArray("\x01\x02\x03", 3)));
        QVERIFY(writer.close());
        const QByteArray file = readAll(path);
        QCOMPARE(file.size(), 44 + 4);
        QCOMPARE(u32At(file, 40), 3u);
        // The RIFF size includes the pad byte (36 + 4), while the data size above stays 3.
        QCOMPARE(u32At(file, 4), 36u + 4u);
    }

    void reportsWhatItCannotDo() {
        QTemporaryDir dir;
        WavWriter writer;
        QString error;
        QVERIFY(!writer.open(dir.filePath("missing/folder/x.wav"), 44100, 1, &error));
        QVERIFY(!error.isEmpty());
        // After the failed open there is no file, so a write must fail as well.
        QVERIFY(!writer.write(QByteArray(2, '\0')));
        // A zero sample rate is refused although the folder exists.
        QVERIFY(!writer.open(dir.filePath("x.wav"), 0, 1, &error));
        QVERIFY(!writer.close(&error));
    }
};

QTEST_GUILESS_MAIN(TestWavWriter)
#include "test_wav_writer.moc"
