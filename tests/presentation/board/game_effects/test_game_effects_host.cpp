/*
 * Drives GameEffectsHost, which wraps a board widget and follows a GameEffectsController. For most
 * kinds it lays a GameEffectView over the whole host. For spin and shake it moves the real board
 * out of view and draws its picture turned through childTransform. Each test builds an
 * EffectTestRig, whose ticker supplies time and which records haptics and players, and a
 * HostedBoard that plays effects on its controller. Advancing the ticker lets a layer finish, and
 * the finish reaches the controller. The tests check layer names and input, removal on finish or
 * stopAll, restarts, what is left behind, haptics, and presses that outlast an effect.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "effect_test_rig.h"
#include "presentation/board/game_effects/game_effect_view.h"
#include "presentation/board/game_effects/game_effects_controller.h"
#include "presentation/board/game_effects/game_effects_host.h"
#include "presentation/board/game_effects/spin_shake.h"
#include "support/board_store_fixture.h"
#include "support/window_input.h"

using namespace tovaka;
using namespace tovaka::test;

// Lets data tables carry GameEffectKind in their columns.
Q_DECLARE_METATYPE(tovaka::GameEffectKind)

namespace {

const QList<GameEffectKind>& allKinds() {
    static const QList<GameEffectKind> kinds{GameEffectKind::confetti,    GameEffectKind::diceRoll,
                                             GameEffectKind::coinToss,    GameEffectKind::spinAndShake,
                                             GameEffectKind::fireworks,   GameEffectKind::bubblePop,
                                             GameEffectKind::emojiRain,   GameEffectKind::drumroll,
                                             GameEffectKind::scratchCard, GameEffectKind::revealTimer};
    return kinds;
}

QString nameOf(GameEffectKind kind) {
    static const char* const names[] = {"confetti",  "diceRoll",  "coinToss", "spinAndShake", "fireworks",
                                        "bubblePop", "emojiRain", "drumroll", "scratchCard",  "revealTimer"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

// Fills the fields some kinds need before they can run: a dice value of 4, heads for the coin
// toss, and a fixture tile for emoji rain, scratch card and reveal timer; other kinds get only
// their kind.
GameEffectRequest effect(GameEffectKind kind) {
    GameEffectRequest request{.kind = kind};
    if (kind == GameEffectKind::diceRoll) request.diceValue = 4;
    if (kind == GameEffectKind::coinToss) request.heads = true;
    if (kind == GameEffectKind::emojiRain || kind == GameEffectKind::scratchCard || kind == GameEffectKind::revealTimer)
        request.tile = BoardStoreFixture::tile(QStringLiteral("tile-1"), QStringLiteral("board-1"));
    return request;
}

// A board of one button under a host of 800 x 600, shown.
struct HostedBoard {
    // The board goes into the host, which is built on the controller by reference. host is the
    // last member, so it is destroyed first, before the controller it follows.
    explicit HostedBoard(EffectTestRig& rig) {
        board = new QWidget;
        auto* layout = new QVBoxLayout(board);
        button = new QPushButton(QStringLiteral("tile"), board);
        button->setObjectName(QStringLiteral("boardTile"));
        button->setMinimumSize(200, 120);
        // In a corner: beside the cards of the scratch card and the reveal timer.
        layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
        // taps counts only clicks that actually reach the button, not ones swallowed by a layer.
        QObject::connect(button, &QPushButton::clicked, [this] { ++taps; });
        host = std::make_unique<GameEffectsHost>(controller, board, rig.services());
        host->resize(800, 600);
        host->show();
        // Waits for the window to be exposed, since taps are sent through its window handle.
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    // A real click through the window where the tile is drawn, so it lands on whatever is on top there.
    void tapTile() {
        // The tile's centre in board coordinates goes through the host's child transform, so when
        // the board is drawn turned the click lands where the tile appears; with the identity
        // transform it lands on the board position itself.
        const QPoint at = host->childTransform().map(QPointF(button->mapTo(board, button->rect().center()))).toPoint();
        QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, at);
    }

    // Declared before host, so the controller outlives the host that holds a reference to it.
    GameEffectsController controller;
    QWidget* board = nullptr;
    QPushButton* button = nullptr;
    int taps = 0;
    std::unique_ptr<GameEffectsHost> host;
};

}  // namespace

class TestGameEffectsHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty layer name marks the one kind with no layer, spin and shake; only bubble pop,
    // scratch card and reveal timer take pointer input.
    void layerPerEffect_data() {
        QTest::addColumn<GameEffectKind>("kind");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<bool>("takesInput");
        QTest::newRow("confetti") << GameEffectKind::confetti << "confettiEffect" << false;
        QTest::newRow("fireworks") << GameEffectKind::fireworks << "fireworksEffect" << false;
        QTest::newRow("dice roll") << GameEffectKind::diceRoll << "diceRollEffect" << false;
        QTest::newRow("coin toss") << GameEffectKind::coinToss << "coinTossEffect" << false;
        QTest::newRow("spin and shake") << GameEffectKind::spinAndShake << "" << false;
        QTest::newRow("bubble pop") << GameEffectKind::bubblePop << "bubblePopEffect" << true;
        QTest::newRow("emoji rain") << GameEffectKind::emojiRain << "emojiRainEffect" << false;
        QTest::newRow("drumroll") << GameEffectKind::drumroll << "drumrollEffect" << false;
        QTest::newRow("scratch card") << GameEffectKind::scratchCard << "scratchCardEffect" << true;
        QTest::newRow("reveal timer") << GameEffectKind::revealTimer << "revealTimerEffect" << true;
    }
    // Compares the static queries with the table, then checks that a live layer covers the whole
    // host rect, carries generation 1 and has started.
    void layerPerEffect() {
        QFETCH(GameEffectKind, kind);
        QFETCH(QString, layer);
        QFETCH(bool, takesInput);
        EffectTestRig rig;
        HostedBoard board(rig);
        QVERIFY(board.controller.play(effect(kind)));
        QCOMPARE(GameEffectsHost::isLayered(kind), !layer.isEmpty());
        QCOMPARE(GameEffectsHost::layerTakesPointerInput(kind), takesInput);
        if (layer.isEmpty()) {
            QVERIFY(!board.host->layer());
        } else {
            QVERIFY(board.host->layer());
            QCOMPARE(board.host->layer()->objectName(), layer);
            QCOMPARE(board.host->layer()->geometry(), board.host->rect());
            QCOMPARE(board.host->layer()->takesPointerInput(), takesInput);
            QCOMPARE(board.host->layerGeneration(), 1);
            QVERIFY(board.host->layer()->hasStarted());
        }
        // A tap on the board reaches the tile only through a layer that lets it through.
        board.tapTile();
        // A layer that takes input swallows the tap, leaving taps at 0.
        QCOMPARE(board.taps, takesInput ? 0 : 1);
    }

    // Confetti ends at 3200 ms of ticker time. The host drops the layer at once, but the object
    // itself goes only when deferred deletions are sent, and only then does the QPointer clear.
    void finishOfTheLayerRemovesIt() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::confetti));
        QPointer<GameEffectView> layer = board.host->layer();
        rig.ticker.run(3200);
        QVERIFY(!board.controller.current());
        QVERIFY(!board.host->layer());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!layer);
    }

    // The refused dice roll neither replaces the confetti layer nor reports a result after the
    // confetti ends and its layer goes.
    void refusedEffectLeavesTheRunningLayer() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::confetti));
        GameEffectView* confetti = board.host->layer();
        int results = 0;
        GameEffectRequest dice = effect(GameEffectKind::diceRoll);
        dice.onResult = [&] { ++results; };
        QVERIFY(!board.controller.play(dice));
        QCOMPARE(board.host->layer(), confetti);
        rig.ticker.run(3200);
        QCOMPARE(results, 0);
        QVERIFY(!board.host->layer());
    }

    // The restart comes at 2000 ms. The old layer is either deleted already or disposed, and only
    // one GameEffectView child remains.
    void restartBuildsAFreshLayerAndIgnoresTheOldFinish() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::confetti));
        QPointer<GameEffectView> first = board.host->layer();
        rig.ticker.run(2000);
        QVERIFY(board.controller.play(effect(GameEffectKind::confetti)));
        GameEffectView* second = board.host->layer();
        QVERIFY(second != first);
        QVERIFY(!first || first->isDisposed());
        QCOMPARE(board.host->layerGeneration(), 2);
        QCOMPARE(board.host->findChildren<GameEffectView*>().size(), 1);
        // The first run would have ended at 3200 ms; the new one covers the board for another 3200 ms.
        rig.ticker.run(3100);
        QCOMPARE(board.host->layer(), second);
        rig.ticker.run(200);
        QVERIFY(!board.host->layer());
    }

    // stopAll at 500 ms removes the layer synchronously, with no view child left and no ticker
    // holder, and taps reach the tile again.
    void stopAllRemovesTheLayerAtOnce() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::bubblePop));
        rig.ticker.run(500);
        board.controller.stopAll();
        QVERIFY(!board.host->layer());
        QCOMPARE(board.host->findChildren<GameEffectView*>().size(), 0);
        QCOMPARE(rig.ticker.holders(), 0);
        board.tapTile();
        QCOMPARE(board.taps, 1);
    }

    // After setController, plays on the old controller build no layer, and the new controller's
    // drumroll does.
    void movesToAnotherController() {
        EffectTestRig rig;
        HostedBoard board(rig);
        GameEffectsController other;
        board.host->setController(other);
        board.controller.play(effect(GameEffectKind::confetti));
        QVERIFY(!board.host->layer());
        other.play(effect(GameEffectKind::drumroll));
        QCOMPARE(board.host->layer()->objectName(), QStringLiteral("drumrollEffect"));
    }

    // Every effect plays to its end in the host and leaves nothing behind.
    void everyEffectRunsToItsEnd_data() {
        QTest::addColumn<GameEffectKind>("kind");
        QTest::addColumn<int>("endsWithinMs");
        for (GameEffectKind kind : allKinds()) {
            int ms = 0;
            switch (kind) {
                case GameEffectKind::confetti:
                    ms = 3200;
                    break;
                case GameEffectKind::diceRoll:
                    ms = 2600;
                    break;
                case GameEffectKind::coinToss:
                    ms = 2800;
                    break;
                case GameEffectKind::spinAndShake:
                    ms = 1600;
                    break;
                case GameEffectKind::fireworks:
                    ms = 5000;
                    break;
                case GameEffectKind::bubblePop:
                    ms = 7000;
                    break;
                case GameEffectKind::emojiRain:
                    ms = 4000;
                    break;
                case GameEffectKind::drumroll:
                    ms = 3000;
                    break;
                case GameEffectKind::scratchCard:
                    ms = 60000;
                    break;
                case GameEffectKind::revealTimer:
                    ms = 11800;
                    break;
            }
            QTest::addRow("%s", qPrintable(nameOf(kind))) << kind << ms;
        }
    }
    // The children and top-level windows are snapshotted before the play, so anything the effect
    // leaves behind shows up in the comparisons below.
    void everyEffectRunsToItsEnd() {
        QFETCH(GameEffectKind, kind);
        QFETCH(int, endsWithinMs);
        EffectTestRig rig;
        HostedBoard board(rig);
        const int windowsBefore = topLevelCount();
        const QList<QObject*> childrenBefore = board.host->children();
        int results = 0;
        GameEffectRequest request = effect(kind);
        request.onResult = [&] { ++results; };
        QVERIFY(board.controller.play(request));
        rig.ticker.run(endsWithinMs - 20);
        QVERIFY(board.controller.current());
        rig.ticker.run(40);
        QVERIFY(!board.controller.current());
        // Only the dice roll and the coin toss report a result, once each.
        if (kind == GameEffectKind::diceRoll || kind == GameEffectKind::coinToss) QCOMPARE(results, 1);

        // Also checks that no spin is left, the transform is identity, the board fills the host
        // again, no ticker holder or extra child or window remains, and every recorded player is
        // null.
        QVERIFY(!board.host->layer());
        QVERIFY(!board.host->isSpinning());
        QCOMPARE(board.host->childTransform(), QTransform());
        QCOMPARE(board.board->geometry(), board.host->rect());
        QCOMPARE(rig.ticker.holders(), 0);
        QCOMPARE(board.host->children(), childrenBefore);
        QCOMPARE(topLevelCount(), windowsBefore);
        for (const auto& player : rig.players) QVERIFY(!player);
        board.tapTile();
        QCOMPARE(board.taps, 1);
    }

    // The spin opens with a single heavy impact and shows spinShakeLayer while the board sits
    // outside the host rect. At 450 ms the host transform equals SpinShake::transform for the
    // current spin value and an 800 x 600 size.
    void spinStartsWithAHeavyImpactAndRendersTheBoardTurned() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::spinAndShake));
        QVERIFY(board.host->isSpinning());
        QCOMPARE(rig.haptics.requests, std::vector<HapticFeedback>{HapticFeedback::heavyImpact});
        // The real board waits outside the visible area; its picture is drawn turned in its place.
        QVERIFY(!board.host->rect().intersects(board.board->geometry()));
        auto* layer = board.host->findChild<QWidget*>(QStringLiteral("spinShakeLayer"));
        QVERIFY(layer && layer->isVisible());
        rig.ticker.advance(450);
        QCOMPARE(board.host->childTransform(), SpinShake::transform(board.host->spinValue(), QSizeF(800, 600)));
        QVERIFY(board.host->childTransform() != QTransform());
        // The tiles stay usable where they are drawn: a tap on the turned picture of the tile reaches it.
        const QPointF tile = QRectF(board.button->geometry()).center();
        const QPoint drawnAt = board.host->childTransform().map(tile).toPoint();
        QTest::mouseClick(board.host->windowHandle(), Qt::LeftButton, {}, drawnAt);
        QCOMPARE(board.taps, 1);
    }

    // A press on the turned board that outlasts the spin still ends on the tile it began on: the spin's layer keeps
    // the press till its release instead of hiding under it, which would leave the tile pressed.
    void aPressHeldPastTheSpinEndsOnItsTile() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::spinAndShake));
        rig.ticker.advance(450);
        const QPoint drawnAt = board.host->childTransform().map(QRectF(board.button->geometry()).center()).toPoint();
        Finger finger(*board.host);
        finger.press(drawnAt);
        QVERIFY(board.button->isDown());
        rig.ticker.run(1600, 10);
        QVERIFY(!board.host->isSpinning());
        QCOMPARE(board.board->geometry(), board.host->rect());
        finger.release(drawnAt);
        QVERIFY(!board.button->isDown());
        QTRY_VERIFY(!board.host->findChild<QWidget*>(QStringLiteral("spinShakeLayer"))->isVisible());
        board.tapTile();
        QCOMPARE(board.taps, 1);
    }

    // A layer that ends while it holds a press (a scratch stroke held past the close, say) keeps the press till it
    // ends, shown but drawing nothing and doing nothing, and goes with the release.
    void aLayerEndedDuringItsPressGoesWithTheRelease_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    // stopAll in the middle of a stroke detaches the card from the host, yet it stays alive,
    // visible and disposed. Further moves take no ticker holder, and the release lets it be
    // deleted, which QTRY waits for. Mouse and touch take the same path.
    void aLayerEndedDuringItsPressGoesWithTheRelease() {
        QFETCH(bool, touch);
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::scratchCard));
        QPointer<GameEffectView> card = board.host->layer();
        QVERIFY(card);
        const QPoint middle = board.host->rect().center();
        Pointer pointer(*board.host, touch);
        pointer.press(middle);
        pointer.glide(middle, middle + QPoint(40, 0));
        board.controller.stopAll();
        QVERIFY(!board.host->layer());
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QVERIFY(card->isDisposed());
        pointer.glide(middle + QPoint(40, 0), middle + QPoint(80, 10));
        QCOMPARE(rig.ticker.holders(), 0);
        pointer.release(middle + QPoint(80, 10));
        QTRY_VERIFY(!card);
        board.tapTile();
        QCOMPARE(board.taps, 1);
    }

    // A second spin during the first is refused and leaves both the spin value and the single
    // heavy impact unchanged.
    void secondSpinIsRefused() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::spinAndShake));
        rig.ticker.advance(400);
        const double value = board.host->spinValue();
        QVERIFY(!board.controller.play(effect(GameEffectKind::spinAndShake)));
        QCOMPARE(board.host->spinValue(), value);
        QCOMPARE(rig.haptics.count(HapticFeedback::heavyImpact), 1);
    }

    // stopAll at 300 ms resets the spin value to 0, the transform to identity and the board to the
    // host rect, hides the spin layer, and frees the ticker.
    void stopAllSnapsTheBoardBack() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::spinAndShake));
        rig.ticker.advance(300);
        board.controller.stopAll();
        QVERIFY(!board.host->isSpinning());
        QCOMPARE(board.host->spinValue(), 0.0);
        QCOMPARE(board.host->childTransform(), QTransform());
        QCOMPARE(board.board->geometry(), board.host->rect());
        QVERIFY(!board.host->findChild<QWidget*>(QStringLiteral("spinShakeLayer"))->isVisible());
        QCOMPARE(rig.ticker.holders(), 0);
    }

    // One vibration as the shake begins, and a medium pulse for each shake step the clock reaches.
    void spinHaptics() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::spinAndShake));
        rig.ticker.run(1600, 10);
        QVERIFY(!board.controller.current());
        QCOMPARE(rig.haptics.count(HapticFeedback::heavyImpact), 1);
        QCOMPARE(rig.haptics.count(HapticFeedback::vibrate), 1);
        QCOMPARE(rig.haptics.count(HapticFeedback::mediumImpact), 9);
    }

    // Disposing the controller mid-spin makes it ignore the finish, yet the spin still ends by
    // 1700 ms and the board is restored.
    void spinEndsEvenWhenTheControllerIsDisposed() {
        EffectTestRig rig;
        HostedBoard board(rig);
        board.controller.play(effect(GameEffectKind::spinAndShake));
        board.controller.dispose();
        rig.ticker.run(1700);
        QVERIFY(!board.host->isSpinning());
        QCOMPARE(board.board->geometry(), board.host->rect());
    }

    // The controller is destroyed while fireworks run. After 5100 ms the layer reports finished
    // but is still held, since there is no controller left for the finish to end the run.
    void hostOutlivesItsController() {
        EffectTestRig rig;
        auto controller = std::make_unique<GameEffectsController>();
        GameEffectsHost host(*controller, new QWidget, rig.services());
        host.resize(400, 300);
        host.show();
        controller->play(effect(GameEffectKind::fireworks));
        controller.reset();
        rig.ticker.run(5100);
        QVERIFY(host.layer());
        QVERIFY(host.layer()->isFinished());
    }
};

// Widgets need a full application object, unlike the controller test.
QTEST_MAIN(TestGameEffectsHost)
#include "test_game_effects_host.moc"
