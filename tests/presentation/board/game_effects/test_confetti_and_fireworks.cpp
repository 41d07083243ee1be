/*
 * Checks the confetti and fireworks effects in two ways. Most tests call the widgets' static
 * functions directly: spec generation from a seeded EffectRandom, and pose, phase, fade or spark
 * state at a given time. They compare the results with closed-form formulas recomputed here,
 * within a tolerance. The rest build a real widget on EffectTestRig and drive its manual ticker.
 * They count how often the finish callback runs. Fixed seeds make every generated spec
 * reproducible, so the counts and ranges asserted here hold run after run.
 */
#include <QtTest>
#include <cmath>
#include <numbers>

#include "effect_test_rig.h"
#include "presentation/board/game_effects/confetti_effect_widget.h"
#include "presentation/board/game_effects/fireworks_effect_widget.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

constexpr double pi = std::numbers::pi;
// Every confetti pose is computed in this 800 x 600 area, so the expected cannon positions (y 610)
// and the cutoff below the bottom (y 660) come from its size.
const QSizeF kArea(800, 600);

// Absolute-difference comparison. The default 1e-9 suits exact formulas, and callers loosen it
// where pixel coordinates or bisection add error.
bool close(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

// Counts the pieces that poseAt gives a pose for at `seconds`. A piece that has not launched yet,
// or has already fallen past the cutoff, returns no pose and is not counted.
int flyingAt(const std::vector<ConfettiSpec>& pieces, double seconds) {
    int n = 0;
    for (const ConfettiSpec& piece : pieces) n += ConfettiEffectWidget::poseAt(piece, kArea, seconds) ? 1 : 0;
    return n;
}

}  // namespace

class TestConfettiAndFireworks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Seed 11 must give 260 pieces in five contiguous groups. The first wave is 70 left, 70 right
    // and 50 center, all at delay 0. The second wave is 35 left and 35 right from 0.45 s. Each
    // piece's delay falls within 0.08 s after its group's start.
    void confettiGroups() {
        EffectRandom random(11);
        const std::vector<ConfettiSpec> pieces = ConfettiEffectWidget::makePieces(random);
        QCOMPARE(pieces.size(), std::size_t(260));
        const struct {
            int from, count;
            ConfettiCannon cannon;
            double delay;
        } groups[] = {{0, 70, ConfettiCannon::left, 0},
                      {70, 70, ConfettiCannon::right, 0},
                      {140, 50, ConfettiCannon::center, 0},
                      {190, 35, ConfettiCannon::left, 0.45},
                      {225, 35, ConfettiCannon::right, 0.45}};
        for (const auto& group : groups) {
            for (int i = group.from; i < group.from + group.count; ++i) {
                const ConfettiSpec& piece = pieces[static_cast<std::size_t>(i)];
                QCOMPARE(piece.cannon, group.cannon);
                QVERIFY(piece.delay >= group.delay && piece.delay < group.delay + 0.08);
                QVERIFY(std::abs(piece.angleOffset) <= 0.5);
                QVERIFY(piece.speed >= 1.8 && piece.speed < 3.2);
                QVERIFY(std::abs(piece.spin) >= 3 && std::abs(piece.spin) < 12);
                // Streamers are tall and narrow (height 22 to 42). Flakes are wider than tall
                // (width 8 to 18, height 5 to 11).
                if (piece.isStreamer) {
                    QVERIFY(piece.width >= 6 && piece.width < 10 && piece.height >= 22 && piece.height < 42);
                } else {
                    QVERIFY(piece.width >= 8 && piece.width < 18 && piece.height >= 5 && piece.height < 11);
                }
            }
        }
    }

    // At 0.3 s only the first three groups fly; the second wave starts between 0.45 and 0.53 s.
    void waves() {
        EffectRandom random(5);
        const std::vector<ConfettiSpec> pieces = ConfettiEffectWidget::makePieces(random);
        // Even delay-0 pieces have no pose at exactly 0 s. Likewise at 0.45 s the second wave,
        // whose delays are at least 0.45, is still not counted, and by 0.53 s every delay (below
        // 0.53) has passed.
        QCOMPARE(flyingAt(pieces, 0.0), 0);
        QCOMPARE(flyingAt(pieces, 0.3), 190);
        QCOMPARE(flyingAt(pieces, 0.45), 190);
        QCOMPARE(flyingAt(pieces, 0.53), 260);
    }

    // The side cannons sit 10 px outside the side edges and 10 px below the bottom. The center
    // cannon sits at mid-width. The angle is measured from straight up, and the left cannon leans
    // right (+0.55).
    void cannons_data() {
        QTest::addColumn<int>("cannon");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<double>("angle");
        QTest::newRow("left") << int(ConfettiCannon::left) << QPointF(-10, 610) << 0.55;
        QTest::newRow("right") << int(ConfettiCannon::right) << QPointF(810, 610) << -0.55;
        QTest::newRow("center") << int(ConfettiCannon::center) << QPointF(400, 610) << 0.0;
    }
    void cannons() {
        QFETCH(int, cannon);
        QFETCH(QPointF, position);
        QFETCH(double, angle);
        // The enum travels through the data table as an int and is cast back here.
        QCOMPARE(ConfettiEffectWidget::cannonPosition(ConfettiCannon(cannon), kArea), position);
        QCOMPARE(ConfettiEffectWidget::cannonAngle(ConfettiCannon(cannon)), angle);
    }

    void flightOfOnePiece_data() {
        QTest::addColumn<double>("seconds");
        QTest::newRow("0.25 s") << 0.25;
        QTest::newRow("0.8 s") << 0.8;
        QTest::newRow("1.3 s") << 1.3;
    }
    // Trace for the left cannon: theta = 0.55 + 0.1 = 0.65. At 0.8 s, t = 0.75, so d =
    // 2.5*600*(1-e^-1.05)/1.4 = 696.5. That gives x = -10 + 0.605*696.5 = 411.5 and y = 610 -
    // 0.796*696.5 + 247.5*0.5625 = 194.7.
    void flightOfOnePiece() {
        QFETCH(double, seconds);
        ConfettiSpec piece;
        piece.cannon = ConfettiCannon::left;
        piece.delay = 0.05;
        piece.angleOffset = 0.1;
        piece.speed = 2.5;
        piece.spin = 4;
        piece.rotation0 = 1;
        // Flight time counts from the piece's own delay, not from the start of the effect.
        const double t = seconds - 0.05;
        const double theta = 0.65;
        const double d = 2.5 * 600 * (1 - std::exp(-1.4 * t)) / 1.4;
        const QPointF expected(-10 + std::sin(theta) * d, 610 - std::cos(theta) * d + 0.4125 * 600 * t * t);
        const auto pose = ConfettiEffectWidget::poseAt(piece, kArea, seconds);
        // Past y 660, 60 px below the bottom edge, poseAt must return nothing instead of a pose.
        if (expected.y() > 660) {
            QVERIFY(!pose);
            return;
        }
        QVERIFY(pose);
        QVERIFY(close(pose->center.x(), expected.x(), 1e-6) && close(pose->center.y(), expected.y(), 1e-6));
        // Rotation grows linearly: rotation0 plus spin times the flight time.
        QVERIFY(close(pose->rotation, 1 + 4 * t));
    }

    void piecesBelowTheBottomAreNotDrawn() {
        ConfettiSpec piece;
        piece.cannon = ConfettiCannon::center;
        piece.speed = 1.8;
        // Falls back to 60 below the bottom edge (y = 660) at some instant; find it and look either side.
        double lo = 0.5, hi = 3.2;
        // Bisection keeps lo on the side that still has a pose and hi on the side that has none.
        // Sixty halvings of the 2.7 s interval leave them far closer than the 0.01 s probes used
        // below.
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (ConfettiEffectWidget::poseAt(piece, kArea, mid) ? lo : hi) = mid;
        }
        QVERIFY(ConfettiEffectWidget::poseAt(piece, kArea, lo - 0.01));
        QVERIFY(!ConfettiEffectWidget::poseAt(piece, kArea, hi + 0.01));
        // The instant the pose disappears is the instant the center reaches y 660, the cutoff.
        QVERIFY(close(ConfettiEffectWidget::poseAt(piece, kArea, lo)->center.y(), 660, 1e-3));
    }

    // The fade covers the last 18 % of 3200 ms, which is linear from 2624 ms. At 2912 ms, 288 of
    // its 576 ms have passed, giving 0.5.
    void confettiFade_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0.0 << 1.0;
        QTest::newRow("just before the fade") << 2623.0 << 1.0;
        QTest::newRow("fade begins at 2624 ms") << 2624.0 << 1.0;
        QTest::newRow("half way") << 2912.0 << 0.5;
        QTest::newRow("end") << 3200.0 << 0.0;
    }
    void confettiFade() {
        QFETCH(double, ms);
        QFETCH(double, opacity);
        // opacityAt takes the fraction of the duration, not milliseconds.
        QVERIFY(close(ConfettiEffectWidget::opacityAt(ms / 3200), opacity, 1e-9));
    }

    // With flipSpeed 10, the flip angle reaches pi/2 at pi/20 s. There the flake shows its full
    // width of 12, while at angle 0 it shrinks to a quarter, 3.
    void flakesTurnOverAndStreamersWave() {
        ConfettiSpec flake;
        flake.width = 12;
        flake.height = 8;
        flake.flipSpeed = 10;
        flake.flipPhase = 0;
        QVERIFY(close(ConfettiEffectWidget::flakeWidth(flake, 0), 3));
        QVERIFY(close(ConfettiEffectWidget::flakeWidth(flake, pi / 20), 12));
        ConfettiSpec streamer;
        streamer.width = 8;
        streamer.height = 30;
        streamer.flipPhase = pi / 2;
        // A streamer's path is centered on its own origin. It spans plus and minus half its height
        // vertically, and with phase pi/2 it bows right beyond half its width.
        const QRectF bounds = ConfettiEffectWidget::streamerPath(streamer, 0).boundingRect();
        QVERIFY(close(bounds.top(), -15) && close(bounds.bottom(), 15));
        QVERIFY(bounds.right() > 4);
    }

    // The finish callback must fire once, somewhere between 3180 and 3220 ms, and never again.
    // After that the view must hold no running clocks.
    void confettiFinishesOnceAfter3200Ms() {
        EffectTestRig rig;
        int finished = 0;
        GameEffectServices services = rig.services();
        ConfettiEffectWidget view(services, [&] { ++finished; });
        // The overlay lets mouse events pass through to what lies below it.
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        view.resize(800, 600);
        view.show();
        rig.ticker.run(3180);
        QCOMPARE(finished, 0);
        rig.ticker.run(40);
        QCOMPARE(finished, 1);
        rig.ticker.run(1000);
        QCOMPARE(finished, 1);
        QCOMPARE(view.runningClocks(), 0);
    }

    // Seed 3 must give 10 rockets at fixed launch times, the last three big (scale 1.35). Each
    // rocket has random burst sparks followed by an even ring. The ring has 94-70 = 24 sparks for
    // a small rocket and 122-90 = 32 for a big one.
    void rockets() {
        EffectRandom random(3);
        const std::vector<RocketSpec> rockets = FireworksEffectWidget::makeRockets(random);
        QCOMPARE(rockets.size(), std::size_t(10));
        const double launches[] = {0.0, 0.15, 0.7, 1.1, 1.5, 1.9, 2.3, 2.9, 3.0, 3.1};
        for (std::size_t i = 0; i < rockets.size(); ++i) {
            const RocketSpec& rocket = rockets[i];
            const bool big = i >= 7;
            QCOMPARE(rocket.launch, launches[i]);
            QCOMPARE(rocket.scale, big ? 1.35 : 1.0);
            QCOMPARE(rocket.sparks.size(), std::size_t(big ? 122 : 94));
            QVERIFY(rocket.ascent >= 0.45 && rocket.ascent < 0.65);
            QVERIFY(rocket.x >= 0.1 && rocket.x < 0.9 && rocket.burstY >= 0.12 && rocket.burstY < 0.42);
            // Ring sparks take the secondary colour, so it must differ from the main one or the
            // ring would not stand out.
            QVERIFY(rocket.secondary != rocket.color);
            const int ringFrom = big ? 90 : 70;
            for (std::size_t s = 0; s < rocket.sparks.size(); ++s) {
                const SparkSpec& spark = rocket.sparks[s];
                if (static_cast<int>(s) < ringFrom) {
                    QVERIFY(spark.speed >= 0.35 * rocket.scale && spark.speed < 0.8 * rocket.scale);
                    QVERIFY(spark.life >= 1.1 && spark.life < 1.7);
                } else {
                    const int n = big ? 32 : 24;
                    // Ring spark k sits at angle 2*pi*k/n. For example, k = 6 of 24 is at pi/2.
                    QVERIFY(close(spark.angle, 2 * pi * (static_cast<int>(s) - ringFrom) / n));
                    QVERIFY(close(spark.speed, 0.62 * rocket.scale));
                    QCOMPARE(spark.color, rocket.secondary);
                    QVERIFY(!spark.twinkle);
                }
            }
        }
    }

    // At 2.5 s seven rockets have launched; the three big ones burst last.
    void launchesAt2500Ms() {
        EffectRandom random(9);
        const std::vector<RocketSpec> rockets = FireworksEffectWidget::makeRockets(random);
        int launched = 0;
        for (const RocketSpec& rocket : rockets)
            launched += FireworksEffectWidget::phaseAt(rocket, 2.5) != RocketPhase::waiting ? 1 : 0;
        QCOMPARE(launched, 7);
        for (std::size_t i = 7; i < 10; ++i)
            QCOMPARE(FireworksEffectWidget::phaseAt(rockets[i], 2.5), RocketPhase::waiting);
        // A rocket bursts once launch time plus its ascent has passed. Here it is checked 1e-6 s
        // after that moment.
        QCOMPARE(FireworksEffectWidget::phaseAt(rockets[9], 3.1 + rockets[9].ascent + 1e-6), RocketPhase::burst);
    }

    // The background dimming peaks at 0.35. It is at half strength 0.15 s after the start and
    // again 0.2 s before the 5 s end.
    void dimming_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("coming in") << 0.15 << 0.175;
        QTest::newRow("full") << 2.0 << 0.35;
        QTest::newRow("going out") << 4.8 << 0.175;
        QTest::newRow("end") << 5.0 << 0.0;
    }
    void dimming() {
        QFETCH(double, t);
        QFETCH(double, opacity);
        QVERIFY(close(FireworksEffectWidget::dimmingAt(t), opacity, 1e-9));
    }

    // Arguments are the rocket, the area height 600 and the ascent progress. The rocket starts 12
    // px below the bottom, reaches burstY*600 = 120 at progress 1, and stays there beyond 1.
    void ascentRisesFromBelowTheBottom() {
        RocketSpec rocket;
        rocket.burstY = 0.2;
        QVERIFY(close(FireworksEffectWidget::ascentY(rocket, 600, 0), 612));
        QVERIFY(close(FireworksEffectWidget::ascentY(rocket, 600, 1), 120));
        QVERIFY(close(FireworksEffectWidget::ascentY(rocket, 600, 1.5), 120));
    }

    void sparkStreak() {
        SparkSpec spark{.angle = 0, .speed = 0.5, .life = 1.2, .color = Qt::red, .twinkle = false};
        const QPointF center(400, 150);
        const double x = 0.6;
        const auto streak = FireworksEffectWidget::sparkAt(spark, center, 600, x);
        QVERIFY(streak);
        // The head lies at speed*(1-e^(-2x))/2 of the height: 0.5*(1-e^-1.2)/2 = 0.175, about 105
        // px. The tail uses x - 0.08 = 0.52, so it trails the head.
        const double rh = 0.5 * (1 - std::exp(-1.2)) / 2;
        const double rt = 0.5 * (1 - std::exp(-2 * 0.52)) / 2;
        QVERIFY(close(streak->head.x(), 400 + rh * 600, 1e-6));
        // Vertically the head only drops under gravity, by 0.14*x^2*height. Here that is
        // 0.14*0.36*600 = 30.2 px.
        QVERIFY(close(streak->head.y(), 150 + 0.14 * 0.36 * 600, 1e-6));
        QVERIFY(close(streak->tail.x(), 400 + rt * 600, 1e-6));
        QVERIFY(close(streak->width, 3 * 0.5 + 0.5));
        QVERIFY(close(streak->opacity, 0.25));
        // Once x reaches the spark's life of 1.2, sparkAt returns nothing.
        QVERIFY(!FireworksEffectWidget::sparkAt(spark, center, 600, 1.2));
    }

    // With a life of 1, the twinkle shows only beyond x = 0.6. Its strength is the sine scaled
    // down by the remaining life (1 - x).
    void twinkle() {
        SparkSpec spark{.angle = 0.1, .speed = 0.5, .life = 1.0, .color = Qt::red, .twinkle = true};
        // Only in the last 40 % of its life, and only while the sine is above 0.2.
        QCOMPARE(FireworksEffectWidget::sparkAt(spark, {}, 600, 0.5)->twinkleOpacity, 0.0);
        int shown = 0;
        for (double x = 0.61; x < 1.0; x += 0.01) {
            const auto streak = FireworksEffectWidget::sparkAt(spark, {}, 600, x);
            const double s = std::sin(37 * 0.1 + 60 * x);
            QCOMPARE(streak->twinkleOpacity > 0, s > 0.2);
            if (s > 0.2) {
                ++shown;
                QVERIFY(close(streak->twinkleOpacity, s * (1 - x)));
            }
        }
        // At least one step in the loop must actually show a twinkle, so the comparison above is
        // not vacuous.
        QVERIFY(shown > 0);
    }

    // Fireworks must report the end once, somewhere between 4990 and 5010 ms.
    void fireworksFinishAfter5000Ms() {
        EffectTestRig rig;
        int finished = 0;
        GameEffectServices services = rig.services();
        FireworksEffectWidget view(services, [&] { ++finished; });
        view.resize(800, 600);
        view.show();
        rig.ticker.run(4990);
        QCOMPARE(finished, 0);
        rig.ticker.run(20);
        QCOMPARE(finished, 1);
    }
};

QTEST_MAIN(TestConfettiAndFireworks)
#include "test_confetti_and_fireworks.moc"
