// Opening a small file that claims far more than it holds: a jigsaw file of
// a few kilobytes whose header says 16383 x 4096 pixels over a 64 x 48 JPEG
// (arg 1: the JPEG's frame header says so too). It must be
// refused in well under half a second and 300 MB (peakMB is the process's
// peak resident size after the runs).
#include "core/Config.h"
#include "engine/JigFileWriter.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <memory>

namespace {

constexpr int32_t claimedWidthPx = 16383;
constexpr int32_t claimedHeightPx = 4096;
constexpr int32_t cols = 16;
constexpr int32_t rows = 4;
constexpr int32_t realWidthPx = 64;
constexpr int32_t realHeightPx = 48;

// arg claimsInFrame: the JPEG's own frame header claims the size too.
QByteArray claimingFile(bool claimsInFrame)
{
    TJigFileSnapshot s;
    TJigHeader& h = s.Header;
    h.Version = 5;
    h.VersionText.assign(QStringLiteral("v7.41"));
    h.Style = 1;
    h.Irregularity = 5;
    h.Seed = 77;
    h.Scale = 100;
    h.PicWidth = h.BoardWidth = claimedWidthPx;
    h.PicHeight = h.BoardHeight = claimedHeightPx;
    h.Cols = cols;
    h.Rows = rows;
    h.PieceCount = h.RequestedPieces = cols * rows;
    h.CellWidth = h.CellHeight = 8;
    h.SheetWidth = 8 * cols;
    h.SheetHeight = 8 * rows;
    s.Mask.assign(2 * size_t(h.SheetHeight) * (h.SheetWidth / 8u), 0xFF);
    h.MaskSize = uint32_t(s.Mask.size());
    s.Shapes.resize(h.PieceCount);
    QImage picture(realWidthPx, realHeightPx, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    s.PictureImage = picture;
    s.Thumbnail = picture.scaled(16, 12);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TJigHeader written;
    TJigPlayRecord play;
    WriteJigFileSections(out, s, written, play);
    QByteArray bytes = out.data();
    if (claimsInFrame) {
        const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2), qsizetype(written.PicturePos));
        if (sof > 0) {
            bytes[sof + 5] = char(claimedHeightPx >> 8);
            bytes[sof + 6] = char(claimedHeightPx & 0xFF);
            bytes[sof + 7] = char(claimedWidthPx >> 8);
            bytes[sof + 8] = char(claimedWidthPx & 0xFF);
        }
    }
    return bytes;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

static void BM_RefuseClaimingFile(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("claims.jsm"));
    const QByteArray bytes = claimingFile(state.range(0) != 0);
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    auto jigsaw = std::make_unique<TJigsaw>();
    jigsaw->FileDialogValues.ScaleOrig = true;
    for (auto _ : state) {
        jigsaw->SetMode(jmPlay);
        if (jigsaw->Load(path, true, 0, 0, 100, 0, -1))
            state.SkipWithError("the file was opened");
    }
    state.counters["fileKB"] = double(bytes.size()) / 1024.0;
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_RefuseClaimingFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
