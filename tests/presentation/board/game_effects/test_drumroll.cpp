/*
 * Checks the drumroll effect. One part covers sound handling: which keys it plays, that it plays
 * them on a player it creates itself once shown, that stopAll through a GameEffectsHost silences
 * it, and that missing or failing audio changes nothing visible. The other part covers the pure
 * functions behind the picture: stick strikes, stick and drum geometry, the pulsing vignette, the
 * closing fanfare frame, the burst pieces and the star outline. Timing is driven by
 * EffectTestRig's manual ticker in 10 ms steps.
 */
#include <QtTest>
#include <cmath>
#include <numbers>

#include "effect_test_rig.h"
#include "presentation/board/game_effects/drumroll_effect_widget.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/game_effects_controller.h"
#include "presentation/board/game_effects/game_effects_host.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

constexpr double pi = std::numbers::pi;

bool close(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

// The key sounds/drumroll.mp3 as resolved under the rig's /sounds/ root, which is the path the
// fake player records.
QString drumrollFile() { return QStringLiteral("/sounds/sounds/drumroll.mp3"); }
QString tadaFile() { return QStringLiteral("/sounds/sounds/tada.mp3"); }

}  // namespace

class TestDrumroll : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void soundKeys() {
        QCOMPARE(DrumrollEffectWidget::drumrollSound(), QStringLiteral("sounds/drumroll.mp3"));
        QCOMPARE(DrumrollEffectWidget::tadaSound(), QStringLiteral("sounds/tada.mp3"));
    }

    // The drumroll plays from the start on a player of the view's own; the fanfare once at 1800 ms.
    void soundsFollowTheTimeline() {
        EffectTestRig rig;
        GameEffectServices services = rig.services();
        int finished = 0;
        auto view = std::make_unique<DrumrollEffectWidget>(services, [&] { ++finished; });
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        // No player exists before the view is shown. Showing it creates exactly one and starts the
        // drumroll on it at once.
        QVERIFY(rig.players.empty());
        view->resize(800, 600);
        view->show();
        QCOMPARE(rig.players.size(), std::size_t(1));
        QPointer<FakeAudioPlayer> player = rig.players.front();
        QCOMPARE(player->playedPaths, QStringList{drumrollFile()});
        // With 10 ms steps, 1790 ms is the last frame before the fanfare is due at 1800 ms.
        rig.ticker.run(1790, 10);
        QVERIFY(!view->fanfarePlayed());
        rig.ticker.run(10, 10);
        QCOMPARE(player->playedPaths, (QStringList{drumrollFile(), tadaFile()}));
        // The effect ends at 3000 ms: 1800 + 1190 + 10.
        rig.ticker.run(1190, 10);
        QCOMPARE(finished, 0);
        rig.ticker.run(10, 10);
        QCOMPARE(finished, 1);
        QCOMPARE(player->playedPaths.size(), 2);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The player goes away together with the view once deferred deletions have been processed.
        QVERIFY(!player);
    }

    // Leaving the board at 1 s silences the drumroll at once, and no fanfare follows.
    void leavingStopsTheSound() {
        EffectTestRig rig;
        GameEffectsController controller;
        GameEffectsHost host(controller, new QWidget, rig.services());
        host.resize(800, 600);
        host.show();
        controller.play(GameEffectRequest{.kind = GameEffectKind::drumroll});
        QPointer<FakeAudioPlayer> player = rig.players.front();
        rig.ticker.run(1000);
        // Stopping at 1000 ms must remove the host's layer immediately.
        controller.stopAll();
        QVERIFY(!host.layer());
        // The player may already be gone. If it is still alive, it must have been stopped exactly
        // once.
        QVERIFY(!player || player->stopCount == 1);
        QVERIFY(!player || player->state() == AudioPlayer::State::Stopped);
        rig.ticker.run(3000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!player);
        // No second player is ever created for the fanfare.
        QCOMPARE(rig.players.size(), std::size_t(1));
    }

    // Missing sounds, no player, or a player that cannot play: the effect looks and ends the same.
    void withoutSoundsTheEffectIsTheSame_data() {
        QTest::addColumn<int>("variant");
        QTest::newRow("sound files missing") << 0;
        QTest::newRow("no player") << 1;
        QTest::newRow("player fails") << 2;
    }
    // Variant 0: the sound files are missing, so the player plays nothing. Variant 1: there is no
    // player factory. Variant 2: the player refuses to play and later reports a failure. In every
    // case the fanfare flag is set by 2000 ms and the finish comes at 3000 ms.
    void withoutSoundsTheEffectIsTheSame() {
        QFETCH(int, variant);
        EffectTestRig rig;
        rig.soundsAvailable = variant != 0;
        GameEffectServices services = rig.services();
        if (variant == 1) services.createSoundPlayer = {};
        if (variant == 2) {
            services.createSoundPlayer = [&rig]() -> std::unique_ptr<AudioPlayer> {
                auto player = std::make_unique<FakeAudioPlayer>();
                player->playSucceeds = false;
                rig.players.push_back(player.get());
                return player;
            };
        }
        int finished = 0;
        DrumrollEffectWidget view(services, [&] { ++finished; });
        view.resize(800, 600);
        view.show();
        rig.ticker.run(2000, 10);
        QVERIFY(view.fanfarePlayed());
        if (variant == 0) QVERIFY(rig.players.front()->playedPaths.isEmpty());
        // A playback failure in the middle of the effect must not shift the timing.
        if (variant == 2) rig.players.front()->failPlayback(QStringLiteral("broken"));
        rig.ticker.run(990, 10);
        QCOMPARE(finished, 0);
        rig.ticker.run(10, 10);
        QCOMPARE(finished, 1);
    }

    // The sticks strike in turn, twelve times a second.
    void sticks_data() {
        QTest::addColumn<double>("s");
        QTest::addColumn<bool>("leftDown");
        QTest::newRow("start: right down") << 0.0 << false;
        QTest::newRow("second strike: left down") << 1.0 / 12 + 0.001 << true;
        QTest::newRow("third strike: right down") << 2.0 / 12 + 0.001 << false;
        QTest::newRow("1.5 s") << 1.5 + 0.001 << false;
    }
    // At 12 strikes a second, strike index floor(12 s) even puts the right stick down and odd puts
    // the left. For example, 1.5 s gives 18, so the right stick. The extra 0.001 keeps each sample
    // off a boundary.
    void sticks() {
        QFETCH(double, s);
        QFETCH(bool, leftDown);
        QCOMPARE(DrumrollEffectWidget::stickDown(-1, s), leftDown);
        QCOMPARE(DrumrollEffectWidget::stickDown(1, s), !leftDown);
    }

    void drumGeometry() {
        const QPointF c(400, 300);
        const double S = 200;
        // With c = (400, 300) and S = 200, the left grip is at (c.x - 0.75S, c.y - 0.65S) = (250,
        // 170).
        QCOMPARE(DrumrollEffectWidget::stickGrip(c, S, -1), QPointF(250, 170));
        QCOMPARE(DrumrollEffectWidget::stickTip(c, S, 1, true), QPointF(444, 300 - 6.4));
        QCOMPARE(DrumrollEffectWidget::stickTip(c, S, -1, false), QPointF(310, 190));
        const double v = 0.3;
        // The drum only bobs vertically; its x stays at the center.
        QVERIFY(close(DrumrollEffectWidget::drumCenter(c, v).y(), 300 + std::sin(55 * 0.9) * 1.5 * 0.7));
        QCOMPARE(DrumrollEffectWidget::drumCenter(c, v).x(), 400.0);
    }

    void vignette_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("k");
        QTest::newRow("start") << 0.0 << 0.0 << 0.0;
        QTest::newRow("coming in") << 0.075 << 0.135
                                   << (0.08 + 0.14 * 0.075 * (0.5 + 0.5 * std::sin(2 * pi * 4 * 0.135))) * 0.5;
        QTest::newRow("in") << 0.15 << 0.27 << 0.08 + 0.14 * 0.15 * (0.5 + 0.5 * std::sin(2 * pi * 4 * 0.27));
        // At s = 1.5625 the phase is 12.5*pi, where the sine peaks at 1, so the pulse factor is
        // exactly 1.
        QTest::newRow("late, pulse at its peak") << 0.9 << 1.5625 << 0.08 + 0.14 * 0.9;
    }
    void vignette() {
        QFETCH(double, x);
        QFETCH(double, s);
        QFETCH(double, k);
        QVERIFY(close(DrumrollEffectWidget::vignetteStrength(x, s), k));
    }

    // At 2.0 s the star grows and turns and the glow spreads; everything fades from 2.52 s.
    void fanfare_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("opacity");
        QTest::newRow("1.8 s") << 1.8 << 1.0;
        QTest::newRow("2.0 s") << 2.0 << 1.0;
        QTest::newRow("2.52 s") << 2.52 << 1.0;
        QTest::newRow("2.76 s") << 2.76 << 0.5;
        QTest::newRow("3.0 s") << 3.0 << 0.0;
    }
    void fanfare() {
        QFETCH(double, seconds);
        QFETCH(double, opacity);
        const double L = 600;
        // The fanfare covers the last 40 % of a 3 s timeline. For example, 1.8 s gives x = 0, 2.52
        // s gives 0.6 and 3.0 s gives 1. Opacity falls linearly from x = 0.6, giving 0.5 at 2.76
        // s, where x = 0.8.
        const double x = (seconds / 3 - 0.6) / 0.4;
        const TadaFrame frame = DrumrollEffectWidget::tadaAt(x, L);
        const double g = easing::easeOutCubic(x);
        QVERIFY(close(frame.opacity, opacity, 1e-9));
        // Glow and star radius grow with easeOutCubic of x, from 0.05L and 0.04L respectively. The
        // star turns 0.6 rad per unit of x.
        QVERIFY(close(frame.glowRadius, 0.05 * L + 0.3 * g * L));
        QVERIFY(close(frame.starRadius, (0.04 + 0.18 * g) * L));
        QVERIFY(close(frame.starRotation, 0.6 * x));
    }

    void burstPieces() {
        // Angle pi/2 points straight down, so only y changes.
        const BurstSpec piece{.angle = pi / 2, .speed = 0.8, .size = 10, .color = Qt::red, .spin = 5};
        const QPointF middle(400, 300);
        const double x = 0.5;
        const auto [at, rotation] = DrumrollEffectWidget::burstPieceAt(piece, middle, 600, x);
        const double st = 0.6;
        const double distance = 0.8 * 600 * (1 - std::exp(-3 * st)) / 3;
        QVERIFY(close(at.x(), 400, 1e-9));
        // Traced: distance = 480*(1 - e^-1.8)/3 = 133.6 and gravity adds 0.35*600*0.36 = 75.6, so
        // y is about 509.2.
        QVERIFY(close(at.y(), 300 + distance + 0.35 * 600 * st * st, 1e-9));
        QVERIFY(close(rotation, 5 * st));

        EffectRandom random(2);
        // Seed 2 must give 30 pieces, each with speed, size and spin inside fixed ranges.
        const std::vector<BurstSpec> burst = DrumrollEffectWidget::makeBurst(random);
        QCOMPARE(burst.size(), std::size_t(30));
        for (const BurstSpec& p : burst) {
            QVERIFY(p.speed >= 0.5 && p.speed < 1.1 && p.size >= 6 && p.size < 14);
            QVERIFY(std::abs(p.spin) >= 3 && std::abs(p.spin) < 9);
        }
    }

    void star() {
        const QPainterPath star = DrumrollEffectWidget::unitStar();
        // The path has 17 elements. It starts at the top of the unit circle, (0, -1), and its next
        // point lies on the inner radius 0.42.
        QCOMPARE(star.elementCount(), 17);
        const QPainterPath::Element top = star.elementAt(0);
        QVERIFY(close(top.x, 0, 1e-12) && close(top.y, -1, 1e-12));
        const QPainterPath::Element inner = star.elementAt(1);
        QVERIFY(close(std::hypot(inner.x, inner.y), 0.42, 1e-12));
    }
};

QTEST_MAIN(TestDrumroll)
#include "test_drumroll.moc"
