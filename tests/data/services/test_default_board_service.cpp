/*
 * Tests DefaultBoardService, which stores or clears the default board id in user settings and
 * reports each change to analytics. The settings repository is the real one, over an SQLite
 * database in a temporary directory, and analytics goes to a recording client. Harness builds two
 * services on the same store. The second service writes through InterleavedSettings, which applies
 * a pending patch from another control just before the service's own write. This checks that the
 * service never rewrites fields it did not change. A failing client throws from capture, to show
 * that the settings change still completes.
 */
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/daos/user_settings_dao.h"
#include "data/repositories/drift_user_settings_repository.h"
#include "data/services/analytics_service.h"
#include "data/services/default_board_service.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_device_locale.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

// One capture call as the client received it.
struct Captured {
    QString event;
    AnalyticsProperties properties;
};

class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        // The throw comes before recording, so a failing call leaves events unchanged.
        if (failing) throw std::runtime_error("analytics down");
        events.push_back({event, properties});
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    std::vector<Captured> events;
    bool failing = false;
};

QString prop(const Captured& c, const char* key) {
    // A missing key reads as the literal "<missing>", so an absent property fails the comparison
    // visibly instead of matching an empty value.
    return QString::fromStdString(c.properties.value(key, std::string("<missing>")));
}

// The real store, where another control saves its own field just before each write of this service: after
// the service may have read the record, the moment in which writing back the whole record undoes that save.
class InterleavedSettings : public UserSettingsRepository {
public:
    // Only a reference is kept; the wrapped store must outlive this object, as it does inside
    // Harness.
    explicit InterleavedSettings(UserSettingsRepository& store) : store_(store) {}

    QCoro::Task<UserSettings> getSettings() override { return store_.getSettings(); }
    Watched<UserSettings> watchSettings() override { return store_.watchSettings(); }
    QCoro::Task<> updateSettings(UserSettings settings) override {
        // The other save runs first, then the service's whole-record write. If the service read
        // the record earlier, this write would put back the old values of the other fields.
        auto saving = otherSave();
        co_await saving;
        auto writing = store_.updateSettings(settings);
        co_await writing;
    }
    QCoro::Task<UserSettings> patchSettings(UserSettings::Changes changes) override {
        // Same order for patches: a patch that carries only the changed fields leaves the other
        // save in place.
        auto saving = otherSave();
        co_await saving;
        auto writing = store_.patchSettings(changes);
        const UserSettings stored = co_await writing;
        co_return stored;
    }

    // A one-shot patch: it is applied before the next write and then cleared, so only that one
    // write is interleaved.
    std::optional<UserSettings::Changes> pending;

private:
    QCoro::Task<> otherSave() {
        // With nothing pending there is no extra write.
        if (!pending) co_return;
        const UserSettings::Changes changes = *pending;
        // Cleared before the write, so a later write in the same test does not apply it again.
        pending.reset();
        auto saving = store_.patchSettings(changes);
        co_await saving;
    }

    UserSettingsRepository& store_;
};

// The real settings store over a database file, and analytics that is set up.
struct Harness {
    // Analytics is marked ready at construction, as every test expects events to reach the client
    // at once.
    Harness() { ready.markReady(); }

    UserSettings settings() { return awaitTask(repo.getSettings()); }

    // Members are built in declaration order. tmp exists before db reads its path, db before dao,
    // dao and the fakes before repo, and repo before both services.
    QTemporaryDir tmp;
    SystemSqliteLibrary sqlite;
    // The lambda captures the directory path once, so the database file lives in this test's own
    // temporary directory.
    AppDatabase db{[path = tmp.path()] { return path; }, &sqlite, nullptr};
    FakeClock clock;
    FakeUuidGenerator uuids;
    FakeDeviceLocale locale;
    UserSettingsDao dao{&db};
    // The repository takes its time from FakeClock, so tests control updatedAt by advancing it.
    DriftUserSettingsRepository repo{dao, clock, uuids, locale};
    RecordingAnalyticsClient client;
    AnalyticsReadyFlag ready;
    AnalyticsService analytics{client, ready};
    DefaultBoardService service{repo, analytics};
    // Wraps the same repository, so both services read and write one stored record.
    InterleavedSettings interleaved{repo};
    DefaultBoardService interleavedService{interleaved, analytics};
};

}  // namespace

class TestDefaultBoardService : public QObject {
    Q_OBJECT

private slots:
    void setDefaultStoresTheBoardAndReportsIt() {
        Harness h;
        // The source argument is passed on to analytics unchanged, as the property checks below
        // show.
        awaitTask(h.service.setDefault("board-1", "home_menu"));

        QCOMPARE(h.settings().defaultBoardId, std::optional<QString>("board-1"));
        QCOMPARE(h.client.events.size(), std::size_t(1));
        QCOMPARE(h.client.events[0].event, QStringLiteral("default_board_set"));
        QCOMPARE(prop(h.client.events[0], "boardId"), QStringLiteral("board-1"));
        QCOMPARE(prop(h.client.events[0], "source"), QStringLiteral("home_menu"));
    }

    void clearDefaultClearsAndReportsIt() {
        Harness h;
        awaitTask(h.service.setDefault("board-1", "app_settings"));
        awaitTask(h.service.clearDefault("board_settings"));

        QVERIFY(!h.settings().defaultBoardId);
        QCOMPARE(h.client.events.size(), std::size_t(2));
        QCOMPARE(h.client.events[1].event, QStringLiteral("default_board_cleared"));
        QCOMPARE(prop(h.client.events[1], "source"), QStringLiteral("board_settings"));
        // The cleared event carries the source but no boardId property.
        QVERIFY(!h.client.events[1].properties.contains("boardId"));
    }

    void clearIfDefault_data() {
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("the opening board among the deleted") << QStringList{"x", "board-1"} << true;
        // board-10 contains board-1 as a prefix; only an exact id match clears the default.
        QTest::newRow("other boards deleted") << QStringList{"x", "board-10"} << false;
        // An empty list of deleted ids clears nothing.
        QTest::newRow("nothing deleted") << QStringList{} << false;
    }

    void clearIfDefault() {
        QFETCH(QStringList, deleted);
        QFETCH(bool, cleared);
        Harness h;
        awaitTask(h.service.setDefault("board-1", "home_menu"));
        const Timestamp stamped = h.settings().updatedAt;
        // The clock moves on 100 seconds, so any write after this point gives a different
        // updatedAt.
        h.clock.advanceSeconds(100);

        awaitTask(h.service.clearIfDefault(deleted));
        const UserSettings after = h.settings();
        QCOMPARE(after.defaultBoardId, cleared ? std::nullopt : std::optional<QString>("board-1"));
        // Nothing is written when nothing changes.
        QCOMPARE(after.updatedAt.secondsSinceEpoch() != stamped.secondsSinceEpoch(), cleared);
        QCOMPARE(h.client.events.size(), std::size_t(1));  // only the set
    }

    void clearIfDefaultWithoutOpeningBoardWritesNothing() {
        Harness h;
        // No default was ever set, so the record's stamp comes from its initial state.
        const Timestamp stamped = h.settings().updatedAt;
        h.clock.advanceSeconds(100);
        awaitTask(h.service.clearIfDefault({"board-1"}));
        // The same stamp shows that no write happened at all.
        QCOMPARE(h.settings().updatedAt.secondsSinceEpoch(), stamped.secondsSinceEpoch());
    }

    void anotherControlsSaveSurvives_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("set") << "set" << std::optional<QString>("board-2");
        QTest::newRow("clear") << "clear" << std::optional<QString>();
        QTest::newRow("clear if deleted") << "clearIfDefault" << std::optional<QString>();
    }

    void anotherControlsSaveSurvives() {
        QFETCH(QString, operation);
        QFETCH(std::optional<QString>, expected);
        Harness h;
        awaitTask(h.service.setDefault("board-1", "home_menu"));
        // Two unrelated fields are saved by the other control right before the service's write.
        h.interleaved.pending = UserSettings::Changes{.pictogramScale = 1.5, .highContrastMode = true};

        if (operation == "set")
            awaitTask(h.interleavedService.setDefault("board-2", "app_settings"));
        else if (operation == "clear")
            awaitTask(h.interleavedService.clearDefault("app_settings"));
        else
            awaitTask(h.interleavedService.clearIfDefault({"board-1"}));

        const UserSettings stored = h.settings();
        // The service's own change lands, and both fields from the other save survive.
        QCOMPARE(stored.defaultBoardId, expected);
        QVERIFY(stored.highContrastMode);
        QCOMPARE(stored.pictogramScale, 1.5);
    }

    void failingAnalyticsNeverFailsTheChange() {
        Harness h;
        // From here on, every capture throws.
        h.client.failing = true;
        // awaitTask returns normally: the analytics error does not propagate out of the change.
        awaitTask(h.service.setDefault("board-1", "home_menu"));
        QCOMPARE(h.settings().defaultBoardId, std::optional<QString>("board-1"));
        awaitTask(h.service.clearDefault("home_menu"));
        QVERIFY(!h.settings().defaultBoardId);
    }
};

QTEST_GUILESS_MAIN(TestDefaultBoardService)
#include "test_default_board_service.moc"
