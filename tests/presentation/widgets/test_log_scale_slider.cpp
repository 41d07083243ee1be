/*
 * Tests LogScaleSlider, which places values on a slider track by the logarithm of their distance
 * from the minimum. It does this through the static maths first and then through real input.
 * positionOf, valueAt and roundToTenth are checked against fixed numbers. Slider instances are
 * then driven by a test hand, keys and the mouse wheel to check when the change callback and the
 * change-end callback fire, and that setValue moves the thumb without firing either one. The tests
 * turn a 0 to 1 track position into the inner QSlider's integer position by multiplying it by
 * kSteps.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QtTest>

#include "presentation/widgets/log_scale_slider.h"
#include "support/slider_input.h"

using namespace tovaka;

class TestLogScaleSlider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positionOfAValue_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("position");
        // Position is log(value/min)/log(max/min); here log(1/0.5)/log(2/0.5) = log 2/log 4 = 0.5,
        // so the geometric mean of the ends sits in the middle.
        QTest::newRow("geometric mean in the middle") << 1.0 << 0.5 << 2.0 << 0.5;
        QTest::newRow("min at the start") << 0.5 << 0.5 << 2.0 << 0.0;
        QTest::newRow("max at the end") << 2.0 << 0.5 << 2.0 << 1.0;
        // Values outside the range are clamped to the nearest end of the track.
        QTest::newRow("above max is limited") << 3.0 << 0.5 << 2.0 << 1.0;
        QTest::newRow("below min is limited") << 0.1 << 0.5 << 2.0 << 0.0;
        // The fourth root of 10 over the range 1 to 10 gives log10 of 10^0.25 divided by log10 of
        // 10, which is 0.25.
        QTest::newRow("quarter") << std::sqrt(std::sqrt(10.0)) << 1.0 << 10.0 << 0.25;
    }

    void positionOfAValue() {
        QFETCH(double, value);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, position);
        // The logarithm ratio is not exact in floating point, so the check uses a tolerance
        // instead of equality.
        QVERIFY(qAbs(LogScaleSlider::positionOf(value, min, max) - position) < 1e-12);
    }

    void valueAtAPosition_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::newRow("start") << 0.0 << 0.5 << 2.0 << 0.5;
        QTest::newRow("middle") << 0.5 << 0.5 << 2.0 << 1.0;
        QTest::newRow("end") << 1.0 << 0.5 << 2.0 << 2.0;
        // 0.5 × 4^0.25 = 0.5 × √2 ≈ 0.707; valueAt rounds this to one decimal, giving 0.7.
        QTest::newRow("quarter, 0.707 rounds to 0.7") << 0.25 << 0.5 << 2.0 << 0.7;
        // 0.5 × 4^0.75 ≈ 0.5 × 2.828 ≈ 1.414, which rounds to 1.4.
        QTest::newRow("three quarters, 1.414 rounds to 1.4") << 0.75 << 0.5 << 2.0 << 1.4;
        QTest::newRow("beyond the end is limited") << 1.5 << 0.5 << 2.0 << 2.0;
    }

    void valueAtAPosition() {
        QFETCH(double, position);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, value);
        QCOMPARE(LogScaleSlider::valueAt(position, min, max), value);
    }

    void roundsHalvesAwayFromZero_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // 1.25 goes up to 1.3 rather than to the even 1.2, and the negative row below goes down to
        // -0.3, so halves always move away from zero.
        QTest::newRow("1.25") << 1.25 << 1.3;
        QTest::newRow("0.25") << 0.25 << 0.3;
        QTest::newRow("-0.25") << -0.25 << -0.3;
        QTest::newRow("1.24") << 1.24 << 1.2;
        QTest::newRow("1.0") << 1.0 << 1.0;
    }

    void roundsHalvesAwayFromZero() {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(LogScaleSlider::roundToTenth(value), rounded);
    }

    void showsTheValueOnTheTrack_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("position");
        QTest::newRow("1 in the middle") << 1.0 << 0.5;
        // 3.0 lies above the maximum of 2.0, so the thumb is clamped to the end of the track.
        QTest::newRow("3 at the end") << 3.0 << 1.0;
        QTest::newRow("0.5 at the start") << 0.5 << 0.0;
    }

    void showsTheValueOnTheTrack() {
        QFETCH(double, value);
        QFETCH(double, position);
        // The callback is empty because this test only reads the position set by the constructor.
        LogScaleSlider slider(value, 0.5, 2.0, [](double) {});
        QCOMPARE(slider.position(), position);
    }

    void dragCallsOnChangedThenOnChangeEnd() {
        QList<double> changed;
        QList<double> ended;
        LogScaleSlider slider(
            1.0, 0.5, 2.0, [&](double v) { changed.append(v); }, [&](double v) { ended.append(v); });
        slider.resize(300, 40);
        test::SliderHand hand(*slider.slider());
        hand.take();
        // Three quarters of the track is 1.414, so onChanged reports it already rounded to 1.4.
        hand.moveTo(LogScaleSlider::kSteps * 3 / 4);
        hand.moveTo(LogScaleSlider::kSteps);
        QCOMPARE(changed, (QList<double>{1.4, 2.0}));
        // onChangeEnd is held back until the hand lets go, and then fires once with the final
        // value.
        QVERIFY(ended.isEmpty());
        hand.letGo();
        QCOMPARE(ended, QList<double>{2.0});
        QCOMPARE(slider.value(), 2.0);
    }

    void keyStepIsAChangeAndItsEnd() {
        QList<double> changed;
        QList<double> ended;
        LogScaleSlider slider(
            1.0, 0.5, 2.0, [&](double v) { changed.append(v); }, [&](double v) { ended.append(v); });
        slider.show();
        slider.slider()->setFocus();
        // A single key press is a complete change, so both callbacks fire once; End jumps straight
        // to the maximum, 2.0.
        QTest::keyClick(slider.slider(), Qt::Key_End);
        QCOMPARE(changed, QList<double>{2.0});
        QCOMPARE(ended, QList<double>{2.0});
    }

    // On a scrolling page the wheel passes over the slider to the page unless the slider has keyboard focus.
    void wheelGoesToThePageUnlessFocused() {
        int calls = 0;
        QWidget window;
        window.resize(300, 200);
        auto* area = new QScrollArea(&window);
        area->setGeometry(window.rect());
        auto* content = new QWidget;
        content->resize(280, 1000);
        auto* slider = new LogScaleSlider(
            1.0, 0.5, 2.0, [&](double) { ++calls; }, {}, content);
        slider->setGeometry(10, 40, 250, 40);
        area->setWidget(content);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QScrollBar* bar = area->verticalScrollBar();
        // -120 is one downward wheel notch. With the slider unfocused, the scroll area takes it
        // and scrolls, and the slider value is untouched.
        test::wheel(window, test::centreInWindow(*slider->slider()), -120);
        QVERIFY(bar->value() > 0);
        QCOMPARE(calls, 0);
        QCOMPARE(slider->value(), 1.0);

        bar->setValue(0);
        // Once the slider has tab focus, the same notch moves the slider and leaves the scroll bar
        // at 0.
        slider->slider()->setFocus(Qt::TabFocusReason);
        test::wheel(window, test::centreInWindow(*slider->slider()), -120);
        QCOMPARE(bar->value(), 0);
        QVERIFY(calls > 0);
        // The thumb has left its starting middle position of 0.5.
        QVERIFY(qAbs(slider->position() - 0.5) > 0.01);
    }

    // Near the middle of a wide range an arrow key moves the thumb less than one step of 0.1: it goes on to the
    // next value rather than falling back.
    void arrowKeysMoveOneStepOfATenth_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("value");
        QTest::newRow("right") << int(Qt::Key_Right) << 1.1;
        QTest::newRow("left") << int(Qt::Key_Left) << 0.9;
    }

    void arrowKeysMoveOneStepOfATenth() {
        QFETCH(int, key);
        QFETCH(double, value);
        QList<double> ended;
        LogScaleSlider slider(
            1.0, 0.3, 5.0, [](double) {}, [&](double v) { ended.append(v); });
        slider.show();
        slider.slider()->setFocus();
        QTest::keyClick(slider.slider(), Qt::Key(key));
        QCOMPARE(ended, QList<double>{value});
        QCOMPARE(slider.value(), value);
        // After the key press, the thumb sits on the slider step nearest to the new value's
        // position, not where the raw key step left it.
        QCOMPARE(slider.position(), std::lround(LogScaleSlider::positionOf(value, 0.3, 5.0) * LogScaleSlider::kSteps) /
                                        double(LogScaleSlider::kSteps));
    }

    void settingTheValueDoesNotCallBack() {
        int calls = 0;
        LogScaleSlider slider(
            1.0, 0.5, 2.0, [&](double) { ++calls; }, [&](double) { ++calls; });
        // setValue moves the thumb to the end (2.0 is the maximum) without firing either callback.
        slider.setValue(2.0);
        QCOMPARE(slider.position(), 1.0);
        QCOMPARE(calls, 0);
    }
};

QTEST_MAIN(TestLogScaleSlider)
#include "test_log_scale_slider.moc"
