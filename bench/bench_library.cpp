// The library from the disk: building it from a root of 2,000 jigsaws in 20
// folders, every folder opened so that every header is read (target: under
// 0.3 s, growing linearly with the files), and writing both layout files
// (target: under 20 ms).
#include "core/Config.h"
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSELLORA_DATA", dataFolder().path().toUtf8());
    return RunQtBenchmarks(argc, argv);
}
