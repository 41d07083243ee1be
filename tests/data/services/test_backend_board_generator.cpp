#include <QNetworkAccessManager>
#include <QtTest>

#include "data/services/backend_board_generator.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend_ai.h"
#include "support/standin_session_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::StandinSessions;
using Json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(tovaka::WordCategory)

namespace {

const QString kEmail = QStringLiteral("carer@example.org");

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
QByteArray word(const char* text, const char* category = "noun") {
    return line(Json{{"type", "word"}, {"wordHebrew", text}, {"category", category}});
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
        r.existingWords = {QStringLiteral("water"), QStringLiteral("I")};
        r.userName = QStringLiteral("Noa");
        r.userGender = UserGender::female;
        QStringList reported;

        const auto words = awaitTask(generator.generateDynamicRow(r, [&reported](const QString& w) { reported << w; }));

        QCOMPARE(wordsOf(words), (QStringList{"bread", "apple", "eat", "drink"}));
        QCOMPARE(reported, wordsOf(words));
        QCOMPARE(words[0].category, WordCategory::noun);
        QCOMPARE(words[2].category, WordCategory::verb);
        const Json& sent = standin.backend().ai().rowRequests().back();
        QStringList keys;
        for (const auto& item : sent.items()) keys << QString::fromStdString(item.key());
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
        QTest::addColumn<QString>("failure");  // empty: the run succeeds
        QTest::newRow("cut to the word count")
            << QList<QByteArray>{word("a"), word("b"), word("c"), word("d"),
                                 word("e"), word("f"), word("g"), line(Json{{"type", "done"}})}
            << 5 << QStringList{"a", "b", "c", "d", "e"} << QString();
        QTest::newRow("malformed, unknown and blank lines skipped")
            << QList<QByteArray>{"not json",
                                 "[1,2]",
                                 line(Json{{"type", "thinking"}}),
                                 line(Json{{"no", "type"}}),
                                 word("  "),
                                 word(" milk ")}
            << 5 << QStringList{"milk"} << QString();
        QTest::newRow("an error event fails the run once the stream ends")
            << QList<QByteArray>{word("a"), line(Json{{"type", "error"}, {"message", "model overloaded"}}), word("b")}
            << 5 << QStringList{"a", "b"} << QStringLiteral("model overloaded");
        QTest::newRow("an error without a message")
            << QList<QByteArray>{line(Json{{"type", "error"}})} << 5 << QStringList{} << QStringLiteral("AI error");
        QTest::newRow("no words") << QList<QByteArray>{line(Json{{"type", "done"}})} << 5 << QStringList{}
                                  << QStringLiteral("Empty response from AI");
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
            QVERIFY2(failure.isEmpty(), "the run should fail");
            QCOMPARE(wordsOf(result), words);
        } catch (const BoardGenerationException& e) {
            QVERIFY2(!failure.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(failure), qPrintable(e.message()));
            QVERIFY(!e.isTransient());
            QVERIFY(!e.isQuotaExhausted());
            // Words that arrived before the failure were reported all the same.
            QCOMPARE(reported, words);
        }
    }

    void parsesGeneratedCategories_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<WordCategory>("category");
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
        QTest::newRow("quota with a renewal time")
            << 429 << true << "2027-01-01T10:30:00Z" << false << true
            << std::optional<QDateTime>(QDateTime(QDate(2027, 1, 1), QTime(10, 30), Qt::UTC).toLocalTime());
        QTest::newRow("quota with an unreadable renewal time")
            << 429 << true << "next month" << false << true << std::optional<QDateTime>();
        QTest::newRow("quota without a renewal time")
            << 429 << true << "" << false << true << std::optional<QDateTime>();
        QTest::newRow("429 with another code") << 429 << false << "" << false << false << std::optional<QDateTime>();
        QTest::newRow("server failure") << 503 << false << "" << true << false << std::optional<QDateTime>();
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
        TovakaApiClient unreachable(&network, QStringLiteral("http://127.0.0.1:1"));
        unreachable.tokenStore().accessToken = QStringLiteral("token");
        if (quota)
            standin.backend().ai().setQuotaExhausted(
                true, resetsAt.isEmpty() ? std::nullopt : std::optional<QString>(resetsAt));
        else if (status != 0)
            standin.backend().ai().failNextRequest(status);
        BackendBoardGenerator generator(status == 0 ? unreachable : standin.as(kEmail));
        try {
            awaitTask(generator.generateDynamicRow(request(QStringLiteral("food"), 4), {}));
            QFAIL("the run should fail");
        } catch (const BoardGenerationException& e) {
            QCOMPARE(e.isTransient(), transient);
            QCOMPARE(e.isQuotaExhausted(), isQuota);
            QCOMPARE(e.quotaResetsAt(), renewal);
            QVERIFY(!e.message().isEmpty());
        }
    }
};

QTEST_MAIN(TestBackendBoardGenerator)
#include "test_backend_board_generator.moc"
