/*
 * Exercises the local-only camera photo helpers. isLocalOnlyMediaPath recognises paths in the
 * media/local_only area, saveLocalOnlyPhoto stores a camera file as media/local_only/<tile
 * id>/<generated id>.<extension> under a root, findLocalOnlyPhoto reads it back, and
 * restoreLocalOnlyMedia puts that photo back onto a camera tile. A fixture keeps a temporary
 * folder holding an app root and two camera files outside that root. Tile ids become folder names,
 * so the tests also check that rejected ids throw, or are skipped with a warning, before any file
 * is made.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/services/local_only_media.h"
#include "data/services/media_storage_service.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;

namespace {

// Creates the missing parent folders first; a failed open records a test failure, but because
// QVERIFY returns, it only leaves this helper and not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable file gives an empty array, so the comparison fails with a visible value instead of
// stopping the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Fixture {
    // The app root lies one level below the temporary folder, so the camera files and anything
    // written beside the root are outside it.
    Fixture() : root(dir.path() + QStringLiteral("/app")) {
        QDir().mkpath(root);
        writeFile(dir.path() + QStringLiteral("/camera/first.jpg"), "first");
        writeFile(dir.path() + QStringLiteral("/camera/second.png"), "second");
    }
    QString camera(const QString& name) const { return dir.path() + QStringLiteral("/camera/") + name; }
    // Lists only the files of one tile's local-only folder; a missing folder gives an empty list.
    QStringList filesOf(const QString& tileId) const {
        return QDir(root + QStringLiteral("/media/local_only/") + tileId).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    QString root;
    FakeUuidGenerator uuids;
};

// A camera tile with an arasaac source and a fixed time; with no imagePath given, it is the case
// that restoreLocalOnlyMedia is expected to fill.
TileEntity cameraTile(const QString& id, const QString& imagePath = QString()) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
    return TileEntity{.id = id,
                      .boardId = QStringLiteral("board"),
                      .wordHebrew = QStringLiteral("photo"),
                      .wordCategory = WordCategory::noun,
                      .imageSource = ImageSource::arasaac,
                      .imagePath = imagePath,
                      .tileAction = TileAction::openCamera,
                      .createdAt = at,
                      .updatedAt = at};
}

}  // namespace

// Lets TileEntity serve as a QTest data column.
Q_DECLARE_METATYPE(TileEntity)

class TestLocalOnlyMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Matching goes by whole path segments and needs something after local_only: either separator
    // and absolute prefixes are accepted, while the bare folder and a segment such as xmedia are
    // not.
    void recognisesLocalOnlyPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("localOnly");
        QTest::newRow("relative") << "media/local_only/t1/a.jpg" << true;
        QTest::newRow("backslashes") << "media\\local_only\\t1\\a.jpg" << true;
        QTest::newRow("absolute") << "/home/u/app/media/local_only/t1/a.jpg" << true;
        QTest::newRow("windows absolute") << "C:\\Users\\u\\app\\media\\local_only\\t1\\a.jpg" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other media") << "media/images/a.jpg" << false;
        QTest::newRow("the folder itself") << "media/local_only" << false;
        QTest::newRow("a look-alike folder") << "xmedia/local_only/t1/a.jpg" << false;
    }
    void recognisesLocalOnlyPaths() {
        QFETCH(QString, path);
        QFETCH(bool, localOnly);
        QCOMPARE(isLocalOnlyMediaPath(path), localOnly);
    }

    void aSecondPhotoReplacesTheFirst() {
        Fixture f;
        // The stored name is a relative path built from the tile id, the generator's next id and
        // the source file's own extension.
        const QString first = saveLocalOnlyPhoto(f.root, f.uuids, f.camera("first.jpg"), "t1");
        QCOMPARE(first, "media/local_only/t1/" + FakeUuidGenerator::nth(1) + ".jpg");
        QCOMPARE(findLocalOnlyPhoto(f.root, "t1"), first);

        const QString second = saveLocalOnlyPhoto(f.root, f.uuids, f.camera("second.png"), "t1");
        QCOMPARE(second, "media/local_only/t1/" + FakeUuidGenerator::nth(2) + ".png");
        // Saving again for the same tile removes the earlier file, so the folder holds only the
        // new png, and a lookup returns that file.
        QCOMPARE(f.filesOf("t1"), QStringList{FakeUuidGenerator::nth(2) + ".png"});
        QCOMPARE(readFile(f.root + "/" + second), QByteArray("second"));
        QCOMPARE(findLocalOnlyPhoto(f.root, "t1"), second);
        QCOMPARE(findLocalOnlyPhoto(f.root, "t2"), std::nullopt);
    }

    // Tile ids become folder names: anything but a safe id is refused before a file is touched.
    void refusesTileIdsThatAreNotSafe_data() {
        QTest::addColumn<QString>("tileId");
        QTest::newRow("parent") << "../../outside";
        QTest::newRow("nested") << "a/b";
        QTest::newRow("backslashes") << "..\\x";
        QTest::newRow("empty") << "";
    }
    void refusesTileIdsThatAreNotSafe() {
        QFETCH(QString, tileId);
        Fixture f;
        // The throw comes before any folder is created, which the empty listing of the root then
        // confirms.
        QVERIFY_THROWS_EXCEPTION(MediaPathException,
                                 saveLocalOnlyPhoto(f.root, f.uuids, f.camera("first.jpg"), tileId));
        QCOMPARE(QDir(f.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
        // ignoreMessage also fails the test if the warning never comes, so the lookup must log and
        // return nothing for every row, the empty id included.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("local-only photo lookup skipped"));
        QCOMPARE(findLocalOnlyPhoto(f.root, tileId), std::nullopt);
    }

    void restoresTheCameraPhotoOnThisDevice_data() {
        QTest::addColumn<TileEntity>("tile");
        QTest::addColumn<bool>("restored");
        // A photo is saved for t1 in every row; only this row has all three conditions for a
        // restore: the openCamera action, no image path, and a saved photo for its id.
        QTest::newRow("camera tile without a picture") << cameraTile("t1") << true;
        QTest::newRow("camera tile with a picture") << cameraTile("t1", "media/images/x.jpg") << false;
        QTest::newRow("word tile") << cameraTile("t1").copyWith({.tileAction = TileAction::addWord}) << false;
        QTest::newRow("camera tile without a photo here") << cameraTile("t2") << false;
    }
    void restoresTheCameraPhotoOnThisDevice() {
        QFETCH(TileEntity, tile);
        QFETCH(bool, restored);
        Fixture f;
        const QString photo = saveLocalOnlyPhoto(f.root, f.uuids, f.camera("first.jpg"), "t1");
        const TileEntity out = restoreLocalOnlyMedia(tile, f.root);
        QCOMPARE(out.imagePath, restored ? photo : tile.imagePath);
        // A restore changes the image source to custom along with the path; otherwise both fields
        // come back as they went in.
        QCOMPARE(out.imageSource, restored ? ImageSource::custom : tile.imageSource);
    }

    void restoresUnderTheMediaStorageRoot() {
        Fixture f;
        const QString photo = saveLocalOnlyPhoto(f.root, f.uuids, f.camera("first.jpg"), "t1");
        // Only the uuid generator is passed; restoring reads the service's root, which stays unset
        // until initialize runs.
        MediaStorageService media(nullptr, nullptr, &f.uuids, nullptr, QUrl());
        QVERIFY(restoreLocalOnlyMedia(cameraTile("t1"), media).imagePath.isEmpty());  // no root yet
        media.initialize(f.root);
        QCOMPARE(restoreLocalOnlyMedia(cameraTile("t1"), media).imagePath, photo);
    }

    void aHostileTileIdRestoresNothing() {
        Fixture f;
        // A real photo is placed outside the app root, in a media/local_only folder of the
        // temporary folder beside it.
        writeFile(f.dir.path() + "/media/local_only/x/stolen.jpg", "outside the root");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("local-only photo lookup skipped"));
        // The id fails the id check, so the lookup is skipped with the expected warning and the
        // image path stays empty.
        const TileEntity out = restoreLocalOnlyMedia(cameraTile("../../media/local_only/x"), f.root);
        QVERIFY(out.imagePath.isEmpty());
    }
};

QTEST_MAIN(TestLocalOnlyMedia)
#include "test_local_only_media.moc"
