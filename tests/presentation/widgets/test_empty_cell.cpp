/*
 * Tests EmptyCell, a tappable placeholder that draws a translucent fill, a frame and a plus sign
 * in a contrast colour chosen from the board colour behind it. contrastColorFor and styleFor are
 * checked as pure functions. paints renders the cell over an image filled with the board colour
 * and compares pixels with alpha-blended expectations for the idle, hovered and pressed states.
 * The other tests drive taps through the mouse, test::Finger, the keyboard and the accessibility
 * press action. They check that a press released outside or cancelled by leaving produces no tap.
 */
#include <QAccessible>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QtTest>

#include "presentation/widgets/empty_cell.h"
#include "support/window_input.h"

using namespace tovaka;

namespace {

// The cell drawn over a board of the given colour.
QImage renderOn(EmptyCell& cell, const QColor& board) {
    // The image is filled with the board colour first so the cell's translucent parts blend over
    // it as they would on screen.
    QImage image(cell.size(), QImage::Format_ARGB32);
    image.fill(board);
    // Only DrawChildren is passed, without DrawWindowBackground, so the widget's background does
    // not paint over the board.
    cell.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour `over` at `alpha` of 255 composited on `under`, one channel.
int blend(int over, int under, int alpha) { return qRound(under + (over - under) * alpha / 255.0); }

// The fill over the board, and the plus (iconAlpha > 0) over the fill.
void verifyPixel(const QImage& image, QPoint at, QRgb contrast, QRgb board, int fillAlpha, int iconAlpha = 0) {
    const QRgb got = image.pixel(at);
    // The fill is blended over the board first, then the icon over that result. For contrast 255,
    // board 0 and alphas 17 and 70: the fill gives 17, then 17 + 238 * 70 / 255 = 82.3 rounds to
    // 82.
    const auto expected = [&](int (*channel)(QRgb)) {
        return blend(channel(contrast), blend(channel(contrast), channel(board), fillAlpha), iconAlpha);
    };
    // Two levels per channel allow for antialiasing and rounding.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    QVERIFY2(
        near(qRed(got), expected(qRed)) && near(qGreen(got), expected(qGreen)) && near(qBlue(got), expected(qBlue)),
        qPrintable(QStringLiteral("pixel %1 at alphas %2, %3").arg(QColor(got).name()).arg(fillAlpha).arg(iconAlpha)));
}

void enter(EmptyCell& cell) {
    // Sending the enter event directly sets hover without a real pointer.
    QEnterEvent event(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&cell, &event);
}

}  // namespace

class TestEmptyCell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contrast_data() {
        QTest::addColumn<QColor>("board");
        QTest::addColumn<uint>("contrast");
        // The rows pin the threshold: grey 0xAA gets the same colour as white, 0xA9 gets white
        // like black. Pure green and pure blue fall on opposite sides, so the channels are not
        // weighted equally.
        QTest::newRow("white") << QColor(Qt::white) << 0xFF2D3436u;
        QTest::newRow("black") << QColor(Qt::black) << 0xFFFFFFFFu;
        QTest::newRow("grey at luminance 0.40") << QColor(0xAA, 0xAA, 0xAA) << 0xFF2D3436u;
        QTest::newRow("grey just below 0.4") << QColor(0xA9, 0xA9, 0xA9) << 0xFFFFFFFFu;
        QTest::newRow("pure green is light") << QColor(0, 255, 0) << 0xFF2D3436u;
        QTest::newRow("pure blue is dark") << QColor(0, 0, 255) << 0xFFFFFFFFu;
    }
    void contrast() {
        QFETCH(QColor, board);
        QFETCH(uint, contrast);
        QCOMPARE(EmptyCell::contrastColorFor(board).rgba(), contrast);
    }

    void stateStyles() {
        // In these calls the first argument is hover and the second press.
        const auto idle = EmptyCell::styleFor(false, false);
        const auto hovered = EmptyCell::styleFor(true, false);
        const auto pressed = EmptyCell::styleFor(false, true);
        const auto both = EmptyCell::styleFor(true, true);
        // Alphas rise from idle through hover to press, and press wins for alphas when both are
        // set.
        QCOMPARE((QList<int>{idle.fillAlpha, idle.frameAlpha, idle.iconAlpha}), (QList<int>{17, 28, 70}));
        QCOMPARE((QList<int>{hovered.fillAlpha, hovered.frameAlpha, hovered.iconAlpha}), (QList<int>{22, 38, 85}));
        QCOMPARE((QList<int>{pressed.fillAlpha, pressed.frameAlpha, pressed.iconAlpha}), (QList<int>{30, 50, 110}));
        QCOMPARE(both.fillAlpha, 30);
        QCOMPARE(both.frameWidth, 1.5);  // sizes follow the hover, also while pressed
        QCOMPARE(both.iconSize, 38.0);
        QCOMPARE(pressed.frameWidth, 1.0);
        QCOMPARE(pressed.iconSize, 34.0);
        QCOMPARE(idle.frameWidth, 1.0);
        QCOMPARE(idle.iconSize, 34.0);
        QCOMPARE(hovered.frameWidth, 1.5);
        QCOMPARE(hovered.iconSize, 38.0);
    }

    void paints_data() {
        QTest::addColumn<uint>("board");
        QTest::addColumn<uint>("contrast");
        QTest::newRow("white board") << 0xFFFFFFFFu << 0xFF2D3436u;
        QTest::newRow("black board") << 0xFF000000u << 0xFFFFFFFFu;
    }
    void paints() {
        QFETCH(uint, board);
        QFETCH(uint, contrast);
        // The cell is built with the board colour so its contrast colour is chosen from it.
        EmptyCell cell(QColor::fromRgba(board));
        cell.setAnimationsEnabled(false);
        cell.resize(100, 100);

        QImage image = renderOn(cell, QColor::fromRgba(board));
        verifyPixel(image, {20, 20}, contrast, board, 17);      // fill
        // The centre, where both arms cross, must show the single icon alpha; a plus drawn as two
        // overlapping strokes would show a stronger colour there.
        verifyPixel(image, {50, 50}, contrast, board, 17, 70);  // plus centre, drawn once
        verifyPixel(image, {50, 44}, contrast, board, 17, 70);  // plus arm
        // The frame is stronger than the fill.
        const int frameDistance = std::abs(qRed(image.pixel(50, 0)) - qRed(board));
        QVERIFY(frameDistance > std::abs(qRed(image.pixel(20, 20)) - qRed(board)));
        // Rounded corner: the very corner shows the board.
        QCOMPARE(image.pixel(0, 0), QRgb(board));

        enter(cell);
        QVERIFY(cell.isHovered());
        image = renderOn(cell, QColor::fromRgba(board));
        verifyPixel(image, {20, 20}, contrast, board, 22);
        verifyPixel(image, {50, 50}, contrast, board, 22, 85);

        test::Finger pointer(cell);
        pointer.press(QPoint(50, 50));
        QVERIFY(cell.isPressed());
        // Animations are off, so the scale jumps to pressedScale on the press.
        QCOMPARE(cell.currentScale(), EmptyCell::pressedScale);
        image = renderOn(cell, QColor::fromRgba(board));
        verifyPixel(image, {20, 20}, contrast, board, 30);
        verifyPixel(image, {50, 50}, contrast, board, 30, 110);
        // Shrunk to 0.93: 3.5 px of board show along each edge.
        QCOMPARE(image.pixel(50, 2), QRgb(board));
        pointer.release(QPoint(50, 50));
        QCOMPARE(cell.currentScale(), 1.0);
    }

    void tap() {
        EmptyCell cell;
        cell.setAnimationsEnabled(false);
        cell.resize(100, 100);
        int taps = 0;
        cell.setOnTap([&taps] { ++taps; });
        QSignalSpy tapped(&cell, &EmptyCell::tapped);
        // A click inside calls the callback and emits tapped, once each.
        QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(taps, 1);
        QCOMPARE(tapped.count(), 1);
        QVERIFY(!cell.isPressed());

        // Released outside: cancelled.
        test::Finger pointer(cell);
        pointer.press(QPoint(30, 30));
        // (300, 30) lies outside the 100 x 100 cell, so releasing there cancels the tap.
        pointer.release(QPoint(300, 30));
        QCOMPARE(taps, 1);
        QVERIFY(!cell.isPressed());
        QCOMPARE(cell.currentScale(), 1.0);

        // Leaving clears the press without a tap, also when the pointer comes back before the release.
        enter(cell);
        pointer.press(QPoint(30, 30));
        QVERIFY(cell.isPressed());
        // Gliding out clears hover, press and scale. Gliding back and releasing inside still gives
        // no tap, because the press was already dropped.
        pointer.glide(QPoint(30, 30), QPoint(300, 30));
        QVERIFY(!cell.isHovered());
        QVERIFY(!cell.isPressed());
        QCOMPARE(cell.currentScale(), 1.0);
        pointer.glide(QPoint(300, 30), QPoint(30, 30));
        pointer.release(QPoint(30, 30));
        QCOMPARE(taps, 1);

        // Other buttons do nothing.
        QTest::mouseClick(&cell, Qt::RightButton, {}, QPoint(30, 30));
        QCOMPARE(taps, 1);
        QCOMPARE(tapped.count(), 1);
    }

    void tapWithoutActionStillAnimates() {
        EmptyCell cell;
        cell.resize(100, 100);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        QSignalSpy tapped(&cell, &EmptyCell::tapped);
        test::Finger pointer(cell);
        pointer.press(QPoint(30, 30));
        // Animations are on here, so the scale reaches pressedScale only over time, hence the QTRY
        // waits.
        QTRY_COMPARE(cell.currentScale(), EmptyCell::pressedScale);
        pointer.release(QPoint(30, 30));
        QTRY_COMPARE(cell.currentScale(), 1.0);
        // No onTap is set, yet the tapped signal still fires.
        QCOMPARE(tapped.count(), 1);
    }

    void keyboardAndAccessibility() {
        EmptyCell cell;
        cell.setAccessibleName(QStringLiteral("Add tile"));
        int taps = 0;
        cell.setOnTap([&taps] { ++taps; });
        QCOMPARE(cell.cursor().shape(), Qt::PointingHandCursor);
        // Space taps the cell without a mouse.
        QTest::keyClick(&cell, Qt::Key_Space);
        QCOMPARE(taps, 1);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&cell);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Add tile"));
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions);
        // The accessibility press action is a further route to the same tap.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps, 2);
    }
};

QTEST_MAIN(TestEmptyCell)
#include "test_empty_cell.moc"
