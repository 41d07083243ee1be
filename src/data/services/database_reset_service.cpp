/*
 * Gives the two reset paths. One closes the injected database and unlinks its main, -wal and -shm
 * files in that order, stopping at the first failure. The other runs three DELETE statements one
 * after another through the database's run queue, awaiting each before the next starts.
 */
#include "data/services/database_reset_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/database/app_database.h"

namespace tovaka {

DatabaseResetService::DatabaseResetService(DatabaseResetServices services) : services_(std::move(services)) {}

std::optional<QString> DatabaseResetService::deleteDatabaseFiles() {
    QString folder;
    try {
        // The folder callback may throw. Its error becomes the returned text before anything is
        // closed, so the database stays usable.
        folder = services_.folder();
    } catch (...) {
        return describeError(std::current_exception());
    }
    services_.database.close();

    const QString base = QString::fromLatin1(AppDatabase::kFileName);
    const std::array<QString, 3> names{base, base + QStringLiteral("-wal"), base + QStringLiteral("-shm")};
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        const QFileInfo info(path);
        // QFileInfo reports a dangling symlink as not existing, yet it is still an entry in the
        // folder that must be removed.
        if (!info.exists() && !info.isSymLink()) continue;
        QFile file(path);
        if (!file.remove()) {
            // An empty error string still yields a readable reason, e.g. "<name>-wal: cannot
            // delete".
            const QString reason = file.errorString().isEmpty() ? QStringLiteral("cannot delete") : file.errorString();
            qCWarning(lcDb).noquote() << "[DB] reset stopped at" << name << ":" << reason;
            return QStringLiteral("%1: %2").arg(name, reason);
        }
        qCInfo(lcDb).noquote() << "[DB] reset deleted" << name;
    }
    return std::nullopt;
}

QCoro::Task<void> DatabaseResetService::emptyBoardTables() {
    // A WHERE clause keeps SQLite from truncating the table wholesale, which would bypass the change reports
    // that the watched lists listen to.
    static constexpr std::array<const char*, 3> kStatements{"DELETE FROM tiles WHERE 1", "DELETE FROM boards WHERE 1",
                                                            "DELETE FROM undo_entries WHERE 1"};
    Database& database = services_.database;
    for (const char* sql : kStatements) {
        std::function<void(SqlConnection&)> statement = [sql](SqlConnection& c) { c.execute(sql); };
        auto job = database.run<void>(std::move(statement));
        // Awaiting each job makes tiles go before boards and boards before undo entries. A thrown
        // error leaves the later tables untouched.
        co_await job;
    }
}

}  // namespace tovaka
