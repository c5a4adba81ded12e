// The picture windows: a loupe tick (pointer to board coordinates,
// nearest-pixel stretch, copy to the screen) in the laid-out 239 x 203 window
// at 2 x (target < 0.3 ms) and in a 1000 x 800 window at 1.5 x (< 3 ms); the
// zoom window's first paint of a 6000 x 4000 jigsaw on a 1920 x 1080 monitor
// (< 300 ms) and every later paint (< 5 ms); the picture window's repaint
// (< 2 ms) and a resize with a 24-megapixel picture (< 50 ms).
#include "OpenFixture.h"
#include "QtBenchMain.h"

#include "app/dialogs/Loupe.h"
#include "app/widgets/Controls.h"
#include "core/MyBitmaps.h"
#include "core/OptionsStore.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t boardWidthPx = 1920;
constexpr int32_t boardHeightPx = 1080;
constexpr int32_t bigPictureWidthPx = 6000;
constexpr int32_t bigPictureHeightPx = 4000;
constexpr int32_t monitorWidthPx = 1920;
constexpr int32_t monitorHeightPx = 1080;
constexpr int32_t zoomJigsawPieces = 100;

// A board raster with detail everywhere.
const TMyBitmap& board()
{
    static TMyBitmap raster;
    if (raster.Width == 0) {
        raster.SetPixelFormat(pf32bit);
        raster.SetSize(boardWidthPx, boardHeightPx);
        for (int32_t y = 0; y < boardHeightPx; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(raster.ScanLine(y));
            for (int32_t x = 0; x < boardWidthPx; ++x)
                row[x] = 0xFF000000u | (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 8;
        }
    }
    return raster;
}

// One tick of a shown loupe window of w x h at a ratio, the pointer wandering over the board.
void loupeTick(benchmark::State& state, int w, int h, int ratio)
{
    TLoupeForm loupe;
    loupe.resize(w, h);
    loupe.show();
    QCoreApplication::processEvents();
    loupe.Timer1->stop();
    int step = 0;
    for (auto _ : state) {
        step = (step + 37) % boardWidthPx;
        loupe.DrawMagnified(board(), QPoint(step, step % boardHeightPx), ratio);
        benchmark::DoNotOptimize(loupe.Picture().Data());
    }
    state.counters["width"] = loupe.Image1->width();
}

void BM_LoupeTickLaidOut(benchmark::State& state)
{
    loupeTick(state, 239, 203, 200);
}
BENCHMARK(BM_LoupeTickLaidOut)->Unit(benchmark::kMicrosecond);

void BM_LoupeTickLarge(benchmark::State& state)
{
    loupeTick(state, 1000, 800, 150);
}
BENCHMARK(BM_LoupeTickLarge)->Unit(benchmark::kMicrosecond);

// A 6000 x 4000 jigsaw written once; the board object plays it.
struct TZoomJigsaw {
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<TJigsaw> jigsaw;

    TZoomJigsaw()
    {
        path = folder.filePath(QStringLiteral("zoom.jsm"));
        const QImage picture = openfixture::pictureThroughJpeg(bigPictureWidthPx, bigPictureHeightPx,
                                                               folder.filePath(QStringLiteral("zoom.jpg")));
        if (picture.isNull() || !openfixture::makeJigsaw(picture, zoomJigsawPieces, path))
            return;
        jigsaw = std::make_unique<TJigsaw>();
        if (!TJigsaw::ReadHeader(path, JigHeader))
            jigsaw.reset();
    }
};

TZoomJigsaw& zoomJigsaw()
{
    static TZoomJigsaw made;
    return made;
}

void zoomPaint(benchmark::State& state, bool first, bool stretch)
{
    TZoomJigsaw& zoom = zoomJigsaw();
    if (!zoom.jigsaw) {
        state.SkipWithError("the jigsaw could not be made");
        return;
    }
    QImage monitor(monitorWidthPx, monitorHeightPx, QImage::Format_RGB32);
    const QSize client = monitor.size();
    zoom.jigsaw->ForgetZoomPicture();
    for (auto _ : state) {
        if (first)
            zoom.jigsaw->ForgetZoomPicture();
        QPainter canvas(&monitor);
        if (!zoom.jigsaw->PaintZoomWindow(canvas, client, zoom.path, stretch)) {
            state.SkipWithError("the picture could not be read");
            return;
        }
    }
}

void BM_ZoomFirstPaint(benchmark::State& state)
{
    zoomPaint(state, true, state.range(0) != 0);
}
BENCHMARK(BM_ZoomFirstPaint)->ArgName("stretch")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ZoomLaterPaint(benchmark::State& state)
{
    zoomPaint(state, false, state.range(0) != 0);
}
BENCHMARK(BM_ZoomLaterPaint)->ArgName("stretch")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The picture window of a 24-megapixel jigsaw.
TJigsaw& pictureJigsaw()
{
    static std::unique_ptr<TJigsaw> jigsaw;
    if (!jigsaw) {
        jigsaw = std::make_unique<TJigsaw>();
        jigsaw->Picture = openfixture::photoLikePicture(bigPictureWidthPx, bigPictureHeightPx)
                              .convertToFormat(QImage::Format_ARGB32);
    }
    return *jigsaw;
}

void BM_PictureWindowRepaint(benchmark::State& state)
{
    TJigsaw& jigsaw = pictureJigsaw();
    QImage window(300, 200, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter canvas(&window);
        jigsaw.PaintPictureWindow(canvas, window.size());
    }
}
BENCHMARK(BM_PictureWindowRepaint)->Unit(benchmark::kMicrosecond);

void BM_PictureWindowResize(benchmark::State& state)
{
    TJigsaw& jigsaw = pictureJigsaw();
    int side = 0;
    for (auto _ : state) {
        // Each size is new: the copy is scaled again.
        side = (side + 1) % 100;
        QImage window(300 + side, 200 + side * 2 / 3, QImage::Format_RGB32);
        QPainter canvas(&window);
        jigsaw.PaintPictureWindow(canvas, window.size());
    }
}
BENCHMARK(BM_PictureWindowResize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
