/*
 * Runs seeding and then repair in one try block. Any exception, standard or not, becomes a logged
 * error and a false result.
 */
#include "data/services/catalog_startup_step.h"

#include <exception>

#include "data/services/debug_log_service.h"
#include "data/services/tovaka_id_backfill.h"
#include "data/services/word_database_seeder.h"

namespace tovaka {

CatalogStartupStep::CatalogStartupStep(WordDatabaseSeeder& seeder, TovakaIdBackfill& repair, DebugLogService* log)
    : seeder_(seeder), repair_(repair), log_(log) {}

QCoro::Task<bool> CatalogStartupStep::run() {
    std::optional<QString> error;
    try {
        co_await seeder_.seedIfEmpty();
        co_await repair_.run();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        // Exceptions not derived from std::exception get a fixed message.
        error = QStringLiteral("unknown error");
    }
    if (!error) co_return true;
    // The error is logged only when a log service was given; the result is false either way.
    if (log_) log_->log(QStringLiteral("[Splash] Word seed error"), {.error = error, .level = QStringLiteral("error")});
    co_return false;
}

}  // namespace tovaka
