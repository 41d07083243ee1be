/*
 * Tests WordEntriesDao against a real AppDatabase in a temporary directory. The cases cover batch
 * inserts with their column defaults, the checks a batch must pass before anything is written,
 * rollback when a statement fails partway through a batch, and the exact CREATE TABLE text of
 * wordEntriesTable. Each test builds its own Fixture, whose rows helper reads the table back in
 * rowid order, so rows[0] is the first row of the batch. The word helper gives a minimal row that
 * the tests then extend or break.
 */
#include <QTemporaryDir>
#include <QTest>

#include "data/database/app_database.h"
#include "data/database/daos/word_entries_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/word_entries_table.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

// Members are built in declaration order: tmp exists before db takes its path, and db exists
// before dao takes its address. Destruction runs in reverse, so the database closes before the
// directory is removed.
struct Fixture {
    QTemporaryDir tmp;
    SystemSqliteLibrary sqlite;
    AppDatabase db{[path = tmp.path()] { return path; }, &sqlite, nullptr};
    WordEntriesDao dao{&db};

    std::vector<Row> rows() {
        return awaitTask(db.run<std::vector<Row>>([](SqlConnection& c) {
            return rowsOf(wordEntriesTable(), c.query(wordEntriesTable().selectAll() + " ORDER BY rowid"));
        }));
    }
};

// Sets id plus each NOT NULL column that has no default (word_hebrew, category, created_at,
// updated_at); every other column is left to the table's defaults.
RowValues word(const QString& id, const QString& text) {
    RowValues v(wordEntriesTable());
    v.set("id", id)
        .set("word_hebrew", text)
        .set("category", "noun")
        .set("created_at", qint64(1000))
        .set("updated_at", qint64(1000));
    return v;
}

}  // namespace

class TestWordEntriesDao : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batchStoresRowsInOrderWithDefaults() {
        Fixture f;
        // An empty table has no first entry.
        QVERIFY(!awaitTask(f.dao.firstEntry()));
        RowValues withIds = word("w2", "כלב");
        withIds.set("tovaka_id", qint64(12))
            .set("arasaac_id", qint64(34))
            .set("image_path", "assets/images/dog.png")
            .set("tags", "animal,pet");
        // Both rows go in as one batch, and rows() shows them in the order given.
        awaitTask(f.dao.insertAll({word("w1", "חתול"), withIds}));

        const std::vector<Row> rows = f.rows();
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].text(words_col::id), QStringLiteral("w1"));
        QCOMPARE(rows[0].text(words_col::imagePath), QString(""));  // absent: the empty text, not NULL
        QVERIFY(!rows[0].optInteger(words_col::tovakaId));
        QVERIFY(!rows[0].optText(words_col::wordEnglish));
        QVERIFY(!rows[0].optTime(words_col::deletedAt));
        // Both times were set to 1000 by word.
        QCOMPARE(rows[0].time(words_col::createdAt), rows[0].time(words_col::updatedAt));
        QCOMPARE(rows[1].integer(words_col::tovakaId), 12);
        QCOMPARE(rows[1].text(words_col::tags), QStringLiteral("animal,pet"));
        QVERIFY(awaitTask(f.dao.firstEntry()).has_value());

        awaitTask(f.dao.deleteAll());
        // After deleteAll, firstEntry finds nothing again.
        QVERIFY(!awaitTask(f.dao.firstEntry()));
    }

    // Each row names the column the check must blame and the problem text; the exception message
    // must contain them joined as "column: problem", for example "word_hebrew: too long".
    void writeCheck_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("problem");  // empty: the row is stored
        QTest::newRow("empty word") << "word_hebrew"
                                    << "too short";
        // Both texts are empty, which makes this the one case expected to be stored.
        QTest::newRow("200 characters") << ""
                                        << "";
        QTest::newRow("201 characters") << "word_hebrew"
                                        << "too long";
        QTest::newRow("no category") << "category"
                                     << "missing";
        QTest::newRow("no created_at") << "created_at"
                                       << "missing";
        QTest::newRow("no updated_at") << "updated_at"
                                       << "missing";
        QTest::newRow("null category") << "category"
                                       << "must not be null";
    }
    void writeCheck() {
        QFETCH(QString, column);
        QFETCH(QString, problem);
        Fixture f;
        RowValues row = word("bad", "x");
        // The data tag, not the columns, decides how the row is broken.
        const QString tag = QTest::currentDataTag();
        if (tag == "empty word") row.set("word_hebrew", QString());
        if (tag == "200 characters") row.set("word_hebrew", QString(200, QChar(0x05D0)));
        // 200 copies of one letter pass and 201 fail, so the length limit lies between those two
        // counts.
        if (tag == "201 characters") row.set("word_hebrew", QString(201, QChar(0x05D0)));
        // For the "no ..." tags the column is removed from the row entirely, which gives
        // "missing"; the null category case keeps the column with SQL NULL and gives "must not be
        // null".
        if (tag.startsWith("no ")) row.unset(column.toStdString());
        if (tag == "null category") row.set("category", SqlValue(nullptr));

        // A good row ahead of the bad one: the whole batch is refused before anything is written.
        try {
            awaitTask(f.dao.insertAll({word("good", "טוב"), row}));
            QVERIFY2(problem.isEmpty(), "the row was stored");
            // Two rows, because the good row is stored too.
            QCOMPARE(f.rows().size(), size_t(2));
        } catch (const InvalidDataException& e) {
            QVERIFY2(!problem.isEmpty(), e.what());
            QVERIFY(e.message().contains(column + ": " + problem));
            // Nothing is stored, not even the good row placed ahead of the bad one.
            QCOMPARE(f.rows().size(), size_t(0));
        }
    }

    void failingStatementRollsTheBatchBack() {
        Fixture f;
        // The second row reuses the first id: the primary key fails inside the batch.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException, awaitTask(f.dao.insertAll({word("same", "א"), word("other", "ב"), word("same", "ג")})));
        // Rows written before the failing statement are rolled back as well.
        QCOMPARE(f.rows().size(), size_t(0));
    }

    void tableIsDeclaredAsStored() {
        // The text is compared exactly, so column order, each NULL or NOT NULL, the '' default of
        // image_path and the primary key are all part of the expectation.
        QCOMPARE(wordEntriesTable().createSql(),
                 std::string(R"(CREATE TABLE IF NOT EXISTS "word_entries" ("id" TEXT NOT NULL, )"
                             R"("word_hebrew" TEXT NOT NULL, "word_english" TEXT NULL, "category" TEXT NOT NULL, )"
                             R"("tovaka_id" INTEGER NULL, "arasaac_id" INTEGER NULL, )"
                             R"("image_path" TEXT NOT NULL DEFAULT '', "tags" TEXT NULL, )"
                             R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, )"
                             R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id"));)"));
    }
};

QTEST_GUILESS_MAIN(TestWordEntriesDao)
#include "test_word_entries_dao.moc"
