// Docking the tool bar and the tray bar: a bar dragged by its free area onto
// a side of the board takes that side; bars turned from a row to a column
// (or back) stand their buttons the other way.
#include "app/mainwindow/Main.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <utility>

namespace {

bool isSide(TAlign align)
{
    return align == TAlign::alLeft || align == TAlign::alRight;
}

bool isTopOrBottom(TAlign align)
{
    return align == TAlign::alTop || align == TAlign::alBottom;
}

// Drags a bar by the mouse: a left press on the bar's free area (its
// buttons take their own presses), a move past the drag distance, and the
// release over the board drops it there when a side is under the pointer.
class TBarDragger : public QObject {
public:
    TBarDragger(TMainForm* form, QWidget* bar) : QObject(bar), form(form), bar(bar)
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != bar)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            pressAt = mouse->globalPosition().toPoint();
            pressed = true;
            dragging = false;
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed || !(mouse->buttons() & Qt::LeftButton))
                return false;
            const QPoint at = mouse->globalPosition().toPoint();
            if (!dragging && (at - pressAt).manhattanLength() >= QApplication::startDragDistance())
                dragging = true;
            if (dragging)
                bar->setCursor(dropAllowed(at) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !pressed)
                return false;
            const bool dropped = dragging;
            pressed = false;
            dragging = false;
            bar->unsetCursor();
            if (dropped) {
                const QPoint at = mouse->globalPosition().toPoint();
                if (dropAllowed(at)) {
                    const QPoint p = form->PaintBox1->mapFromGlobal(at);
                    form->PaintBox1DragDrop(bar, p.x(), p.y());
                }
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    TMainForm* form;
    QWidget* bar;
    QPoint pressAt;
    bool pressed = false;
    bool dragging = false;

    // The board takes the bar only over itself, where a side is under the pointer.
    bool dropAllowed(const QPoint& global) const
    {
        const QPoint p = form->PaintBox1->mapFromGlobal(global);
        return form->PaintBox1->rect().contains(p) && form->PaintBox1DragOver(bar, p.x(), p.y());
    }
};

} // namespace

void TMainForm::InstallBarDocking()
{
    for (QWidget* bar : {static_cast<QWidget*>(SpeedBar), static_cast<QWidget*>(BoxBar)})
        new TBarDragger(this, bar);
}

int TMainForm::DockSideAt(int x, int y) const
{
    // The first rule that holds decides: left, top, right, bottom.
    const int m = DockMargin;
    const int w = PaintBox1->width();
    const int h = PaintBox1->height();
    if (x < m)
        return static_cast<int>(TAlign::alLeft);
    if (y < m)
        return static_cast<int>(TAlign::alTop);
    if (x > w - m)
        return static_cast<int>(TAlign::alRight);
    if (y > h - m)
        return static_cast<int>(TAlign::alBottom);
    return static_cast<int>(TAlign::alNone);
}

bool TMainForm::PaintBox1DragOver(const QWidget* source, int x, int y) const
{
    return (source == SpeedBar || source == BoxBar) && DockSideAt(x, y) != 0;
}

void TMainForm::PaintBox1DragDrop(QWidget* source, int x, int y)
{
    if (source != SpeedBar && source != BoxBar)
        return;
    const TAlign old = ControlAlign(source);
    const auto side = static_cast<TAlign>(DockSideAt(x, y));
    // Set again, the same side aligns the bar again.
    if (old == side)
        SetControlAlign(source, TAlign::alNone);
    if ((isSide(old) && isTopOrBottom(side)) || (isTopOrBottom(old) && isSide(side)))
        ArrangeBarButtons(source, side);
    // No side leaves the bar floating where it is, above the board.
    SetControlAlign(source, side);
    if (side == TAlign::alNone)
        source->raise();
    AlignControls(centralWidget());
    FormResize();
}

void TMainForm::ArrangeBarButtons(QWidget* bar, TAlign side)
{
    // The buttons turn first: the tray bar lays its buttons out again when
    // it changes size, and must see them already standing the new way.
    const bool trayBar = bar == BoxBar;
    for (QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect r = child->geometry();
        r = trayBar ? QRect(r.top(), r.left(), r.height(), r.width())
                    : QRect(r.top(), r.left(), r.width(), r.height());
        child->setGeometry(r);
        // A tray button's glyph left of its caption goes above it, and back.
        if (auto* button = qobject_cast<QToolButton*>(child); button && trayBar)
            button->setToolButtonStyle(button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon
                                           ? Qt::ToolButtonTextUnderIcon
                                           : Qt::ToolButtonTextBesideIcon);
    }
    SetControlAlign(bar, TAlign::alNone);
    bar->resize(bar->height(), bar->width());
    SetControlAlign(bar, side);
}
