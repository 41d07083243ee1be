/*
 * Checks DynamicRowBandView, a horizontal band that lays word tiles out in equal cells, scrolls
 * them when there are more tiles than cells, and shows a fade on each side that hides tiles. The
 * Band fixture places a 1000 by 120 view at the top left of a shown window, with a 10 pixel gap
 * and 6 pixel vertical padding. It gives the view a DynamicRowNotifier, whose scroll offset the
 * view reads when it is built and writes back as it scrolls. The tests cover the static colour
 * helpers, cell geometry in both layout directions, lazy tile building, scrolling by drag and by
 * wheel, taps, the reset on refill, and rendered pixels for fades, the empty band and high
 * contrast.
 */
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/category_colors.h"
#include "presentation/board/dynamic_row_band_view.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/widgets/word_tile.h"
#include "support/window_input.h"

using namespace tovaka;

namespace {

// Tile n gets id tile-n and grid column n, with a fixed timestamp so every build of the same n
// gives the same fields.
std::shared_ptr<const TileEntity> wordTile(int n) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
    return std::make_shared<const TileEntity>(TileEntity{
        .id = QStringLiteral("tile-%1").arg(n),
        .boardId = QStringLiteral("b"),
        .wordHebrew = QStringLiteral("מילה %1").arg(n),
        .wordCategory = WordCategory::noun,
        .imageSource = ImageSource::custom,
        .gridColumn = n,
        .createdAt = at,
        .updatedAt = at,
    });
}

// Builds tiles numbered 0 to count − 1; a count of 0 gives an empty band.
TileList wordTiles(int count) {
    TileList tiles;
    for (int i = 0; i < count; ++i) tiles.push_back(wordTile(i));
    return tiles;
}

constexpr int bandWidth = 1000;
constexpr int bandHeight = 120;
constexpr double gap = 10;

// A band in a tablet-sized window, at the top left.
struct Band {
    CategoryColors colors;
    DynamicRowNotifier state;
    // Declared after colors and state, so the window and the view it owns as a child are destroyed
    // before them.
    QWidget window;
    // Not owned here: the window, its Qt parent, deletes it.
    DynamicRowBandView* view = nullptr;

    Band(int count, int columnsShown, Qt::LayoutDirection direction, double rememberedOffset = 0) {
        // Set before the view exists, so the view must pick this offset up when it is built;
        // startsAtTheRememberedOffset relies on this.
        state.setScrollOffset(rememberedOffset);
        window.resize(1280, 800);
        window.setLayoutDirection(direction);
        auto style = std::make_shared<WordTileStyle>(WordTileStyle{.categoryColors = colors});
        view = new DynamicRowBandView(state, style, &window);
        // With animations off, positions and offsets can be checked right after each call.
        view->setAnimationsEnabled(false);
        view->setGeometry(0, 0, bandWidth, bandHeight);
        DynamicRowBandConfig config;
        config.tiles = wordTiles(count);
        config.gap = gap;
        config.verticalPadding = 6;
        // The number of cells the band width is divided into; with more tiles than this the band
        // overflows.
        config.columnsShown = columnsShown;
        config.backgroundColor = Qt::white;
        view->setConfig(config);
        window.show();
        // Lets the show and layout events run before any test reads geometry.
        QCoreApplication::processEvents();
    }

    // Built tile views in order of position (null where not built).
    WordTile* tile(int i) const { return view->tileViews().at(static_cast<std::size_t>(i)); }
    // Whether the fade on that physical side is shown, whatever the layout direction.
    bool leftFade() const { return view->leftFade()->isFadeVisible(); }
    bool rightFade() const { return view->rightFade()->isFadeVisible(); }

    // Rendered over white with its children, so pixels outside the band's rounded corners read as
    // white.
    QImage render() const {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

// Compares only the red, green and blue channels, each within the tolerance; alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

class TestDynamicRowBandView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bandFill_data() {
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::addColumn<uint>("expected");
        // A missing colour and one that is not hexadecimal get the same default fill; a six-digit
        // value becomes opaque, an eight-digit one keeps its leading alpha byte, and the # is
        // optional.
        QTest::newRow("none") << std::optional<QString>() << 0x307CB67Cu;
        QTest::newRow("valid") << std::optional<QString>(QStringLiteral("#FFCC00")) << 0xFFFFCC00u;
        QTest::newRow("with alpha") << std::optional<QString>(QStringLiteral("80112233")) << 0x80112233u;
        QTest::newRow("not hexadecimal") << std::optional<QString>(QStringLiteral("green")) << 0x307CB67Cu;
    }
    void bandFill() {
        QFETCH(std::optional<QString>, hex);
        QFETCH(uint, expected);
        // Compares rgba, so the alpha byte counts too.
        QCOMPARE(DynamicRowBandView::bandFill(hex).rgba(), QRgb(expected));
    }

    void fadeColourIsTheBandOverTheBackground() {
        // 48/255 of 0x7CB67C over white.
        const QColor fade = DynamicRowBandView::fadeColorFor(QColor::fromRgba(0x307CB67C), Qt::white);
        // The fade is opaque: for red, 255 − 48/255 × (255 − 0x7C) is about 230, within 1 of 231.
        QCOMPARE(fade.alpha(), 255);
        QVERIFY(near(fade.rgb(), qRgb(231, 241, 231), 1));
        // An opaque band colour comes back unchanged.
        QCOMPARE(DynamicRowBandView::fadeColorFor(QColor(Qt::red), Qt::white).rgb(), QColor(Qt::red).rgb());
    }

    void fewTilesSitAtTheStart_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }
    void fewTilesSitAtTheStart() {
        QFETCH(Qt::LayoutDirection, direction);
        Band band(3, 8, direction);
        // Eight cells and seven gaps fill the band: (1000 − 70) / 8 = 116.25.
        const double e = (bandWidth - 7 * gap) / 8;
        QCOMPARE(band.view->cellWidth(), e);
        QVERIFY(!band.view->isOverflowing());
        QVERIFY(!band.leftFade());
        QVERIFY(!band.rightFade());
        for (int i = 0; i < 3; ++i) {
            const QRect box = band.tile(i)->geometry();
            const double start = i * (e + gap);
            // In right to left the start edge is on the right: tile 1 starts 126.25 in, so its
            // left is 1000 − 126.25 − 116.25 = 757.5 before toRect rounding; every box is 108 high
            // at y 6.
            const double left = direction == Qt::RightToLeft ? bandWidth - start - e : start;
            QCOMPARE(box, QRectF(left, 6, e, bandHeight - 12).toRect());
        }
    }

    void overflowScrollsWithFades_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }
    void overflowScrollsWithFades() {
        QFETCH(Qt::LayoutDirection, direction);
        const bool rtl = direction == Qt::RightToLeft;
        Band band(12, 5, direction);
        QVERIFY(band.view->isOverflowing());
        const double e = (bandWidth - 4 * gap) / 5;
        // With five cells e is (1000 − 40) / 5 = 192, so twelve tiles span 2304 + 110 = 2414 and
        // the band can scroll 1414.
        QCOMPARE(band.view->maxScrollOffset(), 12 * e + 11 * gap - bandWidth);
        // At the start: the first tile at the start edge, the fade on the end side.
        QCOMPARE(band.tile(0)->geometry().x(), rtl ? qRound(bandWidth - e) : 0);
        QCOMPARE(band.leftFade(), rtl);
        QCOMPARE(band.rightFade(), !rtl);
        // Lazily built: only the tiles in view so far.
        int built = 0;
        // Counts slots that hold a built view; a null slot is a tile not yet built.
        for (WordTile* tile : band.view->tileViews()) built += tile != nullptr;
        // Five 192-wide cells and four gaps fill exactly 1000, so at most one tile beyond them may
        // be built.
        QVERIFY2(built <= 6, qPrintable(QString::number(built)));

        // Mid-scroll there are hidden tiles on both sides, so both fades show, and the offset is
        // written to the shared state.
        band.view->setScrollOffset(200);
        QVERIFY(band.leftFade());
        QVERIFY(band.rightFade());
        QCOMPARE(band.state.scrollOffset(), 200.0);

        // Far end: the last tile at the end edge, only the start side fades.
        band.view->setScrollOffset(1e9);
        // An offset past the end clamps to 1414, and the clamped value, not 1e9, is what reaches
        // the state.
        QCOMPARE(band.view->scrollOffset(), band.view->maxScrollOffset());
        QCOMPARE(band.state.scrollOffset(), band.view->maxScrollOffset());
        QCOMPARE(band.leftFade(), !rtl);
        QCOMPARE(band.rightFade(), rtl);
        // At the far end tile 11 has a built view whose box touches the end edge.
        const QRect last = band.tile(11)->geometry();
        if (rtl)
            QCOMPARE(last.left(), 0);
        else
            QCOMPARE(last.right() + 1, bandWidth);

        // The fades are painted: at the band's edge the fade colour covers the tile underneath.
        const QImage image = band.render();
        // The expected colour is the default fill over white, because the band is rendered on
        // white.
        const QColor fade = DynamicRowBandView::fadeColorFor(DynamicRowBandView::bandFill(std::nullopt), Qt::white);
        // At the far end only the start side fades: x 0 in left to right, x 999 in right to left.
        const int edgeX = rtl ? bandWidth - 1 : 0;
        QVERIFY2(near(image.pixel(edgeX, bandHeight / 2), fade.rgb(), 16),
                 qPrintable(QColor(image.pixel(edgeX, bandHeight / 2)).name()));
        // The other edge shows the tile as it is.
        const int otherX = rtl ? 0 : bandWidth - 1;
        // The end edge has no fade at the far end, so its pixel must differ from the fade colour.
        QVERIFY(!near(image.pixel(otherX, bandHeight / 2), fade.rgb(), 16));
    }

    void dragScrollsWithoutTapping_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    void dragScrollsWithoutTapping() {
        QFETCH(bool, touch);
        Band band(12, 5, Qt::LeftToRight);
        QSignalSpy taps(band.view, &DynamicRowBandView::tileTapped);
        WordTile* first = band.tile(1);
        const QPoint from = test::centreInWindow(*first);
        // Sends mouse or touch events to the window, as the touch flag selects.
        test::Pointer pointer(band.window, touch);
        pointer.press(from);
        // In left to right a 120 pixel drag towards the left scrolls forward by the same 120, and
        // the movement makes this a drag rather than a tap.
        pointer.glide(from, from - QPoint(120, 0));
        pointer.release(from - QPoint(120, 0));
        QCOMPARE(taps.count(), 0);
        QCOMPARE(band.view->scrollOffset(), 120.0);
        QCOMPARE(band.state.scrollOffset(), 120.0);
        QVERIFY(band.leftFade());
    }

    // A wheel turned over a band tile scrolls the band; the tile under it is not tapped.
    void theWheelOverATileScrollsTheBand() {
        Band band(12, 5, Qt::LeftToRight);
        QSignalSpy taps(band.view, &DynamicRowBandView::tileTapped);
        // One wheel step of −120 scrolls forward by 60 here.
        test::wheel(band.window, test::centreInWindow(*band.tile(1)), -120);
        QCOMPARE(band.view->scrollOffset(), 60.0);
        QCOMPARE(band.state.scrollOffset(), 60.0);
        QVERIFY(band.leftFade());
        QCOMPARE(taps.count(), 0);
    }

    void tapReportsTheTile() {
        // Four tiles in five cells do not overflow, so every tile is built and can be clicked.
        Band band(4, 5, Qt::RightToLeft);
        QSignalSpy taps(band.view, &DynamicRowBandView::tileTapped);
        QList<QString> ids;
        connect(band.view, &DynamicRowBandView::tileTapped, this, [&](const TileEntity& t) { ids << t.id; });
        // A click with no movement is a tap and reports the tile's entity; tile 2 has id tile-2.
        QTest::mouseClick(band.tile(2), Qt::LeftButton);
        QCOMPARE(ids, QList<QString>{QStringLiteral("tile-2")});
    }

    void startsAtTheRememberedOffset() {
        // A band carried from board to board opens where it was scrolled to.
        Band band(12, 5, Qt::RightToLeft, 150);
        // The view started at the offset of 150 stored in the state before it was built.
        QCOMPARE(band.view->scrollOffset(), 150.0);
        QVERIFY(band.leftFade());
        QVERIFY(band.rightFade());

        // Filled anew from another board: back at the start.
        band.state.fillFromBoard(wordTiles(10), 4);
        // The notifier's fill reset the shared offset; the view takes the new tiles only through
        // setConfig, which keeps the rest of its config.
        DynamicRowBandConfig config = band.view->config();
        config.tiles = band.state.state().tiles;
        band.view->setConfig(config);
        // Back at 0 in right to left, only the left side, the end side, fades, because ten tiles
        // in five cells still overflow.
        QCOMPARE(band.view->scrollOffset(), 0.0);
        QVERIFY(band.leftFade());
        QVERIFY(!band.rightFade());
    }

    void emptyBandReadsDynamicRow() {
        Band band(0, 5, Qt::RightToLeft);
        // With no tiles, the band's accessible name is the localized empty-row text.
        QCOMPARE(band.view->accessibleName(), AppLocalizations::of(band.view).dynamicRowEmpty());
        const QImage image = band.render();
        // A pixel near the left end, away from any text, stands for the plain fill.
        const QRgb fill = image.pixel(20, bandHeight / 2);
        int ink = 0;
        // Counts pixels in a 160 by 24 box around the centre that differ from the fill, which
        // shows that something is drawn there.
        for (int x = bandWidth / 2 - 80; x < bandWidth / 2 + 80; ++x)
            for (int y = bandHeight / 2 - 12; y < bandHeight / 2 + 12; ++y) ink += !near(image.pixel(x, y), fill, 20);
        QVERIFY2(ink > 30, qPrintable(QString::number(ink)));
        // Rounded corners show the board's background.
        QCOMPARE(image.pixel(0, 0), QColor(Qt::white).rgb());
        // The default fill over white matches the fade colour checked in
        // fadeColourIsTheBandOverTheBackground.
        QVERIFY(near(fill, qRgb(231, 241, 231), 1));
    }

    void highContrastBand() {
        Band band(0, 5, Qt::LeftToRight);
        // The window colour in the palette is set to black, and the test then expects a fill that
        // is not the configured #FFCC00.
        QPalette dark = band.view->palette();
        dark.setColor(QPalette::Window, Qt::black);
        band.view->setPalette(dark);
        DynamicRowBandConfig config = band.view->config();
        config.dynamicRowColor = QStringLiteral("#FFCC00");
        config.backgroundColor = Qt::black;
        band.view->setConfig(config);
        const QImage image = band.render();
        // In this case the fill does not follow dynamicRowColor.
        QCOMPARE(image.pixel(20, bandHeight / 2), QRgb(0xFF2A2A2A));
        // A border along the edge, in the high-contrast divider colour.
        QVERIFY(!near(image.pixel(bandWidth / 4, 0), 0xFF2A2A2A, 4));
    }
};

// Uses QTEST_MAIN rather than the GUI-less form because widgets are built and shown.
QTEST_MAIN(TestDynamicRowBandView)
#include "test_dynamic_row_band_view.moc"
