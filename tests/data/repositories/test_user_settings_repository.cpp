/*
 * Tests DriftUserSettingsRepository and UserSettingsDao against a real SQLite file in a temporary
 * folder. A fake clock, uuid generator and device locale make the ids, stamps and languages
 * predictable. getSettings creates one row of defaults on the first read, taking the app language
 * from the device locale. updateSettings saves the whole record and patchSettings saves only the
 * fields it names; both stamp updatedAt in whole seconds. When several rows exist, the one created
 * earliest is used, and watchSettings delivers that row, follows later saves and reports database
 * errors.
 */
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/daos/user_settings_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/user_settings_table.h"
#include "data/models/user_settings_mapper.h"
#include "data/repositories/drift_user_settings_repository.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_device_locale.h"
#include "support/fake_uuid_generator.h"
#include "support/user_settings_compare.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::fullySetSettings;
using tovaka::test::settingsDifferences;

namespace {

// A real database file in a temporary folder with the settings stack over it.
struct Fixture {
    // Members are constructed in declaration order, so tmp exists before db captures tmp.path(),
    // and it is destroyed after db.
    QTemporaryDir tmp;
    SystemSqliteLibrary sqlite;
    AppDatabase db{[path = tmp.path()] { return path; }, &sqlite, nullptr};
    FakeClock clock;
    FakeUuidGenerator uuids;
    FakeDeviceLocale locale;
    UserSettingsDao dao{&db};
    // Built from dao, clock, uuids and locale, all declared above it so they already exist when it
    // is constructed.
    DriftUserSettingsRepository repo{dao, clock, uuids, locale};

    // Counts every row in the table, not only the one the repository uses.
    qint64 rowCount() {
        return awaitTask(db.run<qint64>(
            [](SqlConnection& c) { return std::get<qint64>(c.scalar(R"(SELECT COUNT(*) FROM "user_settings")")); }));
    }

    // Ordered by rowid, so index 0 is the row inserted first.
    std::vector<Row> allRows() {
        return awaitTask(db.run<std::vector<Row>>([](SqlConnection& c) {
            return rowsOf(userSettingsTable(), c.query(userSettingsTable().selectAll() + " ORDER BY rowid"));
        }));
    }

    // Writes through the DAO directly, so the repository's creation and stamping are skipped and
    // the given stamps are kept.
    void store(const UserSettings& s) { awaitTask(dao.upsertSettings(UserSettingsEntityMapper::toCompanion(s))); }
};

// createdAt and updatedAt are both set to the given second, and the id also serves as userName.
UserSettings settingsCreatedAt(const QString& id, qint64 seconds) {
    const Timestamp t = Timestamp::fromSecondsSinceEpoch(seconds);
    return UserSettings{.id = id, .userName = id, .createdAt = t, .updatedAt = t};
}

}  // namespace

class TestUserSettingsRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstReadCreatesOneRowWithDefaults() {
        Fixture f;
        f.locale.set(QStringLiteral("en-AU"));
        const UserSettings s = awaitTask(f.repo.getSettings());
        QCOMPARE(f.rowCount(), 1);
        // nth(1) is the first id the fake generator hands out, used for the created row.
        QCOMPARE(s.id, FakeUuidGenerator::nth(1));
        QCOMPARE(s.defaultTtsSpeed, 0.4);
        QCOMPARE(s.defaultGridColumns, 4);
        QCOMPARE(s.defaultGridRows, 4);
        QCOMPARE(s.userGender, UserGender::doNotMention);
        QCOMPARE(s.activeImagePackId, QStringLiteral("tovaka"));
        QCOMPARE(s.preferredImageStyle, QStringLiteral("realistic"));
        QCOMPARE(s.tileStyle, TileStyle::tovaka);
        QCOMPARE(s.readingLineButtonScale, 1.0);
        QCOMPARE(s.pictogramScale, 1.0);
        QCOMPARE(s.tileSpacingScale, 1.0);
        QVERIFY(!s.preventConsecutiveDuplicates && !s.tovakaFallbackToArasaac && !s.localOnlyDevice &&
                !s.highContrastMode && !s.adultMode && !s.accessibleImages);
        QVERIFY(!s.userName && !s.userDescription && !s.defaultBoardId);
        QVERIFY(s.categoryColors.isEmpty() && s.imagePackConsents.isEmpty());
        // "en-AU" is reduced to its language part, en.
        QCOMPARE(s.appLanguage, AppLanguage::en);
        QCOMPARE(s.createdAt, f.clock.now());
        QCOMPARE(s.updatedAt, s.createdAt);

        // Later reads return the stored row; the device language is not looked at again.
        f.locale.set(QStringLiteral("ar"));
        const UserSettings again = awaitTask(f.repo.getSettings());
        QCOMPARE(again.id, s.id);
        QCOMPARE(again.appLanguage, AppLanguage::en);
        // A single uuid was drawn, so the second read did not build a new default record.
        QCOMPARE(f.uuids.count(), quint64(1));
        QCOMPARE(f.rowCount(), 1);
    }

    // Only he, ar and en come out. The language part before '-' or '_' is matched, the old code iw
    // counts as he, and anything unmatched, including "C" and "", falls back to he.
    void deviceLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<AppLanguage>("expected");
        QTest::newRow("iw") << "iw" << AppLanguage::he;
        QTest::newRow("iw_IL") << "iw_IL" << AppLanguage::he;
        QTest::newRow("he-IL") << "he-IL" << AppLanguage::he;
        QTest::newRow("fr-FR") << "fr-FR" << AppLanguage::he;
        QTest::newRow("ar") << "ar" << AppLanguage::ar;
        QTest::newRow("ar-EG") << "ar-EG" << AppLanguage::ar;
        QTest::newRow("en-AU") << "en-AU" << AppLanguage::en;
        QTest::newRow("en_US") << "en_US" << AppLanguage::en;
        QTest::newRow("C") << "C" << AppLanguage::he;
        QTest::newRow("empty") << "" << AppLanguage::he;
    }
    void deviceLanguage() {
        QFETCH(QString, locale);
        QFETCH(AppLanguage, expected);
        QCOMPARE(DriftUserSettingsRepository::deviceDefaultLanguage(locale), expected);
    }

    void concurrentFirstReadsCreateExactlyOneRow() {
        Fixture f;
        // Both reads are under way before either is awaited, so both find no row and both try to create it.
        QCoro::Task<UserSettings> first = f.repo.getSettings();
        QCoro::Task<UserSettings> second = f.repo.getSettings();
        const UserSettings a = awaitTask(std::move(first));
        const UserSettings b = awaitTask(std::move(second));
        QCOMPARE(f.uuids.count(), quint64(2));  // both built a default record
        // Both reads build a default record, yet one row is stored, and the second read returns
        // the stored row instead of its own record.
        QCOMPARE(f.rowCount(), 1);
        QCOMPARE(a.id, FakeUuidGenerator::nth(1));
        QCOMPARE(b.id, a.id);
    }

    // ensureSettings inserts only when no row exists and otherwise returns the stored row, so the
    // call carrying "two" gets back "one".
    void ensureSettingsKeepsTheFirstRow() {
        Fixture f;
        const auto companion = [](const char* id) {
            const Timestamp t = Timestamp::fromSecondsSinceEpoch(1000);
            return UserSettingsEntityMapper::toCompanion(
                UserSettings{.id = QString::fromLatin1(id), .createdAt = t, .updatedAt = t});
        };
        QCoro::Task<Row> first = f.dao.ensureSettings(companion("one"));
        QCoro::Task<Row> second = f.dao.ensureSettings(companion("two"));
        QCOMPARE(awaitTask(std::move(first)).text(settings_col::id), QStringLiteral("one"));
        QCOMPARE(awaitTask(std::move(second)).text(settings_col::id), QStringLiteral("one"));
        QCOMPARE(f.rowCount(), 1);
    }

    void ensureSettingsRefusesAnIncompleteRow() {
        Fixture f;
        RowValues row(userSettingsTable());
        row.set("id", QStringLiteral("x"));
        // A row with only an id fails with InvalidDataException, and nothing is written.
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, awaitTask(f.dao.ensureSettings(row)));
        QCOMPARE(f.rowCount(), 0);
    }

    void updateStampsAndSavesTheWholeRecord() {
        Fixture f;
        const UserSettings created = awaitTask(f.repo.getSettings());
        f.clock.advanceSeconds(90);
        // Now is 90.25 seconds past creation, so the quarter second shows that stamps are cut to
        // whole seconds.
        f.clock.advanceMicroseconds(250'000);
        const UserSettings changed = fullySetSettings();
        UserSettings toSave = created.copyWith({
            .defaultTtsSpeed = changed.defaultTtsSpeed,
            .userName = *changed.userName,
            .userGender = changed.userGender,
            .activeImagePackId = QStringLiteral("mulberry"),
            .tileSpacingScale = 9.5,
            .defaultBoardId = *changed.defaultBoardId,
            .categoryColors = changed.categoryColors,
        });
        awaitTask(f.repo.updateSettings(toSave));

        const UserSettings back = awaitTask(f.repo.getSettings());
        // Stored in whole seconds: the fraction of "now" is gone.
        QCOMPARE(back.updatedAt, Timestamp::fromSecondsSinceEpoch(f.clock.now().secondsSinceEpoch()));
        QCOMPARE(back.createdAt, created.createdAt);
        // The value is saved unchanged as 9.5 (see the raw row below) but reads back as 6.0.
        QCOMPARE(back.tileSpacingScale, 6.0);  // stored as given, clamped when read
        toSave.tileSpacingScale = 6.0;
        // Once the clamped field is aligned, only the stamp differs from what was passed in,
        // because updateSettings sets updatedAt itself.
        QCOMPARE(settingsDifferences(back, toSave), QStringList{"updatedAt"});

        const Row row = f.allRows().front();
        // Setting activeImagePackId also writes the same text into the pictogram_set column.
        QCOMPARE(row.text(settings_col::pictogramSet), QStringLiteral("mulberry"));
        QCOMPARE(row.text(settings_col::activeImagePackId), QStringLiteral("mulberry"));
        QCOMPARE(row.real(settings_col::tileSpacingScale), 9.5);
        QCOMPARE(f.rowCount(), 1);
    }

    // Two controls that each save their own field, both starting from the same shown record: a whole-record save
    // of the second would bring back the first field's old value.
    void patchesChangeOnlyTheirFieldsAndKeepLaterWrites() {
        Fixture f;
        const UserSettings shown = awaitTask(f.repo.getSettings());
        awaitTask(f.repo.updateSettings(shown.copyWith({.userName = QStringLiteral("Dana")})));
        f.clock.advanceSeconds(30);

        // Each patch reads the current row and changes only its own field. The first result does
        // not yet include the second patch's field, while the stored row ends up with both.
        const UserSettings first = awaitTask(f.repo.patchSettings({.highContrastMode = true}));
        const UserSettings second = awaitTask(f.repo.patchSettings({.preventConsecutiveDuplicates = true}));

        QVERIFY(first.highContrastMode && !first.preventConsecutiveDuplicates);
        const UserSettings back = awaitTask(f.repo.getSettings());
        QVERIFY(back.highContrastMode);
        QVERIFY(back.preventConsecutiveDuplicates);
        QCOMPARE(back.userName, std::optional<QString>(QStringLiteral("Dana")));
        // What the second patch returns matches the stored row exactly.
        QCOMPARE(settingsDifferences(back, second), QStringList{});
        QCOMPARE(back.updatedAt, Timestamp::fromSecondsSinceEpoch(f.clock.now().secondsSinceEpoch()));
        QCOMPARE(back.createdAt, shown.createdAt);
        QCOMPARE(f.rowCount(), 1);
    }

    void patchesStartedTogetherBothLand() {
        Fixture f;
        awaitTask(f.repo.getSettings());
        // Both are queued before either has read the row.
        auto first = f.repo.patchSettings({.pictogramScale = 1.5});
        auto second = f.repo.patchSettings({.tileSpacingScale = 2.25, .defaultBoardId = QStringLiteral("b1")});
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        const UserSettings back = awaitTask(f.repo.getSettings());
        QCOMPARE(back.pictogramScale, 1.5);
        QCOMPARE(back.tileSpacingScale, 2.25);
        QCOMPARE(back.defaultBoardId, std::optional<QString>(QStringLiteral("b1")));

        // nullptr in a patch clears the optional field, which is different from leaving the field
        // out.
        awaitTask(f.repo.patchSettings({.defaultBoardId = nullptr}));
        QVERIFY(!awaitTask(f.repo.getSettings()).defaultBoardId);
    }

    void patchOnAnEmptyDatabaseCreatesTheRowFirst() {
        Fixture f;
        f.locale.set(QStringLiteral("ar-EG"));
        // The default row is created with the language from "ar-EG" first, and the patch is then
        // applied on top of it.
        const UserSettings stored = awaitTask(f.repo.patchSettings({.adultMode = true}));
        QVERIFY(stored.adultMode);
        QCOMPARE(stored.appLanguage, AppLanguage::ar);
        QCOMPARE(stored.id, FakeUuidGenerator::nth(1));
        QCOMPARE(f.rowCount(), 1);
    }

    void emptyColourMapIsStoredAsNull() {
        Fixture f;
        awaitTask(f.repo.updateSettings(fullySetSettings().copyWith({.categoryColors = CategoryColorOverrides{}})));
        const Row row = f.allRows().front();
        // An empty colour map is written as SQL NULL, and NULL reads back as an empty map.
        QVERIFY(isNull(row.at(settings_col::categoryColorsJson)));
        QVERIFY(awaitTask(f.repo.getSettings()).categoryColors.isEmpty());
    }

    void theEarlierOfTwoRowsIsTheSettingsRow() {
        Fixture f;
        // "later" is inserted first and so gets the lower rowid; the choice of "earlier" shows
        // that rows are picked by createdAt, not by insertion order.
        f.store(settingsCreatedAt(QStringLiteral("later"), 2000));
        f.store(settingsCreatedAt(QStringLiteral("earlier"), 1000));
        const std::vector<Row> before = f.allRows();

        UserSettings s = awaitTask(f.repo.getSettings());
        QCOMPARE(s.id, QStringLiteral("earlier"));
        awaitTask(f.repo.updateSettings(s.copyWith({.userName = QStringLiteral("changed")})));
        QCOMPARE(awaitTask(f.repo.getSettings()).userName, std::optional<QString>(QStringLiteral("changed")));

        const std::vector<Row> after = f.allRows();
        QCOMPARE(after.size(), size_t(2));
        QVERIFY(after[0] == before[0]);  // the later row is never touched
        // after[1] is the "earlier" row, the only one the update touched.
        QVERIFY(!(after[1] == before[1]));
    }

    void rowOfAnOlderVersionReadsWithFallbacks() {
        Fixture f;
        // Only the columns every version wrote; the rest take their column defaults or stay NULL.
        awaitTask(f.db.run<void>([](SqlConnection& c) {
            // created_at and updated_at are plain seconds since the epoch, read back as stamps 10
            // and 20.
            c.execute(R"(INSERT INTO "user_settings" ("id", "created_at", "updated_at") VALUES ('old', 10, 20))");
        }));
        const UserSettings s = awaitTask(f.repo.getSettings());
        QCOMPARE(s.id, QStringLiteral("old"));
        QCOMPARE(s.activeImagePackId, QStringLiteral("arasaac"));  // pictogram_set defaults to 'arasaac'
        QCOMPARE(s.pictogramSet(), PictogramSet::arasaac);
        // No language was stored for this row, and it reads as he.
        QCOMPARE(s.appLanguage, AppLanguage::he);
        QCOMPARE(s.defaultTtsSpeed, 0.4);
        QCOMPARE(s.createdAt, Timestamp::fromSecondsSinceEpoch(10));
        QCOMPARE(s.updatedAt, Timestamp::fromSecondsSinceEpoch(20));
        // A row already existed, so nothing was created and no uuid was drawn.
        QCOMPARE(f.uuids.count(), quint64(0));
    }

    void watchOnAnEmptyDatabaseCreatesTheRowAndFollowsSaves() {
        Fixture f;
        std::vector<UserSettings> seen;
        // The first value arrives only after the watch has created the row; QTRY_VERIFY keeps
        // running the event loop until it does.
        auto subscription = f.repo.watchSettings().subscribe([&](const UserSettings& s) { seen.push_back(s); });
        QTRY_VERIFY(!seen.empty());
        QCOMPARE(seen.front().id, FakeUuidGenerator::nth(1));
        QCOMPARE(f.rowCount(), 1);

        awaitTask(f.repo.updateSettings(seen.front().copyWith({.highContrastMode = true})));
        QTRY_VERIFY(seen.back().highContrastMode);
        for (const UserSettings& s : seen) QCOMPARE(s.id, FakeUuidGenerator::nth(1));
        QCOMPARE(f.uuids.count(), quint64(1));

        // Resetting the subscription stops delivery. The getSettings round trip and processEvents
        // let any queued notification arrive before the count is compared.
        subscription.reset();
        const size_t count = seen.size();
        awaitTask(f.repo.updateSettings(seen.back().copyWith({.adultMode = true})));
        awaitTask(f.repo.getSettings());  // a round trip through the worker after the change
        QCoreApplication::processEvents();
        QCOMPARE(seen.size(), count);
    }

    void watchReportsDatabaseErrors() {
        SystemSqliteLibrary sqlite;
        // No folder: every statement fails.
        AppDatabase db([] { return QString(); }, &sqlite, nullptr);
        FakeClock clock;
        FakeUuidGenerator uuids;
        FakeDeviceLocale locale;
        UserSettingsDao dao(&db);
        DriftUserSettingsRepository repo(dao, clock, uuids, locale);
        bool failed = false;
        bool delivered = false;
        auto subscription = repo.watchSettings().subscribe([&](const UserSettings&) { delivered = true; },
                                                           [&](std::exception_ptr) { failed = true; });
        QTRY_VERIFY(failed);
        QVERIFY(!delivered);
        // The same failure reaches getSettings as a DatabaseException.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, awaitTask(repo.getSettings()));
    }

    void tableIsDeclaredAsStored() {
        Fixture f;
        const QString sql = awaitTask(f.db.run<QString>([](SqlConnection& c) {
            return std::get<QString>(c.scalar("SELECT sql FROM sqlite_master WHERE name = 'user_settings'"));
        }));
        // startsWith, contains and endsWith match literal text, so any change to column order,
        // spacing or quoting in the declared table breaks these checks.
        QVERIFY(sql.startsWith(R"(CREATE TABLE "user_settings" ("id" TEXT NOT NULL, "app_theme" TEXT NULL, )"));
        QVERIFY(sql.contains(R"("default_tts_speed" REAL NOT NULL DEFAULT 0.4, )"));
        QVERIFY(sql.contains(R"("user_gender" TEXT NOT NULL DEFAULT 'doNotMention', )"));
        QVERIFY(sql.contains(R"("adult_mode" INTEGER NOT NULL DEFAULT 0 CHECK ("adult_mode" IN (0, 1)), )"));
        QVERIFY(sql.contains(R"("pictogram_set" TEXT NOT NULL DEFAULT 'arasaac', "active_image_pack_id" TEXT NULL, )"));
        QVERIFY(sql.endsWith(R"("updated_at" INTEGER NOT NULL, PRIMARY KEY ("id")))"));
        // The stored statement must contain exactly six CHECK clauses, and the table description
        // must have 28 columns.
        QCOMPARE(sql.count("CHECK"), 6);
        QCOMPARE(userSettingsTable().columnCount(), 28);
    }
};

QTEST_GUILESS_MAIN(TestUserSettingsRepository)
#include "test_user_settings_repository.moc"
