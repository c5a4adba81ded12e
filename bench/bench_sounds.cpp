// Event sounds on OpenAL's null device: starting a built-in sound (it runs
// inside a drop) and putting back 40 played blocks.
#include "QtBenchMain.h"
#include "core/Config.h"
#include "core/Sounds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <thread>

namespace {

// Opens the resource, reads the header, fills and queues up to 40 blocks.
void BM_PlayBuiltInSound(benchmark::State& state)
{
    JigConfig.Sound = true;
    TSounds sounds;
    if (!sounds.DeviceOK) {
        state.SkipWithError("no OpenAL device (set ALSOFT_DRIVERS=null)");
        return;
    }
    sounds.Events[0] = QString::number(state.range(0));
    for (auto _ : state)
        sounds.Play(1, TSounds::ModeInterrupt);
}
// Sound 1 is a click of 2 blocks; sound 7, the longest, fills 38.
BENCHMARK(BM_PlayBuiltInSound)->Arg(1)->Arg(7)->Unit(benchmark::kMicrosecond);

QByteArray u32(uint32_t v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// 16-bit stereo at a high rate, so the null device plays 40 blocks in a few milliseconds.
QByteArray longWave(int blocks)
{
    constexpr uint32_t rate = 44100 * 8;
    const uint32_t dataBytes = uint32_t(blocks) * TOpenAL::TransferBytes;
    QByteArray fmt;
    fmt += QByteArray("\x01\x00\x02\x00", 4) + u32(rate) + u32(rate * 4) + QByteArray("\x04\x00\x10\x00", 4);
    QByteArray wave = "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + fmt + "data" + u32(dataBytes);
    QByteArray samples(dataBytes, '\0');
    for (uint32_t i = 0; i < dataBytes; ++i)
        samples[i] = char(i * 7);
    return wave + samples;
}

// Waits until the device has played all 40 blocks.
bool waitForPlayedBlocks()
{
    for (int tries = 0; tries < 2000; ++tries) {
        if (OpenALPlayer->Device->GetSourcei(OpenALPlayer->Source, AL::BuffersProcessed) >=
            TOpenAL::BufferCount)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void BM_Refill40Blocks(benchmark::State& state)
{
    TSounds sounds;
    if (!sounds.DeviceOK) {
        state.SkipWithError("no OpenAL device (set ALSOFT_DRIVERS=null)");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.wav"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(longWave(400)) < 0) {
        state.SkipWithError("cannot write the sound");
        return;
    }
    out.close();
    constexpr int refillsPerFile = 9; // 400 blocks: the first fill and nine refills of 40
    int refills = refillsPerFile;
    for (auto _ : state) {
        if (refills == refillsPerFile) {
            OpenALPlayer->PlayWave(file, false);
            refills = 0;
        }
        ++refills;
        if (!waitForPlayedBlocks()) {
            state.SkipWithError("the null device played nothing");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool more = OpenALPlayer->Refill();
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(more);
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(BM_Refill40Blocks)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);

// A 10 MB sound file, its samples after a run of empty chunks (arg 1) or
// straight after its header (arg 0): started on the calling thread, which
// must be done (played or refused) within a tenth of a second.
void BM_PlayTenMegabyteFile(benchmark::State& state)
{
    constexpr int fileBytes = 10 * 1000 * 1000;
    const bool padded = state.range(0) != 0;
    TSounds sounds;
    if (!sounds.DeviceOK) {
        state.SkipWithError("no OpenAL device (set ALSOFT_DRIVERS=null)");
        return;
    }
    QByteArray wave = longWave(padded ? 1 : fileBytes / TOpenAL::TransferBytes);
    if (padded) {
        const qsizetype dataAt = wave.indexOf("data");
        const QByteArray empty = QByteArray("JUNK") + u32(0);
        wave.insert(dataAt, empty.repeated((fileBytes - wave.size()) / empty.size()));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ten.wav"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(wave) != wave.size()) {
        state.SkipWithError("cannot write the sound");
        return;
    }
    out.close();
    for (auto _ : state)
        OpenALPlayer->PlayWave(file, false);
    state.SetLabel(padded ? "samples after 10 MB of empty chunks" : "10 MB of samples");
    state.counters["fileMB"] = double(wave.size()) / 1e6;
}
BENCHMARK(BM_PlayTenMegabyteFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ALSOFT_DRIVERS"))
        qputenv("ALSOFT_DRIVERS", "null");
    return RunQtBenchmarks(argc, argv);
}
