/*
 * Tests ImageSearchService through a TovakaApiClient talking over a real QNetworkAccessManager to
 * a FakeBackend HTTP server. init rebuilds the backend, client and service before every test,
 * registers an account and stores a token so calls are authenticated, and gives the service a
 * fixed language, a download callback that records ids, and a logger that drops lines. Tests cover
 * how search builds its request and reads pages and hits, how HTTP failures map to
 * ImageSearchFailure for both search and save, and how save returns a reference, starts one
 * prewarm download and releases pendingSaveFor waiters on success or failure. The last tests check
 * that thumbnail and full image addresses refuse unsafe ids.
 */
#include <QNetworkAccessManager>
#include <QTest>

#include "data/services/image_search_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;
using test::awaitTask;

namespace {

// Stands in for the prewarm download: records the id and reports success.
QCoro::Task<bool> recordDownload(QStringList* downloads, QString id) {
    downloads->append(id);
    co_return true;
}

WebImageResult webImage(const QString& id) {
    WebImageResult result;
    result.id = id;
    return result;
}

// The co_return makes this a coroutine, so the exception is raised inside the returned task rather
// than when the function is called.
QCoro::Task<bool> failingDownload(QString) {
    throw std::runtime_error("disk full");
    co_return false;
}

// Awaits the task, then sets the flag, so a test can see whether a pending-save waiter has
// finished.
QCoro::Task<void> markDone(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

}  // namespace

class TestImageSearchService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> backend_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<TovakaApiClient> client_;
    std::unique_ptr<ImageSearchService> service_;
    QStringList downloads_;

    // Installs a fixed reply for POST /api plus the path, so the test decides status and body
    // instead of relying on the fake's default behaviour.
    void answer(const QString& apiPath, int status, const QByteArray& body) {
        backend_->server().route("POST", QStringLiteral("/api") + apiPath, [status, body](const FakeHttpRequest&) {
            return FakeHttpResponse::json(status, body);
        });
    }

private slots:
    void init() {
        backend_ = std::make_unique<FakeBackend>();
        network_ = std::make_unique<QNetworkAccessManager>();
        client_ = std::make_unique<TovakaApiClient>(network_.get(), backend_->origin());
        backend_->addAccount(QStringLiteral("a@example.com"), QStringLiteral("pw"));
        // A token valid for 3600 seconds is put straight into the token store, so no sign-in
        // request is needed.
        client_->tokenStore().accessToken = backend_->issueToken(QStringLiteral("a@example.com"), 3600);
        downloads_.clear();
        // The language callback returns "he", which search sends as source_language; downloads go
        // to downloads_, and log lines are dropped.
        service_ = std::make_unique<ImageSearchService>(
            *client_, [] { return QStringLiteral("he"); },
            [this](QString id) { return recordDownload(&downloads_, std::move(id)); }, [](const QString&) {});
    }

    void searchSendsLanguageAndReadsPages() {
        const ImageSearchPage first = awaitTask(service_->search(QStringLiteral("photo"), 1, QStringLiteral("חתול")));
        QCOMPARE(first.page, 1);
        QCOMPARE(first.resolvedQuery, QStringLiteral("cat"));
        QCOMPARE(first.attribution, QStringLiteral("Pixabay"));
        QVERIFY(!first.hits.isEmpty());
        bool numeric = false;
        // The fake backend's ids are numeric, while the service keeps them as strings.
        first.hits.first().id.toLongLong(&numeric);
        QVERIFY(numeric);
        QCOMPARE(first.hits.first().provider, QStringLiteral("pixabay"));
        QCOMPARE(first.hits.first().width, std::optional<int>(192));

        // The last recorded request is the search, so its body shows exactly what the service
        // sent.
        const Json body = Json::parse(backend_->server().requests().last().body.toStdString());
        QCOMPARE(body["q"].get<std::string>(), std::string("חתול"));
        QCOMPARE(body["image_type"].get<std::string>(), std::string("photo"));
        QCOMPARE(body["page"].get<int>(), 1);
        QCOMPARE(body["source_language"].get<std::string>(), std::string("he"));
    }

    // A reply without hits, page or query still gives a page: no hits, the requested page number
    // 3, an empty resolved query and the default Pixabay attribution.
    void emptyReplyGivesDefaults() {
        answer(QStringLiteral("/images/search"), 200, R"({"other": 1})");
        const ImageSearchPage page = awaitTask(service_->search(QStringLiteral("photo"), 3, QStringLiteral("x")));
        QVERIFY(page.hits.isEmpty());
        QCOMPARE(page.page, 3);
        QCOMPARE(page.resolvedQuery, QString());
        QCOMPARE(page.attribution, QStringLiteral("Pixabay"));
    }

    void hitFields() {
        // A numeric id becomes its decimal text, a fractional width is cut to an int (12.9 gives
        // 12), a missing height stays empty and the provider defaults to pixabay.
        const WebImageResult hit = WebImageResult::fromJson(Json::parse(R"({"id": 4711, "width": 12.9})"));
        QCOMPARE(hit.id, QStringLiteral("4711"));
        QCOMPARE(hit.provider, QStringLiteral("pixabay"));
        QCOMPARE(hit.width, std::optional<int>(12));
        QCOMPARE(hit.height, std::nullopt);
        // A field of the wrong type throws ReplyFormatException rather than being ignored.
        QVERIFY_THROWS_EXCEPTION(ReplyFormatException,
                                 WebImageResult::fromJson(Json::parse(R"({"id": 1, "width": "x"})")));
        QVERIFY_THROWS_EXCEPTION(ReplyFormatException,
                                 WebImageResult::fromJson(Json::parse(R"({"id": 1, "author": 5})")));
    }

    void malformedHitFailsTheSearchPlainly() {
        // One bad hit fails the whole search with ReplyFormatException, not with an
        // ImageSearchException.
        answer(QStringLiteral("/images/search"), 200, R"({"hits": [{"id": 1, "height": true}]})");
        QVERIFY_THROWS_EXCEPTION(ReplyFormatException,
                                 awaitTask(service_->search(QStringLiteral("photo"), 1, QStringLiteral("x"))));
    }

    void errorMapping_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("retryAfter");  // -1: none
        QTest::newRow("429 plain") << 429 << QByteArray(R"({"detail": "slow down"})")
                                   << int(ImageSearchFailure::rateLimited) << -1;
        QTest::newRow("400 rate code")
            << 400 << QByteArray(R"({"detail": {"code": "image_search_rate_limited", "retry_after": 12.7}})")
            << int(ImageSearchFailure::rateLimited) << 12;
        QTest::newRow("422 blocked") << 422 << QByteArray(R"({"detail": {"code": "image_search_blocked_term"}})")
                                     << int(ImageSearchFailure::blocked) << -1;
        QTest::newRow("500") << 500 << QByteArray(R"({"detail": "boom"})") << int(ImageSearchFailure::unavailable)
                             << -1;
    }

    void errorMapping() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failure);
        QFETCH(int, retryAfter);
        answer(QStringLiteral("/images/search"), status, body);
        answer(QStringLiteral("/images/save"), status, body);
        // The same status mapping must hold for search and for save, so both endpoints get the
        // row's reply.
        for (int operation = 0; operation < 2; ++operation) {
            try {
                if (operation == 0) {
                    awaitTask(service_->search(QStringLiteral("photo"), 1, QStringLiteral("x")));
                } else {
                    awaitTask(service_->save(webImage(QStringLiteral("5"))));
                }
                // Reached only when the call did not throw.
                QFAIL("no exception");
            } catch (const ImageSearchException& error) {
                QCOMPARE(int(error.failure()), failure);
                QCOMPARE(error.retryAfter(), retryAfter < 0 ? std::nullopt : std::optional<int>(retryAfter));
            }
        }
    }

    void offline() {
        // Destroying the backend stops its server, so the request cannot connect and maps to
        // offline.
        backend_.reset();
        try {
            awaitTask(service_->search(QStringLiteral("photo"), 1, QStringLiteral("x")));
            QFAIL("no exception");
        } catch (const ImageSearchException& error) {
            QCOMPARE(error.failure(), ImageSearchFailure::offline);
        }
    }

    void saveGivesReferenceAndStartsOneDownload() {
        const ImageSearchPage page = awaitTask(service_->search(QStringLiteral("photo"), 1, QStringLiteral("dog")));
        QVERIFY(!page.hits.isEmpty());
        const WebImageResult hit = page.hits.first();
        bool done = false;
        // The save task is created but not yet awaited, so its waiter must still be pending.
        auto save = service_->save(hit);
        auto waiter = markDone(service_->pendingSaveFor(hit.id), &done);
        QVERIFY(!done);
        QCOMPARE(awaitTask(std::move(save)), QStringLiteral("pixabay://") + hit.id);
        awaitTask(std::move(waiter));
        QVERIFY(done);
        // The save starts exactly one prewarm download, for the saved id.
        QCOMPARE(downloads_, QStringList{hit.id});
        QVERIFY(backend_->savedImageIds(QStringLiteral("a@example.com")).contains(hit.id));
    }

    void emptyReferenceIsUnavailableAndReleasesWaiters() {
        // A success status with an empty reference is still treated as unavailable.
        answer(QStringLiteral("/images/save"), 200, R"({"ref": ""})");
        bool done = false;
        auto save = service_->save(webImage(QStringLiteral("7")));
        auto waiter = markDone(service_->pendingSaveFor(QStringLiteral("7")), &done);
        try {
            awaitTask(std::move(save));
            QFAIL("no exception");
        } catch (const ImageSearchException& error) {
            QCOMPARE(error.failure(), ImageSearchFailure::unavailable);
        }
        awaitTask(std::move(waiter));  // would hang if a failed save left its waiters behind
        QVERIFY(done);
        // No download starts when the save fails.
        QVERIFY(downloads_.isEmpty());
    }

    void failedPrewarmIsLoggedAndDoesNotFailTheSave() {
        QStringList lines;
        // A separate service whose download always fails, with a logger that collects lines.
        ImageSearchService service(
            *client_, [] { return QStringLiteral("en"); }, &failingDownload,
            [&lines](const QString& line) { lines.append(line); });
        answer(QStringLiteral("/images/save"), 200, "{\"ref\": \"pixabay://7\"}");
        QCOMPARE(awaitTask(service.save(webImage(QStringLiteral("7")))), QStringLiteral("pixabay://7"));
        // The failure is logged with the id and the exception text, while the save still returns
        // its reference.
        QCOMPARE(lines, QStringList{QStringLiteral("[ImageSearch] prewarm 7 failed: disk full")});
    }

    void pendingSaveWithoutSaveCompletesAtOnce() {
        bool done = false;
        auto waiter = markDone(service_->pendingSaveFor(QStringLiteral("nothing")), &done);
        // With nothing pending the waiter finishes at once: the coroutine runs until it first
        // suspends, and awaiting an already finished task does not suspend.
        QVERIFY(done);
    }

    void thumbnailUrlHasNoToken() {
        // Letters, digits, underscore and dash pass, and the address carries no query, so no token
        // is added.
        const std::optional<QUrl> url = webImage(QStringLiteral("Ab_9-x")).thumbnailUrl(client_->apiBase());
        QVERIFY(url);
        QCOMPARE(url->toString(QUrl::FullyEncoded), client_->apiBase() + QStringLiteral("/images/thumb/Ab_9-x"));
        QVERIFY(!url->hasQuery());
    }

    // The id comes from the backend's reply; it gets the same check as the address of the full picture.
    void thumbnailUrlRefusesIdsThatAreNotSafe_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("separators") << "a+b/c";
        QTest::newRow("climbing") << "../admin";
        QTest::newRow("encoded climbing") << "%2e%2e";
        QTest::newRow("query") << "a?b=c";
        QTest::newRow("fragment") << "a#b";
        QTest::newRow("blank") << "a b";
        QTest::newRow("empty") << "";
        // 129 characters are refused.
        QTest::newRow("too long") << QString(129, u'a');
    }
    void thumbnailUrlRefusesIdsThatAreNotSafe() {
        QFETCH(QString, id);
        QCOMPARE(webImage(id).thumbnailUrl(client_->apiBase()), std::nullopt);
        // The full-image address builder refuses the same ids.
        QCOMPARE(webImageUrl(QUrl(client_->apiBase()), id), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestImageSearchService)
#include "test_image_search_service.moc"
