// The preferences dialog on the real main window: showing it (the template
// folder scanned again, 22 templates, every control filled; target < 150 ms)
// and drawing the whole fun-piece grid at the largest cell size (< 20 ms).
#include "QtBenchMain.h"

#include "app/Startup.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/mainwindow/Main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int LargestPreviewSize = 5;
constexpr int LargestCellPx = 256;

// The game as the program block makes it, in a data folder of its own.
struct TGame {
    TGame()
    {
        qputenv("TESSELLORA_DATA", data.path().toUtf8());
        qputenv("ALSOFT_DRIVERS", "null");
        // The supplied jigsaws' installer would end in a message box waiting for a click.
        TMainForm::InstallOnFirstTick = false;
        Startup = std::make_unique<TStartup>();
        form = std::make_unique<TMainForm>();
        CreateStartupForms(form.get());
        form->show();
        QCoreApplication::processEvents();
    }
    ~TGame()
    {
        form.reset();
        Startup.reset();
    }
    QTemporaryDir data;
    std::unique_ptr<TMainForm> form;
};

// Made by the first benchmark and freed before the application object goes.
std::unique_ptr<TGame> gameInstance;

TGame& game()
{
    if (!gameInstance)
        gameInstance = std::make_unique<TGame>();
    return *gameInstance;
}

void BM_ShowDialog(benchmark::State& state)
{
    game();
    for (auto _ : state) {
        OptionsDlg->FormShow();
        benchmark::DoNotOptimize(OptionsDlg->FunSelection.data());
    }
}
BENCHMARK(BM_ShowDialog)->Unit(benchmark::kMillisecond);

void BM_DrawFunGridLargest(benchmark::State& state)
{
    game();
    OptionsDlg->show();
    OptionsDlg->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    OptionsDlg->findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(LargestPreviewSize);
    QCoreApplication::processEvents();
    const auto* grid = OptionsDlg->findChild<QTableWidget*>(QStringLiteral("DrawGrid1"));
    const int columns = grid->columnCount();
    const int rows = grid->rowCount();
    QImage canvas(columns * LargestCellPx, rows * LargestCellPx, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                OptionsDlg->DrawGrid1DrawCell(
                    painter, column, row,
                    QRect(column * LargestCellPx, row * LargestCellPx, LargestCellPx, LargestCellPx));
    }
    state.counters["cells"] = double(columns * rows);
    OptionsDlg->hide();
}
BENCHMARK(BM_DrawFunGridLargest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv, [] { gameInstance.reset(); });
}
