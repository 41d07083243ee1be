/*
 * Checks the reveal timer effect in two ways. First it calls the widget's static helpers with
 * fixed inputs and compares the frames, iris slices, ring sweeps, rays, pill text and diameters
 * against tabulated values. Then it drives a shown widget with the rig's ticker. There it grabs
 * pixels to see which part of the picture is uncovered, and counts haptic requests and calls of
 * the finish callback. `ShownTimer` builds each widget the same way, at 1000 x 800 with a callback
 * that counts finishes, so the time-driven tests share one setup.
 */
#include <QtTest>
#include <cmath>
#include <numbers>

#include "effect_test_rig.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/reveal_timer_effect_widget.h"
#include "presentation/board/game_effects/round_close_button.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

constexpr double pi = std::numbers::pi;

// Absolute tolerance: two values match when they differ by at most 1e-9 unless a wider bound is
// given.
bool close(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

// A reveal timer of a 1000 x 800 window (window diameter 380), shown.
struct ShownTimer {
    explicit ShownTimer(EffectTestRig& rig) : services(rig.services()) {
        tile = BoardStoreFixture::tile(QStringLiteral("timer-tile"), QStringLiteral("b"));
        // The callback captures `this`, so a ShownTimer must stay where it was built. `finished`
        // counts how many times the effect reported its end.
        view = std::make_unique<RevealTimerEffectWidget>(services, &tile, [this] { ++finished; });
        view->resize(1000, 800);
        view->show();
    }
    GameEffectServices services;
    TileEntity tile;
    int finished = 0;
    // Declared last so it is destroyed first, while the `tile` it points at still exists.
    std::unique_ptr<RevealTimerEffectWidget> view;
};

}  // namespace

class TestRevealTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frames_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("countdown");
        QTest::addColumn<double>("reveal");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("pill");
        // During the countdown the expected values follow countdown = ms / 10000 and seconds = 10
        // - floor(ms / 1000). For example, 2500 ms gives 0.25 and 8, and 999 ms still shows 10.
        QTest::newRow("0 ms") << 0.0 << 0.0 << 0.0 << 1.0 << 10 << true;
        QTest::newRow("999 ms") << 999.0 << 0.0999 << 0.0 << 1.0 << 10 << true;
        QTest::newRow("1000 ms") << 1000.0 << 0.1 << 0.0 << 1.0 << 9 << true;
        QTest::newRow("2500 ms") << 2500.0 << 0.25 << 0.0 << 1.0 << 8 << true;
        QTest::newRow("9999 ms") << 9999.0 << 0.9999 << 0.0 << 1.0 << 1 << true;
        // Past 10000 ms the countdown stays at 1, the pill is gone and reveal = (ms - 10000) /
        // 1500. For example, 10750 ms gives 0.5.
        QTest::newRow("10016 ms") << 10016.0 << 1.0 << 16.0 / 1500 << 1.0 << 0 << false;
        QTest::newRow("10750 ms") << 10750.0 << 1.0 << 0.5 << 1.0 << 0 << false;
        QTest::newRow("11500 ms") << 11500.0 << 1.0 << 1.0 << 1.0 << 0 << false;
        // Once reveal reaches 1 at 11500 ms, opacity drops linearly over 300 ms: 11650 gives 0.5
        // and 11800 gives 0.
        QTest::newRow("11650 ms") << 11650.0 << 1.0 << 1.0 << 0.5 << 0 << false;
        QTest::newRow("11800 ms") << 11800.0 << 1.0 << 1.0 << 0.0 << 0 << false;
    }
    void frames() {
        QFETCH(double, ms);
        QFETCH(double, countdown);
        QFETCH(double, reveal);
        QFETCH(double, opacity);
        QFETCH(int, seconds);
        QFETCH(bool, pill);
        const RevealFrame frame = RevealTimerEffectWidget::frameAt(ms);
        QVERIFY(close(frame.countdown, countdown));
        QVERIFY(close(frame.reveal, reveal));
        QVERIFY(close(frame.opacity, opacity));
        QCOMPARE(frame.secondsLeft, seconds);
        QCOMPARE(frame.showsPill, pill);
        // The expected pop is 1 before the reveal starts. After that it is 1 + 0.12 * sin(pi *
        // easeOut(reveal)).
        const double pop = reveal == 0 ? 1.0 : 1 + 0.12 * std::sin(pi * easing::easeOut(reveal));
        QVERIFY(close(frame.pop, pop));
    }

    // The cover opens from twelve o'clock clockwise with the countdown, and the ring fills in step.
    void iris() {
        const auto full = RevealTimerEffectWidget::irisSlice(0);
        QVERIFY(full);
        // With y growing downward, -pi/2 points at twelve o'clock. The expected values fit start =
        // -pi/2 + 2pi * countdown and span = 2pi * (1 - countdown), so 0.25 gives a start of 0 and
        // a span of 1.5pi.
        QVERIFY(close(full->first, -pi / 2) && close(full->second, 2 * pi));
        const auto quarter = RevealTimerEffectWidget::irisSlice(0.25);
        QVERIFY(close(quarter->first, 0) && close(quarter->second, 1.5 * pi));
        QVERIFY(!RevealTimerEffectWidget::irisSlice(1));
        // Just short of a full countdown, no slice is given, the same as at 1.
        QVERIFY(!RevealTimerEffectWidget::irisSlice(0.99985));
        // The ring sweep equals 2pi * countdown: 0.25 gives pi/2 and 0 gives 0.
        QVERIFY(close(RevealTimerEffectWidget::ringSweep(0.25), pi / 2));
        QCOMPARE(RevealTimerEffectWidget::ringSweep(0), 0.0);
    }

    void rays() {
        const double c = 380;
        const double e = easing::easeOut(0.5);
        const QLineF ray = RevealTimerEffectWidget::ray(3, c, 0.5);
        // Ray 3 lies straight below the centre at x 0. With diameter 380 (radius 190), it runs
        // from 190 + 4 + 0.25 * e * 190 out to 190 + 4 + 0.45 * e * 190, where e = easeOut(0.5).
        QVERIFY(close(ray.p1().x(), 0, 1e-9) && close(ray.p1().y(), 190 + 4 + 0.25 * e * 190, 1e-9));
        QVERIFY(close(ray.p2().y(), 190 + 4 + 0.45 * e * 190, 1e-9));
        const QLineF first = RevealTimerEffectWidget::ray(0, c, 0.5);
        // Ray 0 points straight to the right of the centre.
        QVERIFY(close(first.p1().y(), 0, 1e-9) && first.p1().x() > 0);
    }

    void westernDigits() {
        const QLocale before;
        // This locale writes numbers with its own digits by default, yet the pill must still read
        // 0-9. The previous default is restored at the end.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        QCOMPARE(RevealTimerEffectWidget::pillText(8), QStringLiteral("8"));
        QCOMPARE(RevealTimerEffectWidget::pillText(10), QStringLiteral("10"));
        QLocale::setDefault(before);
    }

    void diameter_data() {
        QTest::addColumn<double>("shorterSide");
        QTest::addColumn<double>("diameter");
        QTest::newRow("capped") << 800.0 << 380.0;
        // 800 hits the cap of 380; a 500 side gives 310.
        QTest::newRow("small window") << 500.0 << 310.0;
    }
    void diameter() {
        QFETCH(double, shorterSide);
        QFETCH(double, diameter);
        QVERIFY(close(RevealTimerEffectWidget::windowDiameter(shorterSide), diameter));
    }

    // At 2500 ms the quarter from twelve to three o'clock shows the picture; the rest is still covered.
    void quarterOpenAt2500Ms() {
        EffectTestRig rig;
        ShownTimer timer(rig);
        // The effect takes mouse events, so taps reach it rather than the board beneath.
        QVERIFY(!timer.view->testAttribute(Qt::WA_TransparentForMouseEvents));
        // 2500 ms in 10 ms ticks brings the countdown to 0.25.
        rig.ticker.run(2500, 10);
        const QImage shot = timer.view->grab().toImage();
        const QPointF c = timer.view->windowRect().center();
        const double d = 60;
        // (d, -d) lies up and to the right of the centre, between twelve and three o'clock, where
        // the red picture should show.
        const QColor open = shot.pixelColor((c + QPointF(d, -d)).toPoint());
        QVERIFY2(open.red() > 200 && open.green() < 60, qPrintable(open.name()));
        for (const QPointF corner : {QPointF(d, d), QPointF(-d, d), QPointF(-d, -d)}) {
            const QColor covered = shot.pixelColor((c + corner).toPoint());
            // The other three quadrants must show the greyish cover: red close to blue and not
            // bright red.
            QVERIFY2(std::abs(covered.red() - covered.blue()) < 40 && covered.red() < 200, qPrintable(covered.name()));
        }
    }

    // Nine selection clicks (at 1 s to 9 s) and one medium pulse at 10 s in a full run.
    void hapticsOfAFullRun() {
        EffectTestRig rig;
        ShownTimer timer(rig);
        // Opacity reaches 0 only at 11800 ms, so 11790 ms leaves the effect unfinished and the
        // next 10 ms tick finishes it.
        rig.ticker.run(11790, 10);
        QCOMPARE(timer.finished, 0);
        rig.ticker.run(10, 10);
        QCOMPARE(timer.finished, 1);
        QCOMPARE(rig.haptics.count(HapticFeedback::selectionClick), 9);
        QCOMPARE(rig.haptics.count(HapticFeedback::mediumImpact), 1);
        // Ten requests in all: no haptic of any other kind was asked for.
        QCOMPARE(rig.haptics.requests.size(), std::size_t(10));
    }

    void closeEndsAtOnce() {
        EffectTestRig rig;
        ShownTimer timer(rig);
        rig.ticker.run(5500, 10);
        RoundCloseButton* button = timer.view->closeButton();
        // Closed at 5500 ms, after the clicks at 1 s to 5 s.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(timer.finished, 1);
        timer.view->dispose();
        rig.ticker.run(8000, 10);
        // After dispose, 8000 more ms add no clicks, no pulse and no second finish.
        QCOMPARE(rig.haptics.count(HapticFeedback::selectionClick), 5);
        QCOMPARE(rig.haptics.count(HapticFeedback::mediumImpact), 0);
        QCOMPARE(timer.finished, 1);
    }

    void taps() {
        EffectTestRig rig;
        ShownTimer timer(rig);
        // Anywhere but the close button: nothing happens.
        QTest::mouseClick(timer.view.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(timer.view.get(), Qt::LeftButton, {}, timer.view->windowRect().center().toPoint());
        QCOMPARE(timer.finished, 0);
        // The close button sits below the pill.
        const QRectF window = timer.view->windowRect();
        // The close button sits 16 + 12 + 26 below the window's bottom edge, under the pill.
        QVERIFY(timer.view->closeButton()->circleCenter().y() > window.bottom() + 16 + 12 + 26);
    }
};

QTEST_MAIN(TestRevealTimer)
#include "test_reveal_timer.moc"
