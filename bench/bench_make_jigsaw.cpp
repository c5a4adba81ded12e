// Making a jigsaw: the preview cut again after a change in the Make-a-Jigsaw
// window (the player drags a bar and watches), and saving the new jigsaw.
// Targets: a 24-megapixel picture at 1,000 pieces under 50 ms, at 5,000
// pieces under 100 ms; saving a 1,000-piece jigsaw of 4000 x 2660 under 0.5 s.
#include "app/dialogs/GenerateDlg.h"
#include "core/MyBitmaps.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

// A picture with detail everywhere, so that the JPEG writer has work to do.
QImage makePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 80, 150));
    g.setColorAt(1, QColor(240, 190, 60));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv((i * 37) % 360, 180, 220));
        p.drawEllipse(QPoint((i * 7919) % w, (i * 104729) % h), 40 + i % 90, 30 + i % 70);
    }
    return image;
}

// The board object with the picture in create mode, and the window set to `pieces`.
struct TCreateMode {
    TCreateMode(int w, int h, int pieces)
    {
        JigsawObj = std::make_unique<TJigsaw>();
        JigsawObj->Picture = makePicture(w, h);
        JigHeader = TJigHeader{};
        JigsawObj->SetMode(jmCreate);
        dlg = std::make_unique<TGenerateDlg>();
        dlg->show();
        dlg->findChild<QLineEdit*>(QStringLiteral("SpinEditPieces"))->setText(QString::number(pieces));
        dlg->SpinEditPiecesChange();
        odd = dlg->findChild<QScrollBar*>(QStringLiteral("OddScrollBar"));
    }
    ~TCreateMode()
    {
        dlg.reset();
        JigsawObj.reset();
    }
    std::unique_ptr<TGenerateDlg> dlg;
    QScrollBar* odd = nullptr;
};

void BM_PreviewRecutAfterBarChange(benchmark::State& state)
{
    constexpr int widthPx = 6000;
    constexpr int heightPx = 4000;
    TCreateMode create(widthPx, heightPx, int(state.range(0)));
    int position = 0;
    for (auto _ : state) {
        // Every change frees the old cut and cuts a new map from nothing.
        position = position == 5 ? 6 : 5;
        create.odd->setValue(position);
        benchmark::DoNotOptimize(JigsawObj->CutMap.data());
    }
    state.counters["pieces"] = JigHeader.PieceCount;
    state.counters["megapixels"] = double(JigHeader.BoardWidth) * JigHeader.BoardHeight / 1e6;
}
BENCHMARK(BM_PreviewRecutAfterBarChange)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SaveNewJigsaw(benchmark::State& state)
{
    QTemporaryDir folder;
    TCreateMode create(4000, 2660, 1000);
    int n = 0;
    for (auto _ : state) {
        // Each save is of a freshly cut preview into a file that did not exist.
        state.PauseTiming();
        create.odd->setValue(n % 2 ? 5 : 6);
        const QString path = folder.filePath(QStringLiteral("New %1.jsm").arg(n++));
        state.ResumeTiming();
        const TJigResult result = JigsawObj->SaveNewJigsaw(path, QStringLiteral("Bench"),
                                                           QStringLiteral("Maker"), QStringLiteral("A test"));
        if (!result)
            state.SkipWithError(result.message().toUtf8().constData());
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["pieces"] = JigHeader.PieceCount;
}
BENCHMARK(BM_SaveNewJigsaw)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
