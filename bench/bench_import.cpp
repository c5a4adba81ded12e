// Importing jigsaws from elsewhere on the disk: searching a tree of 10,000
// jigsaw files in 1,000 folders and making the plan (target: under 1 s), and
// showing that plan in the copy dialog's list (target: under 100 ms). The
// smaller trees show that both grow linearly with the files.
#include "app/dialogs/CopyJigsawsDlg.h"
#include "library/ImportJigsaws.h"

#include "QtBenchMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int filesPerFolder = 10;

// A tree of folders with filesPerFolder small jigsaw files each; folder
// names mix plain names and collection names. Made once per size.
QString tree(int folders)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> trees;
    auto& dir = trees[folders];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int f = 0; f < folders; ++f) {
            const QString folder =
                dir->path() +
                (f % 2 ? QStringLiteral("/Holiday %1/").arg(f)
                       : QStringLiteral("/Set%1_%2b/").arg(f).arg(f % 100, 2, 10, QLatin1Char('0')));
            QDir().mkpath(folder);
            for (int n = 0; n < filesPerFolder; ++n) {
                QFile file(folder + QStringLiteral("picture%1.jsm").arg(n));
                if (!file.open(QIODevice::WriteOnly) || file.write("jsm") != 3)
                    qFatal("cannot write %s", qPrintable(file.fileName()));
            }
        }
    }
    return dir->path() + u'/';
}

void BM_SearchAndPlan(benchmark::State& state)
{
    const QString root = tree(int(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        TImportPlan plan;
        SearchImportJigsaws(root, plan);
        found = plan.size();
        benchmark::DoNotOptimize(plan.data());
    }
    state.counters["files"] = double(found);
}
BENCHMARK(BM_SearchAndPlan)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ShowPlan(benchmark::State& state)
{
    TImportPlan plan;
    SearchImportJigsaws(tree(int(state.range(0))), plan);
    TCopyJigsawsDlg dialog;
    dialog.Plan() = plan;
    for (auto _ : state)
        dialog.ShowPlan();
    state.counters["files"] = double(plan.size());
}
BENCHMARK(BM_ShowPlan)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks<QApplication>(argc, argv);
}
