/*
 * Checks AuthenticatedImageLoader against two FakeHttpServers: the backend whose base URL the
 * loader is given, and a second server on another port. The loader attaches the bearer token only
 * to requests for the backend's origin. It shares one request among concurrent loads of the same
 * URL and keeps successful images in memory. Failed loads, URLs that are not web addresses, and
 * requests that run past the time limit all give a null image.
 */
#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QtTest>

#include "data/services/authenticated_image_loader.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"

using namespace tovaka;

namespace {

const QString kToken = QStringLiteral("secret-token-123");

// Encodes a 4×3 image of one color as PNG bytes in memory.
QByteArray pngBytes(QColor color = Qt::red) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a response that carries a PNG image and its image/png content type.
FakeHttpResponse png() {
    FakeHttpResponse response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    response.body = pngBytes();
    return response;
}

struct Fixture {
    // Both servers answer every path under the thumb prefix, so any id loads an image.
    Fixture() {
        backend.routePrefix("GET", "/api/images/thumb/", [](const FakeHttpRequest&) { return png(); });
        other.routePrefix("GET", "/api/images/thumb/", [](const FakeHttpRequest&) { return png(); });
    }

    // The token lambda reads token_ through this each time it is called, so it returns the value
    // set here. An empty token stands for being signed out. Creating a new loader destroys the
    // previous one.
    AuthenticatedImageLoader& loader(QString token = kToken) {
        token_ = token;
        instance = std::make_unique<AuthenticatedImageLoader>(&network, backend.baseUrl().toString(),
                                                              [this] { return token_; });
        return *instance;
    }

    QUrl backendThumb(const QString& id = "abc") const {
        return QUrl(backend.baseUrl().toString() + "/api/images/thumb/" + id);
    }

    FakeHttpServer backend;
    FakeHttpServer other;
    QNetworkAccessManager network;
    std::unique_ptr<AuthenticatedImageLoader> instance;
    QString token_;
};

}  // namespace

class TestAuthenticatedImageLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsTheBearerHeaderOnlyToTheBackend_data() {
        QTest::addColumn<bool>("toBackend");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("expectedHeader");
        // An empty token sends no header. A server on another port never gets one, even when a
        // token is set.
        QTest::newRow("backend, signed in") << true << kToken << QByteArray("Bearer " + kToken.toUtf8());
        QTest::newRow("backend, signed out") << true << QString() << QByteArray();
        QTest::newRow("other port, signed in") << false << kToken << QByteArray();
    }

    void sendsTheBearerHeaderOnlyToTheBackend() {
        QFETCH(bool, toBackend);
        QFETCH(QString, token);
        QFETCH(QByteArray, expectedHeader);
        Fixture f;
        const QUrl url = toBackend ? f.backendThumb("x1") : QUrl(f.other.baseUrl().toString() + "/api/images/thumb/x1");
        const QImage image = test::awaitTask(f.loader(token).load(url));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(4, 3));

        FakeHttpServer& server = toBackend ? f.backend : f.other;
        QCOMPARE(server.requestCount(), 1);
        const FakeHttpRequest request = server.requests().first();
        QCOMPARE(request.header("Authorization"), expectedHeader);
        // The token is not copied into the request address.
        QVERIFY(!request.target.contains(kToken));
        QCOMPARE(request.path(), QStringLiteral("/api/images/thumb/x1"));
    }

    // A spelled-out default port matches an omitted one, a trailing slash on the origin does not
    // matter, and the host compares without regard to case. A different scheme or port, a host
    // that merely starts with the origin's host, or a file URL is treated as a different origin.
    void comparesOrigins_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("same");
        QTest::newRow("same") << "https://api.example/api/images/thumb/1"
                              << "https://api.example" << true;
        QTest::newRow("default port spelled out") << "https://api.example:443/x"
                                                  << "https://api.example/" << true;
        QTest::newRow("host case") << "https://API.example/x"
                                   << "https://api.example" << true;
        QTest::newRow("other host") << "https://cdn.example/x"
                                    << "https://api.example" << false;
        QTest::newRow("lookalike host") << "https://api.example.evil.test/x"
                                        << "https://api.example" << false;
        QTest::newRow("other scheme") << "http://api.example/x"
                                      << "https://api.example" << false;
        QTest::newRow("other port") << "https://api.example:8443/x"
                                    << "https://api.example" << false;
        QTest::newRow("not web") << "file:///api.example/x"
                                 << "https://api.example" << false;
    }

    void comparesOrigins() {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QFETCH(bool, same);
        QCOMPARE(AuthenticatedImageLoader::isSameOrigin(QUrl(url), QUrl(origin)), same);
    }

    // Both loads start before either is awaited, so the second joins the first's request and only
    // one request reaches the server. The image is then kept, so a third load makes no request.
    void concurrentLoadsShareOneRequest() {
        Fixture f;
        AuthenticatedImageLoader& loader = f.loader();
        auto first = loader.load(f.backendThumb("shared"));
        auto second = loader.load(f.backendThumb("shared"));
        const QImage a = test::awaitTask(std::move(first));
        const QImage b = test::awaitTask(std::move(second));
        QVERIFY(!a.isNull());
        QCOMPARE(a, b);
        QCOMPARE(f.backend.requestCount(), 1);

        // Kept in memory afterwards.
        const QImage again = test::awaitTask(loader.load(f.backendThumb("shared")));
        QCOMPARE(again, a);
        QCOMPARE(f.backend.requestCount(), 1);
    }

    // A non-2xx status fails even when the body is a valid PNG, and a 200 reply whose body is not
    // an image also fails.
    void failuresGiveANullImage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("missing");
        QTest::newRow("server error with a picture") << 500 << pngBytes();
        QTest::newRow("not a picture") << 200 << QByteArray("<html>");
    }

    void failuresGiveANullImage() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.backend.route("GET", "/api/images/thumb/bad",
                        [status, body](const FakeHttpRequest&) { return FakeHttpResponse::text(status, body); });
        AuthenticatedImageLoader& loader = f.loader();
        QVERIFY(test::awaitTask(loader.load(f.backendThumb("bad"))).isNull());
        // A failure is not remembered: the next load asks again.
        QVERIFY(test::awaitTask(loader.load(f.backendThumb("bad"))).isNull());
        // Two requests show the failed result was not kept.
        QCOMPARE(f.backend.requestCount(), 2);
    }

    // A data URL and an empty URL give a null image without any request reaching the backend.
    void addressesOtherThanWebGiveANullImage() {
        Fixture f;
        AuthenticatedImageLoader& loader = f.loader();
        QVERIFY(test::awaitTask(loader.load(QUrl("data:image/png;base64,AAAA"))).isNull());
        QVERIFY(test::awaitTask(loader.load(QUrl())).isNull());
        QCOMPARE(f.backend.requestCount(), 0);
    }

    // The stream never sends a body, so the 50 ms request limit ends the load with a null image.
    // Aborting the stream afterwards closes the response that was left hanging.
    void givesUpAfterTheTimeLimit() {
        Fixture f;
        auto stream = FakeHttpStream::create();
        f.backend.route("GET", "/api/images/thumb/slow", [stream](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "image/png", stream);
        });
        AuthenticatedImageLoader loader(&f.network, f.backend.baseUrl().toString(), [] { return kToken; },
                                        {.request = std::chrono::milliseconds(50)});
        QVERIFY(test::awaitTask(loader.load(f.backendThumb("slow"))).isNull());
        stream->abort();
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(TestAuthenticatedImageLoader)
#include "test_authenticated_image_loader.moc"
