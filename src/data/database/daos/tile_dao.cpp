/*
 * Runs the tiles table's reads and writes over a SqlConnection. Each static form builds the SQL
 * text and its parameters and runs at once on the given connection. Each awaitable form copies its
 * arguments into a lambda and queues the static form through db_->run, so both forms share one
 * statement. Row reads go through tileRows, which puts the cached column list in front of a WHERE
 * clause and maps the result by tilesTable(). Soft delete and touch read their timestamps from
 * clock_ on the calling thread before the job is queued.
 */
#include "data/database/daos/tile_dao.h"

#include "data/database/daos/board_dao.h"
#include "data/database/tables/tiles_table.h"
#include "domain/entities/entity_limits.h"
#include "platform/clock.h"

namespace tovaka {

namespace {

// Built once on the first call and kept in a function-local static. The trailing space lets a
// WHERE clause be appended directly.
const std::string& selectTiles() {
    static const std::string sql = "SELECT " + tilesTable().selectList() + " FROM \"tiles\" ";
    return sql;
}

// `where` must bring its own WHERE keyword, and its placeholders must match `params` in order.
// Mapping by tilesTable() reads the columns in the order selectList() named them.
std::vector<Row> tileRows(SqlConnection& c, const std::string& where, const std::vector<SqlValue>& params) {
    return rowsOf(tilesTable(), c.query(selectTiles() + where, params));
}

}  // namespace

TileDao::TileDao(Database* db, const Clock& clock) : db_(db), clock_(clock) {}

std::vector<Row> TileDao::getTilesForBoard(SqlConnection& c, const QString& boardId) {
    // Only this query and getMaxSortOrder order by sort_order; the other per-board reads give rows
    // in whatever order SQLite returns them.
    return tileRows(c, "WHERE \"board_id\" = ? AND \"deleted_at\" IS NULL ORDER BY \"sort_order\" ASC", {boardId});
}

QCoro::Task<std::vector<Row>> TileDao::getTilesForBoard(QString boardId) const {
    // boardId is captured by value because the lambda runs later on the worker, after this call
    // has returned.
    return db_->run<std::vector<Row>>([boardId](SqlConnection& c) { return getTilesForBoard(c, boardId); });
}

std::vector<Row> TileDao::getAllTilesForBoard(SqlConnection& c, const QString& boardId) {
    return tileRows(c, "WHERE \"board_id\" = ? AND \"deleted_at\" IS NULL", {boardId});
}

QCoro::Task<std::vector<Row>> TileDao::getAllTilesForBoard(QString boardId) const {
    return db_->run<std::vector<Row>>([boardId](SqlConnection& c) { return getAllTilesForBoard(c, boardId); });
}

std::vector<Row> TileDao::getAllTilesForBoardAnyState(SqlConnection& c, const QString& boardId) {
    return tileRows(c, "WHERE \"board_id\" = ?", {boardId});
}

QCoro::Task<std::vector<Row>> TileDao::getAllTilesForBoardAnyState(QString boardId) const {
    return db_->run<std::vector<Row>>([boardId](SqlConnection& c) { return getAllTilesForBoardAnyState(c, boardId); });
}

WatchedQuery<std::vector<Row>> TileDao::watchTilesForBoard(const QString& boardId) const {
    // The table list names only "tiles", and the query it reruns is the static getTilesForBoard.
    return WatchedQuery<std::vector<Row>>(db_, {QStringLiteral("tiles")},
                                          [boardId](SqlConnection& c) { return getTilesForBoard(c, boardId); });
}

std::optional<Row> TileDao::getTileById(SqlConnection& c, const QString& id) {
    std::vector<Row> rows = tileRows(c, "WHERE \"id\" = ? AND \"deleted_at\" IS NULL", {id});
    // A soft-deleted tile gives nullopt here, the same as an id that was never stored.
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

QCoro::Task<std::optional<Row>> TileDao::getTileById(QString id) const {
    return db_->run<std::optional<Row>>([id](SqlConnection& c) { return getTileById(c, id); });
}

int TileDao::getMaxSortOrder(SqlConnection& c, const QString& boardId) {
    const SqlValue v = c.scalar(
        "SELECT \"sort_order\" FROM \"tiles\" WHERE \"board_id\" = ? AND \"deleted_at\" IS NULL "
        "ORDER BY \"sort_order\" DESC LIMIT 1",
        {boardId});
    // No row, or a sort_order that is not an integer, leaves v without a qint64 and gives -1. That
    // makes max + 1 equal 0 for an empty board. A stored 7 passes through
    // entity_limits::sortOrder.
    if (const auto* n = std::get_if<qint64>(&v)) return entity_limits::sortOrder(*n);
    return -1;
}

QCoro::Task<int> TileDao::getMaxSortOrder(QString boardId) const {
    return db_->run<int>([boardId](SqlConnection& c) { return getMaxSortOrder(c, boardId); });
}

std::vector<RecordedSoundItem> TileDao::getDistinctRecordedAudio(SqlConnection& c) {
    // GROUP BY sound_path lists a sound once even when several tiles share it. "words" gathers the
    // tiles' distinct words and "latest" their newest updated_at. Only recorded sounds with a
    // non-empty path on live tiles of live boards are counted.
    const SqlResult result = c.query(
        "SELECT \"sound_path\", GROUP_CONCAT(DISTINCT \"word_hebrew\") AS \"words\", MAX(\"updated_at\") AS \"latest\" "
        "FROM \"tiles\" "
        "WHERE \"sound_source\" = 'recorded' AND \"deleted_at\" IS NULL AND \"sound_path\" IS NOT NULL "
        "AND \"sound_path\" != '' "
        "AND \"board_id\" IN (SELECT \"id\" FROM \"boards\" WHERE \"deleted_at\" IS NULL) "
        "GROUP BY \"sound_path\" ORDER BY \"latest\" DESC");
    std::vector<RecordedSoundItem> items;
    items.reserve(result.rows.size());
    for (const auto& row : result.rows) {
        // A NULL words value is not a QString, so it becomes an empty string, which splits into
        // one empty piece and ends as "".
        const auto* words = std::get_if<QString>(&row[1]);
        // GROUP_CONCAT joins with ","; a word that holds a comma is cut there.
        const QStringList pieces = (words ? *words : QString()).split(u',');
        // Keeps at most three words: "a,b,c,d" becomes "a, b, c". Which three is not fixed, since
        // SQLite does not specify GROUP_CONCAT's order.
        items.push_back({.path = std::get<QString>(row[0]), .words = pieces.mid(0, 3).join(QStringLiteral(", "))});
    }
    return items;
}

QCoro::Task<std::vector<RecordedSoundItem>> TileDao::getDistinctRecordedAudio() const {
    return db_->run<std::vector<RecordedSoundItem>>([](SqlConnection& c) { return getDistinctRecordedAudio(c); });
}

QStringList TileDao::getDistinctCustomImages(SqlConnection& c) {
    // The test image_path != '' also drops NULL paths, because a comparison with NULL is never
    // true in SQL.
    const SqlResult result = c.query(
        "SELECT \"image_path\", MAX(\"updated_at\") AS \"latest\" FROM \"tiles\" "
        "WHERE \"image_source\" IN ('custom', 'aiGenerated') AND \"deleted_at\" IS NULL AND \"image_path\" != '' "
        "AND \"board_id\" IN (SELECT \"id\" FROM \"boards\" WHERE \"deleted_at\" IS NULL) "
        "GROUP BY \"image_path\" ORDER BY \"latest\" DESC");
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(result.rows.size()));
    for (const auto& row : result.rows) paths << std::get<QString>(row[0]);
    return paths;
}

QCoro::Task<QStringList> TileDao::getDistinctCustomImages() const {
    return db_->run<QStringList>([](SqlConnection& c) { return getDistinctCustomImages(c); });
}

QSet<QString> TileDao::searchBoardIdsByTileWord(SqlConnection& c, const QString& query) {
    // SQLite's LOWER and LIKE fold ASCII letters only ("École" would not match "école"), so the words are compared
    // here, case-folded on both sides.
    const QString needle = query.toCaseFolded();
    const SqlResult result =
        c.query("SELECT DISTINCT \"board_id\", \"word_hebrew\" FROM \"tiles\" WHERE \"deleted_at\" IS NULL");
    QSet<QString> ids;
    for (const auto& row : result.rows) {
        const QString& boardId = std::get<QString>(row[0]);
        // A board that has already matched skips the folding of its remaining words.
        if (ids.contains(boardId)) continue;
        if (std::get<QString>(row[1]).toCaseFolded().contains(needle)) ids.insert(boardId);
    }
    return ids;
}

QCoro::Task<QSet<QString>> TileDao::searchBoardIdsByTileWord(QString query) const {
    return db_->run<QSet<QString>>([query](SqlConnection& c) { return searchBoardIdsByTileWord(c, query); });
}

void TileDao::insertTile(SqlConnection& c, const RowValues& tile) {
    // The check runs before any SQL is built, so a refused row never reaches the connection.
    checkWrite(tile, WriteMode::insert);
    std::vector<SqlValue> params;
    // insertSql returns the statement and fills params in the order of its placeholders.
    const std::string sql = insertSql(tile, params);
    c.execute(sql, params);
}

QCoro::Task<void> TileDao::insertTile(RowValues tile) const {
    return db_->run<void>([tile](SqlConnection& c) { insertTile(c, tile); });
}

void TileDao::updateTile(SqlConnection& c, const RowValues& tile) {
    checkWrite(tile, WriteMode::update);
    std::vector<SqlValue> params;
    const std::string sql = updateSql(tile, params);
    c.execute(sql, params);
}

QCoro::Task<void> TileDao::updateTile(RowValues tile) const {
    return db_->run<void>([tile](SqlConnection& c) { updateTile(c, tile); });
}

void TileDao::softDeleteTile(SqlConnection& c, const QString& id, Timestamp deletedAt, Timestamp updatedAt) {
    // Only the tile row is stamped; the parent board is changed only through touchParentBoard.
    c.execute("UPDATE \"tiles\" SET \"deleted_at\" = ?, \"updated_at\" = ? WHERE \"id\" = ?",
              {sqlTime(deletedAt), sqlTime(updatedAt), id});
}

QCoro::Task<void> TileDao::softDeleteTile(QString id) const {
    // The clock is read twice, so deletedAt and updatedAt can differ slightly. Both are taken when
    // the call is made, not when the job runs.
    const Timestamp deletedAt = clock_.now();
    const Timestamp updatedAt = clock_.now();
    return db_->run<void>(
        [id, deletedAt, updatedAt](SqlConnection& c) { softDeleteTile(c, id, deletedAt, updatedAt); });
}

void TileDao::touchParentBoard(SqlConnection& c, const QString& boardId, Timestamp now) {
    c.execute("UPDATE \"boards\" SET \"updated_at\" = ? WHERE \"id\" = ?", {sqlTime(now), boardId});
    // Runs on the same connection, so it lands in the same job as the updated_at write.
    BoardDao::markChangedAfterSync(c, boardId);
}

QCoro::Task<void> TileDao::touchParentBoard(QString boardId) const {
    // `now` is taken on the calling thread, before the job waits in the worker's queue.
    const Timestamp now = clock_.now();
    return db_->run<void>([boardId, now](SqlConnection& c) { touchParentBoard(c, boardId, now); });
}

}  // namespace tovaka
