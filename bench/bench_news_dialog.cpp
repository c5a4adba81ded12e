// Filling the news dialog from a full news file: 1 MB of about 5,000
// messages, half of them read. The read ids are looked up in a set, so the
// fill grows linearly with the number of messages.
// Showing a hostile message: a news file of one message whose body the rich
// text could not lay out as it stands (arg: which body). The dialog must be
// shown and its message laid out and painted within half a second and
// 300 MB (peakMB: the process's peak resident size after the runs).
#include "app/dialogs/SimpleIpHtml.h"
#include "app/dialogs/UpdateDlg.h"
#include "common/PeakMemory.h"
#include "core/UtilFiles.h"
#include "online/WebUpdate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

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

// Bodies of one line each, up to the 1 MB the news reader takes.
std::vector<std::pair<const char*, QByteArray>> hostileBodies()
{
    constexpr int fileBytes = 1000 * 1000;
    const auto fill = [](const QByteArray& piece, const QByteArray& end = {}) {
        const qsizetype times = (fileBytes - 200) / (piece.size() + end.size());
        return piece.repeated(times) + end.repeated(times);
    };
    QByteArray pictures;
    for (int i = 0; i < 1000; ++i)
        pictures += "<img src=\"Skins/misty.jpg?" + QByteArray::number(i) + "\">";
    return {
        {"a table padded by 2147483647", "<table cellpadding=2147483647><tr><td>x</td></tr></table>"},
        {"1,000 nested tables", QByteArray("<table><tr><td>").repeated(1000) + "x" +
                                    QByteArray("</td></tr></table>").repeated(1000)},
        {"1 MB of nested tables", fill("<table cellpadding=99><tr><td>", "</td></tr></table>")},
        {"1,000 pictures of one file", pictures},
        {"1 MB of paragraphs", fill("<p>x</p>")},
        {"1 MB of line breaks", fill("<br>")},
        {"1 MB of text", fill("words ")},
        {"1 MB of one word", fill("w")},
        {"1 MB of nested big fonts", fill("<font size=7><b>")},
        {"1 MB of links", fill("<a href=x>y</a>")},
    };
}

void BM_ShowHostileMessage(benchmark::State& state)
{
    const auto bodies = hostileBodies();
    const auto& [name, body] = bodies.at(size_t(state.range(0)));
    WebUpdate = std::make_unique<TWebUpdate>(QStringLiteral("http://127.0.0.1:9"));
    const QByteArray file = "Tessellora news\r\nformat 1\r\nLatestM=7.41\r\nLastM7=7.41\r\n"
                            "MsgId:1,46000;MsgChk:1,1;Title:Hostile;Body:" +
                            body + "\r\n";
    QFile out(TWebUpdate::VersionFilePath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        qFatal("cannot write the news file");
    out.close();
    for (auto _ : state) {
        auto dialog = std::make_unique<TUpdateDlg>();
        UpdateDlg = dialog.get();
        dialog->show(); // fills the dialog and shows the top message
        TSimpleIpHtml* panel = dialog->Body();
        benchmark::DoNotOptimize(panel->document()->documentLayout()->documentSize());
        benchmark::DoNotOptimize(panel->viewport()->grab());
        dialog.reset();
    }
    WebUpdate.reset();
    state.SetLabel(name);
    state.counters["fileKB"] = double(file.size()) / 1024.0;
    state.counters["peakMB"] = double(PeakMemoryBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ShowHostileMessage)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(3);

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
