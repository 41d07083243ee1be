#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>

#include "core/theme/tile_style_spec.h"
#include "presentation/widgets/tile_painters.h"

using namespace tovaka;
using namespace tovaka::tile_painters;

namespace {

constexpr QRgb paper = 0xFFFFFFFF;
constexpr QRgb ink = 0xFF0000FF;

// A white image with room around the box, so drawing outside the box shows.
QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(paper);
    return image;
}

// Anti-aliased edges leave a trace on pixels the shape barely touches.
bool isInkish(const QImage& image, QPoint p) { return qRed(image.pixel(p)) < 40; }
bool isPaperish(const QImage& image, QPoint p) { return qRed(image.pixel(p)) > 215; }
bool isInk(const QImage& image, int x, int y) { return isInkish(image, {x, y}); }
bool isPaper(const QImage& image, int x, int y) { return isPaperish(image, {x, y}); }

}  // namespace

class TestTilePainters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void solidOvalBorderStaysInsideTheBox() {
        // Width 4 on a 100 × 60 ellipse: the oval through (2, 2)–(98, 58), reaching the edges, never crossing.
        QImage image = blank({120, 80});
        QPainter painter(&image);
        const QRectF box(10, 10, 100, 60);
        paintSolidOvalBorder(painter, box, QColor::fromRgba(ink), 4);
        painter.end();

        QCOMPARE(strokeInsetRect(box, 4), QRectF(12, 12, 96, 56));
        // Top and bottom of the oval: rows 0 to 3 of the box are the stroke.
        for (int y : {10, 11, 12, 13}) QVERIFY2(isInk(image, 60, y), qPrintable(QString::number(y)));
        for (int y : {66, 67, 68, 69}) QVERIFY2(isInk(image, 60, y), qPrintable(QString::number(y)));
        QVERIFY(isPaper(image, 60, 9));
        QVERIFY(isPaper(image, 60, 15));
        QVERIFY(isPaper(image, 60, 70));
        // Left and right ends.
        for (int x : {10, 11, 12, 13}) QVERIFY(isInk(image, x, 40));
        for (int x : {106, 107, 108, 109}) QVERIFY(isInk(image, x, 40));
        QVERIFY(isPaper(image, 9, 40));
        QVERIFY(isPaper(image, 110, 40));
        QVERIFY(isPaper(image, 16, 40));
        // Corners of the box are outside the oval.
        QVERIFY(isPaper(image, 11, 11));
        QVERIFY(isPaper(image, 108, 68));
    }

    void pressedRings_data() {
        QTest::addColumn<int>("kind");  // 0 rounded, 1 circle, 2 oval
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QPoint>("direction");  // unit step from the centre to the probed edge
        QTest::addColumn<int>("inner");         // distance from the centre where the ring starts
        // Ring from the edge (inner) to 6 outside it.
        QTest::newRow("rounded, top") << 0 << QRectF(20, 20, 100, 60) << QPoint(70, 50) << QPoint(0, -1) << 30;
        QTest::newRow("rounded, right") << 0 << QRectF(20, 20, 100, 60) << QPoint(70, 50) << QPoint(1, 0) << 50;
        // 120 × 80 cell: radius 43 about (60, 40), covering radii 40 to 46.
        QTest::newRow("circle, top") << 1 << QRectF(20, 20, 120, 80) << QPoint(80, 60) << QPoint(0, -1) << 40;
        QTest::newRow("circle, right") << 1 << QRectF(20, 20, 120, 80) << QPoint(80, 60) << QPoint(1, 0) << 40;
        QTest::newRow("oval, top") << 2 << QRectF(20, 20, 120, 80) << QPoint(80, 60) << QPoint(0, -1) << 40;
        QTest::newRow("oval, right") << 2 << QRectF(20, 20, 120, 80) << QPoint(80, 60) << QPoint(1, 0) << 60;
    }
    void pressedRings() {
        QFETCH(int, kind);
        QFETCH(QRectF, box);
        QFETCH(QPoint, centre);
        QFETCH(QPoint, direction);
        QFETCH(int, inner);
        QImage image = blank({160, 120});
        QPainter painter(&image);
        if (kind == 0) paintOuterStroke(painter, box, QColor::fromRgba(ink), 0);
        if (kind == 1) paintOuterCircleStroke(painter, box, QColor::fromRgba(ink));
        if (kind == 2) paintOuterOvalStroke(painter, box, QColor::fromRgba(ink));
        painter.end();

        // The pixel whose far side lies `distance` from the centre along the direction.
        const auto pixelAt = [&](int distance) {
            return direction.y() < 0 ? QPoint(centre.x(), centre.y() - distance)
                                     : QPoint(centre.x() + distance - 1, centre.y());
        };
        for (int k = inner + 1; k <= inner + 6; ++k) {
            const QPoint p = pixelAt(k);
            QVERIFY2(isInkish(image, p), qPrintable(QString::number(k)));
        }
        QVERIFY(isPaperish(image, pixelAt(inner)));
        QVERIFY(isPaperish(image, pixelAt(inner + 7)));
    }

    void ringGeometry() {
        const QRectF box(0, 0, 120, 80);
        QCOMPARE(outerCirclePath(box).boundingRect(), QRectF(60 - 43, 40 - 43, 86, 86));
        QCOMPARE(outerOvalPath(box).boundingRect(), QRectF(-3, -3, 126, 86));
        QCOMPARE(outerStrokePath(box, 16).boundingRect(), QRectF(-3, -3, 126, 86));
        // Corner radius 16 + 3: the outline leaves the corner point itself empty.
        QVERIFY(!outerStrokePath(box, 16).contains(QPointF(-2, -2)));
        // Even a square tile's ring has corners of radius 3.
        QVERIFY(outerStrokePath(box, 0).contains(QPointF(-2, -2)));
        QVERIFY(!outerStrokePath(box, 0).contains(QPointF(-2.8, -2.8)));
    }

    void dashing_data() {
        QTest::addColumn<QList<qreal>>("contours");  // lengths of separate straight contours
        QTest::addColumn<int>("dashes");
        QTest::addColumn<qreal>("inked");
        QTest::newRow("shorter than a dash: the whole path") << QList<qreal>{5} << 1 << qreal(5);
        QTest::newRow("exactly a dash") << QList<qreal>{8} << 1 << qreal(8);
        QTest::newRow("dash and a gap") << QList<qreal>{13} << 1 << qreal(8);
        QTest::newRow("second dash cut at the end") << QList<qreal>{30} << 3 << qreal(20);
        QTest::newRow("pattern restarts per contour") << QList<qreal>{10, 10} << 2 << qreal(16);
    }
    void dashing() {
        QFETCH(QList<qreal>, contours);
        QFETCH(int, dashes);
        QFETCH(qreal, inked);
        QPainterPath path;
        qreal y = 0;
        for (qreal length : contours) {
            path.moveTo(0, y);
            path.lineTo(length, y);
            y += 10;
        }
        const QPainterPath dashed = dashPath(path);
        QCOMPARE(dashed.toSubpathPolygons().size(), dashes);
        QVERIFY(std::abs(dashed.length() - inked) < 1e-6);
        // Every dash starts at the contour's start or 13 further along.
        for (const QPolygonF& dash : dashed.toSubpathPolygons()) {
            const qreal start = dash.first().x();
            QVERIFY2(std::fmod(start, 13) < 1e-6, qPrintable(QString::number(start)));
        }
    }

    void dashedBorderAlternatesAndStaysInside() {
        QImage image = blank({140, 100});
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF box(20, 20, 100, 60);
        paintDashedBorder(painter, box, QColor::fromRgba(ink), 2, 16);
        painter.end();

        // Nothing outside the box.
        for (int x = 0; x < image.width(); ++x) {
            QVERIFY(isPaper(image, x, 19));
            QVERIFY(isPaper(image, x, 80));
        }
        // Along the straight top edge (row 20, between the corners) about 8 of every 13 pixels are inked.
        int inked = 0;
        int runs = 0;
        bool previous = false;
        for (int x = 40; x < 100; ++x) {
            const bool on = image.pixel(x, 20) != paper;
            inked += on ? 1 : 0;
            if (on && !previous) ++runs;
            previous = on;
        }
        QVERIFY2(inked >= 32 && inked <= 42, qPrintable(QString::number(inked)));
        QVERIFY(runs >= 4 && runs <= 6);
    }

    void dashedOvalBorderAlternates() {
        QImage image = blank({140, 100});
        QPainter painter(&image);
        const QRectF box(20, 20, 100, 60);
        paintDashedOvalBorder(painter, box, QColor::fromRgba(ink), 4);
        painter.end();
        QVERIFY(isPaper(image, 70, 19));
        // Along the flat top the stroke rows alternate between ink and gaps.
        int inked = 0;
        for (int x = 55; x < 85; ++x) inked += isPaper(image, x, 21) ? 0 : 1;
        QVERIFY2(inked > 8 && inked < 26, qPrintable(QString::number(inked)));
    }

    void folderGeometry_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<qreal>>("expected");  // tab width, tab height, flap inset, flap top, radius
        QTest::newRow("tovaka") << QSizeF(100, 80) << int(TileStyle::tovaka) << QList<qreal>{42, 8.6, 8, 15, 16};
        QTest::newRow("simple") << QSizeF(200, 100) << int(TileStyle::simple) << QList<qreal>{84, 10, 16, 18, 4};
    }
    void folderGeometry() {
        QFETCH(QSizeF, size);
        QFETCH(int, style);
        QFETCH(QList<qreal>, expected);
        const FolderGeometry g = FolderGeometry::forBox(size, TileStyle(style));
        QCOMPARE(g.tabWidth, expected[0]);
        QVERIFY(qFuzzyCompare(g.tabHeight, expected[1]));
        QCOMPARE(g.flapInset, expected[2]);
        QVERIFY(qFuzzyCompare(g.flapTop, expected[3]));
        QCOMPARE(g.radius, expected[4]);
    }

    void folderOutlines() {
        const QRectF box(10, 20, 100, 80);
        const FolderGeometry g = FolderGeometry::forBox(box.size(), TileStyle::tovaka);
        const QPainterPath back = folderBackPath(box, g);
        const QPainterPath flap = folderFlapPath(box, g);
        QCOMPARE(back.boundingRect(), box);
        QCOMPARE(flap.boundingRect(), QRectF(10, 20 + 15, 100, 65));
        // The tab: filled above the tab height left of the tab width, empty to its right.
        QVERIFY(back.contains(QPointF(10 + 20, 20 + 1)));
        QVERIFY(!back.contains(QPointF(10 + 60, 20 + 4)));
        // Its inner corner at (tw, th) is sharp, the outer corners round.
        QVERIFY(back.contains(QPointF(10 + 41.5, 20 + 8.4)));
        QVERIFY(!back.contains(QPointF(10 + 0.5, 20 + 0.5)));
        QVERIFY(!back.contains(QPointF(10 + 99.5, 20 + 79.5)));
        // Tab top corner of radius 11.2 at the tab's end.
        QVERIFY(!back.contains(QPointF(10 + 41.5, 20 + 0.5)));
        // The flap's left side slants from (fx, fy + r') down to (0, H − r').
        QVERIFY(!flap.contains(QPointF(10 + 4, 20 + 30)));
        QVERIFY(flap.contains(QPointF(10 + 9, 20 + 30)));
        QVERIFY(flap.contains(QPointF(10 + 1, 20 + 66)));
    }

    void folderOutlineOfWidthZeroDrawsNothing() {
        QImage image = blank({120, 100});
        const QImage before = image;
        QPainter painter(&image);
        const QRectF box(10, 10, 100, 80);
        paintFolderShape(painter, box, FolderGeometry::forBox(box.size(), TileStyle::tovaka),
                         {.fillColors = {Qt::red}, .outlineColor = Qt::black, .outlineWidth = 0, .outlineOnly = true});
        painter.end();
        QCOMPARE(image, before);
    }

    void folderOutlineOnlyStrokesJustTheOutlines() {
        QImage image = blank({120, 100});
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF box(10, 10, 100, 80);
        paintFolderShape(
            painter, box, FolderGeometry::forBox(box.size(), TileStyle::tovaka),
            {.fillColors = {Qt::red}, .outlineColor = QColor::fromRgba(ink), .outlineWidth = 2, .outlineOnly = true});
        painter.end();
        // The right edge is stroked, the inside is not filled.
        QVERIFY(isInk(image, 109, 60));
        QVERIFY(isPaper(image, 60, 60));
        // The flap's top edge at fy = 15 is a line across the body.
        QVERIFY(isInk(image, 60, 10 + 15));
    }

    void folderFill_data() {
        QTest::addColumn<bool>("flat");
        QTest::newRow("flat") << true;
        QTest::newRow("shaded") << false;
    }
    void folderFill() {
        QFETCH(bool, flat);
        const QColor top(0xFF, 0xCC, 0x00);
        const QColor bottom(0x80, 0x40, 0x00);
        QImage image = blank({120, 110});
        QPainter painter(&image);
        const QRectF box(10, 10, 100, 80);
        paintFolderShape(painter, box, FolderGeometry::forBox(box.size(), TileStyle::tovaka),
                         {.fillColors = {top, bottom}, .flat = flat});
        painter.end();

        // The back, visible above the flap, starts at the first fill colour at its top.
        QVERIFY(std::abs(qRed(image.pixel(30, 10)) - top.red()) <= 2);
        QVERIFY(std::abs(qGreen(image.pixel(30, 10)) - top.green()) <= 2);
        // The flap is c throughout when flat; else from lerp(white, c, 0.82) at its top to 0.92 at its bottom.
        const QColor flapTop = flat ? top : TileStyleSpec::lerp(Qt::white, top, 0.82);
        const QColor flapBottom = flat ? top : TileStyleSpec::lerp(Qt::white, top, 0.92);
        const auto near = [](QRgb a, const QColor& b) {
            return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 &&
                   std::abs(qBlue(a) - b.blue()) <= 2;
        };
        QVERIFY2(near(image.pixel(60, 10 + 16), flapTop), qPrintable(QColor(image.pixel(60, 26)).name()));
        QVERIFY2(near(image.pixel(60, 10 + 79), flapBottom), qPrintable(QColor(image.pixel(60, 89)).name()));
        // The shadow shows just below the box unless flat.
        QCOMPARE(image.pixel(60, 90) == paper, flat);
        QCOMPARE(image.pixel(60, 93), paper);
    }

    void folderDashedBorderCoversBothOutlines() {
        QImage image = blank({120, 100});
        QPainter painter(&image);
        const QRectF box(10, 10, 100, 80);
        paintFolderDashedBorder(painter, box, FolderGeometry::forBox(box.size(), TileStyle::tovaka),
                                QColor::fromRgba(ink), 2);
        painter.end();
        int flapRow = 0;
        int gaps = 0;
        for (int x = 30; x < 90; ++x) {
            const bool on = !isPaper(image, x, 10 + 15);
            flapRow += on ? 1 : 0;
            gaps += on ? 0 : 1;
        }
        QVERIFY(flapRow > 20);
        QVERIFY(gaps > 10);
        QVERIFY(isPaper(image, 60, 60));
    }
};

QTEST_MAIN(TestTilePainters)
#include "test_tile_painters.moc"
