// Organizing a full 16 x 8 board: 128 tiles of mixed categories, scattered, with and without core columns.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "domain/services/board_organizer_service.h"

using namespace tovaka;

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 8;

constexpr std::array<WordCategory, 9> kCategories{
    WordCategory::noun,   WordCategory::verb,    WordCategory::adjective,
    WordCategory::person, WordCategory::emotion, WordCategory::functionWord,
    WordCategory::red,    WordCategory::teal,    WordCategory::folder,
};

BoardEntity fullBoard(int coreColumns) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
    BoardEntity board{.id = "bench-board", .name = "Bench", .createdAt = at, .updatedAt = at};
    board.gridColumns = kColumns;
    board.gridRows = kRows;
    board.corePackColumns = coreColumns;
    return board;
}

// One tile per cell, categories interleaved and cells shuffled so the organizer has to move nearly every tile.
std::vector<TileEntity> fullTiles(bool withCore) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
    std::vector<TileEntity> tiles;
    const int cells = kColumns * kRows;
    for (int i = 0; i < cells; ++i) {
        const int cell = (i * 37) % cells;  // 37 is prime to 128: a permutation of the cells
        TileEntity t{.id = QStringLiteral("tile-%1").arg(i),
                     .boardId = "bench-board",
                     .wordHebrew = QStringLiteral("word %1").arg(i),
                     .wordCategory = kCategories[static_cast<std::size_t>((i * 7) % int(kCategories.size()))],
                     .createdAt = at,
                     .updatedAt = at};
        t.gridColumn = cell % kColumns;
        t.gridRow = cell / kColumns;
        t.isCorePack = withCore && i % 8 == 0;  // 16 core tiles for two core columns
        tiles.push_back(t);
    }
    return tiles;
}

void runOrganize(benchmark::State& state, int coreColumns) {
    const BoardEntity board = fullBoard(coreColumns);
    const std::vector<TileEntity> tiles = fullTiles(coreColumns > 0);
    OrganizeStatus status = OrganizeStatus::failed;
    for (auto _ : state) {
        OrganizeResult result = BoardOrganizerService::organize(board, tiles);
        status = result.status;
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(status == OrganizeStatus::organized ? "organized"
                   : status == OrganizeStatus::failed  ? "failed"
                                                       : "alreadyOrganized");
}

void BM_OrganizeFullBoard(benchmark::State& state) { runOrganize(state, 0); }
void BM_OrganizeFullBoardWithCoreColumns(benchmark::State& state) { runOrganize(state, 2); }

}  // namespace

BENCHMARK(BM_OrganizeFullBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrganizeFullBoardWithCoreColumns)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
