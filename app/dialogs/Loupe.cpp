#include "app/dialogs/Loupe.h"

#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "engine/Jigsaw.h"
#include "engine/LoupeView.h"
#include "engine/Move.h"

#include "ui_Loupe.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPainter>
#include <QTimer>

TLoupeForm* LoupeForm = nullptr;

namespace {

// 40 pictures a second.
constexpr int loupeTickMs = 25;

struct TMagnification {
    int ratio;
    const char* text;
};
// The magnifications the preferences offer.
constexpr TMagnification magnifications[] = {{150, "1.5 x"}, {200, "2 x"}, {300, "3 x"}, {400, "4 x"}};

} // namespace

TLoupeForm::TLoupeForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TLoupeForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("LoupeForm"));
    // Only a close button; set before the first showing, since changing the
    // flags of a shown window hides it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Image1 = ui->Image1;
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(loupeTickMs);
    connect(Timer1, &QTimer::timeout, this, &TLoupeForm::Timer1Timer);
    FormCreate();
}

TLoupeForm::~TLoupeForm()
{
    FormDestroy();
    if (LoupeForm == this)
        LoupeForm = nullptr;
}

QString TLoupeForm::CaptionFor(int ratio)
{
    for (const TMagnification& m : magnifications)
        if (m.ratio == ratio)
            return QStringLiteral("Loupe: %1").arg(QString::fromLatin1(m.text));
    return {};
}

void TLoupeForm::FormCreate()
{
    // A toolkit timer with interval 0 would fire without pause: stopped
    // instead, until the window is shown.
    TimerInterval = Timer1->interval();
    Timer1->stop();
    Image1->setAttribute(Qt::WA_OpaquePaintEvent);
    Image1->setAttribute(Qt::WA_NoSystemBackground);
    Image1->OnPaint = [this](TPaintBox*, QPainter& canvas) { Image1Paint(canvas); };
}

void TLoupeForm::FormShow()
{
    Timer1->start(TimerInterval);
}

void TLoupeForm::FormHide()
{
    Timer1->stop();
}

void TLoupeForm::FormDestroy()
{
    Timer1->stop();
}

void TLoupeForm::FormClose()
{
    if (MainForm)
        MainForm->setChecked(QStringLiteral("Loupe"), false);
}

void TLoupeForm::FormResize()
{
    picture.SetSize(0, 0);
}

void TLoupeForm::Timer1Timer()
{
    // Nothing to show without a board or while its raster is made again
    // (pieces shaped or turned).
    if (!MainForm || !MainForm->BoardReady || !JigsawObj || JigsawObj->MakingPieces() || !BoardBitmap ||
        BoardBitmap->Width <= 0 || BoardBitmap->Height <= 0)
        return;
    DrawMagnified(*BoardBitmap, MainForm->PaintBox1->mapFromGlobal(QCursor::pos()), MainForm->LoupeRatio);
}

void TLoupeForm::DrawMagnified(const TMyBitmap& board, QPoint pointer, int ratio)
{
    const int32_t w = Image1->width();
    const int32_t h = Image1->height();
    if (w <= 0 || h <= 0)
        return;
    const TRect s =
        LoupeView::SourceRect(TPoint{pointer.x(), pointer.y()}, w, h, ratio, board.Width, board.Height);
    if (picture.Width != w || picture.Height != h) {
        picture.SetPixelFormat(pf32bit);
        picture.SetSize(w, h);
    }
    LoupeView::Stretch(picture, board, s);
    Image1->repaint();
}

void TLoupeForm::Image1Paint(QPainter& canvas)
{
    if (picture.Width <= 0 || picture.Height <= 0) {
        canvas.fillRect(Image1->rect(), Qt::black);
        return;
    }
    // The picture centred, black around it until the next tick fills it.
    const int x = (Image1->width() - picture.Width) / 2;
    const int y = (Image1->height() - picture.Height) / 2;
    canvas.translate(x, y);
    picture.DrawTo(canvas, picture.GetClientRect());
}

void TLoupeForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Any showing, the window system's too: the timer runs while the window shows.
    FormShow();
}

void TLoupeForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    FormHide();
}

void TLoupeForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    FormClose();
}

void TLoupeForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}
