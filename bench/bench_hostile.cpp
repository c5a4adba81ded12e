// Hostile inputs the game must refuse or handle in well under half a second
// and 300 MB (peakMB is the process's peak resident size after the runs; run
// one at a time with --benchmark_filter to see each one's own): pictures
// whose headers lie (arg: which one; none of these files, under 1 KB, may
// cost 64 MB), a texture file of 66 bytes, a tray of 16383 x 16383 drawn
// through a small clip, and a news file of 35,000 control messages counted.
#include "common/LyingPictures.h"
#include "common/PeakMemory.h"

#include "core/Config.h"
#include "core/MyBitmaps.h"
#include "core/PictureDecoder.h"
#include "core/UtilFiles.h"
#include "engine/Boxes.h"
#include "online/WebUpdate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

namespace {

double peakMegabytes()
{
    return double(PeakMemoryBytes()) / (1024.0 * 1024.0);
}

} // namespace

static void BM_RefuseLyingPicture(benchmark::State& state)
{
    const auto pictures = LyingPictures::lyingPictures();
    const auto& picture = pictures.at(size_t(state.range(0)));
    for (auto _ : state) {
        if (DecodePictureBytes(picture.bytes).ok())
            state.SkipWithError("the picture was opened");
    }
    state.SetLabel(picture.name);
    state.counters["fileBytes"] = double(picture.bytes.size());
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_RefuseLyingPicture)
    ->DenseRange(0, int(LyingPictures::lyingPictures().size()) - 1)
    ->Unit(benchmark::kMillisecond);

// The 8-bit texture reader given a 66-byte file whose header claims 65535 x
// 4096 pixels and an image size of 4 bytes.
static void BM_RefuseTinyTexture(benchmark::State& state)
{
    QByteArray bytes = LyingPictures::bmp8Claiming(65535, 4096, 0);
    qToLittleEndian<uint32_t>(4, bytes.data() + 34); // the image size
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texture.bmp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        state.SkipWithError("cannot write the texture");
    file.close();
    for (auto _ : state) {
        TMyBitmap texture;
        TLogPalette palette;
        if (texture.LoadFromBMP(path, palette))
            state.SkipWithError("the texture was read");
    }
    state.counters["fileBytes"] = double(bytes.size());
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_RefuseTinyTexture)->Unit(benchmark::kMillisecond);

static void BM_DrawHugeTrayThroughClip(benchmark::State& state)
{
    TMyBitmap desk;
    desk.SetPixelFormat(pf32bit);
    desk.SetSize(1280, 800);
    TBox tray(1, nullptr);
    tray.SetBoundsRect(Bounds(-40, -30, 16383, 16383));
    tray.Open = true;
    const TRect clip = Bounds(120, 90, 300, 200);
    for (auto _ : state)
        tray.Draw(desk, &clip, bmCopy);
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_DrawHugeTrayThroughClip)->Unit(benchmark::kMillisecond);

static void BM_CountNewsFlood(benchmark::State& state)
{
    QByteArray text = "news\nformat 1\nLatestM=7.41\nLastM7=7.41\n";
    for (int i = 1; i <= 35000; ++i)
        text += "MsgId:-" + QByteArray::number(i) + ";MsgChk:1;Title:Other;Body:x\n";
    {
        QFile file(TWebUpdate::VersionFilePath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    TWebUpdate news(QStringLiteral("http://127.0.0.1:9"));
    for (auto _ : state)
        news.CountUnread();
    QFile::remove(TWebUpdate::VersionFilePath());
    state.counters["fileKB"] = double(text.size()) / 1024.0;
    state.counters["idsReadKB"] = double(news.IdsRead.size()) / 1024.0;
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_CountNewsFlood)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The news file goes to a data folder of the run's own.
    const QTemporaryDir data;
    qputenv("TESSELLORA_DATA", QFile::encodeName(data.path()));
    return RunQtBenchmarks(argc, argv);
}
