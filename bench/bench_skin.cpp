#include "QtBenchMain.h"

#include "core/Config.h"
#include "core/Gui.h"
#include "core/MyBitmaps.h"
#include "core/Skin.h"
#include "core/UtilFiles.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Skinned drawing: the skin behind a full-screen window, a caption with its
// shadow, and tray backgrounds through the cache.
namespace {

constexpr int fullHdWidth = 1920;
constexpr int fullHdHeight = 1080;
constexpr int64_t fullHdBytes = int64_t(fullHdWidth) * fullHdHeight * 4;
constexpr int trayWidth = 400;
constexpr int trayHeight = 300;

void loadSuppliedSkin()
{
    if (!GuiObj)
        GuiObj = std::make_unique<TGui>();
    if (!Skin) {
        Skin = std::make_unique<TSkin>();
        const QString resources = ProgramFolder();
        Skin->Load(resources + TSkin::DefaultSkinFile, resources + TSkin::DefaultDarkSkinFile,
                   resources + TSkin::DefaultTextureFile);
    }
}

} // namespace

// Reference: a plain copy of a 1920 x 1080 32-bit picture.
static void BM_SkinReferenceMemcpyFullHd(benchmark::State& state)
{
    std::vector<unsigned char> src(fullHdBytes, 1), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fullHdBytes);
}
BENCHMARK(BM_SkinReferenceMemcpyFullHd);

// The skin tiled over a whole 1920 x 1080 window (the window's backing store format).
static void BM_PaintBackgroundFullHd(benchmark::State& state)
{
    loadSuppliedSkin();
    QImage window(fullHdWidth, fullHdHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter canvas(&window);
        Skin->PaintBackground(canvas, 0, 0);
        canvas.end();
        benchmark::DoNotOptimize(window.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fullHdBytes);
}
BENCHMARK(BM_PaintBackgroundFullHd);

// A one-line 24-pixel caption with a radius-3 shadow, blended into a fresh buffer.
static void BM_DrawTextAACaption(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TMyBitmap target;
        target.SetSize(320, 40);
        target.Clear();
        state.ResumeTiming();
        target.DrawTextAA(Rect(0, 0, 320, 40), QStringLiteral("Autumn leaves (250 pieces)"), 24, 3, 1, 1,
                          0xFFFFFFFF, 0xFF000000, TGui::CaptionFlags, bmAlphaBlend);
        benchmark::DoNotOptimize(target.Data());
    }
}
BENCHMARK(BM_DrawTextAACaption)->Unit(benchmark::kMicrosecond);

// A 400 x 300 tray whose background is in the cache: one transfer.
static void BM_DrawTrayCachedHit(benchmark::State& state)
{
    loadSuppliedSkin();
    TMyBitmap target;
    target.SetSize(800, 600);
    target.Clear();
    JigConfig.BackColor = 0xAA9877;
    GuiObj->DrawTrayCached(target, 0, 0, trayWidth, trayHeight, bmCopy, false);
    for (auto _ : state) {
        GuiObj->DrawTrayCached(target, 100, 100, trayWidth, trayHeight, bmCopy, false);
        benchmark::DoNotOptimize(target.Data());
    }
}
BENCHMARK(BM_DrawTrayCachedHit)->Unit(benchmark::kMicrosecond);

// The same transfer without the cache, for comparison with the hit.
static void BM_DrawTrayReferenceBlit(benchmark::State& state)
{
    TMyBitmap target, source;
    target.SetSize(800, 600);
    target.Clear();
    source.SetSize(trayWidth, trayHeight);
    source.Clear();
    for (auto _ : state) {
        target.Blit(Bounds(100, 100, trayWidth, trayHeight), source, source.ClientRect, bmCopy);
        benchmark::DoNotOptimize(target.Data());
    }
}
BENCHMARK(BM_DrawTrayReferenceBlit)->Unit(benchmark::kMicrosecond);

// A 400 x 300 tray whose key changes every time (the board colour alternates).
static void BM_DrawTrayCachedMiss(benchmark::State& state)
{
    loadSuppliedSkin();
    TMyBitmap target;
    target.SetSize(800, 600);
    target.Clear();
    uint32_t color = 0xAA9877;
    for (auto _ : state) {
        color ^= 1;
        JigConfig.BackColor = color;
        GuiObj->DrawTrayCached(target, 100, 100, trayWidth, trayHeight, bmCopy, false);
        benchmark::DoNotOptimize(target.Data());
    }
}
BENCHMARK(BM_DrawTrayCachedMiss)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
