/*
 * Tests TileTapDispatcher by tapping tiles of each action and reading what happened from fakes:
 * screen calls and toasts, spoken text, the reading line, game effects, the back stack, the
 * pending return, the dynamic row, launched URLs and analytics events. DispatchFixture builds the
 * in-memory providers with four boards and three tiles on the source board. makeDispatcher then
 * wires a dispatcher to the fixture's shared notifiers. tap() calls handleTileTap and, for actions
 * whose work outlives the call, waits for tapWorkFinished. Tests must call makeDispatcher before
 * tapping. A second makeDispatcher call replaces only the dispatcher and the system and guided
 * services, so line, stack, pending return and screen carry over, as when the screen moves to
 * another board.
 */
#include <QAbstractButton>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "data/providers/tts_service.h"
#include "data/services/analytics_service.h"
#include "data/services/guided_mode_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/system_actions_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board/board_navigation_stack_notifier.h"
#include "presentation/board/board_watch.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board/pending_return_board.h"
#include "presentation/board/reading_line_notifier.h"
#include "presentation/board/tile_tap_dispatcher.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_audio_player.h"
#include "support/fake_board_screen_actions.h"
#include "support/fake_game_effects_sink.h"
#include "support/fake_native_channel.h"
#include "support/fake_speech_synthesizer.h"
#include "support/fake_url_launcher.h"

using namespace tovaka;
using tovaka::test::AppHarness;
using tovaka::test::awaitTask;

// These declarations let TileAction and DevicePlatform be used as QTest data columns and read back
// with QFETCH; addColumn<TileAction> would not compile without them.
Q_DECLARE_METATYPE(tovaka::TileAction)
Q_DECLARE_METATYPE(tovaka::DevicePlatform)

namespace {

// The default board for makeDispatcher and tile(); its gridRows of 5 is the value everyAction
// expects as the dynamic row's bandRows.
const QString kBoardA = QStringLiteral("board-a");           // the board on screen, 5 rows
const QString kBoardB = QStringLiteral("board-b");           // a linked board
// Created with isLocked set, which is what makes it the keyboard: noKeyboard removes the locked
// boards from the fixture's board list and openKeyboard then reports boardNoKeyboard.
const QString kKeyboard = QStringLiteral("board-keyboard");  // locked: the keyboard
// Holds s1 and s2 (addWord) and s3 (navigate to board B); everyAction expects a loadDynamicRow tap
// from board A to leave two tiles in the band.
const QString kSource = QStringLiteral("board-source");      // fills the band: two word tiles and a link
// Never created, so a link to it always takes the linked-board-not-found path.
const QString kMissing = QStringLiteral("board-missing");
// spoken() speaks this last and then strips it from the result, so it must not equal any word a
// test expects to hear.
const QString kEndMarker = QStringLiteral("end-marker");

// A camera that takes its photo when the test emits taken().
class PhotoSource : public QObject {
    Q_OBJECT
signals:
    // Emitted by the test itself, which resumes any photoWhenTaken coroutine suspended on this
    // source with the emitted path.
    void taken(const QString& path);
};

// Coroutines with parameters, never capturing lambdas: a lambda object may be gone when its coroutine resumes.
QCoro::Task<std::optional<QString>> photoWhenTaken(PhotoSource* source) {
    // qCoro suspends until the next emission of taken and resumes with its argument, so the task
    // stays pending for as long as the test withholds the signal.
    const QString path = co_await qCoro(source, &PhotoSource::taken);
    co_return path;
}

// Empty: cancelled.
QCoro::Task<std::optional<QString>> photoAtOnce(QString path) {
    // Neither branch suspends, so the task is already finished when takePhoto returns it and the
    // camera tap ends within the same wait.
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

// The fixture's screen speaks English.
const AppLocalizations& english() { return AppLocalizations::forLanguage(AppLanguage::en); }

// The actions whose work goes on after the tap and reports tapWorkFinished.
bool continuesAfterTap(TileAction action) {
    // Must agree with the dispatcher: a listed action that never emits tapWorkFinished makes tap()
    // fail after its 10 s wait, and an unlisted action that does emit it has its late outcomes
    // checked too early.
    switch (action) {
        case TileAction::navigate:
        case TileAction::navigateAndReturn:
        case TileAction::loadDynamicRow:
        case TileAction::openCamera:
        case TileAction::openApp:
        case TileAction::openUrl:
        case TileAction::goToHomeScreen:
            return true;
        default:
            return false;
    }
}

// Each test builds its own instance, so board, tile and analytics state never leaks between tests
// or data rows. Members are declared in dependency order: harness before providers, the notifiers
// and fakes before dispatcher.
struct DispatchFixture {
    // providers is a reference into what harness.build() returns, so harness must be declared, and
    // therefore constructed, before it; tts needs synth and the providers' neutral text language.
    DispatchFixture() : providers(harness.build()) {
        tts = std::make_unique<TtsService>(&synth, providers.neutralTextLanguage());
        line = std::make_unique<ReadingLineNotifier>(harness.uuids, harness.clock);
        watches = std::make_unique<BoardWatches>(providers.boards(), providers.tiles());
        // Default native replies: asking for the home screen succeeds and guided mode reports
        // inactive. homeScreenAnswer and guidedModeExplainsAndOpensNothing overwrite these before
        // calling makeDispatcher.
        systemChannel.replies.insert(QStringLiteral("goHome"), FakeNativeChannel::Reply::yes);
        guidedChannel.replies.insert(QStringLiteral("isActive"), FakeNativeChannel::Reply::no);
        // The screen widget's locale picks the UI language, so toast texts are compared with
        // english() and the dice and coin speak English unless a test sets another locale.
        screen.widget.setLocale(QLocale(QLocale::English));

        // Only board A sets gridRows; the other boards keep the entity's default.
        addBoard(BoardEntity{.id = kBoardA,
                             .name = QStringLiteral("A"),
                             .gridRows = 5,
                             .createdAt = harness.clock.now(),
                             .updatedAt = harness.clock.now()});
        addBoard(BoardEntity{.id = kBoardB,
                             .name = QStringLiteral("B"),
                             .createdAt = harness.clock.now(),
                             .updatedAt = harness.clock.now()});
        // isLocked marks this board as the keyboard board for openKeyboard and for the trailing
        // space added when a link lands on it.
        addBoard(BoardEntity{.id = kKeyboard,
                             .name = QStringLiteral("Keyboard"),
                             .isLocked = true,
                             .createdAt = harness.clock.now(),
                             .updatedAt = harness.clock.now()});
        addBoard(BoardEntity{.id = kSource,
                             .name = QStringLiteral("Source"),
                             .createdAt = harness.clock.now(),
                             .updatedAt = harness.clock.now()});
        // s1 and s2 store the two word tiles of the source board; unlike tiles made with tile()
        // alone, these reach the repository.
        addTile(tile(QStringLiteral("s1"), QStringLiteral("תפוח"), TileAction::addWord, kSource));
        addTile(tile(QStringLiteral("s2"), QStringLiteral("בננה"), TileAction::addWord, kSource));
        // s3 is the source board's link to board B.
        TileEntity link = tile(QStringLiteral("s3"), QStringLiteral("עוד"), TileAction::navigate, kSource);
        link.navigationBoardId = kBoardB;
        addTile(link);
        // A snapshot taken once, after all four boards exist. Later repository changes do not
        // update it, but tests may edit it directly; the dispatcher reads it through the allBoards
        // lambda on every call, so such edits are seen.
        allBoards = awaitTask(providers.boards().getAllBoards());
    }

    // Destroys the dispatcher, then the board watches, before the other members go, so the
    // dispatcher never outlives a watch or notifier it holds references to.
    ~DispatchFixture() {
        dispatcher.reset();
        watches.reset();
    }

    // Builds new system-actions and guided-mode services and a new dispatcher for the given board,
    // replacing any earlier ones. options.platform is read for both services before options is
    // moved into the dispatcher, so this order must stay. Defaults: board A, not inspect mode,
    // Linux desktop.
    void makeDispatcher(const QString& boardId = kBoardA, bool inspect = false,
                        TileTapDispatcher::Options options = {.platform = DevicePlatform::linuxDesktop}) {
        system = std::make_unique<SystemActionsService>(launcher, systemChannel, options.platform);
        guided = std::make_unique<GuidedModeService>(guidedChannel, guidedModeSupportFor(options.platform));
        // Most dependencies are references to fixture members, so the fixture must outlive the
        // dispatcher. preventConsecutiveDuplicates and allBoards are lambdas over this, read
        // whenever the dispatcher calls them, not copied at construction.
        dispatcher = std::make_unique<TileTapDispatcher>(
            TileTapDispatcher::Dependencies{
                .screen = screen,
                .boardId = boardId,
                .inspect = inspect,
                .boards = *watches,
                .readingLine = *line,
                .backStack = stack,
                .pendingReturn = pending,
                .dynamicRow = band,
                .tts = *tts,
                .audioPlayer = player,
                .media = providers.mediaStorage(),
                .analytics = providers.analytics(),
                .systemActions = *system,
                .guidedMode = *guided,
                .effects = effects,
                .clock = harness.clock,
                .preventConsecutiveDuplicates = [this] { return preventDuplicates; },
                .allBoards = [this] { return allBoards; },
            },
            std::move(options));
    }

    // Builds a noun tile on board A by default without storing it; only addTile writes to the
    // repository. Every tile made here has category noun, which everyAction checks in the
    // tile_tapped event.
    TileEntity tile(const QString& id, const QString& word, TileAction action, const QString& boardId = kBoardA) {
        return TileEntity{.id = id,
                          .boardId = boardId,
                          .wordHebrew = word,
                          .wordCategory = WordCategory::noun,
                          .tileAction = action,
                          .createdAt = harness.clock.now(),
                          .updatedAt = harness.clock.now()};
    }

    // Both helpers block on the repository task through awaitTask so the data is stored before the
    // next step.
    void addBoard(const BoardEntity& board) { awaitTask(providers.boards().createBoard(board)); }
    void addTile(const TileEntity& tile) { awaitTask(providers.tiles().createTile(tile)); }

    // Taps and waits until the tap's work has ended.
    void tap(const TileEntity& tile) {
        // The spy is attached before handleTileTap so an emission made during the call itself is
        // still caught.
        QSignalSpy finished(dispatcher.get(), &TileTapDispatcher::tapWorkFinished);
        dispatcher->handleTileTap(tile);
        // Waits only when the signal has not come yet; a 10 s timeout records a QVERIFY failure
        // and leaves tap(). For the other actions the work counts as done when handleTileTap
        // returns.
        if (continuesAfterTap(tile.tileAction) && finished.isEmpty()) QVERIFY(finished.wait(10000));
    }

    // Rebuilds the line from plain addWord tiles with ids line-1, line-2 and so on; the distinct
    // ids keep the duplicate rule from dropping repeated words.
    void setLine(const QStringList& words) {
        line->clear();
        int n = 0;
        for (const QString& word : words)
            line->addWord(tile(QStringLiteral("line-%1").arg(++n), word, TileAction::addWord));
    }

    // The line's words in order, taken from each tile's wordHebrew.
    QStringList lineWords() const {
        QStringList words;
        for (const auto& item : line->tiles()) words.append(item->wordHebrew);
        return words;
    }

    // Everything spoken so far: the speech queue is drained by a last utterance of its own.
    QStringList spoken() {
        // synth.spokenTexts keeps every utterance ever made, markers included, so each call
        // returns the full history; removeAll drops every earlier marker too, not just this one.
        awaitTask(tts->speak(kEndMarker));
        QStringList texts = synth.spokenTexts;
        texts.removeAll(kEndMarker);
        return texts;
    }

    // The names of all recorded analytics events in the order they were sent.
    QStringList eventNames() const {
        QStringList names;
        for (const auto& event : harness.analytics.events) names.append(event.name);
        return names;
    }

    // Scans from the newest event back, so it returns the latest event of that name, or nullptr
    // when none was sent. The pointer refers into harness.analytics.events and is valid only while
    // that list is not changed.
    const test::RecordingAnalytics::Event* lastEvent(const QString& name) const {
        const auto& events = harness.analytics.events;
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }

    // Supplies the providers, the controllable clock, the uuid source and the recording analytics
    // that the tests inspect.
    AppHarness harness;
    AppProviders& providers;
    FakeSpeechSynthesizer synth;
    std::unique_ptr<TtsService> tts;
    FakeAudioPlayer player;
    std::unique_ptr<ReadingLineNotifier> line;
    BoardNavigationStackNotifier stack;
    PendingReturnBoard pending;
    // The dynamic row notifier, whose state tells whether the band is visible, which tiles it
    // holds and its bandRows.
    DynamicRowNotifier band;
    std::unique_ptr<BoardWatches> watches;
    FakeUrlLauncher launcher;
    FakeNativeChannel systemChannel;
    FakeNativeChannel guidedChannel;
    std::unique_ptr<SystemActionsService> system;
    std::unique_ptr<GuidedModeService> guided;
    FakeGameEffectsSink effects;
    // Records the dispatcher's screen calls and toasts; its widget provides the UI locale and is
    // the parent in which the guided-mode dialog is looked up.
    FakeBoardScreenActions screen;
    // Read by the preventConsecutiveDuplicates lambda; set it before tapping.
    bool preventDuplicates = false;
    BoardList allBoards;
    // Declared last so that everything it references is already built when makeDispatcher runs.
    std::unique_ptr<TileTapDispatcher> dispatcher;
};

}  // namespace

// Each private slot is a test; a slot named X_data supplies the rows for slot X, which runs once
// per row.
class TestTileTapDispatcher : public QObject {
    Q_OBJECT

private slots:
    // One row per tile action, on the desktop, with a line of two words and nothing pending.
    void everyAction_data() {
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("link");    // navigationBoardId; empty: none
        QTest::addColumn<QString>("target");  // actionTarget
        // Expected screen calls, with a link written as goToBoard:<board id>.
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("effects");
        // Expected back stack, bottom first.
        QTest::addColumn<QStringList>("stack");

        const QString word = QStringLiteral("שלום");
        // The line holds these two words before every row's tap.
        const QStringList before{QStringLiteral("אני"), QStringLiteral("רוצה")};
        const QStringList none;
        // The toast text for an action the platform does not support.
        const QString unavailable = english().boardActionNotAvailable();
        // Names each row after the action's stored name. Values must follow the column order
        // declared above: action, word, link, target, calls, spoken, line, messages, effects,
        // stack.
        const auto row = [&](TileAction action) -> QTestData& {
            return QTest::addRow("%s", qPrintable(storedName(action)));
        };

        // addWord both speaks the word and appends it after the two existing words.
        row(TileAction::addWord) << TileAction::addWord << word << ""
                                 << "" << none << QStringList{word} << before + QStringList{word} << none << none
                                 << none;
        // addLetter joins the letter to the last word, so "רוצה" plus "ם" becomes "רוצהם", and
        // speaks nothing.
        row(TileAction::addLetter) << TileAction::addLetter << QStringLiteral("ם") << ""
                                   << "" << none << none << QStringList{before[0], QStringLiteral("רוצהם")} << none
                                   << none << none;
        // backspace removes the last character of the last word, "רוצה" to "רוצ", whatever the
        // tile's own word.
        row(TileAction::backspace) << TileAction::backspace << word << ""
                                   << "" << none << none << QStringList{before[0], QStringLiteral("רוצ")} << none
                                   << none << none;
        // navigate asks the screen for board B and pushes the board it leaves, A, onto the back
        // stack.
        row(TileAction::navigate) << TileAction::navigate << word << kBoardB << ""
                                  << QStringList{"goToBoard:" + kBoardB} << none << before << none << none
                                  << QStringList{kBoardA};
        // Same screen call and stack as navigate; the switch below checks that A is also kept as
        // the pending return.
        row(TileAction::navigateAndReturn)
            << TileAction::navigateAndReturn << word << kBoardB << "" << QStringList{"goToBoard:" + kBoardB} << none
            << before << none << none << QStringList{kBoardA};
        // The line is spoken by the screen through its speakReadingLine call, not through the TTS
        // fake, and stays as it was.
        row(TileAction::playReadingLine) << TileAction::playReadingLine << word << ""
                                         << "" << QStringList{"speakReadingLine"} << none << before << none << none
                                         << none;
        // Empties the line; the switch below checks the reading_line_played event counts the two
        // words the line held.
        row(TileAction::clearReadingLine) << TileAction::clearReadingLine << word << ""
                                          << "" << none << none << none << none << none << none;
        // With no chip selected the last word goes, leaving only the first.
        row(TileAction::deleteLastWord) << TileAction::deleteLastWord << word << ""
                                        << "" << none << none << QStringList{before[0]} << none << none << none;
        // goHome and goBack are screen calls only, with no speech and no change to line or stack.
        row(TileAction::goHome) << TileAction::goHome << word << ""
                                << "" << QStringList{"goHome"} << none << before << none << none << none;
        row(TileAction::goBack) << TileAction::goBack << word << ""
                                << "" << QStringList{"navigateBack"} << none << before << none << none << none;
        // The keyboard board opens with a space mark after the last word, so typing starts a new word.
        row(TileAction::openKeyboard) << TileAction::openKeyboard << word << ""
                                      << "" << QStringList{"goToBoard:" + kKeyboard} << none << before << none << none
                                      << QStringList{kBoardA};
        // loadDynamicRow fills the band from the linked source board instead of navigating; the
        // switch below checks the band.
        row(TileAction::loadDynamicRow) << TileAction::loadDynamicRow << word << kSource << "" << none << none << before
                                        << none << none << none;
        // Each of these eight actions sends one effect request named after the action and changes
        // nothing else.
        for (TileAction effect :
             {TileAction::confetti, TileAction::spinAndShake, TileAction::fireworks, TileAction::bubblePop,
              TileAction::emojiRain, TileAction::drumroll, TileAction::scratchCard, TileAction::revealTimer}) {
            row(effect) << effect << word << ""
                        << "" << none << none << before << none << QStringList{storedName(effect)} << none;
        }
        // With rollDie fixed at 3 in everyAction, the die speaks "Three!" in English and sends one
        // diceRoll request; the line keeps its words.
        row(TileAction::diceRoll) << TileAction::diceRoll << word << ""
                                  << "" << none << QStringList{"Three!"} << before << none << QStringList{"diceRoll"}
                                  << none;
        // tossCoin returns false, which is tails, hence "Tails!".
        row(TileAction::coinToss) << TileAction::coinToss << word << ""
                                  << "" << none << QStringList{"Tails!"} << before << none << QStringList{"coinToss"}
                                  << none;
        // On the Linux desktop the camera, opening an app and going to the home screen are each
        // refused with the not-available toast, even with an https app target.
        row(TileAction::openCamera) << TileAction::openCamera << word << ""
                                    << "" << none << none << before << QStringList{unavailable} << none << none;
        row(TileAction::openApp) << TileAction::openApp << word << ""
                                 << "https://example.com" << none << none << before << QStringList{unavailable} << none
                                 << none;
        row(TileAction::openUrl) << TileAction::openUrl << word << ""
                                 << "example.com/page" << none << none << before << none << none << none;
        row(TileAction::goToHomeScreen) << TileAction::goToHomeScreen << word << ""
                                        << "" << none << none << before << QStringList{unavailable} << none << none;
    }

    // Runs one row with a fresh fixture, a line of two words and nothing on the stack or pending.
    void everyAction() {
        QFETCH(TileAction, action);
        QFETCH(QString, word);
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, line);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, effects);
        QFETCH(QStringList, stack);

        DispatchFixture f;
        // Fixed die and coin results make the dice and coin rows give the same words on every run.
        f.makeDispatcher(
            kBoardA, false,
            {.platform = DevicePlatform::linuxDesktop, .rollDie = [] { return 3; }, .tossCoin = [] { return false; }});
        f.setLine({QStringLiteral("אני"), QStringLiteral("רוצה")});
        // Board watches load asynchronously; waiting for board A's watch to be ready gives every
        // row the same starting point.
        QTRY_VERIFY(f.watches->board(kBoardA).isReady());

        TileEntity tapped = f.tile(QStringLiteral("tapped"), word, action);
        // Empty columns leave navigationBoardId and actionTarget unset on the tile.
        if (!link.isEmpty()) tapped.navigationBoardId = link;
        if (!target.isEmpty()) tapped.actionTarget = target;
        f.tap(tapped);

        QCOMPARE(f.screen.calls, calls);
        QCOMPARE(f.spoken(), spoken);
        QCOMPARE(f.lineWords(), line);
        QCOMPARE(f.screen.messageTexts(), messages);
        QCOMPARE(f.effects.kinds(), effects);
        QCOMPARE(f.stack.state(), stack);
        // None of these tiles asks for a recording, so the audio player is never used.
        QVERIFY(f.player.playedPaths.isEmpty());

        // Sent for every action, with the action's and the category's names.
        const auto* tapEvent = f.lastEvent(QStringLiteral("tile_tapped"));
        QVERIFY(tapEvent);
        QCOMPARE(QString::fromStdString(tapEvent->properties["tileAction"].get<std::string>()), storedName(action));
        QCOMPARE(QString::fromStdString(tapEvent->properties["category"].get<std::string>()), QStringLiteral("noun"));
        QCOMPARE(QString::fromStdString(tapEvent->properties["tileWord"].get<std::string>()), word);
        QCOMPARE(QString::fromStdString(tapEvent->properties["boardId"].get<std::string>()), kBoardA);

        // Action-specific outcomes the columns do not cover.
        switch (action) {
            case TileAction::navigate:
            case TileAction::openKeyboard:
                // A plain link or the keyboard leaves no pending return and logs exactly one
                // board_navigated event.
                QVERIFY(!f.pending.isSet());
                QCOMPARE(f.harness.analytics.count(QStringLiteral("board_navigated")), 1);
                break;
            case TileAction::navigateAndReturn:
                // navigateAndReturn keeps A, the board the tap came from, as the place to come
                // back to.
                QCOMPARE(f.pending.value(), std::optional<QString>(kBoardA));
                break;
            case TileAction::clearReadingLine: {
                const auto* played = f.lastEvent(QStringLiteral("reading_line_played"));
                QVERIFY(played);
                QCOMPARE(played->properties["wordCount"].get<int>(), 2);
                break;
            }
            case TileAction::loadDynamicRow:
                // The band opens with two tiles and takes its five rows from board A's gridRows.
                QVERIFY(f.band.state().visible);
                QCOMPARE(f.band.state().tiles.size(), std::size_t(2));
                QCOMPARE(f.band.state().bandRows, std::optional<int>(5));
                break;
            case TileAction::openUrl:
                QCOMPARE(f.launcher.launchedUrls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page"))});
                break;
            case TileAction::emojiRain:
            case TileAction::scratchCard:
            case TileAction::revealTimer:
                // Only these three effects are checked to carry the tapped tile in their request.
                QVERIFY(f.effects.requests.at(0).tile.has_value());
                QCOMPARE(f.effects.requests.at(0).tile->id, tapped.id);
                break;
            case TileAction::diceRoll:
                // The request carries the value from the fixed rollDie.
                QCOMPARE(f.effects.requests.at(0).diceValue, 3);
                break;
            default:
                break;
        }
        // The line holds two words, indices 0 and 1, so the one space mark sits at 1, after the
        // last word.
        if (action == TileAction::openKeyboard) QCOMPARE(f.line->spaceMarks(), (std::set<int>{1}));
    }

    void pendingReturnIsTakenByEightActions_data() {
        QTest::addColumn<TileAction>("action");
        // One row per TileAction value, so a newly added action is covered without changing this
        // table.
        for (TileAction action : allValues<TileAction>()) QTest::addRow("%s", qPrintable(storedName(action))) << action;
    }

    // Only the eight ordinary actions return to the board the tap came from; the back stack loses that entry.
    void pendingReturnIsTakenByEightActions() {
        QFETCH(TileAction, action);
        // The eight actions that take the pending return; takesPendingReturn must agree with this
        // list for every value.
        static const QList<TileAction> takers{TileAction::addWord,          TileAction::addLetter,
                                              TileAction::backspace,        TileAction::playReadingLine,
                                              TileAction::clearReadingLine, TileAction::deleteLastWord,
                                              TileAction::goHome,           TileAction::goBack};
        QCOMPARE(TileTapDispatcher::takesPendingReturn(action), takers.contains(action));

        DispatchFixture f;
        // The screen shows board B after arriving from A: A is on the back stack and set as the
        // pending return, as a navigateAndReturn tap from A leaves them.
        f.makeDispatcher(kBoardB);
        f.stack.push(kBoardA);
        f.pending.set(kBoardA);
        // As the board screen does: going home or back clears the pending return first.
        f.screen.onCall = [&f](const QString& call) {
            if (call == QStringLiteral("goHome") || call == QStringLiteral("navigateBack")) f.pending.clear();
        };
        TileEntity tapped = f.tile(QStringLiteral("t"), QStringLiteral("מים"), action, kBoardB);
        // Link actions get a real target so they navigate or fill the band normally; none of them
        // takes the pending return.
        if (action == TileAction::navigate || action == TileAction::navigateAndReturn ||
            action == TileAction::loadDynamicRow)
            tapped.navigationBoardId = kSource;
        f.tap(tapped);

        // Only the six takers other than goHome and goBack send the screen back to A.
        const bool returns = takers.contains(action) && action != TileAction::goHome && action != TileAction::goBack;
        QCOMPARE(f.screen.calls.contains("goToBoard:" + kBoardA), returns);
        if (returns) {
            // After returning, the pending return is cleared and A is no longer on the back stack.
            QVERIFY(!f.pending.isSet());
            QVERIFY(f.stack.isEmpty());
        }
    }

    // Walks a full visit: a navigateAndReturn tap on A opens B, then a word tapped on B is added
    // and spoken before the screen goes back to A.
    void aWordOnAReturnBoardIsSpokenThenTheScreenReturns() {
        DispatchFixture f;
        f.makeDispatcher(kBoardA);
        TileEntity link = f.tile(QStringLiteral("link"), QStringLiteral("אוכל"), TileAction::navigateAndReturn);
        link.navigationBoardId = kBoardB;
        f.tap(link);
        QCOMPARE(f.screen.calls, QStringList{"goToBoard:" + kBoardB});

        // A new dispatcher for B; line, stack, pending return and screen carry over from the tap
        // on A, so it sees the pending return the first one set.
        f.makeDispatcher(kBoardB);  // the visit to B
        f.tap(f.tile(QStringLiteral("apple"), QStringLiteral("תפוח"), TileAction::addWord, kBoardB));
        QCOMPARE(f.lineWords(), QStringList{QStringLiteral("תפוח")});
        QCOMPARE(f.spoken(), QStringList{QStringLiteral("תפוח")});
        QCOMPARE(f.screen.calls, (QStringList{"goToBoard:" + kBoardB, "goToBoard:" + kBoardA}));
        QVERIFY(f.stack.isEmpty());
        QVERIFY(!f.pending.isSet());
    }

    // A link from the source board to A, which is already on the stack of A and B, empties the
    // stack instead of pushing.
    void aLinkBackToABoardOnTheStackEmptiesIt() {
        DispatchFixture f;
        f.stack.push(kBoardA);
        f.stack.push(kBoardB);
        f.makeDispatcher(kSource);
        TileEntity link = f.tile(QStringLiteral("link"), QStringLiteral("בית"), TileAction::navigate, kSource);
        link.navigationBoardId = kBoardA;
        f.tap(link);
        QCOMPARE(f.screen.calls, QStringList{"goToBoard:" + kBoardA});
        QVERIFY(f.stack.isEmpty());
        const auto* navigated = f.lastEvent(QStringLiteral("board_navigated"));
        QVERIFY(navigated);
        // stackDepth reads 2, matching the two entries held before the tap rather than the empty
        // stack after it.
        QCOMPARE(navigated->properties["stackDepth"].get<int>(), 2);
        // durationMs is the value the fake screen supplies.
        QCOMPARE(navigated->properties["durationMs"].get<qint64>(), f.screen.durationMs);
    }

    // A linked board whose watch is up to date opens at once, within the tap; one changed a moment ago is read
    // again first, so a board just deleted is not opened and one just made the keyboard gets its space.
    void aLinkTakesTheWatchedBoardOnlyWhileItIsCurrent_data() {
        // Empty means B is left unchanged; the other rows delete B or lock it after its watch has
        // become current.
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << QString();
        QTest::newRow("deleted") << QStringLiteral("deleted");
        QTest::newRow("made the keyboard") << QStringLiteral("locked");
    }

    void aLinkTakesTheWatchedBoardOnlyWhileItIsCurrent() {
        QFETCH(QString, change);
        DispatchFixture f;
        f.makeDispatcher();
        f.setLine({QStringLiteral("אני")});
        BoardWatch& watched = f.watches->board(kBoardB);
        // Waits until B's watch is current before making any change to it.
        QTRY_VERIFY(watched.isCurrent());
        TileEntity link = f.tile(QStringLiteral("link"), QStringLiteral("עוד"), TileAction::navigate);
        link.navigationBoardId = kBoardB;

        if (change.isEmpty()) {
            // handleTileTap is called directly and checked at once with no wait, which shows a
            // current watch lets the link open within the call. B is not locked, so no space is
            // added.
            f.dispatcher->handleTileTap(link);
            QCOMPARE(f.screen.calls, QStringList{"goToBoard:" + kBoardB});
            QVERIFY(!f.line->hasTrailingSpace());
            return;
        }
        if (change == QLatin1String("deleted")) {
            // The change goes through the repository only, so the watch's copy of B is out of date
            // when the tap comes.
            awaitTask(f.providers.boards().deleteBoard(kBoardB));
        } else {
            // Copies B from the watch, locks it and stores it, which turns B into a keyboard
            // board.
            BoardEntity locked = *watched.board();
            locked.isLocked = true;
            awaitTask(f.providers.boards().updateBoard(locked));
        }
        f.tap(link);
        if (change == QLatin1String("deleted")) {
            // The deleted board is not opened; only the not-found toast appears.
            QCOMPARE(f.screen.calls, QStringList{});
            QCOMPARE(f.screen.messageTexts(), QStringList{english().boardLinkedNotFound()});
        } else {
            // Re-reading the locked B still opens it, now adding the keyboard's trailing space.
            QCOMPARE(f.screen.calls, QStringList{"goToBoard:" + kBoardB});
            QVERIFY(f.line->hasTrailingSpace());
        }
    }

    void missingLinkedBoard_data() {
        QTest::addColumn<TileAction>("action");
        QTest::newRow("navigate") << TileAction::navigate;
        QTest::newRow("navigateAndReturn") << TileAction::navigateAndReturn;
        QTest::newRow("loadDynamicRow") << TileAction::loadDynamicRow;
    }

    // A link to a board that does not exist, even with speakOnNavigate set, shows one error toast
    // and changes nothing: no screen call, no stack entry, no band, no speech and no
    // board_navigated event.
    void missingLinkedBoard() {
        QFETCH(TileAction, action);
        DispatchFixture f;
        f.makeDispatcher();
        TileEntity link = f.tile(QStringLiteral("link"), QStringLiteral("אין"), action);
        link.navigationBoardId = kMissing;
        link.speakOnNavigate = true;
        f.tap(link);
        QCOMPARE(f.screen.calls, QStringList{});
        QCOMPARE(f.screen.messageTexts(), QStringList{english().boardLinkedNotFound()});
        QCOMPARE(f.screen.messages.at(0).type, ToastType::error);
        QVERIFY(f.stack.isEmpty());
        QVERIFY(!f.band.state().visible);
        QCOMPARE(f.spoken(), QStringList{});
        QCOMPARE(f.harness.analytics.count(QStringLiteral("board_navigated")), 0);
    }

    // The same three link actions, now with no navigationBoardId at all.
    void noLinkDoesNothingQuietly_data() { missingLinkedBoard_data(); }

    void noLinkDoesNothingQuietly() {
        QFETCH(TileAction, action);
        DispatchFixture f;
        f.makeDispatcher();
        // Calls handleTileTap directly instead of tap(), so the test does not wait for
        // tapWorkFinished; one processEvents pass then lets queued work run before checking that
        // no screen call or toast followed.
        f.dispatcher->handleTileTap(f.tile(QStringLiteral("link"), QStringLiteral("אין"), action));
        QCoreApplication::processEvents();
        QCOMPARE(f.screen.calls, QStringList{});
        QVERIFY(f.screen.messages.isEmpty());
    }

    // The camera answers when the test says so; the visit ends before that.
    void theVisitEndingWhileWaitingChangesNothing() {
        DispatchFixture f;
        const TileEntity camera = f.tile(QStringLiteral("cam"), QStringLiteral("צילום"), TileAction::openCamera);
        // The tile is stored so its imagePath can be read back afterwards.
        f.addTile(camera);
        PhotoSource source;
        // Android supports the camera; takePhoto returns a task that stays suspended until the
        // test emits taken.
        f.makeDispatcher(kBoardA, false, {.platform = DevicePlatform::android, .takePhoto = [&source](QString) {
                                              return photoWhenTaken(&source);
                                          }});
        f.dispatcher->handleTileTap(camera);
        // The dispatcher is destroyed while the photo is still awaited.
        f.dispatcher.reset();
        // The photo arrives after the dispatcher is gone; the checks below show the stored tile
        // keeps no imagePath and no toast appears.
        emit source.taken(QStringLiteral("media/local_only/cam/p.jpg"));
        QCoreApplication::processEvents();
        const auto stored = awaitTask(f.providers.tiles().getTileById(camera.id));
        QVERIFY(stored);
        QCOMPARE(stored->imagePath, QString());
        QVERIFY(f.screen.messages.isEmpty());
    }

    // prevent turns the duplicate rule on; alreadyLast puts the link tile itself last on the line;
    // added says whether the tap adds its word again.
    void speakOnNavigateFollowsTheDuplicateRule_data() {
        QTest::addColumn<bool>("prevent");
        QTest::addColumn<bool>("alreadyLast");
        QTest::addColumn<bool>("added");
        QTest::newRow("allowed") << false << true << true;
        QTest::newRow("prevented, other word last") << true << false << true;
        QTest::newRow("prevented, same tile last") << true << true << false;
    }

    void speakOnNavigateFollowsTheDuplicateRule() {
        QFETCH(bool, prevent);
        QFETCH(bool, alreadyLast);
        QFETCH(bool, added);
        DispatchFixture f;
        f.preventDuplicates = prevent;
        f.makeDispatcher();
        TileEntity link = f.tile(QStringLiteral("link"), QStringLiteral("אוכל"), TileAction::navigate);
        link.navigationBoardId = kBoardB;
        link.speakOnNavigate = true;
        // Adding link itself puts its id last on the line, which is what the duplicate rule
        // compares with.
        f.line->addWord(alreadyLast ? link
                                    : f.tile(QStringLiteral("other"), QStringLiteral("אני"), TileAction::addWord));
        const int before = f.line->length();
        f.tap(link);
        // The screen navigates in every row; only adding and speaking the word depend on the
        // duplicate rule.
        QCOMPARE(f.screen.calls, QStringList{"goToBoard:" + kBoardB});
        QCOMPARE(f.line->length(), before + (added ? 1 : 0));
        QCOMPARE(f.spoken(), added ? QStringList{QStringLiteral("אוכל")} : QStringList{});
    }

    // Duplicates are judged by tile id, not by word: taps yes, yes, no, yes, yes-2 give four
    // words, since only the second yes follows itself and yes-2 is a different tile with the same
    // word.
    void consecutiveDuplicatesComparesIds() {
        DispatchFixture f;
        f.preventDuplicates = true;
        f.makeDispatcher();
        const TileEntity yes = f.tile(QStringLiteral("yes"), QStringLiteral("כן"), TileAction::addWord);
        const TileEntity no = f.tile(QStringLiteral("no"), QStringLiteral("לא"), TileAction::addWord);
        const TileEntity yesAgain = f.tile(QStringLiteral("yes-2"), QStringLiteral("כן"), TileAction::addWord);
        for (const TileEntity& tile : {yes, yes, no, yes, yesAgain}) f.tap(tile);
        const QStringList expected{QStringLiteral("כן"), QStringLiteral("לא"), QStringLiteral("כן"),
                                   QStringLiteral("כן")};
        QCOMPARE(f.lineWords(), expected);
        QCOMPARE(f.spoken(), expected);
    }

    // A single blank and the Hebrew word for space each count as a space; two blanks are an
    // ordinary letter.
    void spaceLetters_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("space");
        QTest::newRow("blank") << QStringLiteral(" ") << true;
        QTest::newRow("the word for space") << QStringLiteral("רווח") << true;
        QTest::newRow("two blanks") << QStringLiteral("  ") << false;
    }

    void spaceLetters() {
        QFETCH(QString, word);
        QFETCH(bool, space);
        DispatchFixture f;
        f.makeDispatcher();
        f.setLine({QStringLiteral("אבא")});
        // Letter tiles speak nothing, blank or not.
        f.tap(f.tile(QStringLiteral("space"), word, TileAction::addLetter));
        QCOMPARE(f.line->hasTrailingSpace(), space);
        QCOMPARE(f.spoken(), QStringList{});
    }

    // With a chip selected, deleteLastWord removes that chip instead of the last one, so א1 ב2 ג3
    // with index 0 selected leaves ב2 ג3, and the selection is cleared.
    void deleteLastWordRemovesTheSelectedChip() {
        DispatchFixture f;
        f.makeDispatcher();
        f.setLine({QStringLiteral("א1"), QStringLiteral("ב2"), QStringLiteral("ג3")});
        f.line->setSelectedIndex(0);
        f.tap(f.tile(QStringLiteral("del"), QStringLiteral("מחק"), TileAction::deleteLastWord));
        QCOMPARE(f.lineWords(), (QStringList{QStringLiteral("ב2"), QStringLiteral("ג3")}));
        QCOMPARE(f.line->selectedIndex(), std::nullopt);
    }

    void sounds_data() {
        // Stored as an int of SoundSource, since only TileAction and DevicePlatform are declared
        // as metatypes here.
        QTest::addColumn<int>("source");  // SoundSource
        QTest::addColumn<QString>("soundPath");
        QTest::addColumn<bool>("playable");
        QTest::addColumn<QString>("played");  // relative to the media root; empty: nothing played
        QTest::addColumn<QStringList>("spoken");
        const QStringList word{QStringLiteral("כלב")};
        // Speech says the word; a custom sound says its own text instead.
        QTest::newRow("speech") << int(SoundSource::tts) << "" << true << "" << word;
        QTest::newRow("custom text") << int(SoundSource::custom) << "הב הב" << true << ""
                                     << QStringList{QStringLiteral("הב הב")};
        // A recording that starts replaces speech; one that fails to start is still attempted and
        // the word is spoken instead.
        QTest::newRow("recording") << int(SoundSource::recorded) << "media/audio/dog.wav" << true
                                   << "media/audio/dog.wav" << QStringList{};
        QTest::newRow("recording that cannot start")
            << int(SoundSource::recorded) << "media/audio/dog.wav" << false << "media/audio/dog.wav" << word;
        // Without a path, or with one that leaves the media root or is absolute, nothing is played
        // and the word is spoken.
        QTest::newRow("recording without a path") << int(SoundSource::recorded) << "" << true << "" << word;
        QTest::newRow("recording outside the media root")
            << int(SoundSource::recorded) << "../../etc/passwd" << true << "" << word;
        QTest::newRow("recording at an absolute path")
            << int(SoundSource::recorded) << "/etc/passwd" << true << "" << word;
    }

    void sounds() {
        QFETCH(int, source);
        QFETCH(QString, soundPath);
        QFETCH(bool, playable);
        QFETCH(QString, played);
        QFETCH(QStringList, spoken);
        DispatchFixture f;
        f.makeDispatcher();
        // Decides whether the fake player reports that playback started.
        f.player.playSucceeds = playable;
        TileEntity dog = f.tile(QStringLiteral("dog"), QStringLiteral("כלב"), TileAction::addWord);
        dog.soundSource = static_cast<SoundSource>(source);
        if (!soundPath.isEmpty()) dog.soundPath = soundPath;
        f.tap(dog);
        const QString root = f.providers.mediaStorage().mediaRoot();
        // A played path is the relative soundPath joined to the media root.
        QCOMPARE(f.player.playedPaths, played.isEmpty() ? QStringList{} : QStringList{QDir(root).filePath(played)});
        // QTRY_COMPARE retries spoken() until it matches, so speech that begins after tap()
        // returns is still counted.
        QTRY_COMPARE(f.spoken(), spoken);
        // The word joins the line whatever happens to its sound.
        QCOMPARE(f.lineWords(), QStringList{QStringLiteral("כלב")});
    }

    void keyboardSpace_data() {
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<bool>("trailingSpace");
        QTest::addColumn<int>("marks");
        // Two words get one mark; an empty line gets none; a line already ending in a space keeps
        // its one mark instead of a second.
        QTest::newRow("two words") << QStringList{QStringLiteral("אני"), QStringLiteral("רוצה")} << false << 1;
        QTest::newRow("empty line") << QStringList{} << false << 0;
        QTest::newRow("already spaced") << QStringList{QStringLiteral("אני")} << true << 1;
    }

    // Both ways onto a locked board add at most one space mark.
    void keyboardSpace() {
        QFETCH(QStringList, line);
        QFETCH(bool, trailingSpace);
        QFETCH(int, marks);
        // Runs each row for openKeyboard and for a navigate link to the keyboard board, each with
        // a fresh fixture.
        for (TileAction action : {TileAction::openKeyboard, TileAction::navigate}) {
            DispatchFixture f;
            f.makeDispatcher();
            f.setLine(line);
            if (trailingSpace) f.line->addSpace();
            TileEntity tile = f.tile(QStringLiteral("kb"), QStringLiteral("מקלדת"), action);
            if (action == TileAction::navigate) tile.navigationBoardId = kKeyboard;
            f.tap(tile);
            QCOMPARE(f.screen.calls, QStringList{"goToBoard:" + kKeyboard});
            QCOMPARE(static_cast<int>(f.line->spaceMarks().size()), marks);
        }
    }

    void noKeyboard_data() {
        QTest::addColumn<bool>("inspect");
        QTest::addColumn<bool>("keyboardExists");
        // With no locked board in the list, or in inspect mode even though the keyboard exists,
        // openKeyboard shows the info toast and does not navigate.
        QTest::newRow("no locked board") << false << false;
        QTest::newRow("inspect mode") << true << true;
    }

    void noKeyboard() {
        QFETCH(bool, inspect);
        QFETCH(bool, keyboardExists);
        DispatchFixture f;
        if (!keyboardExists) {
            // Removes the keyboard from the fixture's board list only; the repository still holds
            // it.
            std::erase_if(f.allBoards, [](const BoardPtr& board) { return board->isLocked; });
        }
        f.makeDispatcher(kBoardA, inspect);
        f.tap(f.tile(QStringLiteral("kb"), QStringLiteral("מקלדת"), TileAction::openKeyboard));
        QCOMPARE(f.screen.calls, QStringList{});
        QCOMPARE(f.screen.messageTexts(), QStringList{english().boardNoKeyboard()});
        QCOMPARE(f.screen.messages.at(0).type, ToastType::info);
        QVERIFY(f.stack.isEmpty());
    }

    // In inspect mode a link still navigates and both taps send tile_tapped, but no
    // board_navigated is logged, and the camera shows no toast even on the desktop.
    void inspectModeSendsTapsButNoNavigationEvents() {
        DispatchFixture f;
        f.makeDispatcher(kBoardA, true);
        TileEntity link = f.tile(QStringLiteral("link"), QStringLiteral("עוד"), TileAction::navigate);
        link.navigationBoardId = kBoardB;
        f.tap(link);
        f.tap(f.tile(QStringLiteral("camera"), QStringLiteral("מצלמה"), TileAction::openCamera));
        QCOMPARE(f.screen.calls, QStringList{"goToBoard:" + kBoardB});
        QCOMPARE(f.harness.analytics.count(QStringLiteral("tile_tapped")), 2);
        QCOMPARE(f.harness.analytics.count(QStringLiteral("board_navigated")), 0);
        QVERIFY(f.screen.messages.isEmpty());  // the camera does nothing at all here
    }

    void diceAndCoinSpeakInTheUiLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<QString>("label");
        // The die reads 6 and the coin true (heads) in every row; the spoken label follows the
        // screen widget's locale.
        QTest::newRow("dice, English") << QLocale::English << TileAction::diceRoll << QStringLiteral("Six!");
        QTest::newRow("dice, Hebrew") << QLocale::Hebrew << TileAction::diceRoll << QStringLiteral("שש!");
        QTest::newRow("dice, Arabic") << QLocale::Arabic << TileAction::diceRoll << QStringLiteral("ستة!");
        QTest::newRow("coin, English") << QLocale::English << TileAction::coinToss << QStringLiteral("Heads!");
        QTest::newRow("coin, Hebrew") << QLocale::Hebrew << TileAction::coinToss << QStringLiteral("עץ!");
        QTest::newRow("coin, Arabic") << QLocale::Arabic << TileAction::coinToss << QStringLiteral("صورة!");
    }

    void diceAndCoinSpeakInTheUiLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(TileAction, action);
        QFETCH(QString, label);
        DispatchFixture f;
        f.screen.widget.setLocale(QLocale(language));
        f.makeDispatcher(
            kBoardA, false,
            {.platform = DevicePlatform::linuxDesktop, .rollDie = [] { return 6; }, .tossCoin = [] { return true; }});
        // Keeps the fake effect from settling on its own, so the result is held until onResult is
        // called.
        f.effects.settleAtOnce = false;
        f.tap(f.tile(QStringLiteral("game"), QStringLiteral("משחק"), action));
        // Nothing is said before the die or the coin comes to rest.
        QCOMPARE(f.spoken(), QStringList{});
        // Settling the die or coin is what makes the label be spoken.
        f.effects.requests.at(0).onResult();
        QCOMPARE(f.spoken(), QStringList{label});
        // The spoken label is not added to the reading line.
        QVERIFY(f.lineWords().isEmpty());
    }

    void aRefusedRollSpeaksNothing() {
        DispatchFixture f;
        // The effects sink refuses the requests; both are still recorded, but neither the die nor
        // the coin speaks.
        f.effects.accept = false;
        f.makeDispatcher();
        f.tap(f.tile(QStringLiteral("dice"), QStringLiteral("קובייה"), TileAction::diceRoll));
        f.tap(f.tile(QStringLiteral("coin"), QStringLiteral("מטבע"), TileAction::coinToss));
        QCOMPARE(f.effects.kinds(), (QStringList{"diceRoll", "coinToss"}));
        QCOMPARE(f.spoken(), QStringList{});
    }

    void randomDiceStayOnTheDie() {
        DispatchFixture f;
        f.makeDispatcher();
        // Uses the dispatcher's own random die; every one of 60 recorded values must lie between 1
        // and 6.
        for (int i = 0; i < 60; ++i)
            f.tap(f.tile(QStringLiteral("dice"), QStringLiteral("קובייה"), TileAction::diceRoll));
        for (const auto& request : f.effects.requests) {
            QVERIFY(request.diceValue >= 1);
            QVERIFY(request.diceValue <= 6);
        }
    }

    void platformSupport_data() {
        QTest::addColumn<DevicePlatform>("platform");
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<bool>("supported");
        // Windows opens only web addresses; Android supports the camera, apps and the home screen;
        // iOS has no home-screen action.
        QTest::newRow("windows camera") << DevicePlatform::windows << TileAction::openCamera << false;
        QTest::newRow("windows app") << DevicePlatform::windows << TileAction::openApp << false;
        QTest::newRow("windows home screen") << DevicePlatform::windows << TileAction::goToHomeScreen << false;
        QTest::newRow("windows web address") << DevicePlatform::windows << TileAction::openUrl << true;
        QTest::newRow("android camera") << DevicePlatform::android << TileAction::openCamera << true;
        QTest::newRow("android app") << DevicePlatform::android << TileAction::openApp << true;
        QTest::newRow("android home screen") << DevicePlatform::android << TileAction::goToHomeScreen << true;
        QTest::newRow("iOS home screen") << DevicePlatform::iOS << TileAction::goToHomeScreen << false;
    }

    void platformSupport() {
        QFETCH(DevicePlatform, platform);
        QFETCH(TileAction, action);
        QFETCH(bool, supported);
        DispatchFixture f;
        f.makeDispatcher(kBoardA, false,
                         {.platform = platform,
                          .takePhoto = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }});
        TileEntity tile = f.tile(QStringLiteral("t"), QStringLiteral("פתח"), action);
        // An https target is valid for both openApp and openUrl, so only platform support decides
        // whether the not-available toast appears.
        tile.actionTarget = QStringLiteral("https://example.com");
        f.tap(tile);
        QCOMPARE(f.screen.messageTexts().contains(english().boardActionNotAvailable()), !supported);
    }

    // What a tile's target may open: the service's allow-list applies, and every refusal says so.
    void systemActionTargets_data() {
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("launched");  // empty: nothing
        const QString couldNot = english().boardCouldNotOpen();
        // A bare host is launched as https; an empty, malformed, javascript or file target is
        // refused.
        QTest::newRow("web address") << TileAction::openUrl << "example.com"
                                     << "https://example.com";
        QTest::newRow("empty web address") << TileAction::openUrl << ""
                                           << "";
        QTest::newRow("malformed web address") << TileAction::openUrl << "not a web address"
                                               << "";
        QTest::newRow("script as web address") << TileAction::openUrl << "javascript:alert(1)"
                                               << "";
        QTest::newRow("file as web address") << TileAction::openUrl << "file:///etc/passwd"
                                             << "";
        // An app target is launched only over https; an app's own scheme, javascript, file or no
        // target is refused.
        QTest::newRow("app link over https") << TileAction::openApp << "https://example.com/app"
                                             << "https://example.com/app";
        QTest::newRow("app's own scheme") << TileAction::openApp << "whatsapp://send?text=hi"
                                          << "";
        QTest::newRow("script as app") << TileAction::openApp << "javascript:alert(1)"
                                       << "";
        QTest::newRow("file as app") << TileAction::openApp << "file:///bin/sh"
                                     << "";
        QTest::newRow("no app target") << TileAction::openApp << ""
                                       << "";
    }

    void systemActionTargets() {
        QFETCH(TileAction, action);
        QFETCH(QString, target);
        QFETCH(QString, launched);
        DispatchFixture f;
        // Android, so every action here is supported and only the target decides the outcome.
        f.makeDispatcher(kBoardA, false, {.platform = DevicePlatform::android});
        TileEntity tile = f.tile(QStringLiteral("t"), QStringLiteral("פתח"), action);
        if (!target.isEmpty()) tile.actionTarget = target;
        f.tap(tile);
        QCOMPARE(f.launcher.launchedUrls, launched.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(launched)});
        // Each refused target shows the could-not-open toast exactly once; a launched one shows
        // nothing.
        QCOMPARE(f.screen.messageTexts(),
                 launched.isEmpty() ? QStringList{english().boardCouldNotOpen()} : QStringList{});
    }

    void homeScreenAnswer_data() {
        QTest::addColumn<int>("reply");  // FakeNativeChannel::Reply
        QTest::addColumn<bool>("failed");
        // Only a yes reply counts as success; a refusal or a missing native handler both show the
        // could-not-open toast.
        QTest::newRow("done") << int(FakeNativeChannel::Reply::yes) << false;
        QTest::newRow("refused") << int(FakeNativeChannel::Reply::no) << true;
        QTest::newRow("no handler") << int(FakeNativeChannel::Reply::missingHandler) << true;
    }

    void homeScreenAnswer() {
        QFETCH(int, reply);
        QFETCH(bool, failed);
        DispatchFixture f;
        // Replaces the fixture's default reply before the services are built.
        f.systemChannel.replies.insert(QStringLiteral("goHome"), static_cast<FakeNativeChannel::Reply>(reply));
        f.makeDispatcher(kBoardA, false, {.platform = DevicePlatform::android});
        f.tap(f.tile(QStringLiteral("t"), QStringLiteral("בית"), TileAction::goToHomeScreen));
        // The native channel is asked exactly once.
        QCOMPARE(f.systemChannel.calls, QStringList{QStringLiteral("goHome")});
        QCOMPARE(f.screen.messageTexts(), failed ? QStringList{english().boardCouldNotOpen()} : QStringList{});
    }

    // With guided mode active, opening a web address shows an explanation dialog with one OK
    // button and opens nothing; the tap's work ends only after OK is pressed.
    void guidedModeExplainsAndOpensNothing() {
        DispatchFixture f;
        f.guidedChannel.replies.insert(QStringLiteral("isActive"), FakeNativeChannel::Reply::yes);
        f.makeDispatcher(kBoardA, false, {.platform = DevicePlatform::android});
        TileEntity tile = f.tile(QStringLiteral("t"), QStringLiteral("אתר"), TileAction::openUrl);
        tile.actionTarget = QStringLiteral("https://example.com");
        QSignalSpy finished(f.dispatcher.get(), &TileTapDispatcher::tapWorkFinished);
        f.dispatcher->handleTileTap(tile);

        QMessageBox* dialog = nullptr;
        // The dialog appears during a later turn of the event loop, so QTRY_VERIFY polls until a
        // child with this object name exists.
        QTRY_VERIFY((dialog = f.screen.widget.findChild<QMessageBox*>(QStringLiteral("guidedModeDialog"))));
        QCOMPARE(dialog->windowTitle(), english().guidedModeTitle());
        QCOMPARE(dialog->text(), english().guidedModeBody());
        QCOMPARE(dialog->buttons().size(), 1);
        QCOMPARE(dialog->buttons().at(0)->text(), english().commonOk());
        // The tap's work is not finished while the dialog is still open.
        QVERIFY(finished.isEmpty());
        dialog->buttons().at(0)->click();
        QVERIFY(finished.wait(10000));
        QVERIFY(f.launcher.launchedUrls.isEmpty());
        QVERIFY(f.screen.messages.isEmpty());
    }

    void cameraPhotoBecomesTheTilesPicture_data() {
        QTest::addColumn<QString>("photo");  // empty: cancelled
        QTest::newRow("taken") << QStringLiteral("media/local_only/cam/p.jpg");
        // An empty photo path is a cancelled capture.
        QTest::newRow("cancelled") << QString();
    }

    void cameraPhotoBecomesTheTilesPicture() {
        QFETCH(QString, photo);
        DispatchFixture f;
        const TileEntity camera = f.tile(QStringLiteral("cam"), QStringLiteral("צילום"), TileAction::openCamera);
        f.addTile(camera);
        QStringList asked;
        f.makeDispatcher(kBoardA, false,
                         {.platform = DevicePlatform::android, .takePhoto = [photo, &asked](QString tileId) {
                              asked.append(tileId);
                              return photoAtOnce(photo);
                          }});
        // Moves the clock on 60 s so the tile's new updatedAt can be told apart from the time it
        // was created.
        f.harness.clock.advanceSeconds(60);
        f.tap(camera);
        QCOMPARE(asked, QStringList{camera.id});
        const auto stored = awaitTask(f.providers.tiles().getTileById(camera.id));
        QVERIFY(stored);
        // Cancelling leaves the tile's image path and image source as they were.
        if (photo.isEmpty()) {
            QCOMPARE(stored->imagePath, QString());
            QCOMPARE(stored->imageSource, camera.imageSource);
        } else {
            // A taken photo becomes the tile's custom image, and updatedAt is set to the current
            // clock time to the whole second.
            QCOMPARE(stored->imagePath, photo);
            QCOMPARE(stored->imageSource, ImageSource::custom);
            // Stored in whole seconds.
            QCOMPARE(stored->updatedAt.microsecondsSinceEpoch() / 1000000,
                     f.harness.clock.now().microsecondsSinceEpoch() / 1000000);
        }
        // No toast appears in either case.
        QVERIFY(f.screen.messages.isEmpty());
    }

    void labelsCoverEveryFace() {
        for (AppLanguage language : allValues<AppLanguage>()) {
            QSet<QString> labels;
            // For every app language, the six dice faces need six distinct labels and heads and
            // tails need two distinct words.
            for (int value = 1; value <= 6; ++value) labels.insert(TileTapDispatcher::diceLabel(language, value));
            QCOMPARE(labels.size(), 6);
            QVERIFY(TileTapDispatcher::coinLabel(language, true) != TileTapDispatcher::coinLabel(language, false));
        }
    }

    // The words themselves, in each language; a value off the die says its nearest face.
    void gameWordsInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("game");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("word");
        // Each row is named by language, game and value, for example "he die 1".
        const auto row = [](const char* language, const char* game, int value, const char16_t* word) {
            QTest::addRow("%s %s %d", language, game, value)
                << QString::fromLatin1(language) << QString::fromLatin1(game) << value << QString::fromUtf16(word);
        };
        // Gives the listed words the values 1 to 6 in order.
        const auto faces = [&row](const char* language, std::initializer_list<const char16_t*> words) {
            int value = 1;
            for (const char16_t* word : words) row(language, "die", value++, word);
        };
        faces("he", {u"אחת!", u"שתיים!", u"שלוש!", u"ארבע!", u"חמש!", u"שש!"});
        faces("en", {u"One!", u"Two!", u"Three!", u"Four!", u"Five!", u"Six!"});
        faces("ar", {u"واحد!", u"اثنان!", u"ثلاثة!", u"أربعة!", u"خمسة!", u"ستة!"});
        // Off-die values clamp to the nearest face: 0 says the word for 1 and 7 the word for 6.
        row("he", "die", 0, u"אחת!");
        row("en", "die", 7, u"Six!");
        // For the coin, 1 is heads and 0 tails.
        row("he", "coin", 1, u"עץ!");
        row("he", "coin", 0, u"פלי!");
        row("en", "coin", 1, u"Heads!");
        row("en", "coin", 0, u"Tails!");
        row("ar", "coin", 1, u"صورة!");
        row("ar", "coin", 0, u"كتابة!");
    }

    void gameWordsInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, game);
        QFETCH(int, value);
        QFETCH(QString, word);
        // The language column holds the enum's stored names he, en and ar.
        const AppLanguage lang = enumFromName<AppLanguage>(language).value();
        // coinLabel takes a bool, so value 1 asks for heads and 0 for tails.
        if (game == QLatin1String("die"))
            QCOMPARE(TileTapDispatcher::diceLabel(lang, value), word);
        else
            QCOMPARE(TileTapDispatcher::coinLabel(lang, value != 0), word);
    }

    // Keyboard boards are Hebrew: the Hebrew word for space is a space whatever the UI language, and the word in
    // the UI language is an ordinary letter tile.
    void theSpaceWordIsHebrewInEveryUiLanguage_data() {
        QTest::addColumn<QLocale::Language>("uiLanguage");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("space");
        // The Hebrew space word counts as a space under each of the three UI languages; the row
        // name uses the locale's language code.
        for (const QLocale::Language ui : {QLocale::Hebrew, QLocale::English, QLocale::Arabic}) {
            const QByteArray name = QLocale::languageToCode(ui).toLatin1();
            QTest::addRow("%s UI, Hebrew word", name.constData()) << ui << QStringLiteral("רווח") << true;
        }
        // The English and Arabic words for space are ordinary letters, even when they match the UI
        // language.
        QTest::newRow("en UI, English word") << QLocale::English << QStringLiteral("Space") << false;
        QTest::newRow("ar UI, Arabic word") << QLocale::Arabic << QStringLiteral("مسافة") << false;
    }

    void theSpaceWordIsHebrewInEveryUiLanguage() {
        QFETCH(QLocale::Language, uiLanguage);
        QFETCH(QString, word);
        QFETCH(bool, space);
        DispatchFixture f;
        f.screen.widget.setLocale(QLocale(uiLanguage));
        f.makeDispatcher();
        f.setLine({QStringLiteral("אבא")});
        f.tap(f.tile(QStringLiteral("space"), word, TileAction::addLetter));
        QCOMPARE(f.line->hasTrailingSpace(), space);
    }
};

// Runs every private slot of the test class, each data-driven slot once per row of its _data slot.
QTEST_MAIN(TestTileTapDispatcher)
#include "test_tile_tap_dispatcher.moc"
