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

struct Captured {
    QString event;
    AnalyticsProperties properties;
};

class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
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
    return QString::fromStdString(c.properties.value(key, std::string("<missing>")));
}

// The real settings store over a database file, and analytics that is set up.
struct Harness {
    Harness() { ready.markReady(); }

    UserSettings settings() { return awaitTask(repo.getSettings()); }

    QTemporaryDir tmp;
    SystemSqliteLibrary sqlite;
    AppDatabase db{[path = tmp.path()] { return path; }, &sqlite, nullptr};
    FakeClock clock;
    FakeUuidGenerator uuids;
    FakeDeviceLocale locale;
    UserSettingsDao dao{&db};
    DriftUserSettingsRepository repo{dao, clock, uuids, locale};
    RecordingAnalyticsClient client;
    AnalyticsReadyFlag ready;
    AnalyticsService analytics{client, ready};
    DefaultBoardService service{repo, analytics};
};

}  // namespace

class TestDefaultBoardService : public QObject {
    Q_OBJECT

private slots:
    void setDefaultStoresTheBoardAndReportsIt() {
        Harness h;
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
        QVERIFY(!h.client.events[1].properties.contains("boardId"));
    }

    void clearIfDefault_data() {
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("the opening board among the deleted") << QStringList{"x", "board-1"} << true;
        QTest::newRow("other boards deleted") << QStringList{"x", "board-10"} << false;
        QTest::newRow("nothing deleted") << QStringList{} << false;
    }

    void clearIfDefault() {
        QFETCH(QStringList, deleted);
        QFETCH(bool, cleared);
        Harness h;
        awaitTask(h.service.setDefault("board-1", "home_menu"));
        const Timestamp stamped = h.settings().updatedAt;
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
        const Timestamp stamped = h.settings().updatedAt;
        h.clock.advanceSeconds(100);
        awaitTask(h.service.clearIfDefault({"board-1"}));
        QCOMPARE(h.settings().updatedAt.secondsSinceEpoch(), stamped.secondsSinceEpoch());
    }

    void failingAnalyticsNeverFailsTheChange() {
        Harness h;
        h.client.failing = true;
        awaitTask(h.service.setDefault("board-1", "home_menu"));
        QCOMPARE(h.settings().defaultBoardId, std::optional<QString>("board-1"));
        awaitTask(h.service.clearDefault("home_menu"));
        QVERIFY(!h.settings().defaultBoardId);
    }
};

QTEST_GUILESS_MAIN(TestDefaultBoardService)
#include "test_default_board_service.moc"
