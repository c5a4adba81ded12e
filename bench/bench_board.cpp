// Drawing the board: a full redraw of a 1920 x 1080 board with the loose
// pieces of a 3000 x 2000 jigsaw (Foil outline), the redraw of a 200 x 200
// rectangle, and one drag frame of a 20- or 100-piece chunk. One core. Each
// reports a memcpy of the same bytes measured in the same run ("memcpy_us")
// and its own time as a multiple of it ("x_memcpy").
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QImage>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t pictureWidthPx = 3000;
constexpr int32_t pictureHeightPx = 2000;
constexpr int32_t boardWidthPx = 1920;
constexpr int32_t boardHeightPx = 1080;
constexpr int32_t redrawSidePx = 200;
// The chunk dragged: 5 x 4 pieces.
constexpr int32_t chunkCols = 5;
constexpr int32_t chunkRows = 4;

// One board object with a jigsaw of the wanted piece count, scattered over
// the board and drawn once; made again when another count is asked for.
struct TBenchBoard {
    std::unique_ptr<TJigsaw> Jigsaw;
    int32_t Wanted = 0;

    void Make(int32_t wanted)
    {
        if (Jigsaw && wanted == Wanted)
            return;
        Jigsaw.reset();
        Wanted = wanted;
        JigConfig.OutlineMode = TJigConfig::OutlineFoil;
        JigConfig.AntiAlias = true;
        JigConfig.Shadows = true;
        JigConfig.GhostPicture = true;
        JigConfig.GhostLevel = 5;
        JigConfig.BackColor = 0xAA9877;
        JigHeader = TJigHeader{};
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, wanted, pictureWidthPx, pictureHeightPx);
        JigHeader.Seed = 20240601;
        JigHeader.Irregularity = 6;
        JigHeader.Style = 1;
        JigHeader.GhostX = ghostCentreFraction;
        JigHeader.GhostY = ghostCentreFraction;
        Jigsaw = std::make_unique<TJigsaw>();
        Jigsaw->ShapeThreads = 0;
        Jigsaw->Picture = QImage(pictureWidthPx, pictureHeightPx, QImage::Format_ARGB32);
        for (int32_t y = 0; y < pictureHeightPx; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(Jigsaw->Picture.scanLine(y));
            for (int32_t x = 0; x < pictureWidthPx; ++x)
                row[x] = 0xFF000000u | uint32_t(x * 2654435761u ^ y * 40503u) >> 8;
        }
        Jigsaw->CreatePieceList();
        RandSeed = JigHeader.Seed;
        Jigsaw->MakePieces();
        Jigsaw->DrawSheet(Jigsaw->MaskSheetData);
        RandSeed = 99;
        JigHeader.NextChunkId = 1;
        Jigsaw->InitBoard();
        Jigsaw->ScatterPieces(Jigsaw->AllPieces(), Rect(0, 0, boardWidthPx, boardHeightPx));
        Jigsaw->SetMode(jmPlay);
        Jigsaw->SetBoardSize(boardWidthPx, boardHeightPx);
        // Every piece lies loose on the board box, or the redraws draw nothing.
        if (!Jigsaw->Board() || Jigsaw->Board()->Pieces.size() != Jigsaw->Pieces.size() ||
            Jigsaw->Pieces.empty())
            std::abort();
    }
};

TBenchBoard& board(int32_t wanted)
{
    static TBenchBoard instance;
    instance.Make(wanted);
    return instance;
}

using benchClock = std::chrono::steady_clock;

double microsSince(benchClock::time_point start)
{
    return std::chrono::duration<double, std::micro>(benchClock::now() - start).count();
}

// The median time of a memcpy of `bytes` between two buffers, in microseconds.
double memcpyMicros(size_t bytes)
{
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes, 0);
    constexpr int32_t rounds = 41;
    const int32_t copiesPerRound =
        int32_t(std::clamp<size_t>((size_t(64) << 20) / std::max<size_t>(bytes, 1), 1, 200));
    std::vector<double> times;
    for (int32_t r = 0; r < rounds; ++r) {
        const auto start = benchClock::now();
        for (int32_t k = 0; k < copiesPerRound; ++k) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        }
        times.push_back(microsSince(start) / copiesPerRound);
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[size_t(rounds / 2)];
}

// The mean time of copying the image's rows into a board-sized raster at the
// places of the first `frames` drag frames from base, in microseconds.
double rowsCopyMicros(const TMyBitmap& image, TPoint base, int32_t frames)
{
    std::vector<uint32_t> raster(size_t(boardWidthPx) * boardHeightPx, 0);
    const int32_t w = std::min(image.Width, boardWidthPx);
    const auto start = benchClock::now();
    for (int32_t k = 0; k < frames; ++k) {
        const int32_t x = std::clamp(base.X + (k * 7) % 400, 0, boardWidthPx - w);
        const int32_t y = base.Y + (k * 5) % 300;
        for (int32_t r = 0; r < image.Height && y + r < boardHeightPx; ++r)
            std::memcpy(raster.data() + size_t(y + r) * boardWidthPx + size_t(x), image.ScanLine(r),
                        size_t(w) * 4);
        benchmark::ClobberMemory();
    }
    return microsSince(start) / std::max(frames, 1);
}

// Where BM_RedrawRect200 redraws its k-th rectangle.
TPoint redrawPlace(int32_t k)
{
    return {(k * 397) % (boardWidthPx - redrawSidePx), (k * 211) % (boardHeightPx - redrawSidePx)};
}

// The mean time of copying the redraw's rectangle row by row from one
// board-sized raster into another at the places of the first `count`
// redraws, in microseconds: the rectangle's bytes as they lie on a board.
double rectRowsCopyMicros(int32_t count)
{
    const std::vector<uint32_t> from(size_t(boardWidthPx) * boardHeightPx, 1);
    std::vector<uint32_t> to(size_t(boardWidthPx) * boardHeightPx, 0);
    const auto start = benchClock::now();
    for (int32_t k = 0; k < count; ++k) {
        const TPoint at = redrawPlace(k);
        for (int32_t r = 0; r < redrawSidePx; ++r) {
            const size_t offset = size_t(at.Y + r) * boardWidthPx + size_t(at.X);
            std::memcpy(to.data() + offset, from.data() + offset, size_t(redrawSidePx) * 4);
        }
        benchmark::ClobberMemory();
    }
    return microsSince(start) / std::max(count, 1);
}

// Puts the memcpy of `bytes` beside the loop's mean time per iteration.
void reportBesideMemcpy(benchmark::State& state, double loopMicros, size_t bytes)
{
    const double copy = memcpyMicros(bytes);
    state.counters["memcpy_us"] = copy;
    state.counters["x_memcpy"] = loopMicros / double(std::max<int64_t>(state.iterations(), 1)) / copy;
}

} // namespace

// Everything on the board drawn again: background, ghost picture and every
// piece; in bands of rows as the game draws it, or in one pass when the
// second argument is 0.
static void BM_FullRedraw(benchmark::State& state)
{
    TJigsaw& jigsaw = *board(int32_t(state.range(0))).Jigsaw;
    const TRect whole = BoardBitmap->GetClientRect();
    const size_t bandBytes = jigsaw.RedrawBandBytes;
    if (state.range(1) == 0)
        jigsaw.RedrawBandBytes = 0;
    state.counters["band_rows"] = jigsaw.RedrawBandRows(whole);
    const auto start = benchClock::now();
    for (auto _ : state) {
        jigsaw.RedrawRect(whole);
        benchmark::DoNotOptimize(BoardBitmap->Data());
    }
    const double loop = microsSince(start);
    jigsaw.RedrawBandBytes = bandBytes;
    reportBesideMemcpy(state, loop, size_t(whole.width()) * size_t(whole.height()) * 4);
    state.counters["pieces"] = double(jigsaw.Pieces.size());
    double area = 0;
    double shade = 0;
    double cover = 0;
    for (const auto& p : jigsaw.Pieces) {
        area += double(p->Width) * p->Height;
        shade += double(p->ShadeSprite.size());
        cover += double(p->CoverSprite.size());
    }
    state.counters["rect_px"] = area;
    state.counters["shade_bytes"] = shade;
    state.counters["cover_bytes"] = cover;
    // What the pieces' drawing keeps, made by the redraws: the drawing
    // blocks (shaded picture, edge coverage and outer shading row by row)
    // and the solid rows.
    double drawing = 0;
    double solid = 0;
    for (const auto& p : jigsaw.Pieces) {
        drawing += p->Drawing ? double(p->Drawing->MemoryBytes()) : 0.0;
        solid += double(p->SolidRows.capacity() * sizeof(TRowSpan));
    }
    const double count = double(std::max<size_t>(jigsaw.Pieces.size(), 1));
    state.counters["drawing_bytes_per_piece"] = drawing / count;
    state.counters["solid_bytes_per_piece"] = solid / count;
}
BENCHMARK(BM_FullRedraw)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

// The first full redraw after the pieces' drawing was forgotten, as after
// opening, a new cut or turning every piece: each piece's shaded picture and
// solid rows are made again as it is drawn.
static void BM_FirstFullRedraw(benchmark::State& state)
{
    TJigsaw& jigsaw = *board(int32_t(state.range(0))).Jigsaw;
    const TRect whole = BoardBitmap->GetClientRect();
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& p : jigsaw.Pieces)
            p->ForgetDrawing();
        state.ResumeTiming();
        jigsaw.RedrawRect(whole);
        benchmark::DoNotOptimize(BoardBitmap->Data());
    }
    state.counters["pieces"] = double(jigsaw.Pieces.size());
}
BENCHMARK(BM_FirstFullRedraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A 200 x 200 rectangle at places spread over the board, one per iteration.
static void BM_RedrawRect200(benchmark::State& state)
{
    TJigsaw& jigsaw = *board(int32_t(state.range(0))).Jigsaw;
    int32_t k = 0;
    const auto start = benchClock::now();
    for (auto _ : state) {
        const TPoint at = redrawPlace(k++);
        jigsaw.RedrawRect(Bounds(at.X, at.Y, redrawSidePx, redrawSidePx));
        benchmark::DoNotOptimize(BoardBitmap->Data());
    }
    const double loop = microsSince(start);
    reportBesideMemcpy(state, loop, size_t(redrawSidePx) * redrawSidePx * 4);
    // The same bytes copied as they lie on a board, a row at a time.
    state.counters["rows_copy_us"] = rectRowsCopyMicros(k);
    state.counters["x_rows_copy"] =
        loop / double(std::max<int64_t>(state.iterations(), 1)) / state.counters["rows_copy_us"];
    state.counters["pieces"] = double(jigsaw.Pieces.size());
    // How many pieces a rectangle meets on average: what the cost follows.
    double touching = 0;
    constexpr int32_t samples = 64;
    for (int32_t i = 0; i < samples; ++i) {
        const TPoint at = redrawPlace(i);
        const TRect r = Bounds(at.X, at.Y, redrawSidePx, redrawSidePx);
        for (const TFormPiece* p : jigsaw.Board()->Pieces)
            touching += IntersectRect(p->BoardRect(), r).isEmpty() ? 0 : 1;
    }
    state.counters["touching"] = touching / samples;
    // What the board's piece index holds, per piece.
    state.counters["index_bytes_per_piece"] =
        double(jigsaw.Board()->PieceIndex.MemoryBytes()) / double(std::max<size_t>(jigsaw.Pieces.size(), 1));
}
// 1000 and 10000 asked for give 988 and 10375 pieces.
BENCHMARK(BM_RedrawRect200)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same 200 x 200 rectangle again and again: the drawing's cost with its
// data in the caches, beside the spread rectangles above whose data mostly is not.
static void BM_RedrawRect200Same(benchmark::State& state)
{
    TJigsaw& jigsaw = *board(int32_t(state.range(0))).Jigsaw;
    const TRect r = Bounds(boardWidthPx / 2, boardHeightPx / 2, redrawSidePx, redrawSidePx);
    const auto start = benchClock::now();
    for (auto _ : state) {
        jigsaw.RedrawRect(r);
        benchmark::DoNotOptimize(BoardBitmap->Data());
    }
    reportBesideMemcpy(state, microsSince(start), size_t(redrawSidePx) * redrawSidePx * 4);
    state.counters["pieces"] = double(jigsaw.Pieces.size());
}
BENCHMARK(BM_RedrawRect200Same)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame of dragging a chunk of columns x rows pieces, as the pointer
// moves: the last frame's rectangle put back, the image drawn at its new
// place with its shadow and smoothed outer edge, the rectangles merged and
// invalidated. Arguments: pieces asked for, chunk columns, chunk rows.
// Beside the memcpy of the image's bytes it reports the plain copy of the
// image's rows into a board at the frames' places ("rows_copy_us"), which
// any frame has to do at least.
static void BM_DragFrame(benchmark::State& state)
{
    TJigsaw& jigsaw = *board(int32_t(state.range(0))).Jigsaw;
    const auto chunkColumns = int32_t(state.range(1));
    const auto chunkRowCount = int32_t(state.range(2));
    const int32_t cols = JigHeader.Cols;
    // A block of the grid, assembled as a chunk at (600, 300).
    jigsaw.DragList.clear();
    const TFormPiece& origin = *jigsaw.Pieces[0];
    TRect chunk{};
    for (int32_t j = 0; j < chunkRowCount; ++j)
        for (int32_t i = 0; i < chunkColumns; ++i) {
            TFormPiece& p = *jigsaw.Pieces[size_t(j * cols + i)];
            p.SetPosition(600 + p.SourceX - origin.SourceX, 300 + p.SourceY - origin.SourceY,
                          BoardBitmap->GetClientRect());
            jigsaw.DragList.push_back(&p);
            chunk = UnionRect(chunk, p.BoardRect());
        }
    jigsaw.ListBoardPieces();
    jigsaw.RedrawRect(BoardBitmap->GetClientRect());
    jigsaw.SyncBackBuffer();
    jigsaw.DragRect = chunk;
    // The lift a piece drag uses.
    constexpr int32_t pieceDragLift = 6;
    jigsaw.BuildDragImage(pieceDragLift);
    const TPoint base = jigsaw.DragOrigin();
    int32_t k = 0;
    const auto start = benchClock::now();
    for (auto _ : state) {
        // Small steps, as a pointer moves, wrapping now and then.
        const int32_t dx = (k * 7) % 400;
        const int32_t dy = (k * 5) % 300;
        ++k;
        jigsaw.RedrawDrag(base.X + dx, base.Y + dy);
    }
    const double loop = microsSince(start);
    // What the image's one-pass frame keeps beside the image.
    state.counters["frame_bytes"] = double(jigsaw.DragFrame.MemoryBytes());
    // The least a frame can do: the image's rows copied into a board-sized
    // raster at the same places, a row at a time.
    state.counters["rows_copy_us"] = rowsCopyMicros(*jigsaw.DragImage, base, k);
    state.counters["x_rows_copy"] =
        loop / double(std::max<int64_t>(state.iterations(), 1)) / state.counters["rows_copy_us"];
    jigsaw.Dirty->Erase();
    TPieces::HidePieces(jigsaw.DragList, false);
    jigsaw.DragList.clear();
    const size_t imagePixels = size_t(jigsaw.DragImage->Width) * size_t(jigsaw.DragImage->Height);
    state.counters["image_px"] = double(imagePixels);
    state.counters["pieces"] = double(jigsaw.Pieces.size());
    reportBesideMemcpy(state, loop, imagePixels * 4);
}
BENCHMARK(BM_DragFrame)->Args({1000, 5, 4})->Args({10000, 10, 10})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
