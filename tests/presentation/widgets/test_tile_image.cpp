/*
 * Qt Test suite for TileImage, which picks a view for a tile's picture source: catalog artwork,
 * files under the media root, web images, animations, or a placeholder icon. Each test builds a
 * TilePictureFixture, which provides the services, fake assets and a picture decoder with
 * counters. It then shows a TileImage and waits with the QTRY_ macros for decoding to settle.
 * Finally it checks the chosen Kind, the content widget and sampled pixels of a grab. Pixels are
 * compared with a tolerance, and translucent colours are first blended over the window background,
 * because a grab is a rendered image, not the exact input colours.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "presentation/widgets/tile_image.h"
#include "support/animated_webp.h"
#include "support/tile_picture_fixture.h"

using namespace tovaka;
using tovaka::test::solidPicture;
using tovaka::test::TilePictureFixture;
using Kind = TileImage::Kind;

// These registrations let QTest::addColumn and QFETCH carry ImageSource and Kind values in the
// data-driven tests below.
Q_DECLARE_METATYPE(tovaka::ImageSource)
Q_DECLARE_METATYPE(tovaka::TileImage::Kind)

namespace {

// Alpha is ignored and each channel must differ by strictly less than the tolerance, so with the
// default of 24 a channel that is off by 23 passes and one off by 24 fails; scaling and smoothing
// shift edge pixels slightly.
bool near(QColor a, QColor b, int tolerance = 24) {
    return qAbs(a.red() - b.red()) < tolerance && qAbs(a.green() - b.green()) < tolerance &&
           qAbs(a.blue() - b.blue()) < tolerance;
}

// The colour a translucent colour gives over the window background.
QColor over(QColor color, QColor background) {
    // Straight alpha blending per channel, e.g. red at alpha 0.5 over white gives (1*0.5 + 1*0.5,
    // 0*0.5 + 1*0.5, 0*0.5 + 1*0.5) = (1, 0.5, 0.5).
    const double a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + background.redF() * (1 - a),
                            color.greenF() * a + background.greenF() * (1 - a),
                            color.blueF() * a + background.blueF() * (1 - a));
}

// Renders the widget and its children into an image so pixels can be sampled.
QImage render(QWidget* view) { return view->grab().toImage(); }

// Areas the picture does not cover keep this palette colour, which is what the side and corner
// samples are compared against.
QColor windowColor(QWidget* view) { return view->palette().color(QPalette::Window); }

}  // namespace

class TestTileImage : public QObject {
    Q_OBJECT
private:
    // The default 60 x 40 is deliberately not square, so a fitted square picture leaves bars at
    // both sides; the returned owner destroys the widget when the test ends.
    std::unique_ptr<TileImage> show(TilePictureFixture& f, const TileEntity& tile, QSize size = QSize(60, 40)) {
        auto view = std::make_unique<TileImage>(f.services(), tile);
        view->resize(size);
        view->show();
        return view;
    }

private Q_SLOTS:
    // Arasaac id 2349 is mapped to own artwork 100001, and resolution must yield that artwork's
    // bundled asset path.
    void catalogPictureIsTheResolvedAssetFittedWhole() {
        TilePictureFixture f;
        f.addArtwork(100001, Qt::red);
        f.mapArasaac(2349, 100001);
        const TileEntity tile = TilePictureFixture::tile(ImageSource::arasaac, {}, 2349);
        auto view = show(f, tile);
        QCOMPARE(view->kind(), Kind::catalog);
        auto* catalog = qobject_cast<CatalogTileImage*>(view->content());
        QVERIFY(catalog);
        QCOMPARE(catalog->resolved(),
                 (std::optional<ResolvedCatalogImage>(ResolvedCatalogImage{
                     QStringLiteral("assets/images/tovaka/100001.png"), CatalogImageLocation::asset})));
        // Decoding finishes later than show(), so the state is polled until the picture appears.
        QTRY_COMPARE(catalog->showing(), TilePictureView::Showing::picture);

        // Contain: a 40 x 40 square in the middle of 60 x 40, the sides left as they were.
        const QImage image = render(view.get());
        // A 40 x 40 square centred in a width of 60 spans x = 10..49, so (11, 1) and (48, 38) sit
        // just inside its corners while x = 5 and x = 55 fall in the bars.
        QVERIFY(near(image.pixelColor(30, 20), Qt::red));
        QVERIFY(near(image.pixelColor(11, 1), Qt::red));
        QVERIFY(near(image.pixelColor(48, 38), Qt::red));
        QVERIFY(near(image.pixelColor(5, 20), windowColor(view.get())));
        QVERIFY(near(image.pixelColor(55, 20), windowColor(view.get())));
    }

    // Many views showing one picture must share a single file read and a single decode.
    void theSamePictureIsDecodedOnceForManyTiles() {
        TilePictureFixture f;
        f.addArtwork(100001, Qt::red);
        const TileEntity tile = TilePictureFixture::tile(ImageSource::arasaac, {}, {}, 100001);
        f.mapArasaac(1, 100001);  // the map must know the own id
        QWidget host;
        std::vector<TileImage*> views;
        for (int i = 0; i < 128; ++i) {
            auto* view = new TileImage(f.services(), tile, TileAnimationContext::boardCell, nullptr, &host);
            // 16 columns by 8 rows of 40 px cells, which exactly fill the 640 x 320 host.
            view->setGeometry((i % 16) * 40, (i / 16) * 40, 40, 40);
            views.push_back(view);
        }
        host.resize(640, 320);
        host.show();
        QTRY_VERIFY(std::all_of(views.begin(), views.end(), [](TileImage* v) {
            return static_cast<TilePictureView*>(v->content())->showing() == TilePictureView::Showing::picture;
        }));
        // Exactly one decode and one read despite 128 views: every request for the same asset is
        // served from one shared result.
        QCOMPARE(f.pictures->decodeCount(), 1);
        QCOMPARE(f.assets.readCount(QStringLiteral("assets/images/tovaka/100001.png")), 1);

        // A board shown again draws at once from the cache.
        auto again = std::make_unique<TileImage>(f.services(), tile, TileAnimationContext::boardCell, nullptr, &host);
        again->setGeometry(0, 0, 40, 40);
        again->show();
        // QCOMPARE rather than QTRY_COMPARE: a cached picture must be showing straight after
        // show(), with no decode in between.
        QCOMPARE(static_cast<TilePictureView*>(again->content())->showing(), TilePictureView::Showing::picture);
        QCOMPARE(f.pictures->decodeCount(), 1);
    }

    // One row maps the id to artwork that was never added; the other adds the artwork and then
    // deletes its file.
    void missingCatalogPictureShowsThePlaceholderIcon_data() {
        QTest::addColumn<bool>("listed");
        QTest::newRow("no artwork for the id") << false;
        QTest::newRow("artwork listed but its file missing") << true;
    }
    void missingCatalogPictureShowsThePlaceholderIcon() {
        QFETCH(bool, listed);
        TilePictureFixture f;
        f.mapArasaac(2349, 100001);
        if (listed) {
            f.addArtwork(100001, Qt::red);
            f.assets.remove(QStringLiteral("assets/images/tovaka/100001.png"));
        }
        const TileEntity tile = TilePictureFixture::tile(ImageSource::arasaac, {}, 2349);
        auto view = show(f, tile);
        auto* catalog = qobject_cast<CatalogTileImage*>(view->content());
        QTRY_COMPARE(catalog->showing(), TilePictureView::Showing::fallback);
        auto* icon = qobject_cast<TilePlaceholderIcon*>(catalog->fallbackView());
        QVERIFY(icon && icon->isVisible());
        QCOMPARE(icon->iconName(), QStringLiteral("image"));
        QCOMPARE(icon->color(), f.placeholderColor(tile));
        // The placeholder colour is half transparent, which is why the pixel checks blend it over
        // the background with over().
        QCOMPARE(icon->color().alpha(), 128);

        // The 32 px icon in the middle, in the placeholder colour over the background.
        const QImage image = render(view.get());
        // A 32 px icon centred at (30, 20) covers roughly x 14..45 and y 4..35, so (2, 2) lies
        // outside it and must show plain background.
        QVERIFY(near(image.pixelColor(30, 20), over(f.placeholderColor(tile), windowColor(view.get())), 12));
        QVERIFY(near(image.pixelColor(2, 2), windowColor(view.get()), 12));
    }

    void userPictureFilesUnderTheMediaRoot_data() {
        QTest::addColumn<ImageSource>("source");
        QTest::newRow("custom") << ImageSource::custom;
        QTest::newRow("aiGenerated") << ImageSource::aiGenerated;
    }
    void userPictureFilesUnderTheMediaRoot() {
        QFETCH(ImageSource, source);
        TilePictureFixture f;
        // Both user sources resolve a path under the media root to a Kind::file view; the stored
        // path returned by the fixture is what the tile carries.
        const QString stored = f.writeMediaFile("media/images/photo.png", solidPicture(Qt::blue, QSize(30, 30)));
        auto view = show(f, TilePictureFixture::tile(source, stored));
        QCOMPARE(view->kind(), Kind::file);
        auto* picture = qobject_cast<TilePictureView*>(view->content());
        QTRY_COMPARE(picture->showing(), TilePictureView::Showing::picture);
        QVERIFY(near(render(view.get()).pixelColor(30, 20), Qt::blue));
    }

    void unreadableOrUnsafeFilesShowThePlaceholder_data() {
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<Kind>("kind");
        // The first two rows are inside the media folders and only fail when read or decoded, so
        // they still get a file view with a fallback. The rest are rejected before any reading and
        // become Kind::placeholder directly.
        QTest::newRow("deleted file") << "media/images/gone.png" << Kind::file;
        QTest::newRow("not a picture") << "media/images/text.png" << Kind::file;
        QTest::newRow("climbs out of the root") << "../outside.png" << Kind::placeholder;
        QTest::newRow("climbs out midway") << "media/../../outside.png" << Kind::placeholder;
        // The temporary folder is not known when rows are built, so this token is swapped for the
        // real absolute path inside the test.
        QTest::newRow("absolute path") << "@ABS@" << Kind::placeholder;
        QTest::newRow("backslash climb") << "media\\..\\..\\outside.png" << Kind::placeholder;
        QTest::newRow("beside the media folders") << "beside.png" << Kind::placeholder;
    }
    void unreadableOrUnsafeFilesShowThePlaceholder() {
        QFETCH(QString, imagePath);
        QFETCH(Kind, kind);
        TilePictureFixture f;
        // Plain text under a picture name, so the decoder is reached and fails.
        f.writeMediaFile("media/images/text.png", "hello");
        // A real picture in the app data folder but beside the media folders, which must never be read either.
        f.writeMediaFile("beside.png", solidPicture(Qt::green, QSize(30, 30)));
        // A real picture outside the media root, which must never be read.
        const QString outside = f.dir.filePath("outside.png");
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(solidPicture(Qt::green, QSize(30, 30)));
        file.close();
        // Only the absolute-path row contains the token, so the other rows pass through unchanged.
        imagePath.replace("@ABS@", outside);

        const TileEntity tile = TilePictureFixture::tile(ImageSource::custom, imagePath);
        auto view = show(f, tile);
        QCOMPARE(view->kind(), kind);
        if (kind == Kind::file) {
            auto* picture = qobject_cast<TilePictureView*>(view->content());
            QTRY_COMPARE(picture->showing(), TilePictureView::Showing::fallback);
            QVERIFY(qobject_cast<TilePlaceholderIcon*>(picture->fallbackView()));
        } else {
            QVERIFY(qobject_cast<TilePlaceholderIcon*>(view->content()));
            // A rejected path must never reach the decoder, and mediaFileFor must refuse it with
            // no media file.
            QCOMPARE(f.pictures->decodeCount(), 0);
            QCOMPARE(TileImage::mediaFileFor(*f.media, imagePath), std::nullopt);
        }
        const QImage image = render(view.get());
        // The loose tolerance of 60 makes sure no trace of the green pictures outside the media
        // folders was drawn.
        QVERIFY(!near(image.pixelColor(30, 20), Qt::green, 60));
        QVERIFY(near(image.pixelColor(30, 20), over(f.placeholderColor(tile), windowColor(view.get())), 12));
    }

    void noPictureShowsTheOutlinedIcon_data() {
        QTest::addColumn<ImageSource>("source");
        QTest::addColumn<std::optional<TileShape>>("shape");
        QTest::addColumn<QString>("icon");
        // Without a path the view is Kind::empty; the folder shape chooses the folder icon instead
        // of the image icon.
        QTest::newRow("custom, no path") << ImageSource::custom << std::optional<TileShape>() << "image";
        QTest::newRow("web, no path") << ImageSource::pixabay << std::optional<TileShape>() << "image";
        QTest::newRow("folder tile") << ImageSource::custom << std::optional<TileShape>(TileShape::folder) << "folder";
    }
    void noPictureShowsTheOutlinedIcon() {
        QFETCH(ImageSource, source);
        QFETCH(std::optional<TileShape>, shape);
        QFETCH(QString, icon);
        TilePictureFixture f;
        TileEntity tile = TilePictureFixture::tile(source);
        tile.tileShape = shape;
        auto view = show(f, tile);
        QCOMPARE(view->kind(), Kind::empty);
        auto* placeholder = qobject_cast<TilePlaceholderIcon*>(view->content());
        QVERIFY(placeholder);
        QCOMPARE(placeholder->iconName(), icon);
        QCOMPARE(placeholder->color(), f.placeholderColor(tile));
    }

    void webImages() {
        TilePictureFixture f;
        // Without an id: the placeholder icon.
        auto noId = show(f, TilePictureFixture::tile(ImageSource::pixabay, "pixabay://  "));
        QCOMPARE(noId->kind(), Kind::placeholder);

        // A saved copy on disk is shown through the web image view.
        f.writeMediaFile("media/pixabay/55.jpg", solidPicture(Qt::blue, QSize(30, 30), "JPG"));
        auto saved = show(f, TilePictureFixture::tile(ImageSource::pixabay, "pixabay://55"));
        QCOMPARE(saved->kind(), Kind::webImage);
        auto* web = qobject_cast<PixabayImage*>(saved->content());
        QCOMPARE(web->id(), QStringLiteral("55"));
        QTRY_COMPARE(web->showing(), PixabayImage::Showing::file);
        QVERIFY(near(render(saved.get()).pixelColor(30, 20), Qt::blue));

        // No copy and none to fetch: the placeholder icon inside the web image view.
        auto missing = show(f, TilePictureFixture::tile(ImageSource::pixabay, "pixabay://77"));
        auto* missingWeb = qobject_cast<PixabayImage*>(missing->content());
        QTRY_COMPARE(missingWeb->showing(), PixabayImage::Showing::fallback);
        QVERIFY(qobject_cast<TilePlaceholderIcon*>(missingWeb->fallbackView()));
    }

    // Playback depends on both the tile and the context: the reading line plays once, the static
    // line mode stills it there, and a board cell plays once again even with the static mode set.
    void animatedTilesUseTheAnimatedView() {
        TilePictureFixture f;
        f.mapArasaac(2349, 100013);
        f.addPoster(100013, Qt::blue);
        TileEntity tile = TilePictureFixture::tile(ImageSource::animation, {}, 2349);
        auto view = std::make_unique<TileImage>(f.services(), tile, TileAnimationContext::readingLine);
        view->resize(40, 40);
        view->show();
        QCOMPARE(view->kind(), Kind::animated);
        auto* animated = qobject_cast<AnimatedTileImage*>(view->content());
        QCOMPARE(animated->playback(), TileAnimationPlayback::playOnce);

        tile.animationLineMode = QStringLiteral("static");
        view->setTile(tile);
        // Changing a tile within the same kind updates the existing content widget instead of
        // replacing it.
        QCOMPARE(view->content(), animated);  // same kind, same view
        QCOMPARE(animated->playback(), TileAnimationPlayback::still);
        view->setAnimationContext(TileAnimationContext::boardCell);
        QCOMPARE(animated->playback(), TileAnimationPlayback::playOnce);
    }

    // Any non-catalog source makes the key pinned whatever the tile says, while a catalog tile is
    // pinned only when the tile itself is pinned.
    void catalogKeyPinsPicturesThatDidNotComeFromTheCatalog_data() {
        QTest::addColumn<ImageSource>("source");
        QTest::addColumn<bool>("tilePinned");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("catalog") << ImageSource::arasaac << false << false;
        QTest::newRow("catalog, pinned") << ImageSource::arasaac << true << true;
        QTest::newRow("custom") << ImageSource::custom << false << true;
        QTest::newRow("web") << ImageSource::pixabay << false << true;
        QTest::newRow("animation") << ImageSource::animation << false << true;
    }
    void catalogKeyPinsPicturesThatDidNotComeFromTheCatalog() {
        QFETCH(ImageSource, source);
        QFETCH(bool, tilePinned);
        QFETCH(bool, pinned);
        TileEntity tile = TilePictureFixture::tile(source, "assets/images/arasaac/5.png", 5, 100005);
        tile.conceptId = QStringLiteral("dog");
        tile.imagePinned = tilePinned;
        const CatalogImageKey key = CatalogTileImage::keyFor(tile);
        QCOMPARE(key.arasaacId, std::optional<int>(5));
        QCOMPARE(key.tovakaId, std::optional<int>(100005));
        QCOMPARE(key.conceptId, std::optional<QString>("dog"));
        QCOMPARE(key.imagePath, std::optional<QString>("assets/images/arasaac/5.png"));
        QCOMPARE(key.imagePinned, pinned);
        // A tile without an image path gives a key with no imagePath.
        QCOMPARE(CatalogTileImage::keyFor(TilePictureFixture::tile(source)).imagePath, std::nullopt);
    }

    void aNewSourceKindReplacesTheViewAndTheSameKindKeepsIt() {
        TilePictureFixture f;
        f.addArtwork(100001, Qt::red);
        f.addArtwork(100002, Qt::green);
        f.mapArasaac(1, 100001);
        f.mapArasaac(2, 100002);
        auto view = show(f, TilePictureFixture::tile(ImageSource::arasaac, {}, 1));
        auto* catalog = qobject_cast<CatalogTileImage*>(view->content());
        QTRY_COMPARE(catalog->showing(), TilePictureView::Showing::picture);

        // Same kind, so the catalog widget is kept and only its picture is reloaded.
        view->setTile(TilePictureFixture::tile(ImageSource::arasaac, {}, 2));
        QCOMPARE(view->content(), catalog);
        // The previous picture stays until the new one is decoded.
        QVERIFY(!catalog->picture().isNull());
        // Polled because the green picture replaces the red one only after its decode completes.
        QTRY_VERIFY(near(render(view.get()).pixelColor(30, 20), Qt::green));

        // A custom source without a path is a different kind, so the catalog view is replaced by a
        // placeholder icon.
        view->setTile(TilePictureFixture::tile(ImageSource::custom, {}));
        QCOMPARE(view->kind(), Kind::empty);
        QVERIFY(qobject_cast<TilePlaceholderIcon*>(view->content()));
    }
};

// Supplies main(), which creates the application object the shown widgets need and runs every
// private slot as a test.
QTEST_MAIN(TestTileImage)
#include "test_tile_image.moc"
