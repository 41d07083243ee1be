/*
 * Tests AnalyticsService end to end against a local fake HTTP server. Each test builds a fresh
 * PostHogAnalyticsClient aimed at that server and wraps it in an AnalyticsService gated by an
 * AnalyticsReadyFlag. It then calls service methods and parses the recorded POST bodies. A table
 * of event cases pairs each service method with the event name and exact property object it must
 * send. describe turns property objects into sorted key, kind and value lines, so a changed type
 * fails as surely as a changed value. CountingNetworkAccessManager lets tests prove synchronously
 * that no request was created before readiness or after a rejected setup.
 */
#include <QNetworkAccessManager>
#include <QTest>
#include <memory>
#include <vector>

#include "data/services/analytics_service.h"
#include "data/services/debug_log_service.h"
#include "data/services/posthog_analytics_client.h"
#include "support/fake_http_server.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

namespace {

// Expected in every body's api_key field, and must not appear in the failure log message.
const QString kProjectKey = QStringLiteral("phc_test_key_123");

// Injected clock so every event carries the same timestamp and the body's timestamp string can be
// compared exactly; the last field, 123000, shows up as the .123 fraction in the expected string.
Timestamp fixedNow() { return *Timestamp::fromUtcFields(2024, 5, 6, 7, 8, 9, 123000); }

// One table row: row is the QTest data tag, call invokes one service method, and event and
// properties are the expected event name and the exact payload minus the "$lib" key.
struct EventCase {
    const char* row;
    std::function<void(AnalyticsService&)> call;
    const char* event;
    Json properties;
};

// Every event method with the exact keys and JSON types its event must carry.
std::vector<EventCase> eventCases() {
    // Rebuilt on each call, and its fixed order makes an index a stable row id across data and
    // test functions. Several expected values are derived rather than copied: boardCreated's 5 and
    // 3 become gridSize "5x3", tileCreated adds boardCreationMethod "unknown", lockToggled(false)
    // becomes "unlocked", aiBoardGenerated picks board_type "single" for one board and "set" for
    // three, and aiEditCompleted with a null QString sends an empty prompt plus retriesNeeded 1.
    return {
        {"appFirstLaunch",
         [](AnalyticsService& a) { a.appFirstLaunch("windows"); },
         "app_first_launch",
         {{"platform", "windows"}}},
        {"profileUpdated",
         [](AnalyticsService& a) { a.profileUpdated("gender"); },
         "profile_updated",
         {{"field", "gender"}}},
        {"boardOpened",
         [](AnalyticsService& a) { a.boardOpened("b1", "Food", true, 24); },
         "board_opened",
         {{"boardId", "b1"}, {"boardName", "Food"}, {"isTemplate", true}, {"tileCount", 24}}},
        {"boardNavigated",
         [](AnalyticsService& a) { a.boardNavigated("b1", "__home__", 2, 5300); },
         "board_navigated",
         {{"fromBoardId", "b1"}, {"toBoardId", "__home__"}, {"stackDepth", 2}, {"durationMs", 5300}}},
        {"boardCreated",
         [](AnalyticsService& a) { a.boardCreated("b2", "ai", false, 5, 3); },
         "board_created",
         {{"boardId", "b2"}, {"method", "ai"}, {"isTemplate", false}, {"gridSize", "5x3"}}},
        {"templateDuplicated",
         [](AnalyticsService& a) { a.templateDuplicated("t1", "Zoo"); },
         "template_duplicated",
         {{"templateId", "t1"}, {"templateName", "Zoo"}}},
        {"boardDeleted",
         [](AnalyticsService& a) { a.boardDeleted("b1", "Food"); },
         "board_deleted",
         {{"boardId", "b1"}, {"boardName", "Food"}}},
        {"boardSettingsChanged",
         [](AnalyticsService& a) { a.boardSettingsChanged("b1", "name"); },
         "board_settings_changed",
         {{"boardId", "b1"}, {"setting", "name"}}},
        {"boardsReordered",
         [](AnalyticsService& a) { a.boardsReordered("my_boards", 7); },
         "boards_reordered",
         {{"section", "my_boards"}, {"count", 7}}},
        {"boardsPropagated",
         [](AnalyticsService& a) { a.boardsPropagated(3, 2); },
         "boards_propagated",
         {{"boardCount", 3}, {"patientCount", 2}}},
        {"defaultBoardSet",
         [](AnalyticsService& a) { a.defaultBoardSet("b1", "settings"); },
         "default_board_set",
         {{"boardId", "b1"}, {"source", "settings"}}},
        {"defaultBoardCleared",
         [](AnalyticsService& a) { a.defaultBoardCleared("home"); },
         "default_board_cleared",
         {{"source", "home"}}},
        {"tileTapped",
         [](AnalyticsService& a) { a.tileTapped("b1", "t9", "מים", "speak", "noun"); },
         "tile_tapped",
         {{"boardId", "b1"}, {"tileId", "t9"}, {"tileWord", "מים"}, {"tileAction", "speak"}, {"category", "noun"}}},
        {"tileCreated",
         [](AnalyticsService& a) { a.tileCreated("b1", "verb", true, false, "speak", "eat"); },
         "tile_created",
         {{"boardId", "b1"},
          {"category", "verb"},
          {"hasCustomImage", true},
          {"hasCustomAudio", false},
          {"tileAction", "speak"},
          {"tileWord", "eat"},
          {"boardCreationMethod", "unknown"}}},
        {"tileEdited",
         [](AnalyticsService& a) { a.tileEdited("b1", "t9", "drink", "eat", "arasaac"); },
         "tile_edited",
         {{"boardId", "b1"},
          {"tileId", "t9"},
          {"tileWord", "drink"},
          {"tileWordBefore", "eat"},
          {"tileSource", "arasaac"}}},
        {"tileDeleted",
         [](AnalyticsService& a) { a.tileDeleted("b1", "t9", "eat"); },
         "tile_deleted",
         {{"boardId", "b1"}, {"tileId", "t9"}, {"tileWord", "eat"}}},
        {"readingLinePlayed",
         [](AnalyticsService& a) { a.readingLinePlayed("b1", 4); },
         "reading_line_played",
         {{"boardId", "b1"}, {"wordCount", 4}}},
        {"undoTriggered", [](AnalyticsService& a) { a.undoTriggered("b1"); }, "undo_triggered", {{"boardId", "b1"}}},
        {"boardDuplicated",
         [](AnalyticsService& a) { a.boardDuplicated("b1"); },
         "undo_triggered",
         {{"boardId", "b1"}}},
        {"lockToggled", [](AnalyticsService& a) { a.lockToggled(false); }, "lock_toggled", {{"newState", "unlocked"}}},
        {"multiAddCompleted",
         [](AnalyticsService& a) { a.multiAddCompleted("b1", 6, 3, 2, 1, 0, true); },
         "multi_add_completed",
         {{"boardId", "b1"},
          {"tileCount", 6},
          {"arasaacCount", 3},
          {"galleryCount", 2},
          {"imageOnlyCount", 1},
          {"deletedCount", 0},
          {"boardResized", true}}},
        {"aiBoardGenerated single",
         [](AnalyticsService& a) { a.aiBoardGenerated(8400, 1, 20, "he"); },
         "ai_board_generated",
         {{"generation_time_ms", 8400},
          {"board_type", "single"},
          {"board_count", 1},
          {"tile_count", 20},
          {"language", "he"}}},
        {"aiBoardGenerated set",
         [](AnalyticsService& a) { a.aiBoardGenerated(9000, 3, 60, "ar"); },
         "ai_board_generated",
         {{"generation_time_ms", 9000},
          {"board_type", "set"},
          {"board_count", 3},
          {"tile_count", 60},
          {"language", "ar"}}},
        {"aiGenerationCompleted",
         [](AnalyticsService& a) { a.aiGenerationCompleted("b3", 16, 1, 7000, "farm animals"); },
         "ai_generation_completed",
         {{"boardId", "b3"},
          {"tileCount", 16},
          {"boardCount", 1},
          {"durationMs", 7000},
          {"model", "claude-sonnet-5"},
          {"prompt", "farm animals"}}},
        {"aiGenerationFailed",
         [](AnalyticsService& a) { a.aiGenerationFailed("unexpected"); },
         "ai_generation_failed",
         {{"errorType", "unexpected"}, {"model", "claude-sonnet-5"}}},
        {"aiEditCompleted",
         [](AnalyticsService& a) { a.aiEditCompleted("b3", 4, 3100, QString()); },
         "ai_edit_completed",
         {{"boardId", "b3"}, {"actionsCount", 4}, {"durationMs", 3100}, {"retriesNeeded", 1}, {"prompt", ""}}},
        {"aiEditFailed",
         [](AnalyticsService& a) { a.aiEditFailed("b3", "quota", 2); },
         "ai_edit_failed",
         {{"boardId", "b3"}, {"errorType", "quota"}, {"attemptsUsed", 2}}},
        {"dynamicRowGenerated",
         [](AnalyticsService& a) { a.dynamicRowGenerated("b1", 5, 1200, "after eat"); },
         "dynamic_row_generated",
         {{"boardId", "b1"}, {"wordCount", 5}, {"durationMs", 1200}, {"prompt", "after eat"}}},
        {"dynamicRowToggled",
         [](AnalyticsService& a) { a.dynamicRowToggled("b1", false); },
         "dynamic_row_toggled",
         {{"boardId", "b1"}, {"enabled", false}}},
        {"audioRecorded", [](AnalyticsService& a) { a.audioRecorded("t9"); }, "audio_recorded", {{"tileId", "t9"}}},
        {"photoAdded",
         [](AnalyticsService& a) { a.photoAdded("camera", "t9"); },
         "photo_added",
         {{"source", "camera"}, {"tileId", "t9"}}},
        {"webImageSearched",
         [](AnalyticsService& a) { a.webImageSearched("illustration", 40); },
         "web_image_searched",
         {{"provider", "pixabay"}, {"imageType", "illustration"}, {"resultCount", 40}}},
        {"webImageSelected",
         [](AnalyticsService& a) { a.webImageSelected("pixabay", "t9"); },
         "web_image_selected",
         {{"provider", "pixabay"}, {"tileId", "t9"}}},
        {"bugReported", [](AnalyticsService& a) { a.bugReported("crash"); }, "bug_reported", {{"bugType", "crash"}}},
    };
}

// Keys with their JSON kind and value, sorted: equal lists mean equal keys, values and types.
QStringList describe(const Json& object) {
    QStringList out;
    for (const auto& [key, value] : object.items()) {
        // Signed and unsigned integers both satisfy is_number_integer and show as int; nested
        // objects are not broken down, their whole dump becomes the value text.
        const char* kind = value.is_boolean()          ? "bool"
                           : value.is_number_integer() ? "int"
                           : value.is_number_float()   ? "float"
                           : value.is_string()         ? "string"
                           : value.is_object()         ? "object"
                                                       : "other";
        out << QStringLiteral("%1 (%2) = %3")
                   .arg(QString::fromStdString(key), QLatin1String(kind), QString::fromStdString(value.dump()));
    }
    // Sorting removes the ordered_json insertion order from the comparison; "$lib" lines sort
    // ahead of lowercase keys.
    out.sort();
    return out;
}

// The client adds "$lib" to every captured event, so the tables leave it out and this adds it
// back; operator[] overwrites an existing "$lib" rather than duplicating it.
Json withLib(Json properties) {
    properties["$lib"] = "tovaka-qt";
    return properties;
}

// Counts the requests handed to the network, so "nothing was sent" needs no waiting.
class CountingNetworkAccessManager : public QNetworkAccessManager {
public:
    // Incremented before delegating, so a request counts even if it later fails on the network.
    int created = 0;

protected:
    // Every get or post through the manager ends here, so the count rises at the moment a send is
    // attempted, with no event loop needed.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        ++created;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Calls every table method plus identify, registerSuperProperties and reset, to show that none of
// them leave any trace while the ready flag is unset.
void callEverything(AnalyticsService& analytics) {
    for (const EventCase& c : eventCases()) {
        c.call(analytics);
    }
    analytics.identify("dana@example.com", "female", "Dana", "windows", "1.0.0");
    analytics.registerSuperProperties();
    analytics.reset();
}

}  // namespace

class TestAnalyticsService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<CountingNetworkAccessManager> network_;
    std::unique_ptr<DebugLogService> log_;
    std::unique_ptr<PostHogAnalyticsClient> client_;
    std::unique_ptr<AnalyticsReadyFlag> ready_;
    std::unique_ptr<AnalyticsService> analytics_;
    // Backs the anonymous-id generator; init zeroes it before building the client so each test's
    // first anonymous id is "anon-1".
    int nextAnonId_ = 0;

    // All clients share the test's network manager, log and fixed clock. Ids use the
    // pre-incremented counter, so the first id is "anon-1" and the one generated after a reset is
    // "anon-2".
    std::unique_ptr<PostHogAnalyticsClient> makeClient() {
        return std::make_unique<PostHogAnalyticsClient>(
            network_.get(), log_.get(), &fixedNow, [this] { return QStringLiteral("anon-%1").arg(++nextAnonId_); });
    }

    // The host gets a trailing slash while the server route is "/capture/", so requests must land
    // on the server's capture path for tests to see them.
    AnalyticsConfig workingConfig() const {
        return {.projectKey = kProjectKey, .host = server_->baseUrl().toString() + "/"};
    }

    // Callers wait for at least index plus one requests before calling this, since it reads the
    // recorded list directly.
    Json requestBody(int index) const { return Json::parse(server_->requests().at(index).body.toStdString()); }

private slots:
    // Runs before every test function and data row: a fresh server answering 200 on capture, a
    // counting manager, a log, a client already set up, and a ready flag left unset. The service
    // drops calls until a test calls markReady. The super properties given here are what
    // registerSuperProperties later merges into events.
    void init() {
        server_ = std::make_unique<FakeHttpServer>();
        QVERIFY(server_->isListening());
        server_->route("POST", "/capture/",
                       [](const FakeHttpRequest&) { return FakeHttpResponse::json(200, R"({"status":1})"); });
        network_ = std::make_unique<CountingNetworkAccessManager>();
        log_ = std::make_unique<DebugLogService>();
        nextAnonId_ = 0;
        client_ = makeClient();
        QVERIFY(client_->setup(workingConfig()));
        ready_ = std::make_unique<AnalyticsReadyFlag>();
        analytics_ = std::make_unique<AnalyticsService>(*client_, *ready_,
                                                        AnalyticsSuperProperties{"linux", "1.2.3", "qt", "release"});
    }

    // Reset in dependency order: the service before the client it refers to, and the client before
    // the network manager and server it sends through.
    void cleanup() {
        analytics_.reset();
        client_.reset();
        network_.reset();
        server_.reset();
    }

    // Each row carries only the table index, so no std::function needs to pass through QTest's
    // data columns.
    void eventCarriesExactProperties_data() {
        QTest::addColumn<int>("index");
        const auto cases = eventCases();
        for (int i = 0; i < int(cases.size()); ++i) {
            QTest::newRow(cases[i].row) << i;
        }
    }

    void eventCarriesExactProperties() {
        QFETCH(int, index);
        const EventCase c = eventCases().at(index);
        // Without markReady the call is dropped and waitForRequests would time out.
        ready_->markReady();

        c.call(*analytics_);

        QVERIFY(server_->waitForRequests(1));
        const FakeHttpRequest request = server_->requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        const Json body = requestBody(0);
        QCOMPARE(body.at("api_key").get<std::string>(), kProjectKey.toStdString());
        QCOMPARE(body.at("event").get<std::string>(), std::string(c.event));
        // No identify happened, so the distinct id is the first generated anonymous id.
        QCOMPARE(body.at("distinct_id").get<std::string>(), std::string("anon-1"));
        QCOMPARE(body.at("timestamp").get<std::string>(), std::string("2024-05-06T07:08:09.123Z"));
        // Fails on any extra, missing or retyped key; no super properties appear because
        // registerSuperProperties was never called here.
        QCOMPARE(describe(body.at("properties")), describe(withLib(c.properties)));
    }

    // The set size equals the counted methods only if no two counted rows share an event name.
    void eventNamesAreDistinctPerMethod() {
        QSet<QString> names;
        int methods = 0;
        for (const EventCase& c : eventCases()) {
            if (QString::fromLatin1(c.row).startsWith("aiBoardGenerated ")) {
                continue;  // the same method twice in the table
            }
            if (QString::fromLatin1(c.row) == QLatin1String("boardDuplicated")) {
                continue;  // counted under the undo event on purpose (see AnalyticsService::boardDuplicated)
            }
            names.insert(QString::fromLatin1(c.event));
            ++methods;
        }
        QCOMPARE(names.size(), methods);
    }

    void notReadySendsNothingAndRemembersNothing() {
        callEverything(*analytics_);
        // Checked synchronously, so this passes only if calls made while not ready never reached
        // the network manager at all.
        QCOMPARE(network_->created, 0);

        ready_->markReady();
        analytics_->undoTriggered("b1");

        // Exactly one request: calls made before readiness were dropped, not queued and flushed on
        // markReady.
        QCOMPARE(network_->created, 1);
        QVERIFY(server_->waitForRequests(1));
        const Json body = requestBody(0);
        QCOMPARE(body.at("event").get<std::string>(), std::string("undo_triggered"));
        // Neither the identify nor the reset took effect, and no super property was registered.
        QCOMPARE(body.at("distinct_id").get<std::string>(), std::string("anon-1"));
        QCOMPARE(describe(body.at("properties")), describe(withLib({{"boardId", "b1"}})));
    }

    void superPropertiesAreMergedIntoLaterEvents() {
        ready_->markReady();
        analytics_->registerSuperProperties();
        analytics_->readingLinePlayed("b1", 3);
        analytics_->appFirstLaunch("windows");  // the event's own value wins over the super property

        QVERIFY(server_->waitForRequests(2));
        // Keyed by event name, so the test does not depend on which request reached the server
        // first.
        QMap<std::string, Json> byEvent;
        for (int i = 0; i < 2; ++i) {
            const Json body = requestBody(i);
            byEvent[body.at("event").get<std::string>()] = body.at("properties");
        }
        // These values come from the AnalyticsSuperProperties passed to the service in init.
        const Json supers = {
            {"platform", "linux"}, {"app_version", "1.2.3"}, {"ui_toolkit", "qt"}, {"build_type", "release"}};
        Json reading = withLib(supers);
        // Event keys are laid over the super properties, as the service is expected to merge them.
        reading.update(Json{{"boardId", "b1"}, {"wordCount", 3}});
        QCOMPARE(describe(byEvent.value("reading_line_played")), describe(reading));
        // Super properties say "linux" but the event passes "windows"; reading "windows" shows the
        // event's own value overrides the registered one.
        QCOMPARE(QString::fromStdString(byEvent.value("app_first_launch").at("platform").get<std::string>()),
                 QStringLiteral("windows"));
    }

    // The second row passes null QStrings for platform and app version and expects those keys left
    // out of $set, not sent empty.
    void identifySendsPersonPropertiesAndSwitchesIdentity_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QStringList>("expectedSet");

        QTest::newRow("all given") << "windows"
                                   << "1.2.3"
                                   << QStringList{R"(app_version (string) = "1.2.3")",
                                                  R"(email (string) = "dana@example.com")",
                                                  R"(gender (string) = "female")", R"(name (string) = "Dana")",
                                                  R"(platform (string) = "windows")"};
        QTest::newRow("optional left out") << QString() << QString()
                                           << QStringList{R"(email (string) = "dana@example.com")",
                                                          R"(gender (string) = "female")", R"(name (string) = "Dana")"};
    }

    // The $identify event uses the new id as distinct_id and the prior anonymous id as
    // $anon_distinct_id. Later events use the identified id until reset generates a fresh
    // anonymous id, here "anon-2".
    void identifySendsPersonPropertiesAndSwitchesIdentity() {
        QFETCH(QString, platform);
        QFETCH(QString, appVersion);
        QFETCH(QStringList, expectedSet);
        ready_->markReady();

        analytics_->identify("dana@example.com", "female", "Dana", platform, appVersion);
        QVERIFY(server_->waitForRequests(1));
        const Json identify = requestBody(0);
        QCOMPARE(identify.at("event").get<std::string>(), std::string("$identify"));
        QCOMPARE(identify.at("distinct_id").get<std::string>(), std::string("dana@example.com"));
        QCOMPARE(identify.at("properties").at("$anon_distinct_id").get<std::string>(), std::string("anon-1"));
        // Compared with literal describe lines, so this expectation also fixes the describe output
        // format.
        QCOMPARE(describe(identify.at("properties").at("$set")), expectedSet);

        analytics_->undoTriggered("b1");
        QVERIFY(server_->waitForRequests(2));
        QCOMPARE(requestBody(1).at("distinct_id").get<std::string>(), std::string("dana@example.com"));

        analytics_->reset();
        analytics_->undoTriggered("b1");
        QVERIFY(server_->waitForRequests(3));
        QCOMPARE(requestBody(2).at("distinct_id").get<std::string>(), std::string("anon-2"));
    }

    // Rows cover an empty key, a whitespace-only key, an empty host and a host without a scheme.
    void setupRejectsIncompleteConfig_data() {
        QTest::addColumn<QString>("projectKey");
        QTest::addColumn<QString>("host");

        QTest::newRow("empty key") << QString() << "http://127.0.0.1:1";
        QTest::newRow("blank key") << "   "
                                   << "http://127.0.0.1:1";
        QTest::newRow("empty host") << "phc_key" << QString();
        QTest::newRow("host without scheme") << "phc_key"
                                             << "eu.i.posthog.com";
    }

    void setupRejectsIncompleteConfig() {
        QFETCH(QString, projectKey);
        QFETCH(QString, host);
        // Rows with a placeholder local host get the live server URL, so in those rows the key is
        // the only bad input.
        if (host.startsWith("http://127.0.0.1")) {
            host = server_->baseUrl().toString();
        }
        auto client = makeClient();
        // A client whose setup failed must turn later capture and identify calls into no-ops with
        // no request created.
        QVERIFY(!client->setup({.projectKey = projectKey, .host = host}));

        client->capture("lost_event", {{"k", "v"}});
        client->identify("dana@example.com", {{"email", "dana@example.com"}});
        QCOMPARE(network_->created, 0);
    }

    void sendFailureIsLoggedOnceWithoutTheKey() {
        // Serves 503 on the capture path for this test, so the send fails on the server side.
        server_->route("POST", "/capture/",
                       [](const FakeHttpRequest&) { return FakeHttpResponse::json(503, R"({"error":"down"})"); });
        ready_->markReady();
        analytics_->bugReported("crash");

        // Polls with the event loop running until the asynchronous reply has been handled and
        // logged.
        QTRY_COMPARE(log_->entries().size(), 1);
        const DebugLogEntry entry = log_->entries().first();
        QCOMPARE(entry.level, QStringLiteral("warn"));
        QVERIFY2(entry.message.startsWith("[PostHog]"), qPrintable(entry.message));
        QVERIFY(entry.message.contains("503"));
        QVERIFY(!entry.message.contains(kProjectKey));
        // One request only: a 503 is logged, not retried.
        QCOMPARE(server_->requestCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAnalyticsService)
#include "test_analytics_service.moc"
