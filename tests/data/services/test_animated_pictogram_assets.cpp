/*
 * Checks the animation assets shipped in the source tree, located through TOVAKA_SOURCE_DIR. The
 * first test loads the list through AnimatedPictogramSet and requires, for each entry, a unique
 * id, a non-blank word, a multi-frame WebP whose frames share one size, and a PNG poster of that
 * same size. The second test requires every WebP in the animations folder to have a list entry, so
 * list and folder are checked in both directions.
 */
#include <QDir>
#include <QImageReader>
#include <QMovie>
#include <QtTest>

#include "data/services/animated_pictogram_set.h"
#include "platform/file_asset_bundle.h"
#include "support/await_task.h"

using namespace tovaka;

// The shipped animations must load through the list and play through Qt's image plug-ins.
class TestAnimatedPictogramAssets : public QObject {
    Q_OBJECT
private:
    QString root_;

private Q_SLOTS:
    void initTestCase() {
        root_ = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        // initTestCase stops the class early when the source folder or the WebP plug-in is
        // missing, so the failure names the setup problem instead of every asset.
        QVERIFY2(!root_.isEmpty(), "TOVAKA_SOURCE_DIR is not set");
        QVERIFY2(QImageReader::supportedImageFormats().contains("webp"),
                 "Qt has no WebP plug-in (Debian package qt6-image-formats-plugins)");
    }

    void everyListedAnimationPlaysAndHasAPoster() {
        const FileAssetBundle assets(root_);
        AnimatedPictogramSet set(assets);
        const QList<AnimatedPictogram> pictograms = test::awaitTask(set.load());
        QVERIFY2(!pictograms.isEmpty(), "the animation list is missing or broken");

        QSet<int> ids;
        for (const AnimatedPictogram& pictogram : pictograms) {
            const QString name = QString::number(pictogram.id);
            QVERIFY2(!ids.contains(pictogram.id), qPrintable("listed twice: " + name));
            ids.insert(pictogram.id);
            QVERIFY2(!pictogram.word.trimmed().isEmpty(), qPrintable("no word: " + name));

            const std::optional<QString> animationFile = assets.filePathFor(animationAssetPath(pictogram.id));
            QVERIFY(animationFile);
            QImageReader reader(*animationFile, "webp");
            QVERIFY2(reader.canRead(), qPrintable(name + ": " + reader.errorString()));
            QVERIFY2(reader.supportsAnimation(), qPrintable(name));
            QVERIFY2(reader.imageCount() > 1, qPrintable(name + " has a single frame"));
            const QSize size = reader.size();
            // Each read advances to the next frame, so this walks all frames in order and checks
            // none is damaged or resized.
            for (int frame = 0; frame < reader.imageCount(); ++frame) {
                const QImage image = reader.read();
                QVERIFY2(!image.isNull(), qPrintable(name + ": frame " + QString::number(frame)));
                QCOMPARE(image.size(), size);
            }

            QMovie movie(*animationFile, "webp");
            QVERIFY2(movie.isValid(), qPrintable(name));
            QVERIFY(movie.frameCount() > 1);

            const std::optional<QString> posterFile = assets.filePathFor(animationPosterPath(pictogram.id));
            QVERIFY(posterFile);
            QImageReader posterReader(*posterFile, "png");
            const QImage poster = posterReader.read();
            QVERIFY2(!poster.isNull(), qPrintable(name + " poster: " + posterReader.errorString()));
            // The poster must match the animation's frame size.
            QCOMPARE(poster.size(), size);
        }
    }

    void noAnimationShipsWithoutAnEntry() {
        const FileAssetBundle assets(root_);
        AnimatedPictogramSet set(assets);
        QSet<QString> listed;
        for (const AnimatedPictogram& pictogram : test::awaitTask(set.load()))
            listed.insert(QString::number(pictogram.id));
        const QDir folder(root_ + "/assets/animations");
        // completeBaseName strips the extension, so a file named 4127.webp is matched against the
        // listed id 4127.
        for (const QString& file : folder.entryList({"*.webp"}, QDir::Files))
            QVERIFY2(listed.contains(QFileInfo(file).completeBaseName()), qPrintable("not in the list: " + file));
    }
};

QTEST_MAIN(TestAnimatedPictogramAssets)
#include "test_animated_pictogram_assets.moc"
