/*
 * Times turning one filled-in tile into JSON and parsing that JSON back into a tile. Each
 * benchmark builds its input once, outside the timed loop, so only the conversion is measured.
 */
#include <benchmark/benchmark.h>

#include "domain/entities/tile_entity.h"

using namespace tovaka;

namespace {

TileEntity sampleTile() {
    // A fixed time with a sub-second part, used for both creation and update.
    const Timestamp at = Timestamp::fromMicrosecondsSinceEpoch(Q_INT64_C(1705312245123456));
    return TileEntity{
        .id = QStringLiteral("0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a"),
        .boardId = QStringLiteral("9b2f6a1e-3c4d-4e5f-8a9b-0c1d2e3f4a5b"),
        .wordHebrew = QStringLiteral("לשתות"),
        .wordCategory = WordCategory::verb,
        .imagePath = QStringLiteral("assets/images/drink.png"),
        .tovakaId = 1234,
        .conceptId = QStringLiteral("drink"),
        .arasaacId = 6061,
        .backgroundColor = QStringLiteral("#FFEEDD"),
        .tileShape = TileShape::circle,
        .tileAction = TileAction::navigate,
        .navigationBoardId = QStringLiteral("board-8"),
        .textScale = 1.2,
        .gridColumn = 3,
        .gridRow = 2,
        .sortOrder = 11,
        .createdAt = at,
        .updatedAt = at,
    };
}

void BM_TileToJson(benchmark::State& state) {
    const TileEntity tile = sampleTile();
    // DoNotOptimize keeps the result, so the conversion is not dropped.
    for (auto _ : state) benchmark::DoNotOptimize(tile.toJson());
}
BENCHMARK(BM_TileToJson);

void BM_TileFromJson(benchmark::State& state) {
    // The input comes from toJson, so fromJson parses exactly what toJson writes.
    const nlohmann::ordered_json json = sampleTile().toJson();
    for (auto _ : state) benchmark::DoNotOptimize(TileEntity::fromJson(json));
}
BENCHMARK(BM_TileFromJson);

}  // namespace

// BENCHMARK_MAIN supplies main.
BENCHMARK_MAIN();
