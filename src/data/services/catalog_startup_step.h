#pragma once

#include <QCoro/QCoroTask>

namespace tovaka {

class DebugLogService;
class TovakaIdBackfill;
class WordDatabaseSeeder;

// The first start-up step: seed the word table, then repair stored pictogram ids, guarded as one step.
// A failure of either is logged and ends the step, so a failed seeding also skips this start's repair;
// start-up then goes on with its next step.
class CatalogStartupStep {
public:
    // Every collaborator must outlive the step; `log` may be null.
    CatalogStartupStep(WordDatabaseSeeder& seeder, TovakaIdBackfill& repair, DebugLogService* log);

    // True when both parts completed; never throws.
    QCoro::Task<bool> run();

private:
    WordDatabaseSeeder& seeder_;
    TovakaIdBackfill& repair_;
    DebugLogService* log_;
};

}  // namespace tovaka
