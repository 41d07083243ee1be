/*
 * Fills and reads a real database in a temporary folder for board tests. Every write and read goes
 * through AppDatabase::run, and awaitTask spins a Qt event loop until that work ends, then hands
 * back its value or rethrows what it threw. Fixture rows are built as RowValues and inserted by
 * insertRow, which checks each row in insert mode before insertSql turns it into a statement with
 * bound parameters. insertAll(SqlConnection&) writes every board before any tile or undo entry, so
 * each of those follows the board it names. All fixture times are offsets back from kNow.
 */
#include "support/board_fixture.h"

#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/database/tables/undo_entries_table.h"
#include "support/await_task.h"

namespace tovaka::test {

namespace {

// Short alias so row times read as offsets: T - 100 is 1705314500, one hundred seconds before
// kNow.
constexpr qint64 T = BoardFixture::kNow;

// Makes updated_at equal last_synced_at, so the row shows no change after its sync. Callers that
// need a later edit call set("updated_at", ...) after this, because a later set overrides the
// value written here.
RowValues synced(RowValues row, qint64 at) {
    row.set("updated_at", at).set("last_synced_at", at);
    return row;
}

// Turns an own board into a mirror. The role text is stored as given, and the counterpart goes
// through sqlOptionalText just as the account does in board().
RowValues mirror(RowValues row, const char* role, const std::optional<QString>& counterpart) {
    row.set("remote_role", role).set("remote_counterpart_user_id", sqlOptionalText(counterpart));
    return row;
}

// checkWrite runs in insert mode before any SQL is built. insertSql then returns the statement
// text and fills params with the values, which execute binds to it.
void insertRow(SqlConnection& c, const RowValues& row) {
    checkWrite(row, WriteMode::insert);
    std::vector<SqlValue> params;
    const std::string sql = insertSql(row, params);
    c.execute(sql, params);
}

// A live noun tile, created and updated 1000 seconds before kNow. No sort order or image columns
// are set, so the table supplies those.
RowValues tileRowValues(const QString& boardId, const QString& tileId, const QString& word) {
    RowValues t(tilesTable());
    t.set("id", tileId)
        .set("board_id", boardId)
        .set("word_hebrew", word)
        .set("word_category", "noun")
        .set("created_at", T - 1000)
        .set("updated_at", T - 1000);
    return t;
}

// Every entry made here has sequence number 1, empty JSON snapshots and a creation time 1000
// seconds before kNow.
RowValues undoRowValues(const QString& boardId, const QString& entryId) {
    RowValues u(undoEntriesTable());
    u.set("id", entryId)
        .set("board_id", boardId)
        .set("sequence_number", qint64(1))
        .set("action_type", "updateTile")
        .set("action_label", "edit")
        .set("before_snapshot", "{}")
        .set("after_snapshot", "{}")
        .set("created_at", T - 1000);
    return u;
}

}  // namespace

// The lambda captures the folder path by value, so the database can ask for it at any later time.
// dir_ and sqlite_ are declared before db_, so both exist while it is built.
BoardFixture::BoardFixture() {
    const QString path = dir_.path();
    db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
}

// Closes the database before any member is destroyed. db_ is declared last, so it is destroyed
// before sqlite_ and dir_, which it depends on.
BoardFixture::~BoardFixture() {
    if (db_) db_->close();
}

// The name is "Board " plus the id; keyboard later overrides this with "Keyboard". No
// last_synced_at is set, so a board made here counts as never synced.
RowValues BoardFixture::board(const QString& id, int sortOrder, const std::optional<QString>& account, qint64 time) {
    RowValues row(boardsTable());
    row.set("id", id)
        .set("name", QStringLiteral("Board ") + id)
        .set("sort_order", qint64(sortOrder))
        .set("account_user_id", sqlOptionalText(account))
        .set("created_at", time)
        .set("updated_at", time);
    return row;
}

// Calls are chained in order, so a set after synced() wins over it.
std::vector<RowValues> BoardFixture::boardRows() {
    using namespace fx;
    std::vector<RowValues> rows;
    rows.push_back(board(aUserNew, 7, accountA, T - 50));
    rows.push_back(synced(board(aUserSynced, 3, accountA, T - 300), T - 100));
    // Synced at T - 100, then updated and deleted at T - 20, so the deletion comes after the last
    // sync.
    rows.push_back(synced(board(aUserDeleted, 12, accountA, T - 300), T - 100)
                       .set("updated_at", T - 20)
                       .set("deleted_at", T - 20));
    rows.push_back(synced(board(aTemplate, 5, accountA, T - 300), T - 100).set("is_template", qint64(1)));
    rows.push_back(synced(board(aFolder, 2, accountA, T - 300), T - 100)
                       .set("is_folder", qint64(1))
                       .set("folder_color", "#FFAA00"));
    rows.push_back(synced(board(aTemplateFolder, 1, accountA, T - 300), T - 100)
                       .set("is_folder", qint64(1))
                       .set("is_template", qint64(1)));
    rows.push_back(board(bUser, 9, accountB, T - 60));
    // Same sort order 7 as aUserNew but created earlier (T - 200 against T - 50), so tests can
    // check how ties are broken.
    rows.push_back(board(looseUser, 7, std::nullopt, T - 200));
    rows.push_back(board(looseTemplateDeleted, 4, std::nullopt, T - 300)
                       .set("is_template", qint64(1))
                       .set("updated_at", T - 30)
                       .set("deleted_at", T - 30));
    rows.push_back(board(keyboard, 0, std::nullopt, T - 400).set("is_locked", qint64(1)).set("name", "Keyboard"));
    rows.push_back(board(legacyPack, 40, std::nullopt, T - 500).set("description", "tovaka_pack"));
    rows.push_back(synced(board(legacyPackSynced, 41, accountA, T - 500), T - 100).set("description", "tovaka_pack"));
    rows.push_back(synced(mirror(board(receivedA, 8, accountA, T - 300), "received", counterpartC), T - 100)
                       .set("remote_counterpart_email", "c@example.com"));
    // managedA is synced at T - 100 and updated again at T - 40, so it has a change the server has
    // not seen.
    rows.push_back(
        synced(mirror(board(managedA, 50, accountA, T - 300), "managed", patient), T - 100).set("updated_at", T - 40));
    rows.push_back(synced(mirror(board(builtinMirror, 30, std::nullopt, T - 300), "builtin", std::nullopt), T - 100)
                       .set("description", "tovaka_pack"));
    rows.push_back(synced(mirror(board(receivedLoose, 6, std::nullopt, T - 300), "received", counterpartC), T - 100));
    rows.push_back(mirror(board(managedLooseUnsynced, 10, std::nullopt, T - 300), "managed", patient));
    return rows;
}

// Static so a caller can run it inside its own database work. Boards go in first, then tiles on
// aUserNew, legacyPack, receivedLoose and legacyPackSynced, then undo entries.
void BoardFixture::insertAll(SqlConnection& c) {
    using namespace fx;
    for (const RowValues& row : boardRows()) insertRow(c, row);
    insertRow(c, tileRowValues(aUserNew, tileA1, QStringLiteral("שלום")));
    insertRow(c, tileRowValues(aUserNew, tileA2, QStringLiteral("אמא")));
    insertRow(c, tileRowValues(legacyPack, tileLegacy, QStringLiteral("pack")));
    insertRow(c, tileRowValues(receivedLoose, tileReceivedLoose, QStringLiteral("received")));
    insertRow(c, tileRowValues(legacyPackSynced, tileLegacySynced, QStringLiteral("synced pack")));
    insertRow(c, undoRowValues(legacyPack, undoLegacy));
    insertRow(c, undoRowValues(receivedLoose, undoReceivedLoose));
    insertRow(c, undoRowValues(aUserNew, undoA));
}

// Writes the whole set within a single run call and blocks until that work ends.
void BoardFixture::insertAll() {
    awaitTask(db_->run<void>([](SqlConnection& c) { insertAll(c); }));
}

void BoardFixture::insertTile(const QString& boardId, const QString& tileId, const QString& word) {
    const RowValues row = tileRowValues(boardId, tileId, word);
    // The lambda captures the row by value, so the queued work holds its own copy.
    awaitTask(db_->run<void>([row](SqlConnection& c) { insertRow(c, row); }));
}

void BoardFixture::insertUndoEntry(const QString& boardId, const QString& entryId) {
    const RowValues row = undoRowValues(boardId, entryId);
    awaitTask(db_->run<void>([row](SqlConnection& c) { insertRow(c, row); }));
}

void BoardFixture::insertBoard(const RowValues& row) {
    awaitTask(db_->run<void>([row](SqlConnection& c) { insertRow(c, row); }));
}

// The id is bound as a parameter, not spliced into the SQL. The result is the first matching row,
// or nullopt when no row has that id.
std::optional<Row> BoardFixture::boardRow(const QString& id) {
    return awaitTask(db_->run<std::optional<Row>>([id](SqlConnection& c) -> std::optional<Row> {
        auto rows = rowsOf(boardsTable(), c.query(boardsTable().selectAll() + R"( WHERE "id" = ?)", {id}));
        if (rows.empty()) return std::nullopt;
        return rows.front();
    }));
}

std::optional<Row> BoardFixture::tileRow(const QString& id) {
    return awaitTask(db_->run<std::optional<Row>>([id](SqlConnection& c) -> std::optional<Row> {
        auto rows = rowsOf(tilesTable(), c.query(tilesTable().selectAll() + R"( WHERE "id" = ?)", {id}));
        if (rows.empty()) return std::nullopt;
        return rows.front();
    }));
}

// Any scalar result not held as qint64 gives 0, so a NULL from an aggregate over no rows reads as
// 0.
qint64 BoardFixture::count(const QString& sql, const std::vector<SqlValue>& params) {
    // Converted once to std::string here, so the work captures plain copies of the text and the
    // params.
    const std::string text = sql.toStdString();
    return awaitTask(db_->run<qint64>([text, params](SqlConnection& c) {
        const SqlValue v = c.scalar(text, params);
        const auto* n = std::get_if<qint64>(&v);
        return n ? *n : qint64(0);
    }));
}

void BoardFixture::execute(const QString& sql, const std::vector<SqlValue>& params) {
    const std::string text = sql.toStdString();
    awaitTask(db_->run<void>([text, params](SqlConnection& c) { c.execute(text, params); }));
}

// Reads the boards table's id column of each row and keeps the rows' order.
QStringList BoardFixture::idsOf(const std::vector<Row>& rows) {
    QStringList ids;
    for (const Row& row : rows) ids << row.text(boards_col::id);
    return ids;
}

}  // namespace tovaka::test
