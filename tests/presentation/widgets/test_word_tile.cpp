/*
 * Checks WordTile, the widget that draws one word tile, across its look, layout, input and drawing
 * cache, mostly through Qt Test data-driven slots. Each test builds a TileEntity with makeTile or
 * withPicture and a fresh WordTileStyle from style(), then changes one field and builds a
 * WordTile. It then either reads computed geometry and look values, or renders onto a green
 * backdrop and inspects pixels with countPixels, near and darkish. Picture factories plug in
 * SolidPicture or LeftHalfPicture as the tile's picture child, so picture pixels can be told apart
 * from the tile's own fill and ink. initTestCase loads the bundled fonts before any test runs, so
 * label drawing does not depend on the fonts installed on the machine.
 */
#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/fonts/bundled_fonts.h"
#include "core/theme/app_palette.h"
#include "core/theme/category_colors.h"
#include "core/theme/tile_style_spec.h"
#include "presentation/widgets/tile_painters.h"
#include "presentation/widgets/word_tile.h"
#include "support/window_input.h"

using namespace tovaka;

// These declarations let the enums and types be used as QTest::addColumn column types and read
// back with QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(tovaka::TileShape)
Q_DECLARE_METATYPE(tovaka::TileDisplayMode)
Q_DECLARE_METATYPE(tovaka::WordTile::Content)
Q_DECLARE_METATYPE(tovaka::TileAction)
Q_DECLARE_METATYPE(tovaka::ImageSource)

namespace {

// Every render starts from this colour, so a pixel that still equals it exactly was left unpainted
// by the tile.
constexpr QRgb backdrop = 0xFF00FF00;  // pure green: no tile colour below uses it
// The high-contrast fill and border that the tests expect for a noun tile; the colours rows and
// several pixel checks compare against these two values.
constexpr QRgb hcNounFill = 0xFFFF6D00;
constexpr QRgb hcNounBorder = 0xFFFFD180;

// Builds a bare tile with fixed ids and a custom image source but no imagePath, so by default it
// has no picture; the category defaults to noun, which is why every high-contrast pixel check uses
// the noun colours.
TileEntity makeTile(const QString& word, WordCategory category = WordCategory::noun) {
    return TileEntity{
        .id = QStringLiteral("tile-1"),
        .boardId = QStringLiteral("board-1"),
        .wordHebrew = word,
        .wordCategory = category,
        .imageSource = ImageSource::custom,
        .createdAt = Timestamp(),
        .updatedAt = Timestamp(),
    };
}

// Takes the tile by value and returns the copy with an imagePath set, which the content tests
// treat as a tile that has a picture.
TileEntity withPicture(TileEntity tile) {
    tile.imagePath = QStringLiteral("media/picture.png");
    return tile;
}

// A picture view that paints its left half black and leaves its right half empty: an arrow's tip, say.
class LeftHalfPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Only the left half is black, so after rendering, darkish pixels in the box's left or right
    // half show whether the tile drew the picture mirrored.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(0, 0, width() / 2, height(), Qt::black); }
};

// A picture view that paints one colour over its whole box (transparent: paints nothing).
class SolidPicture : public QWidget {
public:
    // The object name lets contentByDisplayMode find this child with findChild and confirm it was
    // parented under the tile.
    SolidPicture(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
        setObjectName(QStringLiteral("testPicture"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A fully transparent colour paints nothing, so the tile beneath stays visible;
        // labelBandOnlyWithTheWord relies on this so that only label ink is counted in the band.
        if (color_.alpha() == 0) return;
        QPainter(this).fillRect(rect(), color_);
    }

private:
    QColor color_;
};

// Fills the image with the backdrop first and passes only DrawChildren, leaving out
// DrawWindowBackground, so any pixel the tile and its children do not paint keeps the backdrop
// colour.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(backdrop);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Clips the area to the image before scanning, so rectangles that reach past an edge count only
// the pixels that exist; returns how many pixels pass the test, for example at most 196 for a 14 ×
// 14 area fully inside.
int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// All three channels must be below 90, so black text and the black half of LeftHalfPicture count,
// while the green backdrop, with its green channel at 255, never does.
bool darkish(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }

// Compares red, green and blue separately and ignores alpha; the default tolerance of 2 absorbs
// rounding, and callers pass larger tolerances where antialiased edges blend colours.
bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Formats as #AARRGGBB so a QCOMPARE failure prints a readable colour instead of a raw integer.
QString hex(QRgb c) { return QColor::fromRgba(c).name(QColor::HexArgb); }

}  // namespace

// The test class keeps one default CategoryColors, and every style() call copies it into a new
// style.
class TestWordTile : public QObject {
    Q_OBJECT

    CategoryColors colors_;

    // Returns a new shared style on each call, so a test that changes its style cannot affect
    // another test; tests that need a variant copy it with make_shared<WordTileStyle>(*s) and then
    // change one field.
    std::shared_ptr<WordTileStyle> style(bool highContrast = false) {
        auto s = std::make_shared<WordTileStyle>(WordTileStyle{.categoryColors = colors_});
        s->highContrast = highContrast;
        return s;
    }

    // Returns a createPicture factory that ignores the tile and the play trigger and parents a
    // SolidPicture of the given colour to the widget the tile passes in, so the tile owns the
    // picture.
    static std::function<QWidget*(const TileEntity&, TilePlayTrigger&, QWidget*)> solidPictures(QColor color) {
        return
            [color](const TileEntity&, TilePlayTrigger&, QWidget* parent) { return new SolidPicture(color, parent); };
    }

private Q_SLOTS:
    // The fonts come from TOVAKA_SOURCE_DIR/assets/fonts; the test expects an empty list back, and
    // a non-empty result fails the suite before any text-dependent check runs.
    void initTestCase() {
        const QString folder = qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts");
        QCOMPARE(loadBundledFonts(folder), QStringList());
    }

    // In tovaka style the rows expect a folder border 0.5 wider than a regular one: 2 and 2.5 by
    // default, 3 and 3.5 in adult mode, 3.5 and 4 in high contrast. Simple style and an own width
    // give both shapes the same width. Density 0.6 scales 2 to 1.2 and 2.5 to 1.5.
    void borderWidths_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<bool>("simple");
        QTest::addColumn<double>("own");  // 0: none
        QTest::addColumn<double>("density");
        QTest::addColumn<double>("regular");
        QTest::addColumn<double>("folder");
        QTest::newRow("default") << false << false << false << 0.0 << 1.0 << 2.0 << 2.5;
        QTest::newRow("high contrast ignores own width") << true << false << false << 1.0 << 1.0 << 3.5 << 4.0;
        QTest::newRow("high contrast with adult") << true << true << false << 0.0 << 1.0 << 3.5 << 4.0;
        QTest::newRow("own width beats adult") << false << true << false << 5.0 << 1.0 << 5.0 << 5.0;
        QTest::newRow("adult") << false << true << false << 0.0 << 1.0 << 3.0 << 3.5;
        QTest::newRow("simple") << false << false << true << 0.0 << 1.0 << 1.0 << 1.0;
        QTest::newRow("own width in simple") << false << false << true << 6.0 << 1.0 << 6.0 << 6.0;
        QTest::newRow("phone density") << false << false << false << 0.0 << 0.6 << 1.2 << 1.5;
    }
    // lookFor is static, so the width is computed without building a widget; an own width is set
    // only when the row gives a positive one, and the same tile is checked as rounded and then as
    // folder.
    void borderWidths() {
        QFETCH(bool, highContrast);
        QFETCH(bool, adult);
        QFETCH(bool, simple);
        QFETCH(double, own);
        QFETCH(double, density);
        QFETCH(double, regular);
        QFETCH(double, folder);
        auto s = style(highContrast);
        s->adultMode = adult;
        s->tileStyle = simple ? TileStyle::simple : TileStyle::tovaka;
        s->densityScale = density;
        TileEntity tile = makeTile(QStringLiteral("x"));
        if (own > 0) tile.borderWidth = own;
        tile.tileShape = TileShape::rounded;
        QVERIFY(qFuzzyCompare(WordTile::lookFor(tile, *s).borderWidth, regular));
        tile.tileShape = TileShape::folder;
        QVERIFY(qFuzzyCompare(WordTile::lookFor(tile, *s).borderWidth, folder));
    }

    // The fill column is a list: two stops for a gradient and one for a flat fill. In tovaka style
    // the second stop is the first one lerped 18% toward a border colour. In high contrast the own
    // background is ignored and fixed noun colours with black text are expected. Adult mode
    // expects a white fill whose border is the category's background.
    void colours_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<bool>("simple");
        QTest::addColumn<QString>("ownBackground");
        QTest::addColumn<QList<QColor>>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("label");
        const CategoryColorSet noun = CategoryColors::defaultForCategory(WordCategory::noun);
        const CategoryColorSet simpleNoun = TileStyleSpec::simpleColors(noun);
        QTest::newRow("tovaka gradient toward the border")
            << false << false << false << QString()
            << QList<QColor>{noun.background, TileStyleSpec::lerp(noun.background, noun.border, 0.18)} << noun.border
            << noun.text;
        QTest::newRow("own background shades toward its category border")
            << false << false << false << QStringLiteral("#A5D6A7")
            << QList<QColor>{QColor(0xA5, 0xD6, 0xA7),
                             TileStyleSpec::lerp(QColor(0xA5, 0xD6, 0xA7), QColor(0x43, 0xA0, 0x47), 0.18)}
            << noun.border << noun.text;
        const QColor unknown(0x12, 0x34, 0x56);
        QTest::newRow("own background without a category shades itself")
            << false << false << false << QStringLiteral("#123456")
            << QList<QColor>{unknown, TileStyleSpec::lerp(unknown, WordTile::shadeOf(unknown), 0.18)} << noun.border
            << noun.text;
        QTest::newRow("simple is flat in the simple set")
            << false << false << true << QString() << QList<QColor>{simpleNoun.background} << simpleNoun.border
            << simpleNoun.text;
        QTest::newRow("high contrast noun")
            << true << false << false << QStringLiteral("#123456") << QList<QColor>{QColor::fromRgba(hcNounFill)}
            << QColor::fromRgba(hcNounBorder) << QColor(Qt::black);
        QTest::newRow("adult mode") << false << true << false << QString() << QList<QColor>{QColor(Qt::white)}
                                    << noun.background << QColor::fromRgba(0xFF2D3436);
        QTest::newRow("adult high contrast")
            << true << true << false << QString() << QList<QColor>{QColor::fromRgba(0xFF1A1A1A)}
            << QColor::fromRgba(hcNounFill) << QColor(Qt::white);
    }
    // The own background is set only when the row gives one, and the whole fill list is compared,
    // so the number of gradient stops matters as well as their colours.
    void colours() {
        QFETCH(bool, highContrast);
        QFETCH(bool, adult);
        QFETCH(bool, simple);
        QFETCH(QString, ownBackground);
        QFETCH(QList<QColor>, fill);
        QFETCH(QColor, border);
        QFETCH(QColor, label);
        auto s = style(highContrast);
        s->adultMode = adult;
        s->tileStyle = simple ? TileStyle::simple : TileStyle::tovaka;
        TileEntity tile = makeTile(QStringLiteral("x"));
        if (!ownBackground.isEmpty()) tile.backgroundColor = ownBackground;
        const WordTileLook look = WordTile::lookFor(tile, *s);
        QCOMPARE(look.fill, fill);
        QCOMPARE(look.border, border);
        QCOMPARE(look.label, label);
    }

    // The tile has an empty word so no label ink lands on the sampled centre, and a square shape
    // so the border has no curved corners.
    void highContrastPixelsExact() {
        // A square tile without a word: its fill and border are drawn in exactly the high-contrast colours.
        TileEntity tile = makeTile(QString());
        tile.tileShape = TileShape::square;
        WordTile view(tile, style(true));
        view.resize(100, 80);
        const QImage image = render(view);
        // Exact hex comparison with no tolerance: the flat high-contrast fill has no gradient or
        // antialiasing at the centre.
        QCOMPARE(hex(image.pixel(50, 40)), hex(hcNounFill));
        for (const QPoint p : {QPoint(0, 0), QPoint(50, 1), QPoint(2, 40), QPoint(97, 40), QPoint(50, 79)})
            QCOMPARE(hex(image.pixel(p)), hex(hcNounBorder));
        // 3.5 wide: the fourth pixel is half border, the fifth all fill.
        QCOMPARE(hex(image.pixel(4, 40)), hex(hcNounFill));
    }

    // outline is the rectangle outlineRect must report. Points in outside must stay backdrop,
    // points in border must be near the border colour within 24 to allow for antialiasing, and
    // points in fill must be near the fill. For the folder, (20, 5) being fill while (80, 3) is
    // outside shows that only the left part of the top rises as a tab.
    void shapes_data() {
        QTest::addColumn<TileShape>("shape");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("outline");
        QTest::addColumn<QList<QPoint>>("outside");
        QTest::addColumn<QList<QPoint>>("border");
        QTest::addColumn<QList<QPoint>>("fill");
        QTest::newRow("square") << TileShape::square << QSize(120, 80) << QRectF(0, 0, 120, 80) << QList<QPoint>{}
                                << QList<QPoint>{{0, 0}, {119, 79}} << QList<QPoint>{{60, 70}};
        QTest::newRow("rounded") << TileShape::rounded << QSize(120, 80) << QRectF(0, 0, 120, 80)
                                 << QList<QPoint>{{0, 0}, {1, 1}, {119, 79}} << QList<QPoint>{{60, 0}, {0, 40}}
                                 << QList<QPoint>{{60, 70}};
        // A circle in a 2:1 cell: the cell's height across, centred.
        QTest::newRow("circle") << TileShape::circle << QSize(160, 80) << QRectF(40, 0, 80, 80)
                                << QList<QPoint>{{10, 40}, {38, 40}, {150, 40}, {42, 2}}
                                << QList<QPoint>{{41, 40}, {118, 40}, {80, 1}} << QList<QPoint>{{80, 70}};
        QTest::newRow("ellipse") << TileShape::ellipse << QSize(160, 80) << QRectF(0, 0, 160, 80)
                                 << QList<QPoint>{{2, 2}, {157, 77}} << QList<QPoint>{{1, 40}, {80, 1}}
                                 << QList<QPoint>{{80, 70}};
        QTest::newRow("folder") << TileShape::folder << QSize(100, 100) << QRectF(0, 0, 100, 100)
                                << QList<QPoint>{{80, 3}, {0, 0}} << QList<QPoint>{{99, 50}, {60, 18}}
                                << QList<QPoint>{{20, 5}, {50, 90}};
    }
    // High contrast is used so that fill and border are flat, known colours; the outline geometry
    // is checked before any rendering.
    void shapes() {
        QFETCH(TileShape, shape);
        QFETCH(QSize, size);
        QFETCH(QRectF, outline);
        QFETCH(QList<QPoint>, outside);
        QFETCH(QList<QPoint>, border);
        QFETCH(QList<QPoint>, fill);
        TileEntity tile = makeTile(QString());
        tile.tileShape = shape;
        WordTile view(tile, style(true));
        view.resize(size);
        QCOMPARE(view.outlineRect(), outline);
        const QImage image = render(view);
        for (const QPoint p : outside) QVERIFY2(image.pixel(p) == backdrop, qPrintable(hex(image.pixel(p))));
        for (const QPoint p : border) QVERIFY2(near(image.pixel(p), hcNounBorder, 24), qPrintable(hex(image.pixel(p))));
        for (const QPoint p : fill) QVERIFY2(near(image.pixel(p), hcNounFill), qPrintable(hex(image.pixel(p))));
    }

    void editorsLookIsDashed_data() {
        QTest::addColumn<TileShape>("shape");
        QTest::newRow("square") << TileShape::square;
        QTest::newRow("rounded") << TileShape::rounded;
        QTest::newRow("ellipse") << TileShape::ellipse;
        QTest::newRow("folder") << TileShape::folder;
    }
    // Samples 400 points along the centre line of the border and counts those not within 60 of the
    // border colour. A solid border may show at most 8 such gaps from antialiasing, while the
    // dashed editing look must show 100 to 200; with gaps of 5 in every 13, about 400 × 5 / 13 ≈
    // 154 are expected.
    void editorsLookIsDashed() {
        QFETCH(TileShape, shape);
        TileEntity tile = makeTile(QString());
        tile.tileShape = shape;
        auto solidStyle = style(true);
        auto dashedStyle = std::make_shared<WordTileStyle>(*solidStyle);
        dashedStyle->isEditing = true;
        const QSize size(100, 100);
        const QRectF box(QPointF(0, 0), size);
        // The border width comes from the solid style, and the same width applies to the dashed
        // style, since the two differ only in isEditing.
        const qreal width = WordTile::lookFor(tile, *solidStyle).borderWidth;
        // The centre line of the border.
        QPainterPath line;
        if (shape == TileShape::folder) {
            // The back's top edge right of the tab (elsewhere the flap's dashes overlap the back's gaps).
            const qreal tabHeight = tile_painters::FolderGeometry::forBox(size, TileStyle::tovaka).tabHeight;
            line.moveTo(44, tabHeight);
            line.lineTo(82, tabHeight);
        } else if (shape == TileShape::ellipse) {
            // The ellipse's centre line is the rectangle that tile_painters::strokeInsetRect
            // derives from the box and the border width, so the samples run along the middle of
            // the stroke.
            line.addEllipse(tile_painters::strokeInsetRect(box, width));
        } else {
            // The straight part of the top edge.
            const qreal inset = shape == TileShape::rounded ? 18 : 5;
            line.moveTo(inset, width / 2);
            line.lineTo(100 - inset, width / 2);
        }
        const auto gapsAlong = [&](const QImage& image) {
            int gaps = 0;
            for (int i = 0; i < 400; ++i) {
                const QPointF p = line.pointAtPercent(i / 400.0);
                // Truncates to integer pixels and clamps to 0..99, so a point on the outer edge of
                // the path cannot index outside the 100 × 100 image.
                const QPoint pixel(std::clamp(int(p.x()), 0, 99), std::clamp(int(p.y()), 0, 99));
                gaps += near(image.pixel(pixel), hcNounBorder, 60) ? 0 : 1;
            }
            return gaps;
        };
        WordTile solid(tile, solidStyle);
        solid.resize(size);
        QVERIFY2(gapsAlong(render(solid)) <= 8, qPrintable(QString::number(gapsAlong(render(solid)))));
        WordTile dashed(tile, dashedStyle);
        dashed.resize(size);
        // Gaps of 5 in every 13.
        const int gaps = gapsAlong(render(dashed));
        QVERIFY2(gaps >= 100 && gaps <= 200, qPrintable(QString::number(gaps)));
    }

    void contentByDisplayMode_data() {
        QTest::addColumn<TileDisplayMode>("mode");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<WordTile::Content>("content");
        QTest::addColumn<bool>("pictureChild");
        using C = WordTile::Content;
        // Each row gives the tile's own display mode, whether it has a picture, and whether it is
        // a camera tile. Word only never shows a picture. A tile without a picture falls back to
        // the word, except a camera tile, whose icon counts as picture content without creating a
        // picture child.
        QTest::newRow("both") << TileDisplayMode::pictureAndWord << true << false << C::pictureAndWord << true;
        QTest::newRow("picture only") << TileDisplayMode::pictureOnly << true << false << C::picture << true;
        QTest::newRow("word only never a picture") << TileDisplayMode::wordOnly << true << false << C::word << false;
        QTest::newRow("no picture: the word") << TileDisplayMode::pictureOnly << false << false << C::word << false;
        QTest::newRow("no picture, both: the word")
            << TileDisplayMode::pictureAndWord << false << false << C::word << false;
        QTest::newRow("empty camera tile: its icon")
            << TileDisplayMode::pictureOnly << false << true << C::picture << false;
        QTest::newRow("empty camera tile beside the word")
            << TileDisplayMode::pictureAndWord << false << true << C::pictureAndWord << false;
        QTest::newRow("empty camera tile, word only") << TileDisplayMode::wordOnly << false << true << C::word << false;
    }
    // The style's mode is set to pictureAndWord on purpose, so that rows asking for another mode
    // prove the tile's own mode is used. The picture child is checked both through pictureView and
    // by object name. The label text must be empty exactly when the content is the picture alone.
    void contentByDisplayMode() {
        QFETCH(TileDisplayMode, mode);
        QFETCH(bool, picture);
        QFETCH(bool, camera);
        QFETCH(WordTile::Content, content);
        QFETCH(bool, pictureChild);
        TileEntity tile = makeTile(QStringLiteral("ball"));
        if (picture) tile = withPicture(tile);
        if (camera) tile.tileAction = TileAction::openCamera;
        tile.displayMode = mode;
        auto s = style();
        s->displayMode = TileDisplayMode::pictureAndWord;  // the tile's own mode wins
        s->createPicture = solidPictures(Qt::blue);
        WordTile view(tile, s);
        view.resize(120, 120);
        QCOMPARE(view.content(), content);
        QCOMPARE(view.pictureView() != nullptr, pictureChild);
        QCOMPARE(view.findChild<QWidget*>(QStringLiteral("testPicture")) != nullptr, pictureChild);
        // A picture at its own size on a square-cornered tile needs nothing to cut it.
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("word-tile-image-viewport")));
        QCOMPARE(view.labelText().isEmpty(), content == WordTile::Content::picture);
    }

    // A picture is cut to its place where it could leave it: scaled beyond it, or on an oval (kept inside the
    // oval's border); one at its own size is drawn whole.
    void aPictureStaysInItsPlace_data() {
        // The scale is set as the tile's own imageScale: 2.0 and 1.5 make the picture larger than
        // its viewport, while 1.0 keeps it at its own size.
        QTest::addColumn<TileShape>("shape");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("highContrast");
        QTest::newRow("larger than its place") << TileShape::square << 2.0 << false;
        QTest::newRow("on an ellipse") << TileShape::ellipse << 1.0 << false;
        QTest::newRow("on a circle, larger") << TileShape::circle << 1.5 << false;
        QTest::newRow("at its own size") << TileShape::rounded << 1.0 << false;
        QTest::newRow("high contrast, larger") << TileShape::square << 2.0 << true;
    }
    // Every blue pixel must lie inside the viewport rectangle and, on ovals, also inside the
    // ellipse shrunk by the border width on every side. Blue pixels are counted as inside or
    // outside, and the test expects none outside and some inside.
    void aPictureStaysInItsPlace() {
        QFETCH(TileShape, shape);
        QFETCH(double, scale);
        QFETCH(bool, highContrast);
        auto s = style(highContrast);
        s->createPicture = solidPictures(Qt::blue);
        TileEntity tile = withPicture(makeTile(QStringLiteral("ball")));
        tile.tileShape = shape;
        tile.imageScale = scale;
        WordTile view(tile, s);
        view.resize(200, 160);
        const QImage image = render(view);
        const QRect place = view.imageViewport().toAlignedRect();
        const qreal inset = view.look().borderWidth;
        QPainterPath oval;
        oval.addEllipse(view.outlineRect().adjusted(inset, inset, -inset, -inset));
        const bool isOval = shape == TileShape::ellipse || shape == TileShape::circle;
        const auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!blue(image.pixel(x, y))) continue;
                // Antialiased edges of the oval: a pixel's centre within a pixel of it counts as inside.
                const bool allowed =
                    place.contains(x, y) && (!isOval || oval.intersects(QRectF(x - 0.5, y - 0.5, 2, 2)));
                // The conditional picks which counter to increment, so every blue pixel lands in
                // exactly one of the two counts.
                ++(allowed ? inside : outside);
            }
        }
        QCOMPARE(outside, 0);
        QVERIFY(inside > 0);
        const QRect box = view.imageScaleBox().toRect();
        // Only for a picture at or below its own size on a non-oval tile: every pixel of
        // imageScaleBox must be blue, which shows that nothing was cut away.
        if (scale <= 1.0 && !isOval) QCOMPARE(inside, box.width() * box.height());
    }

    // The same picture is cut from when a change makes it outgrow its place, and drawn whole again after.
    void aPictureIsCutOnlyWhileItOutgrowsItsPlace() {
        // Grows the same tile's picture to twice its place with setTile, then returns to the
        // original with reset, checking that no blue shows outside the viewport at either step.
        auto s = style();
        s->createPicture = solidPictures(Qt::blue);
        TileEntity tile = withPicture(makeTile(QStringLiteral("ball")));
        tile.tileShape = TileShape::square;
        WordTile view(tile, s);
        view.resize(200, 160);
        // Drawn once before the picture widget is captured, so the size has been applied and the
        // picture child is laid out.
        render(view);
        const QPointer<QWidget> picture = view.pictureView();
        // Blue pixels in the whole image minus those inside the viewport gives the number drawn
        // outside it; zero means the picture is cut to its place.
        const auto blueOutside = [&view] {
            const QImage image = render(view);
            const QRect place = view.imageViewport().toAlignedRect();
            return countPixels(image, image.rect(), [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60; }) -
                   countPixels(image, place, [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60; });
        };
        TileEntity larger = tile;
        larger.imageScale = 2.0;
        view.setTile(larger);
        QCOMPARE(blueOutside(), 0);
        // The same widget must still be the picture after setTile; the QPointer reads null if the
        // first widget was deleted, so a deleted picture fails the check.
        QCOMPARE(view.pictureView(), picture.data());
        view.reset(tile, s);
        view.resize(200, 160);
        QCOMPARE(blueOutside(), 0);
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("word-tile-image-viewport")));
        // Back at its own size, the picture sits directly at imageScaleBox, with no cutting
        // viewport widget around it.
        QCOMPARE(view.pictureView()->geometry(), view.imageScaleBox().toRect());
    }

    // makeTile sets no display mode, so the style's wordOnly applies, and no picture child is
    // created even though the tile has an imagePath.
    void boardDisplayModeAppliesWithoutOwn() {
        auto s = style();
        s->displayMode = TileDisplayMode::wordOnly;
        s->createPicture = solidPictures(Qt::blue);
        WordTile view(withPicture(makeTile(QStringLiteral("ball"))), s);
        QCOMPARE(view.content(), WordTile::Content::word);
        QVERIFY(!view.pictureView());
    }

    // The tile has a catalog source and id but no imagePath, so its content depends on
    // hasCatalogPicture. A predicate that returns false gives the word only. After setStyle with a
    // predicate that matches the id, the content becomes pictureAndWord and a picture child is
    // created, so setStyle must re-evaluate the content.
    void catalogPictureRule() {
        TileEntity tile = makeTile(QStringLiteral("ball"));
        tile.imageSource = ImageSource::arasaac;
        tile.arasaacId = 2349;
        auto s = style();
        s->createPicture = solidPictures(Qt::blue);
        s->hasCatalogPicture = [](const TileEntity&) { return false; };
        WordTile view(tile, s);
        QCOMPARE(view.content(), WordTile::Content::word);
        auto resolved = std::make_shared<WordTileStyle>(*s);
        resolved->hasCatalogPicture = [](const TileEntity& t) { return t.arasaacId == 2349; };
        view.setStyle(resolved);
        QCOMPARE(view.content(), WordTile::Content::pictureAndWord);
        QVERIFY(view.pictureView());
    }

    void labelBandOnlyWithTheWord_data() {
        QTest::addColumn<TileDisplayMode>("mode");
        QTest::addColumn<bool>("text");
        QTest::newRow("picture and word") << TileDisplayMode::pictureAndWord << true;
        QTest::newRow("picture only") << TileDisplayMode::pictureOnly << false;
    }
    // A reference tile in pictureAndWord mode supplies the band where the label would go. The
    // tested tile's pixels in that band are then counted as darkish ink, and more than 30 means
    // the word was drawn. The transparent picture adds no ink, and high contrast gives black text
    // on the fill.
    void labelBandOnlyWithTheWord() {
        QFETCH(TileDisplayMode, mode);
        QFETCH(bool, text);
        auto s = style(true);  // black text on orange
        s->displayMode = mode;
        s->createPicture = solidPictures(Qt::transparent);
        WordTile view(withPicture(makeTile(QStringLiteral("ball"))), s);
        view.resize(140, 140);
        // The band where the word goes beside a picture.
        auto both = std::make_shared<WordTileStyle>(*s);
        both->displayMode = TileDisplayMode::pictureAndWord;
        WordTile reference(view.tile(), both);
        reference.resize(view.size());
        const QRect band = reference.textRegion().toAlignedRect();
        QVERIFY(band.height() > 20);
        const int ink = countPixels(render(view), band, darkish);
        QVERIFY2((ink > 30) == text, qPrintable(QString::number(ink)));
    }

    // The rows fit these rules: inset is 4 × density, content height is the height minus twice the
    // inset, and the label region is min(0.3 × content, 52 × density) high. The gap is min(2 ×
    // density, 0.08 × content), and the viewport takes the rest. For the tablet row that gives 58
    // = 4 + 52 + 2 and 138 = 192 − 52 − 2.
    void pictureAndWordLayout_data() {
        QTest::addColumn<double>("density");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QRectF>("viewport");
        // Tablet: inset 4, content 192 high: region min(57.6, 52) = 52, gap 2.
        QTest::newRow("tablet") << 1.0 << QSize(200, 200) << QRectF(4, 4, 192, 52) << QRectF(4, 58, 192, 138);
        // Phone: inset 2.4, content 195.2: region min(58.56, 31.2), gap 1.2.
        QTest::newRow("phone") << 0.6 << QSize(200, 200) << QRectF(2.4, 2.4, 195.2, 31.2)
                               << QRectF(2.4, 34.8, 195.2, 162.8);
        // A low tile: region 0.3 × 32 = 9.6, gap min(2, 2.56).
        QTest::newRow("low") << 1.0 << QSize(200, 40) << QRectF(4, 4, 192, 9.6) << QRectF(4, 15.6, 192, 20.4);
    }
    // The picture is kept at its own size on a square tile, so it is expected as a direct child of
    // the tile placed at the viewport, with no cutting viewport widget.
    void pictureAndWordLayout() {
        QFETCH(double, density);
        QFETCH(QSize, size);
        QFETCH(QRectF, region);
        QFETCH(QRectF, viewport);
        auto s = style();
        s->densityScale = density;
        s->createPicture = solidPictures(Qt::blue);
        TileEntity tile = withPicture(makeTile(QStringLiteral("ball")));
        tile.tileShape = TileShape::square;
        WordTile view(tile, s);
        view.resize(size);
        render(view);  // a hidden widget takes its new size when it is first drawn
        // Uses an absolute tolerance of 1e-6 per coordinate, because values like 2.4 and 31.2 come
        // out of floating-point arithmetic and may not match the literals bit for bit.
        const auto close = [](const QRectF& a, const QRectF& b) {
            return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
                   std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
        };
        QVERIFY(close(view.textRegion(), region));
        QVERIFY(close(view.imageViewport(), viewport));
        // A picture at its own size sits on the tile itself, in its place.
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("word-tile-image-viewport")));
        QCOMPARE(view.pictureView()->parentWidget(), &view);
        QCOMPARE(view.pictureView()->geometry(), viewport.toRect());
    }

    // The rows fit a factor of clamp(textScale, 0.3, 3), multiplied by 0.7 in word-only mode, with
    // the width factor further capped at 1 on a phone. For example, word only on a phone with
    // scale 2 gives a height of 2 × 0.7 = 1.4 and a width capped at 1.
    void labelBoxScale_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<bool>("wordOnly");
        QTest::addColumn<double>("widthFactor");
        QTest::addColumn<double>("heightFactor");
        QTest::newRow("phone caps the width") << true << 3.0 << false << 1.0 << 3.0;
        QTest::newRow("tablet up to three") << false << 5.0 << false << 3.0 << 3.0;
        QTest::newRow("at least 0.3") << false << 0.1 << false << 0.3 << 0.3;
        QTest::newRow("word only 0.7") << false << 1.0 << true << 0.7 << 0.7;
        QTest::newRow("word only on a phone") << true << 2.0 << true << 1.0 << 1.4;
    }
    // The board's textScale is fixed at 1 so that only the tile's own scale varies. labelBox is
    // measured against textRegion and must stay horizontally centred on it.
    void labelBoxScale() {
        QFETCH(bool, phone);
        QFETCH(double, textScale);
        QFETCH(bool, wordOnly);
        QFETCH(double, widthFactor);
        QFETCH(double, heightFactor);
        auto s = style();
        s->isPhone = phone;
        s->textScale = 1.0;
        s->displayMode = wordOnly ? TileDisplayMode::wordOnly : TileDisplayMode::pictureAndWord;
        s->createPicture = solidPictures(Qt::blue);
        TileEntity tile = withPicture(makeTile(QStringLiteral("ball")));
        tile.textScale = textScale;  // the tile's own scale wins over the board's
        WordTile view(tile, s);
        view.resize(200, 200);
        const QRectF region = view.textRegion();
        QVERIFY(qFuzzyCompare(view.labelBox().width(), region.width() * widthFactor));
        QVERIFY(qFuzzyCompare(view.labelBox().height(), region.height() * heightFactor));
        QVERIFY(qFuzzyCompare(view.labelBox().center().x(), region.center().x()));
    }

    // The rows fit scale = clamp((override, else user) × (own, else board), 0.3, 3). For example,
    // user 1.5 × board 0.8 gives 1.2, and own 5 is clamped to 3.
    void pictureScale_data() {
        QTest::addColumn<double>("user");
        QTest::addColumn<QVariant>("override");
        QTest::addColumn<double>("board");
        QTest::addColumn<QVariant>("own");
        QTest::addColumn<double>("scale");
        QTest::newRow("plain") << 1.0 << QVariant() << 1.0 << QVariant() << 1.0;
        QTest::newRow("user times board") << 1.5 << QVariant() << 0.8 << QVariant() << 1.2;
        QTest::newRow("own beats board") << 1.0 << QVariant() << 0.8 << QVariant(2.0) << 2.0;
        QTest::newRow("override replaces user") << 2.0 << QVariant(0.5) << 1.0 << QVariant() << 0.5;
        QTest::newRow("5 is shown as 3") << 1.0 << QVariant() << 1.0 << QVariant(5.0) << 3.0;
        QTest::newRow("0.1 is shown as 0.3") << 1.0 << QVariant() << 0.1 << QVariant() << 0.3;
    }
    // The user scale, the optional override and the board scale come from the style, and the own
    // scale from the tile. The box width must be the viewport width times the effective scale.
    void pictureScale() {
        QFETCH(double, user);
        QFETCH(QVariant, override);
        QFETCH(double, board);
        QFETCH(QVariant, own);
        QFETCH(double, scale);
        auto s = style();
        s->pictogramScale = user;
        if (override.isValid()) s->pictogramScaleOverride = override.toDouble();
        s->imageScale = board;
        s->createPicture = solidPictures(Qt::blue);
        TileEntity tile = withPicture(makeTile(QStringLiteral("ball")));
        if (own.isValid()) tile.imageScale = own.toDouble();
        WordTile view(tile, s);
        view.resize(200, 200);
        QVERIFY(qFuzzyCompare(view.effectivePictureScale(), scale));
        const QRectF viewport = view.imageViewport();
        const QRectF box = view.imageScaleBox();
        QVERIFY(qFuzzyCompare(box.width(), viewport.width() * scale));
        // Beside the word the picture grows from the viewport's top centre.
        QVERIFY(qFuzzyCompare(box.top(), viewport.top()));
        QVERIFY(qFuzzyCompare(box.center().x(), viewport.center().x()));
    }

    // In picture-only mode the viewport is the whole content rectangle and the picture scales
    // about its centre: a 200 × 200 tile with inset 4 has 192 of content, and 192 × 0.5 = 96.
    void pictureOnlyScalesAboutTheCentre() {
        auto s = style();
        s->displayMode = TileDisplayMode::pictureOnly;
        s->imageScale = 0.5;
        s->createPicture = solidPictures(Qt::blue);
        WordTile view(withPicture(makeTile(QStringLiteral("ball"))), s);
        view.resize(200, 200);
        render(view);
        QCOMPARE(view.imageViewport(), view.contentRect());
        QCOMPARE(view.imageScaleBox().center(), view.contentRect().center());
        QCOMPARE(view.pictureView()->size(), QSize(96, 96));
    }

    // Each word is followed by a space and a digit; in right-to-left scripts the digit is expected
    // on the left of the rendered label.
    void labelDirectionFollowsTheScript_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("digitLeft");
        QTest::newRow("hebrew") << QStringLiteral("\u05D0\u05D1\u05D2\u05D3 1") << int(Qt::RightToLeft) << true;
        QTest::newRow("arabic") << QStringLiteral("\u0628\u0628\u0628\u0628 1") << int(Qt::RightToLeft) << true;
        QTest::newRow("latin") << QStringLiteral("abcd 1") << int(Qt::LeftToRight) << false;
    }
    // The test collects every column inside labelBox that holds any darkish pixel, finds the
    // widest blank run between consecutive inked columns, and compares the widths of the ink on
    // either side of it.
    void labelDirectionFollowsTheScript() {
        QFETCH(QString, word);
        QFETCH(int, direction);
        QFETCH(bool, digitLeft);
        auto s = style(true);
        WordTile view(makeTile(word), s);
        view.resize(240, 120);
        QCOMPARE(int(view.labelDirection()), direction);
        // The blank between the word and the digit is the widest gap between ink columns; the digit is the
        // narrow side.
        const QImage image = render(view);
        const QRect band = view.labelBox().toAlignedRect();
        QList<int> inked;
        for (int x = band.left(); x <= band.right(); ++x)
            if (countPixels(image, QRect(x, band.top(), 1, band.height()), darkish) > 0) inked.append(x);
        // More than 10 inked columns shows that a label was drawn, so the split search below has
        // real columns to work on.
        QVERIFY(inked.size() > 10);
        // split is the index of the first inked column after the widest blank; starting at 1 makes
        // the first gap the initial candidate, and because the comparison is strict, ties keep the
        // earlier gap.
        int split = 1;
        for (int i = 1; i < inked.size(); ++i)
            if (inked[i] - inked[i - 1] > inked[split] - inked[split - 1]) split = i;
        const int leftWidth = inked[split - 1] - inked.first();
        const int rightWidth = inked.last() - inked[split];
        QCOMPARE(leftWidth < rightWidth, digitLeft);
    }

    void pinAtTheEndEdge_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("corePack");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("right to left: at the left") << int(Qt::RightToLeft) << false << 1 << 0;
        QTest::newRow("left to right: at the right") << int(Qt::LeftToRight) << false << 0 << 1;
        QTest::newRow("core pack: none") << int(Qt::RightToLeft) << true << 0 << 0;
    }
    // The tile takes its direction from the host it is parented to. Its centre pixel serves as the
    // fill, and pixels differing from it by more than 6 count as pin. With 120 × 100, the 14-pixel
    // square 4 in from the bottom starts at y 100 − 4 − 14 = 82, and on the right at x 120 − 4 −
    // 14 = 102.
    void pinAtTheEndEdge() {
        QFETCH(int, direction);
        QFETCH(bool, corePack);
        QFETCH(int, left);
        QFETCH(int, right);
        TileEntity tile = makeTile(QString());
        tile.tileShape = TileShape::square;
        tile.isAnchored = true;
        tile.isCorePack = corePack;
        QWidget host;
        host.setLayoutDirection(Qt::LayoutDirection(direction));
        auto s = style();
        s->tileStyle = TileStyle::simple;  // flat fill, so the pin alone differs from it
        auto* view = new WordTile(tile, s, &host);
        view->resize(120, 100);
        host.resize(120, 100);
        const QImage image = render(*view);
        const QRgb fill = image.pixel(60, 50);
        const auto differs = [fill](QRgb c) { return !near(c, fill, 6); };
        // 14 px, 4 from the end edge and the bottom.
        const int atLeft = countPixels(image, QRect(4, 82, 14, 14), differs);
        const int atRight = countPixels(image, QRect(102, 82, 14, 14), differs);
        QCOMPARE(atLeft > 10, bool(left));
        QCOMPARE(atRight > 10, bool(right));
    }

    // The tile spans 20..140 by 20..100 in the host. Each onRing point lies 2 to 4 pixels beyond
    // one edge, for example y 16 above the top at 20. offRing lies 5 to 8 pixels out, beyond the
    // ring.
    void pressedRingAndTap_data() {
        QTest::addColumn<TileShape>("shape");
        QTest::addColumn<QPoint>("onRing");  // in the host, just outside the tile at (20, 20) 120 × 80
        QTest::addColumn<QPoint>("offRing");
        QTest::newRow("rounded") << TileShape::rounded << QPoint(80, 16) << QPoint(80, 12);
        QTest::newRow("circle") << TileShape::circle << QPoint(80, 16) << QPoint(80, 12);
        QTest::newRow("ellipse") << TileShape::ellipse << QPoint(16, 60) << QPoint(12, 60);
        QTest::newRow("folder") << TileShape::folder << QPoint(142, 60) << QPoint(147, 60);
    }
    // A press must show the highlight ring just outside the tile and shrink it to pressedScale
    // without tapping. The release must fire the tapped signal, run onTap and count one play. The
    // ring must then stay briefly and vanish, with no second tap.
    void pressedRingAndTap() {
        QFETCH(TileShape, shape);
        QFETCH(QPoint, onRing);
        QFETCH(QPoint, offRing);
        TileEntity tile = makeTile(QStringLiteral("ball"));
        tile.tileShape = shape;
        QWidget host;
        host.resize(160, 120);
        auto* view = new WordTile(tile, style(), &host);
        view->setGeometry(20, 20, 120, 80);
        // With animations off the scale jumps straight to its target, so currentScale can be
        // compared exactly right after each press and release.
        view->setAnimationsEnabled(false);
        int taps = 0;
        view->setOnTap([&taps] { ++taps; });
        QSignalSpy tapped(view, &WordTile::tapped);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // The ring is expected in the light palette's highlight colour, matched within 8 to allow
        // for antialiasing of its edge.
        const QRgb highlight = AppPalette::light().highlight.rgba();
        QVERIFY(render(host).pixel(onRing) == backdrop);
        test::Finger pointer(host);
        const QPoint on = test::inWindowOf(*view, QPointF(60, 40));
        pointer.press(on);
        QVERIFY(view->isPressed());
        QCOMPARE(view->currentScale(), WordTile::pressedScale);
        QImage image = render(host);
        QVERIFY2(near(image.pixel(onRing), highlight, 8), qPrintable(hex(image.pixel(onRing))));
        QCOMPARE(image.pixel(offRing), backdrop);
        QCOMPARE(taps, 0);

        pointer.release(on);
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(taps, 1);
        QCOMPARE(view->playCount(), 1);
        QCOMPARE(view->currentScale(), 1.0);
        // The ring outlasts the release for a moment, then goes.
        QVERIFY(view->isPressed());
        QTRY_VERIFY(!view->isPressed());
        QCOMPARE(render(host).pixel(onRing), backdrop);
        QCOMPARE(tapped.size(), 1);
    }

    // The press starts inside the tile and the pointer then glides to x 200, beyond the 120-wide
    // tile. Leaving the tile must cancel the press, so the release outside neither taps nor plays.
    void slidingOffCancels() {
        QWidget host;
        host.resize(160, 120);
        auto* view = new WordTile(makeTile(QStringLiteral("ball")), style(), &host);
        view->setGeometry(20, 20, 120, 80);
        view->setAnimationsEnabled(false);
        QSignalSpy tapped(view, &WordTile::tapped);
        host.show();
        test::Finger pointer(host);
        const QPoint on = test::inWindowOf(*view, QPointF(60, 40));
        const QPoint off = test::inWindowOf(*view, QPointF(200, 40));
        pointer.press(on);
        pointer.glide(on, off);
        QVERIFY(!view->isPressed());
        QCOMPARE(view->currentScale(), 1.0);
        pointer.release(off);
        QCOMPARE(tapped.size(), 0);
        QCOMPARE(view->playCount(), 0);
    }

    void editingTapsAreEditTaps_data() {
        QTest::addColumn<bool>("withHandler");
        QTest::newRow("with onEditTap") << true;
        QTest::newRow("without") << false;
    }
    // In editing mode a press still shrinks the tile, but the tile never reports pressed and no
    // ring is shown or visible. The release calls only onEditTap when it is set, never onTap, and
    // never plays.
    void editingTapsAreEditTaps() {
        QFETCH(bool, withHandler);
        auto s = style();
        s->isEditing = true;
        QWidget host;
        host.resize(160, 120);
        auto* view = new WordTile(makeTile(QStringLiteral("ball")), s, &host);
        view->setGeometry(20, 20, 120, 80);
        view->setAnimationsEnabled(false);
        int taps = 0;
        int edits = 0;
        view->setOnTap([&taps] { ++taps; });
        if (withHandler) view->setOnEditTap([&edits] { ++edits; });
        host.show();
        test::Finger pointer(host);
        const QPoint on = test::inWindowOf(*view, QPointF(60, 40));
        pointer.press(on);
        // The tile shrinks, but no ring is ever shown.
        QCOMPARE(view->currentScale(), WordTile::pressedScale);
        QVERIFY(!view->isPressed());
        QVERIFY(!host.findChild<QWidget*>(QStringLiteral("word-tile-pressed-ring")) ||
                !host.findChild<QWidget*>(QStringLiteral("word-tile-pressed-ring"))->isVisible());
        pointer.release(on);
        QCOMPARE(taps, 0);
        QCOMPARE(edits, withHandler ? 1 : 0);
        QCOMPARE(view->playCount(), 0);
    }

    void keyboardActivates_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    // The widget is never shown: keyClick delivers the key straight to it. Space, Return and Enter
    // each emit tapped once, and any other key, here A, emits nothing.
    void keyboardActivates() {
        QFETCH(int, key);
        WordTile view(makeTile(QStringLiteral("ball")), style());
        QSignalSpy tapped(&view, &WordTile::tapped);
        QTest::keyClick(&view, Qt::Key(key));
        QCOMPARE(tapped.size(), 1);
        QTest::keyClick(&view, Qt::Key_A);
        QCOMPARE(tapped.size(), 1);
    }

    // The tapped handler deletes the tile during activate, so activate must not use the tile after
    // emitting. taps staying 0 shows that onTap does not run once the signal's handler has deleted
    // the tile.
    void aTapHandlerMayDeleteTheTile() {
        auto* view = new WordTile(makeTile(QStringLiteral("ball")), style());
        int taps = 0;
        view->setOnTap([&taps] { ++taps; });
        connect(view, &WordTile::tapped, view, [view] { delete view; });
        view->activate();
        QCOMPARE(taps, 0);
    }

    // The accessible interface must present the tile as a button named by its word, and its press
    // action must emit tapped exactly like a tap.
    void accessibleButtonNamedByTheWord() {
        WordTile view(makeTile(QStringLiteral("\u05DB\u05D3\u05D5\u05E8")), style());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("\u05DB\u05D3\u05D5\u05E8"));
        QSignalSpy tapped(&view, &WordTile::tapped);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tapped.size(), 1);
    }

    // Greys with equal channels, pure red and black come back unchanged, and alpha is kept. The
    // mixed colour is pushed further from grey: its lowest channel drops from 100 to 91 while the
    // others rise to 154 and 216.
    void contrastPictureColour_data() {
        QTest::addColumn<QColor>("in");
        QTest::addColumn<QColor>("out");
        QTest::newRow("grey stays") << QColor(128, 128, 128) << QColor(128, 128, 128);
        QTest::newRow("red saturates") << QColor(255, 0, 0) << QColor(255, 0, 0);
        QTest::newRow("mixed") << QColor(100, 150, 200) << QColor(91, 154, 216);
        QTest::newRow("black stays") << QColor(0, 0, 0) << QColor(0, 0, 0);
        QTest::newRow("alpha kept") << QColor(128, 128, 128, 77) << QColor(128, 128, 128, 77);
    }
    void contrastPictureColour() {
        QFETCH(QColor, in);
        QFETCH(QColor, out);
        QCOMPARE(WordTile::contrastPictureColor(in), out);
    }

    // In high contrast the picture's colour must come out as contrastPictureColor of it, with a
    // white outline 2 pixels outside the picture box and the tile's fill at 5 pixels. At scale 0.5
    // the box is centred well inside the tile, so those samples never reach the border.
    void highContrastPictureGetsAWhiteOutline() {
        auto s = style(true);
        s->displayMode = TileDisplayMode::pictureOnly;
        s->imageScale = 0.5;
        s->createPicture = solidPictures(QColor(100, 150, 200));
        TileEntity tile = withPicture(makeTile(QStringLiteral("ball")));
        tile.tileShape = TileShape::square;
        WordTile view(tile, s);
        view.resize(200, 200);
        const QImage image = render(view);
        const QRect box = view.imageScaleBox().toRect();
        QVERIFY2(near(image.pixel(box.center()), qRgb(91, 154, 216)), qPrintable(hex(image.pixel(box.center()))));
        // 2 px outside the picture: the white outline; 5 px outside: the tile's fill.
        QCOMPARE(hex(image.pixel(box.left() - 2, box.center().y())), hex(0xFFFFFFFF));
        QCOMPARE(hex(image.pixel(box.center().x(), box.bottom() + 2)), hex(0xFFFFFFFF));
        QCOMPARE(hex(image.pixel(box.left() - 5, box.center().y())), hex(hcNounFill));

        // Without high contrast the picture is drawn as it is.
        auto plain = std::make_shared<WordTileStyle>(*s);
        plain->highContrast = false;
        // setStyle with high contrast turned off must redraw the same picture in its own colour,
        // without the white outline.
        view.setStyle(plain);
        const QImage normal = render(view);
        QCOMPARE(hex(normal.pixel(box.center())), hex(qRgb(100, 150, 200)));
        QVERIFY(normal.pixel(box.left() - 2, box.center().y()) != 0xFFFFFFFF);
    }

    // A back tile's pictogram (an arrow drawn for left-to-right boards) is turned left to right where the board
    // reads right to left, so that it points back there too, also in high contrast; a word tile's picture, and a
    // back tile's own photo, are shown as they are.
    void aBackTilesArrowPointsToTheStartSide_data() {
        // Mirroring is expected only for a goBack tile whose picture has the arasaac source on a
        // right-to-left board, whether or not high contrast is on.
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<ImageSource>("source");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("back, left to right")
            << TileAction::goBack << ImageSource::arasaac << Qt::LeftToRight << false << false;
        QTest::newRow("back, right to left")
            << TileAction::goBack << ImageSource::arasaac << Qt::RightToLeft << false << true;
        QTest::newRow("back, right to left, high contrast")
            << TileAction::goBack << ImageSource::arasaac << Qt::RightToLeft << true << true;
        QTest::newRow("back with a photo")
            << TileAction::goBack << ImageSource::custom << Qt::RightToLeft << false << false;
        QTest::newRow("a word") << TileAction::addWord << ImageSource::arasaac << Qt::RightToLeft << false << false;
    }

    // LeftHalfPicture inks only its left half. isPictureMirrored is checked first, and then the
    // pixels must agree, with ink in exactly one half of the picture box.
    void aBackTilesArrowPointsToTheStartSide() {
        QFETCH(TileAction, action);
        QFETCH(ImageSource, source);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, highContrast);
        QFETCH(bool, mirrored);
        auto s = style(highContrast);
        s->displayMode = TileDisplayMode::pictureOnly;
        s->createPicture = [](const TileEntity&, TilePlayTrigger&, QWidget* parent) {
            return new LeftHalfPicture(parent);
        };
        TileEntity tile = withPicture(makeTile(QStringLiteral("חזרה")));
        tile.tileAction = action;
        tile.imageSource = source;
        tile.tileShape = TileShape::square;
        QWidget board;
        board.setLayoutDirection(direction);
        auto* view = new WordTile(tile, s, &board);
        view->resize(200, 200);
        QCOMPARE(view->isPictureMirrored(), mirrored);
        const QImage image = render(*view);
        const QRect box = view->imageScaleBox().toRect();
        // Each half sample is width / 2 − 8 wide and starts 4 pixels in, so 4 columns next to each
        // edge and each side of the middle are never counted, keeping antialiased boundary pixels
        // out of both halves.
        const QRect leftHalf(box.left() + 4, box.top() + 4, box.width() / 2 - 8, box.height() - 8);
        const QRect rightHalf = leftHalf.translated(box.width() / 2, 0);
        const int left = countPixels(image, leftHalf, darkish);
        const int right = countPixels(image, rightHalf, darkish);
        QVERIFY2(mirrored ? right > 0 && left == 0 : left > 0 && right == 0,
                 qPrintable(QStringLiteral("dark pixels left %1, right %2").arg(left).arg(right)));

        // The board turning round turns the arrow with it.
        board.setLayoutDirection(direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
        // Only a back tile's catalog arrow follows the board's direction; for every other row the
        // picture stays unmirrored after the board flips.
        const bool turned = action == TileAction::goBack && source == ImageSource::arasaac;
        QCOMPARE(view->isPictureMirrored(), turned ? !mirrored : false);
    }

    // The folder's tab and flap push the content rectangle down and to the right, and density 0.6
    // scales the extra padding on every side.
    void folderContentSitsInTheFlap() {
        TileEntity tile = withPicture(makeTile(QStringLiteral("ball")));
        tile.tileShape = TileShape::folder;
        auto s = style();
        s->densityScale = 0.6;
        s->createPicture = solidPictures(Qt::blue);
        WordTile view(tile, s);
        view.resize(200, 100);
        // Left 0.08 w + 4 d, top 0.15 h + 3 + 4 d, right and bottom 4 d.
        const QRectF content = view.contentRect();
        // 16 = 0.08 × 200 and 18 = 0.15 × 100 + 3; the 2.4 on each side is 4 × 0.6.
        QVERIFY(qFuzzyCompare(content.left(), 16 + 2.4));
        QVERIFY(qFuzzyCompare(content.top(), 18 + 2.4));
        QVERIFY(qFuzzyCompare(content.right(), 200 - 2.4));
        QVERIFY(qFuzzyCompare(content.bottom(), 100 - 2.4));
    }

    // Tiles drawn alike share one drawing across widgets; a tile that differs in anything it draws must never be
    // shown with another tile's drawing. Each row changes one input of a tile drawn just before.
    void aSharedDrawingNeverStandsInForADifferentTile_data() {
        // The number selects which single input of the second tile differs from the first in the
        // switch of the test below.
        QTest::addColumn<int>("change");
        QTest::newRow("word") << 0;
        QTest::newRow("category colours") << 1;
        QTest::newRow("border colour") << 2;
        QTest::newRow("shape") << 3;
        QTest::newRow("pin") << 4;
        QTest::newRow("direction of the surroundings") << 5;
        QTest::newRow("text scale") << 6;
        QTest::newRow("display mode") << 7;
        QTest::newRow("editors' look") << 8;
        QTest::newRow("high contrast") << 9;
        QTest::newRow("size") << 10;
        QTest::newRow("picture scale, camera tile") << 11;
    }
    // The first tile is anchored so the pin is part of its drawing. Case 7 gives it a picture so
    // that display mode has something to change, and case 11 makes it a camera tile so that
    // picture scale matters without a picture. The second tile is drawn alone on an empty cache as
    // a reference, then drawn again right after the first, and the two images must be identical.
    void aSharedDrawingNeverStandsInForADifferentTile() {
        QFETCH(int, change);
        TileEntity first = makeTile(QStringLiteral("שלום"));
        first.isAnchored = true;
        if (change == 7) first = withPicture(first);
        if (change == 11) first.tileAction = TileAction::openCamera;
        TileEntity second = first;
        auto firstStyle = style();
        auto secondStyle = style();
        QSize secondSize(120, 100);
        Qt::LayoutDirection secondDirection = Qt::RightToLeft;
        switch (change) {
            case 0:
                second.wordHebrew = QStringLiteral("שלוש");
                break;
            case 1:
                second.wordCategory = WordCategory::verb;
                break;
            case 2:
                second.borderColor = QStringLiteral("#123456");
                break;
            case 3:
                second.tileShape = TileShape::ellipse;
                break;
            case 4:
                second.isAnchored = false;
                break;
            case 5:
                secondDirection = Qt::LeftToRight;
                break;
            case 6:
                second.textScale = 0.5;
                break;
            case 7:
                second.displayMode = TileDisplayMode::pictureOnly;
                break;
            case 8:
                secondStyle->isEditing = true;
                break;
            case 9:
                secondStyle->highContrast = true;
                break;
            case 10:
                secondSize = QSize(121, 100);
                break;
            case 11:
                second.imageScale = 0.5;
                break;
        }
        const auto draw = [](const TileEntity& tile, std::shared_ptr<WordTileStyle> s, QSize size,
                             Qt::LayoutDirection direction) {
            // Each drawing gets a temporary host with the given direction; the tile is parented to
            // it and is deleted with it when the lambda returns, so nothing survives between
            // drawings except the pixmap cache.
            QWidget host;
            host.setLayoutDirection(direction);
            host.resize(size);
            auto* view = new WordTile(tile, s, &host);
            view->resize(size);
            return render(*view);
        };
        // Clearing the cache before each run makes the reference drawing come from scratch, and
        // makes the first tile the only thing cached when the second is drawn again.
        QPixmapCache::clear();
        const QImage alone = draw(second, secondStyle, secondSize, secondDirection);
        QPixmapCache::clear();
        draw(first, firstStyle, QSize(120, 100), Qt::RightToLeft);
        const QImage afterTheOther = draw(second, secondStyle, secondSize, secondDirection);
        QCOMPARE(afterTheOther, alone);
    }

    // 128 tiles are laid out in a 16 × 8 grid of 100-pixel cells, each 96 pixels square and all
    // sharing one style. The whole host is rendered, and the first and last tiles must return the
    // same style object, so the tiles share the style rather than holding copies.
    void manyTilesShareOneStyle() {
        auto s = style();
        s->createPicture = solidPictures(Qt::blue);
        QWidget host;
        host.resize(1600, 800);
        QList<WordTile*> tiles;
        for (int i = 0; i < 128; ++i) {
            TileEntity tile = withPicture(makeTile(QStringLiteral("word %1").arg(i)));
            tile.id = QStringLiteral("t%1").arg(i);
            auto* view = new WordTile(tile, s, &host);
            view->setGeometry((i % 16) * 100, (i / 16) * 100, 96, 96);
            tiles.append(view);
        }
        const QImage image = render(host);
        QVERIFY(!image.isNull());
        QCOMPARE(&tiles.first()->style(), &tiles.last()->style());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The moc include
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestWordTile)
#include "test_word_tile.moc"
