/*
 * Tests the home screen's board miniature: where BoardPreviewLayout places tiles, which direction,
 * backgrounds and fills the widget paints, how it treats empty, failed and picture tiles, and when
 * it reloads or redraws. Most tests build a preview with previewOf, which hands it a board and a
 * fixed tile list, then read pixels from settledImage and compare them with known colours within a
 * tolerance through near and countNear. Tests that give no tiles let the preview load them from
 * the fixture's store, which is how live updates and the loading, ready and failed states are
 * reached.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

#include "core/theme/board_preview_colors.h"
#include "presentation/home/board_preview.h"
#include "presentation/home/board_preview_internal.h"
#include "presentation/home/preview_fixture.h"
#include "support/await_task.h"

namespace tovaka {

using test::countNear;
using test::near;
using test::PreviewFixture;
using test::settledImage;

namespace {

// Colours far apart from each other, so near can tell a tile's fill, its picture and its word ink
// apart.
const QColor kRed = QColor::fromRgb(220, 30, 30);
const QColor kBlue = QColor::fromRgb(30, 30, 220);
const QColor kGreenInk = QColor::fromRgb(0, 160, 0);
const QColor kMagenta = QColor::fromRgb(255, 0, 255);
const QColor kYellow = QColor::fromRgb(250, 220, 0);

// Only the grid size is set; the id board-1 matches the boardId each tile gets from tile().
BoardEntity board(int columns, int rows, const QString& id = QStringLiteral("board-1")) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1700000000);
    return BoardEntity{
        .id = id, .name = id, .gridColumns = columns, .gridRows = rows, .createdAt = at, .updatedAt = at};
}

// Wraps the entity in the shared const pointer that setBoard takes.
BoardPtr shared(BoardEntity entity) { return std::make_shared<const BoardEntity>(std::move(entity)); }

// A tile with no picture, filled with `color`.
TileEntity tile(const QString& id, int column, int row, const QString& word, const QColor& color = kRed) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1700000000);
    // Custom source with no image path, so such a tile draws only its fill and word.
    return TileEntity{.id = id,
                      .boardId = QStringLiteral("board-1"),
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .imageSource = ImageSource::custom,
                      .backgroundColor = color.name(),
                      .gridColumn = column,
                      .gridRow = row,
                      .createdAt = at,
                      .updatedAt = at};
}

// Picture-only display, so a tile whose picture cannot be had is left with just its word, as
// picturePathsOutsideTheMediaRootAreRefused checks.
TileEntity pictureTile(const QString& id, ImageSource source, const QString& path, std::optional<int> tovakaId = {}) {
    TileEntity t = tile(id, 0, 0, QStringLiteral("word"), kBlue);
    t.imageSource = source;
    t.imagePath = path;
    t.tovakaId = tovakaId;
    t.displayMode = TileDisplayMode::pictureOnly;
    return t;
}

// The preview on its own, `size` large, drawing the given tiles.
std::unique_ptr<BoardPreview> previewOf(PreviewFixture& fx, BoardEntity b, std::vector<TileEntity> tiles,
                                        QSize size = QSize(208, 108)) {
    // Tiles are handed over after setBoard, so the preview draws them instead of loading the
    // board's own.
    auto preview = std::make_unique<BoardPreview>(fx.services());
    preview->resize(size);
    preview->setBoard(shared(std::move(b)));
    preview->setTiles(std::move(tiles));
    return preview;
}

// The bounding box of the pixels of `color` inside `area`.
QRect inkBox(const QImage& image, const QRect& area, QColor color, int tolerance = 40) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class TestBoardPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PreviewFixture::loadFonts(); }

    // Widget 208 × 108: the usable area is 200 × 100 from (4, 4).
    void geometry_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QRectF>("expected");
        // Four columns across 200 give 50 each and two rows across 100 give 50 each, so column 1
        // starts at 4 + 50 = 54.
        QTest::newRow("left to right") << 4 << 0 << 2 << 1 << 1 << false << 0.0 << QRectF(54, 4, 50, 50);
        // Right to left, column 0 is the last from the left: 4 + 3 × 50 = 154.
        QTest::newRow("right to left: column 0 at the right")
            << 4 << 0 << 2 << 0 << 1 << true << 0.0 << QRectF(154, 4, 50, 50);
        // Three of six columns shown: each is 200 / 3 wide, and column 2 starts at 4 + 2 × 200 / 3
        // = 4 + 400 / 3.
        QTest::newRow("3 of 6 columns visible: thirds")
            << 6 << 3 << 1 << 2 << 1 << false << 0.0 << QRectF(4 + 400.0 / 3, 4, 200.0 / 3, 100);
        // Column 5 starts at 4 + 5 × 200 / 3 = 4 + 1000 / 3, past the area's right edge at 204.
        QTest::newRow("a column beyond those shown lies outside")
            << 6 << 3 << 1 << 5 << 1 << false << 0.0 << QRectF(4 + 1000.0 / 3, 4, 200.0 / 3, 100);
        // A visible count of zero or less, or of the grid's width or more, shows all 4 columns, so
        // column 3 starts at 4 + 3 × 50 = 154.
        QTest::newRow("visible 0: all columns") << 4 << 0 << 1 << 3 << 1 << false << 0.0 << QRectF(154, 4, 50, 100);
        QTest::newRow("visible negative: all columns")
            << 4 << -2 << 1 << 3 << 1 << false << 0.0 << QRectF(154, 4, 50, 100);
        QTest::newRow("visible equal to the grid: all columns")
            << 4 << 4 << 1 << 3 << 1 << false << 0.0 << QRectF(154, 4, 50, 100);
        QTest::newRow("visible above the grid: all columns")
            << 4 << 9 << 1 << 3 << 1 << false << 0.0 << QRectF(154, 4, 50, 100);
        // A span of 9 is cut to the 4 columns, so the tile fills the whole 200 width.
        QTest::newRow("a span beyond the grid is clamped")
            << 4 << 0 << 1 << 0 << 9 << false << 0.0 << QRectF(4, 4, 200, 100);
        // Density 0.25 × 8 × spacing 1: a gap of 2.
        QTest::newRow("the user's spacing: gap 2")
            << 4 << 0 << 1 << 1 << 2 << false << 1.0 << QRectF(4 + 48.5 + 2, 4, 2 * 48.5 + 2, 100);
    }
    void geometry() {
        QFETCH(int, columns);
        QFETCH(int, visible);
        QFETCH(int, rows);
        QFETCH(int, column);
        QFETCH(int, span);
        QFETCH(bool, rtl);
        QFETCH(double, spacing);
        QFETCH(QRectF, expected);
        BoardEntity b = board(columns, rows);
        b.visibleColumns = visible;
        TileEntity t = tile("t", column, 0, "x");
        t.gridColumnSpan = span;
        // compute depends only on its arguments, so the layout is checked without any widget.
        const BoardPreviewLayout layout = BoardPreviewLayout::compute(
            b, {t}, QSizeF(208, 108), rtl ? Qt::RightToLeft : Qt::LeftToRight, TileStyle::tovaka, spacing);
        const QRectF got = layout.tileRects.at(0);
        // Compared within 0.01 because thirds of 200 are not whole numbers.
        QVERIFY2(
            std::abs(got.x() - expected.x()) < 0.01 && std::abs(got.y() - expected.y()) < 0.01 &&
                std::abs(got.width() - expected.width()) < 0.01 && std::abs(got.height() - expected.height()) < 0.01,
            qPrintable(QStringLiteral("got %1,%2 %3×%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    // The board's script decides the direction: column 0 (red) stands at the right of Hebrew and Arabic boards,
    // and the core-word band with it.
    void directionFollowsTheBoardsWords_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("Hebrew") << QStringLiteral("אבא") << QStringLiteral("אמא") << true;
        QTest::newRow("Arabic") << QStringLiteral("أب") << QStringLiteral("أم") << true;
        QTest::newRow("English") << QStringLiteral("dad") << QStringLiteral("mum") << false;
    }
    void directionFollowsTheBoardsWords() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, rtl);
        PreviewFixture fx;
        BoardEntity b = board(4, 2);
        // One core column, where the band is drawn under the board.
        b.corePackColumns = 1;
        // A black background makes the band visible against cells that stay empty.
        b.backgroundColor = QStringLiteral("#000000");
        // Column 0 red in row 0, column 3 blue in row 1: column 0 of row 1 shows only the band.
        auto preview = previewOf(fx, b, {tile("a", 0, 0, first, kRed), tile("b", 3, 1, second, kBlue)});
        const QImage image = settledImage(*preview);
        QCOMPARE(preview->gridDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const int startX = rtl ? 180 : 28;  // the middle of column 0
        const int endX = rtl ? 28 : 180;
        const int middleX = rtl ? 78 : 129;                 // column 2
        QVERIFY(near(image.pixelColor(startX, 50), kRed));  // near the bottom of the red tile, below its word
        QVERIFY(near(image.pixelColor(endX, 100), kBlue));  // the blue tile in the last column
        // The expected band colour is the core band composited over the black background.
        const QColor band =
            board_preview_colors::composite(QColor::fromRgba(board_preview_colors::coreBand), QColor::fromRgb(0, 0, 0));
        QVERIFY(near(image.pixelColor(startX, 80), band));  // the band under the empty start cell of row 1
        // Column 2 of row 1 is empty and outside the band, so it shows plain black.
        QVERIFY(near(image.pixelColor(middleX, 80), QColor::fromRgb(0, 0, 0)));
    }

    void backgrounds_data() {
        QTest::addColumn<QString>("boardColor");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QColor>("expected");
        // An empty string leaves the board without a colour of its own, and the shared default
        // background is expected.
        QTest::newRow("no colour of its own") << "" << false << QColor::fromRgba(board_preview_colors::background);
        QTest::newRow("the board's colour") << "#336699" << false << QColor::fromRgb(0x33, 0x66, 0x99);
        QTest::newRow("high contrast: black whatever the board")
            << "#336699" << true << QColor::fromRgba(board_preview_colors::highContrastBackground);
    }
    void backgrounds() {
        QFETCH(QString, boardColor);
        QFETCH(bool, highContrast);
        QFETCH(QColor, expected);
        PreviewFixture fx;
        fx.updateSettings([highContrast](UserSettings& s) { s.highContrastMode = highContrast; });
        // Settings change asynchronously; this waits until the settings object reports the new
        // value before the preview is built.
        QTRY_COMPARE(fx.pictures.settings->highContrastMode(), highContrast);
        BoardEntity b = board(4, 2);
        b.backgroundColor = boardColor;
        auto preview = previewOf(fx, b, {tile("a", 0, 0, "word")});
        const QImage image = settledImage(*preview);
        // The grid ends at y 104, so y 106 lies in the inset where only the background shows.
        QVERIFY(near(image.pixelColor(104, 106), expected));  // in the inset below the grid
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);          // the rounded corner is cut off
    }

    // Adult mode fills a tile with its border colour at alpha 56 over white; otherwise the fill is its colour.
    void tileFill_data() {
        QTest::addColumn<bool>("adult");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("plain") << false << kRed;
        QColor tint = kRed;
        tint.setAlpha(56);
        QTest::newRow("adult mode") << true << board_preview_colors::composite(tint, QColor::fromRgb(255, 255, 255));
    }
    void tileFill() {
        QFETCH(bool, adult);
        QFETCH(QColor, expected);
        PreviewFixture fx;
        fx.updateSettings([adult](UserSettings& s) { s.adultMode = adult; });
        QTRY_COMPARE(fx.pictures.settings->adultMode(), adult);
        // An empty word leaves the centre of the single tile, (4 + 100, 4 + 50), showing only its
        // fill.
        auto preview = previewOf(fx, board(1, 1), {tile("a", 0, 0, "")});
        const QImage image = settledImage(*preview);
        QVERIFY(near(image.pixelColor(104, 54), expected));
    }

    void emptyAndFailedStatesShowTheFadedMascot_data() {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<int>("side");
        QTest::newRow("no tiles") << false << 80;
        // side is the mascot's expected width: 80 for a board with no tiles, 40 when the tiles
        // cannot be read.
        QTest::newRow("the tiles cannot be read") << true << 40;
    }
    void emptyAndFailedStatesShowTheFadedMascot() {
        QFETCH(bool, failing);
        QFETCH(int, side);
        // The fixture's failing flag makes loading the tiles fail.
        PreviewFixture fx(failing);
        BoardPreview preview(fx.services());
        preview.resize(200, 200);
        BoardEntity b = board(4, 2);
        b.backgroundColor = QString();
        preview.setBoard(shared(b));
        // Right after setBoard the tiles are still loading, so the load finishes later and is
        // waited for.
        QCOMPARE(preview.tilesState(), BoardPreview::TilesState::loading);
        QTRY_COMPARE(preview.tilesState(),
                     failing ? BoardPreview::TilesState::failed : BoardPreview::TilesState::ready);
        const QImage image = settledImage(preview);
        const QColor background = QColor::fromRgba(board_preview_colors::background);
        // The expected mascot pixel is 0.4 of pure red over 0.6 of the background, channel by
        // channel.
        const QColor faded = QColor::fromRgb(qRound(0.4 * 255 + 0.6 * background.red()),
                                             qRound(0.6 * background.green()), qRound(0.6 * background.blue()));
        QVERIFY(near(image.pixelColor(100, 100), faded));
        // Three pixels inside half the side is still mascot and three pixels outside is
        // background, so the mascot is `side` wide about the centre.
        QVERIFY(near(image.pixelColor(100 + side / 2 - 3, 100), faded));
        QVERIFY(near(image.pixelColor(100 + side / 2 + 3, 100), background));
    }

    // Shapes only: the fill and outline of every tile, no word and no picture.
    void shapesOnlyDrawsNeitherWordsNorPictures() {
        PreviewFixture fx;
        // Catalog artwork 100001 is solid yellow, so picture pixels are counted as yellow ones.
        fx.pictures.addArtwork(100001, kYellow);
        TileEntity withPicture = tile("a", 0, 0, QStringLiteral("word"), kBlue);
        withPicture.imageSource = ImageSource::arasaac;
        withPicture.tovakaId = 100001;
        // Green word ink, counted apart from the blue fill and the yellow picture.
        withPicture.textColor = QStringLiteral("#00A000");
        auto preview = previewOf(fx, board(1, 1), {withPicture}, QSize(208, 208));
        QImage image = settledImage(*preview);
        QVERIFY(preview->showsPictureOf("a"));
        // Before shapes-only, both the picture and the word are drawn.
        QVERIFY(countNear(image, image.rect(), kYellow) > 1000);
        QVERIFY(countNear(image, image.rect(), kGreenInk, 40) > 20);

        preview->setShapesOnly(true);
        image = settledImage(*preview);
        QCOMPARE(countNear(image, image.rect(), kYellow), 0);
        QCOMPARE(countNear(image, image.rect(), kGreenInk, 40), 0);
        // With shapes only, the centre still shows the blue fill.
        QVERIFY(near(image.pixelColor(104, 104), kBlue));
    }

    // A stored picture path that is absolute or leads out of the media root is never read: the tile shows its
    // word in place of the picture, as for any picture that cannot be had.
    void picturePathsOutsideTheMediaRootAreRefused_data() {
        QTest::addColumn<QString>("path");  // "<outside>" stands for the outside file's absolute path
        QTest::addColumn<bool>("shown");
        QTest::newRow("inside the media root") << "media/images/inside.png" << true;
        QTest::newRow("climbing out") << "../outside.png" << false;
        QTest::newRow("climbing out from a folder") << "media/../../outside.png" << false;
        QTest::newRow("absolute") << "<outside>" << false;
        // The link is created below inside media/images and points at the file outside the media
        // root.
        QTest::newRow("a symlink that leads out") << "media/images/link.png" << false;
        QTest::newRow("missing file") << "media/images/missing.png" << false;
        // beside.png is written at the media root's top level, not under a media folder, and is
        // refused too.
        QTest::newRow("beside the media folders") << "beside.png" << false;
    }
    void picturePathsOutsideTheMediaRootAreRefused() {
        QFETCH(QString, path);
        QFETCH(bool, shown);
        PreviewFixture fx;
        const QByteArray magenta = test::solidPicture(kMagenta, QSize(16, 16));
        fx.pictures.writeMediaFile(QStringLiteral("media/images/inside.png"), magenta);
        fx.pictures.writeMediaFile(QStringLiteral("beside.png"), magenta);
        const QString outside = fx.pictures.dir.path() + QStringLiteral("/outside.png");
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(magenta);
        file.close();
        // QFile::link makes a symbolic link on platforms that have them.
        QVERIFY(QFile::link(outside, fx.pictures.media->mediaRoot() + QStringLiteral("/media/images/link.png")));
        if (path == "<outside>") path = outside;

        TileEntity t = pictureTile("a", ImageSource::custom, path);
        t.textColor = QStringLiteral("#00A000");
        auto preview = previewOf(fx, board(1, 1), {t}, QSize(208, 208));
        const QImage image = settledImage(*preview);
        QCOMPARE(preview->showsPictureOf("a"), shown);
        QCOMPARE(countNear(image, image.rect(), kMagenta) > 1000, shown);
        // Apart from an accepted path, only the missing file reaches a decode attempt; the other
        // refused paths are rejected before any decode.
        QCOMPARE(fx.pictures.pictures->decodeCount(), shown ? 1 : (path.endsWith("missing.png") ? 1 : 0));
        if (!shown) {
            // Picture only, and no picture: the word alone, in the middle of the tile.
            const QRect ink = inkBox(image, image.rect(), kGreenInk);
            QVERIFY(!ink.isEmpty());
            // The word's ink centre must be within 3 pixels across and 12 down of the tile centre
            // at (104, 104).
            QVERIFY(std::abs(ink.center().x() - 104) <= 3);
            QVERIFY(std::abs(ink.center().y() - 104) <= 12);
        }
    }

    // Catalog pictures, animation posters and saved web images, each fitted into its tile.
    void picturesOfEverySource_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("path");
        // No path: the catalog picture is found through tovakaId 100001.
        QTest::newRow("catalog") << int(ImageSource::arasaac) << "";
        QTest::newRow("animation poster") << int(ImageSource::animation) << "assets/animations/100001.webp";
        // The test expects this to read the file written at media/pixabay/4242.jpg.
        QTest::newRow("saved web image") << int(ImageSource::pixabay) << "pixabay://4242";
    }
    void picturesOfEverySource() {
        QFETCH(int, source);
        QFETCH(QString, path);
        PreviewFixture fx;
        fx.pictures.addArtwork(100001, kYellow);
        fx.pictures.addPoster(100001, kYellow);
        fx.pictures.writeMediaFile(QStringLiteral("media/pixabay/4242.jpg"), test::solidPicture(kYellow));
        TileEntity t = pictureTile("a", ImageSource(source), path, 100001);
        auto preview = previewOf(fx, board(1, 1), {t}, QSize(208, 208));
        const QImage image = settledImage(*preview);
        QVERIFY(preview->showsPictureOf("a"));
        // Fitted whole: a square picture in a 198 × 198 viewport.
        QVERIFY(countNear(image, image.rect(), kYellow) > 190 * 190);
    }

    // The picture scale enlarges the picture about its centre and crops it at its box; below 1 it shrinks.
    void pictureScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("share");  // of the viewport that the picture covers
        // Half the scale halves each side of the picture: 0.5 × 0.5 = 0.25 of the viewport.
        QTest::newRow("half") << 0.5 << 0.25;
        QTest::newRow("double: cropped at the box") << 2.0 << 1.0;
    }
    void pictureScale() {
        QFETCH(double, scale);
        QFETCH(double, share);
        PreviewFixture fx;
        fx.pictures.addArtwork(100001, kYellow);
        TileEntity t = pictureTile("a", ImageSource::arasaac, QString(), 100001);
        t.imageScale = scale;
        auto preview = previewOf(fx, board(1, 1), {t}, QSize(208, 208));
        const QImage image = settledImage(*preview);
        // The tile's picture viewport: 5 pixels in from each side, 208 − 2 × 5 = 198 wide.
        const QRect viewport(5, 5, 198, 198);
        const double covered = double(countNear(image, viewport, kYellow)) / (198 * 198);
        QVERIFY2(std::abs(covered - share) < 0.05, qPrintable(QString::number(covered)));
        // Even at double scale, no yellow reaches the top 4 rows outside the tile.
        QCOMPARE(countNear(image, QRect(0, 0, 208, 4), kYellow), 0);  // nothing beyond the tile
    }

    // A word is laid out once at size 200 and only ever scaled down: in a huge tile it stays at that size.
    void wordsAreNeverEnlarged() {
        PreviewFixture fx;
        TileEntity t = tile("a", 0, 0, QStringLiteral("I"), QColor::fromRgb(255, 255, 255));
        t.textColor = QStringLiteral("#00A000");
        auto preview = previewOf(fx, board(1, 1), {t}, QSize(900, 900));
        const QImage image = settledImage(*preview);
        const QRect ink = inkBox(image, image.rect(), kGreenInk);
        QVERIFY(!ink.isEmpty());
        // In a tile nearly 900 high the word's ink stays under 200 pixels.
        QVERIFY2(ink.height() < 200, qPrintable(QString::number(ink.height())));
    }

    // Without given tiles the preview follows the board's live tiles; given tiles, it never reads the database.
    void liveTilesRedrawThePreview() {
        PreviewFixture fx;
        // The store holds the board with no tiles, so the preview becomes ready with an empty
        // list.
        fx.store.addBoard(QStringLiteral("board-1"));
        BoardPreview preview(fx.services());
        preview.resize(208, 108);
        preview.setBoard(shared(board(1, 1)));
        QTRY_COMPARE(preview.tilesState(), BoardPreview::TilesState::ready);
        QVERIFY(preview.tiles().empty());
        QSignalSpy changed(&preview, &BoardPreview::contentChanged);
        // A tile added to the store reaches the preview through its live tiles, raising
        // contentChanged and redrawing it blue.
        fx.store.addTile(tile("a", 0, 0, "", kBlue));
        QTRY_COMPARE(int(preview.tiles().size()), 1);
        QVERIFY(changed.count() > 0);
        QVERIFY(near(settledImage(preview).pixelColor(104, 54), kBlue));
    }

    // A newer entity of the board draws the miniature again only when something drawn changed: a new name, order
    // or sync stamp leaves the drawing as it is (and keeps following the live tiles); a new background redraws it.
    void aNewerEntityRedrawsOnlyWhatItDraws_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("redrawn");
        QTest::newRow("name") << "name" << false;
        QTest::newRow("order") << "order" << false;
        QTest::newRow("sync stamp") << "stamp" << false;
        QTest::newRow("border of the card") << "border" << false;
        QTest::newRow("background") << "background" << true;
        QTest::newRow("grid size") << "grid" << true;
        QTest::newRow("core columns") << "core" << true;
    }
    void aNewerEntityRedrawsOnlyWhatItDraws() {
        QFETCH(QString, change);
        QFETCH(bool, redrawn);
        PreviewFixture fx;
        fx.store.addBoard(QStringLiteral("board-1"));
        fx.store.addTile(tile("a", 0, 0, "", kBlue));
        BoardPreview preview(fx.services());
        preview.resize(208, 108);
        BoardEntity b = board(2, 2);
        // A white background; the background row changes it to yellow.
        b.backgroundColor = QStringLiteral("#FFFFFF");
        preview.setBoard(shared(b));
        QTRY_COMPARE(int(preview.tiles().size()), 1);
        // The first drawing settles before the spy starts, so only signals raised by the newer
        // entity are counted.
        QVERIFY(!settledImage(preview).isNull());
        QSignalSpy changed(&preview, &BoardPreview::contentChanged);

        if (change == "name")
            b.name = QStringLiteral("Lunch");
        else if (change == "order")
            b.sortOrder = 7;
        else if (change == "stamp")
            b.lastSyncedAt = Timestamp::fromSecondsSinceEpoch(1800000000);
        else if (change == "border")
            b.cardBorderColor = QStringLiteral("#E53935");
        else if (change == "background")
            b.backgroundColor = QStringLiteral("#FFEB3B");
        else if (change == "grid")
            b.gridColumns = 3;
        else
            b.corePackColumns = 1;
        const BoardPtr newer = shared(b);
        preview.setBoard(newer);
        // board() returns the newer pointer even when nothing is redrawn.
        QCOMPARE(preview.board(), newer);
        QCOMPARE(changed.count() > 0, redrawn);

        // It still follows the board's tiles.
        changed.clear();
        // A tile added after the newer entity still reaches the preview, in every row.
        fx.store.addTile(tile("b", 1, 0, "", kRed));
        QTRY_COMPARE(int(preview.tiles().size()), 2);
        QVERIFY(changed.count() > 0);
    }

    void givenTilesNeverReadTheDatabase() {
        // With the failing fixture any read of the tiles would fail; given tiles make the state
        // ready at once, with no wait.
        PreviewFixture fx(true);
        auto preview = previewOf(fx, board(1, 1), {tile("a", 0, 0, "", kBlue)});
        QCOMPARE(preview->tilesState(), BoardPreview::TilesState::ready);
        QVERIFY(near(settledImage(*preview).pixelColor(104, 54), kBlue));
    }

    // Folder tiles: the tab at the left on every board, the front panel 85 % of the way from white to the fill.
    void folderTiles() {
        PreviewFixture fx;
        TileEntity folder = tile("a", 0, 0, "", kBlue);
        folder.tileShape = TileShape::folder;
        BoardEntity b = board(1, 1);
        b.backgroundColor = QString();
        auto preview = previewOf(fx, b, {folder}, QSize(208, 208));
        const QImage image = settledImage(*preview);
        const QColor front = board_preview_colors::lerp(QColor::fromRgb(255, 255, 255), kBlue, 0.85);
        QVERIFY(near(image.pixelColor(104, 150), front));
        // The tab is sampled at the top left, and the top right at the same height shows the
        // default background where no tab stands.
        QVERIFY(near(image.pixelColor(30, 8), kBlue));  // the tab, at the left
        QVERIFY(near(image.pixelColor(170, 8), QColor::fromRgba(board_preview_colors::background)));
    }
};

}  // namespace tovaka

// Creates the application and runs each private slot in turn, feeding every _data table to its
// test row by row.
QTEST_MAIN(tovaka::TestBoardPreview)
#include "test_board_preview.moc"
