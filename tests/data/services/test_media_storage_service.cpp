/*
 * Exercises MediaStorageService against fakes for the file picker, audio recorder, id generator
 * and HTTP server, and also tests the free helpers it ships with: reference resolution, web image
 * URLs, silence trimming and WAV durations. Each test builds a Fixture, which roots the service in
 * a fresh temporary folder, points its API base at the fake server and plants a secret file in a
 * sibling folder outside the root. Many tests snapshot a folder before an operation and compare it
 * afterwards, so any write, delete or overwrite that escapes the media folders shows up as a
 * difference. Asynchronous calls are driven to completion with QCoro::waitFor, and expected
 * warnings are declared with QTest::ignoreMessage before the call that logs them.
 */
#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QtEndian>
#include <QtTest>
#include <memory>

#include "data/services/media_storage_service.h"
#include "data/services/recording_audio.h"
#include "platform/wav_writer.h"
#include "support/fake_audio_recorder.h"
#include "support/fake_file_selector.h"
#include "support/fake_http_server.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;

namespace {

// Sample rate for every generated recording and WAV file. kRate mono samples make one second, so
// loudBetween(3 * kRate, kRate, 2 * kRate) is three seconds long and loud only in the middle one.
constexpr int kRate = 44100;

// Waits for a download and tells where its answer goes. Everything it needs is a parameter, so it lives in the
// frame for as long as the frame waits.
QCoro::Task<void> hearOut(QCoro::Task<bool> download, bool* result, bool* done) {
    *result = co_await download;
    *done = true;
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare equal. Tests that must tell them apart also check QFileInfo::exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates any missing parent folders first, so tests can plant files deep in the media tree.
// QVERIFY here only returns from this helper: a failed open is recorded, but it does not stop the
// calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file below a folder, relative to it, with its content.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden and system entries are listed too, so a dotfile written outside the root still
    // changes the snapshot. The map is keyed by relative path, so two snapshots can be compared as
    // a whole with QCOMPARE.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Loud (a square wave) from `loudFrom` to `loudTo`, else a faint ripple far under 3 % of the loud level.
QList<qint16> loudBetween(int total, int loudFrom, int loudTo) {
    QList<qint16> samples(total);
    for (int i = 0; i < total; ++i) {
        // Inside the range, odd indices give +12000 and even ones -12000. Outside it, i % 5 gives
        // 0 to 4, so the quiet level tops out at 4, about 0.03 % of 12000. With total 3 * kRate
        // and range kRate to 2 * kRate, samples 44,100 to 88,199 are loud.
        samples[i] = (i >= loudFrom && i < loudTo) ? qint16(i % 2 ? 12000 : -12000) : qint16(i % 5);
    }
    return samples;
}

// The list's memory goes to the writer as raw bytes, two per sample, so the channel interleaving
// is whatever order the list holds. Each QVERIFY returns early from this helper on failure.
void writeWav(const QString& path, const QList<qint16>& interleaved, int channels = 1, int rate = kRate) {
    WavWriter writer;
    QVERIFY(writer.open(path, rate, channels));
    QVERIFY(writer.write(QByteArrayView(reinterpret_cast<const char*>(interleaved.constData()),
                                        interleaved.size() * qsizetype(sizeof(qint16)))));
    QVERIFY(writer.close());
}

// Scales each float by 32768 with rounding to get back 16-bit values; an unreadable file yields an
// empty list. Both sides of a trimming comparison go through this same conversion, so they stay
// comparable.
QList<qint16> firstChannelAsInt16(const QString& path) {
    QList<qint16> out;
    const std::optional<WavFirstChannel> audio = readWavFirstChannel(path);
    if (audio) {
        for (float v : audio->samples) out.append(qint16(std::lround(v * 32768.0f)));
    }
    return out;
}

// While installed as the handler, this collects every message in place of the test framework's
// handler. failedDownloadsLeaveNoFileAndAreRetried clears it before use and restores the previous
// handler afterwards.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) { capturedMessages.append(message); }

// Members are destroyed in reverse order. So media goes first, while the fakes, network manager
// and server it holds pointers to still exist, and the temporary folder is removed last.
struct Fixture {
    Fixture() : Fixture(QUrl()) {}
    explicit Fixture(QUrl apiBase) {
        // With no base given, the API base is the fake server's address plus /api, which matches
        // the /api/images routes the download tests register. The server already exists here,
        // because member initialization finishes before the constructor body runs.
        if (apiBase.isEmpty()) apiBase = QUrl(server.baseUrl().toString() + "/api");
        media = std::make_unique<MediaStorageService>(&picker, &recorder, &uuids, &network, apiBase);
        // initialize must run before any path operation; operationsFailBeforeInitialize shows that
        // without it they throw MediaStorageException.
        media->initialize(root());
        // outside() is a sibling of root(), so a reference that climbs one level out of the root
        // reaches secret.txt. Tests check that this file stays unread and unchanged.
        QVERIFY(QDir().mkpath(outside()));
        writeFile(outside() + "/secret.txt", "secret");
    }

    QString root() const { return dir.path() + "/app"; }
    QString outside() const { return dir.path() + "/outside"; }
    QString at(const QString& relative) const { return root() + "/" + relative; }

    QTemporaryDir dir;
    FakeFileSelector picker;
    FakeAudioRecorder recorder;
    FakeUuidGenerator uuids;
    QNetworkAccessManager network;
    FakeHttpServer server;
    std::unique_ptr<MediaStorageService> media;
};

}  // namespace

class TestMediaStorageService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The image and audio folders exist right after initialize, while the pixabay folder is not
    // made at start.
    void initializeCreatesTheMediaFolders() {
        Fixture f;
        QVERIFY(QFileInfo(f.at("media/images")).isDir());
        QVERIFY(QFileInfo(f.at("media/audio")).isDir());
        QVERIFY(!QFileInfo::exists(f.at("media/pixabay")));
        QCOMPARE(f.media->mediaRoot(), f.root());
    }

    // Only the id generator is real. The service is never initialized, so each path operation is
    // expected to throw MediaStorageException.
    void operationsFailBeforeInitialize() {
        FakeUuidGenerator uuids;
        MediaStorageService media(nullptr, nullptr, &uuids, nullptr, QUrl());
        QVERIFY_THROWS_EXCEPTION(MediaStorageException, media.resolveMediaPath("media/images/a.png"));
        QVERIFY_THROWS_EXCEPTION(MediaStorageException, media.readMediaBytes("media/images/a.png"));
        QVERIFY_THROWS_EXCEPTION(MediaStorageException, media.saveRemoteMediaBytes("media/images/a.png", "x"));
    }

    void resolvesReferences_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected");  // "<root>/" stands for the media root
        // Blanks around the id are trimmed, and the id maps to media/pixabay/<id>.jpg under the
        // root.
        QTest::newRow("web image with blanks") << "pixabay://  123 "
                                               << "<root>/media/pixabay/123.jpg";
        // Falls through to the path rule; "pixabay:" beside the media folders is no file of ours.
        QTest::newRow("bare web image prefix") << "pixabay://"
                                               << "";
        // A remote-media reference is returned unchanged rather than mapped to a file.
        QTest::newRow("remote media") << "remote-media://9f1c"
                                      << "remote-media://9f1c";
        // Neither names a file of ours; handed back, they were opened as files relative to the working folder.
        QTest::newRow("blob") << "blob:abc"
                              << "";
        QTest::newRow("web address") << "https://example.org/a.png"
                                     << "";
        // Starts with http but lacks the ://, so it is handled as a path. Its ../ steps climb out
        // of the root, so it is refused.
        QTest::newRow("word that starts like a web address") << "http/../../outside/secret.wav"
                                                             << "";
        // Lies directly in the root but outside the media folders, so it is refused even though no
        // ../ is involved.
        QTest::newRow("the database beside the media") << "tovaka.sqlite"
                                                       << "";
        QTest::newRow("relative") << "media/images/a.png"
                                  << "<root>/media/images/a.png";
        // Backslashes are turned into slashes before the path is joined to the root.
        QTest::newRow("relative with backslashes") << "media\\audio\\b.wav"
                                                   << "<root>/media/audio/b.wav";
        // An id is checked like a path, so ../ in it is refused instead of escaping media/pixabay.
        QTest::newRow("web image id climbing out") << "pixabay://../../x"
                                                   << "";
        QTest::newRow("remote media id climbing out") << "remote-media://../x"
                                                      << "";
        QTest::newRow("parent") << "../outside/secret.txt"
                                << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "";
    }
    void resolvesReferences() {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        Fixture f;
        // An empty expectation means refusal, which logs a warning starting with [Media]
        // resolveMediaPath. Declaring it before the call also makes the test fail if the refusal
        // is silent.
        if (expected.isEmpty()) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Media\\] resolveMediaPath"));
        // replace edits expected in place. For refusals it stays empty and must match the empty
        // string resolveMediaPath returns.
        QCOMPARE(f.media->resolveMediaPath(reference), expected.replace("<root>", f.root()));
    }

    void extractsWebImageIds_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::newRow("id") << "pixabay://42" << std::optional<QString>("42");
        // Blanks and tabs around the id are trimmed, and an id that is empty after trimming counts
        // as none.
        QTest::newRow("trimmed") << "pixabay:// 42\t" << std::optional<QString>("42");
        QTest::newRow("empty") << "pixabay://  " << std::optional<QString>();
        QTest::newRow("other prefix") << "remote-media://42" << std::optional<QString>();
        QTest::newRow("relative path") << "media/pixabay/42.jpg" << std::optional<QString>();
    }
    void extractsWebImageIds() {
        QFETCH(QString, reference);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(pixabayIdFromPath(reference), id);
    }

    void copiesMediaFilesWithinTheirFolder() {
        Fixture f;
        writeFile(f.at("media/images/a.png"), "png bytes");
        const std::optional<QString> copy = f.media->copyMediaFile("media/images/a.png");
        // The copy stays in the source's folder, takes the first generated id, nth(1), as its name
        // and keeps the .png extension.
        QCOMPARE(copy, std::optional<QString>("media/images/" + FakeUuidGenerator::nth(1) + ".png"));
        QCOMPARE(readFile(f.at(*copy)), QByteArray("png bytes"));
        // Missing files and folders both give nullopt rather than an exception.
        QCOMPARE(f.media->copyMediaFile("media/images/missing.png"), std::nullopt);
        QCOMPARE(f.media->copyMediaFile("media/images"), std::nullopt);  // a folder is no file
    }

    void remoteMediaRoundTrip() {
        Fixture f;
        const QString path = "inspect_media/images/remote-abc.png";
        QVERIFY(!f.media->remoteMediaFileExists(path));
        QCOMPARE(f.media->readMediaBytes(path), std::nullopt);
        // saveRemoteMediaBytes returns the normalized relative path. The backslashed form on the
        // next line normalizes to the same path and overwrites the same file, as the later read of
        // second shows.
        QCOMPARE(f.media->saveRemoteMediaBytes(path, "first"), path);
        QCOMPARE(f.media->saveRemoteMediaBytes("inspect_media\\images\\remote-abc.png", "second"), path);
        QVERIFY(f.media->remoteMediaFileExists(path));
        QCOMPARE(f.media->readMediaBytes(path), std::optional<QByteArray>("second"));

        // purgeInspectMedia removes the whole inspect_media folder, and the second call, with
        // nothing left, must not throw.
        f.media->purgeInspectMedia();
        QVERIFY(!QFileInfo::exists(f.at("inspect_media")));
        f.media->purgeInspectMedia();  // nothing left to delete
    }

    // None of the file operations may read, write, list or delete outside the media root.
    void confinesFileOperations_data() {
        QTest::addColumn<QString>("reference");  // "<outside>" stands for the absolute outside folder
        QTest::newRow("absolute") << "<outside>/secret.txt";
        // Drive letter and UNC forms are absolute only on Windows; the test expects them to be
        // refused on every platform it runs on.
        QTest::newRow("drive letter") << "C:/outside/secret.txt";
        QTest::newRow("UNC") << "\\\\server\\share\\secret.txt";
        QTest::newRow("parent") << "../outside/secret.txt";
        QTest::newRow("parent with backslashes") << "media\\..\\..\\outside\\secret.txt";
        // Goes through the link planted at media/images/link, which points at the outside folder.
        // A check on the text of the path alone would let it through.
        QTest::newRow("symlink out of the root") << "media/images/link/secret.txt";
        // Prefixed references must not carry ../ through their ids either.
        QTest::newRow("remote media id") << "remote-media://../outside/secret.txt";
        QTest::newRow("web image id") << "pixabay://../../outside/secret";
    }
    void confinesFileOperations() {
        QFETCH(QString, reference);
        Fixture f;
        // The link is planted for every row, though only the symlink row goes through it.
        QVERIFY(QFile::link(f.outside(), f.at("media/images/link")));
        reference.replace("<outside>", f.outside());
        // The final QCOMPARE against this snapshot proves that no operation created, changed or
        // removed anything in the outside folder, including the write that throws.
        const auto before = snapshot(f.outside());
        // Each refusing call logs one warning whose second word is the operation's name, so one
        // pattern serves all three. It is declared again before each call because each declaration
        // matches one message.
        const QRegularExpression refused("^\\[Media\\] \\w+ refused reference");

        QTest::ignoreMessage(QtWarningMsg, refused);
        QCOMPARE(f.media->readMediaBytes(reference), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, refused);
        QVERIFY(!f.media->remoteMediaFileExists(reference));
        QTest::ignoreMessage(QtWarningMsg, refused);
        QCOMPARE(f.media->copyMediaFile(reference), std::nullopt);
        // Writes refuse by throwing MediaPathException rather than returning a value, and no
        // warning is declared for them.
        QVERIFY_THROWS_EXCEPTION(MediaPathException, f.media->saveRemoteMediaBytes(reference, "overwritten"));

        QCOMPARE(snapshot(f.outside()), before);
    }

    void encodedDotsStayLiteralNames() {
        Fixture f;
        // %2e%2e is not percent-decoded. Each one stays a literal folder name under media/images,
        // so the file lands inside the root, and neither the root nor the temporary folder gains
        // an x.
        QCOMPARE(f.media->saveRemoteMediaBytes("media/images/%2e%2e/%2e%2e/x", "bytes"),
                 QString("media/images/%2e%2e/%2e%2e/x"));
        QCOMPARE(readFile(f.at("media/images/%2e%2e/%2e%2e/x")), QByteArray("bytes"));
        QVERIFY(!QFileInfo::exists(f.at("x")));
        QVERIFY(!QFileInfo::exists(f.dir.path() + "/x"));
    }

    // The app data folder holds the database, the stored session and the preferences beside the media. A
    // reference reaches the media folders only: each of them resolves, and nothing else of the root is read,
    // written, copied or handed out as a file.
    void referencesReachOnlyTheMediaFolders_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("file");  // relative to the root; empty: refused
        QTest::newRow("picture") << "media/images/a.png"
                                 << "media/images/a.png";
        QTest::newRow("recording") << "media/audio/b.wav"
                                   << "media/audio/b.wav";
        QTest::newRow("saved web image") << "media/pixabay/7.jpg"
                                         << "media/pixabay/7.jpg";
        // An id reference resolves to the same file as the saved web image path in the row above.
        QTest::newRow("saved web image by id") << "pixabay://7"
                                               << "media/pixabay/7.jpg";
        // Per-tile folders below media/local_only resolve like any other media folder.
        QTest::newRow("camera tile photo") << "media/local_only/tile-1/c.jpg"
                                           << "media/local_only/tile-1/c.jpg";
        // Files inside the inspect_media image and audio folders are reachable, but a file
        // directly in inspect_media is not, as the last row expects.
        QTest::newRow("inspected picture") << "inspect_media/images/remote-d.jpg"
                                           << "inspect_media/images/remote-d.jpg";
        QTest::newRow("inspected recording") << "inspect_media/audio/remote-e.wav"
                                             << "inspect_media/audio/remote-e.wav";
        QTest::newRow("database") << "tovaka.sqlite"
                                  << "";
        QTest::newRow("stored session") << "secure_storage/secure_storage.json"
                                        << "";
        QTest::newRow("backslashed session") << "secure_storage\\secure_storage.json"
                                             << "";
        QTest::newRow("parent") << "../outside/secret.txt"
                                << "";
        // Normalizing media/../tovaka.sqlite gives tovaka.sqlite, which lies outside the media
        // folders, so it is refused like the plain name.
        QTest::newRow("climbing back out of the media") << "media/../tovaka.sqlite"
                                                        << "";
        // <root> is replaced with the absolute root, so even an absolute path into the root itself
        // is refused.
        QTest::newRow("absolute") << "<root>/tovaka.sqlite"
                                  << "";
        QTest::newRow("drive letter") << "C:\\tovaka.sqlite"
                                      << "";
        QTest::newRow("network share") << "\\\\server\\share\\tovaka.sqlite"
                                       << "";
        QTest::newRow("word that starts like a web address") << "http/../../outside/secret.wav"
                                                             << "";
        QTest::newRow("web address") << "http://127.0.0.1/tovaka.sqlite"
                                     << "";
        QTest::newRow("blob") << "blob:tovaka.sqlite"
                              << "";
        // A remote reference names no file: mediaFilePath refuses it, while resolveMediaPath hands
        // it back unchanged.
        QTest::newRow("remote media") << "remote-media://abc"
                                      << "";
        QTest::newRow("inspection folder itself") << "inspect_media/secret.txt"
                                                  << "";
    }
    void referencesReachOnlyTheMediaFolders() {
        QFETCH(QString, reference);
        QFETCH(QString, file);
        Fixture f;
        reference.replace("<root>", f.root());
        // Every planted file holds its own relative name as content. A read that returns the wrong
        // file is caught by comparing its bytes with the expected name.
        for (const QString& name :
             {QString("tovaka.sqlite"), QString("secure_storage/secure_storage.json"),
              QString("inspect_media/secret.txt"), QString("media/images/a.png"), QString("media/audio/b.wav"),
              QString("media/pixabay/7.jpg"), QString("media/local_only/tile-1/c.jpg"),
              QString("inspect_media/images/remote-d.jpg"), QString("inspect_media/audio/remote-e.wav")}) {
            writeFile(f.at(name), name.toUtf8());
        }
        // Snapshot of the whole temporary folder, root and outside together, compared at the end
        // of each refused row.
        const auto before = snapshot(f.dir.path());

        // Allowed rows check that mediaFilePath and resolveMediaPath give the absolute file, then
        // return before the refusal checks and without comparing snapshots.
        if (!file.isEmpty()) {
            QCOMPARE(f.media->mediaFilePath(reference), std::optional<QString>(f.at(file)));
            QCOMPARE(f.media->resolveMediaPath(reference), f.at(file));
            if (!reference.startsWith("pixabay://")) {
                QCOMPARE(f.media->readMediaBytes(reference), std::optional<QByteArray>(file.toUtf8()));
                QVERIFY(f.media->remoteMediaFileExists(reference));
            }
            return;
        }
        QCOMPARE(f.media->mediaFilePath(reference), std::nullopt);
        // A remote reference comes back as it is, and names no file.
        const bool remote = reference.startsWith("remote-media://");
        // Only non-remote references log a refusal from resolveMediaPath; a remote one comes back
        // with no warning.
        if (!remote) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Media\\] resolveMediaPath refused"));
        QCOMPARE(f.media->resolveMediaPath(reference), remote ? reference : QString());
        const QRegularExpression refused("^\\[Media\\] \\w+ refused reference");
        QTest::ignoreMessage(QtWarningMsg, refused);
        QCOMPARE(f.media->readMediaBytes(reference), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, refused);
        QVERIFY(!f.media->remoteMediaFileExists(reference));
        QTest::ignoreMessage(QtWarningMsg, refused);
        QCOMPARE(f.media->copyMediaFile(reference), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(MediaPathException, f.media->saveRemoteMediaBytes(reference, "overwritten"));
        // This comparison covers the throwing write as well as the three refused reads and the
        // copy.
        QCOMPARE(snapshot(f.dir.path()), before);
    }

    void purgeNeverEmptiesFoldersOutsideTheRoot() {
        Fixture f;
        // A link inside the folder is removed, not followed.
        f.media->saveRemoteMediaBytes("inspect_media/audio/remote-a.wav", "a");
        QVERIFY(QFile::link(f.outside(), f.at("inspect_media/link")));
        f.media->purgeInspectMedia();
        QVERIFY(!QFileInfo::exists(f.at("inspect_media")));
        // secret.txt is still there, so the purge removed the link without descending into the
        // outside folder it points at.
        QCOMPARE(readFile(f.outside() + "/secret.txt"), QByteArray("secret"));

        // The folder itself being a link: the link goes, its target stays.
        QVERIFY(QFile::link(f.outside(), f.at("inspect_media")));
        // This time the purge is expected to log an error, and the target's file must still
        // survive it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^purgeInspectMedia error: "));
        f.media->purgeInspectMedia();
        QCOMPARE(readFile(f.outside() + "/secret.txt"), QByteArray("secret"));
    }

    void savesLocalOnlyPhotosOnePerTile() {
        Fixture f;
        writeFile(f.dir.path() + "/camera/photo", "first");
        writeFile(f.dir.path() + "/camera/photo.PNG", "second");
        // The tile id is used as the folder name under media/local_only.
        const QString tile = "0f8fad5b-d9cb-469f-a165-70867728950e";

        // A source without extension is stored with .jpg and named by the first generated id.
        const QString first = f.media->saveLocalOnlyPhoto(f.dir.path() + "/camera/photo", tile);
        QCOMPARE(first, "media/local_only/" + tile + "/" + FakeUuidGenerator::nth(1) + ".jpg");
        QCOMPARE(readFile(f.at(first)), QByteArray("first"));

        // The .PNG extension keeps its case. Afterwards the tile folder holds only the second
        // file, so a new photo replaces the tile's previous one.
        const QString second = f.media->saveLocalOnlyPhoto(f.dir.path() + "/camera/photo.PNG", tile);
        QCOMPARE(second, "media/local_only/" + tile + "/" + FakeUuidGenerator::nth(2) + ".PNG");
        QCOMPARE(QDir(f.at("media/local_only/" + tile)).entryList(QDir::Files),
                 QStringList{QFileInfo(second).fileName()});
    }

    void refusesLocalOnlyTileIdsThatLeaveTheFolder_data() {
        QTest::addColumn<QString>("tileId");
        QTest::newRow("parent") << "../../x";
        QTest::newRow("backslashes") << "..\\..\\x";
        QTest::newRow("empty") << "";
    }
    void refusesLocalOnlyTileIdsThatLeaveTheFolder() {
        QFETCH(QString, tileId);
        Fixture f;
        writeFile(f.dir.path() + "/camera/photo.jpg", "photo");
        const auto before = snapshot(f.dir.path());
        QVERIFY_THROWS_EXCEPTION(MediaPathException,
                                 f.media->saveLocalOnlyPhoto(f.dir.path() + "/camera/photo.jpg", tileId));
        // The snapshot of the whole temporary folder shows the refused save created no folder or
        // file anywhere, not even an empty tile folder.
        QCOMPARE(snapshot(f.dir.path()), before);
    }

    void camerasAreUnavailable() {
        Fixture f;
        // Every camera method is expected to warn and return nothing; takePhotoForAi reports under
        // the pickImageForAi prefix.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^takePhoto error: .+"));
        QCOMPARE(QCoro::waitFor(f.media->takePhoto()), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pickImageForAi error: .+"));
        QVERIFY(!QCoro::waitFor(f.media->takePhotoForAi()).has_value());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^takeLocalOnlyPhoto error: .+"));
        QCOMPARE(QCoro::waitFor(f.media->takeLocalOnlyPhoto("tile")), std::nullopt);
        // No gallery request was made, so the camera methods do not fall back to the picker.
        QCOMPARE(f.picker.imageRequests, 0);
    }

    void picksFromTheGallery() {
        Fixture f;
        writeFile(f.dir.path() + "/pictures/scan", "no extension");
        // The picker answers these in order: a file with no extension, a cancel, then a file that
        // does not exist.
        f.picker.answers = {f.dir.path() + "/pictures/scan", std::nullopt, f.dir.path() + "/pictures/gone.png"};

        const std::optional<QString> stored = QCoro::waitFor(f.media->pickImageFromGallery());
        // A picture without extension is stored as .jpg under media/images.
        QCOMPARE(stored, std::optional<QString>("media/images/" + FakeUuidGenerator::nth(1) + ".jpg"));
        QCOMPARE(readFile(f.at(*stored)), QByteArray("no extension"));

        // A cancel gives nullopt; only the missing file after it is expected to log an error.
        QCOMPARE(QCoro::waitFor(f.media->pickImageFromGallery()), std::nullopt);  // cancelled

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pickImageFromGallery error: "));
        QCOMPARE(QCoro::waitFor(f.media->pickImageFromGallery()), std::nullopt);
    }

    void scalesLargePicturesToFit() {
        Fixture f;
        QImage big(1000, 500, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(f.dir.path() + "/big.png"));
        QImage small(300, 200, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QVERIFY(small.save(f.dir.path() + "/small.png"));
        f.picker.answers = {f.dir.path() + "/big.png", f.dir.path() + "/small.png"};

        // A 1000 x 500 picture comes back 512 x 256. The longer side is brought to 512 and the
        // other is scaled by the same factor, 0.512, so 500 * 0.512 = 256.
        QCOMPARE(QImage(f.at(*QCoro::waitFor(f.media->pickImageFromGallery()))).size(), QSize(512, 256));
        const QString smallCopy = *QCoro::waitFor(f.media->pickImageFromGallery());
        // The 300 x 200 picture already fits and is expected byte for byte as the source, so it is
        // stored without re-encoding.
        QCOMPARE(readFile(f.at(smallCopy)), readFile(f.dir.path() + "/small.png"));
    }

    void picksPhotosForAi() {
        Fixture f;
        writeFile(f.dir.path() + "/board.WEBP", "webp bytes");
        f.picker.answers = {f.dir.path() + "/board.WEBP"};
        const std::optional<PickedImage> picked = QCoro::waitFor(f.media->pickImageForAiFromGallery());
        QVERIFY(picked.has_value());
        // The stored name keeps the .WEBP extension's case, while the MIME type comes out as
        // image/webp. The bytes are handed back along with the stored path.
        QCOMPARE(picked->storedPath, "media/images/" + FakeUuidGenerator::nth(1) + ".WEBP");
        QCOMPARE(picked->bytes, QByteArray("webp bytes"));
        QCOMPARE(picked->mimeType, QString("image/webp"));
    }

    void picksMultipleImages() {
        Fixture f;
        writeFile(f.dir.path() + "/a.gif", "gif");
        writeFile(f.dir.path() + "/b.png", "png");
        // One queued choice of three paths, with the middle one missing.
        f.picker.multiAnswers = {{f.dir.path() + "/a.gif", f.dir.path() + "/missing.png", f.dir.path() + "/b.png"}};
        QList<QPair<int, int>> progress;
        QList<int> failures;
        const auto onProgress = [&](int done, int total) { progress.append({done, total}); };
        const auto onFailed = [&](int count) { failures.append(count); };

        // Several pictures in one choice; one that cannot be read is counted, the others are stored.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pickMultipleImagesFromGallery save error: "));
        // The missing file uses up no id: b.png gets the second one, nth(2), not the third.
        QCOMPARE(QCoro::waitFor(f.media->pickMultipleImagesFromGallery(60, onProgress, onFailed)),
                 (QStringList{"media/images/" + FakeUuidGenerator::nth(1) + ".gif",
                              "media/images/" + FakeUuidGenerator::nth(2) + ".png"}));
        QCOMPARE(f.picker.imagesLimits, QList<int>{60});
        // Progress starts at 0 of 3 and ends at 3 of 3, so the failed file counts as done.
        // onFailed is called once, with the count 1.
        QCOMPARE(progress.first(), (QPair<int, int>{0, 3}));
        QCOMPARE(progress.last(), (QPair<int, int>{3, 3}));
        QCOMPARE(failures, QList<int>{1});

        // A cancelled choice gives nothing.
        progress.clear();
        failures.clear();
        // No choice is left queued, and the test treats this pick as cancelled: no paths and no
        // failure report.
        QCOMPARE(QCoro::waitFor(f.media->pickMultipleImagesFromGallery(60, onProgress, onFailed)), QStringList());
        QVERIFY(failures.isEmpty());
    }

    // Room for one picture asks for one and keeps one; room for none opens nothing.
    void aMultiplePickKeepsToItsLimit() {
        Fixture f;
        writeFile(f.dir.path() + "/a.png", "a");
        writeFile(f.dir.path() + "/b.png", "b");
        f.picker.multiAnswers = {{f.dir.path() + "/a.png", f.dir.path() + "/b.png"}};
        QList<QPair<int, int>> progress;
        const auto onProgress = [&](int done, int total) { progress.append({done, total}); };
        // The limit 1 is passed to the picker, and of the two paths it answers with, only the
        // first is stored. Progress totals count the kept one: 0 of 1, then 1 of 1.
        QCOMPARE(QCoro::waitFor(f.media->pickMultipleImagesFromGallery(1, onProgress, {})),
                 QStringList{"media/images/" + FakeUuidGenerator::nth(1) + ".png"});
        QCOMPARE(f.picker.imagesLimits, QList<int>{1});
        QCOMPARE(progress, (QList<QPair<int, int>>{{0, 1}, {1, 1}}));

        // A limit of 0 returns at once. imagesLimits still holds only the earlier 1, so the picker
        // was not asked.
        QCOMPARE(QCoro::waitFor(f.media->pickMultipleImagesFromGallery(0, onProgress, {})), QStringList());
        QCOMPARE(f.picker.imagesLimits, QList<int>{1});
    }

    void aMultiplePickWithoutAPickerFailsQuietly() {
        FakeUuidGenerator uuids;
        QTemporaryDir dir;
        MediaStorageService media(nullptr, nullptr, &uuids, nullptr, QUrl());
        media.initialize(dir.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^pickMultipleImagesFromGallery error: no image picker"));
        // With a null picker, the pick logs an error naming the missing picker and returns an
        // empty list. Empty callbacks are passed for progress and failure.
        QCOMPARE(QCoro::waitFor(media.pickMultipleImagesFromGallery(60, {}, {})), QStringList());
    }

    void downloadsWebImagesWithTheAccessToken() {
        Fixture f;
        f.server.route("GET", "/api/images/42", [](const FakeHttpRequest&) {
            return FakeHttpResponse{200, {{"Content-Type", "image/jpeg"}}, "jpeg bytes"};
        });
        // The getter supplies the token, which must appear in a Bearer Authorization header.
        f.media->setAccessTokenGetter([] { return QStringLiteral("token-1"); });

        QVERIFY(QCoro::waitFor(f.media->ensurePixabayImage("42")));
        QCOMPARE(readFile(f.at("media/pixabay/42.jpg")), QByteArray("jpeg bytes"));
        // No 42.jpg.part file is left once the download finishes.
        QVERIFY(!QFileInfo::exists(f.at("media/pixabay/42.jpg.part")));
        QCOMPARE(f.server.requestCount(), 1);
        QCOMPARE(f.server.requests().first().header("Authorization"), QByteArray("Bearer token-1"));

        // On disk already: no request.
        QVERIFY(QCoro::waitFor(f.media->ensurePixabayImage("42")));
        // The second call finds the file on disk and returns true without another request.
        QCOMPARE(f.server.requestCount(), 1);
    }

    void downloadsWithoutAuthorizationWhenSignedOut_data() {
        QTest::addColumn<bool>("withGetter");
        // Both an empty token and no getter at all are expected to send the request with no
        // Authorization header.
        QTest::newRow("getter gives an empty token") << true;
        QTest::newRow("no getter") << false;
    }
    void downloadsWithoutAuthorizationWhenSignedOut() {
        QFETCH(bool, withGetter);
        Fixture f;
        f.server.routePrefix("GET", "/api/images/", [](const FakeHttpRequest&) {
            return FakeHttpResponse{200, {}, "bytes"};
        });
        if (withGetter) f.media->setAccessTokenGetter([] { return QString(); });
        QVERIFY(QCoro::waitFor(f.media->ensurePixabayImage("7")));
        QCOMPARE(f.server.requestCount(), 1);
        QVERIFY(f.server.requests().first().header("Authorization").isEmpty());
    }

    void concurrentDownloadsOfOneIdShareOneRequest_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("success") << 200;
        QTest::newRow("failure") << 500;
    }
    void concurrentDownloadsOfOneIdShareOneRequest() {
        QFETCH(int, status);
        Fixture f;
        f.server.route("GET", "/api/images/42", [status](const FakeHttpRequest&) {
            return FakeHttpResponse{status, {}, "jpeg bytes"};
        });
        // On failure only one warning is declared, which matches the single shared request.
        if (status != 200) QTest::ignoreMessage(QtWarningMsg, "[Pixabay] fetch 42 failed: 500");
        // Both tasks are started before either is awaited, so the second joins the running
        // download. The server sees one request, and both callers get the same result.
        auto first = f.media->ensurePixabayImage("42");
        auto second = f.media->ensurePixabayImage("42");
        QCOMPARE(QCoro::waitFor(first), status == 200);
        QCOMPARE(QCoro::waitFor(second), status == 200);
        QCOMPARE(f.server.requestCount(), 1);
    }

    // A caller waiting for another's download hears its result even when deferred deletions are run on their own
    // (as a test's wait or a nested event loop does) before the queued result reaches it.
    void aJoinedDownloadIsHeardWhateverRunsFirst() {
        Fixture f;
        f.server.route("GET", "/api/images/42", [](const FakeHttpRequest&) {
            return FakeHttpResponse{200, {}, "jpeg bytes"};
        });
        auto first = f.media->ensurePixabayImage("42");
        auto second = f.media->ensurePixabayImage("42");
        bool secondDone = false;
        bool secondResult = false;
        // hearOut keeps awaiting the second task while the test awaits the first, so the second's
        // result reaches it only later through the event loop.
        auto watching = hearOut(std::move(second), &secondResult, &secondDone);
        QVERIFY(QCoro::waitFor(first));
        // Runs only deferred deletions before the queued result can arrive, and the second caller
        // must still hear that result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // QTRY_VERIFY spins the event loop until the flag turns true or a timeout fails the test.
        QTRY_VERIFY(secondDone);
        QVERIFY(secondResult);
    }

    void failedDownloadsLeaveNoFileAndAreRetried_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("not found") << 404 << QByteArray("nope") << "[Pixabay] fetch 42 failed: 404";
        // A 200 answer with an empty body counts as a failure, and its log line carries the status
        // 200.
        QTest::newRow("empty body") << 200 << QByteArray() << "[Pixabay] fetch 42 failed: 200";
    }
    void failedDownloadsLeaveNoFileAndAreRetried() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        Fixture f;
        f.server.route("GET", "/api/images/42", [status, body](const FakeHttpRequest&) {
            return FakeHttpResponse{status, {}, body};
        });
        // A token is set so the captured log can be checked for it.
        f.media->setAccessTokenGetter([] { return QStringLiteral("very-secret-token"); });
        capturedMessages.clear();
        // The capturing handler replaces the current one for the two downloads only. The previous
        // handler is then restored, so later tests log normally.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const bool firstTry = QCoro::waitFor(f.media->ensurePixabayImage("42"));
        const bool secondTry = QCoro::waitFor(f.media->ensurePixabayImage("42"));
        qInstallMessageHandler(previous);

        QVERIFY(!firstTry);
        QVERIFY(!secondTry);
        // Two requests: a failure is not remembered, and the second call tries the server again.
        QCOMPARE(f.server.requestCount(), 2);
        // Exactly the two failure lines are logged, each with only the id and status, so the token
        // text appears in no message.
        QCOMPARE(capturedMessages, (QStringList{logLine, logLine}));
        QVERIFY(!QFileInfo::exists(f.at("media/pixabay/42.jpg")));
        // Neither the final file nor a .part file remains after a failed download.
        QVERIFY(!QFileInfo::exists(f.at("media/pixabay/42.jpg.part")));
    }

    void unreachableBackendGivesFalse() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        // Binds a local port and closes it again, giving a port on which connections are most
        // likely refused.
        closed.close();
        Fixture f(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port)));
        // A connection error is logged as an error line, which differs from the failed: <status>
        // line of an HTTP failure.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Pixabay\\] fetch 42 error: "));
        QVERIFY(!QCoro::waitFor(f.media->ensurePixabayImage("42")));
        QVERIFY(!QFileInfo::exists(f.at("media/pixabay/42.jpg")));
    }

    void refusesUnsafeWebImageIds() {
        Fixture f;
        // The id is refused before any request is made, and the refusal is logged under the fetch
        // error prefix with the id as given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Pixabay\\] fetch \\.\\./\\.\\./x error: "));
        QVERIFY(!QCoro::waitFor(f.media->ensurePixabayImage("../../x")));
        QCOMPARE(f.server.requestCount(), 0);
    }

    void buildsWebImageUrls() {
        const QUrl base("http://host:8000/api/");
        // The base ends in a slash, and the id is appended after images/ without doubling it;
        // thumbnails go under images/thumb/.
        QCOMPARE(webImageUrl(base, "42"), std::optional<QUrl>(QUrl("http://host:8000/api/images/42")));
        QCOMPARE(webImageThumbnailUrl(base, "a-1"), std::optional<QUrl>(QUrl("http://host:8000/api/images/thumb/a-1")));
        // Ids with ../ or a query part give no URL.
        QCOMPARE(webImageUrl(base, "../admin"), std::nullopt);
        QCOMPARE(webImageUrl(base, "a?b=c"), std::nullopt);
    }

    void recordsTrimsAndMeasures() {
        Fixture f;
        // The fake recorder gets three seconds of audio with one loud second in the middle, and a
        // fixed level of -12.5 dBFS for amplitude readings.
        f.recorder.samples = loudBetween(3 * kRate, kRate, 2 * kRate);
        f.recorder.levelDbfs = -12.5;
        QSignalSpy amplitude(f.media.get(), &MediaStorageService::amplitudeReading);

        QVERIFY(QCoro::waitFor(f.media->startRecording()));
        QVERIFY(f.media->isRecording());
        const QString expectedPath = "media/audio/" + FakeUuidGenerator::nth(1) + ".wav";
        // The recorder receives the absolute path under media/audio, named by the first generated
        // id, while stopRecording reports that path relative to the root.
        QCOMPARE(f.recorder.startedPaths, QStringList{f.at(expectedPath)});
        // Waits for at least one amplitudeReading signal, whose first argument carries the
        // recorder's level.
        QVERIFY(amplitude.wait());
        QCOMPARE(amplitude.first().first().toDouble(), -12.5);

        const std::optional<FinishedRecording> finished = QCoro::waitFor(f.media->stopRecording());
        QVERIFY(finished.has_value());
        QCOMPARE(finished->path, expectedPath);
        // After trimming, 45,864 samples remain (89,082 - 43,218, as in the first row of
        // trimsSilence). 45,864 / 44,100 = 1.04 s, hence 1040 ms.
        QCOMPARE(finished->durationMs, qint64(1040));  // 45,864 samples kept
        QVERIFY(!f.media->isRecording());
        // A second stop, with no recording running, gives nullopt.
        QCOMPARE(QCoro::waitFor(f.media->stopRecording()), std::nullopt);
    }

    void stopWithoutRecordingGivesNull() {
        Fixture f;
        QCOMPARE(QCoro::waitFor(f.media->stopRecording()), std::nullopt);
        // failOnStop makes the recorder fail the stop, and the service is expected to return
        // nullopt for it.
        f.recorder.failOnStop = true;
        QVERIFY(QCoro::waitFor(f.media->startRecording()));
        QCOMPARE(QCoro::waitFor(f.media->stopRecording()), std::nullopt);
    }

    void cancelDeletesTheRecording() {
        Fixture f;
        QVERIFY(QCoro::waitFor(f.media->startRecording()));
        QCoro::waitFor(f.media->cancelRecording());
        QVERIFY(!f.media->isRecording());
        QVERIFY(!f.recorder.isRecording());
        // The started file is gone from media/audio after cancelling, and both the service and the
        // recorder report no recording.
        QCOMPARE(QDir(f.at("media/audio")).entryList(QDir::Files), QStringList());
    }

    void refusedMicrophoneGivesFalse() {
        Fixture f;
        // With no input device, the start returns false and the recorder is never asked to start
        // on any path.
        f.recorder.inputDevice = false;
        QVERIFY(!QCoro::waitFor(f.media->startRecording()));
        QVERIFY(f.recorder.startedPaths.isEmpty());
        // Nothing records: stopping has nothing to give back.
        QVERIFY(!f.media->isRecording());
        QCOMPARE(QCoro::waitFor(f.media->stopRecording()), std::nullopt);
    }

    // A start the recorder refuses leaves no recording behind; a later start works.
    void aRefusedStartLeavesNothingRecording() {
        Fixture f;
        // refuseNextStart refuses a single start only. The second attempt succeeds, so the first
        // one left the service in no stuck state.
        f.recorder.refuseNextStart = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^startRecording error: "));
        QVERIFY(!QCoro::waitFor(f.media->startRecording()));
        QVERIFY(!f.media->isRecording());
        QVERIFY(QCoro::waitFor(f.media->startRecording()));
        QVERIFY(f.media->isRecording());
    }

    void failedStartIsLogged() {
        Fixture f;
        QVERIFY(QCoro::waitFor(f.media->startRecording()));
        // A second start while the recorder still runs is refused by it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^startRecording error: "));
        // The refused second start leaves the first recording running, and stopping it still gives
        // a result.
        QVERIFY(!QCoro::waitFor(f.media->startRecording()));
        // The first recording goes on and can still be stopped.
        QVERIFY(f.media->isRecording());
        QVERIFY(QCoro::waitFor(f.media->stopRecording()).has_value());
    }

    void trimsSilence_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<qint16>>("samples");  // interleaved
        QTest::addColumn<int>("keptFrom");           // -1: the file stays as it was
        QTest::addColumn<int>("keptTo");
        // Loud samples run from 44,100 to 88,199. The expected kept range, 43,218 to 89,082,
        // reaches 882 samples (20 ms at 44,100 Hz, one window as the next row counts them) past
        // each end of the loud part.
        QTest::newRow("loud from 1 s to 2 s of 3 s") << 1 << loudBetween(3 * kRate, kRate, 2 * kRate) << 43218 << 89082;
        // One sample short of three 882-sample windows: too short to trim, so the file is left as
        // it was.
        QTest::newRow("shorter than three windows") << 1 << loudBetween(3 * 882 - 1, 1000, 1500) << -1 << -1;
        // No sample rises above the quiet level, so the file is left unchanged rather than
        // emptied.
        QTest::newRow("pure silence") << 1 << QList<qint16>(3 * kRate, 0) << -1 << -1;
        // 2205 samples are 50 ms at 44,100 Hz, so each quiet edge lasts 50 ms. Edges under 100 ms
        // are left in place, and the file is not rewritten.
        QTest::newRow("quiet edges under 100 ms") << 1 << loudBetween(kRate + 2 * 2205, 2205, 2205 + kRate) << -1 << -1;
        // Loud to the very end: the start is trimmed to 882 samples before the loud part, and the
        // end stays at the file's length, 88,200.
        QTest::newRow("only a long quiet lead-in") << 1 << loudBetween(2 * kRate, kRate, 2 * kRate) << 43218 << 88200;

        // Stereo: only the first channel counts and is kept.
        const QList<qint16> left = loudBetween(3 * kRate, kRate, 2 * kRate);
        QList<qint16> stereo;
        // Each frame pairs the left sample with a constant 20000 on the right. If the right
        // channel counted, no stretch would look silent.
        for (qint16 sample : left) stereo << sample << qint16(20000);
        QTest::newRow("stereo") << 2 << stereo << 43218 << 89082;
    }
    void trimsSilence() {
        QFETCH(int, channels);
        QFETCH(QList<qint16>, samples);
        QFETCH(int, keptFrom);
        QFETCH(int, keptTo);
        QTemporaryDir dir;
        const QString path = dir.filePath("rec.wav");
        // The untouched bytes and the first channel are read before trimming, for comparison
        // afterwards.
        writeWav(path, samples, channels);
        const QByteArray before = readFile(path);
        const QList<qint16> firstChannel = firstChannelAsInt16(path);

        // trimRecordingSilence rewrites the file in place and reports whether it did.
        const bool trimmed = trimRecordingSilence(path);

        // Rows with keptFrom -1 expect false and a byte-identical file.
        QCOMPARE(trimmed, keptFrom >= 0);
        if (!trimmed) {
            QCOMPARE(readFile(path), before);
            return;
        }
        const QByteArray after = readFile(path);
        // Offsets 22, 24 and 34 of the canonical WAV header hold the channel count, sample rate
        // and bits per sample. So the trimmed file is mono 16-bit at the original rate, even when
        // the input was stereo.
        QCOMPARE(qFromLittleEndian<quint16>(after.constData() + 22), quint16(1));  // mono
        QCOMPARE(qFromLittleEndian<quint32>(after.constData() + 24), quint32(kRate));
        QCOMPARE(qFromLittleEndian<quint16>(after.constData() + 34), quint16(16));  // bits per sample
        // mid takes keptTo - keptFrom samples starting at keptFrom, for example 89,082 - 43,218 =
        // 45,864 for the first row.
        QCOMPARE(firstChannelAsInt16(path), firstChannel.mid(keptFrom, keptTo - keptFrom));
        // No .trim file remains beside the recording after trimming.
        QVERIFY(!QFileInfo::exists(path + ".trim"));
    }

    void measuresWavDurations() {
        QTemporaryDir dir;
        // 66,150 mono samples at 44,100 Hz last 1.5 s, hence 1500 ms.
        writeWav(dir.filePath("a.wav"), QList<qint16>(kRate * 3 / 2, 0));
        QCOMPARE(wavDurationMs(dir.filePath("a.wav")), qint64(1500));
        // 32,000 interleaved stereo samples make 16,000 frames, which at 16,000 Hz is 1000 ms, so
        // the duration counts frames, not samples.
        writeWav(dir.filePath("b.wav"), QList<qint16>(2 * 16000, 0), 2, 16000);
        QCOMPARE(wavDurationMs(dir.filePath("b.wav")), qint64(1000));
        // A file that is not WAV and a missing file both give 0 rather than an error.
        writeFile(dir.filePath("c.wav"), "not a wav file at all");
        QCOMPARE(wavDurationMs(dir.filePath("c.wav")), qint64(0));
        QCOMPARE(wavDurationMs(dir.filePath("missing.wav")), qint64(0));
    }
};

// Runs the tests with a QCoreApplication and no GUI; its event loop serves the waitFor and QTRY
// waits.
QTEST_GUILESS_MAIN(TestMediaStorageService)
#include "test_media_storage_service.moc"
