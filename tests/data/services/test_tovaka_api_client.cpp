/*
 * Drives TovakaApiClient against a local FakeHttpServer and fixes how it turns calls into HTTP
 * requests and replies into values or exceptions. A table of operations pins each call's method,
 * target with query and percent-encoding, JSON body and bearer header. Other tests cover reply
 * decoding, the rule for error messages, login's form request, and refreshing on 401 for the four
 * transfer kinds: JSON, upload, download and NDJSON stream. Further tests cover time limits and
 * refused connections as OfflineException, and the stream's line splitting, line length bound,
 * event-loop yielding and cancellation. Helpers such as thrownBy, RefreshProbe, HeldRefresh and
 * watchTransfer run a coroutine to its end and record which exception it ended with, or how a
 * refresh was run.
 */
#include <QCoro/QCoroTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "core/utils/async_latch.h"
#include "data/services/api_exception.h"
#include "data/services/reply_limits.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

using namespace tovaka;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using test::awaitTask;

namespace {

// Every limit is 150 ms, so tests against a silent server or a stalled body end quickly; it is
// passed as the client's third constructor argument.
const ApiClientLimits kQuickLimits{.request = 150ms, .login = 150ms, .longRequest = 150ms, .streamIdle = 150ms};

Json bodyOf(const FakeHttpRequest& request) {
    // An empty body parses to JSON null, which matches the nullptr that operation cases use for
    // "no body".
    return request.body.isEmpty() ? Json() : Json::parse(request.body.toStdString());
}

// Comparing dumped text instead of Json values also checks key order, because ordered_json keeps
// keys in insertion order.
QString dumped(const Json& json) { return QString::fromStdString(json.dump()); }

// The exception of type E that the task ends with; nothing when it ends otherwise.
template <typename E, typename T>
std::optional<E> thrownBy(QCoro::Task<T>&& task) {
    // A task that finishes normally yields nullopt, and so does a std::exception of another type,
    // which is logged so a failing QVERIFY shows its message. A thrown value that is not a
    // std::exception is not caught here.
    try {
        awaitTask(std::move(task));
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        qWarning("Unexpected exception: %s", e.what());
    }
    return std::nullopt;
}

// Reads a stream to its end, noting for each line how often the ticker had fired by then.
QCoro::Task<std::vector<int>> ticksAtEachLine(NdjsonStream& stream, const int& ticks) {
    std::vector<int> seen;
    while (true) {
        QCoro::Task<std::optional<QString>> reading = stream.next();
        const std::optional<QString> line = co_await reading;
        if (!line) break;
        // ticks is held by reference, so this records the ticker's count at the moment each line
        // is handed out.
        seen.push_back(ticks);
    }
    co_return seen;
}

// Binds an ephemeral localhost port, notes it and closes the listener, so a connection to that
// port is normally refused.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString jsonText(const std::optional<Json>& value) {
    // Gives "absent" for a missing value, so data rows can state an optional detail as plain text.
    return value ? QString::fromStdString(value->dump()) : QStringLiteral("absent");
}

// A refresh function for tests: counts its runs and gives `newToken` to the client when it succeeds.
struct RefreshProbe {
    TovakaApiClient* client = nullptr;
    bool succeed = true;
    QString newToken = QStringLiteral("new-token");
    int runs = 0;
};

// Writes the new token straight into the client's token store, which is where the repeated request
// takes its bearer from. With succeed false the store keeps the old token.
QCoro::Task<bool> runProbe(RefreshProbe* probe) {
    ++probe->runs;
    if (probe->succeed) {
        probe->client->tokenStore().accessToken = probe->newToken;
    }
    co_return probe->succeed;
}

// Leaves the token store alone and sleeps 20 ms, so a second tryRefresh arrives while this one is
// still running.
QCoro::Task<bool> slowProbe(RefreshProbe* probe) {
    ++probe->runs;
    co_await QCoro::sleepFor(20ms);
    co_return true;
}

// A refresh on the wire: it starts, then waits until the test lets the backend answer.
struct HeldRefresh {
    // open() releases runHeld's wait; until then the refresh stays on the wire.
    AsyncLatch answered;
    bool started = false;
};

// Owned through a shared_ptr so the latch outlives the client that started the refresh. started is
// set before the wait, so the test can see that the refresh began.
QCoro::Task<bool> runHeld(std::shared_ptr<HeldRefresh> held) {
    held->started = true;
    auto waiting = held->answered.wait();
    co_await waiting;
    co_return true;
}

// Accepts only an exact "Bearer <token>" header: for token "new-token", "Bearer old-token" gets
// the 401 reply instead of ok.
FakeHttpResponse unauthorizedUnless(const FakeHttpRequest& request, const QByteArray& token, FakeHttpResponse ok) {
    if (request.header("Authorization") == "Bearer " + token) {
        return ok;
    }
    return FakeHttpResponse::json(401, R"({"detail":"Could not validate credentials"})");
}

// One client operation and the request it must send.
struct OperationCase {
    const char* name;
    std::function<QCoro::Task<void>(TovakaApiClient&)> call;
    // The target includes the query string and the percent-encoding the server must receive.
    QByteArray method;
    QString target;
    Json body;  // null: none
    // Whether an Authorization header must be present; cases marked false must send none even
    // though a token is stored.
    bool bearer;
    // An empty reply makes the fallback answer 204 with no body; otherwise it answers 200 with
    // this JSON.
    QByteArray reply;
};

std::vector<OperationCase> operationCases() {
    // Across the table, emails are trimmed and lower-cased while passwords are sent as given. Path
    // ids are percent-encoded, so "b/1 ?#&" becomes "b%2F1%20%3F%23%26", and the "+" in a version
    // becomes %2B.
    return {
        {"me", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.me(); }, "GET", "/api/users/me", nullptr, true,
         "{}"},
        {"refreshToken", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.refreshToken(); }, "POST",
         "/api/auth/refresh?remember_me=true", nullptr, true, R"({"access_token":"t2"})"},
        {"registerAccount",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.registerAccount(" Ann@Example.COM ", "pw 1"); },
         "POST", "/api/auth/register", Json{{"email", "ann@example.com"}, {"password", "pw 1"}}, false, ""},
        {"forgotPassword", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.forgotPassword("ANN@x.org"); },
         "POST", "/api/auth/forgot-password", Json{{"email", "ann@x.org"}}, false, "{}"},
        {"issueExchangeToken", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.issueExchangeToken(); }, "POST",
         "/api/auth/exchange", nullptr, true, R"({"exchange_token":"x"})"},
        {"deleteMyAccount",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.deleteMyAccount("ann@x.org", "pw"); }, "DELETE",
         "/api/users/me", Json{{"email", "ann@x.org"}, {"password", "pw"}}, true, ""},
        {"fetchAppConfig", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchAppConfig(); }, "GET",
         "/api/app-config", nullptr, false, "{}"},
        {"getBroadcast", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.getBroadcast(); }, "GET",
         "/api/broadcast/current", nullptr, false, "{}"},
        {"checkAppVersion",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.checkAppVersion("windows", "1.4.0+52"); }, "GET",
         "/api/version/check?platform=windows&version=1.4.0%2B52", nullptr, false, R"({"status":"ok"})"},
        {"fetchSyncManifest", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchSyncManifest(); }, "GET",
         "/api/sync/boards", nullptr, true, "[]"},
        {"fetchSyncBoard", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchSyncBoard("b/1 ?#&"); }, "GET",
         "/api/sync/boards/b%2F1%20%3F%23%26", nullptr, true, "{}"},
        {"pushSyncBoards",
         [](TovakaApiClient& c) -> QCoro::Task<void> {
             Json items = Json::array({Json{{"id", "b1"}}});
             co_await c.pushSyncBoards(std::move(items));
         },
         "POST", "/api/sync/boards", Json::array({Json{{"id", "b1"}}}), true, R"([{"id":"b1"}])"},
        {"fetchBuiltinManifest", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchBuiltinManifest("he"); },
         "GET", "/api/sync/builtin-boards?language=he", nullptr, true, "[]"},
        {"fetchBuiltinBoard", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchBuiltinBoard("core"); },
         "GET", "/api/sync/builtin-boards/core", nullptr, true, "{}"},
        {"listControllers", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.listControllers(); }, "GET",
         "/api/remote-control/controllers", nullptr, true, "[]"},
        {"addController", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.addController(" Bob@X.org"); },
         "POST", "/api/remote-control/controllers", Json{{"email", "bob@x.org"}}, true, "{}"},
        {"removeController", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.removeController("c 1"); },
         "DELETE", "/api/remote-control/controllers/c%201", nullptr, true, ""},
        {"listPatients", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.listPatients(); }, "GET",
         "/api/remote-control/patients", nullptr, true, "[]"},
        {"fetchPatientManifest",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchPatientManifest("p/1?x"); }, "GET",
         "/api/remote-control/patients/p%2F1%3Fx/boards", nullptr, true, "[]"},
        {"fetchPatientBoard",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchPatientBoard("p 1", "b/2"); }, "GET",
         "/api/remote-control/patients/p%201/boards/b%2F2", nullptr, true, "{}"},
        {"pushPatientBoards",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.pushPatientBoards("p1", Json::array()); }, "POST",
         "/api/remote-control/patients/p1/boards", Json::array(), true, "[]"},
        {"copyBoardsToPatient",
         [](TovakaApiClient& c) -> QCoro::Task<void> {
             const QStringList ids{"a", "b"};
             co_await c.copyBoardsToPatient("p1", ids);
         },
         "POST", "/api/remote-control/patients/p1/boards/copy", Json{{"source_board_ids", {"a", "b"}}}, true, "[]"},
        {"fetchPacks", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.fetchPacks(); }, "GET", "/api/packs",
         nullptr, false, R"({"packs":[]})"},
        {"searchImages",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.searchImages("cat", "photo", 2, "he"); }, "POST",
         "/api/images/search", Json{{"q", "cat"}, {"image_type", "photo"}, {"page", 2}, {"source_language", "he"}},
         true, "{}"},
        {"saveWebImage", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.saveWebImage("77"); }, "POST",
         "/api/images/save", Json{{"id", "77"}}, true, R"({"ref":"pixabay://77"})"},
        {"translate",
         [](TovakaApiClient& c) -> QCoro::Task<void> {
             const QStringList items{"מים", "לחם"};
             co_await c.translate(items, "he", "en");
         },
         "POST", "/api/translate",
         Json{{"items", {"מים", "לחם"}}, {"source_language", "he"}, {"target_language", "en"}}, true, "{}"},
        {"reportBug without description",
         [](TovakaApiClient& c) -> QCoro::Task<void> {
             Json info{{"os", "linux"}};
             // A nullopt description leaves the "description" key out of the body, while the
             // nullopt nikud further down is sent as an explicit null.
             co_await c.reportBug("crash", std::nullopt, std::move(info));
         },
         "POST", "/api/bug-reports/", Json{{"bug_type", "crash"}, {"info", {{"os", "linux"}}}}, true, ""},
        {"reportBug with description",
         [](TovakaApiClient& c) -> QCoro::Task<void> {
             co_await c.reportBug("ui", QStringLiteral("it broke"), Json::object());
         },
         "POST", "/api/bug-reports/", Json{{"bug_type", "ui"}, {"description", "it broke"}, {"info", Json::object()}},
         true, ""},
        {"adminSetWordNikud clears",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.adminSetWordNikud("שלום", "noun", std::nullopt); },
         "PUT", "/api/admin/word-overrides/nikud",
         Json{{"word_hebrew", "שלום"}, {"word_category", "noun"}, {"nikud", nullptr}}, true, ""},
        {"importBoard", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.importBoard("AAAA", "image/png"); },
         "POST", "/api/ai/boards/import", Json{{"imageBase64", "AAAA"}, {"imageMediaType", "image/png"}}, true, "{}"},
        {"adminListUsers with blank search",
         [](TovakaApiClient& c) -> QCoro::Task<void> {
             // A search of only spaces leaves out the q parameter; page_size is 40 in both admin
             // list cases.
             co_await c.adminListUsers("   ", "created_at", "desc", 3, false);
         },
         "GET", "/api/admin/users?sort=created_at&order=desc&page=3&page_size=40&include_internal=false", nullptr, true,
         "{}"},
        {"adminListUsers with search",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.adminListUsers(" a+b c ", "email", "asc", 1, true); },
         "GET", "/api/admin/users?q=a%2Bb%20c&sort=email&order=asc&page=1&page_size=40&include_internal=true", nullptr,
         true, "{}"},
        {"adminFetchUserBoards", [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.adminFetchUserBoards("u1"); },
         "GET", "/api/admin/users/u1/boards", nullptr, true, "[]"},
        {"adminFetchUserBoard",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.adminFetchUserBoard("u1", "b1"); }, "GET",
         "/api/admin/users/u1/boards/b1", nullptr, true, "{}"},
        {"adminFetchUserCollectionFull",
         [](TovakaApiClient& c) -> QCoro::Task<void> { co_await c.adminFetchUserCollectionFull("u1"); }, "GET",
         "/api/admin/users/u1/collection/full", nullptr, true, "[]"},
        {"adminCopyBoardsToSelf",
         [](TovakaApiClient& c) -> QCoro::Task<void> {
             const QStringList ids{"a"};
             co_await c.adminCopyBoardsToSelf(ids);
         },
         "POST", "/api/admin/boards/copy-to-self", Json{{"source_board_ids", {"a"}}}, true, "[]"},
    };
}

// The four ways of sending: JSON call, multipart upload, media download, streamed lines.
enum class Transfer { Json, Upload, Download, Stream };

QCoro::Task<void> transfer(TovakaApiClient* client, Transfer kind) {
    // Each kind calls one client entry point. The stream is read until next() returns nullopt, so
    // an error anywhere in the body ends the task.
    switch (kind) {
        case Transfer::Json:
            co_await client->me();
            break;
        case Transfer::Upload:
            co_await client->uploadMedia("bytes", "image/png", "m1", std::nullopt);
            break;
        case Transfer::Download:
            co_await client->downloadMedia("m1");
            break;
        case Transfer::Stream: {
            // The path is given without "/api"; the server sees "/api/ai/boards/edit", as pathOf
            // shows.
            NdjsonStream stream = client->postNdjsonStream("/ai/boards/edit", Json::object());
            while (co_await stream.next()) {
            }
            break;
        }
    }
}

// The server-side path without its query, compared with request.path() in the refresh tests.
QString pathOf(Transfer kind) {
    switch (kind) {
        case Transfer::Json:
            return QStringLiteral("/api/users/me");
        case Transfer::Upload:
            return QStringLiteral("/api/sync/media");
        case Transfer::Download:
            return QStringLiteral("/api/sync/media/m1");
        case Transfer::Stream:
            return QStringLiteral("/api/ai/boards/edit");
    }
    // Reached only for a value outside the enum's four kinds.
    return {};
}

// A download reply needs a non-JSON content type and a stream reply needs one NDJSON line
// ("{}\n"); the other kinds take a JSON object.
FakeHttpResponse successFor(Transfer kind) {
    switch (kind) {
        case Transfer::Download:
            return FakeHttpResponse{200, {{"Content-Type", "image/png"}}, "png"};
        case Transfer::Stream:
            return FakeHttpResponse{200, {{"Content-Type", "application/x-ndjson"}}, "{}\n"};
        default:
            return FakeHttpResponse::json(200, "{}");
    }
}

}  // namespace

// Registers Transfer so QTest can use it as a data column; the macro must sit at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Transfer)

namespace {

// How a transfer ended: done, and with which exception if any.
struct TransferEnd {
    // Set last, after either catch, so QTRY_VERIFY on it waits until the transfer has ended in any
    // way.
    bool done = false;
    bool offline = false;
    // Holds the text of any std::exception that was not OfflineException; it is shown if the end
    // was not offline.
    QString other;
};

// Records the outcome in end instead of throwing, so the test can keep running the event loop and
// destroy the client while the transfer is suspended.
QCoro::Task<void> watchTransfer(TovakaApiClient* client, Transfer kind, std::shared_ptr<TransferEnd> end) {
    try {
        auto running = transfer(client, kind);
        co_await running;
    } catch (const OfflineException&) {
        end->offline = true;
    } catch (const std::exception& e) {
        end->other = QString::fromUtf8(e.what());
    }
    end->done = true;
}

}  // namespace

class TestTovakaApiClient : public QObject {
    Q_OBJECT

private slots:
    void operationsSendTheirRequests_data() {
        QTest::addColumn<int>("index");
        const auto cases = operationCases();
        for (size_t i = 0; i < cases.size(); ++i) {
            // A row carries only an index into operationCases(), which the test function builds
            // again.
            QTest::newRow(cases[i].name) << int(i);
        }
    }

    void operationsSendTheirRequests() {
        QFETCH(int, index);
        // The server's fallback lambda captures c by reference, and c lives until the end of the
        // test.
        const OperationCase c = operationCases()[size_t(index)];
        FakeHttpServer server;
        server.setFallback([&](const FakeHttpRequest&) {
            return c.reply.isEmpty() ? FakeHttpResponse{204, {}, {}} : FakeHttpResponse::json(200, c.reply);
        });
        QNetworkAccessManager network;
        // Only this test gives the base URL a trailing "/"; its targets still start with a single
        // "/api/", like those of the tests with no slash.
        TovakaApiClient client(&network, server.baseUrl().toString() + "/");
        client.tokenStore().accessToken = QStringLiteral("tok-1");

        awaitTask(c.call(client));

        QCOMPARE(server.requestCount(), 1);
        const FakeHttpRequest request = server.requests().first();
        QCOMPARE(request.method, c.method);
        QCOMPARE(request.target, c.target);
        QCOMPARE(dumped(bodyOf(request)), dumped(c.body));
        // Every operation in the table, bodyless GETs included, sends Content-Type
        // application/json.
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), c.bearer ? QByteArray("Bearer tok-1") : QByteArray());
    }

    // No token is stored and no refresh function is set, so the 401 surfaces directly as
    // ApiException.
    void bearerCallWhileSignedOutSendsNoAuthorization() {
        FakeHttpServer server;
        server.route("GET", "/api/users/me", [](const FakeHttpRequest& r) {
            return unauthorizedUnless(r, "x", FakeHttpResponse::json(200, "{}"));
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        const auto error = thrownBy<ApiException>(client.me());

        QVERIFY(error);
        QCOMPARE(error->statusCode(), 401);
        QCOMPARE(server.requests().first().header("Authorization"), QByteArray());
    }

    void unusableIdsSendNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }

    void unusableIdsSendNothing() {
        QFETCH(QString, id);
        FakeHttpServer server;
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        // "", "." and ".." would not stay a plain path segment. Both calls throw invalid_argument
        // before any request, so the server counts none.
        QVERIFY(thrownBy<std::invalid_argument>(client.fetchSyncBoard(id)));
        QVERIFY(thrownBy<std::invalid_argument>(client.downloadMedia(id)));
        QCOMPARE(server.requestCount(), 0);
    }

    void repliesAreDecoded_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The rows show how send() decodes a reply: an empty body becomes null, text that is not
        // JSON becomes a JSON string, and JSON keeps its key order and writes 2.0 as a real, not
        // 2.
        QTest::newRow("empty body is null") << QByteArray() << "null";
        QTest::newRow("text that is not JSON") << QByteArray("plain words") << R"("plain words")";
        QTest::newRow("JSON keeps key order and reals") << QByteArray(R"({"b":2.0,"a":1})") << R"({"b":2.0,"a":1})";
    }

    void repliesAreDecoded() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeHttpServer server;
        server.route("GET", "/api/anything", [&](const FakeHttpRequest&) { return FakeHttpResponse::text(200, body); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        // send() takes the path without "/api" and an empty body.
        const Json reply = awaitTask(client.send(HttpMethod::Get, "/anything", {}));

        QCOMPARE(dumped(reply), expected);
    }

    void repliesOfAnotherShapeFailAsFormatErrors() {
        FakeHttpServer server;
        server.route("GET", "/api/users/me", [](const FakeHttpRequest&) { return FakeHttpResponse::json(200, "[]"); });
        server.route("GET", "/api/sync/boards",
                     [](const FakeHttpRequest&) { return FakeHttpResponse::json(200, R"([{"id":"a"},3])"); });
        server.route("GET", "/api/packs", [](const FakeHttpRequest&) { return FakeHttpResponse::text(200, "nope"); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        // The typed calls check the reply's shape: me() wants an object, the manifest an array of
        // objects (the 3 breaks it), and fetchPacks() a JSON reply ("nope" is not JSON).
        QVERIFY(thrownBy<ReplyFormatException>(client.me()));
        QVERIFY(thrownBy<ReplyFormatException>(client.fetchSyncManifest()));
        QVERIFY(thrownBy<ReplyFormatException>(client.fetchPacks()));
    }

    void errorRepliesFollowTheMessageRule_data() {
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");

        const QByteArray text = R"({"detail":"Email already registered"})";
        const QByteArray code = R"({"detail":{"code":"image_search_rate_limited","retry_after":12.7}})";
        const QByteArray msgObject = R"({"detail":{"msg":"prompt too long"}})";
        const QByteArray list = R"({"detail":[{"loc":["body","prompt"],"msg":"field required"}]})";
        const QByteArray numericCode = R"({"detail":{"code":5}})";

        for (const bool streamed : {false, true}) {
            const char* rule = streamed ? "streamed: " : "json: ";
            // Puts "json: " or "streamed: " before the row name and supplies the streamed column
            // first, so the values that follow line up with the columns.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString(rule) + name)) << streamed;
            };
            // A string detail becomes the message on both paths, and the detail column keeps the
            // JSON value, not the whole body.
            row("detail text") << 400 << text << "Email already registered"
                               << R"("Email already registered")";
            // A detail object with a text code uses that code as the message.
            row("detail code") << 429 << code << "image_search_rate_limited"
                               << R"({"code":"image_search_rate_limited","retry_after":12.7})";
            // The msg of a detail object becomes the message only on the streamed path; a plain
            // call falls back to the HTTP reason phrase.
            row("detail object with msg") << 422 << msgObject << (streamed ? "prompt too long" : "Unprocessable Entity")
                                          << R"({"msg":"prompt too long"})";
            row("detail list") << 422 << list << (streamed ? "field required" : "Unprocessable Entity")
                               << R"([{"loc":["body","prompt"],"msg":"field required"}])";
            // A code that is not text is not used, so the message falls back to the reason phrase
            // while the detail is still kept.
            row("code that is not text") << 409 << numericCode << "Conflict"
                                         << R"({"code":5})";
            // A body that is not JSON, an empty body, an object without detail and a null detail
            // all give the reason phrase and no detail.
            row("body that is not JSON") << 500 << QByteArray("<html>oops</html>") << "Internal Server Error"
                                         << "absent";
            row("empty body") << 503 << QByteArray() << "Service Unavailable"
                              << "absent";
            row("object without detail") << 404 << QByteArray(R"({"error":"x"})") << "Not Found"
                                         << "absent";
            row("null detail") << 400 << QByteArray(R"({"detail":null})") << "Bad Request"
                               << "absent";
        }
    }

    void errorRepliesFollowTheMessageRule() {
        QFETCH(bool, streamed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        FakeHttpServer server;
        // The fallback answers every path, so the same server serves the stream path and
        // /api/users/me.
        server.setFallback([&](const FakeHttpRequest&) { return FakeHttpResponse::text(status, body); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        std::optional<ApiException> error;
        if (streamed) {
            NdjsonStream stream = client.postNdjsonStream("/ai/boards/generate-set", Json::object());
            // A stream's error reply surfaces on its first next(), since nothing is sent before
            // the first read.
            error = thrownBy<ApiException>(stream.next());
        } else {
            error = thrownBy<ApiException>(client.me());
        }

        QVERIFY(error);
        QCOMPARE(error->statusCode(), status);
        QCOMPARE(error->message(), std::optional<QString>(message));
        QCOMPARE(jsonText(error->detail()), detail);
        // For example "ApiException(429): image_search_rate_limited".
        QCOMPARE(error->toString(), QStringLiteral("ApiException(%1): %2").arg(status).arg(message));
    }

    // A reply nested tens of thousands of levels deep once overflowed the stack while its value or error detail
    // was copied; it is refused while it is read, whatever the status.
    void deeplyNestedRepliesAreRefused_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("inDetail");
        QTest::newRow("reply") << 0 << 200 << false;
        QTest::newRow("error detail") << 0 << 500 << true;
        QTest::newRow("login reply") << 1 << 200 << false;
        QTest::newRow("login error detail") << 1 << 401 << true;
        QTest::newRow("upload reply") << 2 << 200 << false;
        QTest::newRow("upload error detail") << 2 << 500 << true;
        QTest::newRow("streamed error detail") << 3 << 422 << true;
    }

    void deeplyNestedRepliesAreRefused() {
        QFETCH(int, call);
        QFETCH(int, status);
        QFETCH(bool, inDetail);
        // 58000 opening brackets and then 58000 closing ones make a well-formed array nested 58000
        // levels deep.
        const QByteArray deep = QByteArray(58000, '[') + QByteArray(58000, ']');
        // With inDetail the deep array sits under "detail", so the error path reads it, not the
        // value path.
        const QByteArray body = inDetail ? "{\"detail\":" + deep + "}" : deep;
        FakeHttpServer server;
        server.setFallback([&](const FakeHttpRequest&) { return FakeHttpResponse::text(status, body); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        std::optional<ReplyFormatException> error;
        // The call column picks send(), login(), uploadMedia() or a stream's first next(), in that
        // order from 0.
        switch (call) {
            case 0:
                error = thrownBy<ReplyFormatException>(client.send(HttpMethod::Get, "/anything", {}));
                break;
            case 1:
                error = thrownBy<ReplyFormatException>(client.login("a@b.c", "pw"));
                break;
            case 2:
                error = thrownBy<ReplyFormatException>(client.uploadMedia("bytes", "image/png", "m1", std::nullopt));
                break;
            default: {
                NdjsonStream stream = client.postNdjsonStream("/ai/boards/edit", Json::object());
                error = thrownBy<ReplyFormatException>(stream.next());
            }
        }

        QVERIFY(error);
        QVERIFY2(error->message().contains(QStringLiteral("nested")), qPrintable(error->message()));
        // Even login's 200 row stores no token once its reply has been refused.
        QCOMPARE(client.tokenStore().accessToken, std::nullopt);
    }

    void loginSendsTheFormAndStoresTheToken() {
        FakeHttpServer server;
        server.route("POST", "/api/auth/login", [](const FakeHttpRequest&) {
            return FakeHttpResponse::json(200, R"({"access_token":"jwt-1","token_type":"bearer"})");
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        client.tokenStore().accessToken = QStringLiteral("old");

        // The email is trimmed and lower-cased with "@" sent as %40. In the password, the space
        // becomes %20, "+" becomes %2B, "&" %26 and "=" %3D, as the expected body shows.
        const QString token = awaitTask(client.login(" Ann@Example.org ", "p w+&="));

        QCOMPARE(token, QStringLiteral("jwt-1"));
        QCOMPARE(client.tokenStore().accessToken, std::optional<QString>("jwt-1"));
        const FakeHttpRequest request = server.requests().first();
        QCOMPARE(request.target, QStringLiteral("/api/auth/login?remember_me=true"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, QByteArray("username=ann%40example.org&password=p%20w%2B%26%3D"));
        // Login sends no bearer even though "old" was stored, and the returned token replaces it.
        QCOMPARE(request.header("Authorization"), QByteArray());
    }

    void loginFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        // Only a string detail becomes the message; otherwise it is "Login failed". Unlike other
        // calls, detail holds the whole reply body, or its text as a JSON string when it is not
        // JSON.
        QTest::newRow("backend message") << 401 << QByteArray(R"({"detail":"Incorrect email or password"})")
                                         << "Incorrect email or password"
                                         << R"({"detail":"Incorrect email or password"})";
        QTest::newRow("detail that is not text") << 422 << QByteArray(R"({"detail":[{"msg":"x"}]})") << "Login failed"
                                                 << R"({"detail":[{"msg":"x"}]})";
        QTest::newRow("not JSON") << 502 << QByteArray("bad gateway") << "Login failed"
                                  << R"("bad gateway")";
        // A 200 with a missing or empty access_token also fails, with status 200.
        QTest::newRow("success without token") << 200 << QByteArray(R"({"token_type":"bearer"})") << "Login failed"
                                               << R"({"token_type":"bearer"})";
        QTest::newRow("success with empty token") << 200 << QByteArray(R"({"access_token":""})") << "Login failed"
                                                  << R"({"access_token":""})";
    }

    void loginFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        FakeHttpServer server;
        server.route("POST", "/api/auth/login",
                     [&](const FakeHttpRequest&) { return FakeHttpResponse::text(status, body); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        const auto error = thrownBy<ApiException>(client.login("a@b.c", "pw"));

        QVERIFY(error);
        QCOMPARE(error->statusCode(), status);
        QCOMPARE(error->message(), std::optional<QString>(message));
        QCOMPARE(jsonText(error->detail()), detail);
        QCOMPARE(client.tokenStore().accessToken, std::nullopt);
    }

    void unauthorizedRefreshesOnceAndRepeatsWithTheNewToken_data() {
        QTest::addColumn<Transfer>("kind");
        QTest::newRow("json") << Transfer::Json;
        QTest::newRow("upload") << Transfer::Upload;
        QTest::newRow("download") << Transfer::Download;
        QTest::newRow("stream") << Transfer::Stream;
    }

    void unauthorizedRefreshesOnceAndRepeatsWithTheNewToken() {
        QFETCH(Transfer, kind);
        FakeHttpServer server;
        server.setFallback(
            [&](const FakeHttpRequest& r) { return unauthorizedUnless(r, "new-token", successFor(kind)); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        client.tokenStore().accessToken = QStringLiteral("old-token");
        // Aggregate initialisation sets the client. succeed defaults to true and newToken to
        // "new-token", the one token the server accepts.
        RefreshProbe probe{&client};
        client.setRefreshFunction([&probe] { return runProbe(&probe); });

        // The first request carries old-token and gets 401. The probe then stores new-token, and
        // the same request goes once more.
        awaitTask(transfer(&client, kind));

        QCOMPARE(probe.runs, 1);
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.requests()[0].path(), pathOf(kind));
        QCOMPARE(server.requests()[0].header("Authorization"), QByteArray("Bearer old-token"));
        QCOMPARE(server.requests()[1].path(), pathOf(kind));
        QCOMPARE(server.requests()[1].header("Authorization"), QByteArray("Bearer new-token"));
        if (kind == Transfer::Upload) {
            QVERIFY(server.requests()[1].body.contains("bytes"));  // the whole form went again
        }
    }

    // Names are built from pathOf, so every row name is distinct.
    void unauthorizedAfterTheRepeatOrAFailedRefreshIsRaised_data() {
        QTest::addColumn<Transfer>("kind");
        QTest::addColumn<bool>("refreshSucceeds");
        for (const Transfer kind : {Transfer::Json, Transfer::Upload, Transfer::Download, Transfer::Stream}) {
            const QString name = pathOf(kind);
            QTest::newRow(qPrintable(name + " repeat refused")) << kind << true;
            QTest::newRow(qPrintable(name + " refresh failed")) << kind << false;
        }
    }

    void unauthorizedAfterTheRepeatOrAFailedRefreshIsRaised() {
        QFETCH(Transfer, kind);
        QFETCH(bool, refreshSucceeds);
        FakeHttpServer server;
        // No request ever carries "never", so every answer is 401 and the empty ok response is
        // never returned.
        server.setFallback([](const FakeHttpRequest& r) { return unauthorizedUnless(r, "never", {}); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        client.tokenStore().accessToken = QStringLiteral("old-token");
        RefreshProbe probe{&client, refreshSucceeds};
        client.setRefreshFunction([&probe] { return runProbe(&probe); });

        const auto error = thrownBy<ApiException>(transfer(&client, kind));

        QVERIFY(error);
        QCOMPARE(error->statusCode(), 401);
        QCOMPARE(probe.runs, 1);
        // A successful refresh earns one repeat, whose 401 is then raised; a failed refresh raises
        // the first 401 with no repeat. The refresh runs once either way.
        QCOMPARE(server.requestCount(), refreshSucceeds ? 2 : 1);
    }

    void callsWithoutBearerAndTheRefreshCallAreNeverRefreshed() {
        FakeHttpServer server;
        server.setFallback([](const FakeHttpRequest& r) { return unauthorizedUnless(r, "never", {}); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        client.tokenStore().accessToken = QStringLiteral("old-token");
        RefreshProbe probe{&client};
        client.setRefreshFunction([&probe] { return runProbe(&probe); });

        // A call without bearer, the refresh call itself and login each get one 401 and start no
        // refresh, so there are 3 requests and 0 runs.
        QVERIFY(thrownBy<ApiException>(client.fetchAppConfig()));
        QVERIFY(thrownBy<ApiException>(client.refreshToken()));
        QVERIFY(thrownBy<ApiException>(client.login("a@b.c", "pw")));

        QCOMPARE(probe.runs, 0);
        QCOMPARE(server.requestCount(), 3);
    }

    void aRefreshThatIsRunningIsNotStartedAgain() {
        QNetworkAccessManager network;
        // Port 1 is never contacted: tryRefresh only runs the refresh function.
        TovakaApiClient client(&network, QStringLiteral("http://127.0.0.1:1"));
        RefreshProbe probe{&client};
        client.setRefreshFunction([&probe] { return slowProbe(&probe); });

        // The task starts at once, so the client already reports a refresh in progress before it
        // is awaited.
        QCoro::Task<bool> first = client.tryRefresh();
        QVERIFY(client.isRefreshing());
        QCOMPARE(awaitTask(client.tryRefresh()), false);  // answers at once instead of waiting
        // The second call did not start the refresh function again.
        QCOMPARE(probe.runs, 1);
        QCOMPARE(awaitTask(std::move(first)), true);
        QVERIFY(!client.isRefreshing());
        QCOMPARE(awaitTask(client.tryRefresh()), true);  // free again afterwards
        QCOMPARE(probe.runs, 2);
    }

    // Signing out, a change of account or closing the program drops the client while a refresh is on the wire:
    // the call ends as offline, and nothing touches the client once the refresh answers.
    void aClientDroppedDuringARefreshIsNotTouched_data() { unauthorizedRefreshesOnceAndRepeatsWithTheNewToken_data(); }
    // The first request gets 401 and starts a refresh that blocks on the latch. The client is then
    // destroyed and the latch opened. The transfer must end as OfflineException without a second
    // request.
    void aClientDroppedDuringARefreshIsNotTouched() {
        QFETCH(Transfer, kind);
        FakeHttpServer server;
        server.setFallback(
            [&](const FakeHttpRequest& r) { return unauthorizedUnless(r, "new-token", successFor(kind)); });
        QNetworkAccessManager network;
        auto client = std::make_unique<TovakaApiClient>(&network, server.baseUrl().toString());
        client->tokenStore().accessToken = QStringLiteral("old-token");
        auto held = std::make_shared<HeldRefresh>();
        client->setRefreshFunction([held] { return runHeld(held); });
        auto end = std::make_shared<TransferEnd>();
        QCoro::Task<void> watching = watchTransfer(client.get(), kind, end);
        // Runs the event loop until the refresh has started, that is, until the first 401 has come
        // back.
        QTRY_VERIFY(held->started);

        client.reset();
        // The latch opens only after the client is gone, so the refresh answers after its client
        // has been destroyed.
        held->answered.open();

        QTRY_VERIFY(end->done);
        QVERIFY2(end->offline, qPrintable(end->other));
        QCOMPARE(server.requestCount(), 1);  // nothing went again
    }

    void refusedConnectionIsOffline_data() { unauthorizedRefreshesOnceAndRepeatsWithTheNewToken_data(); }

    void refusedConnectionIsOffline() {
        QFETCH(Transfer, kind);
        QNetworkAccessManager network;
        TovakaApiClient client(&network, QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));

        // Every transfer kind reports a refused connection as OfflineException, not as
        // ApiException.
        const auto error = thrownBy<OfflineException>(transfer(&client, kind));

        QVERIFY(error);
        QVERIFY(error->toString().startsWith("OfflineException: "));
    }

    void timeLimitIsOffline_data() {
        QTest::addColumn<Transfer>("kind");
        QTest::addColumn<bool>("login");
        QTest::newRow("json") << Transfer::Json << false;
        QTest::newRow("login") << Transfer::Json << true;
        QTest::newRow("upload") << Transfer::Upload << false;
        QTest::newRow("download") << Transfer::Download << false;
        QTest::newRow("stream") << Transfer::Stream << false;
    }

    void timeLimitIsOffline() {
        QFETCH(Transfer, kind);
        QFETCH(bool, login);
        QTcpServer silent;  // accepts connections and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QNetworkAccessManager network;
        // The listener accepts connections but never answers, so only the 150 ms limits can end
        // the call.
        TovakaApiClient client(&network, QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), kQuickLimits);

        // The login row uses login() instead of transfer, so the limit for login is covered too.
        const auto error = login ? thrownBy<OfflineException>(client.login("a@b.c", "pw"))
                                 : thrownBy<OfflineException>(transfer(&client, kind));

        QVERIFY(error);
    }

    void aBodyThatNeverEndsIsOffline() {
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("GET", "/api/users/me",
                     [&](const FakeHttpRequest&) { return FakeHttpResponse::streamed(200, "application/json", body); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString(), kQuickLimits);
        // The headers and half a JSON object go out and the body never finishes; the call must
        // still end as offline within the quick limits.
        body->write("{\"id\":");

        QVERIFY(thrownBy<OfflineException>(client.me()));
    }

    void uploadSendsAMultipartForm() {
        FakeHttpServer server;
        server.route("POST", "/api/sync/media",
                     [](const FakeHttpRequest&) { return FakeHttpResponse::json(201, R"({"media_id":"m-1"})"); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        client.tokenStore().accessToken = QStringLiteral("tok");
        // The explicit length keeps the embedded NUL and the bytes after it, where the plain const
        // char* constructor would stop at the NUL.
        const QByteArray bytes("\x89PNG\r\n\x1a\n\0\xff", 10);

        const Json reply = awaitTask(client.uploadMedia(bytes, "image/png", "m-1", QStringLiteral("owner-7")));

        QCOMPARE(dumped(reply), QStringLiteral(R"({"media_id":"m-1"})"));
        const FakeHttpRequest request = server.requests().first();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        const QByteArray body = request.body;
        // Matches one whole form part: its name header, the blank line, the value and the closing
        // CRLF.
        const auto field = [&](const QByteArray& name, const QByteArray& value) {
            return body.contains("form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n");
        };
        QVERIFY(field("media_id", "m-1"));
        QVERIFY(field("content_type", "image/png"));
        QVERIFY(field("owner_user_id", "owner-7"));
        QVERIFY(body.contains("form-data; name=\"file\"; filename=\"m-1\""));
        // The file part is named by the media id and carries the raw bytes unchanged, NUL and 0xFF
        // included.
        QVERIFY(body.contains("application/octet-stream\r\n\r\n" + bytes + "\r\n"));
    }

    void downloadGivesBytesAndContentType() {
        FakeHttpServer server;
        server.route("GET", "/api/sync/media/with-type", [](const FakeHttpRequest&) {
            return FakeHttpResponse{200, {{"Content-Type", "image/webp"}}, "W"};
        });
        server.route("GET", "/api/sync/media/without-type", [](const FakeHttpRequest&) {
            return FakeHttpResponse{200, {}, "B"};
        });
        server.route("GET", "/api/sync/media/missing", [](const FakeHttpRequest&) {
            return FakeHttpResponse::json(404, R"({"detail":"Media not found"})");
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        const MediaDownload typed = awaitTask(client.downloadMedia("with-type"));
        QCOMPARE(typed.bytes, QByteArray("W"));
        QCOMPARE(typed.contentType, QStringLiteral("image/webp"));
        // Without a Content-Type in the reply, the download reports application/octet-stream.
        QCOMPARE(awaitTask(client.downloadMedia("without-type")).contentType,
                 QStringLiteral("application/octet-stream"));
        // A download request sends no Content-Type, unlike the JSON calls.
        QCOMPARE(server.requests().first().header("Content-Type"), QByteArray());

        const auto error = thrownBy<ApiException>(client.downloadMedia("missing"));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 404);
        // The detail is nullopt even though the body is a JSON object with a detail.
        QCOMPARE(error->message(), std::optional<QString>("Not Found"));  // the body is not read as JSON
        QCOMPARE(error->detail(), std::nullopt);
    }

    void translateKeepsOnlyTexts_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");  // "<none>" for an empty entry
        // A list reply gives one entry per list item, 4 here for 2 inputs, and any non-string item
        // becomes empty. Without a list, every input gets an empty entry, giving 2.
        QTest::newRow("mixed entries") << QByteArray(R"({"translations":["water",3,null,"bread"]})")
                                       << QStringList{"water", "<none>", "<none>", "bread"};
        QTest::newRow("no list") << QByteArray(R"({"other":[]})") << QStringList{"<none>", "<none>"};
        QTest::newRow("list of another type")
            << QByteArray(R"({"translations":"x"})") << QStringList{"<none>", "<none>"};
        QTest::newRow("not an object") << QByteArray(R"(["water","bread"])") << QStringList{"<none>", "<none>"};
    }

    void translateKeepsOnlyTexts() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        FakeHttpServer server;
        server.route("POST", "/api/translate",
                     [&](const FakeHttpRequest&) { return FakeHttpResponse::json(200, reply); });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        const auto translations = awaitTask(client.translate({"מים", "לחם"}, "he", "en"));

        QStringList actual;
        for (const auto& entry : translations) {
            actual << entry.value_or(QStringLiteral("<none>"));
        }
        QCOMPARE(actual, expected);
    }

    void streamedLinesArriveBeforeTheBodyEnds() {
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("POST", "/api/ai/boards/generate-row", [&](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/x-ndjson", body);
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        client.tokenStore().accessToken = QStringLiteral("tok");

        NdjsonStream lines = client.postNdjsonStream("/ai/boards/generate-row", Json{{"prompt", "zoo"}});
        // The stream sends its request only on the first next().
        QCOMPARE(server.requestCount(), 0);  // nothing is sent before the first read

        body->write("{\"word\":\"lion\"}\n");
        QCOMPARE(awaitTask(lines.next()), std::optional<QString>(R"({"word":"lion"})"));
        QVERIFY(body->isOpen());  // the line came while the body was still going

        // The blank line is skipped. The CR and LF written in separate chunks end the line once,
        // and the spaces around the text are kept.
        body->write("\n {\"word\":\"bear\"} \r");
        body->write("\n");
        body->finish();
        QCOMPARE(awaitTask(lines.next()), std::optional<QString>(R"( {"word":"bear"} )"));
        // After finish() and the last line, next() returns nullopt.
        QCOMPARE(awaitTask(lines.next()), std::nullopt);

        const FakeHttpRequest request = server.requests().first();
        QCOMPARE(dumped(bodyOf(request)), QStringLiteral(R"({"prompt":"zoo"})"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }

    void streamedLineEnds_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        // CRLF, a lone CR and a lone LF each end a line, and empty lines are dropped. A last line
        // with no end is still delivered, and a multi-byte UTF-8 character split across chunks
        // decodes once joined.
        QTest::newRow("CR LF and an empty line")
            << QList<QByteArray>{"one\r\n\r\ntwo\r\n"} << QStringList{"one", "two"};
        QTest::newRow("CR LF split between chunks")
            << QList<QByteArray>{"one\r", "\ntwo\r", "\n"} << QStringList{"one", "two"};
        QTest::newRow("CR alone, LF alone, last line unended")
            << QList<QByteArray>{"a\rb\nc"} << QStringList{"a", "b", "c"};
        QTest::newRow("a line across chunks and UTF-8 split in the middle")
            << QList<QByteArray>{"sh\xd7", "\x9c\xd7\x95\xd7\x9d\n"} << QStringList{"shלום"};
    }

    void streamedLineEnds() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("POST", "/api/ai/boards/edit", [&](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/x-ndjson", body);
        });
        for (const QByteArray& chunk : chunks) {
            body->write(chunk);
        }
        body->finish();
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());

        NdjsonStream stream = client.postNdjsonStream("/ai/boards/edit", Json::object());
        QStringList received;
        while (const std::optional<QString> line = awaitTask(stream.next())) {
            received << *line;
        }

        QCOMPARE(received, lines);
    }

    void streamIdleLimitIsOffline() {
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("POST", "/api/ai/boards/edit", [&](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/x-ndjson", body);
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString(), kQuickLimits);
        NdjsonStream stream = client.postNdjsonStream("/ai/boards/edit", Json::object());
        body->write("first\npartial line without end");

        // The unended "partial line" is never delivered; the idle limit ends the stream first.
        QCOMPARE(awaitTask(stream.next()), std::optional<QString>("first"));
        QVERIFY(thrownBy<OfflineException>(stream.next()));
        // After a failure the stream reports its end and does not throw again.
        QCOMPARE(awaitTask(stream.next()), std::nullopt);  // over after the failure
    }

    void streamOfMalformedUtf8FailsAsFormatError() {
        FakeHttpServer server;
        server.route("POST", "/api/ai/boards/edit", [](const FakeHttpRequest&) {
            return FakeHttpResponse{200, {{"Content-Type", "application/x-ndjson"}}, "ok\n\xff\xfe\n"};
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        NdjsonStream stream = client.postNdjsonStream("/ai/boards/edit", Json::object());

        // The valid line before the malformed bytes is still handed out first.
        QCOMPARE(awaitTask(stream.next()), std::optional<QString>("ok"));
        QVERIFY(thrownBy<ReplyFormatException>(stream.next()));
    }

    // A line is read up to its bound; one byte more fails the stream, whether the line ended or not.
    void aLineLongerThanALineMayBeIsRefused_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("ended");     // a line end follows
        QTest::addColumn<bool>("finished");  // the body ends after it
        QTest::addColumn<bool>("refused");
        // At exactly kMaxLineBytes the line passes; one byte more is refused whether a line end
        // follows, more is still coming, or the body has finished.
        QTest::newRow("at the bound") << reply_limits::kMaxLineBytes << true << false << false;
        QTest::newRow("past the bound") << reply_limits::kMaxLineBytes + 1 << true << false << true;
        QTest::newRow("past the bound, still coming") << reply_limits::kMaxLineBytes + 1 << false << false << true;
        QTest::newRow("the last line, past the bound") << reply_limits::kMaxLineBytes + 1 << false << true << true;
    }
    void aLineLongerThanALineMayBeIsRefused() {
        QFETCH(qsizetype, length);
        QFETCH(bool, ended);
        QFETCH(bool, finished);
        QFETCH(bool, refused);
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("POST", "/api/ai/boards/edit", [&](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/x-ndjson", body);
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        NdjsonStream stream = client.postNdjsonStream("/ai/boards/edit", Json::object());
        body->write("first\n");
        QCOMPARE(awaitTask(stream.next()), std::optional<QString>("first"));
        // The long line arrives in pieces, as the network brings it.
        const QByteArray piece(16 * 1024, 'x');
        // 16 KiB pieces, the last one cut to length - sent, so exactly length bytes of 'x' are
        // written.
        for (qsizetype sent = 0; sent < length; sent += piece.size())
            body->write(piece.left(std::min<qsizetype>(piece.size(), length - sent)));
        if (ended) body->write("\nlast\n");
        if (finished) body->finish();
        if (refused) {
            const std::optional<ReplyLimitException> error = thrownBy<ReplyLimitException>(stream.next());
            QVERIFY(error);
            QCOMPARE(error->limit(), ReplyLimit::lineLength);
            QCOMPARE(awaitTask(stream.next()), std::nullopt);  // over after the failure
        } else {
            const std::optional<QString> line = awaitTask(stream.next());
            QVERIFY(line);
            // Each 'x' is one byte and one QChar, so the QString size equals the byte length.
            QCOMPARE(line->size(), length);
            QCOMPARE(awaitTask(stream.next()), std::optional<QString>("last"));
        }
    }

    // A reply that is all there already is still handed out a few hundred lines at a time: the event loop runs
    // between them (a timer fires), so folding a long reply never freezes the screen or its Cancel button.
    void aLongReplyLeavesTheEventLoopRunning() {
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("POST", "/api/ai/boards/generate-set", [&](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/x-ndjson", body);
        });
        QByteArray all;
        for (int i = 0; i < 5000; ++i) all += "{\"n\":" + QByteArray::number(i) + "}\n";
        body->write(all);
        body->finish();
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        NdjsonStream stream = client.postNdjsonStream("/ai/boards/generate-set", Json::object());
        // The first line is read before the ticker starts, so only the remaining 4999 lines are
        // counted.
        QCOMPARE(awaitTask(stream.next()), std::optional<QString>(R"({"n":0})"));
        QTest::qWait(300);  // meanwhile the whole reply arrives

        int ticks = 0;
        QTimer ticker;
        // A zero-interval timer fires once per turn of the event loop, so ticks counts the turns.
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        const std::vector<int> seen = awaitTask(ticksAtEachLine(stream, ticks));
        ticker.stop();

        QCOMPARE(seen.size(), std::size_t(4999));
        int longestRun = 0;
        for (std::size_t i = 0, run = 0; i < seen.size(); ++i) {
            // run counts consecutive lines that saw the same tick, that is, lines handed out
            // without the loop turning between them.
            run = i > 0 && seen[i] == seen[i - 1] ? run + 1 : 1;
            longestRun = std::max(longestRun, int(run));
        }
        QVERIFY2(longestRun <= 256, qPrintable(QString::number(longestRun)));
        // With runs of at most 256, the 4999 lines span at least 4999 / 256 = 19 ticks in integer
        // division.
        QVERIFY2(seen.back() - seen.front() >= 4999 / 256, qPrintable(QString::number(seen.back() - seen.front())));
    }

    void cancellingAStreamAbandonsTheReply() {
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("POST", "/api/ai/boards/edit", [&](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/x-ndjson", body);
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        NdjsonStream stream = client.postNdjsonStream("/ai/boards/edit", Json::object());
        body->write("first\n");
        QCOMPARE(awaitTask(stream.next()), std::optional<QString>("first"));

        QCoro::Task<std::optional<QString>> waiting = stream.next();
        // Cancelling while a next() waits ends that wait with nullopt and not with an exception.
        stream.cancel();

        QCOMPARE(awaitTask(std::move(waiting)), std::nullopt);
        // The server must see the client drop the connection; qWaitFor runs the event loop until
        // then or until its default timeout.
        QVERIFY(QTest::qWaitFor([&] { return body->clientGone(); }));
    }
};

QTEST_MAIN(TestTovakaApiClient)
#include "test_tovaka_api_client.moc"
