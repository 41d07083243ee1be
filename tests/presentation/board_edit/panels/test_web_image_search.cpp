/*
 * Exercises the web image search panel against an in-process HTTP backend with a real account and
 * bearer token. The Fixture wires a search service, an authenticated image loader, thumbnail hints
 * and analytics into the panel, and hands it a retry wait the test controls, so save retries
 * advance only when released. Its host callback stores each picture the panel reports, keeps the
 * latest save completion and echoes the picture back with setPicture. Tests cover paging, stale
 * answers, error messages, retry timing and how a failed save restores the earlier picture.
 */
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "data/services/analytics_service.h"
#include "data/services/api_exception.h"
#include "data/services/authenticated_image_loader.h"
#include "data/services/image_search_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/board_edit/panels/web_image_search.h"
#include "presentation/widgets/pixabay_image.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/manual_waits.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;
using std::chrono::seconds;

// Registered so retryWaits can use an optional retry-after hint as a data column.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

const QString kEmail = QStringLiteral("a@example.com");

// Keeps event names and their property maps at matching positions, so a test can read the
// properties of the latest event.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& captured) override {
        events.append(event);
        properties.append(captured);
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    QStringList events;
    QList<AnalyticsProperties> properties;
};

// Download hook for the search service that reports success at once.
QCoro::Task<bool> noDownload(QString) { co_return true; }

// Awaits the given task and only then sets the flag; since the caller reads the flag right after
// the call with no event loop turn, it reads true only when the task had already finished.
QCoro::Task<void> markDone(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// The tile's earlier picture: a pinned catalogue picture with both ids.
WebPictureFields catalogPicture() {
    // Every field here, ids and pin included, is compared after a failed save, so a restore that
    // drops any of them fails the test.
    WebPictureFields picture;
    picture.imagePath = QStringLiteral("assets/images/arasaac/2349.png");
    picture.imageSource = ImageSource::arasaac;
    picture.tovakaId = 501;
    picture.arasaacId = 2349;
    picture.imagePinned = true;
    return picture;
}

// Ids run upward from firstId, so a page p asked with firstId p * 100 yields p*100, p*100+1 and so
// on, which lets a test tell pages apart.
FakeHttpResponse hitsReply(int count, int page, int firstId = 1) {
    Json hits = Json::array();
    for (int i = 0; i < count; ++i) hits.push_back(Json{{"id", firstId + i}, {"provider", "pixabay"}});
    const Json body{{"hits", hits}, {"page", page}, {"resolved_query", "ball"}, {"attribution", "Pixabay"}};
    return FakeHttpResponse::json(200, QByteArray::fromStdString(body.dump()));
}

// Reads the page number from the JSON request body, 0 when it is absent.
int pageOf(const FakeHttpRequest& request) { return Json::parse(request.body.toStdString()).value("page", 0); }

struct Fixture {
    Fixture() {
        // The account, a one-hour token and the client's token store are set before any request,
        // so searches and thumbnail fetches carry a valid bearer token.
        backend.addAccount(kEmail, QStringLiteral("pw"));
        token = backend.issueToken(kEmail, 3600);
        client.tokenStore().accessToken = token;
        ready.markReady();
        // Attempts as the client sees them: the network layer may send a request whose connection dropped twice.
        QObject::connect(&network, &QNetworkAccessManager::finished, &network, [this](QNetworkReply* reply) {
            // Counts each finished reply to the save endpoint, one per attempt the client made.
            if (reply->url().path() == QLatin1String("/api/images/save")) ++saveAttempts;
        });
    }

    // The panel inside a host that applies every change at once and passes the picture back, as the tile
    // editor does.
    WebImageSearchPanel& open(WebPictureFields start = catalogPicture(), QLocale locale = QLocale(QLocale::English)) {
        picture = start;
        WebImageSearchPanel::Services services{
            .imageSearch = &search,
            .imageLoader = loader,
            .thumbHints = hints,
            .analytics = analytics,
            .retryWait = waits.wait(),
        };
        panel = std::make_unique<WebImageSearchPanel>(
            services, QStringLiteral("tile-7"),
            WebImageSearchPanel::Callbacks{.onPictureChanged = [this](const WebPictureFields& fields,
                                                                      std::shared_ptr<WebImageSaveCompletion> save) {
                picture = fields;
                ++changes;
                // Only picks that start a save pass a completion; other changes keep the last one.
                if (save) pending = save;
                panel->setPicture(fields);
            }});
        panel->setLocale(locale);
        // The start picture goes in through setPicture after construction, the same path later
        // changes take.
        panel->setPicture(start);
        panel->resize(420, 640);
        panel->show();
        return *panel;
    }

    void searchFor(const QString& query) {
        panel->setQuery(query);
        panel->runSearch(true);
        // Returns once the panel stops searching; QTRY fails the test on timeout.
        QTRY_VERIFY(!panel->isSearching());
    }

    int requestsTo(const QString& path) {
        const QList<FakeHttpRequest> all = backend.server().requests();
        return int(
            std::count_if(all.begin(), all.end(), [&path](const FakeHttpRequest& r) { return r.path() == path; }));
    }

    void answerSave(std::function<FakeHttpResponse(const FakeHttpRequest&)> answer) {
        backend.server().route("POST", QStringLiteral("/api/images/save"), std::move(answer));
    }

    FakeBackend backend;
    QNetworkAccessManager network;
    // Declared after backend and network because it is built from them, and members initialise in
    // declaration order.
    TovakaApiClient client{&network, backend.origin()};
    QString token;
    ImageSearchService search{client, [] { return QStringLiteral("en"); }, &noDownload, [](const QString&) {}};
    // The token getter reads the fixture's token each time it is called.
    AuthenticatedImageLoader loader{&network, backend.origin(), [this] { return token; }};
    ThumbHints hints;
    RecordingAnalyticsClient analyticsClient;
    AnalyticsReadyFlag ready;
    AnalyticsService analytics{analyticsClient, ready};
    test::ManualWaits waits;

    WebPictureFields picture;
    std::shared_ptr<WebImageSaveCompletion> pending;
    int changes = 0;
    int saveAttempts = 0;
    std::unique_ptr<WebImageSearchPanel> panel;
};

}  // namespace

class TestWebImageSearch : public QObject {
    Q_OBJECT

private slots:
    // The backend's default route answers the search, and the hint for the first hit is filled by
    // the time it ends.
    void searchesTheStandInAndFetchesThumbnailsWithTheBearerHeader() {
        Fixture f;
        WebImageSearchPanel& panel = f.open();
        f.searchFor(QStringLiteral("cat"));

        QVERIFY(!panel.results().isEmpty());
        QCOMPARE(panel.resolvedQuery(), QStringLiteral("cat"));
        QCOMPARE(panel.findChild<QLabel*>("web-source")->text(), QStringLiteral("Source: Pixabay"));
        QCOMPARE(f.analyticsClient.events, QStringList{QStringLiteral("web_image_searched")});
        const WebImageResult first = panel.results().first();
        QVERIFY(f.hints.hintFor(first.id).has_value());

        auto* cell = panel.findChild<WebHitCell*>(QStringLiteral("web-hit-") + first.id);
        QVERIFY(cell);
        QTRY_VERIFY(!cell->thumbnail().isNull());
        bool sawThumbnail = false;
        // Every thumbnail request must carry the token only in the Authorization header, and at
        // least one such request must have been sent.
        for (const FakeHttpRequest& request : f.backend.server().requests()) {
            if (!request.path().startsWith("/api/images/thumb/")) continue;
            sawThumbnail = true;
            // A token in an address ends up in logs and caches; it travels in the header only.
            QVERIFY2(!request.target.contains("token"), qPrintable(request.target));
            QVERIFY(!request.target.contains(f.token));
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer " + f.token.toUtf8()));
        }
        QVERIFY(sawThumbnail);
        // The stored hint must not hold the token either.
        QVERIFY(!f.hints.hintFor(first.id)->toString().contains("token"));
    }

    // A page of 20 hits is full; 19 marks the last page, so no More button is shown.
    void moreResultsOnlyAfterAFullPage_data() {
        QTest::addColumn<int>("hits");
        QTest::addColumn<bool>("more");
        QTest::newRow("19 hits") << 19 << false;
        QTest::newRow("20 hits") << 20 << true;
    }
    void moreResultsOnlyAfterAFullPage() {
        QFETCH(int, hits);
        QFETCH(bool, more);
        Fixture f;
        // Page 1 gets ids from 100 and page 2 from 200, so the first and last ids tell which pages
        // were merged and in what order.
        f.backend.server().route("POST", "/api/images/search", [hits](const FakeHttpRequest& request) {
            const int page = pageOf(request);
            return hitsReply(hits, page, page * 100);
        });
        WebImageSearchPanel& panel = f.open();
        f.searchFor(QStringLiteral("ball"));
        auto* moreButton = panel.findChild<QPushButton*>("web-more");
        QCOMPARE(moreButton->isVisible(), more);
        if (!more) return;

        QTest::mouseClick(moreButton, Qt::LeftButton);
        // While the next page loads the button reads Loading... and is disabled, so it cannot be
        // clicked twice.
        QCOMPARE(moreButton->text(), QStringLiteral("Loading..."));
        QVERIFY(!moreButton->isEnabled());
        QTRY_VERIFY(!panel.isSearching());
        QCOMPARE(panel.page(), 2);
        QCOMPARE(panel.results().size(), 2 * hits);
        QCOMPARE(panel.results().first().id, QStringLiteral("100"));
        // With 20 hits the last id is 200 + 19 = 219.
        QCOMPARE(panel.results().last().id, QString::number(200 + hits - 1));
        // One cell per result across both pages.
        QCOMPARE(int(panel.findChildren<WebHitCell*>().size()), 2 * hits);
    }

    void switchingKindSearchesOnlyWithAQuery() {
        Fixture f;
        WebImageSearchPanel& panel = f.open();
        // With an empty query a kind change only updates the kind; no request is sent.
        QTest::mouseClick(panel.findChild<QToolButton*>("web-kind-photo"), Qt::LeftButton);
        QCOMPARE(panel.kind(), WebImageSearchPanel::Kind::photo);
        QCoreApplication::processEvents();
        QCOMPARE(f.requestsTo("/api/images/search"), 0);
        QVERIFY(!panel.hasSearched());

        panel.setQuery(QStringLiteral("  dog "));
        // Now a query is set, so the kind change searches at once, with the query trimmed.
        QTest::mouseClick(panel.findChild<QToolButton*>("web-kind-illustration"), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo("/api/images/search"), 1);
        QByteArray sent;
        for (const FakeHttpRequest& request : f.backend.server().requests()) {
            if (request.path() == "/api/images/search") sent = request.body;
        }
        const Json body = Json::parse(sent.toStdString());
        QCOMPARE(body["image_type"].get<std::string>(), std::string("illustration"));
        QCOMPARE(body["q"].get<std::string>(), std::string("dog"));
    }

    void onlyTheNewestAnswerCounts() {
        Fixture f;
        QHash<QString, std::shared_ptr<FakeHttpStream>> streams;
        // Each search gets an open stream keyed by its q, so the test decides when and in which
        // order the answers arrive.
        f.backend.server().route("POST", "/api/images/search", [&streams](const FakeHttpRequest& request) {
            const QString q = QString::fromStdString(Json::parse(request.body.toStdString())["q"].get<std::string>());
            auto stream = FakeHttpStream::create();
            streams.insert(q, stream);
            return FakeHttpResponse::streamed(200, "application/json", stream);
        });
        auto answer = [&streams](const QString& q, int id) {
            const Json body{{"hits", Json::array({Json{{"id", id}}})}, {"resolved_query", q.toStdString()}};
            streams.value(q)->write(QByteArray::fromStdString(body.dump()));
            streams.value(q)->finish();
        };
        WebImageSearchPanel& panel = f.open();
        panel.setQuery(QStringLiteral("old"));
        panel.runSearch(true);
        QTRY_VERIFY(streams.contains("old"));
        panel.setQuery(QStringLiteral("new"));
        panel.runSearch(true);
        QTRY_VERIFY(streams.contains("new"));

        int finished = 0;
        // Counts finished search replies so the test knows the late answer has been delivered
        // before checking.
        connect(&f.network, &QNetworkAccessManager::finished, this, [&finished](QNetworkReply* reply) {
            if (reply->url().path() == QLatin1String("/api/images/search")) ++finished;
        });
        // The newer search is answered first; the older one then arrives late and must leave the
        // results alone.
        answer(QStringLiteral("new"), 2);
        QTRY_VERIFY(!panel.isSearching());
        answer(QStringLiteral("old"), 1);
        QTRY_COMPARE(finished, 2);
        QCoreApplication::processEvents();
        QCOMPARE(panel.resolvedQuery(), QStringLiteral("new"));
        QCOMPARE(panel.results().size(), 1);
        QCOMPARE(panel.results().first().id, QStringLiteral("2"));
    }

    void searchFailuresAreShownInTheLanguage_data() {
        QTest::addColumn<int>("status");  // 0: no connection
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Status 0 drops the connection. A retry_after of 0 reads the same as a missing hint,
        // while 45 is quoted in seconds.
        QTest::newRow("offline") << 0 << QByteArray() << "Web image search needs an internet connection";
        QTest::newRow("rate limited, no retry-after")
            << 429 << QByteArray(R"({"detail": "slow"})") << "You've reached the search limit — try again in a minute";
        QTest::newRow("rate limited, retry-after 0")
            << 429 << QByteArray(R"({"detail": {"code": "image_search_rate_limited", "retry_after": 0}})")
            << "You've reached the search limit — try again in a minute";
        QTest::newRow("rate limited, retry-after 45")
            << 429 << QByteArray(R"({"detail": {"code": "image_search_rate_limited", "retry_after": 45}})")
            << "You've reached the search limit — try again in 45 seconds";
        QTest::newRow("blocked") << 400 << QByteArray(R"({"detail": {"code": "image_search_blocked_term"}})")
                                 << "This word can't be searched";
        QTest::newRow("unavailable") << 502 << QByteArray(R"({"detail": "down"})")
                                     << "Search is unavailable right now — try again later";
    }
    void searchFailuresAreShownInTheLanguage() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Fixture f;
        f.backend.server().route("POST", "/api/images/search", [status, body](const FakeHttpRequest&) {
            return status == 0 ? FakeHttpResponse::dropped() : FakeHttpResponse::json(status, body);
        });
        WebImageSearchPanel& panel = f.open();
        f.searchFor(QStringLiteral("ball"));
        auto* label = panel.findChild<QLabel*>("web-message");
        QCOMPARE(label->text(), message);
        QVERIFY(label->isVisible());
        QVERIFY(panel.results().isEmpty());
    }

    void retryWaits_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<std::optional<int>>("retryAfter");
        QTest::addColumn<int>("firstWait");   // seconds; -1: no retry
        QTest::addColumn<int>("secondWait");  // seconds; -1: no retry
        // webSaveRetryDelay takes the number of the attempt that just failed. Rate-limit hints
        // above 30 are held at 30 (60 gives 30), hints of 0 or 1 fall back to the offline schedule
        // of 2 then 5 seconds, and blocked never retries; attempt 3 always yields none.
        const int rateLimited = int(ImageSearchFailure::rateLimited);
        QTest::newRow("offline") << int(ImageSearchFailure::offline) << std::optional<int>() << 2 << 5;
        QTest::newRow("retry-after 10") << rateLimited << std::optional<int>(10) << 10 << 10;
        QTest::newRow("retry-after 60") << rateLimited << std::optional<int>(60) << 30 << 30;
        QTest::newRow("retry-after 1") << rateLimited << std::optional<int>(1) << 2 << 5;
        QTest::newRow("retry-after 0") << rateLimited << std::optional<int>(0) << 2 << 5;
        QTest::newRow("blocked") << int(ImageSearchFailure::blocked) << std::optional<int>() << -1 << -1;
    }
    void retryWaits() {
        QFETCH(int, failure);
        QFETCH(std::optional<int>, retryAfter);
        QFETCH(int, firstWait);
        QFETCH(int, secondWait);
        const auto kind = ImageSearchFailure(failure);
        // -1 in the table means no retry and maps to nullopt.
        const auto expect = [](int s) { return s < 0 ? std::nullopt : std::optional<seconds>(seconds(s)); };
        QCOMPARE(webSaveRetryDelay(1, kind, retryAfter), expect(firstWait));
        QCOMPARE(webSaveRetryDelay(2, kind, retryAfter), expect(secondWait));
        QCOMPARE(webSaveRetryDelay(3, kind, retryAfter), std::nullopt);
    }

    void aPickShowsAtOnceAndIsSaved() {
        Fixture f;
        WebImageSearchPanel& panel = f.open();
        f.searchFor(QStringLiteral("cat"));
        const WebImageResult hit = panel.results().first();
        // Clears the search event so only the pick's event is checked.
        f.analyticsClient.events.clear();

        QTest::mouseClick(panel.findChild<WebHitCell*>("web-hit-" + hit.id), Qt::LeftButton);
        // The picture switches at once to a path built from the hit id, before the save completes.
        WebPictureFields shown;
        shown.imagePath = "pixabay://" + hit.id;
        shown.imageSource = ImageSource::pixabay;
        QCOMPARE(f.picture, shown);  // no ids, not pinned
        QVERIFY(f.pending && !f.pending->isComplete());
        QCOMPARE(f.analyticsClient.events, QStringList{QStringLiteral("web_image_selected")});
        QCOMPARE(f.analyticsClient.properties.last().value("tileId", std::string()), std::string("tile-7"));

        // Runs the save to its end; success keeps the shown picture and asks for no retry wait.
        test::awaitTask(awaitWebPictureSave(f.pending));
        QCOMPARE(f.backend.savedImageIds(kEmail), QStringList{hit.id});
        QCOMPARE(f.picture, shown);
        QVERIFY(f.waits.asked.isEmpty());
        QVERIFY(panel.findChild<WebHitCell*>("web-hit-" + hit.id)->isSelected());
        // A finished save is no longer held as pending.
        QCOMPARE(panel.pendingSave(), nullptr);
    }

    // The save of a pick fails without a connection: the picture shows at once, the save is tried again after 2
    // and 5 seconds, and then every field of the earlier picture comes back (also that it was pinned) before the
    // host's wait on the save ends.
    void anOfflineSaveRetriesThenRestoresTheWholePicture() {
        Fixture f;
        WebImageSearchPanel& panel = f.open();
        f.searchFor(QStringLiteral("cat"));
        f.answerSave([](const FakeHttpRequest&) { return FakeHttpResponse::dropped(); });
        const WebImageResult hit = panel.results().first();

        panel.selectHit(hit);
        QCOMPARE(f.picture.imagePath, "pixabay://" + hit.id);
        const std::shared_ptr<WebImageSaveCompletion> pending = f.pending;
        std::optional<WebPictureFields> pictureWhenSettled;
        // Captures the host's picture at the moment the completion fires, to prove the restore
        // came first.
        connect(pending.get(), &WebImageSaveCompletion::completed, this, [&] { pictureWhenSettled = f.picture; });

        // Each finished save reply counts one attempt: the first, then one after 2 s, then one
        // after 5 s.
        QTRY_COMPARE(f.waits.asked, (QList<seconds>{seconds(2)}));
        QCOMPARE(f.saveAttempts, 1);
        f.waits.releaseAll();
        QTRY_COMPARE(f.waits.asked, (QList<seconds>{seconds(2), seconds(5)}));
        QCOMPARE(f.saveAttempts, 2);
        QVERIFY(!pending->isComplete());
        f.waits.releaseAll();

        QTRY_VERIFY(pending->isComplete());
        QCOMPARE(f.saveAttempts, 3);
        QCOMPARE(f.picture, catalogPicture());
        QCOMPARE(pictureWhenSettled, std::optional<WebPictureFields>(catalogPicture()));
        QCOMPARE(panel.findChild<QLabel*>("web-message")->text(),
                 QStringLiteral("Web image search needs an internet connection"));
        // No third wait: after the third failure the save gives up and restores.
        QCOMPARE(f.waits.asked.size(), 2);
    }

    void aBlockedSaveRollsBackAtOnce() {
        Fixture f;
        // An animated picture with every animation field set, so the restore must bring all of
        // them back.
        WebPictureFields animated;
        animated.imagePath = QStringLiteral("assets/animations/77.webp");
        animated.imageSource = ImageSource::animation;
        animated.tovakaId = 77;
        animated.imagePinned = true;
        animated.animationPlayMode = QStringLiteral("loop");
        animated.animationLineMode = QStringLiteral("static");
        animated.animationShowBackground = false;
        WebImageSearchPanel& panel = f.open(animated);
        f.searchFor(QStringLiteral("cat"));
        f.answerSave([](const FakeHttpRequest&) {
            return FakeHttpResponse::json(400, R"({"detail": {"code": "image_search_blocked_term"}})");
        });
        panel.selectHit(panel.results().first());
        QCOMPARE(f.picture.imageSource, ImageSource::pixabay);
        QTRY_VERIFY(f.pending->isComplete());
        // Blocked is final, so no retry wait is asked.
        QVERIFY(f.waits.asked.isEmpty());
        QCOMPARE(f.picture, animated);
        QCOMPARE(panel.failureMessage(), QStringLiteral("This word can't be searched"));
    }

    // A second pick while the first one's save still waits: the first stops trying, and when the second fails
    // for good the tile goes back to the picture it had before both, never to the first pick the backend did not
    // keep.
    void aNewerPickStopsTheOlderSaveAndNeverRestoresAnUnsavedPick() {
        Fixture f;
        WebImageSearchPanel& panel = f.open();
        f.searchFor(QStringLiteral("cat"));
        QVERIFY(panel.results().size() >= 2);
        const WebImageResult first = panel.results().at(0);
        const WebImageResult second = panel.results().at(1);
        f.answerSave([](const FakeHttpRequest&) { return FakeHttpResponse::dropped(); });

        panel.selectHit(first);
        const auto firstSave = f.pending;
        // The first pick's save has failed once and sits in its 2 s wait.
        QTRY_COMPARE(f.waits.asked.size(), 1);
        panel.selectHit(second);
        QCOMPARE(f.picture.imagePath, "pixabay://" + second.id);
        // The second pick's save fails once too and waits alongside it.
        QTRY_COMPARE(f.waits.asked.size(), 2);

        // Both wait; the first finds the tile on another picture and gives up without a word.
        f.waits.releaseAll();
        QTRY_VERIFY(firstSave->isComplete());
        QCOMPARE(f.picture.imagePath, "pixabay://" + second.id);
        QVERIFY(panel.failureMessage().isEmpty());

        // Only the second pick's next wait is left.
        QTRY_COMPARE(f.waits.pendingCount(), 1);
        f.waits.releaseAll();
        QTRY_VERIFY(f.pending->isComplete());
        QCOMPARE(f.picture, catalogPicture());
        QCOMPARE(f.saveAttempts, 4);  // one for the first pick, three for the second
    }

    void closingThePanelEndsThePendingSave() {
        Fixture f;
        WebImageSearchPanel& panel = f.open();
        f.searchFor(QStringLiteral("cat"));
        f.answerSave([](const FakeHttpRequest&) { return FakeHttpResponse::dropped(); });
        panel.selectHit(panel.results().first());
        QTRY_COMPARE(f.waits.asked.size(), 1);
        // Changes seen before closing, to check that closing reports no picture.
        const int changes = f.changes;

        // The hit id behind the shown picture, used to ask the service for a save still held for
        // it.
        const QString id = pixabayIdFromPath(f.picture.imagePath).value();
        // Destroying the panel completes the host's pending save at once.
        f.panel.reset();
        QVERIFY(f.pending->isComplete());
        // Releasing the wait after the panel is gone must not start another attempt.
        f.waits.releaseAll();
        // No second attempt started: the service would hold it as the pending save of the id.
        bool idle = false;
        auto waiting = markDone(f.search.pendingSaveFor(id), &idle);
        QVERIFY(idle);
        QCOMPARE(f.waits.pendingCount(), 0);
        QCOMPARE(f.changes, changes);
    }

    void theWebChipSearchesTheWordOnce() {
        Fixture f;
        WebImageSearchPanel& panel = f.open();
        // The word is trimmed and searched.
        panel.openWithWord(QStringLiteral(" cat "));
        QTRY_VERIFY(panel.hasSearched() && !panel.isSearching());
        QCOMPARE(panel.query(), QStringLiteral("cat"));
        // A second word after a search has run is ignored: still one request and the old query.
        panel.openWithWord(QStringLiteral("dog"));
        QCoreApplication::processEvents();
        QCOMPARE(f.requestsTo("/api/images/search"), 1);
        QCOMPARE(panel.query(), QStringLiteral("cat"));
    }

    void withoutAServiceNothingHappens() {
        Fixture f;
        // No search service and no callbacks: searching and picking must do nothing and send no
        // request.
        WebImageSearchPanel panel({.imageSearch = nullptr,
                                   .imageLoader = f.loader,
                                   .thumbHints = f.hints,
                                   .analytics = f.analytics,
                                   .retryWait = f.waits.wait()},
                                  QStringLiteral("t"), {});
        panel.setQuery(QStringLiteral("cat"));
        panel.runSearch(true);
        WebImageResult hit;
        hit.id = QStringLiteral("1");
        panel.selectHit(hit);
        QVERIFY(!panel.hasSearched());
        QCOMPARE(f.backend.server().requests().size(), 0);
    }
};

// Creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestWebImageSearch)
#include "test_web_image_search.moc"
