// First-start seeding of the word table from the catalogue that ships in assets/, over a real database file.

#include <sqlite3.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>

#include "data/database/app_database.h"
#include "data/services/word_database_seeder.h"
#include "platform/file_asset_bundle.h"
#include "platform/ini_preferences.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

const QString kVersionKey = QStringLiteral("words_db_version");

// One catalogue word as the table should hold it: the Hebrew word and its picture id (0: none).
using Word = std::pair<QString, qint64>;

// Read with Qt's own JSON reader, not the seeder's, so that the expectation does not share its parsing.
QList<Word> shippedWords(const QString& sourceDir) {
    QFile file(sourceDir + QStringLiteral("/assets/data/words.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<Word> words;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& entry : array) {
        const QJsonObject object = entry.toObject();
        words.append({object.value(QStringLiteral("word_hebrew")).toString(),
                      object.value(QStringLiteral("tovaka_id")).toInteger(0)});
    }
    return words;
}

// Committed write transactions on one connection. SQLite calls the hook only for transactions that wrote,
// and for every autocommit write statement, so row-by-row inserts would count once per row.
int countCommit(void* counter) {
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
    return 0;  // let the commit go on
}

// One start of the program: its own database connection, preferences object and seeder over the files that
// earlier starts left in `folder`.
struct Start {
    SystemSqliteLibrary sqlite;
    std::atomic<int> commits{0};  // declared before the database, so it outlives the worker's hook
    AppDatabase db;
    IniPreferences prefs;
    FileAssetBundle assets;
    FakeClock clock;
    FakeUuidGenerator uuids;
    WordDatabaseSeeder seeder{&db, prefs, assets, clock, uuids};

    Start(const QString& folder, const QString& sourceDir)
        : db([folder] { return folder; }, &sqlite, nullptr),
          prefs(IniPreferences::filePathIn(folder)),
          assets(sourceDir) {
        // Opens and migrates the file first, so that only the seeder's writes are counted.
        std::atomic<int>* counter = &commits;
        awaitTask(
            db.run<void>([counter](SqlConnection& c) { sqlite3_commit_hook(c.handle(), &countCommit, counter); }));
    }

    QList<Word> words() {
        return awaitTask(db.run<QList<Word>>([](SqlConnection& c) {
            const SqlResult result = c.query(R"(SELECT "word_hebrew", "tovaka_id" FROM "word_entries" ORDER BY rowid)");
            QList<Word> out;
            for (const auto& row : result.rows) {
                const qint64 id = isNull(row[1]) ? 0 : std::get<qint64>(row[1]);
                out.append({std::get<QString>(row[0]), id});
            }
            return out;
        }));
    }
    QStringList rowIds() {
        return awaitTask(db.run<QStringList>([](SqlConnection& c) {
            QStringList out;
            for (const auto& row : c.query(R"(SELECT "id" FROM "word_entries" ORDER BY rowid)").rows)
                out << std::get<QString>(row[0]);
            return out;
        }));
    }
    void execute(const QString& sql) {
        const std::string text = sql.toStdString();
        awaitTask(db.run<void>([text](SqlConnection& c) { c.executeScript(text); }));
    }
};

}  // namespace

class TestShippedCatalogSeeding : public QObject {
    Q_OBJECT

private:
    QString sourceDir_;
    QList<Word> shipped_;

private Q_SLOTS:
    void initTestCase() {
        sourceDir_ = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        QVERIFY2(!sourceDir_.isEmpty(), "TOVAKA_SOURCE_DIR is not set");
        shipped_ = shippedWords(sourceDir_);
        // Guards the meaning of the tests below: a small or unread catalogue would make "one transaction"
        // and "same count" cheap to satisfy.
        QVERIFY2(shipped_.size() > 1000, qPrintable(QString::number(shipped_.size())));
    }

    void firstStartFillsTheTableWithTheWholeCatalogueInOneTransaction() {
        QTemporaryDir folder;
        Start start(folder.path(), sourceDir_);
        QVERIFY(awaitTask(start.seeder.isEmpty()));
        QSignalSpy changes(&start.db, &Database::tablesChanged);

        awaitTask(start.seeder.seedIfEmpty());

        QCOMPARE(start.commits.load(), 1);
        QCOMPARE(start.words(), shipped_);  // every word, in catalogue order, with its picture
        QCOMPARE(start.uuids.count(), quint64(shipped_.size()));
        QCOMPARE(start.prefs.getInt(kVersionKey), std::optional<qint64>(7));
        QTRY_COMPARE(changes.count(), 1);
        QTest::qWait(0);
        QCOMPARE(changes.count(), 1);
    }

    void laterStart_data() {
        QTest::addColumn<int>("storedVersion");
        QTest::addColumn<bool>("reseeded");
        QTest::newRow("catalogue version 7 stored") << 7 << false;
        QTest::newRow("newer version stored") << 8 << false;
        QTest::newRow("older catalogue stored") << 6 << true;
    }
    // A later start runs new objects over the files of the first one, with one row changed in between.
    void laterStart() {
        QFETCH(int, storedVersion);
        QFETCH(bool, reseeded);
        QTemporaryDir folder;
        QStringList firstIds;
        {
            Start first(folder.path(), sourceDir_);
            awaitTask(first.seeder.seedIfEmpty());
            first.execute(R"(UPDATE "word_entries" SET "word_hebrew" = 'סימן'
                             WHERE rowid = (SELECT MIN(rowid) FROM "word_entries"))");
            first.prefs.setInt(kVersionKey, storedVersion);
            firstIds = first.rowIds();
        }

        Start next(folder.path(), sourceDir_);
        QSignalSpy changes(&next.db, &Database::tablesChanged);
        awaitTask(next.seeder.seedIfEmpty());

        QList<Word> expected = shipped_;
        if (!reseeded) {
            expected[0].first = QStringLiteral("סימן");
            QCOMPARE(next.rowIds(), firstIds);
            QCOMPARE(next.uuids.count(), quint64(0));
            QCOMPARE(next.commits.load(), 0);
            QTest::qWait(0);
            QCOMPARE(changes.count(), 0);
        } else {
            // The old rows are cleared on their own, then the catalogue goes in as one transaction.
            QCOMPARE(next.commits.load(), 2);
            QCOMPARE(next.uuids.count(), quint64(shipped_.size()));
        }
        QCOMPARE(next.words(), expected);
        QCOMPARE(next.prefs.getInt(kVersionKey), std::optional<qint64>(reseeded ? 7 : storedVersion));
    }
};

QTEST_GUILESS_MAIN(TestShippedCatalogSeeding)
#include "test_shipped_catalog_seeding.moc"
