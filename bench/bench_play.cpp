#include "QtBenchMain.h"

#include "core/MainWindowLink.h"
#include "core/MyBitmaps.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/Lens.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The magnifier lens's frame and the play tick when nothing has changed.
namespace {

constexpr int boardWidth = 1920;
constexpr int boardHeight = 1080;
constexpr int lensRadius = 200;
constexpr int lensRatioPercent = 200;

// A round lens picture: glass inside a frame ring 12 pixels wide.
void makeLens(TMyBitmap& lens, int side)
{
    lens.SetSize(side, side);
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            const uint32_t code = d < c - 12 ? Lens::CodeGlass : d < c ? 180 : Lens::CodeOutside;
            lens.SetPixel(x, y, code << 24 | 0x303030);
        }
}

// One paint of the lens: a fresh frame bitmap drawn from the board, as the lens panel paints.
void BM_LensFrame(benchmark::State& state)
{
    TMyBitmap board;
    board.SetSize(boardWidth, boardHeight);
    for (int y = 0; y < boardHeight; ++y)
        for (int x = 0; x < boardWidth; ++x)
            board.SetPixel(x, y, uint32_t(x * 7 + y * 13));
    TMyBitmap lens;
    makeLens(lens, 2 * lensRadius);
    for (auto _ : state) {
        TMyBitmap frame;
        frame.SetSize(lens.Width, lens.Height);
        Lens::DrawLens(frame, lens, board, 700, 300, lensRatioPercent, frame.GetClientRect());
        benchmark::DoNotOptimize(frame.ScanLine(lensRadius));
    }
}
BENCHMARK(BM_LensFrame)->Unit(benchmark::kMicrosecond);

// A window that keeps what the tick writes, as the status panels do.
class PanelWindow : public NullMainWindowLink {
public:
    QString solved, timer, hint;
    bool isEnabled(const QString&) const override { return true; }
    bool isVisible(const QString&) const override { return true; }
    bool isChecked(const QString&) const override { return true; }
    void setCaption(const QString&, const QString& text) override { solved = text; }
    void setHint(const QString&, const QString& text) override { hint = text; }
    void showTimerCaption(const QString& text, bool) override { timer = text; }
    // The clock stands: every tick finds the same state.
    bool playClockRunning() const override { return false; }
};

void BM_TickNothingChanged(benchmark::State& state)
{
    PanelWindow window;
    setMainWindow(&window);
    TJigsaw jigsaw;
    jigsaw.Mode = jmPlay;
    JigHeader.PieceCount = 1000;
    JigHeader.SolvedCount = 400;
    JigHeader.SecondsPlayed = 3725;
    jigsaw.Tick();
    for (auto _ : state) {
        jigsaw.Tick();
        benchmark::DoNotOptimize(window.timer.size());
    }
    jigsaw.Mode = jmChoose;
    setMainWindow(nullptr);
}
BENCHMARK(BM_TickNothingChanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
