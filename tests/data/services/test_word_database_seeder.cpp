/*
 * Tests for the word database seeder, run against a real SQLite database in a temporary directory
 * with in-memory preferences, assets, clock and UUIDs. Each test builds a Fixture, puts a JSON
 * catalog under the asset path, runs seedIfEmpty through awaitTask and then reads the word_entries
 * rows back in insertion order. The tests expect the seeder to reseed when the table is empty or
 * when the stored version is missing or below 7. They also expect a bad catalog to fail before any
 * insert, and a database error to roll back the whole batch.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "data/database/app_database.h"
#include "data/database/daos/word_entries_dao.h"
#include "data/database/tables/word_entries_table.h"
#include "data/services/word_database_seeder.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using json = nlohmann::ordered_json;

namespace {

// Preferences key the tests read and preset to check which catalog version the seeder records.
const QString kKey = QStringLiteral("words_db_version");
const QString kAsset = QStringLiteral("assets/data/words.json");

// The first element fills every key, the second has only the two required keys, and the third has
// a padded word and explicit nulls, so one catalog covers the full, minimal and null cases.
json threeWords() {
    return json::parse(R"([
        {"word_hebrew": "כלב", "word_category": "noun", "tovaka_id": 12, "arasaac_id": 2517,
         "image_path": "assets/images/arasaac/2517.png", "tags": ["חיה"], "categories": ["animals"],
         "plural": "כלבים", "meaning": "dog", "word_english": "dog", "gender": "m"},
        {"word_hebrew": "לאכול", "word_category": "verb"},
        {"word_hebrew": "  גדול ", "word_category": "adjective", "tovaka_id": null, "image_path": null}
    ])");
}

// Members are built in declaration order, so tmp exists before db asks it for a path, and the
// seeder gets its database and fakes only after they are built. They are destroyed in reverse
// order, so the seeder goes before anything it was given.
struct Fixture {
    QTemporaryDir tmp;
    SystemSqliteLibrary sqlite;
    AppDatabase db{[path = tmp.path()] { return path; }, &sqlite, nullptr};
    MemoryPreferences prefs;
    MemoryAssetBundle assets;
    FakeClock clock;
    FakeUuidGenerator uuids;
    WordDatabaseSeeder seeder{&db, prefs, assets, clock, uuids};

    explicit Fixture(const json& catalog = threeWords()) { setCatalog(catalog); }

    void setCatalog(const json& catalog) { assets.insert(kAsset, QByteArray::fromStdString(catalog.dump())); }

    // Ordering by rowid returns rows in insertion order, which lets tests match ids against
    // FakeUuidGenerator::nth(1..3) in catalog order.
    std::vector<Row> rows() {
        return awaitTask(db.run<std::vector<Row>>([](SqlConnection& c) {
            return rowsOf(wordEntriesTable(), c.query(wordEntriesTable().selectAll() + " ORDER BY rowid"));
        }));
    }

    // A row left by an earlier seeding.
    void insertOldRow() {
        RowValues old(wordEntriesTable());
        // The id "old-1" can never equal a generated id, so tests can tell whether this row
        // survived seeding or was replaced.
        old.set("id", "old-1")
            .set("word_hebrew", "ישן")
            .set("category", "noun")
            .set("created_at", qint64(1000))
            .set("updated_at", qint64(1000));
        awaitTask(WordEntriesDao(&db).insertAll({old}));
    }

    // The SQL is copied into a std::string captured by value, so the task keeps its own text
    // instead of relying on the caller's pointer.
    void execute(const char* sql) {
        const std::string text(sql);
        awaitTask(db.run<void>([text](SqlConnection& c) { c.executeScript(text); }));
    }
};

// Reads only the id column, in the given row order, so tests can compare whole tables against an
// expected id list.
QStringList idsOf(const std::vector<Row>& rows) {
    QStringList ids;
    for (const Row& row : rows) ids << row.text(words_col::id);
    return ids;
}

}  // namespace

class TestWordDatabaseSeeder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The table starts empty with no stored version, which is the plain first-start path. Ids 1..3
    // show that one UUID is drawn per element, in catalog order.
    void firstStartFillsTheTableInOneWriteAndStoresVersion7() {
        Fixture f;
        QVERIFY(awaitTask(f.seeder.isEmpty()));
        QSignalSpy changes(&f.db, &Database::tablesChanged);

        awaitTask(f.seeder.seedIfEmpty());

        QCOMPARE(f.prefs.getInt(kKey), std::optional<qint64>(7));
        QVERIFY(!awaitTask(f.seeder.isEmpty()));
        const std::vector<Row> rows = f.rows();
        QCOMPARE(idsOf(rows),
                 QStringList({FakeUuidGenerator::nth(1), FakeUuidGenerator::nth(2), FakeUuidGenerator::nth(3)}));
        QCOMPARE(rows[0].text(words_col::wordHebrew), QStringLiteral("כלב"));
        QCOMPARE(rows[0].text(words_col::category), QStringLiteral("noun"));
        QCOMPARE(rows[0].optInteger(words_col::tovakaId), std::optional<qint64>(12));
        QCOMPARE(rows[0].optInteger(words_col::arasaacId), std::optional<qint64>(2517));
        QCOMPARE(rows[0].text(words_col::imagePath), QStringLiteral("assets/images/arasaac/2517.png"));
        // Tags join the tags list, then categories, then plural, then meaning, with commas, so
        // ["חיה"], ["animals"], "כלבים" and "dog" become this four-item string.
        QCOMPARE(rows[0].optText(words_col::tags), std::optional<QString>("חיה,animals,כלבים,dog"));
        QCOMPARE(rows[2].text(words_col::wordHebrew), QStringLiteral("  גדול "));  // copied as it is
        for (const Row& row : rows) {
            QVERIFY(!row.optText(words_col::wordEnglish));  // never filled, even when the asset has it
            QVERIFY(!row.optTime(words_col::deletedAt));
            // Both timestamps take the fake clock's current time, so every row of one batch shares
            // a single instant.
            QCOMPARE(row.time(words_col::createdAt).secondsSinceEpoch(), f.clock.now().secondsSinceEpoch());
            QCOMPARE(row.time(words_col::updatedAt), row.time(words_col::createdAt));
        }
        QTRY_COMPARE(changes.count(), 1);  // the whole batch was one committed write
        // QTRY_COMPARE stops as soon as the count reaches 1, so pending events are processed once
        // more to confirm that no second signal follows.
        QTest::qWait(0);
        QCOMPARE(changes.count(), 1);
    }

    // Each row gives the table state and stored version before seeding, and the expected outcome.
    void startStates_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("stored");  // -1: no stored version
        QTest::addColumn<bool>("reseeded");
        QTest::addColumn<int>("versionAfter");
        QTest::newRow("empty, no version") << false << -1 << true << 7;
        QTest::newRow("filled, version 7") << true << 7 << false << 7;
        QTest::newRow("filled, newer version") << true << 9 << false << 9;
        QTest::newRow("filled, version 6") << true << 6 << true << 7;
        QTest::newRow("filled, version lost") << true << -1 << true << 7;
        // An empty table is reseeded whatever the stored version says, and a newer stored version
        // is then overwritten with 7, as in the last row.
        QTest::newRow("empty, version 7") << false << 7 << true << 7;
        QTest::newRow("empty, newer version") << false << 9 << true << 7;
    }
    void startStates() {
        QFETCH(bool, filled);
        QFETCH(int, stored);
        QFETCH(bool, reseeded);
        QFETCH(int, versionAfter);
        Fixture f;
        // The old row is inserted directly, without touching the version, so the table state and
        // stored version can be set independently.
        if (filled) f.insertOldRow();
        if (stored >= 0) f.prefs.setInt(kKey, stored);

        awaitTask(f.seeder.seedIfEmpty());

        const QStringList expected =
            reseeded ? QStringList{FakeUuidGenerator::nth(1), FakeUuidGenerator::nth(2), FakeUuidGenerator::nth(3)}
                     : QStringList{QStringLiteral("old-1")};
        QCOMPARE(idsOf(f.rows()), expected);
        QCOMPARE(f.prefs.getInt(kKey), std::optional<qint64>(versionAfter));
    }

    // A second seeder on the same database and preferences models the next app start. The clock
    // moves on an hour so that any rewrite would show up in the timestamps.
    void secondStartChangesNothing() {
        Fixture f;
        awaitTask(f.seeder.seedIfEmpty());
        const std::vector<Row> before = f.rows();
        f.clock.advanceSeconds(3600);
        QSignalSpy changes(&f.db, &Database::tablesChanged);

        WordDatabaseSeeder nextStart(&f.db, f.prefs, f.assets, f.clock, f.uuids);
        awaitTask(nextStart.seedIfEmpty());

        QVERIFY(f.rows() == before);
        // Still three UUIDs in total, so the second start drew none.
        QCOMPARE(f.uuids.count(), quint64(3));
        QTest::qWait(0);
        QCOMPARE(changes.count(), 0);
    }

    // An empty tovakaId means the column is expected to be NULL. An absent image path is read back
    // as empty text.
    void rowColumns_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<std::optional<qint64>>("tovakaId");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("tags");
        // The empty plural is left out, giving "a,b,c,m" and not "a,b,c,,m".
        QTest::newRow("example") << R"({"tags":["a","b"],"categories":["c"],"plural":"","meaning":"m"})"
                                 << std::optional<qint64>() << ""
                                 << "a,b,c,m";
        QTest::newRow("tag and plural") << R"({"tags":["x"],"plural":"y","tovaka_id":5})" << std::optional<qint64>(5)
                                        << ""
                                        << "x,y";
        QTest::newRow("no tag keys") << R"({"image_path":"p.png"})" << std::optional<qint64>() << "p.png"
                                     << "";
        QTest::newRow("nulls") << R"({"tags":null,"categories":null,"plural":null,"meaning":null,"tovaka_id":null})"
                               << std::optional<qint64>() << ""
                               << "";
        // List items are not trimmed, split or dropped: "a,b", "" and " c " join to "a,b,, c ", so
        // an empty tag keeps its slot even though an empty plural does not.
        QTest::newRow("items kept as they are")
            << R"({"tags":["a,b",""," c "],"categories":[]})" << std::optional<qint64>() << ""
            << "a,b,, c ";
        // The value is one above 2^53, so the test fails if the id passes through a double, which
        // would round it.
        QTest::newRow("large id") << R"({"tovaka_id":9007199254740993})" << std::optional<qint64>(9007199254740993LL)
                                  << ""
                                  << "";
    }
    void rowColumns() {
        QFETCH(QString, element);
        QFETCH(std::optional<qint64>, tovakaId);
        QFETCH(QString, imagePath);
        QFETCH(QString, tags);
        // Only the keys under test vary. The required word and category are added so the element
        // is otherwise valid.
        json entry = json::parse(element.toStdString());
        entry["word_hebrew"] = "מילה";
        entry["word_category"] = "noun";
        Fixture f(json::array({entry}));

        awaitTask(f.seeder.seedIfEmpty());

        const std::vector<Row> rows = f.rows();
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].optInteger(words_col::tovakaId), tovakaId);
        QCOMPARE(rows[0].text(words_col::imagePath), imagePath);
        QCOMPARE(rows[0].optText(words_col::tags), std::optional<QString>(tags));  // never NULL
    }

    // A bad element anywhere fails the whole seeding before any insert; a filled table of an older version
    // has been cleared by then, so it ends up empty, and the stored version stays.
    void malformedCatalogWritesNothing_data() {
        QTest::addColumn<QString>("asset");  // the whole asset text; empty: no asset
        QTest::newRow("no asset") << "";
        QTest::newRow("not JSON") << R"([{"word_hebrew": )";
        QTest::newRow("root is an object") << R"({"word_hebrew":"a","word_category":"noun"})";
        const QString good = R"({"word_hebrew":"טוב","word_category":"noun"})";
        // Each bad element comes after a valid one, so a seeder that inserted while parsing would
        // leave a row behind.
        auto bad = [&](const char* name, const QString& element) {
            QTest::newRow(name) << QStringLiteral("[%1,%2]").arg(good, element);
        };
        bad("element not an object", R"("כלב")");
        bad("word missing", R"({"word_category":"noun"})");
        bad("word null", R"({"word_hebrew":null,"word_category":"noun"})");
        bad("word a number", R"({"word_hebrew":5,"word_category":"noun"})");
        bad("category missing", R"({"word_hebrew":"a"})");
        bad("id with fraction", R"({"word_hebrew":"a","word_category":"noun","tovaka_id":1.5})");
        // An integral value written as 1.0 is still refused, so ids must be JSON integers.
        bad("id written 1.0", R"({"word_hebrew":"a","word_category":"noun","arasaac_id":1.0})");
        bad("id with exponent", R"({"word_hebrew":"a","word_category":"noun","tovaka_id":1e2})");
        bad("id as text", R"({"word_hebrew":"a","word_category":"noun","tovaka_id":"5"})");
        bad("image path a number", R"({"word_hebrew":"a","word_category":"noun","image_path":5})");
        bad("tags a text", R"({"word_hebrew":"a","word_category":"noun","tags":"x"})");
        bad("tag not a text", R"({"word_hebrew":"a","word_category":"noun","tags":["x",1]})");
        bad("categories an object", R"({"word_hebrew":"a","word_category":"noun","categories":{}})");
        bad("plural a number", R"({"word_hebrew":"a","word_category":"noun","plural":3})");
        bad("meaning a list", R"({"word_hebrew":"a","word_category":"noun","meaning":[]})");
        bad("empty word", R"({"word_hebrew":"","word_category":"noun"})");
        // Builds a word one character over the limit. The 200-character case is accepted in
        // wordOf200CharactersIsStored.
        bad("word of 201 characters",
            QStringLiteral(R"({"word_hebrew":"%1","word_category":"noun"})").arg(QString(201, u'א')));
    }
    void malformedCatalogWritesNothing() {
        QFETCH(QString, asset);
        Fixture f;
        f.insertOldRow();
        // A filled table with version 6 forces the reseed path, so the old row is cleared before
        // the catalog is read.
        f.prefs.setInt(kKey, 6);
        if (asset.isEmpty())
            f.assets.remove(kAsset);
        else
            f.assets.insert(kAsset, asset.toUtf8());

        // awaitTask passes the task's failure on as an exception, which is what this check
        // catches.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(f.seeder.seedIfEmpty()));

        QVERIFY(f.rows().empty());
        QCOMPARE(f.prefs.getInt(kKey), std::optional<qint64>(6));
    }

    // Upper boundary of the word length: 200 characters are accepted, while 201 are refused in
    // malformedCatalogWritesNothing.
    void wordOf200CharactersIsStored() {
        Fixture f(json::array({{{"word_hebrew", QString(200, u'א').toStdString()}, {"word_category", "noun"}}}));
        awaitTask(f.seeder.seedIfEmpty());
        QCOMPARE(f.rows().size(), size_t(1));
    }

    void databaseFailureInTheBatchRollsItAllBack() {
        Fixture f;
        // The trigger matches only the third catalog word, so the abort comes after two successful
        // inserts inside the same batch.
        f.execute(R"(CREATE TRIGGER refuse_third BEFORE INSERT ON "word_entries"
                     WHEN NEW."word_hebrew" = '  גדול ' BEGIN SELECT RAISE(ABORT, 'refused'); END)");

        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(f.seeder.seedIfEmpty()));

        QVERIFY(f.rows().empty());  // the first two rows went in and were rolled back
        // No version is stored after the failure, which leaves the table eligible for the retry
        // below.
        QVERIFY(!f.prefs.contains(kKey));
        f.execute(R"(DROP TRIGGER refuse_third)");
        awaitTask(f.seeder.seedIfEmpty());  // an empty table is always tried again
        QCOMPARE(f.rows().size(), size_t(3));
    }
};

// Runs the tests with a non-GUI application object, whose event loop delivers the tablesChanged
// signals that the spies count.
QTEST_GUILESS_MAIN(TestWordDatabaseSeeder)
#include "test_word_database_seeder.moc"
