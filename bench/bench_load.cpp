// Opening and saving a 1000-piece jigsaw of a 3000 x 2000 picture: from the
// ".jsm" to a ready piece sheet as a new game, resuming its ".jss", and
// saving the game (the first save after the pieces were shaped cuts the
// board-scale file shapes; later saves reuse them).
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t pictureWidthPx = 3000;
constexpr int32_t pictureHeightPx = 2000;
constexpr int32_t wantedPieces = 1000;
constexpr uint32_t jigsawSeed = 20240601;
constexpr int32_t irregularity = 6;
constexpr int32_t classicStyle = 1;
constexpr int32_t deskWidthPx = 1600;
constexpr int32_t deskHeightPx = 1000;

// Smooth shapes with a fine grain, so that the JPEG is as large as a photograph's.
QImage photoLikePicture()
{
    QImage image(pictureWidthPx, pictureHeightPx, QImage::Format_ARGB32);
    for (int32_t y = 0; y < pictureHeightPx; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < pictureWidthPx; ++x) {
            const uint32_t grain = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28;
            const auto r = uint32_t(128 + 100 * std::sin(x / 170.0) * std::cos(y / 230.0)) + grain;
            const auto g = uint32_t(128 + 90 * std::sin((x + y) / 310.0)) + grain;
            const auto b = uint32_t(x * 255 / pictureWidthPx + grain) & 0xFF;
            row[x] = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | b;
        }
    }
    return image;
}

// The jigsaw file and a saved game of it, written once; the board object in play.
struct TBenchJigsaw {
    QTemporaryDir Folder;
    std::unique_ptr<TJigsaw> Jigsaw;
    QString JigsawPath;
    QString GamePath;

    TBenchJigsaw()
    {
        JigConfig.DeskWidth = deskWidthPx;
        JigConfig.DeskHeight = deskHeightPx;
        JigConfig.Rotation = true;
        JigsawPath = Folder.filePath(QStringLiteral("bench.jsm"));
        GamePath = Folder.filePath(QStringLiteral("bench.jss"));
        Jigsaw = std::make_unique<TJigsaw>();
        Jigsaw->FileDialogValues.ScaleOrig = true;
        Jigsaw->SetMode(jmCreate);
        Jigsaw->Picture = photoLikePicture();
        RandSeed = jigsawSeed;
        Jigsaw->NewHeader(wantedPieces, irregularity, 0, classicStyle);
        JigHeader.PieceCount =
            TJigsaw::GridForCount(JigHeader, wantedPieces, pictureWidthPx, pictureHeightPx);
        if (!Jigsaw->SaveNewJigsaw(JigsawPath, QStringLiteral("Bench"), QString(), QString()) ||
            !openNewGame() || !Jigsaw->SaveGame(GamePath))
            std::fprintf(stderr, "the jigsaw for the benchmark could not be made\n");
    }

    bool openNewGame()
    {
        Jigsaw->SetMode(jmPlay);
        return bool(Jigsaw->Load(JigsawPath, true, 0, 0, 100, 0, -1));
    }
};

TBenchJigsaw& bench()
{
    static TBenchJigsaw instance;
    return instance;
}

} // namespace

// From the ".jsm" to a ready piece sheet, as opening a jigsaw for a new
// game; the shapes rendered on all cores (arg 0) or on one (arg 1).
static void BM_LoadNewGame(benchmark::State& state)
{
    TBenchJigsaw& b = bench();
    b.Jigsaw->ShapeThreads = int32_t(state.range(0));
    for (auto _ : state)
        if (!b.openNewGame())
            state.SkipWithError("load failed");
    b.Jigsaw->ShapeThreads = 0;
    state.counters["pieces"] = double(b.Jigsaw->Pieces.size());
    state.counters["fileMB"] = double(QFileInfo(b.JigsawPath).size()) / (1 << 20);
}
BENCHMARK(BM_LoadNewGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_ResumeGame(benchmark::State& state)
{
    TBenchJigsaw& b = bench();
    for (auto _ : state) {
        b.Jigsaw->SetMode(jmPlay);
        if (!b.Jigsaw->Load(b.GamePath, false, 0, 0, 0, 0, -1))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_ResumeGame)->Unit(benchmark::kMillisecond);

// Arg 1: the first save after the pieces were shaped (with the board-scale
// cut); arg 0: a later save, from the kept file shapes.
static void BM_SaveGame(benchmark::State& state)
{
    TBenchJigsaw& b = bench();
    b.openNewGame();
    b.Jigsaw->SaveGame(b.GamePath);
    const bool firstSave = state.range(0) != 0;
    for (auto _ : state) {
        if (firstSave)
            b.Jigsaw->ForgetFileShapes();
        b.Jigsaw->Modified = true;
        if (!b.Jigsaw->SaveGame(b.GamePath))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveGame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
