/*
 * Loads the bundled word catalogue into the word_entries table. seedIfEmpty first decides whether
 * seeding is needed, from whether the table has rows and which catalogue version is stored. If it
 * is, a filled table is cleared, then seed and buildRows read and parse the asset into one row per
 * element and insert them all at once, and only then is the version stored. Every await is
 * followed by a check of the alive token, and the task returns as soon as that check fails.
 */
#include "data/services/word_database_seeder.h"

#include <QStringList>
#include <string>

#include "core/util/json_format_exception.h"
#include "core/util/json_parse.h"
#include "core/util/json_reader.h"
#include "data/database/tables/word_entries_table.h"
#include "platform/asset_bundle.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

// Appends the texts of an array member; absent or null adds nothing.
void appendTexts(const nlohmann::ordered_json& entry, const char* key, QStringList& out) {
    const auto found = entry.find(key);
    if (found == entry.end() || found->is_null()) return;
    // A present member of the wrong type throws with only the key name; buildRows adds the element
    // index in front, e.g. "words.json element 2: tags: not an array".
    if (!found->is_array()) throw JsonFormatException(std::string(key) + ": not an array");
    for (const auto& item : *found) {
        if (!item.is_string()) throw JsonFormatException(std::string(key) + ": item is not a text");
        out.append(QString::fromStdString(item.get<std::string>()));
    }
}

}  // namespace

WordDatabaseSeeder::WordDatabaseSeeder(Database* db, Preferences& preferences, const AssetBundle& assets,
                                       const Clock& clock, UuidGenerator& uuids)
    : dao_(db), preferences_(preferences), assets_(assets), clock_(clock), uuids_(uuids) {}

QCoro::Task<bool> WordDatabaseSeeder::isEmpty() {
    const std::optional<Row> first = co_await dao_.firstEntry();
    co_return !first.has_value();
}

QCoro::Task<> WordDatabaseSeeder::seedIfEmpty() {
    // A version that was never stored reads as 0, so a filled table without a stored version
    // counts as older and is reseeded.
    const qint64 stored = preferences_.getInt(versionKey()).value_or(0);
    // The token is taken before the first await so that each later check sees whether the seeder
    // is still alive after the suspension.
    const AliveFlag::Token alive = alive_.token();
    const bool empty = co_await isEmpty();
    // Empty table: seeds whatever the stored version is. Filled and stored 7: nothing to do.
    // Filled and stored 5: falls through, clears the table and seeds.
    if (!*alive || (!empty && stored >= kCatalogVersion)) co_return;
    if (!empty) {
        // The delete is awaited on its own, before the rows are built. If building or inserting
        // then throws, the table stays empty and the version stays old, so the next call finds it
        // empty and seeds again.
        co_await dao_.deleteAll();
        if (!*alive) co_return;
    }
    co_await seed();
    if (!*alive) co_return;
    // The version is written last. A throw from buildRows or the insert skips it, so the next run
    // tries again.
    preferences_.setInt(versionKey(), kCatalogVersion);
}

QCoro::Task<> WordDatabaseSeeder::seed() {
    // The task is named so that the moved rows are no temporary of the co_await expression (GCC 12 may
    // destroy those twice).
    QCoro::Task<> insert = dao_.insertAll(buildRows());
    co_await insert;
}

std::vector<RowValues> WordDatabaseSeeder::buildRows() {
    const std::optional<QString> text = assets_.readText(assetKey());
    if (!text) throw JsonFormatException("words.json: missing or unreadable");
    const nlohmann::ordered_json catalog = parseJsonOrDiscarded(text->toStdString());
    if (catalog.is_discarded()) throw JsonFormatException("words.json: not valid JSON");
    if (!catalog.is_array()) throw JsonFormatException("words.json: root is not an array");

    // A single timestamp is taken for the whole catalogue, so created_at and updated_at are equal
    // on every seeded row.
    const SqlValue now = sqlTime(clock_.now());
    std::vector<RowValues> rows;
    rows.reserve(catalog.size());
    std::size_t index = 0;
    for (const auto& entry : catalog) {
        // Each element is read inside its own try, so any format error is re-thrown with that
        // element's array index.
        try {
            const JsonReader reader(entry);
            RowValues row(wordEntriesTable());
            // The catalogue key "word_category" fills the "category" column. Missing ids go in as
            // empty optional integers, and a missing image_path becomes an empty text.
            row.set("id", uuids_.newUuid())
                .set("word_hebrew", reader.requiredText("word_hebrew"))
                .set("category", reader.requiredText("word_category"))
                .set("tovaka_id", sqlOptionalInt(reader.optionalInteger64("tovaka_id")))
                .set("arasaac_id", sqlOptionalInt(reader.optionalInteger64("arasaac_id")))
                .set("image_path", reader.text("image_path", QStringLiteral("")))
                .set("tags", buildTags(entry))
                .set("created_at", now)
                .set("updated_at", now);
            rows.push_back(std::move(row));
        } catch (const JsonFormatException& e) {
            throw JsonFormatException("words.json element " + std::to_string(index) + ": " + e.what());
        }
        ++index;
    }
    return rows;
}

// Example: {"tags":["a"],"categories":["b"],"plural":"c"} gives "a,b,c". Nothing is deduplicated
// or escaped, so a comma inside a text splits it when the string is read back.
QString WordDatabaseSeeder::buildTags(const nlohmann::ordered_json& entry) {
    const JsonReader reader(entry);
    QStringList tags;
    appendTexts(entry, "tags", tags);
    appendTexts(entry, "categories", tags);
    const QString plural = reader.text("plural", QString());
    // An absent plural reads as an empty QString and is skipped, the same as an empty one. The
    // same holds for meaning.
    if (!plural.isEmpty()) tags.append(plural);
    const QString meaning = reader.text("meaning", QString());
    if (!meaning.isEmpty()) tags.append(meaning);
    return tags.join(u',');
}

}  // namespace tovaka
