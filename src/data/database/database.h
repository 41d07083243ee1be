#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/database/sql_connection.h"

namespace tovaka {

class DebugLogService;
class SqliteLibrary;
template <typename R>
struct JobOutcome;

// How a file reaches the current schema: `create` builds every table of a new file, `upgrade` brings an older
// file from one version to another. Both run on the worker inside one transaction with the user_version write.
// Progress and failure lines of the schema steps go to the debug log: (message, level).
using SchemaLog = std::function<void(const QString& message, const QString& level)>;

struct SchemaSteps {
    int version = 0;
    std::function<void(SqlConnection&, const SchemaLog&)> create;
    std::function<void(SqlConnection&, int from, int to, const SchemaLog&)> upgrade;
};

struct DatabaseOptions {
    // Gives the folder of the database file; may throw. Asked once, on the worker, at the first statement.
    std::function<QString()> folder;
    QString fileName;
    SqliteLibrary* sqlite = nullptr;
    DebugLogService* log = nullptr;  // optional
    SchemaSteps schema;
};

// One SQLite database file with one worker thread that owns its connection. Nothing touches the file until the
// first statement; then the worker opens it, checks and migrates the schema, and from then on runs every
// statement of this database one at a time, in the order received. Callers on the UI thread await results.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(DatabaseOptions options, QObject* parent = nullptr);
    ~Database() override;

    // Runs `job` on the worker in autocommit mode. Exceptions thrown by the job reach the awaiting caller.
    template <typename R>
    QCoro::Task<R> run(std::function<R(SqlConnection&)> job);
    // Runs `job` on the worker inside one transaction: all of its writes happen, or none.
    template <typename R>
    QCoro::Task<R> transaction(std::function<R(SqlConnection&)> job);

    // Runs `job` on the worker without waiting for it; the job hands its outcome back itself (watched queries).
    // The job gets the connection, or null and the reason when the database cannot be used.
    void submit(std::function<void(SqlConnection*, std::exception_ptr)> job);

    // Finishes the queued statements, then closes the connection and stops the worker. Later statements fail.
    void close();

    QString filePath() const;

Q_SIGNALS:
    // After a committed write, on the UI thread: the tables whose rows it changed.
    void tablesChanged(const QSet<QString>& tables);

private:
    void enqueue(std::function<void()> task);
    void workerLoop();
    // On the worker: the open connection, opening and migrating it first. Throws when it cannot be used.
    SqlConnection& connection();
    void openOnWorker();
    void finishJob(bool rolledBack);
    void logFromWorker(const QString& message, const QString& level);
    static void updateHook(void* self, int op, const char* db, const char* table, long long rowid);

    template <typename R>
    static QFuture<JobOutcome<R>> schedule(Database* db, std::function<R(SqlConnection&)> job, bool inTransaction);

    DatabaseOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread worker_;

    // Worker-only state.
    std::unique_ptr<SqlConnection> connection_;
    std::exception_ptr openError_;
    bool openAttempted_ = false;
    QSet<QString> touched_;
    QString filePath_;
    mutable std::mutex pathMutex_;
};

// What a job gave back: its value, or the exception it threw. Exceptions do not travel inside the QFuture,
// because a future holding one counts as canceled and its watchers do not always report the end.
template <typename R>
struct JobOutcome {
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
    std::exception_ptr error;
};

template <typename R>
QFuture<JobOutcome<R>> Database::schedule(Database* db, std::function<R(SqlConnection&)> job, bool inTransaction) {
    auto promise = std::make_shared<QPromise<JobOutcome<R>>>();
    QFuture<JobOutcome<R>> future = promise->future();
    promise->start();
    db->enqueue([db, promise, job = std::move(job), inTransaction]() {
        JobOutcome<R> outcome;
        bool rolledBack = false;
        try {
            SqlConnection& c = db->connection();
            if (inTransaction) c.executeScript("BEGIN");
            try {
                if constexpr (std::is_void_v<R>) {
                    job(c);
                    outcome.value = true;
                } else {
                    outcome.value.emplace(job(c));
                }
                if (inTransaction) c.executeScript("COMMIT");
            } catch (...) {
                if (c.inTransaction()) {
                    try {
                        c.executeScript("ROLLBACK");
                    } catch (...) {
                        qCWarning(lcDb).noquote() << "[DB] rollback failed; the job's own error is reported:"
                                                  << describeError(std::current_exception());
                    }
                }
                rolledBack = true;
                throw;
            }
        } catch (...) {
            outcome.value.reset();
            outcome.error = std::current_exception();
        }
        db->finishJob(rolledBack);
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    return future;
}

template <typename R>
QCoro::Task<R> Database::run(std::function<R(SqlConnection&)> job) {
    QFuture<JobOutcome<R>> future = schedule<R>(this, std::move(job), false);
    JobOutcome<R> outcome = co_await future;
    if (outcome.error) std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
}

template <typename R>
QCoro::Task<R> Database::transaction(std::function<R(SqlConnection&)> job) {
    QFuture<JobOutcome<R>> future = schedule<R>(this, std::move(job), true);
    JobOutcome<R> outcome = co_await future;
    if (outcome.error) std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
}

}  // namespace tovaka
