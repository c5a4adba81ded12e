// Filling the news dialog from a full news file: 1 MB of about 5,000
// messages, half of them read. The read ids are looked up in a set, so the
// fill grows linearly with the number of messages.
#include "app/dialogs/UpdateDlg.h"
#include "core/UtilFiles.h"
#include "online/WebUpdate.h"

#include <QApplication>
#include <QFile>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One message line of about 190 bytes.
QByteArray messageLine(int id)
{
    QByteArray line = "MsgId:" + QByteArray::number(id) + ",46000;MsgChk:1,1;Title:News item " +
                      QByteArray::number(id) + ";Body:";
    while (line.size() < 188)
        line += "More words of news. ";
    return line.left(188) + "\r\n";
}

// Writes the news file with `count` messages; every even id is read.
void writeNews(int count)
{
    QByteArray file = "Tessellora news\r\nformat 1\r\nLatestM=7.41\r\nLastM7=7.41\r\n";
    QStringList read;
    for (int id = 1; id <= count; ++id) {
        file += messageLine(id);
        if (id % 2 == 0)
            read << QString::number(id);
    }
    QFile out(TWebUpdate::VersionFilePath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        qFatal("cannot write the news file");
    QMutexLocker lock(&WebUpdate->DataLock);
    WebUpdate->IdsRead = read.join(u',');
}

void BM_FillNewsDialog(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    WebUpdate = std::make_unique<TWebUpdate>(QStringLiteral("http://127.0.0.1:9"));
    writeNews(count);
    auto dialog = std::make_unique<TUpdateDlg>();
    UpdateDlg = dialog.get();
    for (auto _ : state) {
        FillDialog();
        benchmark::DoNotOptimize(dialog->MsgListView()->topLevelItemCount());
    }
    if (dialog->MsgListView()->topLevelItemCount() != count)
        state.SkipWithError("not every message was listed");
    state.SetComplexityN(count);
    state.counters["file_bytes"] = static_cast<double>(QFile(TWebUpdate::VersionFilePath()).size());
    dialog.reset();
    WebUpdate.reset();
}
BENCHMARK(BM_FillNewsDialog)
    ->RangeMultiplier(2)
    ->Range(625, 5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("TESSELLORA_DATA", data.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
