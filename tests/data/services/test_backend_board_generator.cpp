/*
 * Tests BackendBoardGenerator's two streamed operations. generateDynamicRow asks for a row of
 * words and reports each one as it arrives. generateBoardSet folds plan, boardStart, word,
 * boardError, imageWord, error and done lines into a GeneratedBoardSet while calling the
 * BoardSetCallbacks. Most cases feed lines through setScriptedLines to the backend behind
 * StandinSessions, so each data row checks one folding rule, and describe flattens a set into one
 * comparable string. The failure tests check how HTTP status, quota, dropped streams, throwing
 * callbacks and ReplyLimit bounds become BoardGenerationException flags, and that each bound has a
 * localized message.
 */
#include <QNetworkAccessManager>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "data/services/backend_board_generator.h"
#include "data/services/reply_limits.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend_ai.h"
#include "support/standin_session_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::StandinSessions;
using Json = nlohmann::ordered_json;

// These types are registered so they can serve as QTest data columns in the _data functions below.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(tovaka::WordCategory)
Q_DECLARE_METATYPE(tovaka::ReplyLimit)

namespace {

const QString kEmail = QStringLiteral("carer@example.org");

// Builds a row request for a board named Lunch. English is the default language, which the first
// test sees as "en" in the body.
DynamicRowRequest request(const QString& prompt, int wordCount, AppLanguage language = AppLanguage::en) {
    DynamicRowRequest r;
    r.prompt = prompt;
    r.wordCount = wordCount;
    r.boardName = QStringLiteral("Lunch");
    r.language = language;
    return r;
}

QStringList wordsOf(const std::vector<GeneratedWord>& words) {
    QStringList list;
    for (const GeneratedWord& w : words) list << w.wordHebrew;
    return list;
}

QByteArray line(const Json& json) { return QByteArray::fromStdString(json.dump()); }
// A dynamic-row word line with no boardIndex; the category defaults to noun.
QByteArray word(const char* text, const char* category = "noun") {
    return line(Json{{"type", "word"}, {"wordHebrew", text}, {"category", category}});
}

// A set request on a 6x5 grid by default. foldsASetStream passes 3x2, so at most six words fit on
// a board.
BoardSetRequest setRequest(const QString& prompt, AppLanguage language = AppLanguage::en, int columns = 6,
                           int rows = 5) {
    BoardSetRequest r;
    r.prompt = prompt;
    r.gridColumns = columns;
    r.gridRows = rows;
    r.language = language;
    return r;
}

// A set word line, tied to a board by its boardIndex.
QByteArray setWord(int board, const char* text, const char* category = "noun") {
    return line(Json{{"type", "word"}, {"boardIndex", board}, {"wordHebrew", text}, {"category", category}});
}

// A plan line; links default to an empty array.
QByteArray plan(Json boards, Json links = Json::array()) {
    return line(Json{{"type", "plan"}, {"boards", std::move(boards)}, {"links", std::move(links)}});
}

// A set as text, for comparing whole results in one line: "0:name[w1,w2] 1:name[...] | failed 2 | links ...".
QString describe(const GeneratedBoardSet& set) {
    QStringList parts;
    for (const GeneratedBoardSpec& spec : set.specs) {
        QStringList words;
        for (const GeneratedWord& w : spec.words) words << w.wordHebrew;
        // Each board prints as index:name[words]; spec.index is printed, not the position in
        // specs.
        parts << QStringLiteral("%1:%2[%3]").arg(spec.index).arg(spec.name, words.join(','));
    }
    QStringList failed;
    // With no failed boards, the join is empty and the text reads "failed  |" with two spaces,
    // which the expected strings keep.
    for (int i : set.failedBoardIndices) failed << QString::number(i);
    QStringList links;
    // Each link prints as from>target. The target is the toIndex, else the toBoardId, else "?",
    // then "r" when returnAfterSelect is set, then ":word"; for example, 0>1r:feelings.
    for (const GeneratedBoardLink& l : set.links)
        links << QStringLiteral("%1>%2%3%4")
                     .arg(l.fromIndex)
                     .arg(l.toIndex ? QString::number(*l.toIndex) : l.toBoardId.value_or("?"))
                     .arg(l.returnAfterSelect ? "r" : "")
                     .arg(":" + l.word);
    return parts.join(' ') + " | failed " + failed.join(',') + " | links " + links.join(',');
}

}  // namespace

class TestBackendBoardGenerator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The request carries the board, its words and the profile in their order; the words come back in stream order,
    // each reported as it arrives, without the board's own words.
    void generatesARowFromTheStandIn() {
        StandinSessions standin;
        BackendBoardGenerator generator(standin.as(kEmail));
        DynamicRowRequest r = request(QStringLiteral("Lunch time food"), 4);
        // The board's existing words are sent in the body but do not come back among the results.
        r.existingWords = {QStringLiteral("water"), QStringLiteral("I")};
        r.userName = QStringLiteral("Noa");
        r.userGender = UserGender::female;
        QStringList reported;

        // The callback runs once per kept word as it arrives, so the reported list must equal the
        // returned words.
        const auto words = awaitTask(generator.generateDynamicRow(r, [&reported](const QString& w) { reported << w; }));

        QCOMPARE(wordsOf(words), (QStringList{"bread", "apple", "eat", "drink"}));
        QCOMPARE(reported, wordsOf(words));
        QCOMPARE(words[0].category, WordCategory::noun);
        QCOMPARE(words[2].category, WordCategory::verb);
        // rowRequests().back() is the last row body the backend received.
        const Json& sent = standin.backend().ai().rowRequests().back();
        QStringList keys;
        for (const auto& item : sent.items()) keys << QString::fromStdString(item.key());
        // The keys are compared in the order the body was built, since ordered_json keeps
        // insertion order.
        QCOMPARE(keys, (QStringList{"prompt", "wordCount", "boardName", "existingWords", "language", "userName",
                                    "userGender"}));
        QCOMPARE(sent["userGender"], Json("female"));
        QCOMPARE(sent["language"], Json("en"));
        QCOMPARE(sent["wordCount"], Json(4));
    }

    // How the lines of the stream are folded: the words kept, or the failure the run ends with.
    void foldsTheStream_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<int>("wordCount");
        QTest::addColumn<QStringList>("words");
        // An empty failure means the run must succeed; otherwise the exception's message must
        // contain it.
        QTest::addColumn<QString>("failure");  // empty: the run succeeds
        // Seven words with a word count of 5 keep the first five; the done line ends the stream.
        QTest::newRow("cut to the word count")
            << QList<QByteArray>{word("a"), word("b"), word("c"), word("d"),
                                 word("e"), word("f"), word("g"), line(Json{{"type", "done"}})}
            << 5 << QStringList{"a", "b", "c", "d", "e"} << QString();
        // Each bad line is skipped without failing the run. The blank word is dropped, and " milk
        // " is trimmed to milk.
        QTest::newRow("malformed, unknown and blank lines skipped")
            << QList<QByteArray>{"not json",
                                 "[1,2]",
                                 line(Json{{"type", "thinking"}}),
                                 line(Json{{"no", "type"}}),
                                 word("  "),
                                 word(" milk ")}
            << 5 << QStringList{"milk"} << QString();
        // The error event does not stop reading: b after it is still kept and reported, and then
        // the run fails with the error's message.
        QTest::newRow("an error event fails the run once the stream ends")
            << QList<QByteArray>{word("a"), line(Json{{"type", "error"}, {"message", "model overloaded"}}), word("b")}
            << 5 << QStringList{"a", "b"} << QStringLiteral("model overloaded");
        // An error event without a message fails with the text "AI error".
        QTest::newRow("an error without a message")
            << QList<QByteArray>{line(Json{{"type", "error"}})} << 5 << QStringList{} << QStringLiteral("AI error");
        // A stream with no words fails with "Empty response from AI".
        QTest::newRow("no words") << QList<QByteArray>{line(Json{{"type", "done"}})} << 5 << QStringList{}
                                  << QStringLiteral("Empty response from AI");
        // A numeric wordHebrew is a JSON type error that ends the run. Its message holds the
        // library's "type must be string", and a was reported before it.
        QTest::newRow("a word of the wrong type ends the run")
            << QList<QByteArray>{word("a"), line(Json{{"type", "word"}, {"wordHebrew", 5}})} << 5 << QStringList{"a"}
            << QStringLiteral("type must be string");
    }
    void foldsTheStream() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, wordCount);
        QFETCH(QStringList, words);
        QFETCH(QString, failure);
        StandinSessions standin;
        standin.backend().ai().setScriptedLines(lines);
        BackendBoardGenerator generator(standin.as(kEmail));
        QStringList reported;
        try {
            const auto result = awaitTask(generator.generateDynamicRow(
                request(QStringLiteral("anything"), wordCount), [&reported](const QString& w) { reported << w; }));
            // Reaching this line while a failure is expected fails the test.
            QVERIFY2(failure.isEmpty(), "the run should fail");
            QCOMPARE(wordsOf(result), words);
        } catch (const BoardGenerationException& e) {
            QVERIFY2(!failure.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(failure), qPrintable(e.message()));
            // Failures from the stream's content are neither transient nor quota.
            QVERIFY(!e.isTransient());
            QVERIFY(!e.isQuotaExhausted());
            // Words that arrived before the failure were reported all the same.
            QCOMPARE(reported, words);
        }
    }

    void parsesGeneratedCategories_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<WordCategory>("category");
        // Parsing ignores case, maps descriptor to adjective and Social to emotion. Anything else,
        // folder or a missing value included, becomes functionWord.
        QTest::newRow("noun") << std::optional<QString>("noun") << WordCategory::noun;
        QTest::newRow("capitals") << std::optional<QString>("Verb") << WordCategory::verb;
        QTest::newRow("descriptor") << std::optional<QString>("descriptor") << WordCategory::adjective;
        QTest::newRow("Social is a feeling here") << std::optional<QString>("Social") << WordCategory::emotion;
        QTest::newRow("function word") << std::optional<QString>("functionWord") << WordCategory::functionWord;
        QTest::newRow("unknown") << std::optional<QString>("place") << WordCategory::functionWord;
        QTest::newRow("folder is not a generated category")
            << std::optional<QString>("folder") << WordCategory::functionWord;
        QTest::newRow("missing") << std::optional<QString>() << WordCategory::functionWord;
    }
    void parsesGeneratedCategories() {
        QFETCH(std::optional<QString>, text);
        QFETCH(WordCategory, category);
        // parseGeneratedCategory is static, so no backend is needed.
        QCOMPARE(BackendBoardGenerator::parseGeneratedCategory(text), category);
    }

    // Failures of the request itself, as every AI service maps them.
    void mapsFailures_data() {
        QTest::addColumn<int>("status");  // 0: the backend is unreachable
        QTest::addColumn<bool>("quota");
        QTest::addColumn<QString>("resetsAt");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<bool>("isQuota");
        QTest::addColumn<std::optional<QDateTime>>("renewal");
        // The expected renewal is the UTC reset time, converted to local time.
        QTest::newRow("quota with a renewal time")
            << 429 << true << "2027-01-01T10:30:00Z" << false << true
            << std::optional<QDateTime>(QDateTime(QDate(2027, 1, 1), QTime(10, 30), Qt::UTC).toLocalTime());
        QTest::newRow("quota with an unreadable renewal time")
            << 429 << true << "next month" << false << true << std::optional<QDateTime>();
        // An empty resetsAt is passed as nullopt; it still counts as quota, with no renewal.
        QTest::newRow("quota without a renewal time")
            << 429 << true << "" << false << true << std::optional<QDateTime>();
        // A 429 without the quota flag is mapped like any other refused request.
        QTest::newRow("429 with another code") << 429 << false << "" << false << false << std::optional<QDateTime>();
        QTest::newRow("server failure") << 503 << false << "" << true << false << std::optional<QDateTime>();
        // A 400 is neither transient nor quota.
        QTest::newRow("refused request") << 400 << false << "" << false << false << std::optional<QDateTime>();
        QTest::newRow("unreachable") << 0 << false << "" << true << false << std::optional<QDateTime>();
    }
    void mapsFailures() {
        QFETCH(int, status);
        QFETCH(bool, quota);
        QFETCH(QString, resetsAt);
        QFETCH(bool, transient);
        QFETCH(bool, isQuota);
        QFETCH(std::optional<QDateTime>, renewal);
        StandinSessions standin;
        QNetworkAccessManager network;
        // Used only for the unreachable row. It points at port 1 on loopback and holds an access
        // token.
        TovakaApiClient unreachable(&network, QStringLiteral("http://127.0.0.1:1"));
        unreachable.tokenStore().accessToken = QStringLiteral("token");
        if (quota)
            standin.backend().ai().setQuotaExhausted(
                true, resetsAt.isEmpty() ? std::nullopt : std::optional<QString>(resetsAt));
        else if (status != 0)
            standin.backend().ai().failNextRequest(status);
        // Status 0 picks the unreachable client, and every other row uses the scripted backend.
        BackendBoardGenerator generator(status == 0 ? unreachable : standin.as(kEmail));
        try {
            // An empty word callback is accepted.
            awaitTask(generator.generateDynamicRow(request(QStringLiteral("food"), 4), {}));
            QFAIL("the run should fail");
        } catch (const BoardGenerationException& e) {
            QCOMPARE(e.isTransient(), transient);
            QCOMPARE(e.isQuotaExhausted(), isQuota);
            QCOMPARE(e.quotaResetsAt(), renewal);
            QVERIFY(!e.message().isEmpty());
        }
    }

    // A three-board plan from the stand-in: every event reaches the caller while the reply is still streaming,
    // and the folded set holds the three boards with their links.
    void streamsABoardSetFromTheStandIn() {
        StandinSessions standin;
        // Spaces out the streamed lines so the callbacks can be observed before the stream ends.
        standin.backend().ai().setWordIntervalMs(15);
        BackendBoardGenerator generator(standin.as(kEmail));
        BoardSetRequest r = setRequest(QStringLiteral("lunch food"));
        // In the result, "more" is missing from board 0 but present on board 2.
        r.excludedWords = {QStringLiteral("more")};
        // The existing board b-1 turns up as a link target, 0>b-1.
        r.existingBoards = {{QStringLiteral("b-1"), QStringLiteral("Zoo")}};
        r.mainBoardReservedCells = 5;
        r.userName = QStringLiteral("Noa");
        QStringList events;
        int eventsBeforeTheEnd = 0;
        // Counts each event that arrives while the backend reports no finished stream, to show the
        // callbacks run during streaming rather than after it.
        const auto seen = [&](const QString& event) {
            events << event;
            if (standin.backend().ai().streamsEnded() == 0) ++eventsBeforeTheEnd;
        };
        BoardSetCallbacks callbacks{
            .onPlan = [&](const QStringList& names) { seen("plan " + names.join(',')); },
            .onBoardStart = [&](int i) { seen(QStringLiteral("start %1").arg(i)); },
            .onWord = [&](int i,
                          const GeneratedWord& w) { seen(QStringLiteral("word %1 %2").arg(i).arg(w.wordHebrew)); },
            .onBoardDone = [&](int i) { seen(QStringLiteral("done %1").arg(i)); },
            .onBoardError = [&](int i) { seen(QStringLiteral("error %1").arg(i)); },
        };

        const GeneratedBoardSet set = awaitTask(generator.generateBoardSet(r, callbacks));

        QCOMPARE(events.first(), QStringLiteral("plan lunch food,Feelings,Everyday"));
        QCOMPARE(events[1], QStringLiteral("start 0"));
        QCOMPARE(events[2], QStringLiteral("word 0 bread"));
        QVERIFY(events.contains(QStringLiteral("done 2")));
        QVERIFY(!events.contains(QStringLiteral("word 0 more")));
        // Only the events of the last line or two may arrive once the stand-in is through.
        QVERIFY2(eventsBeforeTheEnd >= events.size() - 1, qPrintable(QString::number(eventsBeforeTheEnd)));
        QCOMPARE(describe(set), QStringLiteral("0:lunch food[bread,water,apple,eat,drink,tasty,enough,cheese,hungry] "
                                               "1:Feelings[happy,sad,angry,tired,scared,it hurts,help,stop] "
                                               "2:Everyday[yes,no,want,more,toilet,drink,play,I] | failed  | "
                                               "links 0>1r:feelings,0>2:more words,0>b-1:my board"));
        // The body keys follow a fixed order. userGender is absent because the request never set
        // it.
        const Json& sent = standin.backend().ai().setRequests().back();
        QStringList keys;
        for (const auto& item : sent.items()) keys << QString::fromStdString(item.key());
        QCOMPARE(keys, (QStringList{"prompt", "gridColumns", "gridRows", "language", "userName", "existingBoards",
                                    "mainBoardReservedCells", "excludedWords"}));
        QCOMPARE(sent["existingBoards"], (Json::array({Json{{"id", "b-1"}, {"name", "Zoo"}}})));
    }

    // The photo goes out with its media type and placement flag, and the word chosen for it lands on the main board.
    void sendsThePhotoAndReadsItsWord() {
        StandinSessions standin;
        BackendBoardGenerator generator(standin.as(kEmail));
        // Hebrew is chosen and no prompt is given, so the photo alone drives the set.
        BoardSetRequest r = setRequest(QString(), AppLanguage::he);
        r.imageBase64 = QStringLiteral("AAAA");
        r.imageMediaType = QStringLiteral("image/jpeg");
        r.includeImageInBoard = true;
        const GeneratedBoardSet set = awaitTask(generator.generateBoardSet(r, {}));
        // The main board gets the word the backend chose for the photo, as a noun.
        QCOMPARE(set.specs.front().imageWord, std::optional<QString>(QStringLiteral("תמונה")));
        QCOMPARE(set.specs.front().imageCategory, std::optional(WordCategory::noun));
        const Json& sent = standin.backend().ai().setRequests().back();
        QCOMPARE(sent["includeImageInBoard"], Json(true));
        QCOMPARE(sent["imageMediaType"], Json("image/jpeg"));
        // Fields the request leaves unset are omitted from the body.
        QVERIFY(!sent.contains("excludedWords"));
        QVERIFY(!sent.contains("mainBoardReservedCells"));
    }

    void foldsASetStream_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QString>("result");  // describe() of the set, or the failure's message
        // The plan lists the boards out of index order with a padded name. The result is ordered
        // by index, and the name is trimmed to A.
        const Json two = Json::array({Json{{"index", 1}, {"name", "B"}}, Json{{"index", 0}, {"name", " A "}}});
        QTest::newRow("plan and words of two boards")
            << QList<QByteArray>{plan(two), setWord(1, "x"), setWord(0, "a"), setWord(0, "b")}
            << "0:A[a,b] 1:B[x] | failed  | links ";
        // Board 2 is planned without a name and gets no words, so it is listed as failed and
        // absent from the specs, while board 0 succeeds.
        QTest::newRow("a planned board without words fails on its own")
            << QList<QByteArray>{plan(Json::array({Json{{"index", 0}, {"name", "A"}}, Json{{"index", 2}}})),
                                 setWord(0, "a")}
            << "0:A[a] | failed 2 | links ";
        // An error on board 0, the main board, fails the whole run with the empty-response
        // message, even though board 1 has words.
        QTest::newRow("a failed main board fails the run")
            << QList<QByteArray>{plan(two), setWord(0, "a"), setWord(1, "x"),
                                 line(Json{{"type", "boardError"}, {"boardIndex", 0}, {"message", "no"}})}
            << "Empty response from AI";
        // In failedBoards, null is skipped and 7.9 becomes 7. Board 1 is dropped from the specs
        // even though it had the word x.
        QTest::newRow("done lists a failed board with words")
            << QList<QByteArray>{plan(two), setWord(0, "a"), setWord(1, "x"),
                                 line(Json{{"type", "done"}, {"failedBoards", Json::array({1, nullptr, 7.9})}})}
            << "0:A[a] | failed 1,7 | links ";
        // The word after the error is still read, but the run fails with the error's message.
        QTest::newRow("an error event wins once the stream ends")
            << QList<QByteArray>{plan(two), line(Json{{"type", "error"}, {"message", "overloaded"}}), setWord(0, "a")}
            << "overloaded";
        // With no plan, board 0 gets the default name. The 3x2 grid holds six words, so the
        // seventh is cut.
        QTest::newRow("words beyond the grid are cut")
            << QList<QByteArray>{setWord(0, "1"), setWord(0, "2"), setWord(0, "3"), setWord(0, "4"),
                                 setWord(0, "5"), setWord(0, "6"), setWord(0, "7")}
            << "0:לוח חדש[1,2,3,4,5,6] | failed  | links ";
        // The boardStart name is trimmed, the blank word is dropped, and a word without a
        // boardIndex is skipped.
        QTest::newRow("board start names a board; blank words and missing indices are skipped")
            << QList<QByteArray>{line(Json{{"type", "boardStart"}, {"boardIndex", 0}, {"boardName", " Park "}}),
                                 setWord(0, "  "), line(Json{{"type", "word"}, {"wordHebrew", "lost"}}),
                                 setWord(0, "swing")}
            << "0:Park[swing] | failed  | links ";
        // Of the six links, two are kept. A blank word, a blank toBoardId, a missing fromIndex and
        // a non-object each drop their link. " go " is trimmed, and toIndex 1.7 becomes 1. The
        // string "true" does not set returnAfterSelect, but the boolean does.
        QTest::newRow("links: blank words, missing targets and a text true are not kept as asked")
            << QList<QByteArray>{plan(two, Json::array({Json{{"fromIndex", 0}, {"word", " "}, {"toIndex", 1}},
                                                        Json{{"fromIndex", 0}, {"word", "w"}, {"toBoardId", " "}},
                                                        Json{{"word", "w"}, {"toIndex", 1}},
                                                        Json{{"fromIndex", 0},
                                                             {"word", " go "},
                                                             {"toIndex", 1.7},
                                                             {"returnAfterSelect", "true"}},
                                                        Json{{"fromIndex", 1},
                                                             {"word", "back"},
                                                             {"toBoardId", "x-9"},
                                                             {"returnAfterSelect", true}},
                                                        "not an object"})),
                                 setWord(0, "a"), setWord(1, "b")}
            << "0:A[a] 1:B[b] | failed  | links 0>1:go,1>x-9r:back";
        QTest::newRow("nothing at all") << QList<QByteArray>{line(Json{{"type", "done"}})} << "Empty response from AI";
        // A boardIndex given as a string ends the run with the library's type error.
        QTest::newRow("an index of the wrong type ends the run")
            << QList<QByteArray>{setWord(0, "a"), line(Json{{"type", "boardDone"}, {"boardIndex", "zero"}})}
            << "type must be number";
        // Numbers no board has: each event that carries one is skipped, the good run goes on.
        const auto hostile = [&](const char* name, const QByteArray& number) {
            const QByteArray word = "{\"type\":\"word\",\"boardIndex\":" + number + ",\"wordHebrew\":\"lost\"}";
            const QByteArray start = "{\"type\":\"boardStart\",\"boardIndex\":" + number + "}";
            const QByteArray error = "{\"type\":\"boardError\",\"boardIndex\":" + number + "}";
            const QByteArray done = "{\"type\":\"done\",\"failedBoards\":[" + number + "]}";
            const QByteArray links =
                "{\"type\":\"plan\",\"links\":[{\"fromIndex\":" + number +
                ",\"word\":\"w\",\"toIndex\":1},{\"fromIndex\":0,\"word\":\"w\",\"toIndex\":" + number + "}]}";
            QTest::newRow(name) << QList<QByteArray>{plan(two),       setWord(0, "a"), start, word,
                                                     setWord(1, "x"), error,           links, done}
                                << "0:A[a] 1:B[x] | failed  | links ";
        };
        hostile("index 1e10", "1e10");
        hostile("index -1e10", "-1e10");
        hostile("index 1e20", "1e20");
        hostile("index 2^31", "2147483648");
        hostile("index -1", "-1");
        hostile("index 1e300", "1e300");
        // The run ends like any other wrongly typed index.
        QTest::newRow("a NaN written as text is no number")
            << QList<QByteArray>{setWord(0, "a"),
                                 line(Json{{"type", "word"}, {"boardIndex", "NaN"}, {"wordHebrew", "b"}})}
            << "type must be number";
    }
    void foldsASetStream() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QString, result);
        StandinSessions standin;
        standin.backend().ai().setScriptedLines(lines);
        BackendBoardGenerator generator(standin.as(kEmail));
        QString outcome;
        try {
            // The grid is 3x2, so each board keeps at most six words.
            outcome = describe(awaitTask(generator.generateBoardSet(setRequest("x", AppLanguage::en, 3, 2), {})));
        } catch (const BoardGenerationException& e) {
            QVERIFY(!e.isTransient());
            QVERIFY(!e.isQuotaExhausted());
            outcome = e.message();
        }
        // contains lets a row give only part of a failure message.
        QVERIFY2(outcome.contains(result), qPrintable(outcome));
    }

    // Replies past the program's bounds fail the run with the bound, which the screen names in its language.
    void refusesRepliesPastTheirBounds_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<ReplyLimit>("limit");
        QTest::addColumn<bool>("row");  // a dynamic row reading the same lines fails alike
        const std::string longWord(std::size_t(reply_limits::kMaxWordLength + 1), 'w');
        const std::string longName(std::size_t(reply_limits::kMaxNameLength + 1), 'n');
        Json boards = Json::array();
        // kMaxBoardsInSet + 1 plan entries, one more than allowed.
        for (int i = 0; i <= reply_limits::kMaxBoardsInSet; ++i) boards.push_back(Json{{"index", i}});
        QList<QByteArray> words;
        // Words for kMaxBoardsInSet + 1 distinct board indices, so the bound trips without any
        // plan.
        for (int i = 0; i <= reply_limits::kMaxBoardsInSet; ++i) words << setWord(i, "w");
        // Only this row sets row: a dynamic row reading the same lines must fail with the same
        // bound.
        QTest::newRow("a long word") << QList<QByteArray>{setWord(0, "a"), setWord(0, longWord.c_str())}
                                     << ReplyLimit::wordLength << true;
        QTest::newRow("a long link word")
            << QList<QByteArray>{plan(Json::array(),
                                      Json::array({Json{{"fromIndex", 0}, {"word", longWord}, {"toIndex", 1}}}))}
            << ReplyLimit::wordLength << false;
        // An imageWord line carries its word under "value", and it is held to the word bound.
        QTest::newRow("a long picture word")
            << QList<QByteArray>{line(Json{{"type", "imageWord"}, {"value", longWord}})} << ReplyLimit::wordLength
            << false;
        QTest::newRow("a long name in the plan")
            << QList<QByteArray>{plan(Json::array({Json{{"index", 0}, {"name", longName}}}))} << ReplyLimit::nameLength
            << false;
        QTest::newRow("a long name at the board's start")
            << QList<QByteArray>{line(Json{{"type", "boardStart"}, {"boardIndex", 0}, {"boardName", longName}})}
            << ReplyLimit::nameLength << false;
        QTest::newRow("a plan of too many boards")
            << QList<QByteArray>{plan(boards)} << ReplyLimit::boardsInSet << false;
        QTest::newRow("words for too many boards") << words << ReplyLimit::boardsInSet << false;
    }
    void refusesRepliesPastTheirBounds() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(ReplyLimit, limit);
        QFETCH(bool, row);
        StandinSessions standin;
        standin.backend().ai().setScriptedLines(lines);
        BackendBoardGenerator generator(standin.as(kEmail));
        try {
            awaitTask(generator.generateBoardSet(setRequest("x"), {}));
            QFAIL("the run should fail");
        } catch (const BoardGenerationException& e) {
            QCOMPARE(e.replyLimit(), std::optional(limit));
            QVERIFY(!e.isTransient());
            QVERIFY(!e.isQuotaExhausted());
        }
        // The same scripted lines serve the second request, which is a dynamic row.
        if (!row) return;
        try {
            awaitTask(generator.generateDynamicRow(request(QStringLiteral("x"), 5), {}));
            QFAIL("the row should fail");
        } catch (const BoardGenerationException& e) {
            QCOMPARE(e.replyLimit(), std::optional(limit));
        }
    }

    // Each bound has its own text in every language of the program, with the bound in it.
    void boundsAreNamedInEveryLanguage() {
        // For each of the three languages, the six bounds must give six distinct, non-empty texts.
        // Every text except lineLength's includes the bound's maximum.
        for (const AppLanguage language : {AppLanguage::he, AppLanguage::en, AppLanguage::ar}) {
            const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
            QSet<QString> texts;
            for (const ReplyLimit limit :
                 {ReplyLimit::lineLength, ReplyLimit::wordLength, ReplyLimit::nameLength, ReplyLimit::boardsInSet,
                  ReplyLimit::editActions, ReplyLimit::importedTiles}) {
                const QString text = replyLimitMessage(l10n, limit);
                QVERIFY(!text.isEmpty());
                if (limit != ReplyLimit::lineLength)
                    QVERIFY2(text.contains(QString::number(replyLimitMaximum(limit))), qPrintable(text));
                texts.insert(text);
            }
            // Six distinct texts means no two bounds share a message within one language.
            QCOMPARE(texts.size(), 6);
        }
        QCOMPARE(replyLimitMessage(AppLocalizations::forLanguage(AppLanguage::en), ReplyLimit::wordLength),
                 QStringLiteral("The AI suggested a word longer than 200 characters. Please try again."));
    }

    // Words past a board's cells are neither kept nor reported: the progress shows only what the board will get.
    void wordsPastTheGridAreNotReported() {
        StandinSessions standin;
        QList<QByteArray> lines;
        // Fifty words alternate between boards 0 and 1. On a 3x2 grid each board keeps six: the
        // even numbers 0 to 10 on board 0 and the odd numbers 1 to 11 on board 1.
        for (int i = 0; i < 50; ++i) lines << setWord(i % 2, QByteArray::number(i).constData());
        standin.backend().ai().setScriptedLines(lines);
        BackendBoardGenerator generator(standin.as(kEmail));
        QMap<int, int> reported;
        BoardSetCallbacks callbacks;
        callbacks.onWord = [&](int i, const GeneratedWord&) { ++reported[i]; };
        const GeneratedBoardSet set =
            awaitTask(generator.generateBoardSet(setRequest("x", AppLanguage::en, 3, 2), callbacks));
        // Only the six kept words per board reach onWord.
        QCOMPARE(reported, (QMap<int, int>{{0, 6}, {1, 6}}));
        QCOMPARE(describe(set), QStringLiteral("0:לוח חדש[0,2,4,6,8,10] 1:לוח חדש[1,3,5,7,9,11] | failed  | links "));
    }

    // What a failed set request becomes for the caller.
    void mapsSetFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<bool>("quota");
        QTest::newRow("quota") << "quota" << false << true;
        QTest::newRow("connection lost mid-stream") << "drop" << true << false;
        QTest::newRow("server failure") << "503" << true << false;
        QTest::newRow("AI failure") << "error" << false << false;
        QTest::newRow("a callback that throws") << "callback" << false << false;
    }
    void mapsSetFailures() {
        QFETCH(QString, fault);
        QFETCH(bool, transient);
        QFETCH(bool, quota);
        StandinSessions standin;
        FakeBackendAi& ai = standin.backend().ai();
        // Only the quota fault gives a reset time, so quotaResetsAt has a value in that row alone.
        if (fault == "quota") ai.setQuotaExhausted(true, QStringLiteral("2027-02-01T00:00:00Z"));
        // The connection closes after three lines, which is mapped as transient.
        if (fault == "drop") ai.setDropStreamAfterLines(3);
        if (fault == "503") ai.failNextRequest(503);
        if (fault == "error") ai.setStreamError(QStringLiteral("model overloaded"));
        BoardSetCallbacks callbacks;
        // An exception thrown from a callback becomes a BoardGenerationException carrying its
        // text; it is neither transient nor quota.
        if (fault == "callback") callbacks.onPlan = [](const QStringList&) { throw std::runtime_error("screen gone"); };
        BackendBoardGenerator generator(standin.as(kEmail));
        try {
            awaitTask(generator.generateBoardSet(setRequest(QStringLiteral("park")), callbacks));
            QFAIL("the run should fail");
        } catch (const BoardGenerationException& e) {
            QCOMPARE(e.isTransient(), transient);
            QCOMPARE(e.isQuotaExhausted(), quota);
            // A renewal time is present exactly when the failure is quota.
            QCOMPARE(e.quotaResetsAt().has_value(), quota);
            if (fault == "error") QCOMPARE(e.message(), QStringLiteral("model overloaded"));
            if (fault == "callback") QVERIFY2(e.message().contains("screen gone"), qPrintable(e.message()));
        }
    }
};

// Runs with a full application object, unlike the editor test, which uses QTEST_GUILESS_MAIN.
QTEST_MAIN(TestBackendBoardGenerator)
#include "test_backend_board_generator.moc"
