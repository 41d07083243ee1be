/*
 * Tests watchEntities, which turns each list from a WatchedQuery over the boards table into a list
 * of shared entities, keeping an earlier entity for a row that is unchanged. Each test opens a new
 * AppDatabase in a temporary folder holding boards a, b and c. It then subscribes and waits with
 * QTRY_COMPARE, because lists arrive asynchronously after each write. The conversion counts its
 * calls in conversions_, so a test can tell which rows were converted again, and it throws for the
 * name "bad" to reach the error path. Subscriptions live in local handles, and resetting one ends
 * that listener.
 */
#include <QtTest>

#include "data/database/app_database.h"
#include "data/repositories/watch_entities.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"

using namespace tovaka;
using test::awaitTask;

namespace {

// The row as the query returns it; the defaulted equality compares both id and name, so a rename
// makes the row differ from its earlier form.
struct NameRow {
    QString id;
    QString name;
    bool operator==(const NameRow&) const = default;
};

// The entity built from a row; tests compare the shared pointers, not the contents, to tell a kept
// entity from a freshly converted one.
struct Named {
    QString id;
    QString name;
};

using Names = std::vector<std::shared_ptr<const Named>>;

// Collects the names in list order so a whole list can be checked with one QCOMPARE.
QStringList namesOf(const Names& list) {
    QStringList out;
    for (const auto& e : list) out << e->name;
    return out;
}

}  // namespace

class TestWatchEntities : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
    // Conversion calls since init; every row converted for any subscriber adds one, which is how
    // tests see which rows were converted again.
    int conversions_ = 0;

    // Runs one statement on a connection and blocks until it has finished, so the write is done
    // before the test waits for the list it causes.
    void exec(const QString& sql, std::vector<SqlValue> params = {}) {
        awaitTask(db_->run<void>([sql, params](SqlConnection& c) { c.execute(sql.toStdString(), params); }));
    }
    void addBoard(const QString& id, const QString& name) {
        exec("INSERT INTO boards (id, name, created_at, updated_at) VALUES (?, ?, 1, 1)", {id, name});
    }
    // Watches the boards table and returns the rows that are not soft-deleted, ordered by id, so
    // the fixture gives the names A, B, C in that order.
    WatchedQuery<std::vector<NameRow>> liveBoards() {
        return WatchedQuery<std::vector<NameRow>>(db_.get(), {"boards"}, [](SqlConnection& c) {
            std::vector<NameRow> rows;
            for (auto& r : c.query("SELECT id, name FROM boards WHERE deleted_at IS NULL ORDER BY id").rows)
                rows.push_back({std::get<QString>(r[0]), std::get<QString>(r[1])});
            return rows;
        });
    }
    // Keys entities by row id; a row named "bad" throws only after it has been counted in
    // conversions_.
    Watched<Names> watched() {
        return watchEntities<Named>(
            liveBoards(), [](const NameRow& r) { return r.id; },
            [this](const NameRow& r) {
                ++conversions_;
                if (r.name == "bad") throw std::runtime_error("cannot convert");
                return Named{r.id, r.name};
            });
    }

private Q_SLOTS:
    // Every test function gets a new folder and database with three boards, so a first list always
    // costs exactly three conversions.
    void init() {
        conversions_ = 0;
        dir_ = std::make_unique<QTemporaryDir>();
        const QString path = dir_->path();
        db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
        addBoard("a", "A");
        addBoard("b", "B");
        addBoard("c", "C");
    }
    // Tears down in the reverse order of creation, so the database goes before the folder it lives
    // in.
    void cleanup() {
        db_.reset();
        dir_.reset();
    }

    // The first list converts all three rows (3); renaming b converts only b (4), so a and c must
    // keep their earlier pointers and b gets a new one.
    void unchangedRowsKeepTheirEntity() {
        QList<Names> lists;
        auto sub = watched().subscribe([&](const Names& l) { lists << l; });
        QTRY_COMPARE(lists.size(), 1);
        QCOMPARE(namesOf(lists[0]), (QStringList{"A", "B", "C"}));
        QCOMPARE(conversions_, 3);

        exec("UPDATE boards SET name = 'B2' WHERE id = 'b'");
        QTRY_COMPARE(lists.size(), 2);
        QCOMPARE(namesOf(lists[1]), (QStringList{"A", "B2", "C"}));
        QCOMPARE(lists[1][0], lists[0][0]);
        QCOMPARE(lists[1][2], lists[0][2]);
        QVERIFY(lists[1][1] != lists[0][1]);
        QCOMPARE(conversions_, 4);  // only the changed row was converted again
    }

    // Soft-deleting b drops it from the second list; restoring it brings back an equal row, yet it
    // must get a new entity while a keeps its own.
    void aRowThatLeavesIsForgotten() {
        QList<Names> lists;
        auto sub = watched().subscribe([&](const Names& l) { lists << l; });
        QTRY_COMPARE(lists.size(), 1);
        exec("UPDATE boards SET deleted_at = 5 WHERE id = 'b'");
        QTRY_COMPARE(lists.size(), 2);
        exec("UPDATE boards SET deleted_at = NULL WHERE id = 'b'");
        QTRY_COMPARE(lists.size(), 3);
        // Same row as in the first list, but it was gone in between: a fresh entity.
        QCOMPARE(namesOf(lists[2]), (QStringList{"A", "B", "C"}));
        QVERIFY(lists[2][1] != lists[0][1]);
        QCOMPARE(lists[2][0], lists[0][0]);
    }

    // The deleted row z and the change to updated_at both touch the table but leave the query
    // result equal, so neither may produce a list; only adding d gives the second list and one
    // more conversion (3 + 1 = 4).
    void equalListsAreNotPassedOn() {
        QList<Names> lists;
        auto sub = watched().subscribe([&](const Names& l) { lists << l; });
        QTRY_COMPARE(lists.size(), 1);
        // Changes the table but not the list, then a change that shows.
        exec("INSERT INTO boards (id, name, created_at, updated_at, deleted_at) VALUES ('z', 'Z', 1, 1, 1)");
        exec("UPDATE boards SET updated_at = 2 WHERE id = 'a'");
        addBoard("d", "D");
        QTRY_COMPARE(lists.size(), 2);
        QCOMPARE(namesOf(lists[1]), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(conversions_, 4);
    }

    // Two subscriptions on one Watched convert separately: three rows each give 6 conversions and
    // different pointers for the same row.
    void everyListenerHasItsOwnCache() {
        const Watched<Names> names = watched();
        QList<Names> first, second;
        auto sub1 = names.subscribe([&](const Names& l) { first << l; });
        QTRY_COMPARE(first.size(), 1);
        auto sub2 = names.subscribe([&](const Names& l) { second << l; });
        QTRY_COMPARE(second.size(), 1);  // the current list at once, though it did not change
        QVERIFY(second[0][0] != first[0][0]);
        QCOMPARE(conversions_, 6);

        sub1.reset();  // ending one listener leaves the other running
        exec("UPDATE boards SET name = 'C2' WHERE id = 'c'");
        QTRY_COMPARE(second.size(), 2);
        // After c changes, the remaining listener keeps its entity for a, while the ended one
        // receives nothing more.
        QCOMPARE(second[1][0], second[0][0]);
        QCOMPARE(first.size(), 1);
    }

    // Every row converts to the same prepared pointer, and the list must hold that very pointer
    // rather than a copy of its value.
    void sharedPointersFromTheConversionAreUsedAsTheyAre() {
        auto shared = std::make_shared<const Named>(Named{"x", "fixed"});
        auto names = watchEntities<Named>(
            liveBoards(), [](const NameRow& r) { return r.id; }, [shared](const NameRow&) { return shared; });
        QList<Names> lists;
        auto sub = names.subscribe([&](const Names& l) { lists << l; });
        QTRY_COMPARE(lists.size(), 1);
        QCOMPARE(lists[0][0], shared);
    }

    // A listener shows the error until a list comes, so the list from before the error must come again, with the
    // entities it had.
    void theListFromBeforeAnErrorComesAgainAfterIt_data() {
        QTest::addColumn<QString>("failingName");
        QTest::newRow("a row that cannot be converted") << QStringLiteral("bad");
        QTest::newRow("a failing query") << QStringLiteral("boom");
    }
    // Uses the same query as liveBoards, except that a row named "boom" throws from inside the
    // query, which gives the failing-query data row.
    void theListFromBeforeAnErrorComesAgainAfterIt() {
        QFETCH(QString, failingName);
        WatchedQuery<std::vector<NameRow>> rows(db_.get(), {"boards"}, [](SqlConnection& c) {
            std::vector<NameRow> out;
            for (auto& r : c.query("SELECT id, name FROM boards WHERE deleted_at IS NULL ORDER BY id").rows) {
                if (std::get<QString>(r[1]) == "boom") throw std::runtime_error("query failed");
                out.push_back({std::get<QString>(r[0]), std::get<QString>(r[1])});
            }
            return out;
        });
        const Watched<Names> names = watchEntities<Named>(
            rows, [](const NameRow& r) { return r.id; },
            [](const NameRow& r) {
                if (r.name == "bad") throw std::runtime_error("cannot convert");
                return Named{r.id, r.name};
            });
        QList<Names> lists;
        int errors = 0;
        // Lists and errors arrive through separate callbacks; here the error callback only counts.
        auto sub = names.subscribe([&](const Names& l) { lists << l; }, [&](std::exception_ptr) { ++errors; });
        QTRY_COMPARE(lists.size(), 1);

        // Either name makes the next list fail, by conversion or by query; after b is renamed
        // back, a must still carry the entity from before the error.
        exec("UPDATE boards SET name = ? WHERE id = 'b'", {failingName});
        QTRY_COMPARE(errors, 1);
        exec("UPDATE boards SET name = 'B' WHERE id = 'b'");
        QTRY_COMPARE(lists.size(), 2);
        QCOMPARE(namesOf(lists[1]), (QStringList{"A", "B", "C"}));
        QCOMPARE(lists[1][0], lists[0][0]);
    }

    void errorsReachTheListener() {
        QList<Names> lists;
        QStringList errors;
        // Rethrows the captured exception to record its what() text.
        auto onError = [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                errors << QString::fromUtf8(x.what());
            }
        };
        auto sub = watched().subscribe([&](const Names& l) { lists << l; }, onError);
        QTRY_COMPARE(lists.size(), 1);
        // A row that cannot be converted fails that list only.
        exec("UPDATE boards SET name = 'bad' WHERE id = 'b'");
        QTRY_COMPARE(errors, QStringList{"cannot convert"});
        exec("UPDATE boards SET name = 'B3' WHERE id = 'b'");
        QTRY_COMPARE(lists.size(), 2);
        QCOMPARE(namesOf(lists[1]), (QStringList{"A", "B3", "C"}));
        // The failed list does not end the cache: a keeps its entity across the error.
        QCOMPARE(lists[1][0], lists[0][0]);

        // A failing query.
        WatchedQuery<std::vector<NameRow>> broken(db_.get(), {"boards"}, [](SqlConnection& c) {
            c.query("SELECT * FROM no_such_table");
            return std::vector<NameRow>{};
        });
        bool failed = false;
        auto brokenSub =
            watchEntities<Named>(
                broken, [](const NameRow& r) { return r.id; },
                [](const NameRow& r) {
                    return Named{r.id, r.name};
                })
                .subscribe([](const Names&) { QFAIL("no list expected"); }, [&](std::exception_ptr) { failed = true; });
        QTRY_VERIFY(failed);
    }
};

QTEST_GUILESS_MAIN(TestWatchEntities)
#include "test_watch_entities.moc"
