#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/util/alive_flag.h"
#include "data/database/daos/word_entries_dao.h"

namespace tovaka {

class AssetBundle;
class Clock;
class Preferences;
class UuidGenerator;

// Copies the built-in Hebrew word catalogue into word_entries when the table is empty or holds an older
// catalogue format. Every seeding replaces the whole table. Catches nothing: every failure reaches the caller
// and leaves the stored version as it was.
class WordDatabaseSeeder {
public:
    static constexpr int kCatalogVersion = 7;
    static QString versionKey() { return QStringLiteral("words_db_version"); }
    static QString assetKey() { return QStringLiteral("assets/data/words.json"); }

    // Every collaborator must outlive the seeder.
    WordDatabaseSeeder(Database* db, Preferences& preferences, const AssetBundle& assets, const Clock& clock,
                       UuidGenerator& uuids);

    QCoro::Task<bool> isEmpty();
    // Nothing to do when the table has rows and the stored version is at least 7. Otherwise clears a filled
    // table (on its own, outside the batch), inserts the whole catalogue in one transaction and then stores 7.
    QCoro::Task<> seedIfEmpty();

    // The search tags of one catalogue element: its "tags", its "categories", then its non-empty "plural"
    // and "meaning", joined with "," as they are. Throws JsonFormatException on a value of the wrong type.
    static QString buildTags(const nlohmann::ordered_json& entry);

private:
    QCoro::Task<> seed();
    // One partial row per element, in array order. Throws on a missing, unreadable or malformed asset.
    std::vector<RowValues> buildRows();

    WordEntriesDao dao_;
    Preferences& preferences_;
    const AssetBundle& assets_;
    const Clock& clock_;
    UuidGenerator& uuids_;
    AliveFlag alive_;
};

}  // namespace tovaka
