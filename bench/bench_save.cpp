// Saving a game of a 24-megapixel jigsaw (6000 x 4000) of about 100, 1,000
// and 10,000 pieces, from the game's own saved game, against writing the same number of bytes to the same
// folder with write() and fsync(): the durability a save gives. The ratio of the two, measured in the same
// run, is the counter "vsWrite". The same save started while play goes on holds the game's thread only while
// it takes what the file holds; so do the first save after the game was opened (also with the file in play
// touched since), a save after the pieces were shaped anew at the same cut (another outline) and a save after
// a new piece size.
#include "OpenFixture.h"
#include "QtBenchMain.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int32_t pictureWidthPx = 6000;
constexpr int32_t pictureHeightPx = 4000;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A game of the jigsaw in play, saved once.
struct TSaveFixture {
    QTemporaryDir Folder;
    std::unique_ptr<TJigsaw> Jigsaw;
    QString JigsawPath;
    QString GamePath;
    int32_t Pieces = 0;

    explicit TSaveFixture(int32_t pieces) : Pieces(pieces)
    {
        JigsawPath = Folder.filePath(QStringLiteral("bench.jsm"));
        GamePath = Folder.filePath(QStringLiteral("bench.jss"));
        const QImage picture = openfixture::pictureThroughJpeg(pictureWidthPx, pictureHeightPx,
                                                               Folder.filePath(QStringLiteral("photo.jpg")));
        if (picture.isNull() || !openfixture::makeJigsaw(picture, pieces, JigsawPath)) {
            std::fprintf(stderr, "the jigsaw for the benchmark could not be made\n");
            return;
        }
        Jigsaw = std::make_unique<TJigsaw>();
        Jigsaw->FileDialogValues.ScaleOrig = true;
        Jigsaw->SetMode(jmPlay);
        if (!Jigsaw->Load(JigsawPath, true, 0, 0, unscaledPercent, 0, -1) || !Jigsaw->SaveGame(GamePath))
            Jigsaw.reset();
    }
};

// One fixture at a time: the board's header is the game's one global.
TSaveFixture* fixture(int32_t pieces)
{
    static std::unique_ptr<TSaveFixture> instance;
    if (!instance || instance->Pieces != pieces) {
        instance.reset();
        instance = std::make_unique<TSaveFixture>(pieces);
    }
    return instance->Jigsaw ? instance.get() : nullptr;
}

// Writes the bytes to a new file in the folder with write() and makes them
// durable with fsync(); false when any step fails.
bool writeAndSync(const QString& path, const std::vector<char>& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool synced = done == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

// The whole save, until the file is on the disk, timed by hand; each
// iteration also writes the same number of bytes the plain way. The second
// argument 1: a save that cuts the board-scale shapes the file stores; 0: a
// later save, which reuses them.
static void BM_SaveGame(benchmark::State& state)
{
    TSaveFixture* f = fixture(int32_t(state.range(0)));
    const bool firstSave = state.range(1) != 0;
    if (!f) {
        state.SkipWithError("the jigsaw could not be made");
        return;
    }
    const std::vector<char> plain(size_t(QFileInfo(f->GamePath).size()), 'x');
    const QString plainPath = f->Folder.filePath(QStringLiteral("plain.bin"));
    double saveSeconds = 0;
    double writeSeconds = 0;
    for (auto _ : state) {
        f->Jigsaw->Modified = true;
        if (firstSave)
            f->Jigsaw->ForgetFileShapes();
        const Clock::time_point start = Clock::now();
        if (!f->Jigsaw->SaveGame(f->GamePath)) {
            state.SkipWithError("save failed");
            break;
        }
        const double save = secondsSince(start);
        state.SetIterationTime(save);
        saveSeconds += save;
        const Clock::time_point plainStart = Clock::now();
        if (!writeAndSync(plainPath, plain)) {
            state.SkipWithError("plain write failed");
            break;
        }
        writeSeconds += secondsSince(plainStart);
    }
    state.counters["pieces"] = double(f->Jigsaw->Pieces.size());
    state.counters["fileMB"] = double(plain.size()) / (1 << 20);
    state.counters["writeMs"] = benchmark::Counter(writeSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["vsWrite"] = writeSeconds > 0 ? saveSeconds / writeSeconds : 0;
}
BENCHMARK(BM_SaveGame)
    ->ArgsProduct({{100, 1000, 10000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

namespace {

// Starts a save of the game in play and times how long the game's thread is
// held (the iteration's time) and until the file is written (added to
// writtenSeconds); false, with the benchmark stopped, when the save fails.
bool timeStartedSave(benchmark::State& state, TSaveFixture& f, double& writtenSeconds)
{
    bool saved = false;
    const Clock::time_point start = Clock::now();
    const TJigResult started =
        f.Jigsaw->StartSaveGame(f.GamePath, [&saved](const TJigResult& result) { saved = result.ok(); });
    state.SetIterationTime(secondsSince(start));
    f.Jigsaw->WaitForSaves();
    writtenSeconds += secondsSince(start);
    if (started && saved)
        return true;
    state.SkipWithError("save failed");
    return false;
}

// The pieces shaped anew at the same cut, as another outline shapes them.
bool shapeAnewAtTheSameCut(TJigsaw& jigsaw)
{
    const uint32_t seed = RandSeed;
    RandSeed = JigHeader.Seed;
    const bool made = jigsaw.MakePieces();
    RandSeed = seed;
    return made;
}

// Each iteration makes a change to the game, timed into the counter named,
// then starts a save: the time the game's thread is held by the save is the
// benchmark's time, "writtenMs" until the file is on the disk.
void changeThenSave(benchmark::State& state, const char* changeCounter,
                    const std::function<bool(TSaveFixture&)>& change)
{
    TSaveFixture* f = fixture(int32_t(state.range(0)));
    if (!f) {
        state.SkipWithError("the jigsaw could not be made");
        return;
    }
    double changeSeconds = 0;
    double writtenSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point changing = Clock::now();
        if (!change(*f)) {
            state.SkipWithError("the game could not be changed");
            break;
        }
        changeSeconds += secondsSince(changing);
        f->Jigsaw->Modified = true;
        if (!timeStartedSave(state, *f, writtenSeconds))
            break;
    }
    state.counters[changeCounter] =
        benchmark::Counter(changeSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["writtenMs"] =
        benchmark::Counter(writtenSeconds * 1000, benchmark::Counter::kAvgIterations);
}

} // namespace

// The same save started while play goes on: the time the game's thread is
// held (what the file holds taken, and the file shapes when they must be
// cut) is the benchmark's time; "writtenMs" is until the file is on the disk.
// The second argument 1: the file shapes forgotten, so that the save cuts
// them as every save after the pieces were shaped did before; 0: a later save.
static void BM_StartSaveGame(benchmark::State& state)
{
    TSaveFixture* f = fixture(int32_t(state.range(0)));
    if (!f) {
        state.SkipWithError("the jigsaw could not be made");
        return;
    }
    const bool cutting = state.range(1) != 0;
    double writtenSeconds = 0;
    for (auto _ : state) {
        f->Jigsaw->Modified = true;
        if (cutting)
            f->Jigsaw->ForgetFileShapes();
        if (!timeStartedSave(state, *f, writtenSeconds))
            break;
    }
    state.counters["writtenMs"] =
        benchmark::Counter(writtenSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartSaveGame)
    ->ArgsProduct({{100, 1000, 10000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A save after the pieces were shaped anew at the same cut (another
// outline); "shapeMs" is the shaping.
static void BM_StartSaveAfterAnotherOutline(benchmark::State& state)
{
    changeThenSave(state, "shapeMs", [](TSaveFixture& f) { return shapeAnewAtTheSameCut(*f.Jigsaw); });
}
// Each iteration shapes a 24-megapixel jigsaw again: a few are enough.
BENCHMARK(BM_StartSaveAfterAnotherOutline)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A save after each change of the piece size (between 100 % and 80 % of the
// picture, read from the saved game as the game reads it); "resizeMs" is the
// change itself.
static void BM_StartSaveAfterNewPieceSize(benchmark::State& state)
{
    changeThenSave(state, "resizeMs", [](TSaveFixture& f) {
        constexpr int32_t otherScale = 80;
        const int32_t scale = JigHeader.Scale == unscaledPercent ? otherScale : unscaledPercent;
        return f.Jigsaw->Rescale(scale, f.GamePath).ok();
    });
}
// Each iteration cuts and shapes a 24-megapixel jigsaw again: a few are enough.
BENCHMARK(BM_StartSaveAfterNewPieceSize)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first save after the saved game was opened again; "openMs" is the opening.
static void BM_FirstSaveAfterOpening(benchmark::State& state)
{
    changeThenSave(state, "openMs", [](TSaveFixture& f) {
        f.Jigsaw->SetMode(jmPlay);
        return f.Jigsaw->Load(f.GamePath, false, 0, 0, 0, 0, -1).ok();
    });
}
// Each iteration opens a 24-megapixel game: a few are enough.
BENCHMARK(BM_FirstSaveAfterOpening)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first save after the saved game was opened again, with nothing changed
// (second argument 0) or with its file touched after the opening (1), as a
// sync tool or a backup may: the changed file is not read, and its mask
// sheet is cut again where the save is written. The time the game's thread
// is held is the benchmark's time; "writtenMs" is until the file is written.
static void BM_FirstSaveAfterATouch(benchmark::State& state)
{
    const bool touched = state.range(1) != 0;
    changeThenSave(state, "openMs", [touched](TSaveFixture& f) {
        f.Jigsaw->SetMode(jmPlay);
        if (!f.Jigsaw->Load(f.GamePath, false, 0, 0, 0, 0, -1))
            return false;
        return !touched || ::utimensat(AT_FDCWD, QFile::encodeName(f.GamePath).constData(), nullptr, 0) == 0;
    });
}
// Each iteration opens a 24-megapixel game: a few are enough.
BENCHMARK(BM_FirstSaveAfterATouch)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
