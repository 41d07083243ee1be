/*
 * Tests TilePictureCache against an in-memory asset bundle and temporary files, driving each
 * returned task to completion with awaitTask. A request is keyed by origin, path and box size, and
 * the cache's decodeCount and the bundle's readCount let each test tell a reused result from fresh
 * work. The cases cover decoding once per request, sharing one decode among overlapping loads,
 * fitting a picture whole into its box, remembering missing or broken assets, re-reading changed
 * or removed files, invalidating every size of a file, caching raw asset bytes, and ending waiting
 * loads when the cache is destroyed.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "presentation/widgets/tile_picture_cache.h"
#include "support/animated_webp.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::solidPicture;

namespace {

// Only a bundle key: each test stores its own picture under it with solidPicture, so nothing here
// reads a real file.
const QString kRed = QStringLiteral("assets/images/tovaka/1.png");

// Channels may differ by up to 23, so colours that shift slightly after decoding and scaling still
// count as equal.
bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// WriteOnly truncates, so a second call replaces the file's previous contents.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class TestTilePictureCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesOncePerRequest() {
        MemoryAssetBundle assets;
        assets.insert(kRed, solidPicture(Qt::red, QSize(40, 40)));
        TilePictureCache cache(assets);
        // A 40 × 40 picture asked for in a 20 × 20 box; the second load must be served from the
        // cache without decoding or reading the bundle again.
        const PictureRequest request{PictureOrigin::asset, kRed, QSize(20, 20)};

        QVERIFY(cache.cached(request).isNull());
        const QImage first = awaitTask(cache.load(request));
        const QImage second = awaitTask(cache.load(request));
        QCOMPARE(cache.decodeCount(), 1);
        QCOMPARE(assets.readCount(kRed), 1);
        QCOMPARE(first.size(), QSize(20, 20));
        // Equal data pointers show that both loads share one decoded image rather than holding two
        // decodes.
        QVERIFY(first.constBits() == second.constBits());  // one shared decoded picture
        QVERIFY(near(first.pixelColor(10, 10), Qt::red));
        QVERIFY(!cache.cached(request).isNull());

        // Another box is another decode.
        const QImage larger = awaitTask(cache.load({PictureOrigin::asset, kRed, QSize(30, 30)}));
        QCOMPARE(larger.size(), QSize(30, 30));
        QCOMPARE(cache.decodeCount(), 2);
    }

    void concurrentLoadsShareOneDecode() {
        MemoryAssetBundle assets;
        assets.insert(kRed, solidPicture(Qt::red));
        TilePictureCache cache(assets);
        const PictureRequest request{PictureOrigin::asset, kRed, QSize(8, 8)};
        // All three loads start before any is awaited, so they overlap; a decodeCount of 1 shows
        // that the later two joined the first decode.
        auto a = cache.load(request);
        auto b = cache.load(request);
        auto c = cache.load(request);
        const QImage imageA = awaitTask(std::move(a));
        const QImage imageB = awaitTask(std::move(b));
        const QImage imageC = awaitTask(std::move(c));
        QCOMPARE(cache.decodeCount(), 1);
        QCOMPARE(assets.readCount(kRed), 1);
        QVERIFY(!imageA.isNull() && !imageB.isNull() && !imageC.isNull());
    }

    void fitsWholeIntoTheBox_data() {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        // Scale is the smaller of the box-to-picture ratios: 40 × 20 into 10 × 10 gives min(0.25,
        // 0.5) = 0.25, so 10 × 5; 8 × 8 into 32 × 16 gives min(4, 2) = 2, so 16 × 16; an invalid
        // box keeps the natural size.
        QTest::newRow("wide into square") << QSize(40, 20) << QSize(10, 10) << QSize(10, 5);
        QTest::newRow("tall into square") << QSize(20, 40) << QSize(10, 10) << QSize(5, 10);
        QTest::newRow("small grows") << QSize(8, 8) << QSize(32, 16) << QSize(16, 16);
        QTest::newRow("no box keeps its size") << QSize(12, 7) << QSize() << QSize(12, 7);
    }
    void fitsWholeIntoTheBox() {
        QFETCH(QSize, natural);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        MemoryAssetBundle assets;
        assets.insert(kRed, solidPicture(Qt::red, natural));
        TilePictureCache cache(assets);
        QCOMPARE(awaitTask(cache.load({PictureOrigin::asset, kRed, box})).size(), expected);
    }

    void missingAndBrokenAssetsAreRememberedAsMissing_data() {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << false;
        QTest::newRow("not a picture") << true;
    }
    void missingAndBrokenAssetsAreRememberedAsMissing() {
        QFETCH(bool, present);
        MemoryAssetBundle assets;
        // An absent key and undecodable bytes both end as null, and either way the second load
        // does not read the bundle again.
        if (present) assets.insert(kRed, "not a picture");
        TilePictureCache cache(assets);
        const PictureRequest request{PictureOrigin::asset, kRed, QSize(8, 8)};
        QVERIFY(awaitTask(cache.load(request)).isNull());
        QVERIFY(cache.knownMissing(request));
        QVERIFY(awaitTask(cache.load(request)).isNull());
        QCOMPARE(assets.readCount(kRed), 1);
    }

    void filesAreReadAgainWhenTheyChangeOrVanish() {
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.png");
        writeFile(path, solidPicture(Qt::red, QSize(10, 10)));
        MemoryAssetBundle assets;
        TilePictureCache cache(assets);
        const PictureRequest request{PictureOrigin::file, path, QSize(10, 10)};
        QVERIFY(near(awaitTask(cache.load(request)).pixelColor(5, 5), Qt::red));
        QVERIFY(!cache.cached(request).isNull());

        // Another size and time, as a writer replacing the file leaves it.
        writeFile(path, solidPicture(Qt::blue, QSize(10, 12)));
        // Moving the modification time a minute ahead makes the change visible even when both
        // writes fall within the same second; the cached entry must then read as stale.
        QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        QVERIFY(cache.cached(request).isNull());
        QVERIFY(near(awaitTask(cache.load(request)).pixelColor(5, 5), Qt::blue));
        QCOMPARE(cache.decodeCount(), 2);

        QVERIFY(QFile::remove(path));
        QVERIFY(cache.cached(request).isNull());
        // Unlike an asset, a removed file is not marked known-missing, so once it is written again
        // the next load decodes it.
        QVERIFY(awaitTask(cache.load(request)).isNull());
        // A file may come back (a download), so its absence is not remembered.
        QVERIFY(!cache.knownMissing(request));
        writeFile(path, solidPicture(Qt::green, QSize(10, 10)));
        QVERIFY(near(awaitTask(cache.load(request)).pixelColor(5, 5), Qt::green));
    }

    void invalidateDropsEverySizeOfAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.png");
        writeFile(path, solidPicture(Qt::red, QSize(10, 10)));
        MemoryAssetBundle assets;
        TilePictureCache cache(assets);
        awaitTask(cache.load({PictureOrigin::file, path, QSize(10, 10)}));
        awaitTask(cache.load({PictureOrigin::file, path, QSize(5, 5)}));
        // Invalidating by path drops the entries for both box sizes of that file.
        cache.invalidate(path);
        QVERIFY(cache.cached({PictureOrigin::file, path, QSize(10, 10)}).isNull());
        QVERIFY(cache.cached({PictureOrigin::file, path, QSize(5, 5)}).isNull());
    }

    void assetBytesAreReadOnce() {
        MemoryAssetBundle assets;
        const QString key = QStringLiteral("assets/animations/7.webp");
        assets.insert(key, "bytes");
        TilePictureCache cache(assets);
        // Raw bytes are kept after the first read, so the repeated call leaves readCount at 1; an
        // unknown key gives nullopt.
        QCOMPARE(cache.assetBytes(key), std::optional<QByteArray>("bytes"));
        QCOMPARE(cache.assetBytes(key), std::optional<QByteArray>("bytes"));
        QCOMPARE(assets.readCount(key), 1);
        QCOMPARE(cache.assetBytes(QStringLiteral("assets/animations/8.webp")), std::nullopt);
    }

    void aCacheGoingAwayEndsWaitingLoads() {
        MemoryAssetBundle assets;
        assets.insert(kRed, solidPicture(Qt::red));
        auto cache = std::make_unique<TilePictureCache>(assets);
        auto waiting = cache->load({PictureOrigin::asset, kRed, QSize(8, 8)});
        // The cache is destroyed before the task is awaited; the waiting load must finish with a
        // null image instead of never completing.
        cache.reset();
        QVERIFY(awaitTask(std::move(waiting)).isNull());
    }
};

QTEST_MAIN(TestTilePictureCache)
#include "test_tile_picture_cache.moc"
