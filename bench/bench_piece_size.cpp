// The piece-size dialog follows its size bar: one change of the bar checks
// the size with the board, shows the labels and paints the sample piece
// again. Target: under 5 ms on a 1,000-piece jigsaw of a 4000 x 2660 picture.
#include "QtBenchMain.h"
#include "app/dialogs/PieceSizeDlg.h"
#include "app/widgets/Controls.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

void BM_PieceSizeBarChange(benchmark::State& state)
{
    JigsawObj = std::make_unique<TJigsaw>();
    JigHeader = TJigHeader{};
    JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 1000, 4000, 2660);
    JigHeader.Scale = 100;
    JigHeader.Irregularity = 5;
    JigHeader.Style = 1;
    {
        TPieceSizeDlg dialog;
        dialog.show();
        auto* bar = dialog.findChild<QScrollBar*>(QStringLiteral("ScrollScale"));
        auto* sample = dialog.findChild<TPaintBox*>(QStringLiteral("PaintBox1"));
        QCoreApplication::processEvents();
        // Counts the sample's paintings, so a change that paints nothing shows.
        int paints = 0;
        const auto paintSample = sample->OnPaint;
        sample->OnPaint = [&](TPaintBox* box, QPainter& canvas) {
            ++paints;
            paintSample(box, canvas);
        };
        int position = 20;
        for (auto _ : state) {
            // 95 % and 100 %: pieces of about a hundred pixels, the largest the sample shows whole.
            position = position == 20 ? 19 : 20;
            bar->setValue(position);
            sample->repaint();
        }
        if (bar->value() != position)
            state.SkipWithError("the size bar sprang back");
        if (paints < state.iterations())
            state.SkipWithError("the sample was not painted at every change");
        state.counters["pieces"] = JigHeader.PieceCount;
    }
    JigsawObj.reset();
}
BENCHMARK(BM_PieceSizeBarChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
