// The library from the disk: building it from a root of 2,000 jigsaws in 20
// folders, every folder opened so that every header is read (target: under
// 0.3 s, growing linearly with the files), and writing both layout files
// (target: under 20 ms). Drawing the opening screen at 1920 x 1080 with 500
// jigsaws in open folder windows once their thumbnails are cached (target:
// under 10 ms), and the first drawing of 100 loose thumbnails (target: under
// 0.3 s).
#include "core/Config.h"
#include "core/Gui.h"
#include "core/UtilFiles.h"
#include "engine/JigFileSample.h"
#include "library/Library.h"

#include "QtBenchMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t folderCount = 20;
constexpr int32_t deskWidthPx = 1600;
constexpr int32_t deskHeightPx = 1000;

QTemporaryDir& dataFolder()
{
    static QTemporaryDir folder;
    return folder;
}

void writeJigsaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A fresh library root: jigsaws spread over the folders, or all loose.
void makeRoot(int32_t jigsaws, bool loose)
{
    QDir(JigsawsFolder()).removeRecursively();
    QDir().mkpath(JigsawsFolder());
    JigFileSample::Sample sample = JigFileSample::makeSample(false);
    for (int32_t f = 0; f < folderCount; ++f)
        QDir().mkpath(JigsawsFolder() + QStringLiteral("Folder %1").arg(f));
    for (int32_t i = 0; i < jigsaws; ++i) {
        sample.header.Title.assign(QStringLiteral("Jigsaw %1").arg(i));
        const QString folder = loose ? QString() : QStringLiteral("Folder %1/").arg(i % folderCount);
        writeJigsaw(JigsawsFolder() + folder + QStringLiteral("j%1.jsm").arg(i),
                    JigFileSample::writeSample(sample));
    }
    JigConfig.DeskWidth = deskWidthPx;
    JigConfig.DeskHeight = deskHeightPx;
}

void BM_BuildLibrary(benchmark::State& state)
{
    const auto jigsaws = int32_t(state.range(0));
    makeRoot(jigsaws, false);
    for (auto _ : state) {
        auto library = std::make_unique<TJigFolders>();
        for (TJigFolder* folder : library->Folders())
            folder->OpenFolder(false);
        benchmark::DoNotOptimize(library->Items.data());
        state.PauseTiming();
        library.reset(); // saves the layout: not part of building
        state.ResumeTiming();
    }
    state.SetComplexityN(jigsaws);
}
BENCHMARK(BM_BuildLibrary)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SaveLayout(benchmark::State& state)
{
    makeRoot(2000, true);
    auto library = std::make_unique<TJigFolders>();
    library->MakeIconBitmap();
    library->Tidy(TTidySender::TidyPrimaryItem);
    for (auto _ : state)
        benchmark::DoNotOptimize(library->SaveLayout());
}
BENCHMARK(BM_SaveLayout)->Unit(benchmark::kMillisecond);

// The skin's pictures, loaded once, so that frames are drawn as in the game.
void loadSkinPictures()
{
    if (GuiObj)
        return;
    GuiObj = std::make_unique<TGui>();
    GuiObj->LoadImages();
}

// A library laid out on a full-HD desk with the skin's pictures loaded.
std::unique_ptr<TJigFolders> makeScreenLibrary(int32_t jigsaws, bool loose)
{
    loadSkinPictures();
    makeRoot(jigsaws, loose);
    JigConfig.DeskWidth = 1920;
    JigConfig.DeskHeight = 1080;
    auto library = std::make_unique<TJigFolders>();
    library->MakeIconBitmap();
    library->Tidy(TTidySender::TidyPrimaryItem);
    return library;
}

void BM_PaintOpeningScreen(benchmark::State& state)
{
    auto library = makeScreenLibrary(500, false);
    for (TJigFolder* folder : library->Folders())
        folder->OpenFolder(false);
    TMyBitmap desk;
    desk.SetSize(1920, 1080);
    library->Paint(desk, desk.GetClientRect()); // makes the thumbnails
    for (auto _ : state) {
        desk.Clear();
        library->Paint(desk, desk.GetClientRect());
        benchmark::DoNotOptimize(desk.Data());
    }
}
BENCHMARK(BM_PaintOpeningScreen)->Unit(benchmark::kMillisecond);

void BM_FirstThumbnails(benchmark::State& state)
{
    auto library = makeScreenLibrary(100, true);
    TMyBitmap desk;
    desk.SetSize(1920, 1080);
    for (auto _ : state) {
        state.PauseTiming();
        library->DropThumbnails();
        desk.Clear();
        state.ResumeTiming();
        library->Paint(desk, desk.GetClientRect());
        benchmark::DoNotOptimize(desk.Data());
    }
}
BENCHMARK(BM_FirstThumbnails)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSELLORA_DATA", dataFolder().path().toUtf8());
    return RunQtBenchmarks(argc, argv);
}
