/*
 * Repairs, once, the own ids stored on ARASAAC-sourced tiles. run skips the work when the stored
 * repair version is current, loads the ARASAAC-to-own id map, derives the set of known own ids
 * from it and indexes the raw catalogue by word and category. It then runs repairTiles over every
 * matching row in a single database transaction. It logs the counts and writes the version only
 * after the transaction returns, so a failed or abandoned run is tried again at the next start.
 */
#include "data/services/tovaka_id_backfill.h"

#include <QHash>
#include <QSet>
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "core/util/json_format_exception.h"
#include "core/util/json_int.h"
#include "core/util/json_parse.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/database.h"
#include "data/database/tables/tiles_table.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/debug_log_service.h"
#include "platform/asset_bundle.h"
#include "platform/preferences.h"

namespace tovaka {

namespace {

// (trimmed word, category) to the own ids of the catalogue entries with that word and category.
using WordIndex = QHash<std::pair<QString, QString>, QSet<int>>;

// scanned counts every row read, unresolved the rows for which no id was found, and updated the
// rows written; a row that already held the right id counts only as scanned.
struct RepairCounts {
    int updated = 0;
    int unresolved = 0;
    int scanned = 0;
};

// Gives a value only for an integer cell that fits an int; text, null or 3000000000 all give
// nothing.
std::optional<int> sqlIntValue(const SqlValue& value) {
    const auto* n = std::get_if<qint64>(&value);
    if (!n || *n < INT_MIN || *n > INT_MAX) return std::nullopt;
    return static_cast<int>(*n);
}

// Any value that is not text gives an empty string.
QString asText(const SqlValue& value) {
    const auto* s = std::get_if<QString>(&value);
    return s ? *s : QString();
}

// Raw catalogue, without word replacements: the repair must agree with what tiles were made from.
WordIndex buildWordIndex(const AssetBundle& assets) {
    // These throws leave run before the transaction starts and reach its caller.
    const std::optional<QString> text = assets.readText(TovakaIdBackfill::catalogKey());
    if (!text) throw JsonFormatException("words.json: missing or unreadable");
    const nlohmann::ordered_json catalog = parseJsonOrDiscarded(text->toStdString());
    if (!catalog.is_array()) throw JsonFormatException("words.json: root is not an array");
    WordIndex index;
    for (const auto& entry : catalog) {
        // Malformed entries are skipped rather than failing the whole index; only the word is
        // trimmed, matching the lookup in repairTiles.
        if (!entry.is_object()) continue;
        const auto word = entry.find("word_hebrew");
        const auto category = entry.find("word_category");
        const auto id = entry.find("tovaka_id");
        if (word == entry.end() || !word->is_string() || category == entry.end() || !category->is_string() ||
            id == entry.end())
            continue;
        const std::optional<int> tovakaId = jsonIntValue(*id);
        if (!tovakaId) continue;
        index[{QString::fromStdString(word->get<std::string>()).trimmed(),
               QString::fromStdString(category->get<std::string>())}]
            .insert(*tovakaId);
    }
    return index;
}

RepairCounts repairTiles(SqlConnection& c, const QHash<int, int>& arasaacToTovaka, const QSet<int>& knownIds,
                         const WordIndex& index) {
    // Positions of the selected columns in each result row, in SELECT order.
    enum { id, word, category, imagePath, tovakaId, arasaacId };
    const SqlResult result =
        c.query(R"(SELECT "id", "word_hebrew", "word_category", "image_path", "tovaka_id", "arasaac_id" )"
                R"(FROM "tiles" WHERE "image_source" = ? ORDER BY rowid)",
                {QStringLiteral("arasaac")});

    RepairCounts counts;
    for (const std::vector<SqlValue>& row : result.rows) {
        ++counts.scanned;
        // Only an integer cell counts as a stored id; it is used to skip rows that would not
        // change.
        const auto* stored = std::get_if<qint64>(&row[tovakaId]);
        const std::optional<qint64> current = stored ? std::optional<qint64>(*stored) : std::nullopt;

        std::optional<int> next;
        // The ARASAAC id column is tried first, then the legacy image path, and the current id or
        // the word only when both miss.
        if (const std::optional<int> arasaac = sqlIntValue(row[arasaacId])) {
            if (const auto found = arasaacToTovaka.constFind(*arasaac); found != arasaacToTovaka.cend()) next = *found;
        }
        if (!next) {
            if (const std::optional<int> legacy = arasaacIdFromLegacyPath(asText(row[imagePath]))) {
                if (const auto found = arasaacToTovaka.constFind(*legacy); found != arasaacToTovaka.cend())
                    next = *found;
            }
        }
        if (!next) {
            const std::optional<int> currentId = sqlIntValue(row[tovakaId]);
            // An existing id is kept only if the map knows it as an own id.
            if (currentId && knownIds.contains(*currentId)) {
                next = currentId;
            } else {
                const auto found = index.constFind({asText(row[word]).trimmed(), asText(row[category])});
                // A word and category shared by two or more own ids is ambiguous and leaves the
                // row unresolved.
                if (found != index.cend() && found->size() == 1) next = *found->cbegin();
            }
        }

        if (!next) {
            ++counts.unresolved;
            continue;
        }
        // For example, stored 57 and chosen 57 means no write and no count.
        if (current && *current == *next) continue;
        // Only the row id and tovaka_id are set, so no other column of the tile is written.
        RowValues update(tilesTable());
        update.set(tiles_col::id, row[id]).set(tiles_col::tovakaId, qint64(*next));
        TileDao::updateTile(c, update);
        ++counts.updated;
    }
    return counts;
}

}  // namespace

TovakaIdBackfill::TovakaIdBackfill(Database* db, Preferences& preferences, const AssetBundle& assets,
                                   TovakaIdMap& idMap, DebugLogService* log)
    : db_(db), preferences_(preferences), assets_(assets), idMap_(idMap), log_(log) {}

QCoro::Task<> TovakaIdBackfill::run() {
    // A missing key reads as 0, so the first start always runs.
    if (preferences_.getInt(versionKey()).value_or(0) >= kRepairVersion) co_return;

    const AliveFlag::Token alive = alive_.token();
    const QHash<int, int> arasaacToTovaka = co_await idMap_.arasaacToTovaka();
    // If the owner was destroyed during the wait, this stops before touching the database.
    if (!*alive) co_return;
    const QString tag = QStringLiteral("[TovakaIdBackfill:v%1]").arg(kRepairVersion);
    // The version stays unwritten here, so the next start tries again.
    if (arasaacToTovaka.isEmpty()) {
        if (log_) log_->log(tag + QStringLiteral(" id map unavailable"), {.level = QStringLiteral("warn")});
        co_return;
    }
    QSet<int> knownIds;
    // Known own ids are the values of the map, whatever ARASAAC id points at them.
    for (const int own : arasaacToTovaka) knownIds.insert(own);
    const WordIndex index = buildWordIndex(assets_);

    // Named, not a temporary of the co_await expression: GCC 12 destroys such temporaries twice.
    std::function<RepairCounts(SqlConnection&)> job = [arasaacToTovaka, knownIds, index](SqlConnection& c) {
        // The lambda captures copies, so the job holds no references to this coroutine's locals.
        return repairTiles(c, arasaacToTovaka, knownIds, index);
    };
    QCoro::Task<RepairCounts> repair = db_->transaction<RepairCounts>(std::move(job));
    const RepairCounts counts = co_await repair;
    if (!*alive) co_return;  // the repair is stored; the next start finds nothing left and marks it done

    if (log_) {
        log_->log(tag + QStringLiteral(" updated=%1 unresolved=%2 scanned=%3")
                            .arg(counts.updated)
                            .arg(counts.unresolved)
                            .arg(counts.scanned));
    }
    // Reached only after the transaction and the log, so the run counts as done only once it has
    // fully completed.
    preferences_.setInt(versionKey(), kRepairVersion);
}

}  // namespace tovaka
