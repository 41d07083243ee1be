/*
 * Tests for HomeLockButton drive a real button in a window with a simulated finger, then read the
 * outcome from the HomeLockState, HomeUiState, a fake PIN gate and a fake help bubble handed to it
 * through HomeLockButtonServices. LockFixture builds all of these with selection mode on and one
 * board selected, so each test can tell whether locking or unlocking kept the selection. The hold
 * duration passed to the fixture picks the path: kEndlessHold keeps any press short of completing,
 * while kQuickHold lets a held press finish within a few turns of the event loop. The tests cover
 * help on a tap, unlocking by a full hold, cancelled presses, locking again with a tap, the
 * lock-code dialog and closing the bubble.
 */
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_ui_state.h"
#include "presentation/home/home_lock_button.h"
#include "support/fake_help_bubble.h"
#include "support/fake_pin_lock_gate.h"
#include "support/window_input.h"

using namespace tovaka;
using namespace std::chrono_literals;

namespace {

// A hold that never completes within a test, for presses released early.
constexpr std::chrono::milliseconds kEndlessHold = std::chrono::hours(1);
// A hold that completes at the next turns of the event loop.
constexpr std::chrono::milliseconds kQuickHold = 1ms;

// Builds the button over a fresh lock state, UI state and fakes; the default hold is endless, so
// only tests that pass kQuickHold can finish a hold.
struct LockFixture {
    explicit LockFixture(std::chrono::milliseconds hold = kEndlessHold) {
        // The selection is set up front so tests can check that unlocking keeps it and that
        // locking ends it.
        ui.setSelectionMode(true);
        ui.setSelectedBoardIds({QStringLiteral("b1")});
        window.resize(300, 200);
        button = std::make_unique<HomeLockButton>(
            HomeLockButtonServices{
                .lock = lock, .ui = ui, .pinLock = pinLock, .helpBubble = bubble, .holdDuration = hold},
            &window);
        // The button sits near the top-left of the 300×200 window, while beside() is near the
        // bottom-right corner, so a finger there is off the button.
        button->move(20, 20);
        (void)test::inputWindow(window);
    }

    // The button's centre and a point beside it, in the window.
    QPoint on() const { return test::centreInWindow(*button); }
    static QPoint beside() { return QPoint(280, 180); }

    void press() { finger.press(on()); }
    void release() { finger.release(on()); }
    // The finger slides off the button and comes up beside it.
    void slideOff() {
        // Moving while still down and then releasing away from the button is the cancel gesture,
        // as opposed to an early release on it.
        finger.glide(on(), beside());
        finger.release(beside());
    }

    void shortTap() { finger.click(on()); }

    // Finger down until the hold completes, then up.
    void holdToEnd() {
        press();
        // Both checks retry until the hold has finished and the fill has gone back to zero, so the
        // release below comes only after the hold completed.
        QTRY_VERIFY(!button->isHoldRunning());
        QTRY_COMPARE(button->progress(), 0.0);
        release();
    }

    QWidget window;
    test::Finger finger{window};
    HomeLockState lock;
    HomeUiState ui;
    FakePinLockGate pinLock;
    FakeHelpBubble bubble;
    // Declared last, the button is destroyed first, while the state objects and fakes it was given
    // still exist; the window, declared first, is destroyed last.
    std::unique_ptr<HomeLockButton> button;
};

}  // namespace

class TestHomeLockButton : public QObject {
    Q_OBJECT

private slots:
    void startsLockedWithItsLabel() {
        LockFixture f;
        QVERIFY(f.lock.isLocked());
        QCOMPARE(f.button->text(), AppLocalizations::of(f.button.get()).homeLockEditMode());
    }

    // Three taps in a row: the first shows the help anchored to the button, the second only closes
    // it, and the third shows it again.
    void aQuickTapShowsTheHelpAndATapOnItOnlyClosesIt() {
        LockFixture f;
        f.shortTap();
        QCOMPARE(f.bubble.shownTexts, QStringList{AppLocalizations::of(f.button.get()).homeLockHelp()});
        QCOMPARE(f.bubble.lastAnchor, f.button.get());
        QCOMPARE(f.bubble.showing, 1);

        f.shortTap();
        QCOMPARE(f.bubble.showing, 0);
        // Still one shown text: the closing tap did not show the help a second time, and it did
        // not unlock either.
        QCOMPARE(f.bubble.shownTexts.size(), 1);
        QVERIFY(f.lock.isLocked());

        f.shortTap();
        QCOMPARE(f.bubble.showing, 1);
    }

    // With kQuickHold the hold completes; the release that follows must neither lock again nor
    // show the help.
    void holdingToTheEndUnlocksAndItsReleaseDoesNotLockAgain() {
        LockFixture f(kQuickHold);
        f.holdToEnd();
        QVERIFY(!f.lock.isLocked());
        QVERIFY(f.bubble.shownTexts.isEmpty());
        // The selection is kept while unlocking.
        QVERIFY(f.ui.selectionMode());
    }

    // A release before an endless hold ends counts as a tap: the state stays locked, the fill
    // resets to zero and the help is shown once.
    void releasingBeforeTheEndLeavesItLocked() {
        LockFixture f;
        f.press();
        QVERIFY(f.button->isHoldRunning());
        QTRY_VERIFY(f.button->progress() > 0 || f.button->isHoldRunning());
        f.release();
        QVERIFY(f.lock.isLocked());
        QVERIFY(!f.button->isHoldRunning());
        QCOMPARE(f.button->progress(), 0.0);
        QCOMPARE(f.bubble.showing, 1);
    }

    // Sliding off and releasing beside the button cancels the press, so it neither unlocks nor
    // shows the help.
    void aCancelledPressResetsTheFillWithoutHelp() {
        LockFixture f;
        f.press();
        f.slideOff();
        QVERIFY(!f.button->isHoldRunning());
        QCOMPARE(f.bubble.shownTexts.size(), 0);
        QVERIFY(f.lock.isLocked());
    }

    // Once unlocked, a single tap locks again and also leaves selection mode and empties the
    // selected ids.
    void tappingTheUnlockedButtonLocksAndEndsTheSelection() {
        LockFixture f;
        f.lock.setLocked(false);
        f.shortTap();
        QVERIFY(f.lock.isLocked());
        QVERIFY(!f.ui.selectionMode());
        QVERIFY(f.ui.selectedBoardIds().isEmpty());
    }

    // Only the right code entered into a dialog left open unlocks; a wrong code or a dismissed
    // dialog both keep the lock.
    void withALockCodeThePressAsksForIt_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("right code") << "1234" << false << true;
        QTest::newRow("wrong code") << "9999" << false << false;
        QTest::newRow("dismissed") << "1234" << true << false;
    }
    void withALockCodeThePressAsksForIt() {
        QFETCH(QString, entry);
        QFETCH(bool, dismiss);
        QFETCH(bool, unlocked);
        LockFixture f;
        f.pinLock.code = QStringLiteral("1234");
        f.pinLock.holdDialog = true;
        // With a code set, the press opens the dialog instead of starting a hold, which is why no
        // hold is running once the dialog count reaches one.
        f.press();
        QTRY_COMPARE(f.pinLock.dialogCount, 1);
        QVERIFY(!f.button->isHoldRunning());
        // The finger comes up while the dialog is open: nothing happens.
        f.release();
        QVERIFY(f.lock.isLocked());
        // The fake is told only pass or fail: it passes when the dialog was not dismissed and the
        // entry matches the code.
        f.pinLock.answerDialog(!dismiss && entry == *f.pinLock.code);
        QTRY_COMPARE(f.lock.isLocked(), !unlocked);
        // Letting the event loop turn once more checks that nothing queued flips the lock state
        // after the dialog's answer.
        QTest::qWait(0);
        QCOMPARE(f.lock.isLocked(), !unlocked);
        QVERIFY(f.bubble.shownTexts.isEmpty());
    }

    // The code appears only after the press has begun a hold, yet the dialog is still asked for
    // when the hold completes, and the lock stays until it is answered.
    void aCodeSetDuringTheHoldIsAskedFor() {
        LockFixture f(kQuickHold);
        f.pinLock.holdDialog = true;
        f.press();
        // Set after the press chose press-and-hold.
        f.pinLock.code = QStringLiteral("1234");
        QTRY_COMPARE(f.pinLock.dialogCount, 1);
        QVERIFY(f.lock.isLocked());
        f.pinLock.answerDialog(true);
        QTRY_VERIFY(!f.lock.isLocked());
        // The finger's release after the dialog does not lock again.
        f.release();
        QVERIFY(!f.lock.isLocked());
    }

    // Destroying the button while its help is showing must close the bubble.
    void closesItsBubbleWhenDestroyed() {
        LockFixture f;
        f.shortTap();
        f.button.reset();
        QCOMPARE(f.bubble.showing, 0);
    }
};

QTEST_MAIN(TestHomeLockButton)
#include "test_home_lock_button.moc"
