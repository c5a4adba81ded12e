// Scrolling a folder window of 500 jigsaws on a 1920 x 1080 opening screen
// (target: under 4 ms a frame). A frame is one wheel step through the whole
// path a player's wheel takes: the scroll bar's change, the folder's repaint
// of its window into the board bitmap (background, then the library over
// it), with the thumbnails already made. Run for the default window and a
// nearly full-screen one.
#include "core/Config.h"
#include "core/Gui.h"
#include "core/UtilFiles.h"
#include "engine/JigFileSample.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"
#include "library/LibraryMouse.h"

#include "QtBenchMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t jigsawCount = 500;
constexpr int32_t deskWidthPx = 1920;
constexpr int32_t deskHeightPx = 1080;
// One notch of a wheel, as the toolkit reports it.
constexpr int32_t wheelNotch = 120;

QTemporaryDir& dataFolder()
{
    static QTemporaryDir folder;
    return folder;
}

void makeFolder()
{
    QDir(JigsawsFolder()).removeRecursively();
    QDir().mkpath(JigsawsFolder() + QStringLiteral("Scroll"));
    JigFileSample::Sample sample = JigFileSample::makeSample(false);
    for (int32_t i = 0; i < jigsawCount; ++i) {
        sample.header.Title.assign(QStringLiteral("Jigsaw %1").arg(i, 3, 10, QLatin1Char('0')));
        QFile file(JigsawsFolder() + QStringLiteral("Scroll/j%1.jsm").arg(i));
        const QByteArray bytes = JigFileSample::writeSample(sample);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
}

void BM_ScrollFolderWindow(benchmark::State& state)
{
    makeFolder();
    JigConfig.DeskWidth = deskWidthPx;
    JigConfig.DeskHeight = deskHeightPx;
    GuiObj = std::make_unique<TGui>();
    GuiObj->LoadImages();
    JigsawObj = std::make_unique<TJigsaw>();
    PaintLibraryOnOpeningScreen(*JigsawObj);
    JigFolders = std::make_unique<TJigFolders>();
    JigFolders->MakeIconBitmap();
    TJigFolder* folder = JigFolders->FindFolderByName(QStringLiteral("Scroll/"));
    folder->OpenFolder(false);
    folder->SetPosition(100, 40);
    folder->Width = uint16_t(state.range(0));
    folder->Height = uint16_t(state.range(1));
    JigsawObj->SetBoardSize(deskWidthPx, deskHeightPx);
    TGuiScrollBar& bar = *folder->ScrollBar;
    // Every thumbnail made once, as after a first scroll through the folder.
    const TPoint inside{folder->Left + 40, folder->Top + 60};
    while (bar.Position < bar.Range())
        LibraryMouseWheel(*JigsawObj, inside.X, inside.Y, 0, -3 * wheelNotch);
    int32_t direction = 1;
    for (auto _ : state) {
        if (bar.Position == 0 || bar.Position == bar.Range())
            direction = -direction;
        LibraryMouseWheel(*JigsawObj, inside.X, inside.Y, 0, direction * wheelNotch);
        benchmark::DoNotOptimize(BoardBitmap->Data());
    }
    state.counters["range"] = bar.Range();
    FreeLibrary();
    JigsawObj.reset();
    GuiObj.reset();
}
BENCHMARK(BM_ScrollFolderWindow)
    ->Args({folderWidthPixels, folderHeightPixels})
    ->Args({1700, 1000})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSELLORA_DATA", dataFolder().path().toUtf8());
    return RunQtBenchmarks(argc, argv);
}
