#include "core/MyBitmaps.h"
#include "engine/Mural.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Every figure counts the bytes of one 1920 x 1080 32-bit buffer written per
// iteration, so the transfers read directly against the plain memcpy.
namespace {

constexpr int32_t fullHdWidth = 1920;
constexpr int32_t fullHdHeight = 1080;
constexpr int64_t fullHdBytes = int64_t(fullHdWidth) * fullHdHeight * 4;

// A buffer whose alphas run through every value, so blending never takes a shortcut
// more often than a board of anti-aliased pieces would.
void fillPattern(TMyBitmap& b, int32_t w, int32_t h)
{
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(b.ScanLine(y));
        for (int32_t x = 0; x < w; ++x)
            row[x] = uint32_t((x * 7 + y) & 0xFF) << 24 | uint32_t(x * 2654435761u) >> 8;
    }
}

// A buffer like a board of pieces: runs of transparent and opaque pixels
// with two pixels of partial alpha at each edge of a piece.
void fillPieces(TMyBitmap& b, int32_t w, int32_t h)
{
    constexpr int32_t gapPx = 37;
    constexpr int32_t piecePx = 61;
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(b.ScanLine(y));
        for (int32_t x = 0; x < w; ++x) {
            const int32_t at = (x + y / 3) % (gapPx + piecePx);
            uint32_t alpha = at < gapPx ? 0 : 255;
            if (at == gapPx || at == gapPx + piecePx - 1)
                alpha = 96;
            else if (at == gapPx + 1 || at == gapPx + piecePx - 2)
                alpha = 200;
            row[x] = alpha << 24 | uint32_t(x * 2654435761u) >> 8;
        }
    }
}

void countFullHd(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * fullHdBytes);
}

} // namespace

// Reference figure for the raster transfers: a plain copy of a 1920 x 1080 32-bit buffer.
static void BM_MemcpyFullHd(benchmark::State& state)
{
    std::vector<unsigned char> src(fullHdBytes, 1), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    countFullHd(state);
}
BENCHMARK(BM_MemcpyFullHd);

static void BM_BlitFullHd(benchmark::State& state)
{
    const auto mode = uint8_t(state.range(0));
    TMyBitmap src, dst;
    fillPattern(src, fullHdWidth, fullHdHeight);
    fillPattern(dst, fullHdWidth, fullHdHeight);
    const TRect whole = src.GetClientRect();
    for (auto _ : state) {
        dst.Blit(whole, src, whole, mode);
        benchmark::DoNotOptimize(dst.Data());
    }
    countFullHd(state);
}
BENCHMARK(BM_BlitFullHd)->Arg(bmCopy)->Arg(bmAlphaBlend);

// Alpha blending a board of pieces: most groups of pixels are wholly
// transparent or wholly opaque and take the shortcuts.
static void BM_BlendPiecesFullHd(benchmark::State& state)
{
    TMyBitmap src, dst;
    fillPieces(src, fullHdWidth, fullHdHeight);
    fillPattern(dst, fullHdWidth, fullHdHeight);
    const TRect whole = src.GetClientRect();
    for (auto _ : state) {
        dst.Blit(whole, src, whole, bmAlphaBlend);
        benchmark::DoNotOptimize(dst.Data());
    }
    countFullHd(state);
}
BENCHMARK(BM_BlendPiecesFullHd);

// Half-size picture stretched onto the whole buffer.
static void BM_StretchNearestFullHd(benchmark::State& state)
{
    TMyBitmap src, dst;
    fillPattern(src, fullHdWidth / 2, fullHdHeight / 2);
    dst.SetSize(fullHdWidth, fullHdHeight);
    for (auto _ : state) {
        dst.StretchNearest(dst.GetClientRect(), src, src.GetClientRect());
        benchmark::DoNotOptimize(dst.Data());
    }
    countFullHd(state);
}
BENCHMARK(BM_StretchNearestFullHd);

// Half-size buffer resampled up to 1920 x 1080; restoring the source is not timed.
static void BM_ResampleBilinearFullHd(benchmark::State& state)
{
    TMyBitmap original, b;
    fillPattern(original, fullHdWidth / 2, fullHdHeight / 2);
    for (auto _ : state) {
        state.PauseTiming();
        b.AssignFrom(original, true);
        state.ResumeTiming();
        b.ResampleBilinear(fullHdWidth, fullHdHeight);
        benchmark::DoNotOptimize(b.Data());
    }
    countFullHd(state);
}
BENCHMARK(BM_ResampleBilinearFullHd)->Unit(benchmark::kMillisecond);

// The board's background at full HD: colour, shading or texture, and a
// ghost picture covering most of it, as painted when a jigsaw opens.
void BM_MuralRenderFullHd(benchmark::State& state)
{
    const bool textured = state.range(0) != 0;
    TMyBitmap texture;
    fillPattern(texture, 256, 256);
    QImage picture(1600, 1000, QImage::Format_ARGB32);
    for (int32_t y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int32_t x = 0; x < picture.width(); ++x)
            row[x] = 0xFF000000u | uint32_t(x * 2654435761u + uint32_t(y) * 40503u) >> 8;
    }
    TMural mural;
    mural.Color = 0x80A0C0;
    mural.Gradient = true;
    mural.UseTexture = textured;
    mural.Texture = &texture;
    mural.Resize(fullHdWidth, fullHdHeight);
    mural.SetPicture(&picture, false);
    mural.SetPicturePos(160, 40);
    for (auto _ : state) {
        mural.Render(true);
        benchmark::DoNotOptimize(mural.Image.Data());
    }
    countFullHd(state);
}
BENCHMARK(BM_MuralRenderFullHd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
