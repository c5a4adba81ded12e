// Writing a gift file of a 1,000-piece jigsaw of a 4000 x 2660 picture with
// a 1 MB viewer and the 22 templates of the resources folder. The stored
// JPEG is copied as it stands, so the cost is reading and writing the bytes:
// O(file size). Target: under 200 ms.
#include "OpenFixture.h"

#include "core/UtilFiles.h"
#include "engine/CustPiece.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr qsizetype viewerBytes = 1 << 20;

struct TGiftFiles {
    QTemporaryDir Folder;
    QString Jigsaw;
    QString Viewer;
    QString Gift;

    TGiftFiles()
    {
        Jigsaw = Folder.filePath(QStringLiteral("gift.jsm"));
        Viewer = Folder.filePath(QStringLiteral("JigSaver.scr"));
        Gift = Folder.filePath(QStringLiteral("gift.scr"));
        const QImage picture =
            openfixture::pictureThroughJpeg(4000, 2660, Folder.filePath(QStringLiteral("photo.jpg")));
        if (picture.isNull() || !openfixture::makeJigsaw(picture, 1000, Jigsaw))
            std::fprintf(stderr, "the jigsaw for the benchmark could not be made\n");
        QFile viewer(Viewer);
        if (!viewer.open(QIODevice::WriteOnly) || viewer.write(QByteArray(viewerBytes, 'V')) != viewerBytes)
            std::fprintf(stderr, "the viewer for the benchmark could not be made\n");
        Templates.ScanFolder(ProgramFolder() + QStringLiteral("Pieces/"));
    }
};

} // namespace

static void BM_WriteGift(benchmark::State& state)
{
    static TGiftFiles files;
    TJigsaw jigsaw;
    for (auto _ : state)
        if (!jigsaw.WriteGift(files.Jigsaw, files.Viewer, files.Gift))
            state.SkipWithError("the gift could not be written");
    state.counters["templates"] = double(Templates.Count());
    state.counters["fileMB"] = double(QFileInfo(files.Gift).size()) / (1 << 20);
}
BENCHMARK(BM_WriteGift)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
