/*
 * Checks what a Watched<QStringList> promises its subscribers, and runs every case twice through
 * the Source column: once for a WatchedQuery that builds the names itself, and once for a row
 * query whose results pass through watchConverted. Each test function gets a fresh AppDatabase in
 * a temporary directory, seeded with boards a "A" and b "B". Writes go through exec, and a
 * Recorder logs each value and error callback. Answers arrive asynchronously, so the checks poll
 * with QTRY_COMPARE. Renaming a board to kUnreadable makes either source throw, which is how the
 * error path is driven.
 */
#include <QtTest>
#include <stdexcept>

#include "data/database/app_database.h"
#include "data/database/watched_query.h"
#include "domain/repositories/watched.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"

using namespace tovaka;
using test::awaitTask;

namespace {

// The two ways the data layer hands out a watched value: a query's own results, and results converted on the
// way out. Both must keep the same promise to subscribers.
enum class Source { query, converted };

// One live board as liveRows reads it; the defaulted equality compares id and name together, so
// two row lists are equal only when every board matches.
struct NameRow {
    QString id;
    QString name;
    bool operator==(const NameRow&) const = default;
};

// A board named "bad" cannot be read: the query fails on it, or the conversion does.
const QString kUnreadable = QStringLiteral("bad");

// Rethrows the exception to get its text back; a std::exception gives what() read as UTF-8,
// anything else gives a fixed message, so tests can compare against "unreadable board".
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Every callback one subscriber got, in order.
struct Recorder {
    // Values in arrival order, so values[0] is the current value at subscribe time and values[1]
    // is the first change after it.
    QList<QStringList> values;
    QStringList errors;

    // Both callbacks capture this, so the Recorder must outlive the subscription; each test
    // declares its Recorder before the subscription, so it is destroyed after it.
    std::unique_ptr<WatchSubscription> subscribe(const Watched<QStringList>& watched) {
        return watched.subscribe([this](const QStringList& v) { values << v; },
                                 [this](std::exception_ptr e) { errors << messageOf(e); });
    }
    // Counts callbacks of both kinds, so a test can rule out any extra value or error at once.
    qsizetype calls() const { return values.size() + errors.size(); }
};

}  // namespace

class TestWatched : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;
    // Held by pointer so that init can make a fresh directory and database for each test function
    // and data row.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;

    // Blocks until the statement has run, so the write is done before the test starts waiting for
    // the watcher to react.
    void exec(const QString& sql, std::vector<SqlValue> params = {}) {
        awaitTask(db_->run<void>([sql, params](SqlConnection& c) { c.execute(sql.toStdString(), params); }));
    }
    void addBoard(const QString& id, const QString& name) {
        // Both times are fixed at 1 and deleted_at is left unset, so the new board is live.
        exec("INSERT INTO boards (id, name, created_at, updated_at) VALUES (?, ?, 1, 1)", {id, name});
    }
    void rename(const QString& id, const QString& name) { exec("UPDATE boards SET name = ? WHERE id = ?", {name, id}); }

    // Boards with deleted_at set are left out, and ORDER BY id fixes the order, so the seeded
    // boards give ["A", "B"].
    static std::vector<NameRow> liveRows(SqlConnection& c) {
        std::vector<NameRow> rows;
        for (auto& r : c.query("SELECT id, name FROM boards WHERE deleted_at IS NULL ORDER BY id").rows)
            rows.push_back({std::get<QString>(r[0]), std::get<QString>(r[1])});
        return rows;
    }

    // The names of the live boards by id.
    Watched<QStringList> names(Source source) const {
        // Query source: the names are built inside the query itself, so a throw here is a failure
        // of the query.
        if (source == Source::query) {
            return WatchedQuery<QStringList>(db_.get(), {"boards"},
                                             [](SqlConnection& c) {
                                                 QStringList names;
                                                 for (const NameRow& row : liveRows(c)) {
                                                     if (row.name == kUnreadable)
                                                         throw std::runtime_error("unreadable board");
                                                     names << row.name;
                                                 }
                                                 return names;
                                             })
                .watched();
        }
        // The rows query is a local; the tests subscribe only to the Watched returned from
        // watchConverted, after this function has returned.
        WatchedQuery<std::vector<NameRow>> rows(db_.get(), {"boards"}, &liveRows);
        return watchConverted<QStringList>(rows, [](const std::vector<NameRow>& current) {
            QStringList names;
            for (const NameRow& row : current) {
                // Converted source: the row query succeeds and the converter throws, so the error
                // comes from the conversion step.
                if (row.name == kUnreadable) throw std::runtime_error("unreadable board");
                names << row.name;
            }
            return names;
        });
    }

    // Shared data rows: each test function that calls this runs once per Source, with the enum
    // passed as int and cast back after QFETCH.
    static void sources() {
        QTest::addColumn<int>("source");
        QTest::newRow("query") << int(Source::query);
        QTest::newRow("converted") << int(Source::converted);
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so every case starts from exactly the
    // boards a and b.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString path = dir_->path();
        db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
        addBoard("a", "A");
        addBoard("b", "B");
    }
    // The database is dropped before its directory, so it is closed before the directory is
    // removed.
    void cleanup() {
        db_.reset();
        dir_.reset();
    }

    void currentValueFirstThenEveryChange_data() { sources(); }
    void currentValueFirstThenEveryChange() {
        QFETCH(int, source);
        Recorder r;
        auto sub = r.subscribe(names(Source(source)));
        QCOMPARE(r.calls(), 0);  // never from inside subscribe
        // Waits for the first answer, which must be the current value, in id order.
        QTRY_COMPARE(r.values, (QList<QStringList>{{"A", "B"}}));

        addBoard("c", "C");
        // Each write to boards adds one value; the size check waits for it before its contents are
        // compared.
        QTRY_COMPARE(r.values.size(), 2);
        QCOMPARE(r.values[1], (QStringList{"A", "B", "C"}));
        rename("a", "A2");
        QTRY_COMPARE(r.values.size(), 3);
        QCOMPARE(r.values[2], (QStringList{"A2", "B", "C"}));
        QVERIFY(r.errors.isEmpty());
    }

    void anUnchangedValueIsNotPassedOn_data() { sources(); }
    void anUnchangedValueIsNotPassedOn() {
        QFETCH(int, source);
        Recorder r;
        auto sub = r.subscribe(names(Source(source)));
        QTRY_COMPARE(r.values.size(), 1);
        // Writes to the watched table that leave the value as it was, then one that shows.
        exec("UPDATE boards SET updated_at = 2 WHERE id = 'a'");
        // Board z is inserted already deleted, so liveRows skips it and the names do not change.
        exec("INSERT INTO boards (id, name, created_at, updated_at, deleted_at) VALUES ('z', 'Z', 1, 1, 1)");
        addBoard("c", "C");
        QTRY_COMPARE(r.values.size(), 2);
        QCOMPARE(r.values[1], (QStringList{"A", "B", "C"}));
        // Exactly two callbacks: neither of the first two writes produced a repeat value or an
        // error.
        QCOMPARE(r.calls(), 2);
    }

    void anErrorIsReportedAndTheWatchGoesOn_data() { sources(); }
    void anErrorIsReportedAndTheWatchGoesOn() {
        QFETCH(int, source);
        Recorder r;
        auto sub = r.subscribe(names(Source(source)));
        QTRY_COMPARE(r.values.size(), 1);

        // The next run throws, so exactly one error arrives and values keeps only its first entry.
        rename("b", kUnreadable);
        QTRY_COMPARE(r.errors, QStringList{"unreadable board"});
        QCOMPARE(r.values.size(), 1);

        // After the error the watch keeps running, and the next readable state comes through as a
        // value.
        rename("b", "B2");
        QTRY_COMPARE(r.values.size(), 2);
        QCOMPARE(r.values[1], (QStringList{"A", "B2"}));
        QCOMPARE(r.errors.size(), 1);
    }

    // A watcher shows the error until a value comes, so the value from before the error must come again.
    void theValueFromBeforeAnErrorComesAgainAfterIt_data() { sources(); }
    void theValueFromBeforeAnErrorComesAgainAfterIt() {
        QFETCH(int, source);
        Recorder r;
        auto sub = r.subscribe(names(Source(source)));
        QTRY_COMPARE(r.values.size(), 1);

        rename("b", kUnreadable);
        QTRY_COMPARE(r.errors.size(), 1);
        // Restores exactly ["A", "B"], equal to values[0]; a second value is still expected.
        rename("b", "B");
        QTRY_COMPARE(r.values.size(), 2);
        QCOMPARE(r.values[1], (QStringList{"A", "B"}));
    }

    void anErrorBeforeAnyValueComesAlone_data() { sources(); }
    void anErrorBeforeAnyValueComesAlone() {
        QFETCH(int, source);
        // The rename happens before subscribing, so the very first run fails and no value comes
        // before the error.
        rename("a", kUnreadable);
        Recorder r;
        auto sub = r.subscribe(names(Source(source)));
        QTRY_COMPARE(r.errors, QStringList{"unreadable board"});
        QVERIFY(r.values.isEmpty());
    }

    void nothingArrivesAfterTheSubscriptionIsDestroyed_data() { sources(); }
    void nothingArrivesAfterTheSubscriptionIsDestroyed() {
        QFETCH(int, source);
        // One Watched shared by three subscribers, each with its own Recorder.
        const Watched<QStringList> watched = names(Source(source));
        Recorder early, late, witness;
        auto earlySub = early.subscribe(watched);
        earlySub.reset();  // before its first answer
        auto lateSub = late.subscribe(watched);
        // One worker answers in order, so the witness hears nothing before the others would have.
        auto witnessSub = witness.subscribe(watched);
        QTRY_COMPARE(witness.values.size(), 1);
        // Plain QCOMPARE, not a retry: once the witness has its value, late must already hold its
        // own.
        QCOMPARE(late.values.size(), 1);
        // From here on, late must get neither the insert nor the error that follow.
        lateSub.reset();

        addBoard("c", "C");
        QTRY_COMPARE(witness.values.size(), 2);
        // The error path is checked too, so a destroyed subscription is shown to miss errors as
        // well as values.
        rename("a", kUnreadable);
        QTRY_COMPARE(witness.errors.size(), 1);

        QCOMPARE(early.calls(), 0);
        QCOMPARE(late.calls(), 1);
    }
};

// Starts a QCoreApplication and no GUI; the event loop it provides is what QTRY_COMPARE spins
// while the answers arrive.
QTEST_GUILESS_MAIN(TestWatched)
#include "test_watched.moc"
