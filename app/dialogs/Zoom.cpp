#include "app/dialogs/Zoom.h"

#include "app/mainwindow/Main.h"
#include "app/widgets/ShowSetUp.h"
#include "core/OptionsStore.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

TZoomForm* ZoomForm = nullptr;

TZoomForm::TZoomForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZoomForm"));
    // Stay on top from the start: changing the flags of a shown window hides it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

TZoomForm::~TZoomForm()
{
    if (JigsawObj)
        JigsawObj->ForgetZoomPicture();
}

QRect TZoomForm::MonitorBoundsNearest(const QWidget* window)
{
    const QRect bounds = window ? window->frameGeometry() : QRect();
    const QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    qint64 bestDistance = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect monitor = screen->geometry();
        const QRect common = monitor.intersected(bounds);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        const QPoint d = monitor.center() - bounds.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (area > bestArea ||
            (bestArea == 0 && area == 0 && (bestDistance < 0 || distance < bestDistance))) {
            bestArea = area;
            bestDistance = distance;
            nearest = screen;
        }
    }
    return nearest ? nearest->geometry() : QRect();
}

void TZoomForm::FormShow()
{
    setGeometry(MonitorBoundsNearest(parentWidget()));
    raise();
    activateWindow();
}

void TZoomForm::FormPaint(QPainter& canvas)
{
    canvas.fillRect(rect(), Qt::black);
    if (!failure.isEmpty() || !JigsawObj)
        return;
    const QString path = MainForm ? MainForm->OpenJigsawPath : QString();
    const TJigResult painted =
        JigsawObj->PaintZoomWindow(canvas, size(), path, OptionsStore.Bool(TSetting::ZoomStretch));
    if (painted)
        return;
    failure = QStringLiteral("Jigsaw %1 could not be zoomed. %2")
                  .arg(JigHeader.Title.toQString(), painted.message());
    // Never a box inside a paint event, nor one behind a window that stays
    // on top: the window goes first, and its creator tells the player.
    QTimer::singleShot(0, this, [this] {
        hide();
        reject();
    });
}

void TZoomForm::FormClick()
{
    close();
}

void TZoomForm::FormKeyDown(int)
{
    close();
}

void TZoomForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TZoomForm::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    FormPaint(canvas);
}

void TZoomForm::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    FormClick();
}

void TZoomForm::keyPressEvent(QKeyEvent* event)
{
    // A key held down since before the window came (the zoom's own short-cut)
    // repeats: only a fresh press closes it.
    if (event->isAutoRepeat())
        return;
    FormKeyDown(event->key());
}
