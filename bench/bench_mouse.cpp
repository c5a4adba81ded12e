// The mouse on a big board: a drop that snaps and joins among 10,000 pieces
// (target under 0.1 ms), finding the piece under a press among 10,000
// (under 0.05 ms) and one drag frame at 1920 x 1080 carrying a 100-piece
// chunk (under 2 ms), and a frame of the ghost picture dragged with its pieces.
#include "core/Config.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include "QtBenchMain.h"
#include "SquareBoard.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t columns = 100;
constexpr int32_t rows = 100; // 10,000 pieces
constexpr int32_t cell = 40;
constexpr int32_t deskW = squareBoardDeskW;
constexpr int32_t deskH = squareBoardDeskH;

// 10,000 square pieces over the desk, with drop shadows.
std::unique_ptr<TJigsaw> bigBoard()
{
    return squarePieceBoard(columns, rows, cell, true);
}

// Piece `right` lies 3, 2 pixels off its place beside `left`, which is joined to the piece below it.
void setUpJoin(TJigsaw& jigsaw, TFormPiece& left, TFormPiece& right, TFormPiece& below)
{
    for (TFormPiece* p : {&left, &right, &below}) {
        p->Joined = false;
        p->JoinedSides = 0;
        p->ChunkId = uint32_t(p->Index + 1);
    }
    JigHeader.SolvedCount = 0;
    left.X = 900;
    left.Y = 500;
    TRect dirty{};
    jigsaw.JoinPieces(below, left, dirty);
    const TPoint beside = right.PositionNextTo(left);
    right.X = beside.X + 3;
    right.Y = beside.Y + 2;
}

} // namespace

// The decision and the joins of one dropped piece: only its four neighbours are looked at.
static void BM_DropSnapAndJoin(benchmark::State& state)
{
    auto jigsaw = bigBoard();
    TFormPiece& left = *jigsaw->Pieces[5050];
    TFormPiece& right = *jigsaw->Pieces[5051];
    TFormPiece& below = *jigsaw->Pieces[5150];
    TFormPiece* dropped[] = {&right};
    for (auto _ : state) {
        state.PauseTiming();
        setUpJoin(*jigsaw, left, right, below);
        state.ResumeTiming();
        TRect dirty = right.BoardRect();
        jigsaw->DropAndJoin(dropped, dirty);
        benchmark::DoNotOptimize(dirty);
    }
    if (right.ChunkId != left.ChunkId)
        state.SkipWithError("the piece did not join");
}
BENCHMARK(BM_DropSnapAndJoin)->Unit(benchmark::kMicrosecond);

// The whole drop of a picked-up piece onto the board: joining, keeping the
// board's drawing order, marking pieces home and repainting.
static void BM_DropIntoBoard(benchmark::State& state)
{
    auto jigsaw = bigBoard();
    TFormPiece& left = *jigsaw->Pieces[5050];
    TFormPiece& right = *jigsaw->Pieces[5051];
    TFormPiece& below = *jigsaw->Pieces[5150];
    for (auto _ : state) {
        state.PauseTiming();
        setUpJoin(*jigsaw, left, right, below);
        right.X += 40;
        jigsaw->PickUpChunk(&right);
        jigsaw->DragRect = OffsetRect(jigsaw->DragRect, -40, 0);
        jigsaw->LastPoint = {right.X, right.Y};
        state.ResumeTiming();
        jigsaw->DropIntoBox(jigsaw->Board(), true);
    }
    if (right.ChunkId != left.ChunkId)
        state.SkipWithError("the piece did not join");
}
BENCHMARK(BM_DropIntoBoard)->Unit(benchmark::kMicrosecond);

// A press on the piece lowest in the drawing order: every piece above it is passed over.
static void BM_PressHitTest(benchmark::State& state)
{
    auto jigsaw = bigBoard();
    TBox* board = jigsaw->Board();
    TFormPiece& bottom = *board->Pieces.front();
    bottom.X = deskW - cell;
    bottom.Y = deskH - cell;
    const int32_t x = bottom.X + cell / 2;
    const int32_t y = bottom.Y + cell / 2;
    for (auto _ : state) {
        TBox* box = jigsaw->TrayAt(x, y);
        TFormPiece* opaque = nullptr;
        TFormPiece* any = nullptr;
        box->PiecesAt(x, y, opaque, any);
        benchmark::DoNotOptimize(opaque);
    }
}
BENCHMARK(BM_PressHitTest)->Unit(benchmark::kMicrosecond);

// One pointer move while a 10 x 10 chunk is dragged over a 1920 x 1080 board.
static void BM_DragFrameCarrying100(benchmark::State& state)
{
    auto jigsaw = bigBoard();
    TPieceList chunk;
    for (int32_t r = 0; r < 10; ++r)
        for (int32_t c = 0; c < 10; ++c) {
            TFormPiece& p = *jigsaw->Pieces[size_t(r * columns + c)];
            p.X = 200 + c * cell;
            p.Y = 200 + r * cell;
            p.ChunkId = 1;
            p.Joined = true;
        }
    jigsaw->ListBoardPieces();
    jigsaw->SetBoardSize(deskW, deskH);
    jigsaw->PickUpChunk(jigsaw->Pieces[0].get());
    jigsaw->DragState = dsDragPieces;
    jigsaw->TrackMouse(300, 300);
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 7) % 600;
        jigsaw->MouseMove(300 + step, 300 + step / 2, 0);
    }
    state.counters["set"] = double(jigsaw->DragList.size());
}
BENCHMARK(BM_DragFrameCarrying100)->Unit(benchmark::kMillisecond);

// One pointer move while the ghost picture (1200 x 800, 400 pieces lying home
// on it) is dragged over a 1920 x 1080 board.
static void BM_GhostDragFrame(benchmark::State& state)
{
    auto jigsaw = bigBoard();
    JigConfig.GhostPicture = true;
    jigsaw->Picture = QImage(1200, 800, QImage::Format_ARGB32);
    jigsaw->Picture.fill(0xFF6688AAu);
    JigHeader.GhostX = 0.5f;
    JigHeader.GhostY = 0.5f;
    jigsaw->SetBoardSize(deskW, deskH);
    const TRect ghost = jigsaw->Mural->PictureRect();
    for (int32_t k = 0; k < 400; ++k) {
        TFormPiece& p = *jigsaw->Pieces[size_t(k)];
        p.X = ghost.Left + (k % 20) * cell;
        p.Y = ghost.Top + (k / 20) * cell;
        p.AtHome = true;
    }
    jigsaw->ListBoardPieces();
    jigsaw->SetBoardSize(deskW, deskH);
    jigsaw->BeginGhostMove();
    jigsaw->TrackMouse(ghost.Left + 10, ghost.Top + 10);
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 7) % 300;
        jigsaw->MouseMove(ghost.Left + 10 + step, ghost.Top + 10 + step / 2, 0);
    }
    state.counters["home"] = double(jigsaw->DragList.size());
}
BENCHMARK(BM_GhostDragFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
