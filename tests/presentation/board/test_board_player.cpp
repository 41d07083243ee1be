#include <QAnimationDriver>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest>

#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "data/providers/all_boards_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/auth_session.h"
#include "data/services/template_board_seeder.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/board/board_navigation_stack_notifier.h"
#include "presentation/board/board_screen.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board/edit_gate.h"
#include "presentation/board/game_effects/game_effect_view.h"
#include "presentation/board/game_effects/game_effects_controller.h"
#include "presentation/board/game_effects/game_effects_host.h"
#include "presentation/board/reading_line_notifier.h"
#include "presentation/board/tile_grid.h"
#include "presentation/board/tile_tap_dispatcher.h"
#include "presentation/board/word_tile_pool.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/animated_tile_image.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/pin_pad.h"
#include "presentation/widgets/pin_unlock_dialog.h"
#include "presentation/widgets/reading_line.h"
#include "presentation/widgets/stored_pin_lock.h"
#include "presentation/widgets/toast_view.h"
#include "presentation/widgets/word_tile.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_pin_lock_gate.h"
#include "support/window_input.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"

Q_DECLARE_METATYPE(tovaka::AnimatedTileImage::Mode)
Q_DECLARE_METATYPE(tovaka::TileAnimationPlayback)

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

// Plays the board's entry to its end, so that a grab shows the board as it stands.
void finishEntry(QWidget* screen) {
    auto* entry = screen->findChild<QVariantAnimation*>(QStringLiteral("boardEntryAnimation"));
    QVERIFY(entry);
    entry->setCurrentTime(entry->duration());
    QCoreApplication::processEvents();
}

// While it lives, counts the board screen's marks of a complete frame of the board "food" (the marks an outside
// timer reads; they are logged only while their category is on).
class FoodFrameMarks {
public:
    FoodFrameMarks() {
        count_ = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("tovaka.board.frames.debug=true"));
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QStringLiteral("complete frame of board food"))) ++count_;
        });
    }
    ~FoodFrameMarks() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QStringLiteral("tovaka.board.frames.debug=false"));
    }
    FoodFrameMarks(const FoodFrameMarks&) = delete;
    FoodFrameMarks& operator=(const FoodFrameMarks&) = delete;
    int count() const { return count_; }

private:
    static inline int count_ = 0;
    QtMessageHandler previous_ = nullptr;
};

BoardEntity board(const QString& id, const QString& name, int columns = 4, int rows = 2) {
    const Timestamp now = Timestamp::systemNow();
    BoardEntity b{.id = id, .name = name, .createdAt = now, .updatedAt = now};
    b.gridColumns = columns;
    b.gridRows = rows;
    return b;
}

TileEntity tile(const QString& id, const QString& boardId, const QString& word, int column, int row,
                TileAction action = TileAction::addWord, const QString& target = {}) {
    const Timestamp now = Timestamp::systemNow();
    TileEntity t{.id = id,
                 .boardId = boardId,
                 .wordHebrew = word,
                 .wordCategory = WordCategory::noun,
                 .imageSource = ImageSource::custom,
                 .sortOrder = row * 10 + column,
                 .createdAt = now,
                 .updatedAt = now};
    t.tileAction = action;
    t.gridColumn = column;
    t.gridRow = row;
    if (!target.isEmpty()) t.navigationBoardId = target;
    return t;
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The program after start-up, showing the router's pages, with a few boards:
// "main" (words and links), "food" (words), "band-source" (two dynamic-row words).
struct Player {
    // `beforeBuild` may set up the stores as an earlier run left them.
    explicit Player(const std::function<void(AppHarness&)>& beforeBuild = {}) {
        if (beforeBuild) beforeBuild(h);
        AppProviders& p = h.build();
        p.startup().markCompleted();
        awaitTask(p.templateSeeder().seedKeyboardIfMissing());
        awaitTask(p.boards().createBoard(board("main", "Main")));
        awaitTask(p.boards().createBoard(board("food", "Food")));
        awaitTask(p.boards().createBoard(board("band-source", "Band")));
        BoardEntity withBand = board("with-band", "With band");
        withBand.dynamicRowEnabled = true;
        awaitTask(p.boards().createBoard(withBand));
        const QList<TileEntity> tiles = {
            tile("t-i", "main", "אני", 0, 0),
            tile("t-want", "main", "רוצה", 1, 0),
            tile("t-food", "main", "אוכל", 2, 0, TileAction::navigate, "food"),
            tile("t-once", "main", "פעם", 3, 0, TileAction::navigateAndReturn, "food"),
            tile("t-keyboard", "main", "מקלדת", 0, 1, TileAction::openKeyboard),
            tile("t-camera", "main", "מצלמה", 1, 1, TileAction::openCamera),
            tile("t-home", "main", "בית", 2, 1, TileAction::goHome),
            tile("t-dice", "main", "קובייה", 3, 1, TileAction::diceRoll),
            tile("t-bread", "food", "לחם", 0, 0),
            tile("t-back", "food", "חזרה", 1, 0, TileAction::goBack),
            tile("b-1", "band-source", "כן", 0, 0),
            tile("b-2", "band-source", "לא", 1, 0),
            tile("t-load", "with-band", "תשובות", 0, 0, TileAction::loadDynamicRow, "band-source"),
        };
        for (const TileEntity& t : tiles) awaitTask(p.tiles().createTile(t));
        p.allBoards().refresh();
        // Past the splash screen: the start-up is not what these measure.
        p.router().go(QStringLiteral("/home"));
        view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
        view->resize(1000, 700);
        view->show();
    }

    AppProviders& p() { return h.providers(); }

    // Another account's boards are for staff alone: the inspection routes need a staff session.
    void signInAsStaff() {
        const QString email = QStringLiteral("staff@example.org");
        const QString id = h.backend.addAccount(email, QStringLiteral("secret1"), QStringLiteral("ADMIN"));
        const AuthSession session(h.backend.issueToken(email, 3600), email, id, QStringLiteral("ADMIN"));
        awaitTask(h.secureStore.write(QString::fromLatin1(AuthService::kSessionKey),
                                      QString::fromStdString(session.toJson().dump())));
        awaitTask(p().auth().bootstrap());
        // Signing in empties the inspection store in the background; it must be over before the program goes.
        awaitTask(p().later().purgeInspectData());
    }

    BoardScreen* open(const QString& location) {
        p().router().go(location);
        return screen();
    }

    BoardScreen* screen() const { return qobject_cast<BoardScreen*>(view->currentScreen()); }

    // Waits until the shown board's tile is on screen and clicks it through the window, so the click lands on
    // whatever lies on top there.
    void tap(const QString& tileId) {
        QTRY_VERIFY(screen() && screen()->grid()->tileWidget(tileId));
        WordTile* w = screen()->grid()->tileWidget(tileId);
        QTRY_VERIFY(w->isVisible());
        test::Finger(*view).click(test::centreInWindow(*w));
        QCoreApplication::processEvents();
    }

    QStringList lineWords() {
        QStringList words;
        for (const auto& t : h.providers().readingLine().tiles()) words << t->wordHebrew;
        return words;
    }

    AppHarness h;
    std::unique_ptr<RouterView> view;
};

}  // namespace

class TestBoardPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    }

    void wordsFillTheLineAndAreSpokenInOrder() {
        Player player;
        player.open("/board/main");
        player.tap("t-i");
        player.tap("t-want");
        QTRY_COMPARE(player.h.speech.spokenTexts.filter(QRegularExpression("\\S")), QStringList({"אני", "רוצה"}));
        if (qEnvironmentVariableIsSet("TOVAKA_SHOT")) {
            QTest::qWait(300);
            player.view->grab().save(qEnvironmentVariable("TOVAKA_SHOT"));
        }
        QCOMPARE(player.lineWords(), QStringList({"אני", "רוצה"}));

        // The speak button plays the whole line after the words.
        player.h.speech.spokenTexts.clear();
        emit player.screen()->readingLine()->speakRequested();
        QTRY_VERIFY(!player.h.speech.spokenTexts.isEmpty());
        QCOMPARE(player.h.speech.spokenTexts.join(" ").simplified(), QStringLiteral("אני רוצה"));
    }

    void navigateBackAndHomeKeepTheRightStack() {
        Player player;
        player.open("/board/main");
        player.tap("t-food");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/food"));
        QCOMPARE(player.p().backStack().state(), QStringList({"main"}));
        player.tap("t-bread");
        // The sentence survives the move between boards.
        QTRY_COMPARE(player.lineWords(), QStringList({"לחם"}));

        player.tap("t-back");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/main"));
        QVERIFY(player.p().backStack().isEmpty());

        player.tap("t-home");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/home"));
        QVERIFY(player.p().backStack().isEmpty());
    }

    void navigateAndReturnComesBackAfterOneWord() {
        Player player;
        player.open("/board/main");
        player.tap("t-once");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/food"));
        player.tap("t-bread");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/main"));
        QCOMPARE(player.lineWords(), QStringList({"לחם"}));
    }

    void theKeyboardTypesLettersWithOneAutomaticSpace() {
        Player player;
        player.open("/board/main");
        player.tap("t-i");
        player.tap("t-keyboard");
        QTRY_VERIFY(player.screen() && player.screen()->route().boardId != QLatin1String("main"));
        BoardScreen* keyboard = player.screen();
        QTRY_VERIFY(keyboard->grid()->tileCount() > 20);
        // Type two letters.
        QStringList typed;
        for (const QString& letter : {QStringLiteral("ש"), QStringLiteral("ם")}) {
            WordTile* key = nullptr;
            QTRY_VERIFY([&] {
                for (QObject* o : keyboard->grid()->findChildren<WordTile*>()) {
                    auto* w = static_cast<WordTile*>(o);
                    if (w->tile().wordHebrew == letter) key = w;
                }
                return key != nullptr;
            }());
            test::Finger(*player.view).click(test::centreInWindow(*key));
            typed << letter;
        }
        // Opening the keyboard after a word put one space after it; the letters build the next word.
        QTRY_COMPARE(player.lineWords(), QStringList({"אני", "שם"}));
        QCOMPARE(player.p().readingLine().spaceMarks().size(), std::size_t(1));
    }

    void theDynamicRowFillsTheBand() {
        Player player;
        player.open("/board/with-band");
        QSignalSpy work(&player.screen()->dispatcher(), &TileTapDispatcher::tapWorkFinished);
        player.tap("t-load");
        QTRY_COMPARE(work.count(), 1);
        QTRY_COMPARE(player.p().dynamicRow().state().tiles.size(), std::size_t(2));
        QTRY_VERIFY(player.screen()->grid()->bandView());
        QVERIFY(player.p().dynamicRow().state().visible);
        // The band's words are tiles of the band, in the source board's order.
        QCOMPARE(player.p().dynamicRow().state().tiles.front()->wordHebrew, QStringLiteral("כן"));
    }

    void holdingTheEditButtonOpensTheEditor_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    void holdingTheEditButtonOpensTheEditor() {
        QFETCH(bool, touch);
        Player player;
        BoardScreen* screen = player.open("/board/main");
        QTRY_VERIFY(screen->readingLine()->editButton());
        QVERIFY(screen->editGate().isLocked());
        QWidget* edit = screen->readingLine()->editButton();
        QTRY_VERIFY(edit->isVisible());
        // Pressed and held until the gate opens.
        const QPoint at = test::centreInWindow(*edit);
        test::Pointer pointer(*player.view, touch);
        pointer.press(at);
        QTRY_COMPARE_WITH_TIMEOUT(player.p().router().locationText(), QStringLiteral("/board/main/edit"), 5000);
        pointer.release(at);
        // The player page stays beneath the editor with its visit.
        QCOMPARE(player.view->screens().first(), screen);
    }

    void withALockCodeTheEditButtonAsksForIt() {
        Player player;
        auto gate = std::make_unique<FakePinLockGate>();
        FakePinLockGate* pin = gate.get();
        pin->code = QStringLiteral("1234");
        pin->nextEntry = QStringLiteral("0000");
        player.p().setPinLock(std::move(gate));
        BoardScreen* screen = player.open("/board/main");
        QTRY_VERIFY(screen->readingLine()->editButton());
        QWidget* edit = screen->readingLine()->editButton();
        QTRY_VERIFY(edit->isVisible());
        const QPoint at = test::centreInWindow(*edit);
        test::TouchFinger finger(*player.view);

        // A wrong code keeps the board; the dialog comes at the finger-down.
        finger.press(at);
        QTRY_COMPARE(pin->dialogCount, 1);
        QTest::qWait(50);
        QCOMPARE(player.p().router().locationText(), QStringLiteral("/board/main"));
        finger.release(at);
        QCOMPARE(pin->dialogCount, 1);

        pin->nextEntry = QStringLiteral("1234");
        finger.press(at);
        QTRY_COMPARE(pin->dialogCount, 2);
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/main/edit"));
        finger.release(at);
        QCOMPARE(pin->dialogCount, 2);
    }

    // The finger-down that opens the real code dialog still ends on the edit button: its release is the tap the
    // gate waits to swallow. Kept by the dialog, it would swallow instead the first tap after the visit to the
    // editor, which then opened nothing.
    void theCodeDialogsFingerDownEndsOnTheEditButton() {
        Player player;
        PinLockNotifier& code = static_cast<StoredPinLock&>(player.p().pinLock()).notifier();
        QVERIFY(awaitTask(code.setPin(QStringLiteral("1234"))));
        BoardScreen* screen = player.open("/board/main");
        QTRY_VERIFY(screen->readingLine()->editButton());
        QWidget* edit = screen->readingLine()->editButton();
        QTRY_VERIFY(edit->isVisible());
        const QPoint at = test::centreInWindow(*edit);
        test::TouchFinger finger(*player.view);

        finger.press(at);
        PinUnlockDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = player.view->findChild<PinUnlockDialog*>()));
        QVERIFY(screen->editGate().swallowsNextTap());
        finger.release(at);
        QVERIFY(!screen->editGate().swallowsNextTap());

        test::Finger mouse(*player.view);
        for (const QChar digit : QStringLiteral("1234")) {
            auto* key = dialog->pad()->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit);
            QVERIFY(key);
            mouse.click(test::centreInWindow(*key));
        }
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/main/edit"));
        QVERIFY(!screen->editGate().isLocked());

        // Back on the board in the same visit: one tap opens the editor.
        player.p().router().go(QStringLiteral("/board/main"));
        QTRY_COMPARE(player.screen(), screen);
        QTRY_VERIFY(edit->isVisible());
        finger.click(at);
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/main/edit"));
    }

    // A code the secure store cannot give on this start (kept in a keyring that is not running now) still locks:
    // the finger-down on the edit button asks for the code, no entry opens it, and the hold never opens the
    // editor by itself.
    void aCodeTheStoreCannotGiveStillLocks() {
        Player player(
            [](AppHarness& h) { h.preferences.setBool(QString::fromLatin1(PinLockNotifier::kCodeSetKey), true); });
        BoardScreen* screen = player.open("/board/main");
        QTRY_VERIFY(screen->readingLine()->editButton());
        QWidget* edit = screen->readingLine()->editButton();
        QTRY_VERIFY(edit->isVisible());
        const QPoint at = test::centreInWindow(*edit);
        test::TouchFinger finger(*player.view);

        finger.press(at);
        PinUnlockDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = player.view->findChild<PinUnlockDialog*>()));
        finger.release(at);
        test::Finger mouse(*player.view);
        QSignalSpy completed(dialog->pad(), &PinPad::completed);
        for (const QChar digit : QStringLiteral("0000")) {
            auto* key = dialog->pad()->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit);
            QVERIFY(key);
            mouse.click(test::centreInWindow(*key));
        }
        QVERIFY(completed.wait(1000));
        QTRY_VERIFY(dialog->pad()->errorText().has_value());
        QCOMPARE(player.p().router().locationText(), QStringLiteral("/board/main"));
        QVERIFY(screen->editGate().isLocked());
    }

    void aDiceTileRollsSpeaksTheResultAndLeavesNothingBehind() {
        Player player;
        BoardScreen* screen = player.open("/board/main");
        player.tap("t-dice");
        QTRY_VERIFY(screen->effects().current().has_value());
        QVERIFY(screen->effectsHost()->layer());
        // The die comes to rest, its face is spoken, and the effect ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            !player.h.speech.spokenTexts.isEmpty() && player.h.speech.spokenTexts.last().endsWith(QLatin1Char('!')),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->effects().current().has_value(), 15000);
        QTRY_VERIFY(!screen->effectsHost()->layer());
    }

    void everyEffectTileStartsItsEffectAndLeavingClearsIt_data() {
        QTest::addColumn<TileAction>("action");
        for (TileAction action :
             {TileAction::confetti, TileAction::diceRoll, TileAction::coinToss, TileAction::spinAndShake,
              TileAction::fireworks, TileAction::bubblePop, TileAction::emojiRain, TileAction::drumroll,
              TileAction::scratchCard, TileAction::revealTimer}) {
            QTest::newRow(qPrintable(storedName(action))) << action;
        }
    }

    void everyEffectTileStartsItsEffectAndLeavingClearsIt() {
        QFETCH(TileAction, action);
        Player player;
        awaitTask(player.p().boards().createBoard(board("fx", "Effects", 2, 1)));
        awaitTask(player.p().tiles().createTile(tile("t-effect", "fx", "הפתעה", 0, 0, action)));
        BoardScreen* screen = player.open("/board/fx");
        player.tap("t-effect");
        QTRY_VERIFY(screen->effects().current().has_value());
        QCOMPARE(screen->effects().current()->kind, GameEffectKind(int(action) - int(TileAction::confetti)));
        // Stopping all effects, as leaving the board does, removes every layer and the spin.
        screen->effects().stopAll();
        QTRY_VERIFY(!screen->effectsHost()->layer());
        QVERIFY(!screen->effectsHost()->isSpinning());
        QVERIFY(!screen->effects().current().has_value());
    }

    void theFirstEffectOfAVisitBuildsItsHostAndPlaysIt_data() {
        QTest::addColumn<TileAction>("action");
        QTest::newRow("layered") << TileAction::confetti;
        QTest::newRow("spin and shake") << TileAction::spinAndShake;
    }

    void theFirstEffectOfAVisitBuildsItsHostAndPlaysIt() {
        QFETCH(TileAction, action);
        Player player;
        awaitTask(player.p().boards().createBoard(board("fx", "Effects", 2, 1)));
        awaitTask(player.p().tiles().createTile(tile("t-effect", "fx", "הפתעה", 0, 0, action)));
        BoardScreen* screen = player.open("/board/fx");
        QTRY_VERIFY(screen->grid()->tileWidget("t-effect"));
        // Most visits play no effect: they build no host.
        QVERIFY(!screen->effectsHost());
        player.tap("t-effect");
        QTRY_VERIFY(screen->effectsHost());
        GameEffectsHost* host = screen->effectsHost();
        QVERIFY(host->isVisible());
        QVERIFY(host->isAncestorOf(screen->grid()));
        if (action == TileAction::spinAndShake) {
            QVERIFY(host->isSpinning());
        } else {
            QVERIFY(host->layer());
            QVERIFY(host->layer()->isVisible());
        }
        // The board goes on taking taps inside the host.
        screen->effects().stopAll();
        QTRY_VERIFY(!host->layer() && !host->isSpinning());
        player.tap("t-effect");
        QTRY_VERIFY(screen->effects().current().has_value());
    }

    void unsupportedActionsShowTheirMessage() {
        Player player;
        player.open("/board/main");
        player.tap("t-camera");
        QTRY_VERIFY(!player.view->findChildren<QWidget*>(QStringLiteral("appToast")).isEmpty() ||
                    !player.view->window()->findChildren<QWidget*>(QStringLiteral("appToast")).isEmpty());
        QCOMPARE(player.p().router().locationText(), QStringLiteral("/board/main"));
    }

    void theBoardsScriptDecidesWhichSideColumnZeroIsOn_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("Hebrew") << QStringList{"אני", "רוצה"} << true;
        QTest::newRow("Arabic") << QStringList{"أنا", "أريد"} << true;
        QTest::newRow("English") << QStringList{"I", "want"} << false;
    }

    void theBoardsScriptDecidesWhichSideColumnZeroIsOn() {
        QFETCH(QStringList, words);
        QFETCH(bool, rightToLeft);
        Player player;
        awaitTask(player.p().boards().createBoard(board("script", "Script")));
        awaitTask(player.p().tiles().createTile(tile("s-0", "script", words[0], 0, 0)));
        awaitTask(player.p().tiles().createTile(tile("s-1", "script", words[1], 1, 0)));
        BoardScreen* screen = player.open("/board/script");
        QTRY_VERIFY(screen->grid()->tileWidget("s-1"));
        WordTile* first = screen->grid()->tileWidget("s-0");
        WordTile* second = screen->grid()->tileWidget("s-1");
        QTRY_VERIFY(first->width() > 0);
        const int x0 = first->mapTo(screen, QPoint(0, 0)).x();
        const int x1 = second->mapTo(screen, QPoint(0, 0)).x();
        QCOMPARE(x0 > x1, rightToLeft);

        // The painted board shows the first tile's fill where the layout put it.
        finishEntry(screen);
        const QImage shot = screen->grab().toImage();
        const QPoint centre = first->mapTo(screen, first->rect().center());
        QVERIFY(shot.pixelColor(centre.x(), first->mapTo(screen, QPoint(0, 6)).y()) != screen->backgroundColor());
    }

    void highContrastPaintsTheBoardBlack() {
        Player player;
        UserSettings settings = awaitTask(player.p().userSettingsRepository().getSettings());
        UserSettings::Changes changes;
        changes.highContrastMode = true;
        awaitTask(player.p().userSettingsRepository().updateSettings(settings.copyWith(changes)));
        player.p().userSettings().start();
        QTRY_VERIFY(player.p().userSettings().highContrastMode());
        BoardScreen* screen = player.open("/board/main");
        QTRY_COMPARE(screen->backgroundColor(), QColor(Qt::black));
        const QImage shot = screen->grab().toImage();
        // Below the last row nothing but the board's background is drawn.
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 2), QColor(Qt::black));
    }

    // On a picture-only board, a catalog tile whose pictogram has no drawing shows its word, not an empty picture.
    void aCatalogTileWithoutADrawingShowsItsWord() {
        Player player;
        BoardEntity pictures = board("pictures", "Pictures");
        pictures.tileDisplayMode = TileDisplayMode::pictureOnly;
        awaitTask(player.p().boards().createBoard(pictures));
        TileEntity drawn = tile("t-drawn", "pictures", "ספר", 0, 0);
        drawn.imageSource = ImageSource::arasaac;
        drawn.tovakaId = 100061;
        TileEntity undrawn = tile("t-undrawn", "pictures", "שולחן", 1, 0);
        undrawn.imageSource = ImageSource::arasaac;
        undrawn.tovakaId = 999999;
        awaitTask(player.p().tiles().createTile(drawn));
        awaitTask(player.p().tiles().createTile(undrawn));

        BoardScreen* screen = player.open("/board/pictures");
        QTRY_VERIFY(screen->grid()->tileWidget("t-drawn") && screen->grid()->tileWidget("t-undrawn"));
        WordTile* withPicture = screen->grid()->tileWidget("t-drawn");
        WordTile* withoutPicture = screen->grid()->tileWidget("t-undrawn");
        QTRY_COMPARE(withPicture->content(), WordTile::Content::picture);
        QCOMPARE(withoutPicture->content(), WordTile::Content::word);
        QCOMPARE(withoutPicture->labelText(), QStringLiteral("שולחן"));
        QVERIFY(!withoutPicture->pictureView());
    }

    void homeTargetsFollowTheMode() {
        Player player;
        player.open("/board/main?workspace=r%201");
        player.tap("t-home");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/main/edit?workspace=r%201"));

        // An inspected account's missing board leads back to that account's list.
        player.signInAsStaff();
        BoardScreen* inspected = player.open("/inspect-board/nothing?uid=u-7");
        QTRY_COMPARE(inspected->stateName(), QStringLiteral("deleted"));
        QVERIFY(!inspected->readingLine()->editButton());
        QTest::mouseClick(inspected->findChild<QPushButton*>(QStringLiteral("boardDeletedBack")), Qt::LeftButton);
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/admin-users/u-7"));
    }

    void homeTargetsKeepOddIdsWhole_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        QTest::newRow("workspace preview") << locationWithQuery(locationPath({QStringLiteral("board"), "a/b?c%d"}),
                                                                {{QStringLiteral("workspace"), "r 1"}})
                                           << "/board/a%2Fb%3Fc%25d/edit?workspace=r%201"
                                           << "boardId"
                                           << "a/b?c%d";
        QTest::newRow("inspected account") << "/inspect-board/nothing?uid=u%2F7%3F"
                                           << "/admin-users/u%2F7%3F"
                                           << "uid"
                                           << "u/7?";
    }

    // A missing board's way back leads to the mode's home target, built from ids that hold "/", "?" and "%".
    void homeTargetsKeepOddIdsWhole() {
        QFETCH(QString, location);
        QFETCH(QString, home);
        QFETCH(QString, param);
        QFETCH(QString, value);
        Player player;
        player.signInAsStaff();
        BoardScreen* screen = player.open(location);
        QVERIFY(screen);
        QTRY_COMPARE(screen->stateName(), QStringLiteral("deleted"));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("boardDeletedBack")), Qt::LeftButton);
        QTRY_COMPARE(player.p().router().locationText(), home);
        QCOMPARE(player.p().router().pages().last().param(param), value);
    }

    void copyToMyBoardsAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("copies");
        QTest::newRow("copy") << "copyBoardConfirm" << true;
        QTest::newRow("cancel") << "copyBoardCancel" << false;
    }

    void copyToMyBoardsAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, copies);
        Player player;
        player.signInAsStaff();
        BoardScreen* screen = player.open("/inspect-board/nothing?uid=u-7");
        auto* copy = screen->findChild<QToolButton*>(QStringLiteral("copyToMyBoards"));
        QVERIFY(copy);
        copy->click();
        QPointer<QMessageBox> question = screen->findChild<QMessageBox*>(QStringLiteral("copyBoardDialog"));
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());
        QCOMPARE(question->windowTitle(), AppLocalizations::of(screen).copyBoardTitle());
        QTest::mouseClick(question->findChild<QPushButton*>(answer), Qt::LeftButton);
        QTRY_VERIFY(question.isNull());

        // The stand-in has no board "nothing" to copy: a confirmed copy reports that none was copied, which shows it
        // was asked for.
        const QString failed = AppLocalizations::of(screen).boardNoneCopied();
        auto failureShown = [&player, &failed] {
            const QList<ToastView*> toasts = player.view->window()->findChildren<ToastView*>();
            return std::any_of(toasts.begin(), toasts.end(),
                               [&failed](ToastView* t) { return t->message() == failed; });
        };
        if (copies) {
            QTRY_VERIFY(failureShown());
        } else {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QVERIFY(!failureShown());
        }
        QTRY_VERIFY(copy->isEnabled());
    }

    // A late "update required" answer or a lost session replaces the screen while its question is open: the
    // question goes with the screen and nothing is copied.
    void aReplacedScreenTakesItsOpenCopyQuestionAlong() {
        Player player;
        player.signInAsStaff();
        QPointer<BoardScreen> screen = player.open("/inspect-board/nothing?uid=u-7");
        auto* copy = screen->findChild<QToolButton*>(QStringLiteral("copyToMyBoards"));
        QVERIFY(copy);
        AppRouter& router = player.p().router();
        QTimer::singleShot(0, &router, [&router] { router.go(QStringLiteral("/update-required")); });
        copy->click();
        QPointer<QMessageBox> question = screen->findChild<QMessageBox*>(QStringLiteral("copyBoardDialog"));
        QVERIFY(question);

        QTRY_VERIFY(screen.isNull());
        QVERIFY(question.isNull());
        QCOMPARE(router.locationText(), QStringLiteral("/update-required"));
        for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<QMessageBox*>(top));
        QCoreApplication::processEvents();
        QCOMPARE(router.locationText(), QStringLiteral("/update-required"));
    }

    void followingALinkLetsTheWordFinishAndGoingHomeCutsItOff() {
        Player player;
        player.h.speech.holdUtterances = true;
        player.open("/board/main");
        player.tap("t-i");
        QTRY_COMPARE(player.h.speech.pendingUtterances, 1);
        const int stopsBefore = player.h.speech.stopCount;
        player.tap("t-food");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/food"));
        QCOMPARE(player.h.speech.stopCount, stopsBefore);
        QCoreApplication::processEvents();
        player.tap("t-back");
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/board/main"));
        const int stopsOnMain = player.h.speech.stopCount;
        player.tap("t-home");
        QTRY_VERIFY(player.h.speech.stopCount > stopsOnMain);
    }

    void aLoopingPictureStandsStillWhenTheSystemAsksForLessMotion_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<TileAnimationPlayback>("playback");
        QTest::addColumn<AnimatedTileImage::Mode>("expected");
        QTest::newRow("animations on") << false << TileAnimationPlayback::loop << AnimatedTileImage::Mode::looping;
        QTest::newRow("less motion") << true << TileAnimationPlayback::still << AnimatedTileImage::Mode::poster;
    }

    void aLoopingPictureStandsStillWhenTheSystemAsksForLessMotion() {
        QFETCH(bool, reduceMotion);
        QFETCH(TileAnimationPlayback, playback);
        QFETCH(AnimatedTileImage::Mode, expected);
        Player player;
        awaitTask(player.p().boards().createBoard(board("moving", "Moving")));
        TileEntity looping = tile("t-loop", "moving", "ריצה", 0, 0);
        looping.imageSource = ImageSource::animation;
        looping.tovakaId = 100013;
        looping.imagePath = QStringLiteral("assets/animations/100013.webp");
        looping.animationPlayMode = QStringLiteral("loop");
        awaitTask(player.p().tiles().createTile(looping));
        player.h.motion.set(reduceMotion);

        BoardScreen* screen = player.open("/board/moving");
        QTRY_VERIFY(screen->grid()->tileWidget("t-loop"));
        AnimatedTileImage* picture = nullptr;
        QTRY_VERIFY((picture = screen->grid()->tileWidget("t-loop")->findChild<AnimatedTileImage*>()));
        QCOMPARE(picture->effectivePlayback(), playback);
        QTRY_COMPARE(picture->mode(), expected);
    }

    // A link hands the tiles of the board left to the next one; those the next board does not need outlive the
    // screen they were in, waiting for a later board.
    void theTilesOfALeftBoardServeTheNextOnes() {
        Player player;
        QPointer<BoardScreen> main = player.open(QStringLiteral("/board/main"));
        QTRY_VERIFY(main->grid()->tileCount() > 0 && main->grid()->isCompletelyShown());
        const QList<WordTile*> mainTiles = main->grid()->findChildren<WordTile*>();
        player.tap(QStringLiteral("t-food"));
        QTRY_VERIFY(main.isNull());
        BoardScreen* food = player.screen();
        QTRY_VERIFY(food->grid()->tileCount() > 0 && food->grid()->isCompletelyShown());
        const QList<WordTile*> foodTiles = food->grid()->findChildren<WordTile*>();
        QVERIFY(mainTiles.size() > foodTiles.size());
        for (WordTile* tile : foodTiles) QVERIFY(mainTiles.contains(tile));
        QCOMPARE(player.p().tilePool().parkedCount(), mainTiles.size() - foodTiles.size());
    }

    // A link's first frame is the next board's background alone, painted before any of its tiles is built; the
    // tiles come right after it, from the board left, which is still there to give them.
    void aLinksFirstFrameComesBeforeItsTiles() {
        Player player;
        QPointer<BoardScreen> main = player.open(QStringLiteral("/board/main"));
        QTRY_VERIFY(main->grid()->tileCount() > 0 && main->grid()->isCompletelyShown());
        struct FirstFrame : QObject {
            QPointer<BoardScreen> left;
            int tiles = -1;
            bool leftThere = false;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() != QEvent::Paint || tiles >= 0 ||
                    watched->objectName() != QStringLiteral("boardEntryFade") || watched->parent() == left)
                    return false;
                tiles = static_cast<BoardScreen*>(watched->parent())->grid()->tileCount();
                leftThere = !left.isNull();
                return false;
            }
        } firstFrame;
        firstFrame.left = main;
        qApp->installEventFilter(&firstFrame);
        player.tap(QStringLiteral("t-food"));
        QTRY_VERIFY(firstFrame.tiles >= 0);
        qApp->removeEventFilter(&firstFrame);
        QCOMPARE(firstFrame.tiles, 0);
        QVERIFY(firstFrame.leftThere);
        QTRY_VERIFY(player.screen()->grid()->tileCount() > 0 && player.screen()->grid()->isCompletelyShown());
        QTRY_VERIFY(main.isNull());
    }

    // The frame an outside timer counts as the first complete one shows the whole board: not the entry's opaque
    // first frame, nor the still taken ahead beneath it.
    void theCompleteFrameMarkComesWithTheBoardOnScreen() {
        Player player;
        QPointer<BoardScreen> main = player.open(QStringLiteral("/board/main"));
        QTRY_VERIFY(main->grid()->tileCount() > 0 && main->grid()->isCompletelyShown());
        // The linked board is read ahead, as the board's links are once it is in: the link opens it at once.
        QTRY_VERIFY(player.p().boardWatches().tiles(QStringLiteral("food")).isReady());
        const FoodFrameMarks marks;
        // The next board's entry stays at its start from its first frame on: then come its tiles and the still
        // taken ahead.
        struct HoldEntry : QObject {
            QPointer<BoardScreen> left;
            QPointer<QVariantAnimation> entry;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (!entry && event->type() == QEvent::Paint &&
                    watched->objectName() == QStringLiteral("boardEntryFade") && watched->parent() != left) {
                    entry = watched->parent()->findChild<QVariantAnimation*>(QStringLiteral("boardEntryAnimation"));
                    if (entry) entry->stop();
                }
                return false;
            }
        } hold;
        hold.left = main;
        qApp->installEventFilter(&hold);
        player.tap(QStringLiteral("t-food"));
        QTRY_VERIFY(hold.entry);
        qApp->removeEventFilter(&hold);
        QVariantAnimation* entry = hold.entry;
        BoardScreen* food = player.screen();
        QTRY_VERIFY(food->grid()->tileCount() > 0 && food->grid()->isCompletelyShown());
        QTest::qWait(50);
        const int atStart = marks.count();
        // Taking the still ahead leaves the window free to paint what changes elsewhere in it.
        struct PaintCount : QWidget {
            using QWidget::QWidget;
            int paints = 0;
            void paintEvent(QPaintEvent*) override { ++paints; }
        };
        auto* elsewhere = new PaintCount(player.view.get());
        elsewhere->setGeometry(0, 0, 10, 10);
        elsewhere->show();
        QCoreApplication::processEvents();
        elsewhere->paints = 0;
        elsewhere->update();
        QTRY_VERIFY(elsewhere->paints > 0);
        entry->setCurrentTime(20);
        QCoreApplication::processEvents();
        const int afterStep = marks.count();
        QCOMPARE(atStart, 0);
        QCOMPARE(afterStep, 1);
    }

    // Once its tiles are in, a linked board shows at once, as far into its entry as the time gone: not only with
    // the animation timer's next tick. The timer is held still here; before, the board stayed hidden.
    void aLinkedBoardShowsOnceItsTilesAreIn() {
        Player player;
        QPointer<BoardScreen> main = player.open(QStringLiteral("/board/main"));
        QTRY_VERIFY(main->grid()->tileCount() > 0 && main->grid()->isCompletelyShown());
        QTRY_VERIFY(player.p().boardWatches().tiles(QStringLiteral("food")).isReady());
        const FoodFrameMarks marks;
        struct HoldAnimationTimer : QObject {
            bool eventFilter(QObject* watched, QEvent* event) override {
                return event->type() == QEvent::Timer && qobject_cast<QAnimationDriver*>(watched);
            }
        } hold;
        qApp->installEventFilter(&hold);
        player.tap(QStringLiteral("t-food"));
        QTRY_VERIFY(player.screen() != main && player.screen()->grid()->tileCount() > 0 &&
                    player.screen()->grid()->isCompletelyShown());
        QTRY_COMPARE(marks.count(), 1);
        qApp->removeEventFilter(&hold);
    }

    // Tiles wait for the entry's first frame; an entry that runs out with no frame at all lets them in too.
    void anEntryWithoutFramesStillLetsTheTilesIn() {
        Player player;
        player.view->setUpdatesEnabled(false);
        BoardScreen* screen = player.open(QStringLiteral("/board/main"));
        auto* entry = screen->findChild<QVariantAnimation*>(QStringLiteral("boardEntryAnimation"));
        QVERIFY(entry);
        QTRY_COMPARE(entry->state(), QAbstractAnimation::Stopped);
        QTRY_VERIFY(screen->grid()->tileCount() > 0);
    }

    // The content fades in from the board's background: at the entry's start the screen shows the background
    // alone, also after it turned from its loading page to the board (the page it turns to is raised), and at the
    // end the tiles.
    void theEntryStartsFromTheBackgroundAlone() {
        Player player;
        BoardScreen* screen = player.open(QStringLiteral("/board/main"));
        QVERIFY(screen);
        auto* entry = screen->findChild<QVariantAnimation*>(QStringLiteral("boardEntryAnimation"));
        QVERIFY(entry);
        // The entry stays at its start while the board loads and turns up.
        entry->stop();
        QTRY_VERIFY(screen->stateName() == QStringLiteral("board") && screen->grid()->tileCount() > 0 &&
                    screen->grid()->isCompletelyShown());
        const auto uniform = [](const QImage& shot) {
            const QRgb first = shot.pixel(0, 0);
            for (int y = 0; y < shot.height(); y += 5)
                for (int x = 0; x < shot.width(); x += 5)
                    if (shot.pixel(x, y) != first) return false;
            return true;
        };
        QVERIFY(uniform(screen->grab().toImage()));

        finishEntry(screen);
        const QImage end = screen->grab().toImage();
        QVERIFY(!uniform(end));
        WordTile* tile = screen->grid()->tileWidget(QStringLiteral("t-i"));
        QVERIFY(tile);
        const QPoint inside = tile->mapTo(screen, QPoint(tile->width() / 2, 6));
        QVERIFY(end.pixel(inside) != end.pixel(0, 0));
    }

    // Once the board is in, the entry's frames show a still of it: the tiles are not painted again at every frame,
    // and what changes beneath meanwhile (a word in the line) is painted for the next frame.
    void theEntryFadePaintsTheBoardOnceAndFollowsChanges() {
        Player player;
        BoardScreen* screen = player.open(QStringLiteral("/board/main"));
        QVERIFY(screen);
        QTRY_VERIFY(screen->grid()->tileCount() > 0 && screen->grid()->isCompletelyShown());
        auto* entry = screen->findChild<QVariantAnimation*>(QStringLiteral("boardEntryAnimation"));
        QVERIFY(entry);
        // Frames come when the test says.
        entry->stop();
        QCoreApplication::processEvents();

        PaintCounter tiles;
        for (WordTile* tile : screen->grid()->findChildren<WordTile*>()) tile->installEventFilter(&tiles);
        PaintCounter line;
        screen->readingLine()->installEventFilter(&line);
        for (QWidget* w : screen->readingLine()->findChildren<QWidget*>()) w->installEventFilter(&line);
        const int tileCount = screen->grid()->tileCount();
        const auto frame = [entry](int ms) {
            entry->setCurrentTime(ms);
            QCoreApplication::processEvents();
        };
        for (int ms = 20; ms <= 120; ms += 20) frame(ms);
        // One still, whatever the number of frames.
        QVERIFY2(tiles.paints <= tileCount, qPrintable(QString::number(tiles.paints)));

        player.p().readingLine().addWord(tile("w", "main", "מים", 0, 0));
        QCoreApplication::processEvents();
        line.paints = 0;
        frame(140);
        QVERIFY(line.paints > 0);

        // At the end the content paints itself again.
        tiles.paints = 0;
        frame(250);
        QTRY_VERIFY(tiles.paints >= tileCount);
    }

    // The tiles take the window's size class from the start and follow it across the phone breakpoint.
    void theTilesFollowTheWindowsSizeClass() {
        Player player;
        BoardScreen* screen = player.open(QStringLiteral("/board/main"));
        QVERIFY(screen);
        QTRY_VERIFY(screen->grid()->tileWidget(QStringLiteral("t-i")));
        const auto phone = [screen] { return screen->grid()->config().tileStyle->isPhone; };
        QVERIFY(!phone());
        player.view->resize(560, 700);
        QTRY_VERIFY(phone());
        QVERIFY(screen->grid()->tileWidget(QStringLiteral("t-i"))->style().isPhone);
        player.view->resize(1000, 700);
        QTRY_VERIFY(!phone());
    }

    void aDeletedBoardShowsItsViewWithTheWayBack() {
        Player player;
        awaitTask(player.p().boards().deleteBoard(QStringLiteral("food")));
        BoardScreen* screen = player.open("/board/food");
        QTRY_COMPARE(screen->stateName(), QStringLiteral("deleted"));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("boardDeletedBack")), Qt::LeftButton);
        QTRY_COMPARE(player.p().router().locationText(), QStringLiteral("/home"));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBoardPlayer)
#include "test_board_player.moc"
