#include <QMouseEvent>
#include <QtTest>

#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "support/window_input.h"

using namespace tovaka;
using tovaka::test::Finger;

namespace {

// What lies under the edge control: the grid's tiles, here one surface that counts the presses it gets.
class Beneath : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

struct Window {
    Window() {
        window.resize(600, 300);
        beneath = new Beneath(&window);
        beneath->setGeometry(window.rect());
        control = new EditGridScrollControl(true, 12, nullptr, &window);
        control->setGeometry(0, 0, 92, 300);
        control->setColor(QColor(Qt::white));
        control->setOnStep([this] {
            ++steps;
            return steps < stepsUntilTheEnd;
        });
        test::inputWindow(window);
    }

    // The control as it is drawn now, over a black window.
    QImage drawn() const {
        QImage image(control->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        control->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }
    // The pill's middle, where the fade shows most.
    QRgb pill() const { return drawn().pixel(20, int(control->height() * 0.45)); }
    QPoint onControl() const { return test::inWindowOf(*control, QPointF(20, control->height() * 0.45)); }

    QWidget window;
    Beneath* beneath = nullptr;
    EditGridScrollControl* control = nullptr;
    int steps = 0;
    int stepsUntilTheEnd = 1000;
};

}  // namespace

class TestEditGridWidgets : public QObject {
    Q_OBJECT

private slots:
    // Nothing lies beyond the edge from the start: the control draws nothing and the tiles under it take the press.
    void aControlNotShownLetsThePressThrough() {
        Window w;
        QCOMPARE(w.pill(), qRgb(0, 0, 0));
        Finger finger(w.window);
        finger.click(w.onControl());
        QCOMPARE(w.beneath->presses, 1);
        QCOMPARE(w.steps, 0);
    }

    // It fades in when columns come to lie beyond its edge and out when they no longer do; it takes input from the
    // moment it is shown and none from the moment it starts to fade out.
    void itFadesInAndOut() {
        Window w;
        const QRgb hidden = w.pill();
        w.control->setShown(true);
        QVERIFY(w.control->isShown());
        QCOMPARE(w.pill(), hidden);
        QTRY_VERIFY(w.control->opacity() == 1);
        const QRgb full = w.pill();
        QVERIFY(full != hidden);
        Finger finger(w.window);
        finger.click(w.onControl());
        QCOMPARE(w.steps, 1);
        QCOMPARE(w.beneath->presses, 0);

        w.control->setShown(false);
        QCOMPARE(w.pill(), full);
        finger.click(w.onControl());
        QCOMPARE(w.steps, 1);
        QCOMPARE(w.beneath->presses, 1);
        QTRY_COMPARE(w.pill(), hidden);
        QCOMPARE(w.control->opacity(), 0.0);
    }

    void withoutAnimationsItShowsAtOnce() {
        Window w;
        w.control->setAnimationsEnabled(false);
        const QRgb hidden = w.pill();
        w.control->setShown(true);
        QCOMPARE(w.control->opacity(), 1.0);
        QVERIFY(w.pill() != hidden);
        w.control->setShown(false);
        QCOMPARE(w.pill(), hidden);
    }

    // Held: one step at once, another after the delay, then one per interval until a step moves nothing more; the
    // release ends it. The press comes through the window, as the pointer's does.
    void holdingRepeatsUntilTheEnd() {
        Window w;
        w.control->setAnimationsEnabled(false);
        w.control->setShown(true);
        w.stepsUntilTheEnd = 4;
        Finger finger(w.window);
        finger.press(w.onControl());
        QCOMPARE(w.steps, 1);
        QVERIFY(w.control->isPressed());
        QVERIFY(w.control->isRepeating());
        QTRY_COMPARE(w.steps, 4);
        QTRY_VERIFY(!w.control->isRepeating());
        QTest::qWait(2 * EditTileGrid::repeatIntervalMs);
        QCOMPARE(w.steps, 4);
        finger.release(w.onControl());
        QVERIFY(!w.control->isPressed());
    }

    // The far end reached while it is held: it stops repeating and fades out, but stays in place, so the press it
    // holds still ends on it.
    void fadingOutWhileHeldKeepsThePress() {
        Window w;
        w.control->setShown(true);
        QTRY_COMPARE(w.control->opacity(), 1.0);
        Finger finger(w.window);
        finger.press(w.onControl());
        QCOMPARE(w.steps, 1);
        w.control->setShown(false);
        QVERIFY(!w.control->isRepeating());
        QVERIFY(w.control->isVisible());
        QTest::qWait(EditTileGrid::repeatDelayMs + EditTileGrid::repeatIntervalMs);
        QCOMPARE(w.steps, 1);
        finger.release(w.onControl());
        QCOMPARE(w.beneath->presses, 0);
        QVERIFY(!w.control->isPressed());
    }
};

QTEST_MAIN(TestEditGridWidgets)
#include "test_edit_grid_widgets.moc"
