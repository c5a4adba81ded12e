// Opening a saved game with many trays: making 50 trays from their records
// and placing each of 10,000 pieces in its box from its stored position,
// beyond reading the file (target: under 20 ms).
#include "core/Config.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include "BenchTrays.h"
#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t trayCount = 50;
constexpr int32_t columns = 125;
constexpr int32_t rows = 80; // 10,000 pieces
constexpr int32_t deskWidthPx = 1600;
constexpr int32_t deskHeightPx = 1000;

} // namespace

static void BM_LoadTrays(benchmark::State& state)
{
    JigConfig.DeskWidth = deskWidthPx;
    JigConfig.DeskHeight = deskHeightPx;
    JigHeader = TJigHeader{};
    JigHeader.Cols = columns;
    JigHeader.Rows = rows;
    JigHeader.PieceCount = uint16_t(columns * rows);
    JigHeader.PicWidth = 3000;
    JigHeader.PicHeight = 2000;
    auto jigsaw = std::make_unique<TJigsaw>();
    const std::vector<TTrayRecord> records = benchTrayRecords(trayCount);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh board each time: every piece on it, naming its box.
        jigsaw->Clear();
        jigsaw->InitBoard();
        for (const auto& piece : jigsaw->Pieces) {
            piece->Box = piece->Index % (trayCount + 1);
            piece->StoredX = piece->Index % columns * 24.0;
            piece->StoredY = piece->Index / columns * 25.0;
        }
        state.ResumeTiming();
        jigsaw->LoadTrays(records);
        benchmark::DoNotOptimize(jigsaw->Board()->Pieces.data());
    }
    state.counters["pieces"] = double(jigsaw->Pieces.size());
    state.counters["trays"] = double(jigsaw->Trays.size() - 1);
}
BENCHMARK(BM_LoadTrays)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
