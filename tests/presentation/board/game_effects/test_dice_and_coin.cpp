/*
 * Checks the dice-roll and coin-toss effects. Pure static functions are tested against recomputed
 * formulas: face sequences, die and coin poses over time, pip layouts, sizes, perspective, labels,
 * and the shared scrim and fade from effect_painting. Whole widgets are then run on
 * EffectTestRig's ticker in 10 ms frames to pin when the result callback fires and when the effect
 * finishes. They also check that disposing early fires nothing, and that a coin at rest looks
 * different for each side.
 */
#include <QtTest>
#include <cmath>
#include <numbers>

#include "effect_test_rig.h"
#include "presentation/board/game_effects/coin_toss_effect_widget.h"
#include "presentation/board/game_effects/dice_roll_effect_widget.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/effect_painting.h"

using namespace tovaka;
using namespace tovaka::test;

// Registers AppLanguage so it can serve as a QTest data column.
Q_DECLARE_METATYPE(tovaka::AppLanguage)

namespace {

constexpr double pi = std::numbers::pi;

bool close(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

// Runs the view's clock in frames of 10 ms until `ms`.
void runTo(ManualFrameTicker& ticker, double& at, double ms) {
    // `at` carries the time already advanced across calls. The loop stops before a frame would
    // pass `ms`. For example, going from 0 to 1390 runs 139 frames, and a later call with 1395
    // runs none.
    while (at + 10 <= ms) {
        ticker.advance(10);
        at += 10;
    }
}

}  // namespace

class TestDiceAndCoin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No two neighbours equal, the last is the value, the one before it never is — for many runs.
    void faceSequence() {
        // Each of the 400 seeds rolls the value 1 + seed % 6, so every value is tried many times.
        for (std::uint32_t seed = 0; seed < 400; ++seed) {
            EffectRandom random(seed);
            const int value = 1 + static_cast<int>(seed % 6);
            const auto faces = DiceRollEffectWidget::buildFaceSequence(value, random);
            QCOMPARE(faces.back(), value);
            QVERIFY(faces[11] != value);
            for (std::size_t i = 0; i < faces.size(); ++i) {
                QVERIFY(faces[i] >= 1 && faces[i] <= 6);
                // On failure, the message names the seed that produced the repeat.
                if (i > 0) QVERIFY2(faces[i] != faces[i - 1], qPrintable(QString::number(seed)));
            }
        }
    }

    // A roll of 4: the sequence in steps of 90 ms, the last (from 1080 ms) 4, then the settle and the rest.
    void dieTimeline_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<int>("faceIndex");
        QTest::newRow("0 ms") << 0.0 << 0;
        QTest::newRow("89 ms") << 89.0 << 0;
        QTest::newRow("90 ms") << 90.0 << 1;
        QTest::newRow("1079 ms") << 1079.0 << 11;
        QTest::newRow("1080 ms") << 1080.0 << 12;
        QTest::newRow("1099 ms") << 1099.0 << 12;
        QTest::newRow("settling") << 1200.0 << -1;
        QTest::newRow("rest") << 1400.0 << -1;
    }
    // The face index is floor(ms / 90) up to 12. So 1079 ms gives 11 and 1080 ms gives 12. An
    // index of -1 in the data means the rolled value, which shows from 1100 ms on.
    void dieTimeline() {
        QFETCH(double, ms);
        QFETCH(int, faceIndex);
        const DiceRollEffectWidget::FaceSequence faces{1, 2, 3, 5, 6, 1, 2, 3, 5, 6, 1, 2, 4};
        const double s = 200;
        const DiePose pose = DiceRollEffectWidget::poseAt(ms, s, faces, 4);
        QCOMPARE(pose.face, faceIndex >= 0 ? faces[static_cast<std::size_t>(faceIndex)] : 4);
        // During the tumble, g = ms / 1100 is its progress. Each wobble is damped by (1 - g) and
        // dies out at 1100 ms.
        if (ms < 1100) {
            const double g = ms / 1100;
            QVERIFY(close(pose.rotation, 0.55 * std::sin(14 * g)));
            QVERIFY(close(pose.scale, 1 - 0.1 * g + 0.08 * std::sin(22 * g) * (1 - g)));
            QVERIFY(close(pose.offset.x(), 0.1 * s * std::sin(9 * g) * (1 - g)));
            QVERIFY(close(pose.offset.y(), 0.14 * s * std::sin(13 * g) * (1 - g)));
        } else if (ms < 1400) {
            // The settle takes 300 ms. k goes from 0 to 1 over it, easing the rotation to zero and
            // bouncing the scale up to 1.
            const double k = (ms - 1100) / 300;
            QVERIFY(close(pose.rotation, 0.55 * std::sin(14.0) * (1 - easing::easeOutBack(k))));
            QVERIFY(close(pose.scale, 0.9 + 0.1 * easing::elasticOut(k)));
            QCOMPARE(pose.offset, QPointF());
        } else {
            QCOMPARE(pose.rotation, 0.0);
            QCOMPARE(pose.scale, 1.0);
            QCOMPARE(pose.offset, QPointF());
        }
    }

    // At g = 1 the tumble gives rotation 0.55*sin 14 and scale 1 - 0.1 = 0.9. The settle must
    // start from exactly those values so there is no jump. An empty sequence is enough here,
    // because at 1100 ms the pose shows the given value rather than a sequence entry.
    void settleStartsWhereTheTumbleEnds() {
        const DiceRollEffectWidget::FaceSequence faces{};
        const DiePose end = DiceRollEffectWidget::poseAt(1100, 200, faces, 4);
        QVERIFY(close(end.rotation, 0.55 * std::sin(14.0)));
        QVERIFY(close(end.scale, 0.9));
    }

    // Pip offsets are in grid units of -1, 0 and 1 from the face center, in drawing order. A face
    // outside 1 to 6, such as 7, yields no pips.
    void pips_data() {
        QTest::addColumn<int>("face");
        QTest::addColumn<QList<QPointF>>("pips");
        QTest::newRow("1") << 1 << QList<QPointF>{{0, 0}};
        QTest::newRow("2") << 2 << QList<QPointF>{{-1, -1}, {1, 1}};
        QTest::newRow("3") << 3 << QList<QPointF>{{-1, -1}, {0, 0}, {1, 1}};
        QTest::newRow("4") << 4 << QList<QPointF>{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        QTest::newRow("5") << 5 << QList<QPointF>{{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
        QTest::newRow("6") << 6 << QList<QPointF>{{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
        QTest::newRow("7") << 7 << QList<QPointF>{};
    }
    void pips() {
        QFETCH(int, face);
        QFETCH(QList<QPointF>, pips);
        const std::vector<QPointF> offsets = DiceRollEffectWidget::pipOffsets(face);
        QCOMPARE(QList<QPointF>(offsets.begin(), offsets.end()), pips);
    }

    // The size is 0.4 of the shorter side up to a cap of 260. So 500 gives 200, while 720 would
    // give 288 and is capped.
    void sizes_data() {
        QTest::addColumn<double>("shorterSide");
        QTest::addColumn<double>("size");
        QTest::newRow("1280 x 720: capped") << 720.0 << 260.0;
        QTest::newRow("shorter side 500") << 500.0 << 200.0;
    }
    void sizes() {
        QFETCH(double, shorterSide);
        QFETCH(double, size);
        QVERIFY(close(DiceRollEffectWidget::dieSize(shorterSide), size));
        QVERIFY(close(CoinTossEffectWidget::coinSize(shorterSide), size));
        QVERIFY(close(CoinTossEffectWidget::tossHeight(shorterSide), 0.28 * shorterSide));
    }

    // Content stays fully opaque until 300 ms before the given duration, then falls linearly: 2450
    // of 2600 is halfway, giving 0.5. The scrim rises to 0.2, reaching 0.1 at 125 ms, and fades
    // along with the content. Both timings follow whatever duration is passed in, as the coin rows
    // at 2800 show.
    void scrimAndFade_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("scrim");
        QTest::newRow("dice start") << 0.0 << 2600.0 << 1.0 << 0.0;
        QTest::newRow("dice scrim half in") << 125.0 << 2600.0 << 1.0 << 0.1;
        QTest::newRow("dice fade begins") << 2300.0 << 2600.0 << 1.0 << 0.2;
        QTest::newRow("dice fading") << 2450.0 << 2600.0 << 0.5 << 0.1;
        QTest::newRow("dice end") << 2600.0 << 2600.0 << 0.0 << 0.0;
        QTest::newRow("coin fade begins") << 2500.0 << 2800.0 << 1.0 << 0.2;
        QTest::newRow("coin end") << 2800.0 << 2800.0 << 0.0 << 0.0;
    }
    void scrimAndFade() {
        QFETCH(double, ms);
        QFETCH(double, duration);
        QFETCH(double, content);
        QFETCH(double, scrim);
        QVERIFY(close(effect_painting::chanceContentOpacity(ms, duration), content));
        QVERIFY(close(effect_painting::chanceScrimOpacity(ms, duration), scrim));
    }

    // The result is spoken once, at the first frame at or after 1400 ms; the view ends at 2600 ms.
    void diceReportsItsResultOnce() {
        EffectTestRig rig;
        int results = 0;
        int finished = 0;
        GameEffectServices services = rig.services();
        DiceRollEffectWidget view(
            services, 4, [&] { ++results; }, [&] { ++finished; });
        // The overlay lets mouse events pass through to what lies below it.
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        view.resize(1280, 720);
        view.show();
        double at = 0;
        runTo(rig.ticker, at, 1390);
        QCOMPARE(results, 0);
        runTo(rig.ticker, at, 1400);
        QCOMPARE(results, 1);
        // The widget's own sequence must end on the value it was given.
        QCOMPARE(view.faceSequence().back(), 4);
        runTo(rig.ticker, at, 2590);
        QCOMPARE(finished, 0);
        runTo(rig.ticker, at, 2600);
        QCOMPARE(results, 1);
        QCOMPARE(finished, 1);
    }

    // Disposing at 1000 ms, before the 1400 ms result, must silence both the result and the
    // finish, even with the ticker running on.
    void diceDiscardedEarlySpeaksNothing() {
        EffectTestRig rig;
        int results = 0;
        int finished = 0;
        GameEffectServices services = rig.services();
        DiceRollEffectWidget view(
            services, 2, [&] { ++results; }, [&] { ++finished; });
        view.resize(800, 600);
        view.show();
        rig.ticker.run(1000);
        view.dispose();
        rig.ticker.run(3000);
        QCOMPARE(results, 0);
        QCOMPARE(finished, 0);
    }

    // Heads after 6 or 8 half-turns, tails after 5 or 7.
    void halfTurns_data() {
        QTest::addColumn<bool>("heads");
        QTest::addColumn<QList<int>>("allowed");
        QTest::newRow("heads") << true << QList<int>{6, 8};
        QTest::newRow("tails") << false << QList<int>{5, 7};
    }
    // Across 200 seeds, every allowed count must occur at least once. For each seed, the pose at
    // rest (1600 ms) must show the decided side.
    void halfTurns() {
        QFETCH(bool, heads);
        QFETCH(QList<int>, allowed);
        QSet<int> seen;
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            EffectRandom random(seed);
            const int n = CoinTossEffectWidget::halfTurnsFor(heads, random);
            QVERIFY(allowed.contains(n));
            seen.insert(n);
            // The side that faces the user at rest is the decided one.
            const CoinPose rest = CoinTossEffectWidget::poseAt(1600, n, 200, 100);
            QCOMPARE(CoinTossEffectWidget::showsFront(rest.angle), heads);
        }
        QCOMPARE(seen.size(), allowed.size());
    }

    void coinTimeline_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("offset");
        // The flight peaks halfway, at 650 of 1300 ms, where the spin has covered 0.75 of its
        // n*pi. A negative offset is upward, and the bounce peaks 0.1*s = 20 px up at 1450 ms.
        const double h = 100, s = 200, n = 6;
        QTest::newRow("start") << 0.0 << 0.0 << 0.0;
        QTest::newRow("highest at 650 ms") << 650.0 << n * pi * 0.75 << -h;
        QTest::newRow("lands at 1300 ms") << 1300.0 << n * pi << 0.0;
        QTest::newRow("bounce top at 1450 ms") << 1450.0 << n * pi << -0.1 * s;
        QTest::newRow("rest") << 1600.0 << n * pi << 0.0;
    }
    void coinTimeline() {
        QFETCH(double, ms);
        QFETCH(double, angle);
        QFETCH(double, offset);
        const CoinPose pose = CoinTossEffectWidget::poseAt(ms, 6, 200, 100);
        QVERIFY(close(pose.angle, angle));
        QVERIFY(close(pose.offsetY, offset));
    }

    // A face point (x, y) is seen at (x, y cos a) / (1 + 0.0012 y sin a); the back face is flipped first.
    void coinPerspective() {
        const double a = 0.7;
        const QPointF front = CoinTossEffectWidget::faceTransform(a, false).map(QPointF(30, 50));
        // With a = 0.7: w = 1 + 0.06*0.644 = 1.0387. The point (30, 50) therefore maps to about
        // (28.88, 36.82).
        const double w = 1 + 0.0012 * 50 * std::sin(a);
        QVERIFY(close(front.x(), 30 / w, 1e-9) && close(front.y(), 50 * std::cos(a) / w, 1e-9));
        // At pi, cos = -1 would put y at -40. Flipping the back face first brings it back to +40.
        const QPointF back = CoinTossEffectWidget::faceTransform(pi, true).map(QPointF(0, 40));
        // Half a turn shows the back upright: its top stays on top.
        QVERIFY(close(back.y(), 40, 1e-9));
    }

    void labels_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("heads");
        QTest::addColumn<QString>("tails");
        QTest::newRow("English") << AppLanguage::en << "Heads"
                                 << "Tails";
        QTest::newRow("Hebrew") << AppLanguage::he << QString::fromUtf8("עץ") << QString::fromUtf8("פלי");
        QTest::newRow("Arabic") << AppLanguage::ar << QString::fromUtf8("صورة") << QString::fromUtf8("كتابة");
    }
    // The rows pin the exact word for each language and side, so any wording change must update
    // them too.
    void labels() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, heads);
        QFETCH(QString, tails);
        QCOMPARE(CoinTossEffectWidget::sideLabel(language, true), heads);
        QCOMPARE(CoinTossEffectWidget::sideLabel(language, false), tails);
    }

    // A tails toss must use an odd number of half-turns. The result fires once, at 1600 ms, and
    // the view has finished by 2800 ms.
    void coinReportsItsResultOnceAt1600Ms() {
        EffectTestRig rig;
        int results = 0;
        int finished = 0;
        GameEffectServices services = rig.services();
        CoinTossEffectWidget view(
            services, false, [&] { ++results; }, [&] { ++finished; });
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(view.halfTurns() % 2 == 1);
        view.resize(800, 600);
        view.show();
        double at = 0;
        runTo(rig.ticker, at, 1590);
        QCOMPARE(results, 0);
        runTo(rig.ticker, at, 1600);
        QCOMPARE(results, 1);
        runTo(rig.ticker, at, 2800);
        QCOMPARE(results, 1);
        QCOMPARE(finished, 1);
    }

    // At rest the coin shows its side's word; the picture differs between heads and tails.
    void coinRestsOnItsSide() {
        EffectTestRig rig;
        GameEffectServices services = rig.services();
        QImage pictures[2];
        for (const bool heads : {true, false}) {
            CoinTossEffectWidget view(services, heads, {}, {});
            // Fixes the view's locale so the picture does not depend on the system's.
            view.setLocale(QLocale(QLocale::English));
            view.resize(600, 600);
            view.show();
            // At 2000 ms the coin is past its 1600 ms rest, and its 2800 ms run has not yet
            // reached the fade, which starts at 2500.
            rig.ticker.run(2000);
            pictures[heads ? 1 : 0] = view.grab().toImage();
            // The coin's gold at the centre of the area.
            const QColor middle = pictures[heads ? 1 : 0].pixelColor(300, 300 - 80);
            // The sampled pixel must be warm: red above 200 and blue below 160. The colour name is
            // printed on failure.
            QVERIFY2(middle.red() > 200 && middle.blue() < 160, qPrintable(middle.name()));
        }
        // The two sides must render differently, or the test could not tell heads from tails.
        QVERIFY(pictures[0] != pictures[1]);
    }
};

QTEST_MAIN(TestDiceAndCoin)
#include "test_dice_and_coin.moc"
