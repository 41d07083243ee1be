/*
 * Tests FakeBackend, the in-process server behind TovakaApiClient. It covers salted password
 * storage, token expiry and refresh under an injected clock, revocation, paged image search, saved
 * images and token-gated thumbnails, translation, NDJSON streaming, staff-only admin addresses,
 * the app version policy and input validation. SignedIn registers one account and puts a freshly
 * issued token into the client's token store, so client calls go out signed in. fetch and statusOf
 * send raw requests for the cases the client has no method for, and wait on each reply with
 * QTest::qWaitFor.
 */
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "data/services/api_exception.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/fake_backend_store.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;
using test::awaitTask;

namespace {

// Seconds in a day; token lifetimes and clock steps are counted in seconds.
constexpr qint64 kDay = 24 * 3600;

// The field must hold a string; nlohmann's get<std::string> throws on any other type.
QString text(const Json& json, const char* key) { return QString::fromStdString(json[key].get<std::string>()); }

// The stand-in behind a signed-in client.
struct SignedIn {
    explicit SignedIn(std::function<qint64()> clock = {}) : backend(std::move(clock)) {
        backend.addAccount("ann@example.org", "secret-1");
        // The token is valid for 30 days from the backend's current time.
        client.tokenStore().accessToken = backend.issueToken("ann@example.org", 30 * kDay);
    }

    FakeBackend backend;
    QNetworkAccessManager network;
    // Declared after backend and network, so both exist when the client is built from the
    // backend's origin.
    TovakaApiClient client{&network, backend.origin()};
};

QByteArray fetch(QNetworkAccessManager& network, const QUrl& url, int* status) {
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    // If the reply does not finish within qWaitFor's timeout, status 0 and an empty body are
    // returned.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); })) {
        *status = 0;
        return {};
    }
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is read before the reply is scheduled for deletion.
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// Sends one request as a client would, with a bearer token when one is given; the reply's status.
int statusOf(QNetworkAccessManager& network, const QByteArray& method, const QUrl& url, const QString& token,
             const QByteArray& body) {
    QNetworkRequest request(url);
    // The bearer header is sent only for a non-empty token, so the "no token" caller sends none.
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // The JSON content type is set only when there is a body to send.
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    // 0 on timeout, which matches none of the expected statuses.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); })) return 0;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

}  // namespace

class TestFakeBackend : public QObject {
    Q_OBJECT

private slots:
    void passwordsAreKeptAsSaltedHashes() {
        FakeBackend backend;
        backend.addAccount("a@example.org", "same-password");
        backend.addAccount("b@example.org", "same-password");
        const auto a = *backend.account("a@example.org");
        const auto b = *backend.account("b@example.org");

        QVERIFY(!a.passwordHash.contains("same-password"));
        // The same password gets a different salt and so a different hash for each account.
        QVERIFY(a.salt != b.salt);
        QVERIFY(a.passwordHash != b.passwordHash);
        // The account name is matched regardless of case, while the password is case-sensitive.
        QVERIFY(backend.checkPassword("A@example.org", "same-password"));
        QVERIFY(!backend.checkPassword("a@example.org", "Same-password"));
    }

    void tokensExpireWithTheBackendsTime() {
        qint64 now = 1'700'000'000;
        // The lambda reads now by reference, so each += below moves the backend's clock.
        SignedIn s([&now] { return now; });
        QVERIFY(awaitTask(s.client.me()).is_object());

        now += 31 * kDay;  // expired, still within the refresh grace
        auto error = std::optional<int>();
        try {
            awaitTask(s.client.me());
        } catch (const ApiException& e) {
            error = e.statusCode();
        }
        QCOMPARE(error, std::optional<int>(401));
        // Refreshing an expired token within the grace period yields a new token, which is stored
        // by hand.
        const QString renewed = awaitTask(s.client.refreshToken());
        s.client.tokenStore().accessToken = renewed;
        QVERIFY(awaitTask(s.client.me()).is_object());

        now += 90 * kDay;  // beyond the grace
        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(s.client.refreshToken()));
    }

    void revokedTokensStopWorking() {
        SignedIn s;
        s.backend.revokeTokens("ann@example.org");

        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(s.client.me()));
    }

    void imageSearchPagesThroughTheCatalogue() {
        SignedIn s;

        const Json cats = awaitTask(s.client.searchImages("חתול", "photo", 1, "he"));
        // The Hebrew query resolves to the English term the catalogue is searched with.
        QCOMPARE(text(cats, "resolved_query"), QStringLiteral("cat"));
        QCOMPARE(cats["hits"].size(), size_t(2));
        QCOMPARE(text(cats, "attribution"), QStringLiteral("Pixabay"));

        const Json everything = awaitTask(s.client.searchImages("", "illustration", 1, "en"));
        const int pages = everything["total_pages"].get<int>();
        QVERIFY(pages > 1);
        // For an empty query, the last page still has hits and the page after it has none.
        const Json last = awaitTask(s.client.searchImages("", "illustration", pages, "en"));
        const Json beyond = awaitTask(s.client.searchImages("", "illustration", pages + 1, "en"));
        QVERIFY(!last["hits"].empty());
        QVERIFY(beyond["hits"].empty());
        // The first hits of page 1 and of the last page differ, so paging really advances.
        QVERIFY(everything["hits"][0]["id"] != last["hits"][0]["id"]);
    }

    void savedPicturesAndThumbnailsArePngs() {
        SignedIn s;
        const Json hits = awaitTask(s.client.searchImages("ball", "photo", 1, "en"))["hits"];
        const QString id = QString::number(hits[0]["id"].get<qint64>());

        const Json saved = awaitTask(s.client.saveWebImage(id));
        // The saved reference is the fixed prefix plus the id, and the id is recorded under the
        // account.
        QCOMPARE(text(saved, "ref"), "pixabay://" + id);
        QCOMPARE(s.backend.savedImageIds("ann@example.org"), QStringList{id});

        int status = 0;
        // The token is percent-encoded, since it travels in the query string.
        const QString token = QString::fromLatin1(QUrl::toPercentEncoding(*s.client.tokenStore().accessToken));
        const QByteArray thumb =
            fetch(s.network, QUrl(s.client.apiBase() + "/images/thumb/" + id + "?token=" + token), &status);
        QCOMPARE(status, 200);
        QCOMPARE(QImage::fromData(thumb, "PNG").size(), QSize(48, 48));
        fetch(s.network, QUrl(s.client.apiBase() + "/images/thumb/" + id), &status);
        QCOMPARE(status, 401);

        // Saving an id that does not exist throws ApiException.
        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(s.client.saveWebImage("999999")));
    }

    void translatesItsWordList() {
        SignedIn s;

        const auto translations = awaitTask(s.client.translate({"שלום", "מים", "xyz"}, "he", "ar"));

        QCOMPARE(translations.size(), size_t(3));
        QCOMPARE(translations[0], std::optional<QString>("مرحبا"));
        QCOMPARE(translations[1], std::optional<QString>("ماء"));
        // Results line up with the input by index; a word with no translation gives nullopt.
        QCOMPARE(translations[2], std::nullopt);
    }

    void streamsJsonLines() {
        SignedIn s;
        // The dev endpoint sends back the given lines interval_ms apart. Objects come out as
        // compact JSON and a plain string as it stands.
        const Json body{
            {"lines", Json::array({Json{{"type", "tile"}, {"word", "lion"}}, "plain", Json{{"done", true}}})},
            {"interval_ms", 5}};

        NdjsonStream stream = s.client.postNdjsonStream("/dev/stream-lines", body);
        QStringList lines;
        // next() yields nullopt at the end of the stream, which ends the loop.
        while (const std::optional<QString> line = awaitTask(stream.next())) {
            lines << *line;
        }

        QCOMPARE(lines, (QStringList{R"({"type":"tile","word":"lion"})", "plain", R"({"done":true})"}));
    }

    // Every administration and inspection address answers 401 without a valid token and 403 to an account that
    // is not staff, whichever account it names (its own too), and a refused copy copies nothing; staff get
    // through. The requests are a client's, raw, against the stand-in.
    void adminAddressesAreForStaffOnly_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");  // %1: the account looked at, %2: one of its boards
        QTest::addColumn<QByteArray>("body");
        // Shared start of both list requests; the rows add include_internal or change the search.
        const QString list = QStringLiteral("/admin/users?sort=boards_count&order=desc&page=1&page_size=40");
        QTest::newRow("all users") << QByteArray("GET") << list + QStringLiteral("&include_internal=false")
                                   << QByteArray();
        QTest::newRow("all users, searched, staff included")
            << QByteArray("GET")
            << QStringLiteral(
                   "/admin/users?q=kid&sort=last_login&order=asc&page=2&page_size=40"
                   "&include_internal=true")
            << QByteArray();
        QTest::newRow("an account's boards")
            << QByteArray("GET") << QStringLiteral("/admin/users/%1/boards") << QByteArray();
        QTest::newRow("one board of an account")
            << QByteArray("GET") << QStringLiteral("/admin/users/%1/boards/%2") << QByteArray();
        QTest::newRow("an account's whole collection")
            << QByteArray("GET") << QStringLiteral("/admin/users/%1/collection/full") << QByteArray();
        QTest::newRow("copy to one's own boards") << QByteArray("POST") << QStringLiteral("/admin/boards/copy-to-self")
                                                  << QByteArray(R"({"source_board_ids":["%2"]})");
    }
    void adminAddressesAreForStaffOnly() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        FakeBackend backend;
        // The third argument gives this account the ADMIN role, making it the staff caller.
        backend.addAccount("staff@example.org", "secret-1", "ADMIN");
        const QString kid = backend.addAccount("kid@example.org", "secret-1");
        const QString ann = backend.addAccount("ann@example.org", "secret-1");
        FakeBackendStore::Board board;
        board.ownerId = kid;
        board.id = QStringLiteral("b-1");
        board.name = QStringLiteral("Food");
        board.payload = QByteArray(R"({"board":{"id":"b-1","name":"Food"},"tiles":[]})");
        board.updatedUs = backend.nowMicroseconds();
        // The board is put straight into the store, owned by the kid account, so the copy has a
        // source.
        backend.store().putBoard(board);
        QNetworkAccessManager network;
        // Paths with markers get the kid's id for %1 and the board id for %2; other paths stay as
        // they are.
        const QUrl url(backend.origin() + QStringLiteral("/api") + path.arg(kid, board.id));
        // arg fills the lowest-numbered marker present, so the body's only marker, %2, takes the
        // board id.
        const QByteArray sent = QString::fromUtf8(body).arg(board.id).toUtf8();

        const struct {
            const char* who;
            QString token;
            int status;
        } callers[] = {
            {"no token", QString(), 401},
            {"a made-up token", QStringLiteral("not-a-token"), 401},
            {"an expired token", backend.issueToken("ann@example.org", -60), 401},
            {"another account", backend.issueToken("ann@example.org", kDay), 403},
            {"the account itself", backend.issueToken("kid@example.org", kDay), 403},
            {"staff", backend.issueToken("staff@example.org", kDay), 200},
        };
        for (const auto& caller : callers) {
            QVERIFY2(statusOf(network, method, url, caller.token, sent) == caller.status, caller.who);
            // Nothing of a refused request lands: no copy for anyone, the board where it was.
            if (caller.status == 200) continue;
            QVERIFY2(backend.store().boards(ann).empty(), caller.who);
            QVERIFY2(backend.store().boards(kid).size() == 1, caller.who);
        }
    }

    void versionPolicyAndValidation() {
        FakeBackend backend;
        // The first argument acts as the minimum accepted version: 1.9.9+1 must update and 2.0.0+1
        // passes.
        backend.setVersionPolicy("2.0.0", "", "");
        QNetworkAccessManager network;
        TovakaApiClient client(&network, backend.origin());

        QCOMPARE(text(awaitTask(client.checkAppVersion("windows", "1.9.9+1")), "status"),
                 QStringLiteral("update_required"));
        QCOMPARE(text(awaitTask(client.checkAppVersion("windows", "2.0.0+1")), "status"), QStringLiteral("ok"));
        try {
            awaitTask(client.registerAccount("not-an-address", "secret-1"));
            QFAIL("registration should fail");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode(), 422);
            // A validation failure is 422, and its detail is a JSON array.
            QVERIFY(e.detail() && e.detail()->is_array());
        }
    }
};

QTEST_MAIN(TestFakeBackend)
#include "test_fake_backend.moc"
