/*
 * Tests the PixabayImage widget against a local fake HTTP server. A Fixture wires an API client,
 * media storage in a temporary folder, an image search service whose save path asks media storage
 * to ensure a local copy, thumbnail hints and an image loader, then builds views. Thumbnails come
 * back red and full copies blue, so a test can tell by pixel colour which source a view shows.
 * Held streams let a test keep a response open and then finish or abort it. Tests check the view's
 * showing state, copyReady, and how many copy requests reached the server, to see when fetches are
 * shared or skipped. The last test checks ThumbHints on its own.
 */
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include "data/services/authenticated_image_loader.h"
#include "data/services/image_search_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/widgets/pixabay_image.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using Showing = PixabayImage::Showing;
using tovaka::test::awaitTask;

Q_DECLARE_METATYPE(tovaka::PixabayImage::Showing)

namespace {

// Encodes a solid 8x6 image in the given format; JPEG is lossy, so decoded colours are compared
// with near().
QByteArray encoded(QColor color, const char* format) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

FakeHttpResponse picture(const QByteArray& bytes, const QByteArray& type) {
    FakeHttpResponse response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), type));
    response.body = bytes;
    return response;
}

// Each channel must differ by under 40: blue (0,0,255) decoded as (3,1,248) passes, while red
// (255,0,0) against blue fails on both red and blue.
bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

struct Fixture {
    // Members are built in declaration order, so the network, uuids and client exist before media,
    // search and loader use them. The search service's ensure callback goes to
    // media.ensurePixabayImage, which links a save to the local copy. The loader gets an empty
    // token.
    Fixture()
        : client(&network, server.baseUrl().toString()),
          media(nullptr, nullptr, &uuids, &network, QUrl(server.baseUrl().toString() + "/api")),
          search(
              client, [] { return QStringLiteral("en"); }, [this](QString id) { return media.ensurePixabayImage(id); },
              [](const QString&) {}),
          loader(&network, server.baseUrl().toString(), [] { return QString(); }) {
        // Copies land under media/pixabay/<id>.jpg in the temporary folder, the path that
        // writeCopy and the file checks use.
        media.initialize(dir.path());
        // Thumbnails are red, saved copies blue; unknown ids are missing.
        server.routePrefix("GET", "/api/images/thumb/", [](const FakeHttpRequest& request) {
            // Only the id "missing" gets a 404; every other thumbnail is a red PNG.
            if (request.path().endsWith("/missing")) return FakeHttpResponse::text(404, "no");
            return picture(encoded(Qt::red, "PNG"), "image/png");
        });
        server.routePrefix("GET", "/api/images/", [this](const FakeHttpRequest& request) {
            // The id is the last path segment. A held stream wins over an available copy, and
            // anything else is a 404.
            const QString id = request.path().section('/', -1);
            if (heldCopies.contains(id)) return FakeHttpResponse::streamed(200, "image/jpeg", heldCopies.value(id));
            if (availableCopies.contains(id)) return picture(encoded(Qt::blue, "JPG"), "image/jpeg");
            return FakeHttpResponse::text(404, "no");
        });
    }

    QUrl thumb(const QString& id) const { return QUrl(server.baseUrl().toString() + "/api/images/thumb/" + id); }

    PixabayImage* image(const QString& id) {
        // The views vector owns each view; the fallback factory makes a label named "fallback" so
        // tests can find it and check its geometry.
        auto* view = new PixabayImage({search, media, hints, loader}, id, [](QWidget* parent) {
            auto* fallback = new QLabel("fallback", parent);
            fallback->setObjectName("fallback");
            return fallback;
        });
        view->resize(80, 60);
        view->show();
        views.emplace_back(view);
        return view;
    }

    int copyRequests(const QString& id) const {
        // Only exact copy paths count, so thumbnail requests for the same id are left out.
        const QList<FakeHttpRequest> requests = server.requests();
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&id](const FakeHttpRequest& r) { return r.path() == "/api/images/" + id; }));
    }

    // Puts a copy where media storage looks for it, without any network request.
    void writeCopy(const QString& id, const QByteArray& bytes) {
        QDir().mkpath(dir.path() + "/media/pixabay");
        QFile file(dir.path() + "/media/pixabay/" + id + ".jpg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    FakeHttpServer server;
    QNetworkAccessManager network;
    FakeUuidGenerator uuids;
    TovakaApiClient client;
    MediaStorageService media;
    ImageSearchService search;
    ThumbHints hints;
    AuthenticatedImageLoader loader;
    // Copies whose response stays open until the test writes, finishes or aborts the stream.
    QHash<QString, std::shared_ptr<FakeHttpStream>> heldCopies;
    // Ids served as a finished blue JPEG.
    QSet<QString> availableCopies;
    std::vector<std::unique_ptr<PixabayImage>> views;
};

}  // namespace

class TestPixabayImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thumbnailWhileTheCopyIsFetchedThenTheFile() {
        Fixture f;
        // The copy request stays open, so only the thumbnail can arrive at first.
        auto held = FakeHttpStream::create();
        f.heldCopies.insert("101", held);
        f.hints.registerThumbHint("101", f.thumb("101"));

        PixabayImage* view = f.image("101");
        QTRY_COMPARE(view->showing(), Showing::thumbnail);
        QVERIFY(near(view->image().pixelColor(0, 0), Qt::red));
        // copyReady is empty while the copy is still being fetched.
        QVERIFY(!view->copyReady().has_value());

        held->write(encoded(Qt::blue, "JPG"));
        held->finish();
        QTRY_COMPARE(view->showing(), Showing::file);
        QCOMPARE(view->copyReady(), std::optional<bool>(true));
        QVERIFY(near(view->image().pixelColor(0, 0), Qt::blue));
        // The fetched copy is also saved to disk, and the fallback is absent or hidden.
        QVERIFY(QFileInfo::exists(f.dir.path() + "/media/pixabay/101.jpg"));
        QVERIFY(!view->fallbackView() || !view->fallbackView()->isVisible());
    }

    // A hint alone keeps the thumbnail; no hint, or a hint whose thumbnail is a 404, shows the
    // fallback.
    void placeholderWhenThereIsNoCopy_data() {
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Showing>("expected");
        QTest::newRow("thumbnail, no copy") << true << "202" << Showing::thumbnail;
        QTest::newRow("no thumbnail, no copy") << false << "203" << Showing::fallback;
        QTest::newRow("broken thumbnail, no copy") << true << "missing" << Showing::fallback;
    }

    void placeholderWhenThereIsNoCopy() {
        QFETCH(bool, hint);
        QFETCH(QString, id);
        QFETCH(Showing, expected);
        Fixture f;
        if (hint) f.hints.registerThumbHint(id, f.thumb(id));
        PixabayImage* view = f.image(id);
        QTRY_COMPARE(view->copyReady(), std::optional<bool>(false));
        QTRY_COMPARE(view->showing(), expected);
        if (expected == Showing::fallback) {
            QVERIFY(view->fallbackView());
            QVERIFY(view->fallbackView()->isVisible());
            // The fallback fills the whole view.
            QCOMPARE(view->fallbackView()->geometry(), view->rect());
        }
    }

    void copyOnDisk_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Showing>("expected");
        // A copy already on disk is used without any copy request; if it cannot be decoded the
        // view falls back, even though a thumbnail hint exists.
        QTest::newRow("decodable") << encoded(Qt::blue, "JPG") << Showing::file;
        QTest::newRow("undecodable") << QByteArray("not a picture") << Showing::fallback;
    }

    void copyOnDisk() {
        QFETCH(QByteArray, bytes);
        QFETCH(Showing, expected);
        Fixture f;
        f.writeCopy("303", bytes);
        f.hints.registerThumbHint("303", f.thumb("303"));
        PixabayImage* view = f.image("303");
        QTRY_COMPARE(view->copyReady(), std::optional<bool>(true));
        QCOMPARE(view->showing(), expected);
        QCOMPARE(f.copyRequests("303"), 0);
        // The thumbnail arriving late does not replace what the copy decided.
        QTest::qWait(20);
        QCOMPARE(view->showing(), expected);
    }

    void waitsForASaveInProgress() {
        Fixture f;
        auto saveReply = FakeHttpStream::create();
        // The save's reply is held open, so the save stays in progress while the view is created.
        f.server.route("POST", "/api/images/save", [saveReply](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/json", saveReply);
        });
        f.availableCopies.insert("404404");
        WebImageResult hit;
        hit.id = "404404";
        auto saving = f.search.save(hit);
        QVERIFY(f.server.waitForRequests(1));

        PixabayImage* view = f.image("404404");
        QCoreApplication::processEvents();
        // While the save runs, the view neither fetches the copy nor reports a result.
        QVERIFY(!view->copyReady().has_value());
        QCOMPARE(f.copyRequests("404404"), 0);

        saveReply->write("{\"ref\":\"pixabay://404404\"}");
        saveReply->finish();
        QTRY_COMPARE(view->showing(), Showing::file);
        // The view and the save's own download share one fetch.
        QCOMPARE(f.copyRequests("404404"), 1);
    }

    // The editor retries a failed save; the view asked for the copy after the first attempt, when the backend did
    // not have it yet, and must show the picture once a later attempt succeeds.
    void triesAgainAfterALaterSave_data() {
        QTest::addColumn<bool>("fetchStillRunning");
        QTest::newRow("the first fetch answered before the retry") << false;
        QTest::newRow("the first fetch still under way at the retry") << true;
    }

    void triesAgainAfterALaterSave() {
        QFETCH(bool, fetchStillRunning);
        Fixture f;
        bool backendKeepsIt = false;
        f.server.route("POST", "/api/images/save", [&backendKeepsIt](const FakeHttpRequest&) {
            // The backend answers 503 until the test sets backendKeepsIt.
            if (!backendKeepsIt) return FakeHttpResponse::json(503, "{\"detail\":\"busy\"}");
            return FakeHttpResponse::json(200, "{\"ref\":\"pixabay://606\"}");
        });
        auto held = FakeHttpStream::create();
        if (fetchStillRunning) f.heldCopies.insert("606", held);
        f.hints.registerThumbHint("606", f.thumb("606"));
        WebImageResult hit;
        hit.id = "606";

        auto first = f.search.save(hit);
        PixabayImage* view = f.image("606");
        // The first save fails, but the view has already asked for the copy once.
        QVERIFY_THROWS_EXCEPTION(ImageSearchException, awaitTask(std::move(first)));
        QTRY_VERIFY(f.copyRequests("606") == 1);
        if (!fetchStillRunning) {
            QTRY_COMPARE(view->copyReady(), std::optional<bool>(false));
            QTRY_COMPARE(view->showing(), Showing::thumbnail);
        }

        backendKeepsIt = true;
        // Removing the held stream only affects later requests; a fetch already under way keeps
        // streaming from it until it is aborted.
        f.heldCopies.remove("606");
        f.availableCopies.insert("606");
        auto second = f.search.save(hit);
        QCOMPARE(awaitTask(std::move(second)), QStringLiteral("pixabay://606"));
        // The old fetch is aborted only after the second save succeeded, so its failure must not
        // undo the result of the retry.
        if (fetchStillRunning) held->abort();

        QTRY_COMPARE(view->showing(), Showing::file);
        QCOMPARE(view->copyReady(), std::optional<bool>(true));
        QVERIFY(near(view->image().pixelColor(0, 0), Qt::blue));
    }

    void restartsOnlyWhenTheIdChanges() {
        Fixture f;
        f.availableCopies.insert("501");
        PixabayImage* view = f.image("501");
        QTRY_COMPARE(view->showing(), Showing::file);
        const QImage first = view->image();
        QCOMPARE(f.copyRequests("501"), 1);

        // Setting the same id again must not refetch: with no hint, the only request so far is the
        // first copy.
        view->setId("501");
        view->update();
        QCoreApplication::processEvents();
        QCOMPARE(view->showing(), Showing::file);
        QCOMPARE(f.server.requestCount(), 1);

        // The next id's thumbnail is slow: the previous picture stays until it arrives.
        auto slowThumb = FakeHttpStream::create();
        f.server.route("GET", "/api/images/thumb/502", [slowThumb](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "image/png", slowThumb);
        });
        f.heldCopies.insert("502", FakeHttpStream::create());
        f.hints.registerThumbHint("502", f.thumb("502"));
        view->setId("502");
        // Three requests: 501's copy, 502's thumbnail and 502's held copy.
        QVERIFY(f.server.waitForRequests(3));
        QCOMPARE(view->showing(), Showing::file);
        QCOMPARE(view->image(), first);

        slowThumb->write(encoded(Qt::red, "PNG"));
        slowThumb->finish();
        QTRY_COMPARE(view->showing(), Showing::thumbnail);
        QVERIFY(near(view->image().pixelColor(0, 0), Qt::red));
        // The copy failing afterwards leaves the thumbnail shown and reports false.
        f.heldCopies.value("502")->abort();
        QTRY_COMPARE(view->copyReady(), std::optional<bool>(false));
        QCOMPARE(view->showing(), Showing::thumbnail);
    }

    void hintsKeepTheNewest400() {
        ThumbHints hints;
        for (int i = 0; i < ThumbHints::kCapacity; ++i)
            hints.registerThumbHint(QString::number(i), QUrl(QString("https://h.example/%1").arg(i)));
        // Fills the hints to kCapacity, which this test expects to be 400.
        QCOMPARE(hints.size(), 400);

        // Registering an existing id again makes it the newest, with its new address.
        hints.registerThumbHint("0", QUrl("https://h.example/zero"));
        QCOMPARE(hints.size(), 400);
        QCOMPARE(hints.ids().last(), QStringLiteral("0"));
        QCOMPARE(hints.hintFor("0"), std::optional<QUrl>(QUrl("https://h.example/zero")));

        // The 401st drops the oldest, which is now "1".
        hints.registerThumbHint("new", QUrl("https://h.example/new"));
        QCOMPARE(hints.size(), 400);
        QVERIFY(!hints.hintFor("1").has_value());
        QVERIFY(hints.hintFor("0").has_value());
        QCOMPARE(hints.ids().first(), QStringLiteral("2"));
        QCOMPARE(hints.ids().last(), QStringLiteral("new"));
    }
};

QTEST_MAIN(TestPixabayImage)
#include "test_pixabay_image.moc"
