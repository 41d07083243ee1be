// Planning a drop on a full 16 x 8 board, as the edit grid does at every change of the drop target while a tile
// or a group is dragged.

#include <benchmark/benchmark.h>

#include <QSet>
#include <vector>

#include "domain/services/edit_grid_plans.h"
#include "domain/services/grid_placement.h"

using namespace tovaka;

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 8;

TileEntity tileAt(const QString& id, int column, int row, int columnSpan = 1, int rowSpan = 1) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
    TileEntity t{.id = id,
                 .boardId = "bench",
                 .wordHebrew = id,
                 .wordCategory = WordCategory::noun,
                 .createdAt = at,
                 .updatedAt = at};
    t.gridColumn = column;
    t.gridRow = row;
    t.gridColumnSpan = columnSpan;
    t.gridRowSpan = rowSpan;
    return t;
}

// One 1 x 1 tile in every cell.
std::vector<TileEntity> fullBoard() {
    std::vector<TileEntity> tiles;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) tiles.push_back(tileAt(QStringLiteral("t%1_%2").arg(c).arg(r), c, r));
    return tiles;
}

// A 3 x 3 group from the top-left corner to the bottom-right one: nine tiles displaced.
void BM_GroupMoveFullBoard(benchmark::State& state) {
    const std::vector<TileEntity> tiles = fullBoard();
    QSet<QString> group;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) group.insert(QStringLiteral("t%1_%2").arg(c).arg(r));
    for (auto _ : state) {
        auto plan = GridPlacement::computeGroupMovePlan(tiles, kColumns, kRows, group, "t0_0", 13, 5);
        benchmark::DoNotOptimize(plan);
        if (!plan || plan->size() != 18) state.SkipWithError("unexpected plan");
    }
}
BENCHMARK(BM_GroupMoveFullBoard)->Unit(benchmark::kMicrosecond);

// One tile swapped with the far corner.
void BM_SingleDropFullBoard(benchmark::State& state) {
    const std::vector<TileEntity> tiles = fullBoard();
    const TileEntity& grabbed = tiles.front();
    for (auto _ : state) {
        auto plan = edit_grid_plans::dropPlan(tiles, kColumns, kRows, {grabbed.id}, grabbed, {15, 7});
        benchmark::DoNotOptimize(plan);
        if (!plan || plan->size() != 2) state.SkipWithError("unexpected plan");
    }
}
BENCHMARK(BM_SingleDropFullBoard)->Unit(benchmark::kMicrosecond);

// The worst case: a move whose displaced tiles cannot all fit, so the search runs to its bound before refusing.
// Nine tall tiles pushed out of the top rows with room for eight, the rest of the board full.
void BM_RefusedMoveSearchBound(benchmark::State& state) {
    std::vector<TileEntity> tiles;
    for (int c = 0; c < 9; ++c) tiles.push_back(tileAt(QStringLiteral("d%1").arg(c), c, 0, 1, 2));
    tiles.push_back(tileAt("S", 0, 2, 9, 1));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const bool free = (r <= 2 && c < 9) || (r >= 6 && c < 8);
            if (!free) tiles.push_back(tileAt(QStringLiteral("f%1_%2").arg(c).arg(r), c, r));
        }
    }
    for (auto _ : state) {
        auto plan = GridPlacement::computeGroupMovePlan(tiles, kColumns, kRows, {"S"}, "S", 0, 1);
        benchmark::DoNotOptimize(plan);
        if (plan) state.SkipWithError("the move should be refused");
    }
}
BENCHMARK(BM_RefusedMoveSearchBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
