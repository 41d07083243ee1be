/*
 * Checks the rule GameEffectsController keeps for a single running effect. A play is accepted when
 * idle, and refused over a running effect unless it restarts confetti over confetti or fireworks
 * over fireworks. Each accepted play raises the generation by one. finish(generation) ends a run
 * only when it names the current generation. stopAll ends whatever runs, and dispose makes every
 * later call a no-op. Spies on the changed signal are attached after setup, so only real
 * transitions are counted. A refused request leaves nothing behind.
 */
#include <QSignalSpy>
#include <QtTest>

#include "presentation/board/game_effects/game_effects_controller.h"

using namespace tovaka;

// Registers the enum with the meta-type system so data tables can carry it in columns and QFETCH
// can read it back.
Q_DECLARE_METATYPE(tovaka::GameEffectKind)

namespace {

// Only the kind is set; the dice value, result callback and other fields keep their defaults.
GameEffectRequest effect(GameEffectKind kind) { return GameEffectRequest{.kind = kind}; }

// The ten kinds in one fixed order; the static list is built on the first call and shared after
// that.
const QList<GameEffectKind>& allKinds() {
    static const QList<GameEffectKind> kinds{GameEffectKind::confetti,    GameEffectKind::diceRoll,
                                             GameEffectKind::coinToss,    GameEffectKind::spinAndShake,
                                             GameEffectKind::fireworks,   GameEffectKind::bubblePop,
                                             GameEffectKind::emojiRain,   GameEffectKind::drumroll,
                                             GameEffectKind::scratchCard, GameEffectKind::revealTimer};
    return kinds;
}

// Indexed by the enum's integer value, so this order must match the values of GameEffectKind; used
// only to label data rows.
QString nameOf(GameEffectKind kind) {
    static const char* const names[] = {"confetti",  "diceRoll",  "coinToss", "spinAndShake", "fireworks",
                                        "bubblePop", "emojiRain", "drumroll", "scratchCard",  "revealTimer"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

}  // namespace

class TestGameEffectsController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh controller runs nothing, has issued no generation and is not disposed.
    void startsIdle() {
        GameEffectsController controller;
        QVERIFY(!controller.current());
        QCOMPARE(controller.generation(), 0);
        QVERIFY(!controller.isDisposed());
    }

    void playsWhenIdle() {
        GameEffectsController controller;
        // The spy is attached before the play, so the single emission from the first start is
        // counted.
        QSignalSpy changed(&controller, &GameEffectsController::changed);
        QVERIFY(controller.play(effect(GameEffectKind::confetti)));
        QCOMPARE(controller.generation(), 1);
        QCOMPARE(controller.current()->kind, GameEffectKind::confetti);
        QCOMPARE(changed.count(), 1);
    }

    // Over a running effect only confetti over confetti and fireworks over fireworks start (a restart).
    void secondEffectWhileRunning_data() {
        // Builds all 10 x 10 = 100 pairs; for example "confetti then confetti" expects true and
        // "confetti then fireworks" expects false.
        QTest::addColumn<GameEffectKind>("running");
        QTest::addColumn<GameEffectKind>("next");
        QTest::addColumn<bool>("accepted");
        for (GameEffectKind running : allKinds()) {
            for (GameEffectKind next : allKinds()) {
                const bool restart =
                    running == next && (next == GameEffectKind::confetti || next == GameEffectKind::fireworks);
                QTest::addRow("%s then %s", qPrintable(nameOf(running)), qPrintable(nameOf(next)))
                    << running << next << restart;
            }
        }
    }
    // The first play always succeeds from idle, so any refusal comes from the second; the spy
    // starts after it. A restart moves the generation from 1 to 2 and swaps in the new request.
    void secondEffectWhileRunning() {
        QFETCH(GameEffectKind, running);
        QFETCH(GameEffectKind, next);
        QFETCH(bool, accepted);
        GameEffectsController controller;
        QVERIFY(controller.play(effect(running)));
        QSignalSpy changed(&controller, &GameEffectsController::changed);
        QCOMPARE(controller.play(effect(next)), accepted);
        QCOMPARE(controller.generation(), accepted ? 2 : 1);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(controller.current()->kind, accepted ? next : running);
    }

    // The dice request's onResult never runs, even after the confetti it was refused behind
    // finishes with generation 1, so a refused request is not queued.
    void refusedEffectIsForgotten() {
        GameEffectsController controller;
        controller.play(effect(GameEffectKind::confetti));
        int results = 0;
        GameEffectRequest dice{.kind = GameEffectKind::diceRoll, .diceValue = 3, .onResult = [&] { ++results; }};
        QVERIFY(!controller.play(dice));
        controller.finish(1);
        QVERIFY(!controller.current());
        QCOMPARE(results, 0);
    }

    // Two confetti plays leave generation 2; 1 is the late finish of the run that was restarted,
    // and 3 is a generation never issued.
    void finishEndsOnlyTheCurrentRun_data() {
        QTest::addColumn<int>("reported");
        QTest::addColumn<bool>("ends");
        QTest::newRow("the current generation") << 2 << true;
        QTest::newRow("the restarted run") << 1 << false;
        QTest::newRow("a later generation") << 3 << false;
    }
    // Whatever is reported, the generation stays 2, so finish never moves the counter.
    void finishEndsOnlyTheCurrentRun() {
        QFETCH(int, reported);
        QFETCH(bool, ends);
        GameEffectsController controller;
        controller.play(effect(GameEffectKind::confetti));
        controller.play(effect(GameEffectKind::confetti));
        QSignalSpy changed(&controller, &GameEffectsController::changed);
        controller.finish(reported);
        QCOMPARE(!controller.current(), ends);
        QCOMPARE(changed.count(), ends ? 1 : 0);
        QCOMPARE(controller.generation(), 2);
    }

    // Drumroll gets generation 1 and finishes; a second finish(1) and a stopAll with nothing
    // running emit nothing.
    void finishOrStopWithNothingRunningNotifiesNobody() {
        GameEffectsController controller;
        controller.play(effect(GameEffectKind::drumroll));
        controller.finish(1);
        QSignalSpy changed(&controller, &GameEffectsController::changed);
        controller.finish(1);
        controller.stopAll();
        QCOMPARE(changed.count(), 0);
    }

    // After stopAll the dice roll gets generation 2, so the stopped spin's finish(1) leaves it
    // running.
    void stopAllEndsTheRunningEffect() {
        GameEffectsController controller;
        controller.play(effect(GameEffectKind::spinAndShake));
        QSignalSpy changed(&controller, &GameEffectsController::changed);
        controller.stopAll();
        QVERIFY(!controller.current());
        QCOMPARE(changed.count(), 1);
        // The stopped run's late report changes nothing for the next one.
        QVERIFY(controller.play(effect(GameEffectKind::diceRoll)));
        controller.finish(1);
        QCOMPARE(controller.current()->kind, GameEffectKind::diceRoll);
    }

    // After dispose, finish, stopAll and play are all ignored: the bubble pop stays current at
    // generation 1, and no changed signal follows, not even from dispose itself.
    void disposeEndsEverything() {
        GameEffectsController controller;
        controller.play(effect(GameEffectKind::bubblePop));
        QSignalSpy changed(&controller, &GameEffectsController::changed);
        controller.dispose();
        QVERIFY(controller.isDisposed());
        controller.finish(1);
        controller.stopAll();
        QVERIFY(!controller.play(effect(GameEffectKind::confetti)));
        QVERIFY(controller.current());
        QCOMPARE(controller.generation(), 1);
        QCOMPARE(changed.count(), 0);
    }

    // Used through its GameEffectsSink base, start keeps play's rule: fireworks starts, and
    // confetti over it is refused.
    void isTheTapDispatchersSink() {
        GameEffectsController controller;
        GameEffectsSink& sink = controller;
        QVERIFY(sink.start(effect(GameEffectKind::fireworks)));
        QVERIFY(!sink.start(effect(GameEffectKind::confetti)));
        sink.stopAll();
        QVERIFY(!controller.current());
    }
};

// No widgets are needed here, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestGameEffectsController)
#include "test_game_effects_controller.moc"
