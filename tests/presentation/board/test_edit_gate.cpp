/*
 * Tests the gate between the reading line's edit button and the board screen's editor. While the
 * gate is locked, a tap shows a help bubble and a completed hold toggles the lock; when the pin
 * lock has a code, the finger-down opens the code dialog instead. GateFixture puts a real
 * ReadingLineEditButton in a window and forwards its press-start, tap and press-cancel callbacks
 * to the gate, so most tests drive the gate with simulated touches. Some tests call handleTap
 * directly. Fakes for the screen actions, the pin lock and the bubble record calls, dialogs and
 * shown texts, and each test checks what the gate asked of them.
 */
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette.h"
#include "presentation/board/edit_gate.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/reading_line_edit_button.h"
#include "support/fake_board_screen_actions.h"
#include "support/fake_help_bubble.h"
#include "support/fake_pin_lock_gate.h"
#include "support/memory_asset_bundle.h"
#include "support/window_input.h"

using namespace tovaka;
using namespace std::chrono_literals;

namespace {

// Key counted in the fake screen's recorded calls to tell how many times the gate opened the
// editor.
const QString kOpenEditor = QStringLiteral("openEditor");

// A hold that never completes within a test, for presses that are cancelled.
constexpr std::chrono::milliseconds kEndlessHold = std::chrono::hours(1);
// A hold that completes at the next turns of the event loop.
constexpr std::chrono::milliseconds kQuickHold = 1ms;

// The gate behind a real edit button in a window, wired as the board screen wires the reading line's button; the
// finger reaches the button through the window.
struct GateFixture {
    // By default the gate is locked, its hold never finishes and it is not in inspect mode. Each
    // button callback checks gate for null because some tests reset it to end the visit, and a
    // later touch must then reach nothing.
    explicit GateFixture(bool locked = true, std::chrono::milliseconds hold = kEndlessHold, bool inspect = false)
        : gate(std::make_unique<EditGate>(
              screen, pinLock, bubble,
              EditGate::Options{.initiallyLocked = locked, .inspect = inspect, .holdDuration = hold})),
          icons(assets),
          finger(window) {
        window.resize(300, 200);
        button = new ReadingLineEditButton(icons, &window);
        button->setAnchor(QRectF(0, 60, 300, 80), false);
        button->setState(80, locked, false, AppPalette::light());
        button->onPressStart = [this] {
            if (gate) gate->handlePressStart();
        };
        button->onTap = [this] {
            if (gate) gate->handleTap();
        };
        button->onPressCancel = [this] {
            if (gate) gate->handlePressCancel();
        };
        button->show();
        (void)test::inputWindow(window);
    }

    QPoint onButton() const { return test::centreInWindow(*button); }
    // Lies above the rectangle the button is anchored to, which starts at y 60. A release here
    // ends the press as a cancel without a tap.
    QPoint besideButton() const { return QPoint(10, 10); }

    // Finger down on the button.
    void press() { finger.press(onButton()); }
    // Finger up on the button (a tap) or beside it (a cancel only).
    void release(bool onIt = true) { finger.release(onIt ? onButton() : besideButton()); }

    // Finger down, held until the hold completes, then up.
    void holdToEnd() {
        press();
        // Waits until the hold has stopped and progress is back at 0, so the release comes after
        // the hold finished. With kEndlessHold this wait would never succeed, so only fixtures
        // built with kQuickHold use holdToEnd.
        QTRY_VERIFY(!gate->isHoldRunning());
        QTRY_COMPARE(gate->progress(), 0.0);
        release();
    }

    // Finger down and up at once.
    void shortTap() { finger.click(onButton()); }

    // The fakes are declared before the gate so they are destroyed after it, since members are
    // destroyed in reverse order of declaration.
    FakeBoardScreenActions screen;
    FakePinLockGate pinLock;
    FakeHelpBubble bubble;
    std::unique_ptr<EditGate> gate;
    MemoryAssetBundle assets;
    AppIcons icons;
    QWidget window;
    // Owned by window as its Qt child, so it is not deleted here.
    ReadingLineEditButton* button = nullptr;
    test::TouchFinger finger;
};

}  // namespace

class TestEditGate : public QObject {
    Q_OBJECT

private slots:
    // A locked tap shows exactly one text, the localized locked help looked up for the screen's
    // dialog parent, anchored to the screen's edit button. It leaves the lock, the editor count
    // and the progress as they were.
    void lockedTapShowsTheHelpAnchoredToTheButton() {
        GateFixture f;
        f.shortTap();
        QCOMPARE(f.bubble.shownTexts,
                 QStringList{AppLocalizations::of(f.screen.dialogParent()).editButtonLockedHelp()});
        QCOMPARE(f.bubble.lastAnchor, f.screen.editButton());
        QVERIFY(f.gate->isHelpBubbleShowing());
        QVERIFY(f.gate->isLocked());
        QCOMPARE(f.screen.count(kOpenEditor), 0);
        QCOMPARE(f.gate->progress(), 0.0);
    }

    // The fake screen reports no edit button, so the bubble has nothing to anchor to and no text
    // is shown.
    void lockedTapWithoutTheButtonOnScreenShowsNothing() {
        GateFixture f;
        f.screen.editButtonShown = false;
        f.gate->handleTap();
        QVERIFY(f.bubble.shownTexts.isEmpty());
        QVERIFY(!f.gate->isHelpBubbleShowing());
    }

    // Both taps show a text, but only one bubble is showing afterwards: the second replaces the
    // first.
    void aSecondTapReplacesTheBubble() {
        GateFixture f;
        f.gate->handleTap();
        f.gate->handleTap();
        QCOMPARE(f.bubble.shownTexts.size(), 2);
        QCOMPARE(f.bubble.showing, 1);
    }

    // The end of the hold itself unlocks the gate and opens the editor. lockedChanged fires once
    // with false, and the last progress value reported is 0.
    void aFullHoldUnlocksAndOpensTheEditorOnce() {
        GateFixture f(true, kQuickHold);
        QSignalSpy locked(f.gate.get(), &EditGate::lockedChanged);
        QSignalSpy progress(f.gate.get(), &EditGate::progressChanged);
        f.holdToEnd();
        QCOMPARE(f.screen.count(kOpenEditor), 1);  // the release was swallowed
        QVERIFY(!f.gate->isLocked());
        QCOMPARE(locked.size(), 1);
        QCOMPARE(locked.at(0).at(0).toBool(), false);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toDouble(), 0.0);
        QVERIFY(f.bubble.shownTexts.isEmpty());

        // Unlocked for the rest of the visit: a plain tap opens the editor.
        f.shortTap();
        QCOMPARE(f.screen.count(kOpenEditor), 2);
    }

    // A release on the button before the endless hold completes stops the hold and resets progress
    // to 0. It then counts as a tap on a locked gate, which shows the help once.
    void aCancelledHoldResetsAndItsReleaseShowsTheHelp() {
        GateFixture f;
        f.press();
        QVERIFY(f.gate->isHoldRunning());
        f.release();
        QVERIFY(!f.gate->isHoldRunning());
        QCOMPARE(f.gate->progress(), 0.0);
        QVERIFY(f.gate->isLocked());
        QCOMPARE(f.screen.count(kOpenEditor), 0);
        QCOMPARE(f.bubble.shownTexts.size(), 1);
    }

    // Releasing beside the button only cancels: the screen receives no call of any kind.
    void aCancelWithoutATapOnlyResets() {
        GateFixture f;
        f.press();
        QVERIFY(f.gate->isHoldRunning());
        f.release(false);
        QVERIFY(!f.gate->isHoldRunning());
        QVERIFY(f.gate->isLocked());
        QCOMPARE(f.screen.calls, QStringList{});
        QVERIFY(f.bubble.shownTexts.isEmpty());
    }

    void unlockedTapOpensTheEditor() {
        GateFixture f(false);
        f.shortTap();
        QCOMPARE(f.screen.count(kOpenEditor), 1);
        QVERIFY(f.bubble.shownTexts.isEmpty());
    }

    // A completed hold toggles the lock, so from unlocked it locks again. The release after the
    // hold neither opens the editor nor shows help.
    void aFullHoldWhileUnlockedLocksAgainAndItsReleaseDoesNothing() {
        GateFixture f(false, kQuickHold);
        f.holdToEnd();
        QVERIFY(f.gate->isLocked());
        QCOMPARE(f.screen.count(kOpenEditor), 0);
        QVERIFY(f.bubble.shownTexts.isEmpty());
        // The next tap is an ordinary locked tap again.
        f.shortTap();
        QCOMPARE(f.bubble.shownTexts.size(), 1);
    }

    // While the bubble shows, the next press only dismisses it, and the tap ending that press does
    // not show the help again. Only a third tap shows the help again.
    void pressingWhileTheHelpShowsOnlyDismissesIt() {
        GateFixture f;
        f.shortTap();
        QCOMPARE(f.bubble.showing, 1);
        f.shortTap();
        QCOMPARE(f.bubble.showing, 0);
        QCOMPARE(f.bubble.dismissCount, 1);
        QCOMPARE(f.bubble.shownTexts.size(), 1);
        QVERIFY(!f.gate->isHelpBubbleShowing());
        QCOMPARE(f.screen.count(kOpenEditor), 0);
        // The press after that explains again.
        f.shortTap();
        QCOMPARE(f.bubble.shownTexts.size(), 2);
    }

    // The press dismisses the bubble and still starts the hold, so the completed hold unlocks and
    // opens the editor.
    void aHoldStartedWhileTheHelpShowsStillUnlocks() {
        GateFixture f(true, kQuickHold);
        f.gate->handleTap();
        QCOMPARE(f.bubble.showing, 1);
        f.holdToEnd();
        QCOMPARE(f.bubble.showing, 0);
        QCOMPARE(f.screen.count(kOpenEditor), 1);
        QVERIFY(!f.gate->isLocked());
    }

    // Each row is run with the fake's code set to 4321. The matching entry opens the editor and
    // unlocks; another entry or a dismissed dialog leaves the gate locked.
    void codeDialog_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right code") << QStringLiteral("4321") << false << true;
        QTest::newRow("wrong code") << QStringLiteral("1234") << false << false;
        QTest::newRow("dismissed") << QString() << true << false;
    }

    void codeDialog() {
        QFETCH(QString, entry);
        QFETCH(bool, dismiss);
        QFETCH(bool, opens);
        GateFixture f;
        f.pinLock.code = QStringLiteral("4321");
        f.pinLock.nextEntry = entry;
        f.pinLock.dismissDialog = dismiss;

        // The dialog opens as soon as the finger touches the button; there is no hold.
        f.press();
        QCOMPARE(f.pinLock.dialogCount, 1);
        // The dialog is parented to the same widget the screen offers for dialogs.
        QCOMPARE(f.pinLock.lastParent, f.screen.dialogParent());
        QVERIFY(!f.gate->isHoldRunning());
        f.release();

        // The release that ends the press opens no second dialog and shows no help.
        QCOMPARE(f.pinLock.dialogCount, 1);
        QCOMPARE(f.screen.count(kOpenEditor), opens ? 1 : 0);
        QCOMPARE(f.gate->isLocked(), !opens);
        QVERIFY(f.bubble.shownTexts.isEmpty());
    }

    // An unlocked gate opens the editor straight away even when a code is set.
    void codeSetAndUnlocked_tapOpensWithoutTheDialog() {
        GateFixture f(false);
        f.pinLock.code = QStringLiteral("4321");
        f.shortTap();
        QCOMPARE(f.pinLock.dialogCount, 0);
        QCOMPARE(f.screen.count(kOpenEditor), 1);
    }

    // handleTap with no finger down before it still asks for the code, and the right entry opens
    // the editor without any help text.
    void codeSet_aTapWithoutFingerDownAsksTheCode() {
        GateFixture f;
        f.pinLock.code = QStringLiteral("4321");
        f.pinLock.nextEntry = QStringLiteral("4321");
        f.gate->handleTap();
        QCOMPARE(f.pinLock.dialogCount, 1);
        QCOMPARE(f.screen.count(kOpenEditor), 1);
        QVERIFY(f.bubble.shownTexts.isEmpty());
    }

    // The help was shown while no code existed. Once a code is set, the next finger-down dismisses
    // the help and opens the dialog.
    void codeSet_theFingerDownClosesTheHelp() {
        GateFixture f;
        f.gate->handleTap();  // no code yet: the help
        QCOMPARE(f.bubble.showing, 1);
        f.pinLock.code = QStringLiteral("4321");
        f.pinLock.dismissDialog = true;
        f.press();
        QCOMPARE(f.bubble.showing, 0);
        QVERIFY(!f.gate->isHelpBubbleShowing());
        QCOMPARE(f.pinLock.dialogCount, 1);
    }

    // holdDialog keeps the fake's dialog unanswered, so the second tap must not open another
    // dialog. The answer given later is awaited with QTRY before the editor count is checked.
    void oneCodeDialogAtATime() {
        GateFixture f;
        f.pinLock.code = QStringLiteral("4321");
        f.pinLock.holdDialog = true;
        f.shortTap();
        f.shortTap();
        QCOMPARE(f.pinLock.dialogCount, 1);
        f.pinLock.answerDialog(true);
        QTRY_COMPARE(f.screen.count(kOpenEditor), 1);
        QVERIFY(!f.gate->isLocked());
    }

    // Resetting the gate ends the visit while the dialog is still open. After pending events are
    // processed, the positive answer must have reached no screen action.
    void theAnswerAfterTheVisitEndedIsIgnored() {
        GateFixture f;
        f.pinLock.code = QStringLiteral("4321");
        f.pinLock.holdDialog = true;
        f.press();
        QCOMPARE(f.pinLock.dialogCount, 1);
        f.gate.reset();
        f.pinLock.answerDialog(true);
        QCoreApplication::processEvents();
        QCOMPARE(f.screen.calls, QStringList{});
    }

    // The hold starts while no code exists, and a code is set before it ends. At its end the gate
    // asks for the code rather than unlocking on its own, and the right entry opens the editor.
    void aHoldEndingAfterACodeWasSetAsksTheCode() {
        GateFixture f(true, kQuickHold);
        f.press();  // no code: the hold runs
        f.pinLock.code = QStringLiteral("4321");
        f.pinLock.nextEntry = QStringLiteral("4321");
        QTRY_COMPARE(f.pinLock.dialogCount, 1);
        QCOMPARE(f.screen.count(kOpenEditor), 1);
        QVERIFY(!f.gate->isLocked());
        QCOMPARE(f.gate->progress(), 0.0);
    }

    // In inspect mode a press starts no hold, the release reaches neither the screen nor the
    // bubble, and the gate stays locked even with a quick hold.
    void inspectModeDoesNothing() {
        GateFixture f(true, kQuickHold, true);
        f.press();
        QVERIFY(!f.gate->isHoldRunning());
        f.release();
        QCoreApplication::processEvents();
        QCOMPARE(f.screen.calls, QStringList{});
        QVERIFY(f.bubble.shownTexts.isEmpty());
        QVERIFY(f.gate->isLocked());
    }

    // Destroying the gate dismisses the bubble it showed.
    void endingTheVisitDismissesTheHelp() {
        GateFixture f;
        f.gate->handleTap();
        QCOMPARE(f.bubble.showing, 1);
        f.gate.reset();
        QCOMPARE(f.bubble.showing, 0);
    }
};

QTEST_MAIN(TestEditGate)
#include "test_edit_gate.moc"
