/*
 * Tests ImagePackService::sync, which fetches the pack list from a backend, turns it into per-pack
 * enabled flags, caches them in preferences and may reset the user's active image pack. A Fixture
 * builds a real SQLite-backed settings repository in a temporary directory, memory preferences and
 * a fake catalog, then hands them to the service together with admin and settled callbacks. Each
 * table row sets an optional cached value, a backend reply or none, the active pack and the two
 * flags, runs one sync, and checks the returned flags, the active pack after, whether settings
 * were saved, and the cache contents.
 */
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/database/app_database.h"
#include "data/database/daos/user_settings_dao.h"
#include "data/repositories/drift_user_settings_repository.h"
#include "data/services/image_pack_service.h"
#include "data/services/pack_catalog_source.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_device_locale.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Must match the key the service uses, since the test seeds and reads the cache through prefs
// directly.
const QString kCacheKey = QStringLiteral("image_pack_availability_v1");

// The backend's pack list: a reply, or a failure when there is none.
class FakePackCatalog : public PackCatalogSource {
public:
    // An empty optional makes fetchPacks throw, which stands for an unreachable backend; calls
    // counts every fetch, including failed ones.
    std::optional<json> reply;
    int calls = 0;

    QCoro::Task<json> fetchPacks() override {
        ++calls;
        if (!reply) throw std::runtime_error("offline");
        // Returns a copy, so a service that edits the reply cannot change what the next fetch
        // gets.
        co_return json(*reply);
    }
};

struct Fixture {
    QTemporaryDir tmp;
    SystemSqliteLibrary sqlite;
    // Members are built in declaration order, so tmp exists before the database asks for its path
    // and the service is built last, after everything it refers to.
    AppDatabase db{[path = tmp.path()] { return path; }, &sqlite, nullptr};
    FakeClock clock;
    FakeUuidGenerator uuids;
    FakeDeviceLocale locale;
    UserSettingsDao dao{&db};
    DriftUserSettingsRepository settings{dao, clock, uuids, locale};
    MemoryPreferences prefs;
    FakePackCatalog backend;
    bool admin = false;
    bool settled = true;
    // Both callbacks read the fields when called, so a test can change admin or settled after the
    // service is built.
    ImagePackService service{backend, settings, prefs, [this] { return admin; }, [this] { return settled; }};

    void setActivePack(const QString& id) {
        const UserSettings current = awaitTask(settings.getSettings());
        awaitTask(settings.updateSettings(current.copyWith({.activeImagePackId = id})));
    }
    UserSettings current() { return awaitTask(settings.getSettings()); }
};

// Dumps only the enabled object as compact JSON, so rows can compare flags as plain text in the
// order the service wrote them.
QString flagsText(const ImagePackAvailability& a) { return QString::fromStdString(a.toJson().at("enabled").dump()); }

}  // namespace

class TestImagePackService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sync_data() {
        QTest::addColumn<std::optional<QString>>("cachedBefore");
        QTest::addColumn<QString>("reply");  // empty: the backend cannot be reached
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("activeAfter");
        QTest::addColumn<std::optional<QString>>("cachedAfter");
        using T = std::optional<QString>;
        // The second entry has a numeric id and is skipped, so only arasaac and the always-present
        // tovaka appear in the flags.
        const QString arasaacOn = R"({"packs":[{"id":"arasaac","enabled":true},{"id":3,"enabled":true}]})";
        const QString allOff = R"({"packs":[{"id":"arasaac","enabled":false},{"id":"mulberry","enabled":false}]})";
        const QString cachedArasaac = R"({"enabled":{"arasaac":true,"tovaka":true}})";

        // With no reply and no cache only tovaka is enabled, so the active arasaac falls back to
        // tovaka and nothing is cached.
        QTest::newRow("offline, nothing cached, signed out") << T() << ""
                                                             << "arasaac" << true << false << R"({"tovaka":true})"
                                                             << "tovaka" << T();
        QTest::newRow("offline uses the cache") << T(cachedArasaac) << ""
                                                << "arasaac" << true << false << R"({"arasaac":true,"tovaka":true})"
                                                << "arasaac" << T(cachedArasaac);
        QTest::newRow("reply enables arasaac, numeric id skipped")
            << T() << arasaacOn << "arasaac" << true << false << R"({"arasaac":true,"tovaka":true})"
            << "arasaac" << T(cachedArasaac);
        // A valid reply overwrites the cache even when it disables everything, and tovaka is added
        // as enabled; the active arasaac is now disabled and reset to tovaka.
        QTest::newRow("reply replaces the cache")
            << T(cachedArasaac) << allOff << "arasaac" << true << false
            << R"({"arasaac":false,"mulberry":false,"tovaka":true})"
            << "tovaka" << T(R"({"enabled":{"arasaac":false,"mulberry":false,"tovaka":true}})");
        // An administrator, or a sign-in that has not settled, keeps a disabled active pack in
        // place.
        QTest::newRow("administrator keeps a disabled pack")
            << T() << allOff << "mulberry" << true << true << R"({"arasaac":false,"mulberry":false,"tovaka":true})"
            << "mulberry" << T(R"({"enabled":{"arasaac":false,"mulberry":false,"tovaka":true}})");
        QTest::newRow("sign-in not settled keeps a disabled pack")
            << T() << allOff << "mulberry" << false << false << R"({"arasaac":false,"mulberry":false,"tovaka":true})"
            << "mulberry" << T(R"({"enabled":{"arasaac":false,"mulberry":false,"tovaka":true}})");
        // A reply that is not an object, or whose packs is not a list, is treated like no reply:
        // cached flags are used and the cache is left as it was.
        QTest::newRow("reply not an object falls back to the cache")
            << T(cachedArasaac) << R"([{"id":"arasaac","enabled":false}])"
            << "arasaac" << true << false << R"({"arasaac":true,"tovaka":true})"
            << "arasaac" << T(cachedArasaac);
        QTest::newRow("packs not a list falls back to the cache")
            << T(cachedArasaac) << R"({"packs":{"arasaac":false}})"
            << "arasaac" << true << false << R"({"arasaac":true,"tovaka":true})"
            << "arasaac" << T(cachedArasaac);
        // By the row's name, an id the service does not know counts as the own pack, which is
        // enabled, so it is kept.
        QTest::newRow("unknown active pack counts as the own pack")
            << T() << allOff << "someone-elses" << true << false
            << R"({"arasaac":false,"mulberry":false,"tovaka":true})"
            << "someone-elses" << T(R"({"enabled":{"arasaac":false,"mulberry":false,"tovaka":true}})");
    }
    void sync() {
        QFETCH(std::optional<QString>, cachedBefore);
        QFETCH(QString, reply);
        QFETCH(QString, active);
        QFETCH(bool, settled);
        QFETCH(bool, admin);
        QFETCH(QString, flags);
        QFETCH(QString, activeAfter);
        QFETCH(std::optional<QString>, cachedAfter);
        Fixture f;
        if (cachedBefore) f.prefs.setString(kCacheKey, *cachedBefore);
        // Leaving the reply empty makes the fake throw, which sync must handle as offline.
        if (!reply.isEmpty()) f.backend.reply = json::parse(reply.toStdString());
        f.setActivePack(active);
        f.settled = settled;
        f.admin = admin;
        // The clock is moved on after the first save so that any save during sync stamps a
        // different updatedAt.
        const Timestamp savedAt = f.current().updatedAt;
        f.clock.advanceSeconds(60);

        const ImagePackAvailability result = awaitTask(f.service.sync());

        // Each sync fetches exactly once, whether or not it falls back to the cache.
        QCOMPARE(f.backend.calls, 1);
        QCOMPARE(flagsText(result), flags);
        const UserSettings after = f.current();
        QCOMPARE(after.activeImagePackId, activeAfter);
        // Saved only when the pack changed: one save stamps the time.
        QCOMPARE(after.updatedAt == savedAt, activeAfter == active);
        QCOMPARE(f.prefs.getString(kCacheKey), cachedAfter);
        // The service keeps the result it returned as its cached availability.
        QVERIFY(f.service.cached() == result);
    }
};

QTEST_GUILESS_MAIN(TestImagePackService)
#include "test_image_pack_service.moc"
