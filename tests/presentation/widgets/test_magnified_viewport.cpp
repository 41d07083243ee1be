/*
 * Tests MagnifiedViewport, which shows a content widget at its full size inside a smaller window
 * and pans it by dragging. It also tests EdgeFade, the gradient strip that marks each edge where
 * more content lies. A helper builds a 300 x 500 viewport over content of a given size, and
 * another pans it with a touch drag. The Visible record, together with its QTest::toString, lets
 * all four fades be compared and printed as one value. The largest offset is the content size
 * minus the window size, so 800 x 900 content gives 500 x 400. Each scroll offset is checked
 * alongside the child's position, which is the offset negated.
 */
#include <QPushButton>
#include <QtTest>

#include "presentation/widgets/magnified_viewport.h"
#include "support/window_input.h"

using namespace tovaka;
using Fade = EdgeFadeDirection;

Q_DECLARE_METATYPE(tovaka::EdgeFadeDirection)
Q_DECLARE_METATYPE(Qt::LayoutDirection)

namespace {

// One flag per edge fade. The defaulted operator== compares all four, so QCOMPARE can check them
// together.
struct Visible {
    bool left, right, up, down;
    friend bool operator==(const Visible&, const Visible&) = default;
};

Visible fadesOf(const MagnifiedViewport& viewport) {
    return {viewport.fade(Fade::left)->isFadeVisible(), viewport.fade(Fade::right)->isFadeVisible(),
            viewport.fade(Fade::up)->isFadeVisible(), viewport.fade(Fade::down)->isFadeVisible()};
}

// QTest frees a toString result with delete[], so the text is copied with qstrdup instead of
// returning a pointer into a temporary.
char* describe(const Visible& v) {
    return qstrdup(QStringLiteral("left %1 right %2 up %3 down %4")
                       .arg(v.left)
                       .arg(v.right)
                       .arg(v.up)
                       .arg(v.down)
                       .toLatin1()
                       .constData());
}

// A viewport of 300 x 500 over content of the given size, shown in the given direction.
std::unique_ptr<MagnifiedViewport> viewport(QSize content, Qt::LayoutDirection direction = Qt::LeftToRight,
                                            QWidget** child = nullptr) {
    auto* inner = new QWidget;
    inner->resize(content);
    // The viewport receives the inner widget, so the caller can only reach it through this
    // out-parameter.
    if (child) *child = inner;
    auto view = std::make_unique<MagnifiedViewport>(inner, Qt::white, content);
    view->setLayoutDirection(direction);
    view->resize(300, 500);
    view->show();
    return view;
}

// A finger put down in the middle of the viewport's window, moved by `delta` and lifted.
void pan(MagnifiedViewport& view, QPoint delta) {
    // The finger presses, moves once and lifts with no pause in between, so each pan is a single
    // straight drag.
    test::TouchFinger finger(view);
    const QPoint from = view.rect().center();
    finger.press(from);
    finger.move(from + delta);
    finger.release(from + delta);
}

// Compares red, green and blue within a tolerance per channel; alpha is ignored.
bool near(QColor a, QColor b, int tolerance = 8) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

namespace QTest {
template <>
char* toString(const Visible& v) {
    return describe(v);
}
}  // namespace QTest

class TestMagnifiedViewport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAtTheContentStart_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<Visible>("fades");
        // 800 x 900 content is larger than the 300 x 500 window in both directions, so a
        // left-to-right start at 0,0 shows the right and bottom fades.
        QTest::newRow("left to right: top left")
            << Qt::LeftToRight << QPoint(0, 0) << Visible{false, true, false, true};
        // A right-to-left start sits at the far end horizontally: 800 - 300 = 500.
        QTest::newRow("right to left: top right")
            << Qt::RightToLeft << QPoint(500, 0) << Visible{true, false, false, true};
    }
    void opensAtTheContentStart() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QPoint, offset);
        QFETCH(Visible, fades);
        QWidget* child = nullptr;
        auto view = viewport(QSize(800, 900), direction, &child);
        QVERIFY(view->isInitialized());
        QCOMPARE(view->scrollOffset(), offset);
        QCOMPARE(child->pos(), -offset);
        QCOMPARE(child->size(), QSize(800, 900));  // not squeezed into the window
        QCOMPARE(fadesOf(*view), fades);
    }

    void panningStopsAtTheContentEdges_data() {
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<Visible>("fades");
        // The content follows the finger: dragging left and up reveals the right and the bottom.
        QTest::newRow("a little") << QPoint(-100, -50) << QPoint(100, 50) << Visible{true, true, true, true};
        // The drag is clamped to the largest offset, 500,400, so the right and bottom fades go
        // away.
        QTest::newRow("far right and down")
            << QPoint(-5000, -5000) << QPoint(500, 400) << Visible{true, false, true, false};
        QTest::newRow("back beyond the start")
            << QPoint(5000, 5000) << QPoint(0, 0) << Visible{false, true, false, true};
        // Being one pixel short of the end already counts as the end and hides those fades; the
        // row below shows that three pixels short does not.
        QTest::newRow("one pixel from the end")
            << QPoint(-499, -399) << QPoint(499, 399) << Visible{true, false, true, false};
        QTest::newRow("two pixels from the end")
            << QPoint(-497, -397) << QPoint(497, 397) << Visible{true, true, true, true};
    }
    void panningStopsAtTheContentEdges() {
        QFETCH(QPoint, drag);
        QFETCH(QPoint, offset);
        QFETCH(Visible, fades);
        auto view = viewport(QSize(800, 900));
        QCOMPARE(view->maximumOffset(), QPoint(500, 400));
        pan(*view, drag);
        QCOMPARE(view->scrollOffset(), offset);
        QCOMPARE(view->child()->pos(), -offset);
        QCOMPARE(fadesOf(*view), fades);
    }

    void rightToLeftPannedToTheLeftEnd() {
        // A content height of 500 equals the window height, so no vertical fades appear. The
        // right-to-left start at x = 500 shows only the left fade.
        auto view = viewport(QSize(800, 500), Qt::RightToLeft);
        QCOMPARE(fadesOf(*view), (Visible{true, false, false, false}));
        // Dragging right moves the offset toward 0, and it is clamped there.
        pan(*view, QPoint(1000, 0));
        QCOMPARE(view->scrollOffset(), QPoint(0, 0));
        QCOMPARE(fadesOf(*view), (Visible{false, true, false, false}));
    }

    void contentThatFitsShowsNoFade() {
        // Content the same size as the window has a largest offset of 0,0, so panning has no
        // effect.
        auto view = viewport(QSize(300, 500));
        QCOMPARE(view->maximumOffset(), QPoint(0, 0));
        pan(*view, QPoint(-50, -50));
        QCOMPARE(view->scrollOffset(), QPoint(0, 0));
        QCOMPARE(fadesOf(*view), (Visible{false, false, false, false}));
    }

    void aNewContentSizeReturnsToTheStartAndAResizeDoesNot() {
        auto view = viewport(QSize(800, 900), Qt::RightToLeft);
        // The right-to-left start is 500,0. A drag of 200,-100 gives 500 - 200 = 300 and 0 + 100 =
        // 100.
        pan(*view, QPoint(200, -100));
        QCOMPARE(view->scrollOffset(), QPoint(300, 100));

        // Resizing the window and switching layout direction both keep the current offset.
        view->resize(400, 500);
        QCOMPARE(view->scrollOffset(), QPoint(300, 100));
        view->setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(view->scrollOffset(), QPoint(300, 100));
        view->setLayoutDirection(Qt::RightToLeft);

        // A new content size jumps back to the start. In right-to-left, with the window now 400
        // wide, that is 1000 - 400 = 600.
        view->setContentSize(QSize(1000, 900));
        QCOMPARE(view->scrollOffset(), QPoint(600, 0));
        QCOMPARE(view->child()->size(), QSize(1000, 900));
        // A smaller window clamps the position to the new limits.
        pan(*view, QPoint(-1000, 0));
        view->resize(300, 900);
        QCOMPARE(view->scrollOffset(), QPoint(600, 0));
        view->resize(900, 900);
        QCOMPARE(view->scrollOffset(), QPoint(100, 0));
    }

    void draggingOnTheContentPansAndATapStillClicks_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("finger") << true;
        QTest::newRow("mouse") << false;
    }
    void draggingOnTheContentPansAndATapStillClicks() {
        QFETCH(bool, touch);
        auto* content = new QWidget;
        content->resize(800, 900);
        auto* button = new QPushButton(QStringLiteral("tile"), content);
        button->setGeometry(0, 0, 200, 200);
        MagnifiedViewport view(content, Qt::white, QSize(800, 900));
        view.resize(300, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicks(button, &QPushButton::clicked);
        // Positions in the viewport's window.
        test::Pointer pointer(view, touch);

        // A press and release with no movement reaches the button as an ordinary click and does
        // not pan.
        pointer.click(QPoint(100, 100));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(view.scrollOffset(), QPoint(0, 0));

        pointer.press(QPoint(150, 150));
        pointer.move(QPoint(120, 140));
        // Pressing at 150,150 and moving to 120,140 gives an offset of 30,10.
        QCOMPARE(view.scrollOffset(), QPoint(30, 10));
        // 130 left and 60 up of the press.
        pointer.move(QPoint(20, 90));
        pointer.release(QPoint(20, 90));
        QCOMPARE(view.scrollOffset(), QPoint(130, 60));
        // A drag that started on the button does not count as a click, and the button is not left
        // pressed.
        QCOMPARE(clicks.size(), 1);
        QVERIFY(!button->isDown());

        // A widget the content adds later pans too.
        auto* late = new QPushButton(QStringLiteral("late"), content);
        late->setGeometry(300, 300, 100, 100);
        late->show();
        const QPoint onLate = test::inWindowOf(*late, QPointF(50, 50));
        QCOMPARE(view.childAt(onLate), late);
        pointer.press(onLate);
        pointer.move(onLate + QPoint(-20, -30));
        pointer.release(onLate + QPoint(-20, -30));
        // The offset of 130,60 plus this drag of 20,30 gives 150,90.
        QCOMPARE(view.scrollOffset(), QPoint(150, 90));
    }

    void edgeFadePixels_data() {
        QTest::addColumn<Fade>("direction");
        QTest::addColumn<QPoint>("edge");
        QTest::addColumn<QPoint>("inner");
        QTest::addColumn<QRect>("strip");
        // On a 200 x 100 parent, each strip is 28 px deep from its edge and spans the whole other
        // side.
        QTest::newRow("left") << Fade::left << QPoint(0, 50) << QPoint(27, 50) << QRect(0, 0, 28, 100);
        QTest::newRow("right") << Fade::right << QPoint(199, 50) << QPoint(172, 50) << QRect(172, 0, 28, 100);
        QTest::newRow("up") << Fade::up << QPoint(100, 0) << QPoint(100, 27) << QRect(0, 0, 200, 28);
        QTest::newRow("down") << Fade::down << QPoint(100, 99) << QPoint(100, 72) << QRect(0, 72, 200, 28);
    }
    void edgeFadePixels() {
        QFETCH(Fade, direction);
        QFETCH(QPoint, edge);
        QFETCH(QPoint, inner);
        QFETCH(QRect, strip);
        QWidget parent;
        parent.resize(200, 100);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        parent.setPalette(palette);
        EdgeFade fade(direction, Qt::red, &parent);
        QCOMPARE(fade.geometry(), strip);
        // The strip ignores the mouse, so taps pass through it to the content underneath.
        QVERIFY(fade.testAttribute(Qt::WA_TransparentForMouseEvents));

        // With false as the second argument, the fade is drawn fully at once, so the grab straight
        // after already sees it.
        fade.setFadeVisible(true, false);
        QImage image = parent.grab().toImage();
        // The colour at the edge, fading to nothing at the inner side (one pixel of the 28 in from either end).
        QVERIFY(near(image.pixelColor(edge), Qt::red, 16));
        QVERIFY(near(image.pixelColor(inner), Qt::white, 16));
        // Halfway in, half of the colour.
        const QPoint middle = (edge + inner) / 2;
        const QColor half = image.pixelColor(middle);
        // Halfway through, red stays close to 255 while green, mixed with the white behind, falls
        // around the middle of its range.
        QVERIFY2(half.red() > 240 && half.green() > 100 && half.green() < 155, qPrintable(half.name()));
        // Outside the strip nothing is drawn.
        QVERIFY(near(image.pixelColor(100, 50), Qt::white, 0));

        fade.setFadeVisible(false, false);
        image = parent.grab().toImage();
        QVERIFY(near(image.pixelColor(edge), Qt::white, 0));

        // Follows the parent's size.
        parent.resize(240, 140);
        // The strip is repositioned when the parent is resized, matching stripRect for the new
        // size.
        QCOMPARE(fade.geometry(), EdgeFade::stripRect(direction, QSize(240, 140)));
    }

    void edgeFadeChangesOpacityGradually() {
        QWidget parent;
        parent.resize(200, 100);
        EdgeFade fade(Fade::left, Qt::red, &parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(fade.opacity(), 0.0);
        // With a single argument the change is animated: isFadeVisible is true at once while the
        // opacity is still rising toward 1.
        fade.setFadeVisible(true);
        QVERIFY(fade.isFadeVisible());
        QVERIFY(fade.opacity() < 1.0);
        QTRY_COMPARE(fade.opacity(), 1.0);
        fade.setFadeVisible(false);
        QTRY_COMPARE(fade.opacity(), 0.0);
    }
};

QTEST_MAIN(TestMagnifiedViewport)
#include "test_magnified_viewport.moc"
