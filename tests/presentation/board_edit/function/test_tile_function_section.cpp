/*
 * Tests TileFunctionSection, the widget that sets what a tile does, with its three pickers
 * (action, board, app) replaced by scripted lambdas. The static openActionPicker and pickApp are
 * awaited directly, so each test runs one full picker round trip and then inspects state(), the
 * visible controls and actionDisplayLabel(). SectionFixture seeds a store with the boards "edited"
 * and "zoo", records every picker call with its arguments, and answers with nextAction,
 * boardChanges and nextApp, which a test sets before it starts a picker. A board picker double
 * delivers each scripted change through onChanged before its task returns, as a real picker would
 * report and then close.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "function_test_window.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/board_edit/function/tile_function_section.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using test::FunctionTestWindow;

// Lets TileAction be carried in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(tovaka::TileAction)

namespace {

// Coroutines that complete as soon as they are awaited, handing back the scripted answer.
QCoro::Task<std::optional<TileAction>> answerAction(std::optional<TileAction> answer) { co_return answer; }
QCoro::Task<std::optional<PickedAppTarget>> answerApp(std::optional<PickedAppTarget> answer) { co_return answer; }
QCoro::Task<void> nothing() { co_return; }

// The section over doubles of its three pickers: each answers what the test set, and the board picker reports
// the scripted changes through the section's callback before it "closes".
struct SectionFixture {
    explicit SectionFixture(TileFunctionState initial = {}) {
        store.addBoard("edited", "Edited");
        store.addBoard("zoo", "Zoo");
        TileFunctionPickers pickers{
            .pickAction =
                [this](QWidget*, TileAction current, std::optional<QString> name) {
                    // Records the current action and the name passed along; a later test shows
                    // that name is the current target board's name.
                    actionCalls.append({current, name});
                    return answerAction(nextAction);
                },
            .pickBoard =
                [this](QWidget*, TargetBoardPickerArgs args) {
                    boardCalls.append(args);
                    // Every scripted change is delivered synchronously before the task is
                    // returned, so the section sees it while its await on the board picker is
                    // still pending.
                    for (const TargetBoardChange& change : boardChanges) args.onChanged(change);
                    return nothing();
                },
            .pickApp =
                [this](QWidget*) {
                    ++appCalls;
                    return answerApp(nextApp);
                },
        };
        // The window is the parent, so the section is destroyed with the fixture's window.
        section = new TileFunctionSection(TileFunctionServices{store.boards(), w.icons, pickers}, "edited",
                                          std::nullopt, std::move(initial), &w.window);
        section->resize(300, 200);
        section->show();
    }

    void chooseAction(std::optional<TileAction> action) {
        // nextAction stays set, so later calls to the action picker get the same answer until a
        // test changes it.
        nextAction = action;
        test::awaitTask(TileFunctionSection::openActionPicker(section));
    }

    test::BoardStoreFixture store;
    FunctionTestWindow w;
    TileFunctionSection* section = nullptr;
    std::optional<TileAction> nextAction;
    QList<TargetBoardChange> boardChanges;
    std::optional<PickedAppTarget> nextApp;
    QList<QPair<TileAction, std::optional<QString>>> actionCalls;
    QList<TargetBoardPickerArgs> boardCalls;
    int appCalls = 0;
};

}  // namespace

class TestTileFunctionSection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosingAnotherBoardAndABoard() {
        SectionFixture f;
        f.boardChanges = {{"zoo", "Zoo", true, false}};
        f.chooseAction(TileAction::navigate);
        // Choosing navigate opens the board picker once, with the switches offered and the edited
        // board passed so it can be left out.
        QCOMPARE(f.boardCalls.size(), 1);
        QVERIFY(f.boardCalls.first().showNavigationToggles);
        QCOMPARE(f.boardCalls.first().boardId, "edited");
        const TileFunctionState& s = f.section->state();
        QCOMPARE(s.action, TileAction::navigate);
        QCOMPARE(s.navigationBoardId, QStringLiteral("zoo"));
        QCOMPARE(s.navigationBoardName, QStringLiteral("Zoo"));
        // The stored action stays navigate while effectiveAction folds the switch the change
        // turned on into navigateAndReturn.
        QCOMPARE(s.effectiveAction(), TileAction::navigateAndReturn);
        QCOMPARE(f.section->actionDisplayLabel(), "Go to board: Zoo");
    }

    // Closing the board picker without a board gives back the previous action with the switches off; a switch
    // flipped meanwhile keeps no target either.
    void closingTheBoardPickerWithoutABoardReturnsThePreviousAction() {
        SectionFixture f;
        // The scripted change carries no board but both switches on.
        f.boardChanges = {{std::nullopt, std::nullopt, true, true}};
        QSignalSpy changed(f.section, &TileFunctionSection::changed);
        f.chooseAction(TileAction::navigate);
        const TileFunctionState& s = f.section->state();
        // The action falls back to addWord, the default held before, and both switches are off
        // despite the change reporting them on.
        QCOMPARE(s.action, TileAction::addWord);
        QCOMPARE(s.navigationBoardId, std::nullopt);
        QVERIFY(!s.speakOnNavigate);
        QVERIFY(!s.returnAfterTap);
        QCOMPARE(f.section->actionDisplayLabel(), "Add the word to the reading line");
        // The section still announces a change, for the switches it reset.
        QVERIFY(changed.count() > 0);
    }

    // The previous action comes back whole: a website tile keeps its address, an app tile its app.
    void closingTheBoardPickerKeepsThePreviousTarget_data() {
        QTest::addColumn<TileAction>("previous");
        QTest::newRow("website") << TileAction::openUrl;
        QTest::newRow("app") << TileAction::openApp;
    }
    void closingTheBoardPickerKeepsThePreviousTarget() {
        QFETCH(TileAction, previous);
        TileFunctionState initial;
        initial.action = previous;
        if (previous == TileAction::openUrl) initial.websiteText = "example.org";
        if (previous == TileAction::openApp) {
            initial.actionTarget = "https://example.org/app";
            initial.actionTargetLabel = "Example";
        }
        SectionFixture f(initial);
        // No board changes are scripted, so the board picker "closes" with nothing and the state
        // must equal initial exactly.
        f.chooseAction(TileAction::loadDynamicRow);
        QCOMPARE(f.section->state(), initial);
        // The controls show the restored target again: the website text in its field, the app
        // label on its button.
        if (previous == TileAction::openUrl) QCOMPARE(f.section->websiteField()->text(), "example.org");
        if (previous == TileAction::openApp) QCOMPARE(f.section->appButton()->text(), "Example");
    }

    void theDynamicRowOffersNoSwitches() {
        SectionFixture f;
        f.boardChanges = {{"zoo", "Zoo", false, false}};
        f.chooseAction(TileAction::loadDynamicRow);
        QCOMPARE(f.boardCalls.size(), 1);
        // The dynamic row gets no navigation switches.
        QVERIFY(!f.boardCalls.first().showNavigationToggles);
        QCOMPARE(f.section->actionDisplayLabel(), "Show in row: Zoo");
    }

    // Choosing the current navigation again reopens the board picker on the current target and switches.
    void rechoosingTheNavigationReopensTheBoardPicker() {
        TileFunctionState initial;
        initial.action = TileAction::navigate;
        initial.navigationBoardId = "zoo";
        initial.speakOnNavigate = true;
        initial.returnAfterTap = true;
        SectionFixture f(initial);
        // The target's name is looked up asynchronously, so the test waits for it before picking
        // again; otherwise the action picker would get no name.
        QTRY_COMPARE(f.section->state().navigationBoardName, QStringLiteral("Zoo"));
        f.chooseAction(TileAction::navigate);
        // The action picker is handed the current target's name.
        QCOMPARE(f.actionCalls.first().second, QStringLiteral("Zoo"));
        QCOMPARE(f.boardCalls.size(), 1);
        const TargetBoardPickerArgs& args = f.boardCalls.first();
        // The reopened board picker starts on the current target and both switch values.
        QCOMPARE(args.selectedBoardId, QStringLiteral("zoo"));
        QVERIFY(args.speakOnNavigate);
        QVERIFY(args.returnAfterTap);
        QCOMPARE(f.section->state().action, TileAction::navigate);  // the target stays, so the action does
    }

    void dismissingOrRechoosingAPlainActionChangesNothing_data() {
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("dismissed") << true;
        QTest::newRow("same action") << false;
    }
    void dismissingOrRechoosingAPlainActionChangesNothing() {
        QFETCH(bool, dismiss);
        TileFunctionState initial;
        initial.action = TileAction::openUrl;
        initial.websiteText = "example.org";
        SectionFixture f(initial);
        QSignalSpy changed(f.section, &TileFunctionSection::changed);
        // A dismissed picker (nullopt) and choosing the same plain action both leave the state as
        // it was.
        f.chooseAction(dismiss ? std::nullopt : std::optional(TileAction::openUrl));
        QCOMPARE(f.section->state(), initial);
        // No changed signal and no board picker in either case.
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.boardCalls.isEmpty());
    }

    void leavingTheWebsiteEmptiesItsField() {
        TileFunctionState initial;
        initial.action = TileAction::openUrl;
        initial.websiteText = "example.org";
        SectionFixture f(initial);
        f.chooseAction(TileAction::addWord);
        // Leaving openUrl clears the website text, so coming back starts with an empty field.
        QCOMPARE(f.section->state().websiteText, QString());
        QVERIFY(!f.section->websiteField()->isVisible());
        f.chooseAction(TileAction::openUrl);
        QVERIFY(f.section->websiteField()->isVisible());
        QCOMPARE(f.section->websiteField()->text(), QString());
        QTest::keyClicks(f.section->websiteField(), "example.org");
        // Typing updates the state at once, without waiting.
        QCOMPARE(f.section->state().websiteText, "example.org");
    }

    // Choosing the app action without an app opens the app picker; an app fills an empty word only.
    void pickingAnApp_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("after");
        // A word of spaces counts as empty: the app's label "Notes" fills it and wordFilled is
        // emitted once.
        QTest::newRow("empty word") << "  "
                                    << "Notes";
        // A non-blank word is kept and no wordFilled signal is emitted.
        QTest::newRow("word kept") << "music"
                                   << "music";
    }
    void pickingAnApp() {
        QFETCH(QString, word);
        QFETCH(QString, after);
        SectionFixture f;
        f.section->setWord(word);
        QSignalSpy filled(f.section, &TileFunctionSection::wordFilled);
        f.nextApp = PickedAppTarget{"mobilenotes://", "Notes"};
        f.chooseAction(TileAction::openApp);
        // Choosing the app action without an app set opens the app picker exactly once.
        QCOMPARE(f.appCalls, 1);
        QCOMPARE(f.section->state().actionTarget, QStringLiteral("mobilenotes://"));
        QCOMPARE(f.section->state().word, after);
        QCOMPARE(filled.count(), word.trimmed().isEmpty() ? 1 : 0);
        QCOMPARE(f.section->appButton()->text(), "Notes");
        QVERIFY(f.section->appButton()->isVisible());
    }

    void anAppPickerDismissedLeavesTheAppAsItWas() {
        TileFunctionState initial;
        initial.action = TileAction::openApp;
        initial.actionTarget = "https://example.org/app";
        SectionFixture f(initial);
        // With no label, the app button shows the raw target.
        QCOMPARE(f.section->appButton()->text(), "https://example.org/app");
        // nextApp is unset, so the app picker answers nullopt as if dismissed, and the state must
        // stay as it was.
        test::awaitTask(TileFunctionSection::pickApp(f.section));
        QCOMPARE(f.section->state(), initial);
    }

    void boardNameLength_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        // Up to 18 characters the board name is shown whole.
        QTest::newRow("18 characters") << "abcdefghijklmnopqr"
                                       << "Go to board: abcdefghijklmnopqr";
        // From 19 characters on, the first 18 are kept and "..." is added.
        QTest::newRow("19 characters") << "abcdefghijklmnopqrs"
                                       << "Go to board: abcdefghijklmnopqr...";
    }
    void boardNameLength() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        SectionFixture f;
        f.boardChanges = {{"zoo", name, false, false}};
        f.chooseAction(TileAction::navigate);
        QCOMPARE(f.section->actionDisplayLabel(), label);
    }

    // The stored target's name is looked up at the start; a board that is gone leaves the action's own label.
    void targetNameAtStart_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("label");
        QTest::newRow("existing") << "zoo"
                                  << "Go to board: Zoo";
        QTest::newRow("gone") << "missing"
                              << "Go to another board";
    }
    void targetNameAtStart() {
        QFETCH(QString, target);
        QFETCH(QString, label);
        TileEntity tile = test::BoardStoreFixture::tile("t", "edited");
        // The stored navigateAndReturn is split by fromTile into the action navigate plus
        // returnAfterTap.
        tile.tileAction = TileAction::navigateAndReturn;
        tile.navigationBoardId = target;
        SectionFixture f(TileFunctionState::fromTile(&tile));
        QCOMPARE(f.section->state().action, TileAction::navigate);
        QVERIFY(f.section->state().returnAfterTap);
        // QTRY because the name lookup finishes after construction; a board that is gone leaves
        // the generic "Go to another board".
        QTRY_COMPARE(f.section->actionDisplayLabel(), label);
    }

    void systemControlsByAction_data() {
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<QString>("shown");  // note, app, website or nothing
        // Camera and home screen show the note only.
        QTest::newRow("camera") << TileAction::openCamera << "note";
        QTest::newRow("home screen") << TileAction::goToHomeScreen << "note";
        QTest::newRow("app") << TileAction::openApp << "app";
        QTest::newRow("website") << TileAction::openUrl << "website";
        QTest::newRow("word") << TileAction::addWord << "";
    }
    void systemControlsByAction() {
        QFETCH(TileAction, action);
        QFETCH(QString, shown);
        TileFunctionState initial;
        initial.action = action;
        SectionFixture f(initial);
        QCOMPARE(f.section->note()->isVisible(), shown == "note");
        QCOMPARE(f.section->appButton()->isVisible(), shown == "app");
        QCOMPARE(f.section->websiteField()->isVisible(), shown == "website");
        // An app action with no target yet shows "Choose an app" on its button.
        if (shown == "app") QCOMPARE(f.section->appButton()->text(), "Choose an app");
    }
};

QTEST_MAIN(TestTileFunctionSection)
#include "test_tile_function_section.moc"
