/*
 * Checks the static spin-and-shake motion, with no widgets. The effect spins for the first 0.5625
 * of its 1600 ms run (900 ms), turning once while shrinking toward 0.85 at the half turn. It then
 * shakes sideways in eight steps over the last 700 ms. The tests compare rotation, scale and
 * offset at chosen instants, confirm the combined transform keeps the centre fixed and turns
 * clockwise, and check where the shake steps begin and end.
 */
#include <QtTest>
#include <cmath>
#include <numbers>

#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/spin_shake.h"

using namespace tovaka;

namespace {
constexpr double pi = std::numbers::pi;

// Points match when both coordinates differ by less than 1e-6.
bool near(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6; }
}  // namespace

class TestSpinShake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transformAtInstants_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("offset");
        QTest::newRow("at rest") << 0.0 << 0.0 << 1.0 << 0.0;
        // 450 ms is v = 0.28125, half the spin phase. easeInOutCubic(0.5) is 0.5, so this gives
        // half a turn and a scale of 1 - 0.15 = 0.85.
        QTest::newRow("half-turn at 450 ms") << 450.0 << pi << 0.85 << 0.0;
        QTest::newRow("shake begins at 900 ms") << 900.0 << 0.0 << 1.0 << 0.0;
        // u = 1/16: the first swing's peak to the right, 15/16 of 14.
        QTest::newRow("first swing") << 900.0 + 700.0 / 16 << 0.0 << 1.0 << 14.0 * 15 / 16;
        // u = 3/16: the peak to the left.
        QTest::newRow("second swing") << 900.0 + 700.0 * 3 / 16 << 0.0 << 1.0 << -14.0 * 13 / 16;
        QTest::newRow("end") << 1600.0 << 0.0 << 1.0 << 0.0;
    }
    void transformAtInstants() {
        QFETCH(double, ms);
        QFETCH(double, rotation);
        QFETCH(double, scale);
        QFETCH(double, offset);
        // The table's times become progress through the whole effect.
        const double v = ms / SpinShake::durationMs;
        QVERIFY(std::abs(SpinShake::rotation(v) - rotation) < 1e-9);
        QVERIFY(std::abs(SpinShake::scale(v) - scale) < 1e-9);
        QVERIFY(std::abs(SpinShake::offsetX(v) - offset) < 1e-9);
    }

    void spinFollowsTheEasedProgress() {
        const double v = 0.2;
        // The spin phase spans v up to 0.5625, so it is rescaled to 0..1 before easing.
        const double t = easing::easeInOutCubic(v / 0.5625);
        QCOMPARE(SpinShake::rotation(v), 2 * pi * t);
        QCOMPARE(SpinShake::scale(v), 1 - 0.15 * std::sin(pi * t));
    }

    // Scaled about the centre, then turned about it, then shifted.
    void pointsMoveAboutTheCentre() {
        const QSizeF area(800, 600);
        const QPointF centre(400, 300);
        QCOMPARE(SpinShake::transform(0, area), QTransform());
        const QTransform half = SpinShake::transform(450.0 / 1600, area);
        QVERIFY(near(half.map(centre), centre));
        // Half a turn at 0.85: 100 to the right of the centre lands 85 to its left.
        QVERIFY(near(half.map(QPointF(500, 300)), QPointF(315, 300)));
        const double v = (900.0 + 700.0 / 16) / 1600;
        QVERIFY(near(SpinShake::transform(v, area).map(QPointF(10, 20)), QPointF(10 + SpinShake::offsetX(v), 20)));
        // A quarter turn is clockwise: the top of the board goes to the right.
        const double quarter = [] {
            // hi is half the spin phase, where the rotation is pi. The rotation rises over this
            // range, so bisecting for pi/2 converges on the quarter turn.
            double lo = 0, hi = 0.28125;
            for (int i = 0; i < 60; ++i) {
                const double mid = (lo + hi) / 2;
                (SpinShake::rotation(mid) < pi / 2 ? lo : hi) = mid;
            }
            return lo;
        }();
        const QPointF top = SpinShake::transform(quarter, area).map(QPointF(400, 200));
        // A point 100 above the centre ends up to its right, at about the centre's height.
        QVERIFY(top.x() > 450 && std::abs(top.y() - 300) < 1e-3);
    }

    void shakeSteps_data() {
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("step");
        QTest::newRow("spin") << 0.3 << -1;
        // The spin phase includes its own end: no shake step yet.
        QTest::newRow("exactly the start") << 0.5625 << -1;
        QTest::newRow("just after") << 0.5626 << 0;
        // Each of the eight steps covers 0.4375 / 8 of the run.
        QTest::newRow("second step") << 0.5625 + 0.4375 / 8 << 1;
        QTest::newRow("end") << 1.0 << 8;
    }
    void shakeSteps() {
        QFETCH(double, v);
        QFETCH(int, step);
        QCOMPARE(SpinShake::shakeStep(v), step);
    }
};

// No widgets are needed, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestSpinShake)
#include "test_spin_shake.moc"
