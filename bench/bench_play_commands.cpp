// The board's play commands on a 10,000-piece jigsaw in play: arranging the
// board in a grid (target: under 20 ms besides the repaint) and laying the
// board out for a resized window (under 10 ms besides the repaint). The
// repaint of the whole board is measured on its own beside them.
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include "OpenFixture.h"
#include "QtBenchMain.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t pieceCount = 10000;
constexpr int32_t pictureWidthPx = 4000;
constexpr int32_t pictureHeightPx = 2500;
constexpr QSize wideBoard(1920, 1080);
constexpr QSize narrowBoard(1600, 900);

// A window whose board control has a size and whose items are checked.
class BoardWindow : public NullMainWindowLink {
public:
    QSize board = wideBoard;
    QSize controlSize(const QString&) const override { return board; }
    bool isChecked(const QString&) const override { return true; }
};

BoardWindow window;

// One game for every benchmark: opening 10,000 pieces takes seconds.
TJigsaw* game()
{
    static const bool opened = [] {
        setMainWindow(&window);
        static QTemporaryDir folder;
        const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
        const QString jigsawPath = folder.filePath(QStringLiteral("bench.jsm"));
        const QImage picture = openfixture::pictureThroughJpeg(pictureWidthPx, pictureHeightPx, jpeg);
        if (picture.isNull() || !openfixture::makeJigsaw(picture, pieceCount, jigsawPath))
            return false;
        JigConfig.Rotation = false;
        JigConfig.GhostPicture = true;
        JigsawObj = std::make_unique<TJigsaw>();
        JigsawObj->FileDialogValues.ScaleOrig = true;
        JigsawObj->TrayOptions.InitialTrays = 1;
        JigsawObj->SetMode(jmPlay);
        return JigsawObj->Load(jigsawPath, true, 0, 0, 30, 0, -1).ok();
    }();
    return opened ? JigsawObj.get() : nullptr;
}

} // namespace

// Fresh places every time: the pieces are scattered again before each
// arrangement. With repaint off the board bitmap is empty, so the command's
// repaint has nothing to draw and the arrangement (its undo snapshot, sorts
// and places) is measured alone.
static void arrangeInGrid(benchmark::State& state, bool repaint)
{
    TJigsaw* jigsaw = game();
    if (!jigsaw) {
        state.SkipWithError("the jigsaw could not be made");
        return;
    }
    TBox* board = jigsaw->Board();
    if (!repaint)
        BoardBitmap->SetSize(0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        for (TFormPiece* piece : board->Pieces)
            piece->Dropped = false;
        jigsaw->ScatterPieces(board->Pieces, board->ClientRect());
        state.ResumeTiming();
        jigsaw->ArrangeInGrid(TJigsaw::TCommandSender::Board, true, true);
    }
    if (!repaint)
        jigsaw->SetBoardSize(wideBoard.width(), wideBoard.height());
    state.counters["pieces"] = double(board->Pieces.size());
}

static void BM_ArrangeInGrid(benchmark::State& state)
{
    arrangeInGrid(state, true);
}
BENCHMARK(BM_ArrangeInGrid)->Unit(benchmark::kMillisecond);

static void BM_ArrangeInGridWithoutRepaint(benchmark::State& state)
{
    arrangeInGrid(state, false);
}
BENCHMARK(BM_ArrangeInGridWithoutRepaint)->Unit(benchmark::kMillisecond);

// The repaint that follows a command: the background and every box with its pieces.
static void BM_RepaintWholeBoard(benchmark::State& state)
{
    TJigsaw* jigsaw = game();
    if (!jigsaw) {
        state.SkipWithError("the jigsaw could not be made");
        return;
    }
    for (auto _ : state)
        jigsaw->RepaintRect(BoardBitmap->GetClientRect());
}
BENCHMARK(BM_RepaintWholeBoard)->Unit(benchmark::kMillisecond);

// Each iteration is a real resize: the board alternates between two sizes.
template <typename Resize> void resizeEachIteration(benchmark::State& state, Resize resize)
{
    TJigsaw* jigsaw = game();
    if (!jigsaw) {
        state.SkipWithError("the jigsaw could not be made");
        return;
    }
    bool wide = false;
    for (auto _ : state) {
        const QSize size = wide ? wideBoard : narrowBoard;
        wide = !wide;
        resize(*jigsaw, size.width(), size.height());
    }
}

static void BM_SetBoardSize(benchmark::State& state)
{
    resizeEachIteration(state, [](TJigsaw& jigsaw, int32_t w, int32_t h) { jigsaw.SetBoardSize(w, h); });
}
BENCHMARK(BM_SetBoardSize)->Unit(benchmark::kMillisecond);

// The resize without its repaint: the board box, tray buttons, trays kept on
// the desk, chunks laid out again and the pieces lying home.
static void BM_LayOutPlayDesk(benchmark::State& state)
{
    resizeEachIteration(state, [](TJigsaw& jigsaw, int32_t w, int32_t h) {
        JigConfig.DeskWidth = w;
        JigConfig.DeskHeight = h;
        jigsaw.LayOutPlayDesk(w, h);
    });
}
BENCHMARK(BM_LayOutPlayDesk)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const int result = RunQtBenchmarks(argc, argv);
    JigsawObj.reset();
    setMainWindow(nullptr);
    return result;
}
