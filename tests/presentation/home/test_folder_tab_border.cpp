/*
 * Tests FolderTabBorder, the outline of a folder card with a tab on its start side. It checks the
 * path's shape in both layout directions, square bottom corners when the bottom radius is 0, a
 * one-pixel line painted for a closed card and nothing for an open one, and scaling. paintBorder
 * draws onto a transparent 200 × 100 image so that pixels can be compared.
 */
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "presentation/home/folder_tab_border.h"

namespace tovaka {

namespace {

const QColor kLine = QColor::fromRgb(200, 40, 40);

// Paints into a premultiplied image and converts it to plain ARGB32, so that pixelColor and the
// comparison with an empty image see unpremultiplied values.
QImage paintBorder(const FolderTabBorder& border, Qt::LayoutDirection direction) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    border.paint(painter, QRectF(image.rect()), direction);
    // Painting must be ended before the image is converted.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestFolderTabBorder : public QObject {
    Q_OBJECT

private slots:
    // A 200 × 100 outline with radius 16, tab height 10 and the tab ending at 0.4 of the width: the tab stands on
    // the start side, the left in a left-to-right layout and the right in a right-to-left one.
    void theTabStandsOnTheStartSide_data() {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        for (const bool rtl : {false, true}) {
            // Mirrors x across the 200-pixel width for right to left, so one set of rows covers
            // both directions.
            const auto at = [rtl](qreal x, qreal y) { return QPointF(rtl ? 200 - x : x, y); };
            const char* side = rtl ? "right to left" : "left to right";
            // The tab spans x 0 to 80 (0.4 × 200) and y 0 to 10, so (40, 2) lies on it.
            QTest::addRow("%s: on the tab", side) << rtl << at(40, 2) << true;
            // (120, 5) is past the tab's end and above the body, whose top is at y 10.
            QTest::addRow("%s: above the body, past the tab", side) << rtl << at(120, 5) << false;
            QTest::addRow("%s: the body below the tab's height", side) << rtl << at(120, 15) << true;
            // A radius of 16 cuts off the point (1, 1) at the outer corner.
            QTest::addRow("%s: the tab's outer corner is rounded", side) << rtl << at(1, 1) << false;
            QTest::addRow("%s: the bottom corner is rounded", side) << rtl << at(1, 99) << false;
        }
    }
    void theTabStandsOnTheStartSide() {
        QFETCH(bool, rtl);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        const QPainterPath path =
            FolderTabBorder::path(QRectF(0, 0, 200, 100), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(path.contains(point), inside);
    }

    void squareBottomCornersJoinTheBandBelow() {
        // Radius 16, tab height 10 and tab factor 0.4, with 0 as the last argument so the bottom
        // corners are square.
        const QPainterPath open = FolderTabBorder::path(QRectF(0, 0, 200, 100), Qt::LeftToRight, 16, 10, 0.4, 0.0);
        QVERIFY(open.contains(QPointF(0.5, 99.5)));
        QVERIFY(open.contains(QPointF(199.5, 99.5)));
        QVERIFY(!open.contains(QPointF(0.5, 0.5)));  // the top corners stay rounded
    }

    // The closed card's outline is one pixel in the folder colour along the edge; the open card has none.
    void theFolderCardsOutline() {
        const QImage closed = paintBorder(FolderTabBorder::forFolderCard(false, kLine), Qt::LeftToRight);
        // The pixel at x 0 is in the line colour and the one at x 1 is transparent, so the line is
        // exactly one pixel wide.
        QCOMPARE(closed.pixelColor(0, 50).rgb(), kLine.rgb());
        QCOMPARE(closed.pixelColor(1, 50).alpha(), 0);
        QCOMPARE(closed.pixelColor(199, 50).rgb(), kLine.rgb());
        QCOMPARE(closed.pixelColor(100, 99).rgb(), kLine.rgb());
        const QImage open = paintBorder(FolderTabBorder::forFolderCard(true, kLine), Qt::LeftToRight);
        QImage empty(open.size(), QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        // An open card paints nothing at all.
        QCOMPARE(open, empty);
    }

    void scaling() {
        FolderTabBorder border = FolderTabBorder::forFolderCard(false, kLine);
        border.tabWidthFactor = 0.25;
        // Radius, tab height and side width double (16, 10 and 1 become 32, 20 and 2). The checks
        // expect a tab factor of 0.4 and no bottom radius on the copy.
        const FolderTabBorder twice = border.scaled(2);
        QCOMPARE(twice.radius, 32.0);
        QCOMPARE(twice.tabHeight, 20.0);
        QCOMPARE(twice.side.width, 2.0);
        QCOMPARE(twice.tabWidthFactor, 0.4);
        QCOMPARE(twice.bottomRadius, std::nullopt);
        // A one-pixel side on the left, right and bottom, plus the tab height of 10 and the side
        // on top: 10 + 1 = 11.
        QCOMPARE(border.dimensions(), QMarginsF(1, 11, 1, 1));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestFolderTabBorder)
#include "test_folder_tab_border.moc"
