// The auto-solve on big boards: finding the next piece to solve (one walk of
// the board's list, then one chunk: it should grow linearly with the pieces
// on the board) and whole auto-solves at full speed, reported per step.
#include "core/Config.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include "QtBenchMain.h"
#include "SquareBoard.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t cell = 40;

// A clock that jumps: the animations never wait.
class InstantPace : public TAnimationPace {
public:
    uint64_t now = 0;
    uint64_t Ticks() override { return now; }
    void Pause() override { ++now; }
    bool LeftButtonDown() override { return false; }
};

// A board of square pieces, side x side, none joined.
std::unique_ptr<TJigsaw> board(int32_t side)
{
    auto jigsaw = squarePieceBoard(side, side, cell, false);
    // Auto-solve centres the solved picture on the board.
    JigHeader.BoardWidth = uint16_t(side * cell);
    JigHeader.BoardHeight = uint16_t(side * cell);
    return jigsaw;
}

// The upper half of the board joined into one chunk, the rest single pieces.
void joinUpperHalf(TJigsaw& jigsaw, int32_t side)
{
    for (const auto& p : jigsaw.Pieces)
        if (p->Index < side * side / 2) {
            p->ChunkId = 1;
            p->Joined = true;
        }
    jigsaw.ListBoardPieces();
}

void BM_FindNextPiece(benchmark::State& state)
{
    const auto side = int32_t(state.range(0));
    auto jigsaw = board(side);
    joinUpperHalf(*jigsaw, side);
    for (auto _ : state)
        benchmark::DoNotOptimize(jigsaw->PieceToSolve(false));
    state.SetComplexityN(int64_t(side) * side);
}
BENCHMARK(BM_FindNextPiece)
    ->Arg(32)
    ->Arg(64)
    ->Arg(100)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// A whole auto-solve of a fresh board at full speed; the time per step is
// the time per piece.
void BM_AutoSolveStep(benchmark::State& state)
{
    const auto side = int32_t(state.range(0));
    InstantPace pace;
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto jigsaw = board(side);
        jigsaw->Pace = &pace;
        state.ResumeTiming();
        jigsaw->AutoSolve(10);
        state.PauseTiming();
        steps += JigHeader.PieceCount;
        if (JigHeader.SolvedCount < JigHeader.PieceCount)
            state.SkipWithError("the auto-solve did not finish");
        jigsaw.reset();
        state.ResumeTiming();
    }
    state.counters["per step"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutoSolveStep)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
