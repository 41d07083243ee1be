/*
 * Checks that the app database creates its file lazily and treats an existing file by its
 * user_version. It also checks that writes are validated, failed transactions roll back, and
 * watched queries emit again only when their result changes. Each test makes its own QTemporaryDir
 * and gives AppDatabase a callback that returns that folder, so tests never share a file.
 * Statements run through Database::run or transaction, and the helpers block on the returned task
 * with awaitTask. awaitTask also rethrows what the work threw, which is how the tests catch
 * DatabaseException and InvalidDataException.
 */
#include <QCoro/QCoroTask>
#include <QtTest>

#include "data/database/app_database.h"
#include "data/database/database_exception.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/database/tables/undo_entries_table.h"
#include "data/database/watched_query.h"
#include "data/services/debug_log_service.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"

using namespace tovaka;

namespace {

// Lists tables in sqlite_master rowid order, which is the order they were created, so comparing
// against a fixed list also checks the creation order.
QStringList tableNames(Database& db) {
    return tovaka::test::awaitTask(db.run<QStringList>([](SqlConnection& c) {
        QStringList names;
        for (auto& row : c.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid").rows)
            names << std::get<QString>(row[0]);
        return names;
    }));
}

int userVersion(Database& db) {
    // This is often the first statement a test runs, so it is what makes the database open or
    // create its file.
    return tovaka::test::awaitTask(db.run<int>([](SqlConnection& c) { return c.userVersion(); }));
}

// Sets id, name and both timestamps (1000); every other column is left to the declared defaults
// that boardInsertWithRequiredColumnsTakesDefaults reads back.
RowValues minimalBoard(const QString& id, const QString& name) {
    RowValues v(boardsTable());
    v.set("id", id).set("name", name).set("created_at", qint64(1000)).set("updated_at", qint64(1000));
    return v;
}

void insert(Database& db, RowValues values) {
    // The values are captured by copy, so they stay alive while the work waits to run. checkWrite
    // runs before any SQL is built, so a refused row throws InvalidDataException before a
    // statement reaches the file. insertSql fills params with the values to bind.
    tovaka::test::awaitTask(db.run<void>([values](SqlConnection& c) {
        checkWrite(values, WriteMode::insert);
        std::vector<SqlValue> params;
        const std::string sql = insertSql(values, params);
        c.execute(sql, params);
    }));
}

// Writes a file with the given user_version and nothing else.
void writeFileWithVersion(const QString& path, int version) {
    SystemSqliteLibrary lib;
    QString error;
    // The connection is local, so the file is closed when this returns and holds only the version
    // stamp, with no tables.
    SqlConnection c(lib.open(path, &error));
    c.setUserVersion(version);
}

}  // namespace

// One SystemSqliteLibrary serves every test, and each database gets a pointer to it.
class TestDatabase : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;

private Q_SLOTS:
    void firstStartCreatesFolderFileAndTables() {
        QTemporaryDir tmp;
        // Two folder levels are missing, to show the first statement creates the intermediate
        // folders as well.
        const QString folder = tmp.filePath("Documents/deeper");
        AppDatabase db([folder] { return folder; }, &sqlite_, nullptr);
        QVERIFY(!QFileInfo::exists(folder));  // nothing happens before the first statement
        QCOMPARE(tableNames(db), (QStringList{"boards", "tiles", "undo_entries", "user_settings", "word_entries"}));
        QCOMPARE(userVersion(db), 43);
        QVERIFY(QFileInfo::exists(folder + "/tovaka.sqlite"));
    }

    void newFileLogsItsCreation() {
        QTemporaryDir tmp;
        DebugLogService log;
        // The log is filled asynchronously, hence QTRY_COMPARE. entries() is newest first, so
        // index 1 is the earlier onCreate line, and exactly two entries means nothing else was
        // logged.
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, &log);
        QCOMPARE(userVersion(db), 43);
        QTRY_COMPARE(log.entries().size(), 2);
        QCOMPARE(log.entries().at(1).message, QString("[DB] onCreate (schema v43)"));
        QCOMPARE(log.entries().at(0).message, QString("[DB] onCreate complete"));
    }

    void createdTextsAreTheDeclaredOnes() {
        QTemporaryDir tmp;
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        // Reads the CREATE text SQLite stored for tiles, which must match the declaration word for
        // word, including CHECK clauses on both required and nullable boolean columns.
        const QString sql = tovaka::test::awaitTask(db.run<QString>([](SqlConnection& c) {
            return std::get<QString>(c.scalar("SELECT sql FROM sqlite_master WHERE name = 'tiles'"));
        }));
        QVERIFY(sql.startsWith(
            R"(CREATE TABLE "tiles" ("id" TEXT NOT NULL, "board_id" TEXT NOT NULL REFERENCES boards (id), )"));
        QVERIFY(sql.contains(R"("is_anchored" INTEGER NOT NULL DEFAULT 0 CHECK ("is_anchored" IN (0, 1)))"));
        QVERIFY(
            sql.contains(R"("animation_show_background" INTEGER NULL CHECK ("animation_show_background" IN (0, 1)))"));
        QVERIFY(sql.endsWith(R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id")))"));
        // Column counts per table catch a column being added or dropped without the tests
        // noticing.
        QCOMPARE(boardsTable().columnCount(), 36);
        QCOMPARE(tilesTable().columnCount(), 40);
        QCOMPARE(undoEntriesTable().columnCount(), 9);
        QVERIFY(boardsTable().createSql().find(R"("background_color" TEXT NOT NULL DEFAULT '#FAF8F5')") !=
                std::string::npos);
        QVERIFY(boardsTable().createSql().find(R"("default_text_scale" REAL NOT NULL DEFAULT 1.0)") !=
                std::string::npos);
    }

    void fileAtCurrentVersionIsNotRecreated() {
        QTemporaryDir tmp;
        // The file is stamped 43 and has no tables, so an empty table list afterwards shows it was
        // opened as is rather than created.
        writeFileWithVersion(tmp.filePath("tovaka.sqlite"), 43);
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        QCOMPARE(tableNames(db), QStringList{});  // the create step did not run
        QCOMPARE(userVersion(db), 43);
    }

    void zeroLengthFileCountsAsNew() {
        QTemporaryDir tmp;
        // An empty file has no header and no version; it must be treated like a missing file and
        // get all five tables.
        QFile f(tmp.filePath("tovaka.sqlite"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        QCOMPARE(tableNames(db).size(), 5);
        QCOMPARE(userVersion(db), 43);
    }

    void newerFileIsRefusedAndNeverWritten() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("tovaka.sqlite");
        // The version is one above the current one. The raw bytes are kept to prove later that the
        // file was not touched at all, not even its version.
        writeFileWithVersion(path, 44);
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        // Two attempts show the refusal is not limited to the first statement; each must throw
        // DatabaseException with "newer" in its message.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool failed = false;
            try {
                insert(db, minimalBoard("b1", "x"));
            } catch (const DatabaseException& e) {
                failed = true;
                QVERIFY(e.message().contains("newer"));
            }
            QVERIFY(failed);
        }
        // The bytes are compared after close, so identical bytes mean no write reached the file
        // during the failed attempts.
        db.close();
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    void mainAndInspectionFilesNeverMix() {
        QTemporaryDir tmp;
        // Both databases use the same folder: main writes tovaka.sqlite and inspect writes
        // tovaka_inspect.sqlite, and each must see only its own board.
        AppDatabase main([&] { return tmp.path(); }, &sqlite_, nullptr);
        InspectAppDatabase inspect([&] { return tmp.path(); }, &sqlite_, nullptr);
        insert(main, minimalBoard("main-board", "Main"));
        insert(inspect, minimalBoard("other-board", "Other"));
        // Takes Database& so the same query runs against both kinds of database.
        auto ids = [](Database& db) {
            return tovaka::test::awaitTask(db.run<QStringList>([](SqlConnection& c) {
                QStringList out;
                for (auto& r : c.query("SELECT id FROM boards").rows) out << std::get<QString>(r[0]);
                return out;
            }));
        };
        QCOMPARE(ids(main), QStringList{"main-board"});
        QCOMPARE(ids(inspect), QStringList{"other-board"});
        QVERIFY(QFileInfo::exists(tmp.filePath("tovaka_inspect.sqlite")));
        QCOMPARE(tableNames(inspect).size(), 5);
    }

    void missingFolderFailsEveryStatement() {
        // The folder callback returns an empty string, so every statement must throw
        // DatabaseException; the loop shows a second statement fails the same way.
        AppDatabase db([] { return QString(); }, &sqlite_, nullptr);
        for (int i = 0; i < 2; ++i) {
            QVERIFY_THROWS_EXCEPTION(DatabaseException, userVersion(db));
        }
    }

    void boardInsertWithRequiredColumnsTakesDefaults() {
        QTemporaryDir tmp;
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        // Only the four columns minimalBoard sets are written; the rest must come back with their
        // declared defaults, read through rowsOf and the typed accessors.
        insert(db, minimalBoard("b1", "Board"));
        const auto rows = tovaka::test::awaitTask(db.run<std::vector<Row>>(
            [](SqlConnection& c) { return rowsOf(boardsTable(), c.query(boardsTable().selectAll())); }));
        QCOMPARE(rows.size(), size_t(1));
        const Row& r = rows.front();
        QCOMPARE(r.integer(boards_col::gridColumns), 4);
        QCOMPARE(r.text(boards_col::backgroundColor), QString("#FAF8F5"));
        QCOMPARE(r.boolean(boards_col::showReadingLine), true);
        QCOMPARE(r.text(boards_col::readingLinePosition), QString("top"));
        QCOMPARE(r.real(boards_col::defaultTextScale), 1.0);
        QCOMPARE(r.text(boards_col::syncMode), QString("synced"));
        // optText gives an empty optional for the NULL account user id.
        QVERIFY(!r.optText(boards_col::accountUserId));
    }

    void writeCheck_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("accepted");
        // 200 Hebrew letters are 400 bytes in UTF-8 yet accepted, while 201 ASCII letters are
        // refused, so the name limit counts characters, not encoded bytes.
        QTest::newRow("200 Hebrew letters") << "" << QString(200, QChar(0x05D0)) << false << true;
        QTest::newRow("201 characters") << "" << QString(201, 'a') << false << false;
        // An empty name is refused. The column entry is unused whenever drop is false.
        QTest::newRow("empty name") << "" << QString() << false << false;
        // Dropping a column removes it from the values, so these rows test that id and updated_at
        // must be present on an insert.
        QTest::newRow("no updated_at") << "updated_at"
                                       << "ok" << true << false;
        QTest::newRow("no id") << "id"
                               << "ok" << true << false;
    }
    void writeCheck() {
        QFETCH(QString, column);
        QFETCH(QString, name);
        QFETCH(bool, drop);
        QFETCH(bool, accepted);
        QTemporaryDir tmp;
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        RowValues v = minimalBoard("b1", name);
        // unset leaves the column out of the insert rather than writing NULL.
        if (drop) v.unset(column.toStdString());
        bool refused = false;
        // Only InvalidDataException counts as a refusal; any other exception escapes and fails the
        // test.
        try {
            insert(db, v);
        } catch (const InvalidDataException&) {
            refused = true;
        }
        QCOMPARE(!refused, accepted);
        // The row count shows that a refused insert wrote nothing and an accepted one wrote
        // exactly one row.
        const auto count = tovaka::test::awaitTask(
            db.run<qint64>([](SqlConnection& c) { return std::get<qint64>(c.scalar("SELECT COUNT(*) FROM boards")); }));
        QCOMPARE(count, accepted ? 1 : 0);
    }

    void updateChecksOnlyPresentColumns() {
        // No database is needed, because checkWrite works on the values alone.
        RowValues v(boardsTable());
        v.set("id", "b1").set("deleted_at", qint64(5)).set("updated_at", qint64(5));
        checkWrite(v, WriteMode::update);  // no name needed
        // A column that is present but NULL is still checked, so a required name set to null is
        // refused in update mode too.
        v.set("name", nullptr);
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, checkWrite(v, WriteMode::update));
    }

    void booleanCheckConstraintHolds() {
        QTemporaryDir tmp;
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        // is_anchored = 2 is outside the column's CHECK (0, 1), and the SQLite error reaches the
        // test as DatabaseException.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException, tovaka::test::awaitTask(db.run<void>([](SqlConnection& c) {
                c.execute(
                    "INSERT INTO tiles (id, board_id, word_hebrew, word_category, created_at, updated_at, is_anchored) "
                    "VALUES ('t', 'nowhere', 'w', 'noun', 1, 1, 2)");
            })));
    }

    void failedTransactionWritesNothing() {
        QTemporaryDir tmp;
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        // The lambda's own std::runtime_error comes out unchanged, and the insert made before it
        // must be rolled back, leaving zero boards.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, tovaka::test::awaitTask(db.transaction<void>([](SqlConnection& c) {
                c.execute("INSERT INTO boards (id, name, created_at, updated_at) VALUES ('a', 'A', 1, 1)");
                throw std::runtime_error("stop half-way");
            })));
        const auto count = tovaka::test::awaitTask(
            db.run<qint64>([](SqlConnection& c) { return std::get<qint64>(c.scalar("SELECT COUNT(*) FROM boards")); }));
        QCOMPARE(count, 0);
    }

    void watchedQueryEmitsOnlyChangedResults() {
        QTemporaryDir tmp;
        AppDatabase db([&] { return tmp.path(); }, &sqlite_, nullptr);
        // Watches the boards table only: the query re-runs after writes to boards and emits only
        // when the count changes.
        WatchedQuery<qint64> names(&db, {"boards"}, [](SqlConnection& c) {
            return std::get<qint64>(c.scalar("SELECT COUNT(*) FROM boards WHERE name LIKE 'A%'"));
        });
        QList<qint64> seen;
        // Holding sub keeps the subscription alive; the first value, 0, arrives after subscribing
        // without any write.
        auto sub = names.subscribe([&](const qint64& v) { seen << v; });
        QTRY_COMPARE(seen, QList<qint64>{0});

        insert(db, minimalBoard("a1", "Apple"));
        QTRY_COMPARE(seen, (QList<qint64>{0, 1}));
        insert(db, minimalBoard("b1", "Banana"));  // a change to the table, but not to the result
        insert(db, minimalBoard("a2", "Avocado"));
        // The Banana insert left the count at 1, so no duplicate 1 appears, and Avocado brings it
        // to 2; the size check confirms exactly three values.
        QTRY_COMPARE(seen, (QList<qint64>{0, 1, 2}));
        QCOMPARE(seen.size(), 3);

        // A write to another table does not re-run it; after unsubscribing nothing arrives.
        sub.reset();
        insert(db, minimalBoard("a3", "Apricot"));
        // An empty task after the insert, followed by processEvents, gives any pending emission
        // the chance to arrive before counting.
        tovaka::test::awaitTask(db.run<void>([](SqlConnection&) {}));
        QCoreApplication::processEvents();
        QCOMPARE(seen.size(), 3);
    }
};

// Runs the tests with a QCoreApplication, whose event loop QTRY_COMPARE and processEvents need.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
