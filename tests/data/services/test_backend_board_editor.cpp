/*
 * Tests BackendBoardEditor. editBoard sends a BoardEditRequest through a signed-in session to the
 * scripted AI-edit backend from StandinSessions and returns either proposed actions or a text
 * message. The static requestBody and foldReply are also checked on their own: requestBody builds
 * the JSON body in a fixed key order, and foldReply folds the reply's text lines into one
 * BoardEditResponse. The helpers at the top build a one-tile board and JSON reply lines. The
 * failure tests check how reply bounds, wrongly typed members, HTTP status, quota and a dead
 * connection become BoardEditException flags. The last test checks how groupActionDescriptions
 * labels and merges actions.
 */
#include <QNetworkAccessManager>
#include <QtTest>

#include "data/services/backend_board_editor.h"
#include "data/services/reply_limits.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend_ai_edit.h"
#include "support/standin_session_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::StandinSessions;
using Json = nlohmann::ordered_json;

// Registers std::optional<QDateTime> with the meta-type system, so it can be a QTest data column
// in mapsFailures_data.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// The account every editor built from standin.as(kEmail) is signed in as.
const QString kEmail = QStringLiteral("carer@example.org");

// A 4x2 board with id b1, which every tile from tile() belongs to; the timestamps are default
// values because no test compares them.
BoardEntity board() {
    return BoardEntity{.id = QStringLiteral("b1"),
                       .name = QStringLiteral("Feelings"),
                       .gridColumns = 4,
                       .gridRows = 2,
                       .createdAt = Timestamp(),
                       .updatedAt = Timestamp()};
}

// Builds a noun tile on board b1 at the given cell.
TileEntity tile(const QString& id, const QString& word, int column, int row) {
    return TileEntity{.id = id,
                      .boardId = QStringLiteral("b1"),
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .gridColumn = column,
                      .gridRow = row,
                      .createdAt = Timestamp(),
                      .updatedAt = Timestamp()};
}

// The smallest request: the prompt, the board and one tile t1 at (0,0). With that cell taken, the
// first proposed tile in the first test lands at column 1.
BoardEditRequest request(const QString& prompt) {
    BoardEditRequest r;
    r.prompt = prompt;
    r.board = board();
    r.tiles = {tile(QStringLiteral("t1"), QStringLiteral("I"), 0, 0)};
    return r;
}

// line and text give the same compact JSON dump: as bytes for scripted backend lines, and as a
// QString for foldReply's input.
QByteArray line(const Json& json) { return QByteArray::fromStdString(json.dump()); }
QString text(const Json& json) { return QString::fromStdString(json.dump()); }
// Builds one reply line of type "action". The inner object holds the given type and, only when
// word is non-null, a wordHebrew; action("deleteTile") carries the type alone.
QString action(const char* type, const char* word = nullptr) {
    Json a{{"type", type}};
    if (word) a["wordHebrew"] = word;
    return text(Json{{"type", "action"}, {"action", a}});
}

// Returns the keys in stored order. Json is ordered_json, which keeps insertion order, so
// comparing these lists checks the order in which the body was built.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& item : object.items()) keys << QString::fromStdString(item.key());
    return keys;
}

// The message foldReply gives back when a reply carries an error event; see the error row of
// foldsTheReply_data.
const QString kApology = QStringLiteral("לא הצלחתי לבצע את השינויים. אפשר לנסח אחרת?");

}  // namespace

// Each slot builds its own StandinSessions, so no backend state carries over between tests or data
// rows.
class TestBackendBoardEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Against the stand-in: the feeling words come back as four proposed tiles in free cells, with the state of the
    // conversation; the body carries its keys in the documented order.
    void proposesFeelingWordsFromTheStandIn() {
        StandinSessions standin;
        BackendBoardEditor editor(standin.as(kEmail));
        BoardEditRequest r = request(QStringLiteral("Add 4 feeling words"));
        // Every optional field is filled so the sent body shows which ones travel. There is one
        // other board, an empty name, an empty history and a one-entry state.
        r.otherBoards = std::vector<Json>{Json{{"id", "b2"}, {"name", "Food"}}};
        r.userName = QString();
        r.userGender = UserGender::male;
        r.conversationHistory = std::vector<ConversationTurn>{};
        r.messagesRaw = ConversationState{Json{{"role", "user"}, {"content", "hi"}}};

        // awaitTask waits until the task settles, then returns its value or rethrows its
        // exception.
        const BoardEditResponse reply = awaitTask(editor.editBoard(r));

        // get_if yields null when the variant holds a message instead of actions, and QVERIFY then
        // ends the test.
        const auto* actions = std::get_if<BoardEditActions>(&reply);
        QVERIFY(actions);
        QCOMPARE(actions->actions.size(), std::size_t(4));
        QCOMPARE(actions->actions[0].wordHebrew, std::optional<QString>(QStringLiteral("happy")));
        QCOMPARE(actions->actions[0].gridColumn, std::optional<int>(1));
        // messagesRaw comes from the reply and holds three entries, while the request carried one.
        QCOMPARE(actions->messagesRaw.size(), std::size_t(3));
        // requests().back() is the latest body the backend received.
        const Json& sent = standin.backend().aiEdit().requests().back();
        // An empty history is left out; an empty name is sent.
        QCOMPARE(keysOf(sent),
                 (QStringList{"prompt", "board", "tiles", "otherBoards", "userName", "userGender", "messagesRaw"}));
        // The empty name is sent as the JSON string "", not left out like the empty history.
        QCOMPARE(sent["userName"], Json(""));
        QCOMPARE(sent["tiles"][0]["id"], Json("t1"));
    }

    // requestBody is static, so the body is checked without any network. An empty messagesRaw is
    // left out, and the history comes last, with each turn as role and text.
    void sendsHistoryAfterTheState() {
        BoardEditRequest r = request(QStringLiteral("and now?"));
        r.conversationHistory = std::vector<ConversationTurn>{{QStringLiteral("user"), QStringLiteral("hi")},
                                                              {QStringLiteral("model"), QStringLiteral("hello")}};
        // An empty ConversationState adds no "messagesRaw" key, as the key list below shows.
        r.messagesRaw = ConversationState{};
        const Json body = BackendBoardEditor::requestBody(r);
        QCOMPARE(keysOf(body), (QStringList{"prompt", "board", "tiles", "conversationHistory"}));
        // The second member of a ConversationTurn is sent under the key "text".
        QCOMPARE(body["conversationHistory"][1], (Json{{"role", "model"}, {"text", "hello"}}));
    }

    // How the lines of a reply fold into one answer.
    void foldsTheReply_data() {
        // Each row lists the raw reply lines in arrival order.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("words");  // the proposed actions' words ("-" for none)
        QTest::addColumn<QString>("message");    // set: a text answer
        // The expected number of entries in the folded conversation state.
        QTest::addColumn<int>("stateSize");

        // turn1 holds one object. turn2 holds three entries, one of them the bare number 5, so the
        // row where it wins expects a state of 2.
        const QString turn1 = text(Json{{"type", "turn"}, {"messages", Json::array({Json{{"a", 1}}})}});
        const QString turn2 =
            text(Json{{"type", "turn"}, {"messages", Json::array({Json{{"b", 1}}, 5, Json{{"c", 1}}})}});
        // With no lines, the result is an actions reply with no actions and an empty state.
        QTest::newRow("no lines: no actions, no state") << QStringList{} << QStringList{} << QString() << 0;
        // A message between actions does not change an actions result. deleteTile has no word, so
        // it shows as "-".
        QTest::newRow("two actions and a message: the actions")
            << QStringList{action("createTile", "a"), text(Json{{"type", "message"}, {"value", "hi"}}),
                           action("deleteTile")}
            << QStringList{"a", "-"} << QString() << 0;
        // The error drops the action before it. The turn after the error still sets the state, so
        // the state holds 1 entry.
        QTest::newRow("an error event: the apology, nothing else")
            << QStringList{action("createTile", "a"), text(Json{{"type", "error"}, {"message", "x"}}), turn1}
            << QStringList{} << kApology << 1;
        // A message without a value folds to an empty but non-null string, so the test still takes
        // the message branch.
        QTest::newRow("a message without value")
            << QStringList{text(Json{{"type", "message"}})} << QStringList{} << QString("") << 0;
        QTest::newRow("a later message wins") << QStringList{text(Json{{"type", "message"}, {"value", "a"}}),
                                                             text(Json{{"type", "message"}, {"value", "b"}})}
                                              << QStringList{} << QString("b") << 0;
        // paintTile is not a known type, so only createTile b is kept.
        QTest::newRow("an unknown action type is skipped")
            << QStringList{action("paintTile", "x"), action("createTile", "b")} << QStringList{"b"} << QString() << 0;
        // A turn whose messages is not a list does not replace turn2's state.
        QTest::newRow("the second turn wins, its objects only")
            << QStringList{turn1, turn2, text(Json{{"type", "turn"}, {"messages", "not a list"}})} << QStringList{}
            << QString() << 2;
        // None of these lines is an object with a known type, so only the last action counts.
        QTest::newRow("lists, non-JSON and untyped lines are skipped")
            << QStringList{"[1,2]", "not json", "{}", text(Json{{"type", "done"}}), action("createTile", "c")}
            << QStringList{"c"} << QString() << 0;
    }
    // A null message column means the row expects actions; any non-null one, even "", expects a
    // message.
    void foldsTheReply() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, words);
        QFETCH(QString, message);
        QFETCH(int, stateSize);
        const BoardEditResponse reply = BackendBoardEditor::foldReply(lines);
        // conversationStateOf reads the state from either alternative of the variant, so every row
        // checks its size.
        QCOMPARE(int(conversationStateOf(reply).size()), stateSize);
        // isNull rather than isEmpty, so the row expecting "" is checked as a message.
        if (!message.isNull()) {
            const auto* m = std::get_if<BoardEditMessage>(&reply);
            QVERIFY(m);
            QCOMPARE(m->message, message);
            return;
        }
        const auto* a = std::get_if<BoardEditActions>(&reply);
        QVERIFY(a);
        QStringList got;
        // Actions without a word print as "-", matching the words column.
        for (const BoardEditAction& act : a->actions) got << act.wordHebrew.value_or(QStringLiteral("-"));
        QCOMPARE(got, words);
    }

    // A reply past the program's bounds fails: too many actions, or a word or board name too long to be one.
    void refusesRepliesPastTheirBounds_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("limit");
        QStringList many;
        // The loop runs with <=, so it makes kMaxEditActions + 1 lines, one more than allowed.
        for (int i = 0; i <= reply_limits::kMaxEditActions; ++i) many << action("deleteTile");
        // One character over kMaxWordLength; the rows below reuse it for word, picture word and
        // board name.
        const std::string longText(std::size_t(reply_limits::kMaxWordLength + 1), 'x');
        QTest::newRow("too many actions") << many << int(ReplyLimit::editActions);
        QTest::newRow("a long word") << QStringList{action("createTile", longText.c_str())}
                                     << int(ReplyLimit::wordLength);
        // imageWord falls under the same word-length bound as wordHebrew.
        QTest::newRow("a long picture word")
            << QStringList{text(
                   Json{{"type", "action"}, {"action", Json{{"type", "updateTile"}, {"imageWord", longText}}}})}
            << int(ReplyLimit::wordLength);
        // A long boardName trips the name bound, not the word bound.
        QTest::newRow("a long board name")
            << QStringList{text(
                   Json{{"type", "action"}, {"action", Json{{"type", "createBoard"}, {"boardName", longText}}}})}
            << int(ReplyLimit::nameLength);
    }
    void refusesRepliesPastTheirBounds() {
        QFETCH(QStringList, lines);
        QFETCH(int, limit);
        try {
            // foldReply throws a ReplyLimitException that carries the bound that was passed.
            BackendBoardEditor::foldReply(lines);
            QFAIL("the reply should be refused");
        } catch (const ReplyLimitException& e) {
            QCOMPARE(int(e.limit()), limit);
        }
        // As many actions as the bound allow are read.
        if (limit == int(ReplyLimit::editActions)) {
            // Dropping one line leaves exactly kMaxEditActions, and that many are all read, so the
            // bound itself is allowed.
            lines.removeLast();
            const BoardEditResponse reply = BackendBoardEditor::foldReply(lines);
            QCOMPARE(int(std::get<BoardEditActions>(reply).actions.size()), reply_limits::kMaxEditActions);
        }
    }

    // Through the client the refusal is an edit failure that names its bound.
    void aRefusedReplyNamesItsBound() {
        StandinSessions standin;
        BackendBoardEditor editor(standin.as(kEmail));
        const std::string longText(std::size_t(reply_limits::kMaxWordLength + 1), 'x');
        // The scripted lines replace the backend's own reply for the next request.
        standin.backend().aiEdit().setScriptedLines(QList<QByteArray>{
            line(Json{{"type", "action"}, {"action", Json{{"type", "createTile"}, {"wordHebrew", longText}}}})});
        try {
            awaitTask(editor.editBoard(request(QStringLiteral("add it"))));
            QFAIL("the request should fail");
        } catch (const BoardEditException& e) {
            // Through editBoard, the ReplyLimitException arrives as a BoardEditException whose
            // replyLimit names the same bound, and it is not marked transient.
            QCOMPARE(e.replyLimit(), std::optional(ReplyLimit::wordLength));
            QVERIFY(!e.isTransient());
        }
    }

    // A member of the wrong kind fails the whole request as an unexpected error.
    void aWrongKindFailsTheRequest() {
        StandinSessions standin;
        BackendBoardEditor editor(standin.as(kEmail));
        // The second action gives gridColumn as the string "2". The first action is well formed,
        // yet the whole request fails.
        standin.backend().aiEdit().setScriptedLines(QList<QByteArray>{
            line(Json{{"type", "action"}, {"action", Json{{"type", "createTile"}, {"wordHebrew", "a"}}}}),
            line(Json{{"type", "action"}, {"action", Json{{"type", "moveTile"}, {"gridColumn", "2"}}}})});
        try {
            awaitTask(editor.editBoard(request(QStringLiteral("move it"))));
            QFAIL("the request should fail");
        } catch (const BoardEditException& e) {
            QVERIFY(!e.isTransient());
            QVERIFY(!e.isQuotaExhausted());
            // The failure's message names the member with the wrong kind.
            QVERIFY2(e.message().contains(QStringLiteral("gridColumn")), qPrintable(e.message()));
        }
    }

    // When quota is true, the backend is set to exhausted quota and status is not used; otherwise
    // the next request fails with that status.
    void mapsFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("quota");
        QTest::addColumn<QString>("resetsAt");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<bool>("quotaExhausted");
        QTest::addColumn<std::optional<QDateTime>>("renewal");
        // The expected renewal is the UTC time from resetsAt, converted to local time.
        QTest::newRow("quota with a renewal time")
            << 429 << true << "2027-01-01T00:00:00Z" << false << true
            << std::optional<QDateTime>(QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime());
        // An unreadable reset time still counts as exhausted quota, but with no renewal.
        QTest::newRow("quota with an unreadable renewal time")
            << 429 << true << "soon" << false << true << std::optional<QDateTime>();
        // A 429 without the quota flag is neither quota nor transient.
        QTest::newRow("429 without the quota code")
            << 429 << false << "" << false << false << std::optional<QDateTime>();
        // A 503 is transient.
        QTest::newRow("server failure") << 503 << false << "" << true << false << std::optional<QDateTime>();
    }
    void mapsFailures() {
        QFETCH(int, status);
        QFETCH(bool, quota);
        QFETCH(QString, resetsAt);
        QFETCH(bool, transient);
        QFETCH(bool, quotaExhausted);
        QFETCH(std::optional<QDateTime>, renewal);
        StandinSessions standin;
        BackendBoardEditor editor(standin.as(kEmail));
        if (quota)
            standin.backend().aiEdit().setQuotaExhausted(true, resetsAt);
        else
            standin.backend().aiEdit().failNextRequest(status);
        try {
            awaitTask(editor.editBoard(request(QStringLiteral("hello"))));
            QFAIL("the request should fail");
        } catch (const BoardEditException& e) {
            QCOMPARE(e.isTransient(), transient);
            QCOMPARE(e.isQuotaExhausted(), quotaExhausted);
            QCOMPARE(e.quotaResetsAt(), renewal);
            // what() carries the class name as a prefix ahead of the message.
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("BoardEditException: ")));
        }
    }

    void offlineIsTransient() {
        QNetworkAccessManager network;
        // The client points at port 1 on the loopback address and has no StandinSessions behind
        // it. The failed connection must come back as transient, with the OfflineException text
        // kept in the message.
        TovakaApiClient api(&network, QStringLiteral("http://127.0.0.1:1"));
        BackendBoardEditor editor(api);
        try {
            awaitTask(editor.editBoard(request(QStringLiteral("hello"))));
            QFAIL("the request should fail");
        } catch (const BoardEditException& e) {
            QVERIFY(e.isTransient());
            QVERIFY2(e.message().startsWith(QStringLiteral("OfflineException: ")), qPrintable(e.message()));
        }
    }

    void labelsAndGroupsActions() {
        // Builds an action with only a type, a word and a board name set.
        auto make = [](BoardEditActionType type, std::optional<QString> word = std::nullopt,
                       std::optional<QString> name = std::nullopt) {
            BoardEditAction a;
            a.type = type;
            a.wordHebrew = std::move(word);
            a.boardName = std::move(name);
            return a;
        };
        const std::vector<BoardEditAction> actions{
            make(BoardEditActionType::deleteTile),
            make(BoardEditActionType::createTile, QStringLiteral("שמח")),
            make(BoardEditActionType::createTile, QString()),
            make(BoardEditActionType::deleteTile),
            make(BoardEditActionType::createBoard, std::nullopt, QStringLiteral("אוכל")),
            make(BoardEditActionType::deleteTile),
            make(BoardEditActionType::updateTile),
        };
        // The three deleteTile actions are not adjacent but merge into one "x3" label at their
        // first position. A createTile with a word gets a label that includes the word, while one
        // with an empty word gets the plain create label. A createBoard label includes the board
        // name.
        QCOMPARE(
            groupActionDescriptions(actions),
            (QStringList{QStringLiteral("מחיקת אריח x3"), QStringLiteral("ליצור: שמח"), QStringLiteral("יצירת אריח"),
                         QStringLiteral("ליצור לוח: אוכל"), QStringLiteral("עדכון אריח")}));
        // An empty list gives no labels.
        QCOMPARE(groupActionDescriptions({}), QStringList{});
    }
};

// Runs without a GUI application object, unlike the generator test, which uses QTEST_MAIN.
QTEST_GUILESS_MAIN(TestBackendBoardEditor)
#include "test_backend_board_editor.moc"
