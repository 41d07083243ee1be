/*
 * Brings an older database file up to the current schema through numbered steps, and provides the
 * helpers those steps use to add columns. upgradeSchema calls runStep for each step number above
 * the stored version, in ascending order. Most steps add columns through addDeclared or
 * addLiterals, which check the live column list from tableColumns before issuing ALTER TABLE, so a
 * repeated step does nothing the second time. Data steps rewrite rows with UPDATE statements whose
 * WHERE clauses skip rows already in their target state, and step 8 rebuilds the tiles table.
 * Nothing here opens a transaction; the caller's transaction undoes partial work.
 */
#include "data/database/migrations.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "data/database/database_exception.h"
#include "data/database/table_schema.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/database/tables/undo_entries_table.h"
#include "data/database/tables/user_settings_table.h"

namespace tovaka {

namespace {

// The view is not necessarily null-terminated, so its size is passed explicitly.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Names reach the SQL text unquoted, so only plain identifiers pass.
void requireIdentifier(std::string_view name) {
    // Only lowercase ASCII letters, digits and underscores pass, and an empty name fails. For
    // example, "tiles_new" passes, while "Tiles" or "a b" throws before any SQL is built.
    bool ok = !name.empty();
    for (char ch : name) ok = ok && ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_');
    if (!ok) throw DatabaseException(QStringLiteral("Not a table or column name: %1").arg(qs(name)));
}

void addDeclared(SqlConnection& c, const TableSchema& schema, std::initializer_list<std::string_view> columns) {
    // Each name is looked up in the schema and added with its current declaration. The first throw
    // stops the rest.
    for (std::string_view column : columns) addDeclaredColumnIfMissing(c, schema, column);
}

using Literal = std::pair<std::string_view, std::string_view>;  // column, definition

void addLiterals(SqlConnection& c, std::string_view table, std::initializer_list<Literal> columns) {
    // No TableSchema is consulted, so each column is added with exactly the definition written in
    // the step.
    for (const auto& [column, definition] : columns) addColumnIfMissing(c, table, column, definition);
}

// Category and child tiles are gone from version 8 on; the rebuild keeps them as soft-deleted rows and drops
// every column the new layout does not have. It runs inside the upgrade's transaction, so a stop anywhere in it
// (even between dropping the old table and renaming the new one) leaves the old table as it was.
void rebuildTiles(SqlConnection& c) {
    const QStringList columns = tableColumns(c, "tiles");
    if (columns.isEmpty()) throw DatabaseException(QStringLiteral("no such table: tiles"));
    const bool hasCategory = columns.contains(QStringLiteral("is_category"));
    const bool hasParent = columns.contains(QStringLiteral("parent_tile_id"));
    // A table without either column is already in the new layout (an earlier build rebuilt it and stopped
    // before recording the version); rebuilding it again would drop the columns later steps added.
    if (!hasCategory && !hasParent) return;
    // Each UPDATE names only columns that exist, because SQLite rejects a statement mentioning a
    // missing one. Example: a table with is_category but no parent_tile_id takes the middle
    // branch.
    if (hasCategory && hasParent)
        c.executeScript(
            "UPDATE tiles SET deleted_at = datetime('now') WHERE is_category = 1 OR parent_tile_id IS NOT NULL");
    else if (hasCategory)
        c.executeScript("UPDATE tiles SET deleted_at = datetime('now') WHERE is_category = 1");
    else
        c.executeScript("UPDATE tiles SET deleted_at = datetime('now') WHERE parent_tile_id IS NOT NULL");

    // A leftover of a rebuild that an earlier build left half done; the old table is still the complete one.
    c.executeScript("DROP TABLE IF EXISTS tiles_new");
    // The new layout drops is_category and parent_tile_id and adds tile_action,
    // navigation_board_id, is_anchored and is_core_pack, each with a default or nullable.
    c.executeScript(
        "CREATE TABLE tiles_new ("
        "id TEXT NOT NULL PRIMARY KEY, "
        "board_id TEXT NOT NULL REFERENCES boards(id), "
        "word_hebrew TEXT NOT NULL, "
        "word_category TEXT NOT NULL, "
        "image_source TEXT NOT NULL DEFAULT 'arasaac', "
        "image_path TEXT NOT NULL DEFAULT '', "
        "arasaac_id INTEGER, "
        "sound_source TEXT NOT NULL DEFAULT 'tts', "
        "sound_path TEXT, "
        "background_color TEXT, "
        "text_color TEXT, "
        "tile_shape TEXT, "
        "tile_action TEXT NOT NULL DEFAULT 'addWord', "
        "navigation_board_id TEXT, "
        "nikud_text TEXT, "
        "grid_column INTEGER NOT NULL DEFAULT 0, "
        "grid_row INTEGER NOT NULL DEFAULT 0, "
        "grid_column_span INTEGER NOT NULL DEFAULT 1, "
        "grid_row_span INTEGER NOT NULL DEFAULT 1, "
        "is_anchored INTEGER NOT NULL DEFAULT 0, "
        "is_core_pack INTEGER NOT NULL DEFAULT 0, "
        "sort_order INTEGER NOT NULL DEFAULT 0, "
        "created_at INTEGER NOT NULL, "
        "updated_at INTEGER NOT NULL, "
        "deleted_at INTEGER)");
    // Columns are named on both sides, so the copy does not depend on the old column order. The
    // four new columns get 'addWord', NULL, 0 and 0. Every other listed column, including
    // text_color from step 6, must exist in the old table or the SELECT fails.
    c.executeScript(
        "INSERT INTO tiles_new (id, board_id, word_hebrew, word_category, image_source, image_path, arasaac_id, "
        "sound_source, sound_path, background_color, text_color, tile_shape, nikud_text, grid_column, grid_row, "
        "grid_column_span, grid_row_span, sort_order, created_at, updated_at, deleted_at, "
        "tile_action, navigation_board_id, is_anchored, is_core_pack) "
        "SELECT id, board_id, word_hebrew, word_category, image_source, image_path, arasaac_id, "
        "sound_source, sound_path, background_color, text_color, tile_shape, nikud_text, grid_column, grid_row, "
        "grid_column_span, grid_row_span, sort_order, created_at, updated_at, deleted_at, "
        "'addWord', NULL, 0, 0 FROM tiles");
    // The old table is dropped only after the copy succeeded; inside the caller's transaction,
    // drop and rename stand or fall together.
    c.executeScript("DROP TABLE tiles");
    c.executeScript("ALTER TABLE tiles_new RENAME TO tiles");
}

// Pictograms that were replaced by others: old number, new number, new picture.
struct Renumbering {
    // Rows whose arasaac_id equals this number are changed; several entries may share one target.
    qint64 from;
    qint64 to;
    const char* path;
};
// No target number is also a source number, so a second pass finds nothing to change. Example: a
// tile holding 5441 ends with 90003 and "assets/images/arasaac/90003.png".
constexpr std::array<Renumbering, 7> kRenumberedPictograms{{
    {5441, 90003, "assets/images/arasaac/90003.png"},
    {21917, 90003, "assets/images/arasaac/90003.png"},
    {31141, 90003, "assets/images/arasaac/90003.png"},
    {32816, 90003, "assets/images/arasaac/90003.png"},
    {36518, 90003, "assets/images/arasaac/90003.png"},
    {5896, 6028, "assets/images/arasaac/6028.png"},
    {34467, 6028, "assets/images/arasaac/6028.png"},
}};

void renumberPictograms(SqlConnection& c) {
    // Only rows whose image_source is 'arasaac' change, so tiles with other picture sources keep
    // their number.
    for (const Renumbering& r : kRenumberedPictograms)
        c.execute("UPDATE tiles SET arasaac_id = ?, image_path = ? WHERE image_source = 'arasaac' AND arasaac_id = ?",
                  {r.to, QString::fromLatin1(r.path), r.from});
}

// Words whose tiles had a wrong picture, and the pictogram each one gets.
struct WordPicture {
    // Compared with word_hebrew by exact text equality, so any other spelling does not match.
    const char* word;  // UTF-8
    qint64 number;
};
// clang-format off
constexpr std::array<WordPicture, 79> kWordPictures{{
    {"אוהב", 37826}, {"אוהבת", 37826},
    {"אוכלת", 2349},
    {"אומר", 37824}, {"אומרת", 37824},
    {"בוכה", 3239},
    {"הולך", 2432}, {"הולכת", 2432},
    {"זוכר", 37369}, {"זוכרת", 37369},
    {"חושב", 8661}, {"חושבת", 8661},
    {"יודע", 9034}, {"יודעת", 9034},
    {"יושב", 2801}, {"יושבת", 2801},
    {"ישנה", 2369},
    {"כותב", 2380}, {"כותבת", 2380},
    {"לוקח", 4606}, {"לוקחת", 4606},
    {"מבין", 6019}, {"מבינה", 6019},
    {"מדבר", 3345}, {"מדברת", 3345},
    {"מחכה", 8109},
    {"מחפש", 6947}, {"מחפשת", 6947},
    {"מצייר", 5574}, {"מציירת", 5574},
    {"מרגיש", 37719}, {"מרגישה", 37719},
    {"משחקת", 2439},
    {"מתלבש", 2781}, {"מתלבשת", 2781},
    {"נוסע", 23929}, {"נוסעת", 23929},
    {"נותן", 7279}, {"נותנת", 7279},
    {"סוגר", 2697}, {"סוגרת", 2697},
    {"עוזר", 4570}, {"עוזרת", 4570},
    {"עומד", 13368}, {"עומדת", 13368},
    {"עושה", 11749},
    {"פותח", 2637}, {"פותחת", 2637},
    {"צוחק", 35555}, {"צוחקת", 35555},
    {"קורא", 7141}, {"קוראת", 7141},
    {"רואה", 2474}, {"מסתכל", 2474}, {"מסתכלת", 2474},
    {"רוחץ", 31853}, {"רוחצת", 31853},
    {"רוקד", 2652}, {"רוקדת", 2652},
    {"רץ", 2719}, {"רצה", 2719},
    {"שוכב", 8241}, {"שוכבת", 8241},
    {"שומע", 2381}, {"שומעת", 2381},
    {"שותה", 2276},
    {"שר", 2315}, {"שרה", 2315},
    {"ילד", 36887},
    {"אתה", 2608},
    {"מלוכלך", 8700}, {"מלוכלכת", 8700},
    {"להפסיק", 7195}, {"מפסיק", 7195}, {"מפסיקה", 7195},
    {"צעצוע", 35697},
    {"מצלם", 7108}, {"מצלמת", 7108},
    {"בסדר", 4581},
}};
// clang-format on

void fixWordPictures(SqlConnection& c) {
    for (const WordPicture& w : kWordPictures) {
        // Example: number 37826 gives "assets/images/arasaac/37826.png", used both in SET and in
        // the WHERE test.
        const QString path = QStringLiteral("assets/images/arasaac/%1.png").arg(w.number);
        // image_path != path skips rows already showing this picture, and rows from any other
        // image source are left alone.
        c.execute(
            "UPDATE tiles SET arasaac_id = ?, image_path = ?, image_source = 'arasaac' "
            "WHERE word_hebrew = ? AND image_source = 'arasaac' AND image_path != ?",
            {w.number, path, QString::fromUtf8(w.word), path});
    }
}

// Step N turns a file of version N - 1 into version N.
void runStep(SqlConnection& c, int step) {
    // addDeclared reads each column's declaration from these schemas as they are now, so an old
    // file gets the current declaration rather than one fixed when the step was added.
    const TableSchema& boards = boardsTable();
    const TableSchema& tiles = tilesTable();
    const TableSchema& settings = userSettingsTable();
    // Numbers below 3 or above 43 reach default and change nothing.
    switch (step) {
        case 3:
            addDeclared(c, settings, {"user_name", "user_gender", "user_description"});
            break;
        case 4:
            addDeclared(c, boards, {"is_template"});
            break;
        case 5:
            addDeclared(c, boards, {"reading_line_display_mode"});
            break;
        case 6:
            addDeclared(c, tiles, {"text_color"});
            break;
        case 7:
            c.executeScript(undoEntriesTable().createSql());
            break;
        case 8:
            rebuildTiles(c);
            break;
        case 9:
            addDeclared(c, boards, {"default_text_scale", "default_image_scale"});
            addDeclared(c, tiles, {"text_scale", "image_scale"});
            break;
        case 10:
            addDeclared(c, boards, {"visible_columns"});
            break;
        case 11:
            addDeclared(c, settings, {"reading_line_button_scale"});
            break;
        case 12:
            addDeclared(c, boards, {"tile_display_mode"});
            break;
        case 13:
            addDeclared(c, tiles, {"border_color", "border_width"});
            break;
        case 14:
            // From here on some steps, and all from 35 on, use literal definitions instead of
            // declared schemas.
            addLiterals(c, "boards",
                        {{"core_pack_columns", "INTEGER NOT NULL DEFAULT 0"},
                         {"show_core_pack", "INTEGER NOT NULL DEFAULT 1"}});
            break;
        case 15:
            renumberPictograms(c);
            break;
        case 16:
            // Sets show_core_pack to 1 on every board, including boards where it had been switched
            // off.
            c.executeScript("UPDATE boards SET show_core_pack = 1 WHERE show_core_pack = 0");
            break;
        case 17:
            fixWordPictures(c);
            break;
        case 18:
            addDeclared(c, settings, {"prevent_consecutive_duplicates"});
            break;
        case 19:
            addDeclared(c, tiles, {"source"});
            addDeclared(c, boards, {"creation_method"});
            break;
        case 20:
            addDeclared(c, tiles, {"display_mode", "speak_on_navigate"});
            break;
        case 21:
            addDeclared(c, settings, {"pictogram_set"});
            break;
        case 22:
            addDeclared(c, settings, {"pictogram_scale"});
            break;
        case 23:
            // Text values, such as the datetime('now') written by rebuildTiles, become integer
            // seconds since the Unix epoch. Rows already integer or NULL fail the typeof test and
            // stay unchanged.
            c.executeScript(
                "UPDATE tiles SET deleted_at = CAST(strftime('%s', deleted_at) AS INTEGER) "
                "WHERE typeof(deleted_at) = 'text'");
            break;
        case 24:
            addDeclared(c, settings, {"high_contrast_mode"});
            break;
        case 25:
            addDeclared(c, settings, {"category_colors_json"});
            break;
        case 26:
            addDeclared(c, boards,
                        {"last_synced_at", "remote_role", "remote_counterpart_user_id", "remote_counterpart_email"});
            break;
        case 27:
            addDeclared(c, boards, {"account_user_id"});
            break;
        case 28:
            addDeclared(c, boards, {"dynamic_row_enabled"});
            addDeclared(c, tiles, {"is_dynamic_row"});
            break;
        case 29:
            addDeclared(c, boards, {"dynamic_row_color"});
            break;
        case 30:
            addDeclared(c, boards, {"keep_background_on_navigation"});
            break;
        case 31:
            addDeclared(c, settings, {"adult_mode"});
            break;
        case 32:
            addDeclared(c, settings, {"tovaka_fallback_to_arasaac"});
            break;
        case 33:
            addDeclared(c, settings, {"app_language"});
            // Only rows with NULL are filled, so a value already present is kept.
            c.executeScript("UPDATE user_settings SET app_language = 'he' WHERE app_language IS NULL");
            break;
        case 34:
            addDeclared(c, tiles, {"animation_play_mode", "animation_line_mode", "animation_show_background"});
            break;
        case 35:
            addLiterals(c, "user_settings", {{"default_board_id", "TEXT"}});
            break;
        case 36:
            addLiterals(c, "boards", {{"server_revision_us", "INTEGER"}});
            break;
        case 37:
            addLiterals(c, "tiles", {{"tovaka_id", "INTEGER"}});
            addLiterals(c, "word_entries", {{"tovaka_id", "INTEGER"}});
            break;
        case 38:
            addLiterals(c, "user_settings", {{"active_image_pack_id", "TEXT"}, {"image_pack_consents_json", "TEXT"}});
            // pictogram_set 'arasaac' maps to 'arasaac'; any other value, NULL included, maps to
            // 'tovaka'. Rows that already have a pack id are skipped.
            c.executeScript(
                "UPDATE user_settings SET active_image_pack_id = "
                "CASE WHEN pictogram_set = 'arasaac' THEN 'arasaac' ELSE 'tovaka' END "
                "WHERE active_image_pack_id IS NULL");
            break;
        case 39:
            addLiterals(c, "tiles", {{"concept_id", "TEXT"}, {"image_pinned", "INTEGER NOT NULL DEFAULT 0"}});
            addLiterals(c, "user_settings", {{"preferred_image_style", "TEXT NOT NULL DEFAULT 'realistic'"}});
            break;
        case 40:
            addLiterals(c, "user_settings", {{"tile_spacing_scale", "REAL NOT NULL DEFAULT 1.0"}});
            break;
        case 41:
            addLiterals(c, "boards",
                        {{"is_folder", "INTEGER NOT NULL DEFAULT 0"},
                         {"folder_id", "TEXT"},
                         {"folder_color", "TEXT"},
                         {"card_border_color", "TEXT"}});
            break;
        case 42:
            addLiterals(c, "tiles", {{"action_target", "TEXT"}});
            addLiterals(c, "boards", {{"sync_mode", "TEXT NOT NULL DEFAULT 'synced'"}});
            addLiterals(c, "user_settings",
                        {{"local_only_device", "INTEGER NOT NULL DEFAULT 0"},
                         {"tile_style", "TEXT NOT NULL DEFAULT 'tovaka'"}});
            break;
        case 43:
            addLiterals(c, "user_settings", {{"accessible_images", "INTEGER NOT NULL DEFAULT 0"}});
            break;
        default:
            break;
    }
}

// A file at version 2 or below runs every step from 3.
constexpr int kFirstStep = 3;
constexpr int kLastStep = 43;

}  // namespace

QStringList tableColumns(SqlConnection& c, std::string_view table) {
    QStringList names;
    for (const auto& row : c.query("SELECT name FROM pragma_table_info(?)", {qs(table)}).rows)
        if (const auto* name = std::get_if<QString>(&row[0])) names << *name;
    return names;
}

bool addColumnIfMissing(SqlConnection& c, std::string_view table, std::string_view column,
                        std::string_view definition) {
    // ALTER TABLE cannot bind names, so both are checked before being spliced into the SQL. The
    // definition is spliced as given.
    requireIdentifier(table);
    requireIdentifier(column);
    // Returning false when the column is present makes a repeated step a no-op.
    if (tableColumns(c, table).contains(qs(column))) return false;
    // Example: ("boards", "sync_mode", "TEXT NOT NULL DEFAULT 'synced'") builds ALTER TABLE boards
    // ADD COLUMN sync_mode TEXT NOT NULL DEFAULT 'synced'.
    c.executeScript("ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column) + " " +
                    std::string(definition));
    return true;
}

bool addDeclaredColumnIfMissing(SqlConnection& c, const TableSchema& schema, std::string_view column) {
    const int index = schema.indexOf(column);
    // A name the schema does not declare throws before the file is touched, which aborts the whole
    // upgrade.
    if (index < 0)
        throw DatabaseException(
            QStringLiteral("%1 declares no column %2").arg(QString::fromStdString(schema.name()), qs(column)));
    // Only the table name needs checking; the column was matched by indexOf against the schema.
    requireIdentifier(schema.name());
    if (tableColumns(c, schema.name()).contains(qs(column))) return false;
    // Unlike addColumnIfMissing, no column name is placed before the definition text.
    c.executeScript("ALTER TABLE " + schema.name() + " ADD COLUMN " + schema.column(index).definition());
    return true;
}

void upgradeSchema(SqlConnection& c, int from, int to, const SchemaLog& log) {
    // The log is optional; write skips it when empty.
    const auto write = [&log](const QString& message, const QString& level) {
        if (log) log(message, level);
    };
    write(QStringLiteral("[DB] onUpgrade from=%1 to=%2").arg(from).arg(to), QStringLiteral("info"));
    try {
        // The loop runs to kLastStep whatever `to` is; `to` appears only in log lines. Example:
        // from=20 runs steps 21 through 43, and from=0 runs 3 through 43.
        for (int step = kFirstStep; step <= kLastStep; ++step)
            if (from < step) runStep(c, step);
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception are logged; any other type passes through
        // without a line.
        write(QStringLiteral("[DB] onUpgrade failed (from=%1 to=%2): %3")
                  .arg(from)
                  .arg(to)
                  .arg(QString::fromUtf8(e.what())),
              QStringLiteral("error"));
        // Rethrown so the caller rolls back and the file keeps its old version.
        throw;
    }
    write(QStringLiteral("[DB] onUpgrade complete to=%1").arg(to), QStringLiteral("info"));
}

}  // namespace tovaka
