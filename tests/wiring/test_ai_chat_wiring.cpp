/*
 * Drives the board editor's AI chat end to end in a shown window against the test backend. init
 * restores one account's session and gives it a board with a single tile. It also stores a board
 * and tile owned by another account, and makes the backend's AI replies aim stray actions at those
 * ids. Each test opens the chat through the toolbar and sends a prompt. It then checks the chat
 * messages, the tiles stored per board, the undo history and the request the backend received.
 * cleanup destroys the window, and with it the screen built on the harness's providers, before the
 * harness itself.
 */
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "data/services/auth_service.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_edit/ai_chat/ai_chat_session.h"
#include "presentation/board_edit/ai_chat/ai_edit_chat_panel.h"
#include "presentation/board_edit/board_edit_screen.h"
#include "presentation/board_edit/board_edit_screen_services.h"
#include "presentation/board_edit/edit_toolbar.h"
#include "presentation/board_edit/edit_toolbar_controls.h"
#include "presentation/navigation/app_router.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_backend_ai_edit.h"
#include "support/release_witness.h"
#include "support/window_input.h"
#include "wiring/ai_chat_wiring.h"
#include "wiring/board_edit_wiring.h"

using namespace tovaka;
using tovaka::test::AppHarness;
using tovaka::test::awaitTask;
using Json = nlohmann::ordered_json;

namespace {

// The signed-in account's board, which starts with the single tile "I".
const QString kBoard = QStringLiteral("feelings-board");
// The other account's board and tile; the tests check that they are never sent to the AI and never
// changed.
const QString kForeign = QStringLiteral("their-board");
const QString kForeignTile = QStringLiteral("their-tile");
const QString kEmail = QStringLiteral("ann@example.org");

}  // namespace

// The board editor with its AI chat, against the backend stand-in.
class TestAiChatWiring : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h_;
    // The window parents the screen, so resetting it deletes the screen. screen_ only points at
    // it.
    std::unique_ptr<QWidget> window_;
    BoardEditScreen* screen_ = nullptr;

    AppProviders& p() { return h_->providers(); }

    // Lists words in the order the repository returns the tiles, which the tests rely on: the
    // starting "I" comes first and added words follow.
    QStringList words(const QString& boardId) {
        QStringList list;
        for (const auto& tile : awaitTask(p().tiles().getTilesForBoard(boardId))) list << tile->wordHebrew;
        return list;
    }

    // findChild returns nullptr once the chat is closed, which QTRY_VERIFY(!panel()) uses to wait
    // for closing.
    AiEditChatPanel* panel() { return window_->findChild<AiEditChatPanel*>(); }
    AiChatSession* session() { return window_->findChild<AiChatSession*>(); }

    // The panel may appear only after further event processing, so this waits for it.
    void openChat() {
        QTest::mouseClick(screen_->toolbar()->aiButton(), Qt::LeftButton);
        QTRY_VERIFY(panel());
    }

    // Does not wait for the reply; callers poll with QTRY.
    void ask(const QString& prompt) {
        panel()->field()->setText(prompt);
        panel()->sendButton()->click();
    }

    // Several accept buttons can exist under the same object name, and only the one visible in the
    // panel counts. It returns nullptr when no proposal awaits, so tests use it both to wait for a
    // proposal and to assert there is none.
    QToolButton* acceptButton() {
        for (QToolButton* b : panel()->findChildren<QToolButton*>(QStringLiteral("aiChatAccept")))
            if (b->isVisibleTo(panel())) return b;
        return nullptr;
    }

    // Flattens each message to "role:text", for example "system:4 changes applied", so whole
    // conversations compare as string lists.
    QStringList chat() {
        QStringList list;
        for (const AiChatMessage& m : session()->messages()) list << m.role + QLatin1Char(':') + m.text;
        return list;
    }

private slots:
    void init() {
        h_ = std::make_unique<AppHarness>();
        const QString account = h_->storeSession(kEmail, 3600);
        h_->build();
        p().startup().markCompleted();
        // The startup flag is marked completed first, then the session stored before build is
        // restored, so the editor opens signed in.
        awaitTask(p().auth().bootstrap());
        const Timestamp now = Timestamp::systemNow();
        BoardEntity board{.id = kBoard, .name = QStringLiteral("Talk"), .createdAt = now, .updatedAt = now};
        board.gridColumns = 4;
        board.gridRows = 3;
        awaitTask(p().boards().createBoard(board));
        awaitTask(p().tiles().createTile(TileEntity{.id = QStringLiteral("i"),
                                                    .boardId = kBoard,
                                                    .wordHebrew = QStringLiteral("I"),
                                                    .wordCategory = WordCategory::person,
                                                    .createdAt = now,
                                                    .updatedAt = now}));
        // A board of another account that once used this device.
        BoardEntity foreign{.id = kForeign, .name = QStringLiteral("Private"), .createdAt = now, .updatedAt = now};
        // Marks the board as another account's, as left on a shared device, though it sits in the
        // same local store.
        foreign.accountUserId = QStringLiteral("another-account");
        awaitTask(p().boards().createBoard(foreign));
        awaitTask(p().tiles().createTile(TileEntity{.id = kForeignTile,
                                                    .boardId = kForeign,
                                                    .wordHebrew = QStringLiteral("secret"),
                                                    .wordCategory = WordCategory::noun,
                                                    .createdAt = now,
                                                    .updatedAt = now}));
        // From here on, the backend's replies also target the foreign board and tile, so the tests
        // can check that such actions are skipped.
        h_->backend.aiEdit().setStrayTargets(kForeign, kForeignTile);

        BoardEditScreenServices services = boardEditServicesFor(p(), {});
        // Without this opener, the toolbar's AI button would have no chat to open.
        services.openAiChat = aiChatOpenerFor(p());
        window_ = std::make_unique<QWidget>();
        // English locale, so the system messages compare against English text.
        window_->setLocale(QLocale(QLocale::English));
        window_->resize(1280, 800);
        screen_ = new BoardEditScreen(std::move(services), BoardEditRoute{.boardId = kBoard, .workspace = std::nullopt},
                                      window_.get());
        screen_->setGeometry(window_->rect());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Tests click only after the screen has finished loading the board.
        QTRY_COMPARE(screen_->state(), BoardEditScreen::State::shown);
    }
    void cleanup() {
        window_.reset();
        screen_ = nullptr;
        h_.reset();
    }

    // "Add 4 feeling words": a proposal; OK adds the four tiles; one undo takes them all away.
    void acceptedWordsAreOneUndoStep() {
        openChat();
        ask(QStringLiteral("Add 4 feeling words"));
        QTRY_VERIFY(acceptButton());
        // The last request sent to the AI endpoint must leave out the foreign board. It must carry
        // exactly one tile, the board's "I".
        const Json sent = h_->backend.aiEdit().requests().back();
        QStringList sentBoards;
        for (const Json& b : sent["otherBoards"]) sentBoards << QString::fromStdString(b["id"].get<std::string>());
        QVERIFY2(!sentBoards.contains(kForeign), qPrintable(sentBoards.join(',')));
        QCOMPARE(sent["tiles"].size(), std::size_t(1));

        acceptButton()->click();
        // Applying runs asynchronously, so this polls until the four words follow "I".
        QTRY_COMPARE(words(kBoard), (QStringList{"I", "happy", "sad", "angry", "scared"}));
        QTRY_VERIFY(!session()->isExecuting());
        QCOMPARE(chat().last(), QStringLiteral("system:4 changes applied"));
        // Message 1 is the proposal, and accepting it records the decision on that message.
        QCOMPARE(session()->messages().at(1).decision, std::optional<QString>(QStringLiteral("accepted")));

        // A single undo succeeds and removes all four tiles at once.
        QVERIFY(awaitTask(p().undoRedo().undo(kBoard)));
        QCOMPARE(words(kBoard), QStringList{"I"});
    }

    // A reply that names another account's board and tile changes nothing there and says what it skipped.
    void anotherAccountsBoardIsOutOfReach() {
        openChat();
        ask(QStringLiteral("Put a ball on the other board"));
        QTRY_VERIFY(acceptButton());
        acceptButton()->click();
        // Waits for the closing system message, then checks that it reports 1 applied action and 3
        // skipped.
        QTRY_VERIFY(chat().last().startsWith(QStringLiteral("system:")));
        QCOMPARE(chat().last(), QStringLiteral("system:1 changes applied. 3 actions were skipped because the target "
                                               "board wasn't found"));
        QCOMPARE(words(kForeign), QStringList{"secret"});
        QCOMPARE(words(kBoard), (QStringList{"I", "to the board"}));
        const auto tiles = awaitTask(p().tiles().getTilesForBoard(kBoard));
        // The one applied tile keeps no navigation target pointing at the foreign board and stays
        // a plain add-word tile.
        QCOMPARE(tiles.back()->navigationBoardId, std::optional<QString>());
        QCOMPARE(tiles.back()->tileAction, TileAction::addWord);
    }

    void textAnswersShowAsBubbles() {
        openChat();
        ask(QStringLiteral("What colors are on the board?"));
        // Two entries: the user's question and the model's text answer.
        QTRY_COMPARE(chat().size(), 2);
        QCOMPARE(chat().at(1), QStringLiteral("model:Every tile on the board has its category's colour."));
        // Several bubble labels exist; the last visible one found is taken as the newest.
        QLabel* last = nullptr;
        for (QLabel* label : panel()->findChildren<QLabel*>(QStringLiteral("aiChatBubbleText")))
            if (label->isVisibleTo(panel())) last = label;
        QVERIFY(last);
        QCOMPARE(last->text(), QStringLiteral("Every tile on the board has its category's colour."));
    }

    // A reply that arrives after Cancel shows nothing and keeps nothing: the next request carries no state of it.
    void cancelDropsALateReply() {
        // The delay makes Cancel land before the reply arrives.
        h_->backend.aiEdit().setSlowDelayMs(300);
        openChat();
        ask(QStringLiteral("slow: add 4 feeling words"));
        QTRY_VERIFY(panel()->cancelButton());
        panel()->cancelButton()->click();
        QVERIFY(chat().isEmpty());
        // Waits three times the delay, so the late reply has surely come in and been dropped.
        QTest::qWait(900);
        QVERIFY(chat().isEmpty());
        QVERIFY(!acceptButton());
        QVERIFY(session()->keptState().empty());

        ask(QStringLiteral("hello"));
        QTRY_COMPARE(chat().size(), 2);
        // The next request starts fresh, carrying no raw messages from the cancelled turn. The
        // session then keeps 2 entries, from this turn only.
        QVERIFY(!h_->backend.aiEdit().requests().back().contains("messagesRaw"));
        QCOMPARE(session()->keptState().size(), std::size_t(2));
    }

    // A reply without actions applies nothing and leaves nothing to undo.
    void anEmptyProposalRecordsNothing() {
        // A turn with no messages followed by done: a proposal without actions.
        h_->backend.aiEdit().setScriptedLines(
            QList<QByteArray>{QByteArray(R"({"type": "turn", "messages": []})"), QByteArray(R"({"type": "done"})")});
        openChat();
        ask(QStringLiteral("do nothing"));
        QTRY_COMPARE(chat().size(), 2);
        QCOMPARE(chat().at(1), QStringLiteral("system:0 changes applied"));
        // undo returns false because no step was recorded.
        QVERIFY(!awaitTask(p().undoRedo().undo(kBoard)));
    }

    // A tap on the dimmed layer over a tile closes the chat, and the whole tap is the chat's: the tile beneath
    // never sees its release.
    void aTapBesideTheChatClosesItAndReachesNothingBeneath() {
        openChat();
        auto* tile = window_->findChild<QWidget*>(QStringLiteral("editTile_i"));
        QVERIFY(tile);
        const QPoint over = test::centreInWindow(*tile);
        // The tap point must lie outside the chat card, so that it hits the dimmed layer over the
        // tile.
        QVERIFY(!panel()->findChild<QWidget*>(QStringLiteral("aiChatCard"))->geometry().contains(over));
        test::ReleaseWitness witness;
        // The Finger enters through the window, so Qt picks the receiver of each event as it would
        // for a real pointer.
        test::Finger finger(*window_);
        finger.press(over);
        test::fingerRests();
        finger.release(over);
        QTRY_VERIFY(!panel());
        // Only the panel received a release, so the tile under the layer got none.
        QCOMPARE(witness.receivers, QStringList{QStringLiteral("aiEditChatPanel")});
    }

    // The chat belongs to the editor: closed and reopened, it goes on where it was.
    void reopensWhereItWas() {
        openChat();
        ask(QStringLiteral("What colors are on the board?"));
        QTRY_COMPARE(chat().size(), 2);
        panel()->closeButton()->click();
        QTRY_VERIFY(!panel());
        openChat();
        // The reopened panel shows both earlier messages.
        QCOMPARE(panel()->view().messages.size(), std::size_t(2));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestAiChatWiring)
#include "test_ai_chat_wiring.moc"
