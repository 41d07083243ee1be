// Reading a full board from a database file, and how long a tile write takes to reach a watching view.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <memory>

#include "data/database/app_database.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/tables/boards_table.h"
#include "data/models/tile_mapper.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "platform/asset_bundle.h"
#include "platform/system_clock.h"
#include "platform/system_sqlite_library.h"

using namespace tovaka;

namespace {

// 16 columns by 8 rows gives 128 tiles. The read benchmark checks for exactly that count, and
// gridTile numbers its cells with kColumns.
constexpr int kColumns = 16;
constexpr int kRows = 8;
// One fixed board id is used for the board row, for every tile's boardId and for each lookup, so
// all of them name the same board.
const QString kBoardId = QStringLiteral("7c1e4a52-9d3b-4f60-8e21-5a4b3c2d1e0f");

// An asset bundle that finds nothing: every read gives nullopt and every exists check gives false.
// The id map and concept loader built over it get no asset data.
class NoAssets : public AssetBundle {
public:
    std::optional<QByteArray> readBytes(const QString&) const override { return std::nullopt; }
    bool exists(const QString&) const override { return false; }
};

// Numbers the cell row by row, n = row * 16 + column, so column 5, row 0 gives n = 5. From n come
// the id suffix (padded to 12 digits), the word, the image path, tovakaId 1000 + n, the sort order
// and a time n seconds after a fixed start. Every tile is distinct, and calling it again for the
// same cell gives the same id as the stored row.
TileEntity gridTile(int column, int row) {
    const int n = row * kColumns + column;
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600 + n);
    return TileEntity{
        .id = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')),
        .boardId = kBoardId,
        .wordHebrew = QStringLiteral("מילה %1").arg(n),
        .wordCategory = WordCategory::noun,
        .imageSource = ImageSource::custom,
        .imagePath = QStringLiteral("media/images/%1.png").arg(n),
        .tovakaId = 1000 + n,
        .conceptId = QStringLiteral("concept-%1").arg(n),
        .backgroundColor = QStringLiteral("#FFEEDD"),
        .nikudText = QStringLiteral("מִלָּה"),
        .gridColumn = column,
        .gridRow = row,
        .sortOrder = n,
        .createdAt = at,
        .updatedAt = at,
    };
}

// A database file in a temporary folder holding one 16 × 8 board, and the tile store over it.
class BoardFixture : public benchmark::Fixture {
public:
    // Creates the application object only when none exists, since a process may hold only one. The
    // folder, database, dao and repository are made fresh for each run, in this order, because
    // each takes references to the ones before it.
    void SetUp(const benchmark::State&) override {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        dir_ = std::make_unique<QTemporaryDir>();
        const QString path = dir_->path();
        // The database gets its folder from a lambda that returns the temporary path, so each
        // run's file lives in that run's folder.
        db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        concepts_ = std::make_unique<ConceptCatalogLoader>(assets_);
        dao_ = std::make_unique<TileDao>(db_.get(), clock_);
        repo_ = std::make_unique<DriftTileRepository>(*dao_, *idMap_, *concepts_, clock_);
        // The board row and all 128 tiles are written in one transaction, awaited synchronously,
        // so the data is all there before anything is timed.
        QCoro::waitFor(db_->transaction<void>([](SqlConnection& c) {
            c.execute(
                "INSERT INTO boards (id, name, grid_columns, grid_rows, created_at, updated_at) "
                "VALUES (?, 'Bench', ?, ?, 1705314600, 1705314600)",
                {kBoardId, qint64(kColumns), qint64(kRows)});
            // Rows on the outside and columns on the inside, so tiles are inserted in order of n.
            for (int row = 0; row < kRows; ++row)
                for (int column = 0; column < kColumns; ++column)
                    TileDao::insertTile(c, TileEntityMapper::toCompanion(gridTile(column, row)));
        }));
    }

    // Resets in reverse order of building, so each object goes before the ones it refers to. The
    // folder is removed only after the database is closed, and the application object goes last.
    void TearDown(const benchmark::State&) override {
        repo_.reset();
        dao_.reset();
        concepts_.reset();
        idMap_.reset();
        db_.reset();
        dir_.reset();
        app_.reset();
    }

protected:
    // argc and argv are members because the application object keeps references to them, so they
    // must outlive app_.
    int argc_ = 1;
    char name_[16] = "bench";
    char* argv_[2] = {name_, nullptr};
    // Stays empty when an application object already existed at SetUp.
    std::unique_ptr<QCoreApplication> app_;
    SystemSqliteLibrary sqlite_;
    SystemClock clock_;
    NoAssets assets_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<ConceptCatalogLoader> concepts_;
    std::unique_ptr<TileDao> dao_;
    std::unique_ptr<DriftTileRepository> repo_;
};

// What opening a board reads: the board row by id, then its 128 tiles as entities.
BENCHMARK_DEFINE_F(BoardFixture, ReadBoardWith128Tiles)(benchmark::State& state) {
    // Each iteration does two reads one after the other, the board row through plain SQL and then
    // the tiles through the repository, and waits for both.
    for (auto _ : state) {
        auto board = QCoro::waitFor(db_->run<std::vector<Row>>([](SqlConnection& c) {
            return rowsOf(boardsTable(), c.query(boardsTable().selectAll() + " WHERE \"id\" = ?", {kBoardId}));
        }));
        TileList tiles = QCoro::waitFor(repo_->getTilesForBoard(kBoardId));
        // Anything other than 1 board row and 128 tiles marks the run as an error, so a partial
        // read is not reported as a time.
        if (board.size() != 1 || tiles.size() != size_t(kColumns * kRows)) state.SkipWithError("board not read whole");
        benchmark::DoNotOptimize(board);
        benchmark::DoNotOptimize(tiles);
    }
}
// Ten repetitions, with only their aggregates reported.
BENCHMARK_REGISTER_F(BoardFixture, ReadBoardWith128Tiles)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// From the start of a tile update until the watching subscription delivers the list that shows it.
BENCHMARK_DEFINE_F(BoardFixture, WatchedRoundTrip)(benchmark::State& state) {
    // expected and delivered are shared with the callback by reference, so it sees each
    // iteration's new word.
    QString expected;
    bool delivered = false;
    QEventLoop loop;
    // The callback ends the wait only when the list has more than five tiles and the one at index
    // 5 carries the expected word. Earlier lists, such as the first one or one from before the
    // write, do not end the wait.
    auto subscription = repo_->watchTilesForBoard(kBoardId).subscribe([&](const TileList& tiles) {
        if (tiles.size() > 5 && tiles[5]->wordHebrew == expected) {
            delivered = true;
            loop.quit();
        }
    });
    // The first list.
    QCoro::waitFor(repo_->getTilesForBoard(kBoardId));
    // Runs pending events once, so deliveries of the first list are handled before the first timed
    // iteration.
    QCoreApplication::processEvents();

    // A copy of the stored tile at column 5, row 0. Each update changes only its word.
    const TileEntity base = gridTile(5, 0);
    int n = 0;
    for (auto _ : state) {
        // A new word ending in the iteration number each time (1, 2, …), so a list still showing
        // the previous word cannot match.
        expected = QStringLiteral("שינוי %1").arg(++n);
        delivered = false;
        QElapsedTimer timer;
        timer.start();
        // The write task is kept but not awaited here; the timer stops at delivery, not at the end
        // of the write.
        QCoro::Task<void> write = repo_->updateTile(base.copyWith({.wordHebrew = expected}));
        // If the delivery already happened while updateTile ran, nothing would quit the loop, so
        // it is entered only when not yet delivered.
        if (!delivered) loop.exec();
        // Nanoseconds turned into seconds for manual time, e.g. 250000 ns gives 0.00025 s.
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // The board stamp that follows the tile write is not part of the round trip.
        QCoro::waitFor(std::move(write));
    }
}
// Manual time makes the reported figure the SetIterationTime values, which leave out the awaited
// end of the write.
BENCHMARK_REGISTER_F(BoardFixture, WatchedRoundTrip)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

// BENCHMARK_MAIN supplies main; the fixture makes the application object itself.
BENCHMARK_MAIN();
