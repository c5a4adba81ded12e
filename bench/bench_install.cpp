// Installing the supplied jigsaws with "Don't pause": 5, 10 and 20 entries of
// 1600 x 1200 pictures (target: under 60 ms a jigsaw, growing linearly with
// the entries). Each entry decodes its picture for the thumbnail and the board
// colour and writes its file. Then the same followed by the library's rebuild
// from the disk, as the installer's window ends (target: 20 jigsaws under
// 1.5 s).
#include "core/UtilFiles.h"
#include "library/InstallJigsaws.h"
#include "library/Library.h"

#include "QtBenchMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A list of n entries over the game's own pictures, in a folder of its own.
QString listOf(const QTemporaryDir& dir, int n)
{
    const QString source = QStringLiteral(SUPPLIED_JIGSAWS_FOLDER "/");
    const QStringList pictures = QDir(source).entryList({QStringLiteral("*.jsm")}, QDir::Files, QDir::Name);
    QByteArray list;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        QFile::copy(source + pictures[i % pictures.size()],
                    dir.path() + u'/' + name + QStringLiteral(".jsm"));
        list += QString::asprintf("p%d\r\n%d 7 $%08x %d Picture %d\r\nA picture.#\r\n", i, 50 + 20 * i,
                                  unsigned(i), 1 + i % 6, i)
                    .toUtf8();
    }
    QFile file(dir.path() + QStringLiteral("/jiglist.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size())
        qFatal("cannot write the list");
    return file.fileName();
}

QTemporaryDir& dataFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Installs n entries into an empty library root each time, the library
// rebuilt from the disk afterwards when asked.
void installEntries(benchmark::State& state, bool rebuild)
{
    const int n = int(state.range(0));
    QTemporaryDir supplied;
    const QString list = listOf(supplied, n);
    TInstallHooks hooks;
    hooks.Error = [](const QString& text) { qFatal("%s", qPrintable(text)); };
    for (auto _ : state) {
        state.PauseTiming();
        QDir(JigsawsFolder()).removeRecursively();
        state.ResumeTiming();
        const TInstallResult result = InstallJigsaws(list, JigsawsFolder(), hooks);
        if (rebuild)
            ReloadLibrary(true);
        if (result.Installed != n)
            state.SkipWithError("not every jigsaw was installed");
    }
    FreeLibrary();
    state.counters["per_jigsaw_ms"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InstallDontPause(benchmark::State& state)
{
    installEntries(state, false);
}
BENCHMARK(BM_InstallDontPause)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_InstallAndRebuildLibrary(benchmark::State& state)
{
    installEntries(state, true);
}
BENCHMARK(BM_InstallAndRebuildLibrary)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("TESSELLORA_DATA", dataFolder().path().toUtf8());
    return RunQtBenchmarks(argc, argv);
}
