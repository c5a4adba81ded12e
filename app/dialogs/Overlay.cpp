#include "app/dialogs/Overlay.h"

#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "engine/Jigsaw.h"

#include "ui_Overlay.h"

#include <QCloseEvent>
#include <QCursor>
#include <QLayout>
#include <QResizeEvent>

TOverlayForm* OverlayForm = nullptr;

TOverlayForm::TOverlayForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TOverlayForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("OverlayForm"));
    // Set before the first showing: changing the flags of a shown window hides it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    PaintBox1 = ui->PaintBox1;
    FormCreate();
}

TOverlayForm::~TOverlayForm()
{
    if (OverlayForm == this)
        OverlayForm = nullptr;
}

void TOverlayForm::FormCreate()
{
    // The picture covers every pixel: nothing is erased under it.
    PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
    PaintBox1->setAttribute(Qt::WA_NoSystemBackground);
    PaintBox1->OnPaint = [this](TPaintBox*, QPainter& canvas) { PaintBox1Paint(canvas); };
}

void TOverlayForm::PaintBox1Paint(QPainter& canvas)
{
    if (MainForm && MainForm->BoardReady && JigsawObj)
        JigsawObj->PaintPictureWindow(canvas, PaintBox1->size());
}

void TOverlayForm::FormResize()
{
    if (!MainForm || !MainForm->BoardReady || !JigsawObj || keepingAspect)
        return;
    TJigsaw::TPictureWindowFrame frame;
    frame.Window = frameGeometry();
    frame.Client = geometry();
    frame.Pointer = QCursor::pos();
    const std::optional<QRect> bounds = JigsawObj->ResizePictureWindow(frame);
    if (!bounds)
        return;
    keepingAspect = true;
    resize(bounds->width() - (frame.Window.width() - frame.Client.width()),
           bounds->height() - (frame.Window.height() - frame.Client.height()));
    keepingAspect = false;
    // A shown window told its size from inside its own resize gets no
    // second resize event: the picture follows the new size here.
    if (layout())
        layout()->setGeometry(rect());
}

void TOverlayForm::FormClose()
{
    if (MainForm)
        MainForm->setChecked(QStringLiteral("Picture"), false);
}

void TOverlayForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TOverlayForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    FormClose();
}
