#include "core/Util.h"
#include "engine/CustPiece.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/PieceShape.h"

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

// The cut of a 1000-piece jigsaw on a 3000 x 2000 board: the draw-mode cut
// (cut map, repair pass) made for create mode's preview and for saving, and
// the record-mode cut at four times the scale made whenever a jigsaw is
// opened. Target for the draw-mode cut: under 15 ms on one core.
namespace {

constexpr int32_t boardWidthPx = 3000;
constexpr int32_t boardHeightPx = 2000;
constexpr int32_t wantedPieces = 1000;
constexpr uint32_t benchSeed = 0x5EED1234;
constexpr uint16_t benchIrregularity = 6;

void setUpHeader(uint32_t style)
{
    Templates.ClearList();
    JigHeader = TJigHeader{};
    JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, wantedPieces, boardWidthPx, boardHeightPx);
    JigHeader.Seed = benchSeed;
    JigHeader.Irregularity = benchIrregularity;
    JigHeader.Style = style;
}

} // namespace

static void BM_CutDrawMode(benchmark::State& state)
{
    setUpHeader(static_cast<uint32_t>(state.range(0)));
    TJigsaw jigsaw;
    for (auto _ : state) {
        RandSeed = JigHeader.Seed;
        jigsaw.Cut();
        benchmark::DoNotOptimize(jigsaw.CutMap.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * JigHeader.PieceCount);
}
BENCHMARK(BM_CutDrawMode)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

static void BM_CutRecordModeFourTimesScale(benchmark::State& state)
{
    setUpHeader(static_cast<uint32_t>(state.range(0)));
    TJigsaw jigsaw;
    jigsaw.CreatePieceList();
    JigHeader.BoardWidth = static_cast<uint16_t>(JigHeader.BoardWidth * ShapeScale);
    JigHeader.BoardHeight = static_cast<uint16_t>(JigHeader.BoardHeight * ShapeScale);
    jigsaw.ResetCorners();
    for (auto _ : state) {
        RandSeed = JigHeader.Seed;
        jigsaw.CutCurrent(true);
        benchmark::DoNotOptimize(jigsaw.Corners.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * JigHeader.PieceCount);
}
BENCHMARK(BM_CutRecordModeFourTimesScale)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
