/*
 * Checks AppConfigService and the reply types it parses against a FakeBackend, with settings kept
 * in a MemoryPreferences. A sync copies the backend's whole configuration into the preferences
 * under kCacheKey, and a failed sync leaves the old cached text in place. AppVersionStatus and
 * BroadcastMessage are tested both straight from JSON and through the service's version-check and
 * broadcast calls. Each test builds its own backend, network manager, client, preferences and
 * service, so no state carries over between tests.
 */
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

#include "core/util/json_format_exception.h"
#include "data/services/api_exception.h"
#include "data/services/app_config_service.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;
using test::awaitTask;

namespace {

// Built from the service's own constant, so the tests read and seed the same preferences entry
// that the service writes.
const QString kCacheKey = QString::fromLatin1(AppConfigService::kCacheKey);

// Listening on port 0 makes the OS pick a free local port. Closing the server leaves nothing
// listening there, so a request to that port fails to connect, which stands for being offline.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace

class TestAppConfigService : public QObject {
    Q_OBJECT

private slots:
    // Json is ordered_json, so dump() keeps the key order of the literal, and the cached text must
    // match that dump exactly.
    void syncCachesTheWholeConfiguration() {
        FakeBackend backend;
        const Json config = Json::parse(
            R"({"word_replacements":[{"from":"a","to":"b"}],"word_overrides":[{"word":"מים","nikud":"מַיִם"}],"ratio":2.0})");
        backend.setAppConfig(config);
        QNetworkAccessManager network;
        TovakaApiClient client(&network, backend.origin());
        client.tokenStore().accessToken = QStringLiteral("tok");
        MemoryPreferences preferences;
        AppConfigService service(client, preferences);

        QVERIFY(awaitTask(service.sync()));

        QCOMPARE(preferences.getString(kCacheKey), std::optional<QString>(QString::fromStdString(config.dump())));
        // The client holds a token, yet the configuration request carries no Authorization header.
        QCOMPARE(backend.server().requests().first().header("Authorization"), QByteArray());
    }

    // Three ways to fail: an origin that refuses connections, a 503 reply, and a 200 reply whose
    // body is a JSON array rather than an object.
    void aFailedSyncKeepsTheCache_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("offline") << "offline";
        QTest::newRow("error reply") << "error";
        QTest::newRow("reply that is not an object") << "shape";
    }

    void aFailedSyncKeepsTheCache() {
        QFETCH(QString, failure);
        FakeBackend backend;
        // The error and shape rows replace the backend's route. The offline row keeps the backend
        // unchanged and instead points the client at a closed port.
        if (failure == QLatin1String("error")) {
            backend.server().route("GET", "/api/app-config",
                                   [](const FakeHttpRequest&) { return FakeHttpResponse::json(503, "{}"); });
        } else if (failure == QLatin1String("shape")) {
            backend.server().route("GET", "/api/app-config",
                                   [](const FakeHttpRequest&) { return FakeHttpResponse::json(200, "[1]"); });
        }
        const QString origin = failure == QLatin1String("offline")
                                   ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort())
                                   : backend.origin();
        QNetworkAccessManager network;
        TovakaApiClient client(&network, origin);
        MemoryPreferences preferences;
        // The cache is seeded first, so the test can show that a failed sync does not overwrite or
        // clear it.
        preferences.setString(kCacheKey, R"({"word_overrides":[]})");
        AppConfigService service(client, preferences);

        // A failed sync returns false. It does not throw, because an exception here would fail the
        // test before the comparison.
        QCOMPARE(awaitTask(service.sync()), false);

        QCOMPARE(preferences.getString(kCacheKey), std::optional<QString>(R"({"word_overrides":[]})"));
    }

    // For rows marked not readable, fromJson must throw JsonFormatException, and the remaining
    // columns are never fetched.
    void versionReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<QString>("minSupported");
        QTest::addColumn<bool>("requiresUpdate");
        QTest::addColumn<bool>("optionalUpdate");
        // Members that are missing fall back to status "ok" and empty strings, with neither update
        // flag set.
        QTest::newRow("empty reply is ok") << "{}" << true << "ok"
                                           << ""
                                           << "" << false << false;
        // Members that are explicitly null are read the same way as missing ones.
        QTest::newRow("null members") << R"({"status":null,"update_url":null,"min_supported":null,"latest":null})"
                                      << true << "ok"
                                      << ""
                                      << "" << false << false;
        // update_required counts as requiring an update even when no update_url is given.
        QTest::newRow("required without address")
            << R"({"status":"update_required","min_supported":"2.0.0"})" << true << "update_required"
            << ""
            << "2.0.0" << true << false;
        QTest::newRow("optional update") << R"({"status":"update_available","update_url":"https://x/y","latest":"3"})"
                                         << true << "update_available"
                                         << "https://x/y"
                                         << "" << false << true;
        // A member of the wrong type makes the reply unreadable rather than falling back to a
        // default.
        QTest::newRow("status not text") << R"({"status":1})" << false << ""
                                         << ""
                                         << "" << false << false;
        QTest::newRow("latest not text") << R"({"status":"ok","latest":3})" << false << ""
                                         << ""
                                         << "" << false << false;
        QTest::newRow("not an object") << "[]" << false << ""
                                       << ""
                                       << "" << false << false;
    }

    void versionReplies() {
        QFETCH(QString, reply);
        QFETCH(bool, readable);
        // Every row holds valid JSON, so the parse itself never throws, and any exception comes
        // from fromJson.
        const Json json = Json::parse(reply.toStdString());
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, AppVersionStatus::fromJson(json));
            return;
        }
        QFETCH(QString, status);
        QFETCH(QString, updateUrl);
        QFETCH(QString, minSupported);
        QFETCH(bool, requiresUpdate);
        QFETCH(bool, optionalUpdate);
        const AppVersionStatus result = AppVersionStatus::fromJson(json);
        QCOMPARE(result.status, status);
        QCOMPARE(result.updateUrl, updateUrl);
        QCOMPARE(result.minSupported, minSupported);
        QCOMPARE(result.requiresUpdate(), requiresUpdate);
        QCOMPARE(result.hasOptionalUpdate(), optionalUpdate);
    }

    // Text made only of blanks is kept exactly as sent, and enabled stays true. Null members read
    // as disabled with empty text, while wrongly typed members throw.
    void broadcastReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing members") << "{}" << true << false << "";
        QTest::newRow("enabled with blanks") << R"({"enabled":true,"text":"   "})" << true << true << "   ";
        QTest::newRow("null members") << R"({"enabled":null,"text":null})" << true << false << "";
        QTest::newRow("enabled not boolean") << R"({"enabled":"yes","text":"x"})" << false << false << "";
        QTest::newRow("text not text") << R"({"enabled":true,"text":5})" << false << false << "";
    }

    void broadcastReplies() {
        QFETCH(QString, reply);
        QFETCH(bool, readable);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        const Json json = Json::parse(reply.toStdString());
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, BroadcastMessage::fromJson(json));
            return;
        }
        QCOMPARE(BroadcastMessage::fromJson(json), (BroadcastMessage{enabled, text}));
    }

    // The backend's minimum is 1.2.0 and its latest is 1.3.0. So 1.1.9 falls below the minimum and
    // needs an update, 1.2.0 meets the minimum but is below the latest, and 1.3.0 is current.
    void versionCheckAndBroadcastAgainstTheBackend_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("status");
        QTest::newRow("below the minimum") << "1.1.9+30"
                                           << "update_required";
        QTest::newRow("below the latest") << "1.2.0+31"
                                          << "update_available";
        QTest::newRow("current") << "1.3.0+40"
                                 << "ok";
    }

    void versionCheckAndBroadcastAgainstTheBackend() {
        QFETCH(QString, version);
        QFETCH(QString, status);
        FakeBackend backend;
        backend.setVersionPolicy("1.2.0", "1.3.0", "https://example.org/download");
        backend.setBroadcast(true, "Maintenance tonight");
        QNetworkAccessManager network;
        TovakaApiClient client(&network, backend.origin());
        MemoryPreferences preferences;
        AppConfigService service(client, preferences);

        // Both calls go to the same backend. The version check runs first, which is why the check
        // below reads the first recorded request.
        const AppVersionStatus result = awaitTask(service.checkVersion("windows", version));
        const BroadcastMessage message = awaitTask(service.fetchBroadcast());

        QCOMPARE(result.status, status);
        QCOMPARE(result.updateUrl, QStringLiteral("https://example.org/download"));
        QCOMPARE(result.minSupported, QStringLiteral("1.2.0"));
        QCOMPARE(message, (BroadcastMessage{true, "Maintenance tonight"}));
        // The version is sent as the last query parameter, with its '+' encoded as %2B, because a
        // raw '+' in a query would be read as a space.
        QVERIFY(backend.server().requests().first().target.endsWith("&version=" + version.replace("+", "%2B")));
    }

    // The version and the build number are joined with a '+'.
    void versionText() { QCOMPARE(AppConfigService::versionText("1.4.0", "52"), QStringLiteral("1.4.0+52")); }
};

// The moc output is included because the Q_OBJECT test class is defined in this source file.
QTEST_MAIN(TestAppConfigService)
#include "test_app_config_service.moc"
