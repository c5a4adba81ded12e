// Opening a jigsaw: the piece shapes (record-mode cut at four times the board
// scale, outlines, fill, bevel, reduction, mask sheet) and the piece sheet
// (every piece's picture into its cell, alpha, wood sides) of a 1000-piece
// jigsaw on a 3000 x 2000 board, on one thread and on all cores.
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QImage>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t boardWidthPx = 3000;
constexpr int32_t boardHeightPx = 2000;
constexpr int32_t wantedPieces = 1000;
constexpr int32_t woodTexturePx = 64;

// One board object with its picture, set up once for every benchmark.
struct TBenchBoard {
    std::unique_ptr<TJigsaw> Jigsaw;

    TBenchBoard()
    {
        JigConfig.OutlineMode = TJigConfig::OutlineWood;
        JigHeader = TJigHeader{};
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, wantedPieces, boardWidthPx, boardHeightPx);
        JigHeader.Seed = 20240601;
        JigHeader.Irregularity = 6;
        JigHeader.Style = 1;
        Jigsaw = std::make_unique<TJigsaw>();
        Jigsaw->Picture = QImage(boardWidthPx, boardHeightPx, QImage::Format_ARGB32);
        for (int32_t y = 0; y < boardHeightPx; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(Jigsaw->Picture.scanLine(y));
            for (int32_t x = 0; x < boardWidthPx; ++x)
                row[x] = 0xFF000000u | uint32_t(x * 2654435761u ^ y * 40503u) >> 8;
        }
        // A wood texture of its own, whatever the resources folder holds.
        EdgeTexture->SetPixelFormat(pf8bit);
        EdgeTexture->SetSize(woodTexturePx, woodTexturePx);
        for (int32_t y = 0; y < woodTexturePx; ++y) {
            uint8_t* row = EdgeTexture->ScanLine(y);
            for (int32_t x = 0; x < woodTexturePx; ++x)
                row[x] = uint8_t(1 + (x * 3 + y) % 250);
        }
        Jigsaw->CreatePieceList();
        // Every piece turned, as a saved game of a jigsaw with rotation may have them.
        for (size_t k = 0; k < Jigsaw->Pieces.size(); ++k)
            Jigsaw->Pieces[k]->Angle = TAngle(k % 4);
    }
};

TBenchBoard& board()
{
    static TBenchBoard instance;
    return instance;
}

void makePieces(TJigsaw& jigsaw)
{
    RandSeed = JigHeader.Seed;
    jigsaw.MakePieces();
}

} // namespace

static void BM_MakePieces(benchmark::State& state)
{
    TJigsaw& jigsaw = *board().Jigsaw;
    jigsaw.ShapeThreads = int32_t(state.range(0));
    for (auto _ : state)
        makePieces(jigsaw);
    state.counters["pieces"] = double(jigsaw.Pieces.size());
}
BENCHMARK(BM_MakePieces)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Cold, as on opening: the sheet's buffer is freed before every drawing, so
// each one pays for fresh memory as a player's does. On one core (arg 1) and all.
static void BM_DrawSheet(benchmark::State& state)
{
    TJigsaw& jigsaw = *board().Jigsaw;
    jigsaw.ShapeThreads = 0;
    makePieces(jigsaw);
    jigsaw.ShapeThreads = int32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PieceSheet->SetSize(0, 0);
        state.ResumeTiming();
        jigsaw.DrawSheet(jigsaw.MaskSheetData);
    }
    jigsaw.ShapeThreads = 0;
}
BENCHMARK(BM_DrawSheet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What a player waits for: the shapes and the sheet together.
static void BM_MakePiecesAndDrawSheet(benchmark::State& state)
{
    TJigsaw& jigsaw = *board().Jigsaw;
    jigsaw.ShapeThreads = int32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PieceSheet->SetSize(0, 0);
        state.ResumeTiming();
        makePieces(jigsaw);
        jigsaw.DrawSheet(jigsaw.MaskSheetData);
    }
}
BENCHMARK(BM_MakePiecesAndDrawSheet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
