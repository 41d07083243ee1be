#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "core/util/alive_flag.h"

namespace tovaka {

class AssetBundle;
class Database;
class DebugLogService;
class Preferences;
class TovakaIdMap;

// One-time repair of the own pictogram ids of ARASAAC-sourced tiles (deleted ones included): each gets the
// own id its picture has today, from its ARASAAC id, its legacy ARASAAC path or, failing both, its word in
// the built-in catalogue. Runs until it has completed once; all updates of a run share one transaction.
class TovakaIdBackfill {
public:
    static constexpr int kRepairVersion = 2;
    static QString versionKey() { return QStringLiteral("tovaka_id_repair_version"); }
    static QString catalogKey() { return QStringLiteral("assets/data/words.json"); }

    // Every collaborator must outlive the repair; `log` may be null.
    TovakaIdBackfill(Database* db, Preferences& preferences, const AssetBundle& assets, TovakaIdMap& idMap,
                     DebugLogService* log);

    // Does nothing once the stored version is 2 or more, and stops with a warning (to try again next start)
    // when the id map is unavailable. Errors (catalogue, query, update) roll the run back and reach the
    // caller; the version is written only after a completed run.
    QCoro::Task<> run();

private:
    Database* db_;
    Preferences& preferences_;
    const AssetBundle& assets_;
    TovakaIdMap& idMap_;
    DebugLogService* log_;
    AliveFlag alive_;
};

}  // namespace tovaka
