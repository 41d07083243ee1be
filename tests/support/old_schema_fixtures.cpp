/*
 * Builds databases laid out as earlier schema versions stored them, as starting points for tests.
 * A base script creates the tables of versions 1 and 2. The per-version changes from history() are
 * then replayed in ascending order up to the requested version, and user_version is stamped last.
 * openRawFile opens the file through the system SQLite library with no schema step, and
 * writeOldSchemaFile chains the two. The changes are kept as literal statements, so quoting and
 * constraints differ from version to version.
 */
#include "support/old_schema_fixtures.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system_sqlite_library.h"

namespace tovaka::test {

namespace {

// Versions 1 and 2: the tables no later version creates, with the columns no later version adds
// (tiles still with category and child tiles).
const char* const kFirstSchema = R"(
CREATE TABLE "boards" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "description" TEXT NULL,
  "grid_columns" INTEGER NOT NULL DEFAULT 4, "grid_rows" INTEGER NOT NULL DEFAULT 4,
  "background_color" TEXT NOT NULL DEFAULT '#FAF8F5',
  "show_reading_line" INTEGER NOT NULL DEFAULT 1 CHECK ("show_reading_line" IN (0, 1)),
  "reading_line_position" TEXT NOT NULL DEFAULT 'top', "default_tile_shape" TEXT NOT NULL DEFAULT 'rounded',
  "is_locked" INTEGER NOT NULL DEFAULT 0 CHECK ("is_locked" IN (0, 1)), "sort_order" INTEGER NOT NULL DEFAULT 0,
  "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id"));
CREATE TABLE "tiles" ("id" TEXT NOT NULL, "board_id" TEXT NOT NULL REFERENCES boards (id),
  "word_hebrew" TEXT NOT NULL, "word_category" TEXT NOT NULL, "image_source" TEXT NOT NULL DEFAULT 'arasaac',
  "image_path" TEXT NOT NULL DEFAULT '', "arasaac_id" INTEGER NULL, "sound_source" TEXT NOT NULL DEFAULT 'tts',
  "sound_path" TEXT NULL, "background_color" TEXT NULL, "tile_shape" TEXT NULL, "nikud_text" TEXT NULL,
  "is_category" INTEGER NOT NULL DEFAULT 0 CHECK ("is_category" IN (0, 1)), "parent_tile_id" TEXT NULL,
  "grid_column" INTEGER NOT NULL DEFAULT 0, "grid_row" INTEGER NOT NULL DEFAULT 0,
  "grid_column_span" INTEGER NOT NULL DEFAULT 1, "grid_row_span" INTEGER NOT NULL DEFAULT 1,
  "sort_order" INTEGER NOT NULL DEFAULT 0, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL,
  "deleted_at" INTEGER NULL, PRIMARY KEY ("id"));
CREATE TABLE "user_settings" ("id" TEXT NOT NULL, "app_theme" TEXT NULL, "default_tts_voice" TEXT NULL,
  "default_tts_speed" REAL NOT NULL DEFAULT 0.4, "default_grid_columns" INTEGER NOT NULL DEFAULT 4,
  "default_grid_rows" INTEGER NOT NULL DEFAULT 4, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL,
  PRIMARY KEY ("id"));
CREATE TABLE "word_entries" ("id" TEXT NOT NULL, "word_hebrew" TEXT NOT NULL, "word_english" TEXT NULL,
  "category" TEXT NOT NULL, "arasaac_id" INTEGER NULL, "image_path" TEXT NOT NULL DEFAULT '', "tags" TEXT NULL,
  "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id"));
)";

// Column definition for a 0-or-1 flag that defaults to 0. For "is_template" it gives INTEGER NOT
// NULL DEFAULT 0 CHECK ("is_template" IN (0, 1)). The CHECK names the column, so the same name
// must go both here and to add().
std::string bool0(const char* column) {
    return std::string("INTEGER NOT NULL DEFAULT 0 CHECK (\"") + column + "\" IN (0, 1))";
}

// Builds one ADD COLUMN statement with only the column name quoted. add("tiles", "text_color",
// "TEXT NULL") gives ALTER TABLE tiles ADD COLUMN "text_color" TEXT NULL.
std::string add(const char* table, const char* column, const std::string& definition) {
    return std::string("ALTER TABLE ") + table + " ADD COLUMN \"" + column + "\" " + definition;
}

// What each version changed in the schema, as the program of that version wrote it. Versions missing here
// changed data only.
std::map<int, std::vector<std::string>> history() {
    // A std::map keeps the keys ascending, so createOldSchema can stop at the first key past its
    // target. Version 8 drops and recreates tiles: text_color, added in 6, survives only because
    // the new definition lists it, and is_category and parent_tile_id are gone from then on. The
    // statements of 14 and of 35 onward carry no quotes and no CHECK clauses.
    return {
        {3,
         {add("user_settings", "user_name", "TEXT NULL"),
          add("user_settings", "user_gender", "TEXT NOT NULL DEFAULT 'doNotMention'"),
          add("user_settings", "user_description", "TEXT NULL")}},
        {4, {add("boards", "is_template", bool0("is_template"))}},
        {5, {add("boards", "reading_line_display_mode", "TEXT NOT NULL DEFAULT 'pictureAndWord'")}},
        {6, {add("tiles", "text_color", "TEXT NULL")}},
        {7, {R"(CREATE TABLE "undo_entries" ("id" TEXT NOT NULL, "board_id" TEXT NOT NULL REFERENCES boards (id),
  "sequence_number" INTEGER NOT NULL, "action_type" TEXT NOT NULL, "action_label" TEXT NOT NULL,
  "before_snapshot" TEXT NOT NULL, "after_snapshot" TEXT NOT NULL,
  "is_applied" INTEGER NOT NULL DEFAULT 1 CHECK ("is_applied" IN (0, 1)), "created_at" INTEGER NOT NULL,
  PRIMARY KEY ("id")))"}},
        {8,
         {"DROP TABLE tiles",
          R"(CREATE TABLE tiles (id TEXT NOT NULL PRIMARY KEY, board_id TEXT NOT NULL REFERENCES boards(id),
  word_hebrew TEXT NOT NULL, word_category TEXT NOT NULL, image_source TEXT NOT NULL DEFAULT 'arasaac',
  image_path TEXT NOT NULL DEFAULT '', arasaac_id INTEGER, sound_source TEXT NOT NULL DEFAULT 'tts',
  sound_path TEXT, background_color TEXT, text_color TEXT, tile_shape TEXT,
  tile_action TEXT NOT NULL DEFAULT 'addWord', navigation_board_id TEXT, nikud_text TEXT,
  grid_column INTEGER NOT NULL DEFAULT 0, grid_row INTEGER NOT NULL DEFAULT 0,
  grid_column_span INTEGER NOT NULL DEFAULT 1, grid_row_span INTEGER NOT NULL DEFAULT 1,
  is_anchored INTEGER NOT NULL DEFAULT 0, is_core_pack INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL,
  deleted_at INTEGER))"}},
        {9,
         {add("boards", "default_text_scale", "REAL NOT NULL DEFAULT 1.0"),
          add("boards", "default_image_scale", "REAL NOT NULL DEFAULT 1.0"), add("tiles", "text_scale", "REAL NULL"),
          add("tiles", "image_scale", "REAL NULL")}},
        {10, {add("boards", "visible_columns", "INTEGER NOT NULL DEFAULT 0")}},
        {11, {add("user_settings", "reading_line_button_scale", "REAL NOT NULL DEFAULT 1.0")}},
        {12, {add("boards", "tile_display_mode", "TEXT NOT NULL DEFAULT 'pictureAndWord'")}},
        {13, {add("tiles", "border_color", "TEXT NULL"), add("tiles", "border_width", "REAL NULL")}},
        {14,
         {"ALTER TABLE boards ADD COLUMN core_pack_columns INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE boards ADD COLUMN show_core_pack INTEGER NOT NULL DEFAULT 1"}},
        {18, {add("user_settings", "prevent_consecutive_duplicates", bool0("prevent_consecutive_duplicates"))}},
        {19,
         {add("tiles", "source", "TEXT NOT NULL DEFAULT 'unknown'"),
          add("boards", "creation_method", "TEXT NOT NULL DEFAULT 'unknown'")}},
        {20,
         {add("tiles", "display_mode", "TEXT NULL"), add("tiles", "speak_on_navigate", bool0("speak_on_navigate"))}},
        {21, {add("user_settings", "pictogram_set", "TEXT NOT NULL DEFAULT 'arasaac'")}},
        {22, {add("user_settings", "pictogram_scale", "REAL NOT NULL DEFAULT 1.0")}},
        {24, {add("user_settings", "high_contrast_mode", bool0("high_contrast_mode"))}},
        {25, {add("user_settings", "category_colors_json", "TEXT NULL")}},
        {26,
         {add("boards", "last_synced_at", "INTEGER NULL"), add("boards", "remote_role", "TEXT NULL"),
          add("boards", "remote_counterpart_user_id", "TEXT NULL"),
          add("boards", "remote_counterpart_email", "TEXT NULL")}},
        {27, {add("boards", "account_user_id", "TEXT NULL")}},
        {28,
         {add("boards", "dynamic_row_enabled", bool0("dynamic_row_enabled")),
          add("tiles", "is_dynamic_row", bool0("is_dynamic_row"))}},
        {29, {add("boards", "dynamic_row_color", "TEXT NULL")}},
        {30, {add("boards", "keep_background_on_navigation", bool0("keep_background_on_navigation"))}},
        {31, {add("user_settings", "adult_mode", bool0("adult_mode"))}},
        {32, {add("user_settings", "tovaka_fallback_to_arasaac", bool0("tovaka_fallback_to_arasaac"))}},
        {33, {add("user_settings", "app_language", "TEXT NULL")}},
        {34,
         {add("tiles", "animation_play_mode", "TEXT NULL"), add("tiles", "animation_line_mode", "TEXT NULL"),
          add("tiles", "animation_show_background", "INTEGER NULL CHECK (\"animation_show_background\" IN (0, 1))")}},
        {35, {"ALTER TABLE user_settings ADD COLUMN default_board_id TEXT"}},
        {36, {"ALTER TABLE boards ADD COLUMN server_revision_us INTEGER"}},
        {37,
         {"ALTER TABLE tiles ADD COLUMN tovaka_id INTEGER", "ALTER TABLE word_entries ADD COLUMN tovaka_id INTEGER"}},
        {38,
         {"ALTER TABLE user_settings ADD COLUMN active_image_pack_id TEXT",
          "ALTER TABLE user_settings ADD COLUMN image_pack_consents_json TEXT"}},
        {39,
         {"ALTER TABLE tiles ADD COLUMN concept_id TEXT",
          "ALTER TABLE tiles ADD COLUMN image_pinned INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE user_settings ADD COLUMN preferred_image_style TEXT NOT NULL DEFAULT 'realistic'"}},
        {40, {"ALTER TABLE user_settings ADD COLUMN tile_spacing_scale REAL NOT NULL DEFAULT 1.0"}},
        {41,
         {"ALTER TABLE boards ADD COLUMN is_folder INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE boards ADD COLUMN folder_id TEXT", "ALTER TABLE boards ADD COLUMN folder_color TEXT",
          "ALTER TABLE boards ADD COLUMN card_border_color TEXT"}},
        {42,
         {"ALTER TABLE tiles ADD COLUMN action_target TEXT",
          "ALTER TABLE boards ADD COLUMN sync_mode TEXT NOT NULL DEFAULT 'synced'",
          "ALTER TABLE user_settings ADD COLUMN local_only_device INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE user_settings ADD COLUMN tile_style TEXT NOT NULL DEFAULT 'tovaka'"}},
    };
}

}  // namespace

// Goes straight to the system SQLite library, so the file gets no schema or migration step. A
// failed open throws runtime_error with the path and SQLite's message. On success the handle is
// passed to a new SqlConnection.
std::unique_ptr<SqlConnection> openRawFile(const QString& path) {
    SystemSqliteLibrary sqlite;
    QString error;
    // open fills error only on failure, and a null handle is the failure signal.
    sqlite3* handle = sqlite.open(path, &error);
    if (!handle) throw std::runtime_error("cannot open " + path.toStdString() + ": " + error.toStdString());
    return std::make_unique<SqlConnection>(handle);
}

void createOldSchema(SqlConnection& c, int version) {
    // Bounds are checked before any statement runs, so 0 or 43 throw invalid_argument and leave
    // the database as it was.
    if (version < 1 || version > 42) throw std::invalid_argument("no old schema " + std::to_string(version));
    // The base tables are always created. A target of 1 or 2 runs no history step, because the
    // smallest key is 3.
    c.executeScript(kFirstSchema);
    const auto steps = history();
    for (const auto& [v, statements] : steps) {
        // For version 16, steps 3 to 14 run and the loop breaks at 18, so a file stamped 16 holds
        // the schema of 14.
        if (v > version) break;
        // Each history string is a single statement, run in the listed order within its version.
        for (const std::string& sql : statements) c.executeScript(sql);
    }
    // user_version is set only after every step has run, so it names the schema actually present.
    c.setUserVersion(version);
}

// Opens or creates the file at path and lays the old schema into it. The connection is destroyed
// when the function returns.
void writeOldSchemaFile(const QString& path, int version) {
    auto c = openRawFile(path);
    createOldSchema(*c, version);
}

}  // namespace tovaka::test
