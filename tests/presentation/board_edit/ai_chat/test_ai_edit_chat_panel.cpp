/*
 * Tests the AI edit chat panel against a small Host that plays the board editor. The Host owns the
 * message list and hands it back through setView after every change. It answers each send with a
 * coroutine that waits on a ReplyGate until the test releases it. Holding replies lets the tests
 * look at the loading state, cancel a request, and let an old reply land after a newer request.
 * Other tests call the panel's static helpers (card geometry, entry scale, typing-dot opacity)
 * directly, or drive a ChatEntryEffect on a plain widget and check its pixels.
 */
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include "core/utils/neutral_text_language.h"
#include "platform/file_asset_bundle.h"
#include "presentation/board_edit/ai_chat/ai_chat_bubbles.h"
#include "presentation/board_edit/ai_chat/ai_edit_chat_panel.h"
#include "presentation/board_edit/editor_fit_checks.h"
#include "presentation/widgets/app_icons.h"

using namespace tovaka;

namespace {

// Holds a reply until the test lets it through.
class ReplyGate : public QObject {
    Q_OBJECT
signals:
    void released();
};

// The reply and failure are copied in when the request is sent, so changing nextReply or
// nextFailure later only affects later sends. The failure is rethrown so the panel sees it as an
// exception from the request.
QCoro::Task<BoardEditResponse> heldReply(ReplyGate* gate, BoardEditResponse reply, std::exception_ptr failure) {
    co_await qCoro(gate, &ReplyGate::released);
    if (failure) std::rethrow_exception(failure);
    co_return reply;
}

// The word is set only when given, so actions without a word keep the field's default.
BoardEditAction action(BoardEditActionType type, const QString& word = QString()) {
    BoardEditAction a;
    a.type = type;
    if (!word.isEmpty()) a.wordHebrew = word;
    return a;
}

// The board editor's side, as small as the panel needs: it owns the list and gives it back after every change.
class Host {
public:
    // `anchor`: the AI tool button in the window's coordinates (none: not laid out).
    explicit Host(QRect anchor = QRect(), bool animated = true) {
        // An English locale makes the panel's notices and labels match the English strings the
        // tests compare.
        window.setLocale(QLocale(QLocale::English));
        window.resize(1000, 700);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        AiEditChatPanelCallbacks callbacks{
            .onAddMessage =
                [this](AiChatMessage m) {
                    // The panel sends this role to take back its last message rather than add one.
                    if (m.role == QLatin1String("_remove_last"))
                        messages.pop_back();
                    else
                        messages.push_back(m);
                    refresh();
                },
            .onSend =
                [this](QString prompt, std::vector<ConversationTurn> history) {
                    // Each request records its prompt and history and gets its own gate. Gates are
                    // indexed in send order, so release(0) answers the first send.
                    prompts << prompt;
                    histories.push_back(history);
                    // The vector's shared_ptr keeps each gate alive while its coroutine waits on
                    // it, even after the panel drops the request.
                    auto gate = std::make_shared<ReplyGate>();
                    gates.push_back(gate);
                    return heldReply(gate.get(), nextReply, nextFailure);
                },
            .onActions =
                [this](BoardEditActions a) {
                    // Proposed actions come back as a new message with a pending decision.
                    messages.push_back(AiChatMessage{.role = QStringLiteral("proposed_actions"),
                                                     .actions = a,
                                                     .decision = QStringLiteral("pending")});
                    refresh();
                },
            .onAccept = [this](int index, BoardEditActions) { accepted << index; },
            .onDecline = [this](int index, BoardEditActions) { declined << index; },
            .onNewChat = [this] { ++newChats; },
            .onClose = [this] { ++closes; },
            .onCancel = [this] { ++cancels; },
        };
        // The panel takes the anchor in global coordinates; a null anchor stays null, meaning no
        // button is laid out.
        const QRect global = anchor.isNull() ? QRect() : QRect(window.mapToGlobal(anchor.topLeft()), anchor.size());
        panel = new AiEditChatPanel(global, std::move(callbacks), nullptr, neutral, QPixmap(), &window);
        panel->setAnimationsEnabled(animated);
        refresh();
        panel->show();
    }
    void refresh() {
        // The whole list is passed every time, as the editor would.
        panel->setView(AiChatView{.messages = messages, .isAtMaxLength = atMax, .isExecuting = executing});
    }
    void send(const QString& text) {
        panel->field()->setText(text);
        // Return sends, as a user would press it.
        QTest::keyClick(panel->field(), Qt::Key_Return);
    }
    // at() throws if there was no send with that index.
    void release(std::size_t i) { emit gates.at(i)->released(); }
    QStringList texts() const {
        QStringList list;
        // Each message becomes "role:text", so proposals show their role with empty text.
        for (const AiChatMessage& m : messages) list << m.role + QLatin1Char(':') + m.text;
        return list;
    }

    QWidget window;
    NeutralTextLanguage neutral;
    AiEditChatPanel* panel = nullptr;
    std::vector<AiChatMessage> messages;
    bool atMax = false;
    bool executing = false;
    BoardEditResponse nextReply = BoardEditMessage{.message = QStringLiteral("answer")};
    std::exception_ptr nextFailure;
    QStringList prompts;
    std::vector<std::vector<ConversationTurn>> histories;
    std::vector<std::shared_ptr<ReplyGate>> gates;
    QList<int> accepted, declined;
    int newChats = 0, closes = 0, cancels = 0;
};

// Only buttons visible relative to the panel are kept, so the buttons of hidden or decided bubbles
// are left out.
QList<QToolButton*> buttons(QWidget* panel, const QString& name) {
    QList<QToolButton*> found;
    for (QToolButton* b : panel->findChildren<QToolButton*>(name))
        if (b->isVisibleTo(panel)) found << b;
    return found;
}

}  // namespace

class TestAiEditChatPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBlankRequestSendsNothing() {
        Host h;
        h.send(QStringLiteral("   "));
        QVERIFY(h.prompts.isEmpty());
        QVERIFY(h.messages.empty());
        QVERIFY(!h.panel->isLoading());
    }

    // The first request goes out without history; the second with the first exchange; proposals are summarised
    // whatever their decision and status notes never go out.
    void sendsTheHistory() {
        Host h;
        h.send(QStringLiteral("  hello "));
        // The prompt goes out trimmed.
        QCOMPARE(h.prompts, QStringList{"hello"});
        QVERIFY(h.histories.at(0).empty());
        QVERIFY(h.panel->isLoading());
        QVERIFY(!h.panel->field()->isEnabled());
        QVERIFY(!h.panel->sendButton()->isEnabled());
        h.release(0);
        QTRY_VERIFY(!h.panel->isLoading());
        QCOMPARE(h.texts(), (QStringList{"user:hello", "model:answer"}));

        h.nextReply = BoardEditActions{.actions = {action(BoardEditActionType::deleteTile),
                                                   action(BoardEditActionType::deleteTile),
                                                   action(BoardEditActionType::createTile, QStringLiteral("שמח"))}};
        h.send(QStringLiteral("second"));
        // The second request's history holds the first exchange as two turns.
        QCOMPARE(h.histories.at(1), (std::vector<ConversationTurn>{{"user", "hello"}, {"model", "answer"}}));
        h.release(1);
        QTRY_COMPARE(h.messages.size(), std::size_t(4));
        // The proposal is declined afterwards and a system note is added, to check that neither
        // changes what the history carries.
        h.messages[3] = h.messages[3].withDecision(QStringLiteral("declined"));
        h.messages.push_back(AiChatMessage{.role = QStringLiteral("system"), .text = QStringLiteral("note")});
        h.refresh();
        h.send(QStringLiteral("third"));
        const std::vector<ConversationTurn> third = h.histories.at(2);
        // There are four turns, user hello, model answer, user second and the summary; the system
        // note is left out. The two equal delete actions collapse to one line marked x2.
        QCOMPARE(third.size(), std::size_t(4));
        QCOMPARE(third[3].role, QStringLiteral("model"));
        QCOMPARE(third[3].text, QStringLiteral("I proposed the following changes:\n- מחיקת אריח x2\n- ליצור: שמח"));
    }

    // Cancel removes the request; its late reply changes nothing, and the next request's reply still shows.
    void cancelDropsTheLateReply() {
        Host h;
        h.send(QStringLiteral("slow one"));
        QVERIFY(h.panel->cancelButton());
        h.panel->cancelButton()->click();
        QCOMPARE(h.cancels, 1);
        QVERIFY(h.messages.empty());
        QVERIFY(!h.panel->isLoading());
        QVERIFY(h.panel->field()->isEnabled());
        h.nextReply = BoardEditMessage{.message = QStringLiteral("second answer")};
        h.send(QStringLiteral("next"));
        // This releases the cancelled request; its reply must not appear, and the panel still
        // waits for the second.
        h.release(0);
        QTest::qWait(20);
        QCOMPARE(h.texts(), QStringList{"user:next"});
        QVERIFY(h.panel->isLoading());
        h.release(1);
        QTRY_COMPARE(h.texts(), (QStringList{"user:next", "model:second answer"}));
    }

    void tellsFailures_data() {
        // Kinds 0 and 1 differ only in the second constructor argument, which turns the notice
        // into the offline one.
        QTest::addColumn<int>("kind");  // 0 transient, 1 plain, 2 other, 3 a reply past a bound
        QTest::addColumn<QString>("notice");
        QTest::newRow("offline") << 0 << "Smart edit needs an internet connection";
        QTest::newRow("refused") << 1 << "Error: Bad prompt";
        QTest::newRow("anything else") << 2 << "Unexpected error. Please try again.";
        QTest::newRow("past a bound")
            << 3 << "The AI proposed more than 4096 changes at once. Try asking for fewer changes.";
    }
    void tellsFailures() {
        QFETCH(int, kind);
        QFETCH(QString, notice);
        Host h;
        if (kind == 0) h.nextFailure = std::make_exception_ptr(BoardEditException("x", true, false, std::nullopt));
        if (kind == 1)
            h.nextFailure = std::make_exception_ptr(BoardEditException("Bad prompt", false, false, std::nullopt));
        if (kind == 2) h.nextFailure = std::make_exception_ptr(std::runtime_error("boom"));
        // The ReplyLimit argument selects the bound notice, which names the limit of 4096.
        if (kind == 3)
            h.nextFailure = std::make_exception_ptr(BoardEditException("AI edit reply holds too many actions", false,
                                                                       false, std::nullopt, ReplyLimit::editActions));
        h.send(QStringLiteral("go"));
        h.release(0);
        // Every failure shows as a model message after the user's, and loading ends.
        QTRY_COMPARE(h.texts(), (QStringList{"user:go", "model:" + notice}));
        QVERIFY(!h.panel->isLoading());
    }

    // While changes are applied nothing takes input; the Cancel beside the progress closes the panel. A decided
    // proposal shows its decision; an older pending one keeps its buttons.
    void proposalsAndApplying() {
        Host h;
        const BoardEditActions actions{.actions = {action(BoardEditActionType::organizeBoard)}};
        // The first proposal has no decision and keeps its buttons; the second is accepted and
        // shows a label instead.
        h.messages.push_back(AiChatMessage{.role = QStringLiteral("proposed_actions"), .actions = actions});
        h.messages.push_back(AiChatMessage{
            .role = QStringLiteral("proposed_actions"), .actions = actions, .decision = QStringLiteral("accepted")});
        h.refresh();
        QCOMPARE(buttons(h.panel, QStringLiteral("aiChatAccept")).size(), 1);
        QVERIFY(buttons(h.panel, QStringLiteral("aiChatAccept")).at(0)->isEnabled());
        QCOMPARE(h.panel->findChild<QLabel*>(QStringLiteral("aiChatDecision"))->text(), QStringLiteral("Accepted"));
        buttons(h.panel, QStringLiteral("aiChatAccept")).at(0)->click();
        // Accept reports the message's index in the list, here 0.
        QCOMPARE(h.accepted, QList<int>{0});

        // While executing, every input is disabled, including an older proposal's buttons.
        h.executing = true;
        h.refresh();
        QVERIFY(!h.panel->field()->isEnabled());
        QVERIFY(!h.panel->sendButton()->isEnabled());
        QVERIFY(!h.panel->newChatButton()->isEnabled());
        QVERIFY(!buttons(h.panel, QStringLiteral("aiChatDecline")).at(0)->isEnabled());
        QCOMPARE(h.panel->findChild<QLabel*>(QStringLiteral("aiChatProgress"))->text(),
                 QStringLiteral("Applying changes..."));
        // During applying, Cancel closes the panel (closes is 1) rather than cancelling a request.
        h.panel->cancelButton()->click();
        QCOMPARE(h.closes, 1);
    }

    void offersANewChatAtTheMaximumLength() {
        Host h;
        h.atMax = true;
        h.refresh();
        // At the maximum length the field is hidden and a new-chat button replaces it.
        QVERIFY(!h.panel->field()->isVisibleTo(h.panel));
        QVERIFY(h.panel->maxLengthNewChatButton()->isVisibleTo(h.panel));
        QVERIFY(h.panel->maxLengthNewChatButton()->isEnabled());
        h.panel->maxLengthNewChatButton()->click();
        QCOMPARE(h.newChats, 1);
    }

    // The card grows in from its corner under the AI button, the top-right one when the button lies right of the
    // window's middle, and the field takes the focus once it is in; without motion it is there at once.
    void opensFromTheCornerUnderTheButton_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<int>("corner");
        QTest::newRow("button at the right") << QRect(900, 10, 60, 40) << true << int(Qt::TopRightCorner);
        QTest::newRow("button at the left") << QRect(40, 10, 60, 40) << true << int(Qt::TopLeftCorner);
        // This button's left edge is at 480 and it reaches past the window's middle at 500, yet it
        // still opens from the top left.
        QTest::newRow("button just left of the middle") << QRect(480, 10, 60, 40) << true << int(Qt::TopLeftCorner);
        QTest::newRow("no button laid out") << QRect() << true << int(Qt::TopLeftCorner);
        QTest::newRow("without motion") << QRect(900, 10, 60, 40) << false << int(Qt::TopRightCorner);
    }
    void opensFromTheCornerUnderTheButton() {
        QFETCH(QRect, anchor);
        QFETCH(bool, animated);
        QFETCH(int, corner);
        Host h(anchor, animated);
        QCOMPARE(int(h.panel->entryOrigin()), corner);
        // The effect exists only while the card enters and is removed once it is in.
        auto* effect = qobject_cast<ChatEntryEffect*>(h.panel->card()->graphicsEffect());
        if (animated) {
            QVERIFY(h.panel->isEntering());
            QVERIFY(effect);
            QCOMPARE(int(effect->origin()), corner);
        } else {
            QVERIFY(!h.panel->isEntering());
            QVERIFY(!effect);
        }
        // With motion the entry is still running here, so this waits for it to finish before
        // checking that the effect is gone and the field has focus.
        QTRY_VERIFY(!h.panel->isEntering());
        QVERIFY(!h.panel->card()->graphicsEffect());
        QTRY_VERIFY(h.panel->field()->hasFocus());
    }

    // Early in its entry the card is drawn smaller, pinned at its corner and faded; a little later it passes its full
    // size (the overshoot), reaching beyond its box on the side away from the corner.
    void theEntryGrowsFromItsCorner_data() {
        QTest::addColumn<int>("corner");
        QTest::newRow("top right") << int(Qt::TopRightCorner);
        QTest::newRow("top left") << int(Qt::TopLeftCorner);
    }
    // The effect is put on a plain red card over a white window, so its drawing can be read back
    // as pixels.
    void theEntryGrowsFromItsCorner() {
        QFETCH(int, corner);
        const bool right = corner == Qt::TopRightCorner;
        QWidget window;
        window.resize(200, 200);
        window.setAutoFillBackground(true);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        auto* card = new QWidget(&window);
        card->setGeometry(50, 50, 100, 80);
        card->setAutoFillBackground(true);
        QPalette red = card->palette();
        red.setColor(QPalette::Window, Qt::red);
        card->setPalette(red);
        auto* effect = new ChatEntryEffect(Qt::Corner(corner), card);
        card->setGraphicsEffect(effect);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        auto tinted = [](QColor c) { return c.red() > c.green() + 20; };
        auto pixel = [&window](int x, int y) { return window.grab().toImage().pixelColor(x, y); };
        // The card covers x 50 to 149 and y 50 to 129. These points lie three pixels inside the
        // pinned corner and the opposite one.
        const QPoint nearCorner = right ? QPoint(147, 53) : QPoint(52, 53);
        const QPoint farCorner = right ? QPoint(52, 127) : QPoint(147, 127);

        effect->setProgress(0.1);
        QVERIFY(effect->scaleAt(0.1) < 0.9);
        QColor atCorner = pixel(nearCorner.x(), nearCorner.y());
        QVERIFY2(tinted(atCorner), qPrintable(atCorner.name()));
        // A pure red pixel has green 0, so green above 60 means white is blending through.
        QVERIFY2(atCorner.green() > 60, qPrintable(atCorner.name()));  // faded: the white shows through
        // At scale below 0.9, pinned at the near corner, the card does not reach the far corner.
        QCOMPARE(pixel(farCorner.x(), farCorner.y()), QColor(Qt::white));

        // Past its full size, a little.
        qreal peak = 0;
        // The scale curve is sampled at 101 points to find its peak.
        for (int i = 0; i <= 100; ++i) peak = std::max(peak, ChatEntryEffect::scaleAt(i / 100.0));
        QVERIFY(peak > 1.0 && peak < 1.05);
        effect->setProgress(0.6);
        QVERIFY(effect->scaleAt(0.6) > 1.0);
        // This point lies two pixels outside the card on the side away from the pinned corner, so
        // only the overshoot reaches it.
        const QPoint beyond = right ? QPoint(48, 90) : QPoint(151, 90);
        QVERIFY2(tinted(pixel(beyond.x(), beyond.y())), qPrintable(pixel(beyond.x(), beyond.y()).name()));
        effect->setProgress(1.0);
        QCOMPARE(pixel(nearCorner.x(), nearCorner.y()), QColor(Qt::red));
        // At full progress the card is exactly its box, so the point outside shows white again.
        QCOMPARE(pixel(beyond.x(), beyond.y()), QColor(Qt::white));
    }

    // The text field is one line high, grows to two as the text wraps, and no further; the card grows with it.
    // Return still sends the whole text, and the field is one line again.
    void theFieldGrowsFromOneLineToTwo() {
        // Without motion the field takes focus without waiting for an entry.
        Host h(QRect(), false);
        ChatInputField* field = h.panel->field();
        QTRY_VERIFY(field->hasFocus());
        const int oneLine = field->height();
        const int cardOneLine = h.panel->card()->height();
        QCOMPARE(field->shownLines(), 1);
        QTest::keyClicks(field, QStringLiteral("Add"));
        QCOMPARE(field->height(), oneLine);
        int words = 0;
        // The 200-word cap stops the loop if the field never wraps.
        while (field->shownLines() < 2 && words < 200) {
            QTest::keyClicks(field, QStringLiteral(" feelings"));
            ++words;
        }
        QCOMPARE(field->shownLines(), 2);
        const int twoLines = field->height();
        // The field must grow by more than half a line, not just a pixel or two.
        QVERIFY2(twoLines > oneLine + field->fontMetrics().lineSpacing() / 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(oneLine).arg(twoLines)));
        // The card grows by exactly what the field grew.
        QCOMPARE(h.panel->card()->height(), cardOneLine + (twoLines - oneLine));
        // Three times as much text would fill far more than two lines, so the height must stay
        // capped.
        for (int i = 0; i < 3 * words; ++i) QTest::keyClicks(field, QStringLiteral(" colours"));
        QCOMPARE(field->shownLines(), 2);
        QCOMPARE(field->height(), twoLines);
        QVERIFY(field->verticalScrollBar()->maximum() > 0);  // the rest scrolls
        const QString typed = field->text();
        QTest::keyClick(field, Qt::Key_Return);
        // The whole text, trimmed, is sent as one prompt, and the field is emptied and shrinks
        // back.
        QCOMPARE(h.prompts, QStringList{typed.trimmed()});
        QVERIFY(field->text().isEmpty());
        QCOMPARE(field->height(), oneLine);
    }

    void placesTheCard_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("card");
        QTest::addColumn<int>("keyboard");
        QTest::newRow("under a button at the right end")
            << QRect(1180, 10, 90, 40) << QSize(1280, 800) << QRect(682, 8, 588, 400) << 0;
        // A 300-wide screen leaves 8 on each side, so the card is 284 wide.
        QTest::newRow("a narrow screen") << QRect(250, 10, 40, 40) << QSize(300, 600) << QRect(8, 8, 284, 400) << 0;
        QTest::newRow("no button laid out") << QRect() << QSize(1280, 800) << QRect(8, 8, 588, 400) << 0;
        QTest::newRow("a short screen keeps 200")
            << QRect(1180, 10, 90, 40) << QSize(1280, 150) << QRect(682, 8, 588, 200) << 0;
        QTest::newRow("an on-screen keyboard takes its height")
            << QRect(250, 10, 40, 40) << QSize(300, 600) << QRect(8, 8, 284, 296) << 280;
    }
    void placesTheCard() {
        QFETCH(QRect, anchor);
        QFETCH(QSize, screen);
        QFETCH(QRect, card);
        QFETCH(int, keyboard);
        // This is static, so no panel or screen is needed.
        QCOMPARE(AiEditChatPanel::cardGeometry(anchor, screen, 400, keyboard), card);
    }

    void fadesTheTypingDots_data() {
        QTest::addColumn<int>("dot");
        QTest::addColumn<double>("phase");
        QTest::addColumn<double>("opacity");
        QTest::newRow("first dot at its peak") << 0 << 0.5 << 1.0;
        // Opacity never drops below 0.3.
        QTest::newRow("never below 0.3") << 0 << 0.05 << 0.3;
        QTest::newRow("second dot runs a quarter behind") << 1 << 0.6 << 0.7;
        // Dot 2 at phase 0.1 is expected to give 1.0 - 0.2 = 0.8.
        QTest::newRow("third dot wraps around") << 2 << 0.1 << 1.0 - 2 * 0.1;
    }
    void fadesTheTypingDots() {
        QFETCH(int, dot);
        QFETCH(double, phase);
        QFETCH(double, opacity);
        // A small tolerance absorbs floating-point rounding.
        QVERIFY(std::abs(TypingIndicator::dotOpacity(dot, phase) - opacity) < 1e-9);
    }

    // The send arrow points the way the text reads: in a right-to-left window it is the mirror image of the
    // left-to-right arrow, also when the window turns after the chat was built.
    void theSendArrowPointsTheWayTheTextReads() {
        // The icons are loaded from the source tree named by this environment variable.
        FileAssetBundle assets{qEnvironmentVariable("TOVAKA_SOURCE_DIR")};
        AppIcons icons{assets};
        NeutralTextLanguage neutral;
        QWidget window;
        window.resize(800, 600);
        // Empty callbacks are enough because only the icon is checked.
        auto* panel = new AiEditChatPanel(QRect(), {}, &icons, neutral, QPixmap(), &window);
        auto* send = panel->findChild<QToolButton*>(QStringLiteral("aiChatSend"));
        QVERIFY(send);
        const auto drawn = [send] { return send->icon().pixmap(QSize(24, 24), 1.0).toImage(); };
        const QImage leftToRight = drawn();
        // The direction turns after the panel exists, so the icon must follow the change.
        window.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(test::isMirrorOf(drawn(), leftToRight));
        QWidget rightToLeftWindow;
        rightToLeftWindow.setLayoutDirection(Qt::RightToLeft);
        // A panel built inside a right-to-left window must start mirrored.
        auto* built = new AiEditChatPanel(QRect(), {}, &icons, neutral, QPixmap(), &rightToLeftWindow);
        QVERIFY(test::isMirrorOf(
            built->findChild<QToolButton*>(QStringLiteral("aiChatSend"))->icon().pixmap(QSize(24, 24), 1.0).toImage(),
            leftToRight));
    }
};

QTEST_MAIN(TestAiEditChatPanel)
#include "test_ai_edit_chat_panel.moc"
