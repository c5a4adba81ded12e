// One undo step on a 10,000-piece game with 20 trays: taking the snapshot
// (target: under 5 ms) and restoring it without cutting again (under 20 ms).
#include "core/Config.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include "BenchTrays.h"
#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t trayCount = 20;
constexpr int32_t columns = 125;
constexpr int32_t rows = 80; // 10,000 pieces

// A game in play whose pieces lie spread over the board and 20 trays.
std::unique_ptr<TJigsaw> makeGame()
{
    JigConfig.DeskWidth = 1600;
    JigConfig.DeskHeight = 1000;
    JigHeader = TJigHeader{};
    JigHeader.Cols = columns;
    JigHeader.Rows = rows;
    JigHeader.PieceCount = uint16_t(columns * rows);
    JigHeader.PicWidth = 3000;
    JigHeader.PicHeight = 2000;
    JigPlayRecord = TJigPlayRecord{};
    auto jigsaw = std::make_unique<TJigsaw>();
    jigsaw->TrayOptions.Exploding = false;
    jigsaw->InitBoard();
    const std::vector<TTrayRecord> records = benchTrayRecords(trayCount);
    for (const auto& piece : jigsaw->Pieces) {
        piece->Box = piece->Index % (trayCount + 1);
        piece->StoredX = piece->Index % columns * 24.0;
        piece->StoredY = piece->Index / columns * 25.0;
    }
    jigsaw->LoadTrays(records);
    return jigsaw;
}

} // namespace

static void BM_UndoSnapshot(benchmark::State& state)
{
    const std::unique_ptr<TJigsaw> jigsaw = makeGame();
    for (auto _ : state) {
        TUndoEvent event; // a fresh slot each time
        jigsaw->SaveUndo(event);
        benchmark::DoNotOptimize(event.Stream.data());
    }
    state.counters["pieces"] = double(jigsaw->Pieces.size());
    state.counters["trays"] = double(jigsaw->Trays.size() - 1);
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

// Once ten actions are recorded every snapshot reuses its slot's buffer.
static void BM_UndoSnapshotIntoUsedSlot(benchmark::State& state)
{
    const std::unique_ptr<TJigsaw> jigsaw = makeGame();
    TUndoEvent event;
    jigsaw->SaveUndo(event);
    for (auto _ : state) {
        jigsaw->SaveUndo(event);
        benchmark::DoNotOptimize(event.Stream.data());
    }
}
BENCHMARK(BM_UndoSnapshotIntoUsedSlot)->Unit(benchmark::kMillisecond);

static void BM_UndoRestore(benchmark::State& state)
{
    const std::unique_ptr<TJigsaw> jigsaw = makeGame();
    TUndoEvent event;
    jigsaw->SaveUndo(event);
    for (auto _ : state) {
        state.PauseTiming();
        // A rearranged board to restore from: the trays gone, every piece moved.
        jigsaw->TraysMenuCommand(6, {});
        for (const auto& piece : jigsaw->Pieces)
            piece->StoredX += 3;
        state.ResumeTiming();
        jigsaw->LoadUndo(event);
        benchmark::DoNotOptimize(jigsaw->Board()->Pieces.data());
    }
    state.counters["pieces"] = double(jigsaw->Pieces.size());
    state.counters["trays"] = double(jigsaw->Trays.size() - 1);
}
BENCHMARK(BM_UndoRestore)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
