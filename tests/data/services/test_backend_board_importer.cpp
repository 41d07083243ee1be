#include <QtTest>

#include "data/services/backend_board_importer.h"
#include "data/services/reply_limits.h"
#include "support/await_task.h"
#include "support/fake_backend_ai.h"
#include "support/standin_session_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::StandinSessions;
using Json = nlohmann::ordered_json;

// Registers the JSON type with Qt's meta-type system, so QTest::addColumn<Json> and QFETCH can
// carry whole replies as row data.
Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace {

const QString kEmail = QStringLiteral("carer@example.org");

// Fixes the category at noun. A null span leaves the key out entirely, which lets rows test the
// parser's defaults; any other value, including 0 or a double such as 1e20, is written as given.
Json tile(const char* word, int column, int row, Json columnSpan = nullptr, Json rowSpan = nullptr) {
    Json t{{"wordHebrew", word}, {"category", "noun"}, {"gridColumn", column}, {"gridRow", row}};
    if (!columnSpan.is_null()) t["gridColumnSpan"] = columnSpan;
    if (!rowSpan.is_null()) t["gridRowSpan"] = rowSpan;
    return t;
}

// "name cols x rows: word@col,row+cspan x rspan ..."
QString describe(const ImportedBoard& board) {
    // Lists tiles in reply order, so a tile the parser drops simply disappears from the string;
    // for example, word a at 0,0 with spans 16 and 8 renders as a@0,0+16x8.
    QStringList tiles;
    for (const ImportedTile& t : board.tiles)
        tiles << QStringLiteral("%1@%2,%3+%4x%5")
                     .arg(t.wordHebrew)
                     .arg(t.gridColumn)
                     .arg(t.gridRow)
                     .arg(t.gridColumnSpan)
                     .arg(t.gridRowSpan);
    return QStringLiteral("%1 %2x%3: %4")
        .arg(board.name)
        .arg(board.gridColumns)
        .arg(board.gridRows)
        .arg(tiles.join(' '));
}

}  // namespace

class TestBackendBoardImporter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The reply's board: spans kept inside the grid's limits, a grid that grows to hold every tile.
    void readsTheReply_data() {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("board");
        // The name " Lunch " comes back trimmed. Tile a's spans of 20 and 9 shrink to the 16 × 8
        // grid, and b's span of 0 and its missing row span both become 1.
        QTest::newRow("spans limited") << Json{{"boardName", " Lunch "},
                                               {"gridColumns", 16},
                                               {"gridRows", 8},
                                               {"tiles",
                                                Json::array({tile("a", 0, 0, 20, 9), tile("b", 1, 0, 0, nullptr)})}}
                                       << "Lunch 16x8: a@0,0+16x8 b@1,0+1x1";
        // No row count is given. Tile a at column 5 with span 2 needs 5 + 2 = 7 columns, and b at
        // row 2 needs 3 rows, so the 4-column grid widens to 7 × 3.
        QTest::newRow("grid grows to the tiles") << Json{{"boardName", "B"},
                                                         {"gridColumns", 4},
                                                         {"tiles", Json::array({tile("a", 5, 0, 2), tile("b", 0, 2)})}}
                                                 << "B 7x3: a@5,0+2x1 b@0,2+1x1";
        // The requested 30 × 9 is cut to 16 × 8, but the cell at column 20 is kept as given,
        // outside the grid; a missing boardName gives the importer's fallback name.
        QTest::newRow("grid capped at 16 x 8")
            << Json{{"gridColumns", 30}, {"gridRows", 9}, {"tiles", Json::array({tile("a", 20, 0)})}}
            << "לוח מיובא 16x8: a@20,0+1x1";
        // The blank word and the bare string "x" are dropped, and a name of only spaces also falls
        // back. Column 1.9 becomes 1, so the one remaining tile needs a 2 × 1 grid.
        QTest::newRow("blank words and non-objects skipped; numbers truncated")
            << Json{{"boardName", "  "},
                    {"tiles", Json::array({tile("  ", 0, 0), "x", Json{{"wordHebrew", "c"}, {"gridColumn", 1.9}}})}}
            << "לוח מיובא 2x1: c@1,0+1x1";
        // Negative cells are neither clamped nor counted toward the grid, which stays at the
        // requested 2 × 2.
        QTest::newRow("negative cells passed on as given")
            << Json{{"gridColumns", 2}, {"gridRows", 2}, {"tiles", Json::array({tile("a", -1, -2)})}}
            << "לוח מיובא 2x2: a@-1,-2+1x1";
        // Numbers beyond an int: a grid is kept at its bounds, a far cell stays far off the grid (within ±2^20,
        // so that cell plus span never overflows), a span at its bounds.
        const Json a = tile("a", 0, 0);
        // Counts far past an int land on the upper bounds, 16 columns and 8 rows.
        QTest::newRow("1e20 columns") << Json{{"gridColumns", 1e20}, {"gridRows", 1e20}, {"tiles", Json::array({a})}}
                                      << "לוח מיובא 16x8: a@0,0+1x1";
        // Large negative counts land on the lower bound of 1 × 1.
        QTest::newRow("-1e10 columns") << Json{{"gridColumns", -1e10}, {"gridRows", -1e10}, {"tiles", Json::array({a})}}
                                       << "לוח מיובא 1x1: a@0,0+1x1";
        // Column 1e10 becomes 1048576. The grid grows toward that column but stops at 16, and the
        // row count stays 1.
        QTest::newRow("cell 1e10") << Json{{"tiles", Json::array({Json{{"wordHebrew", "a"}, {"gridColumn", 1e10}}})}}
                                   << "לוח מיובא 16x1: a@1048576,0+1x1";
        // Row -1e10 becomes -1048576; a negative cell adds nothing to the grid, so it stays 1 × 1.
        QTest::newRow("cell -1e10") << Json{{"tiles", Json::array({Json{{"wordHebrew", "a"}, {"gridRow", -1e10}}})}}
                                    << "לוח מיובא 1x1: a@0,-1048576+1x1";
        // 2147483647 plus a span of 2 would pass the int range. The cell is pulled down to 1048576
        // first, so cell plus span stays small, and the grid grows to both bounds.
        QTest::newRow("cell 2^31 - 1 plus a span")
            << Json{{"tiles", Json::array({tile("a", 2147483647, 2147483647, 2, 2)})}}
            << "לוח מיובא 16x8: a@1048576,1048576+2x2";
        // 2147483648.0 does not fit in an int at all, yet it gets the same 1048576 as a cell just
        // inside the range.
        QTest::newRow("cell 2^31")
            << Json{{"tiles", Json::array({tile("a", 0, 0), Json{{"wordHebrew", "b"}, {"gridColumn", 2147483648.0}}})}}
            << "לוח מיובא 16x1: a@0,0+1x1 b@1048576,0+1x1";
        // Column span 1e20 stops at 16 and widens the grid to 16 columns; row span -1e20 becomes
        // 1, leaving one row.
        QTest::newRow("spans 1e20 and -1e20")
            << Json{{"tiles", Json::array({tile("a", 0, 0, 1e20, -1e20)})}} << "לוח מיובא 16x1: a@0,0+16x1";
        // Spans of 2^31 push the grid to 16 × 8 and are then held to it.
        QTest::newRow("spans 2^31") << Json{{"tiles", Json::array({tile("a", 0, 0, 2147483648.0, 2147483648.0)})}}
                                    << "לוח מיובא 16x8: a@0,0+16x8";
    }
    void readsTheReply() {
        QFETCH(Json, reply);
        QFETCH(QString, board);
        // parseReply is static and touches no network, so each row is a pure conversion from JSON
        // to text.
        QCOMPARE(describe(BackendBoardImporter::parseReply(reply)), board);
    }

    // A number that came as text ("NaN", "1e10") is a broken reply, not a number to guess at.
    void numbersAsTextAreRefused_data() {
        QTest::addColumn<Json>("reply");
        // The string "NaN" in place of a count must be rejected by the type check rather than
        // parsed as a number.
        QTest::newRow("NaN columns") << Json{{"gridColumns", "NaN"}, {"tiles", Json::array({tile("a", 0, 0)})}};
        QTest::newRow("a cell as text") << Json{
            {"tiles", Json::array({Json{{"wordHebrew", "a"}, {"gridColumn", "1e10"}}})}};
        QTest::newRow("Infinity span") << Json{
            {"tiles", Json::array({Json{{"wordHebrew", "a"}, {"gridRowSpan", "Infinity"}}})}};
    }
    void numbersAsTextAreRefused() {
        QFETCH(Json, reply);
        // Any std::exception satisfies the check; the rows only require that parsing stops.
        QVERIFY_THROWS_EXCEPTION(std::exception, BackendBoardImporter::parseReply(reply));
    }

    // A reply past the program's bounds fails the import with the bound.
    void refusesRepliesPastTheirBounds_data() {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("limit");
        Json many = Json::array();
        // i runs from 0 up to and including kMaxImportedTiles, one tile more than allowed. Columns
        // cycle through 0–15, so tile placement is not what trips the check.
        for (int i = 0; i <= reply_limits::kMaxImportedTiles; ++i) many.push_back(tile("a", i % 16, 0));
        // One character past the word bound. The third row uses the same text as the board name
        // and expects it to pass the name bound too.
        const std::string longText(std::size_t(reply_limits::kMaxWordLength + 1), 'x');
        // The ReplyLimit goes into the row as an int and is rebuilt with ReplyLimit(limit) when
        // compared.
        QTest::newRow("too many tiles") << Json{{"tiles", many}} << int(ReplyLimit::importedTiles);
        QTest::newRow("a long word") << Json{{"tiles", Json::array({tile(longText.c_str(), 0, 0)})}}
                                     << int(ReplyLimit::wordLength);
        QTest::newRow("a long name") << Json{{"boardName", longText}, {"tiles", Json::array({tile("a", 0, 0)})}}
                                     << int(ReplyLimit::nameLength);
    }
    void refusesRepliesPastTheirBounds() {
        QFETCH(Json, reply);
        QFETCH(int, limit);
        StandinSessions standin;
        standin.backend().ai().setImportReply(reply);
        BackendBoardImporter importer(standin.as(kEmail));
        try {
            // The base64 payload and media type are arbitrary; the failure must come from the
            // reply, not the image.
            awaitTask(importer.importBoard(QStringLiteral("AAAA"), QStringLiteral("image/png")));
            QFAIL("the import should fail");
        } catch (const BoardImportException& e) {
            // The exception names the bound it hit, and it is not transient, since retrying would
            // bring back the same reply.
            QCOMPARE(e.replyLimit(), std::optional(ReplyLimit(limit)));
            QVERIFY(!e.isTransient());
        }
    }

    void categoriesUseTheGeneralParser() {
        // "Social" maps to functionWord, which shows categories go through the shared category
        // parser rather than being matched by name.
        Json reply{{"tiles", Json::array({Json{{"wordHebrew", "a"}, {"category", "Social"}},
                                          Json{{"wordHebrew", "b"}, {"category", "folder"}},
                                          Json{{"wordHebrew", "c"}, {"category", "verb"}}})}};
        const ImportedBoard board = BackendBoardImporter::parseReply(reply);
        QCOMPARE(board.tiles[0].category, WordCategory::functionWord);
        QCOMPARE(board.tiles[1].category, WordCategory::folder);
        QCOMPARE(board.tiles[2].category, WordCategory::verb);
    }

    // Through the stand-in: the photo goes out, the board comes back; failures map as for generation.
    void importsThroughTheStandIn_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // empty: succeeds
        QTest::addColumn<bool>("transient");
        QTest::addColumn<bool>("quota");
        // The success row is the one with an empty fault. The message column is checked only when
        // non-empty, so the quota row checks just the flags.
        QTest::newRow("success") << ""
                                 << "" << false << false;
        QTest::newRow("no tiles") << "empty"
                                  << "לא זוהה לוח תקשורת בתמונה" << false << false;
        QTest::newRow("tiles not an array") << "shape"
                                            << "tiles is not an array" << false << false;
        // One failed request with status 503 maps to a transient error, as for generation.
        QTest::newRow("server failure") << "503"
                                        << "AI service unavailable" << true << false;
        // Exhausts the quota with a reset time, so quotaResetsAt must be present on the exception.
        QTest::newRow("quota") << "quota"
                               << "" << false << true;
        // Routes the import to an unreachable client; the fake is never contacted.
        QTest::newRow("offline") << "offline"
                                 << "OfflineException" << true << false;
    }
    void importsThroughTheStandIn() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, transient);
        QFETCH(bool, quota);
        StandinSessions standin;
        FakeBackendAi& ai = standin.backend().ai();
        if (fault == "empty") ai.setImportReply(Json{{"boardName", "x"}, {"tiles", Json::array()}});
        if (fault == "shape") ai.setImportReply(Json{{"tiles", "many"}});
        if (fault == "503") ai.failNextRequest(503);
        if (fault == "quota") ai.setQuotaExhausted(true, QStringLiteral("2027-03-01T00:00:00Z"));
        QNetworkAccessManager network;
        // Points the client at a local port that nothing listens on. The token is set so the
        // request is actually sent and fails at the network, which yields the offline error.
        TovakaApiClient unreachable(&network, QStringLiteral("http://127.0.0.1:1"));
        unreachable.tokenStore().accessToken = QStringLiteral("token");
        BackendBoardImporter importer(fault == "offline" ? unreachable : standin.as(kEmail));
        try {
            const ImportedBoard board =
                awaitTask(importer.importBoard(QStringLiteral("AAAA"), QStringLiteral("image/png")));
            // A faulted row that still returns a board fails here.
            QVERIFY2(fault.isEmpty(), "the import should fail");
            // Only the first 20 characters are compared: the name from the fake's default reply,
            // its 3 × 2 grid and the start of the first tile.
            QCOMPARE(describe(board).left(20), QStringLiteral("ארוחת צהריים 3x2: לח"));
            // The last request body the fake recorded must hold the image and media type exactly
            // as passed in.
            QCOMPARE(ai.importRequests().back(), (Json{{"imageBase64", "AAAA"}, {"imageMediaType", "image/png"}}));
        } catch (const BoardImportException& e) {
            // If the success row throws, the test fails here and prints the exception's message.
            QVERIFY2(!fault.isEmpty(), qPrintable(e.message()));
            if (!message.isEmpty()) QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QCOMPARE(e.isTransient(), transient);
            QCOMPARE(e.isQuotaExhausted(), quota);
            // A reset time is expected exactly when the quota is exhausted.
            QCOMPARE(e.quotaResetsAt().has_value(), quota);
        }
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestBackendBoardImporter)
#include "test_backend_board_importer.moc"
