// Opening a jigsaw cold, as a player does: a board object of its own and
// fresh buffers in every iteration, from the jigsaw file to a ready piece
// sheet (picture decoded, pieces cut again from the seed, shapes, sheet,
// colour order). Beside it, decoding the same JPEG alone: opening's floor.
//
// Sizes: 1,000 pieces of a 4000 x 2660 picture (arg 0) and 10,000 pieces of
// 6000 x 4000 (arg 1). Opening costs O(pixels + pieces): the decode, the
// cut at four times the scale, the sheet and the masks each grow linearly
// with the picture's area, the shapes with the area and the piece count
// (each piece's work lies in its own box), and the colour chain stops early
// on similar neighbours. bench/measure_open.sh measures the same in fresh
// processes, with peak memory, and prints the ratio to decode-only.
#include "OpenFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

struct TOpenSize {
    int32_t Width;
    int32_t Height;
    int32_t Pieces;
};

constexpr std::array<TOpenSize, 2> openSizes = {{{4000, 2660, 1000}, {6000, 4000, 10000}}};

// The jigsaw files and their stored JPEGs, made once per size on first use.
struct TOpenFiles {
    QTemporaryDir Folder;
    std::array<QString, openSizes.size()> Jigsaws;
    std::array<QByteArray, openSizes.size()> Jpegs;

    const QString& jigsaw(size_t k)
    {
        if (Jigsaws[k].isEmpty()) {
            const TOpenSize& s = openSizes[k];
            const QString path = Folder.filePath(QStringLiteral("open%1.jsm").arg(k));
            const QImage picture = openfixture::pictureThroughJpeg(
                s.Width, s.Height, Folder.filePath(QStringLiteral("photo%1.jpg").arg(k)));
            if (picture.isNull() || !openfixture::makeJigsaw(picture, s.Pieces, path))
                std::fprintf(stderr, "the jigsaw for the benchmark could not be made\n");
            Jigsaws[k] = path;
            Jpegs[k] = openfixture::storedJpeg(path);
        }
        return Jigsaws[k];
    }
};

TOpenFiles& files()
{
    static TOpenFiles instance;
    return instance;
}

} // namespace

static void BM_OpenJigsawCold(benchmark::State& state)
{
    const auto k = size_t(state.range(0));
    const QString& path = files().jigsaw(k);
    for (auto _ : state)
        if (!openfixture::openJigsaw(path))
            state.SkipWithError("open failed");
    state.counters["pieces"] = double(JigHeader.PieceCount);
    state.counters["Mpixels"] = double(openSizes[k].Width) * openSizes[k].Height / 1e6;
}
BENCHMARK(BM_OpenJigsawCold)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same up to the first painted board of a 1920 x 1080 desk: the pieces
// scattered over it and every one drawn once. Second arg 1: the pieces'
// drawing made by the first paint as it draws them, not ahead on all cores.
static void BM_OpenAndPaintCold(benchmark::State& state)
{
    const auto k = size_t(state.range(0));
    const bool lazily = state.range(1) != 0;
    const QString& path = files().jigsaw(k);
    double bytes = 0;
    for (auto _ : state)
        if (!openfixture::openAndPaintJigsaw(path, &bytes, lazily))
            state.SkipWithError("open failed");
    state.counters["pieces"] = double(JigHeader.PieceCount);
    state.counters["drawing_bytes_per_piece"] = bytes;
}
BENCHMARK(BM_OpenAndPaintCold)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

static void BM_DecodeJpegOnly(benchmark::State& state)
{
    const auto k = size_t(state.range(0));
    files().jigsaw(k);
    const QByteArray& jpeg = files().Jpegs[k];
    for (auto _ : state)
        if (!openfixture::decodeJpeg(jpeg))
            state.SkipWithError("decode failed");
    state.counters["JpegMB"] = double(jpeg.size()) / (1 << 20);
}
BENCHMARK(BM_DecodeJpegOnly)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
