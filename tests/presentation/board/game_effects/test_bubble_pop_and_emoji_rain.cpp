/*
 * Tests the bubble-pop and emoji-rain effects in two ways. Their static functions, which build
 * seeded specs, give positions at a time, find tapped bubbles and give droplet, drop pose and fade
 * values, are checked against numbers worked out by hand. Live widgets are driven through an
 * EffectTestRig, whose ManualFrameTicker moves time only when a test calls advance or run. The rig
 * also records haptic requests and supplies tile pictures as solid squares, so popping, finishing
 * and drawing can be checked frame by frame.
 */
#include <QtTest>
#include <cmath>
#include <numbers>

#include "effect_test_rig.h"
#include "presentation/board/game_effects/bubble_pop_effect_widget.h"
#include "presentation/board/game_effects/emoji_rain_effect_widget.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

// Same size as the shown bubble view, so positions from the static functions match the widget's.
constexpr double pi = std::numbers::pi;
const QSizeF kArea(800, 600);

// Absolute tolerance, by default 1e-9.
bool close(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

// Wobble is set to zero so that a centre depends only on lane, radius, delay, pass length and
// time.
BubbleSpec bubble(double radius, int delay, int riseMs, std::array<double, 4> lanes) {
    BubbleSpec b;
    b.radius = radius;
    b.delay = delay;
    b.riseMs = riseMs;
    b.wobbleAmp = 0;
    b.wobbleSpeed = 0;
    b.lanes = lanes;
    return b;
}

// A bubble view of 800 x 600 whose bubbles the test replaces, shown and running.
struct ShownBubbles {
    // The services are copied into a member first. The finish callback only counts calls, so tests
    // can tell exactly which frame ended the effect.
    explicit ShownBubbles(EffectTestRig& rig) : services(rig.services()) {
        view = std::make_unique<BubblePopEffectWidget>(services, [this] { ++finished; });
        view->resize(800, 600);
        view->show();
    }
    GameEffectServices services;
    int finished = 0;
    // Declared last, so it is destroyed before finished, which its callback captures through this.
    std::unique_ptr<BubblePopEffectWidget> view;
};

}  // namespace

class TestBubblePopAndEmojiRain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With seed 4 there are 14 bubbles. The checked ranges include a wobble period between 1.5 and
    // 3 s, and lanes kept within 8% to 92% of the width. None starts popped.
    void bubbles() {
        EffectRandom random(4);
        const std::vector<BubbleSpec> bubbles = BubblePopEffectWidget::makeBubbles(random);
        QCOMPARE(bubbles.size(), std::size_t(14));
        for (const BubbleSpec& b : bubbles) {
            QVERIFY(b.radius >= 36 && b.radius < 64);
            QVERIFY(b.delay >= 0 && b.delay <= 2500);
            QVERIFY(b.riseMs >= 2800 && b.riseMs <= 5199);
            QVERIFY(b.wobbleAmp >= 14 && b.wobbleAmp < 36);
            QVERIFY(b.wobbleSpeed > 2 * pi / 3000 && b.wobbleSpeed <= 2 * pi / 1500);
            for (double lane : b.lanes) QVERIFY(lane >= 0.08 && lane < 0.92);
            QVERIFY(!b.popped);
        }
    }

    // Each pass rises from below the bottom edge to above the top edge, the next pass in the next lane.
    void bubblePath_data() {
        // Travel is 600 + 2 × 50 = 700: from y 650 to y -50. x is lane × 800, so 0.1 gives 80, 0.5
        // gives 400 and 0.8 gives 640. Each row's pass index is (ms − 500) / 3000; at 12500 ms
        // that is pass 4, which wraps to lane 0.
        QTest::addColumn<double>("ms");
        QTest::addColumn<bool>("there");
        QTest::addColumn<QPointF>("center");
        // radius 50, delay 500, 3000 ms a pass: 700 px of travel.
        QTest::newRow("before its delay") << 499.0 << false << QPointF();
        QTest::newRow("enters below the bottom") << 500.0 << true << QPointF(80, 650);
        QTest::newRow("half way") << 2000.0 << true << QPointF(80, 300);
        QTest::newRow("second pass, second lane") << 3500.0 << true << QPointF(400, 650);
        QTest::newRow("third pass") << 6500.0 << true << QPointF(640, 650);
        QTest::newRow("fifth pass wraps to the first lane") << 12500.0 << true << QPointF(80, 650);
    }
    void bubblePath() {
        QFETCH(double, ms);
        QFETCH(bool, there);
        QFETCH(QPointF, center);
        const BubbleSpec b = bubble(50, 500, 3000, {0.1, 0.5, 0.8, 0.3});
        const auto at = BubblePopEffectWidget::centerAt(b, ms, kArea);
        // Before its delay the bubble is absent, so centerAt returns an empty optional.
        QCOMPARE(bool(at), there);
        if (there) QVERIFY(close(at->x(), center.x(), 1e-9) && close(at->y(), center.y(), 1e-9));
    }

    // At 500 ms the wobble is 20 × sin(2π/2000 × 500) = 20 × sin(π/2) = 20, so x is 0.5 × 800 + 20
    // = 420.
    void wobble() {
        BubbleSpec b = bubble(40, 0, 4000, {0.5, 0.5, 0.5, 0.5});
        b.wobbleAmp = 20;
        b.wobbleSpeed = 2 * pi / 2000;
        b.wobblePhase = 0;
        QVERIFY(close(BubblePopEffectWidget::centerAt(b, 500, kArea)->x(), 420));
    }

    // The nearer of two overlapping bubbles; none more than 12 outside every bubble; the earlier on a tie.
    void whichBubbleATapHits_data() {
        // 410 is 10 from A and 30 from B; 420 is 20 from each; 501 is 61 from B, within 50 + 12;
        // 503 is 63 from B, beyond 62.
        QTest::addColumn<QPointF>("tap");
        QTest::addColumn<int>("hit");
        // Both pass y = 300 at 1500 ms: A at x 400 (radius 50), B at x 440 (radius 50).
        QTest::newRow("nearer to A") << QPointF(410, 300) << 0;
        QTest::newRow("nearer to B") << QPointF(430, 300) << 1;
        QTest::newRow("tie goes to the earlier") << QPointF(420, 300) << 0;
        QTest::newRow("within the 12 margin") << QPointF(501, 300) << 1;
        QTest::newRow("outside every bubble") << QPointF(503, 300) << -1;
    }
    void whichBubbleATapHits() {
        QFETCH(QPointF, tap);
        QFETCH(int, hit);
        const std::vector<BubbleSpec> bubbles{bubble(50, 0, 3000, {0.5, 0.5, 0.5, 0.5}),
                                              bubble(50, 0, 3000, {0.55, 0.55, 0.55, 0.55})};
        const auto found = BubblePopEffectWidget::bubbleAt(bubbles, 1500, kArea, tap);
        QCOMPARE(found.value_or(-1), hit);
    }

    void poppedBubblesAreNotHitAgain() {
        std::vector<BubbleSpec> bubbles{bubble(50, 0, 3000, {0.5, 0.5, 0.5, 0.5})};
        bubbles[0].popped = true;
        // The tap lands on the exact centre, yet a popped bubble is skipped.
        QVERIFY(!BubblePopEffectWidget::bubbleAt(bubbles, 1500, kArea, QPointF(400, 300)));
    }

    void droplets() {
        const PopSpec pop{QPointF(100, 100), 40, 700};
        const auto at = BubblePopEffectWidget::dropletCenters(pop, 0.5);
        // With 700 here the turn is (700 % 628) / 100 = 0.72 rad. Droplet k sits at angle k × 60°
        // + 0.72, at distance 61 from (100, 100).
        const double turn = (700 % 628) / 100.0;
        for (int k = 0; k < 6; ++k) {
            const double angle = k * pi / 3 + turn;
            QVERIFY(close(at[static_cast<std::size_t>(k)].x(), 100 + std::cos(angle) * 61, 1e-9));
            QVERIFY(close(at[static_cast<std::size_t>(k)].y(), 100 + std::sin(angle) * 61, 1e-9));
        }
    }

    // The view was never shown and no frame has ticked. A tap then makes no pop and asks for no
    // haptics.
    void tapBeforeLayoutDoesNothing() {
        EffectTestRig rig;
        GameEffectServices services = rig.services();
        BubblePopEffectWidget view(services, {});
        view.setGeometry(0, 0, 800, 600);
        view.tapAt(QPointF(400, 300));
        QVERIFY(view.pops().empty());
        QVERIFY(rig.haptics.requests.empty());
    }

    // A tap pops the bubble under it with a light pulse; popping all 14 ends the effect 400 ms after the last.
    void poppingEverythingEndsEarly() {
        EffectTestRig rig;
        ShownBubbles shown(rig);
        BubblePopEffectWidget& view = *shown.view;
        // Unlike the rain, this view takes mouse events.
        QVERIFY(!view.testAttribute(Qt::WA_TransparentForMouseEvents));
        // After 2600 ms every bubble has entered, since delays are at most 2500, so centerAt
        // yields a centre for each one below. Each round then moves 10 ms and pops the first
        // unpopped bubble.
        rig.ticker.run(2600, 10);
        for (int round = 0; round < 14; ++round) {
            rig.ticker.advance(10);
            const int now = view.elapsedMs();
            for (const BubbleSpec& b : view.bubbles()) {
                if (b.popped) continue;
                const auto center = BubblePopEffectWidget::centerAt(b, now, view.size());
                QVERIFY(center);
                // A real press where the bubble is on screen; the ones entering or leaving the area directly.
                if (view.rect().contains(center->toPoint())) {
                    QTest::mousePress(&view, Qt::LeftButton, {}, center->toPoint());
                    QTest::mouseRelease(&view, Qt::LeftButton, {}, center->toPoint());
                } else {
                    view.tapAt(*center);
                }
                break;
            }
        }
        QVERIFY(std::all_of(view.bubbles().begin(), view.bubbles().end(), [](auto& b) { return b.popped; }));
        QCOMPARE(rig.haptics.count(HapticFeedback::lightImpact), 14);
        QVERIFY(view.tailRunning());
        const int lastPop = view.elapsedMs();
        // 2600 + 14 × 10 = 2740, well before the 3000 mark.
        QVERIFY(lastPop < 3000);
        // The tail lasts 400 ms: 390 ms later the effect is still running, 20 ms after that it has
        // finished. Drawing time then stays at the last pop plus 400.
        rig.ticker.run(390, 10);
        QCOMPARE(shown.finished, 0);
        rig.ticker.run(20, 10);
        QCOMPARE(shown.finished, 1);
        QCOMPARE(view.drawingMs(), lastPop + 400);
        // After the end a tap does nothing.
        view.tapAt(QPointF(400, 300));
        QCOMPARE(rig.haptics.count(HapticFeedback::lightImpact), 14);
    }

    // With no taps the effect finishes on the frame that reaches 7000 ms: not at 6990, but by
    // 7010.
    void timeUpEndsAt7000Ms() {
        EffectTestRig rig;
        ShownBubbles shown(rig);
        rig.ticker.run(6990, 10);
        QCOMPARE(shown.finished, 0);
        rig.ticker.run(20, 10);
        QCOMPARE(shown.finished, 1);
    }

    void oldPopsAreDroppedOnTheNextTap() {
        EffectTestRig rig;
        ShownBubbles shown(rig);
        BubblePopEffectWidget& view = *shown.view;
        rig.ticker.run(2600, 10);
        auto popOne = [&] {
            for (const BubbleSpec& b : view.bubbles()) {
                if (b.popped) continue;
                view.tapAt(*BubblePopEffectWidget::centerAt(b, view.elapsedMs(), view.size()));
                return;
            }
        };
        // Pops 100 ms apart are both kept. Once the older two are 400 and 300 ms old, the next tap
        // drops them, leaving only the new pop.
        popOne();
        rig.ticker.run(100, 10);
        popOne();
        QCOMPARE(view.pops().size(), std::size_t(2));
        rig.ticker.run(300, 10);
        popOne();
        QCOMPARE(view.pops().size(), std::size_t(1));
    }

    void drops() {
        // With seed 8 there are 18 drops, each starting within 1.5 s and falling for 1.9 to 2.5 s.
        EffectRandom random(8);
        const std::vector<DropSpec> drops = EmojiRainEffectWidget::makeDrops(random);
        QCOMPARE(drops.size(), std::size_t(18));
        for (const DropSpec& d : drops) {
            QVERIFY(d.x >= 0.02 && d.x < 0.92);
            QVERIFY(d.size >= 48 && d.size < 72);
            QVERIFY(d.delay >= 0 && d.delay <= 1500);
            QVERIFY(d.fallMs >= 1900 && d.fallMs <= 2499);
            QVERIFY(d.swayAmp >= 10 && d.swayAmp < 36);
            QVERIFY(d.tiltAmp >= 0.15 && d.tiltAmp < 0.40);
        }
    }

    void dropPath_data() {
        // The top travels from −60 to 600 + 60 = 660 over 2000 ms after the 1000 ms delay, so at
        // 2000 ms it is halfway at 300. Before the delay it holds at −60, and after the fall it
        // stays at 660.
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("top");
        // size 60, delay 1000, fall 2000: from -60 to 660.
        QTest::newRow("waiting above the top edge") << 500.0 << -60.0;
        QTest::newRow("starts") << 1000.0 << -60.0;
        QTest::newRow("half way") << 2000.0 << 300.0;
        QTest::newRow("below the bottom edge") << 3000.0 << 660.0;
        QTest::newRow("stays below") << 3900.0 << 660.0;
    }
    void dropPath() {
        QFETCH(double, ms);
        QFETCH(double, top);
        DropSpec d;
        d.x = 0.5;
        d.size = 60;
        d.delay = 1000;
        d.fallMs = 2000;
        d.swayAmp = 20;
        d.swaySpeed = 2 * pi / 1000;
        d.swayPhase = 0;
        d.tiltAmp = 0.3;
        d.tiltSpeed = 2 * pi / 2000;
        d.tiltPhase = pi / 2;
        const DropPose pose = EmojiRainEffectWidget::poseAt(d, ms, kArea);
        // Sway and tilt run on time since the delay, which is negative in the row at 500 ms. The
        // left edge sways around 0.5 × (800 − 60) = 370.
        const double t = ms - 1000;
        QVERIFY(close(pose.topLeft.y(), top));
        QVERIFY(close(pose.topLeft.x(), 0.5 * 740 + 20 * std::sin(2 * pi / 1000 * t)));
        QVERIFY(close(pose.rotation, 0.3 * std::sin(pi / 2 + 2 * pi / 2000 * t)));
    }

    void rainFade_data() {
        // Opacity stays 1 until 3700 ms, then falls linearly to 0 at 4000 ms: 3850 is halfway,
        // 0.5.
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("opacity");
        QTest::newRow("running") << 3000.0 << 1.0;
        QTest::newRow("fade begins") << 3700.0 << 1.0;
        QTest::newRow("half") << 3850.0 << 0.5;
        QTest::newRow("end") << 4000.0 << 0.0;
    }
    void rainFade() {
        QFETCH(double, ms);
        QFETCH(double, opacity);
        QVERIFY(close(EmojiRainEffectWidget::opacityAt(ms), opacity));
    }

    // The rain shows the tapped tile's own picture, one view per drop at the drop's size.
    void rainShowsTheTilesPicture() {
        EffectTestRig rig;
        rig.pictureColor = QColor(0, 0, 255);
        GameEffectServices services = rig.services();
        const TileEntity tile = BoardStoreFixture::tile(QStringLiteral("rain-tile"), QStringLiteral("b"));
        int finished = 0;
        EmojiRainEffectWidget view(services, &tile, [&] { ++finished; });
        // The rain lets taps through to the widgets underneath.
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        // All 18 pictures are made in the constructor, and each request names the tapped tile.
        QCOMPARE(view.pictureCount(), 18);
        QCOMPARE(rig.pictureTileIds, QStringList(18, QStringLiteral("rain-tile")));
        view.resize(800, 600);
        view.show();
        // At 2000 ms every drop is fully opaque. A drop whose middle lies on screen should show
        // the blue square there, and at least one such drop must.
        rig.ticker.run(2000, 20);
        const QImage shot = view.grab().toImage();
        int blue = 0;
        for (const DropSpec& drop : view.drops()) {
            const DropPose pose = EmojiRainEffectWidget::poseAt(drop, view.elapsedMs(), view.size());
            const QPoint middle = (pose.topLeft + QPointF(drop.size / 2, drop.size / 2)).toPoint();
            if (!shot.rect().contains(middle)) continue;
            const QColor c = shot.pixelColor(middle);
            if (c.blue() > 200 && c.red() < 60) ++blue;
        }
        QVERIFY(blue > 0);
        // 2000 + 2020 ms passes the 4000 ms end, so the finish callback has run exactly once.
        rig.ticker.run(2020, 20);
        QCOMPARE(finished, 1);
    }
};

QTEST_MAIN(TestBubblePopAndEmojiRain)
#include "test_bubble_pop_and_emoji_rain.moc"
