/*
 * Runs every statement against one SQLite file on a single worker thread that owns the connection.
 * Callers pass closures to enqueue, and the worker loop pops them in FIFO order. Each job first
 * gets the connection through connection(), which opens and migrates the file on first use and
 * caches any failure. After each job, finishJob reports the tables that SQLite's update hook
 * recorded in touched_ by posting tablesChanged. close sets stopping_, lets the worker drain the
 * queue, then joins it.
 */
#include "data/database/database.h"

#include <sqlite3.h>

#include <QDir>
#include <QMetaObject>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/database/database_exception.h"
#include "data/services/debug_log_service.h"
#include "platform/sqlite_library.h"

namespace tovaka {

Database::Database(DatabaseOptions options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    // The thread starts in the body, after every member is constructed, because the worker reads
    // queue_, mutex_ and options_ at once.
    worker_ = std::thread([this] { workerLoop(); });
}

Database::~Database() { close(); }

void Database::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(task));
            wake_.notify_one();
            return;
        }
    }
    // Closed: run it here so that its caller gets the "closed" error rather than waiting forever.
    task();
}

void Database::workerLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // An empty queue after waking means stopping_ is set, so tasks queued before close
            // still run before the loop ends.
            if (queue_.empty()) break;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
    // Setting a "closed" error here makes connection() throw for tasks that enqueue runs directly
    // after close.
    connection_.reset();
    openAttempted_ = true;
    openError_ = std::make_exception_ptr(DatabaseException(QStringLiteral("The database is closed")));
}

void Database::close() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        wake_.notify_one();
    }
    // A second call returns early because stopping_ is already set.
    if (worker_.joinable()) worker_.join();
}

QString Database::filePath() const {
    std::lock_guard lock(pathMutex_);
    return filePath_;
}

void Database::submit(std::function<void(SqlConnection*, std::exception_ptr)> job) {
    enqueue([this, job = std::move(job)]() {
        SqlConnection* c = nullptr;
        std::exception_ptr openError;
        try {
            c = &connection();
        } catch (...) {
            openError = std::current_exception();
        }
        job(c, openError);
        finishJob(false);
    });
}

SqlConnection& Database::connection() {
    // Only the first call opens the file. Later calls reuse its result, so a failed open is not
    // retried and every job gets the same exception.
    if (!openAttempted_) {
        openAttempted_ = true;
        try {
            openOnWorker();
        } catch (...) {
            openError_ = std::current_exception();
        }
    }
    if (openError_) std::rethrow_exception(openError_);
    return *connection_;
}

void Database::logFromWorker(const QString& message, const QString& level) {
    if (!options_.log) return;
    // Passing options_.log as context runs the lambda on that object's thread, and the QPointer
    // skips the call if the object was destroyed first.
    QPointer<DebugLogService> log(options_.log);
    QMetaObject::invokeMethod(
        options_.log,
        [log, message, level] {
            if (log) log->log(message, {.level = level});
        },
        Qt::QueuedConnection);
}

void Database::updateHook(void* self, int, const char*, const char* table, long long) {
    static_cast<Database*>(self)->touched_.insert(QString::fromUtf8(table));
}

void Database::openOnWorker() {
    const QString folder = options_.folder ? options_.folder() : QString();
    if (folder.isEmpty()) throw DatabaseException(QStringLiteral("Unable to get application documents directory"));
    if (!QDir().mkpath(folder)) throw DatabaseException(QStringLiteral("Cannot create the folder %1").arg(folder));
    const QString path = QDir(folder).filePath(options_.fileName);
    {
        std::lock_guard lock(pathMutex_);
        filePath_ = path;
    }
    if (!options_.sqlite) throw DatabaseException(QStringLiteral("No SQLite library"));
    QString error;
    sqlite3* handle = options_.sqlite->open(path, &error);
    if (!handle) throw DatabaseException(QStringLiteral("Cannot open %1: %2").arg(options_.fileName, error));
    auto conn = std::make_unique<SqlConnection>(handle);

    // Example: a new file reads 0 and gets create; a file at 5 with target 43 gets upgrade(5, 43);
    // a file at 44 is refused without any write.
    const int stored = conn->userVersion();
    const int target = options_.schema.version;
    if (stored > target) {
        const QString message =
            QStringLiteral("[DB] %1 has schema version %2, newer than this program's %3; it is left unchanged")
                .arg(options_.fileName)
                .arg(stored)
                .arg(target);
        logFromWorker(message, QStringLiteral("error"));
        throw DatabaseException(message);
    }
    if (stored < target) {
        try {
            const SchemaLog log = [this](const QString& message, const QString& level) {
                logFromWorker(message, level);
            };
            // The explicit BEGIN puts create or upgrade and the user_version write into one
            // transaction, so a failed step leaves both version and tables as before.
            conn->executeScript("BEGIN");
            if (stored == 0) {
                if (options_.schema.create) options_.schema.create(*conn, log);
            } else if (options_.schema.upgrade) {
                options_.schema.upgrade(*conn, stored, target, log);
            }
            conn->setUserVersion(target);
            conn->executeScript("COMMIT");
        } catch (...) {
            // A failed statement may already have ended the transaction. A rollback failure is
            // only logged, so the original error is the one rethrown and cached.
            if (conn->inTransaction()) {
                try {
                    conn->executeScript("ROLLBACK");
                } catch (...) {
                    qCWarning(lcDb).noquote() << "[DB] rollback of the schema change failed; the database stays closed:"
                                              << describeError(std::current_exception());
                }
            }
            // The schema steps have logged the failure themselves.
            throw;
        }
    }
    // Writes made from now on are reported to the watched queries.
    sqlite3_update_hook(conn->handle(), &Database::updateHook, this);
    // Stored last, so a failed open leaves connection_ null.
    connection_ = std::move(conn);
}

void Database::finishJob(bool rolledBack) {
    // While a transaction is open the rows may still be undone, so touched_ keeps them until a job
    // ends outside one; a rollback discards them.
    if (rolledBack || (connection_ && connection_->inTransaction())) {
        if (rolledBack) touched_.clear();
        return;
    }
    if (touched_.isEmpty()) return;
    QSet<QString> tables;
    // Example: a job writing tiles and boards emits once with both names, and touched_ starts
    // empty for the next job.
    tables.swap(touched_);
    QPointer<Database> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, tables] {
            if (self) Q_EMIT self->tablesChanged(tables);
        },
        Qt::QueuedConnection);
}

}  // namespace tovaka
