/*
 * Turns the board paint box's mouse and wheel events into the board object's plain calls: a button
 * value, pixel coordinates, a shift-state bit set and the event's timestamp. An event filter owned
 * by the paint box does the routing and, after each event it handles, shows the pointer shape the
 * board asks for. While the board is not ready or input is blocked, events reach the paint box
 * unchanged.
 */
#include "app/MainBoardMouse.h"

#include "app/Cursors.h"
#include "app/Main.h"
#include "engine/Jigsaw.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <optional>

namespace {

// One flag per held modifier and button: Ctrl with the left button down gives ssCtrl | ssLeft. Qt
// counts the pressed button as held on a press, and no longer counts the released one on a
// release.
uint32_t shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    uint32_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// Any other button, such as a side button, has no board value, so its presses and releases are
// dropped.
std::optional<TBoxMouseButton> boardButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return std::nullopt;
    }
}

// Every other board cursor falls back to the arrow.
QCursor cursorFor(TMouseCursor cursor)
{
    switch (cursor) {
    case mcGrab:
        return ScreenCursor(crHandGrab);
    case mcMoveAll:
    case mcSizeAll:
        return QCursor(Qt::SizeAllCursor);
    case mcSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case mcSizeWE:
        return QCursor(Qt::SizeHorCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

// Lives as a child of the paint box; hands its events to the board object.
class TBoardMouse : public QObject {
public:
    TBoardMouse(TMainForm& form, QWidget& paintBox) : QObject(&paintBox), form(form), paintBox(paintBox)
    {
        // Tracking makes moves arrive with no button held, so the board can follow the pointer.
        paintBox.setMouseTracking(true);
        paintBox.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &paintBox || !JigsawObj || !form.BoardReady || form.InputBlocked)
            return QObject::eventFilter(watched, event);
        // The four handled kinds are consumed and never reach the paint box's own handlers.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A double click reaches the board as one more press.
        case QEvent::MouseButtonDblClick:
            press(static_cast<QMouseEvent&>(*event));
            break;
        case QEvent::MouseMove:
            move(static_cast<QMouseEvent&>(*event));
            break;
        case QEvent::MouseButtonRelease:
            release(static_cast<QMouseEvent&>(*event));
            break;
        case QEvent::Wheel:
            wheel(static_cast<QWheelEvent&>(*event));
            break;
        default:
            return QObject::eventFilter(watched, event);
        }
        // Refreshed after each handled event, since any of the board calls may change BoardCursor.
        showCursor();
        return true;
    }

private:
    TMainForm& form;
    QWidget& paintBox;

    void press(const QMouseEvent& e)
    {
        const auto button = boardButton(e.button());
        // Not while left and right are both down.
        const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
        // A press while left and right are both down is dropped, but its release still reaches the
        // board.
        if (!button || (e.buttons() & both) == both)
            return;
        const QPoint p = e.position().toPoint();
        JigsawObj->MouseDown(*button, p.x(), p.y(), shiftState(e.modifiers(), e.buttons()),
                             uint32_t(e.timestamp()));
    }
    void move(const QMouseEvent& e)
    {
        const QPoint p = e.position().toPoint();
        JigsawObj->MouseMove(p.x(), p.y(), shiftState(e.modifiers(), e.buttons()));
    }
    void release(const QMouseEvent& e)
    {
        const auto button = boardButton(e.button());
        if (!button)
            return;
        const QPoint p = e.position().toPoint();
        JigsawObj->MouseUp(*button, p.x(), p.y(), shiftState(e.modifiers(), e.buttons()),
                           uint32_t(e.timestamp()));
    }
    void wheel(const QWheelEvent& e)
    {
        // Ignored while any button is held, or when the turn has no vertical part.
        if (e.buttons() != Qt::NoButton || e.angleDelta().y() == 0)
            return;
        const QPoint p = e.position().toPoint();
        JigsawObj->MouseWheel(p.x(), p.y(), shiftState(e.modifiers(), e.buttons()), e.angleDelta().y(),
                              uint32_t(e.timestamp()));
    }
    void showCursor()
    {
        if (!JigsawObj)
            return;
        const QCursor wanted = cursorFor(JigsawObj->BoardCursor);
        // Shapes alone cannot tell two bitmap cursors apart, so a bitmap cursor is always set
        // again.
        if (paintBox.cursor().shape() != wanted.shape() || wanted.shape() == Qt::BitmapCursor)
            paintBox.setCursor(wanted);
    }
};

} // namespace

void InstallBoardMouse(TMainForm& form, QWidget& paintBox)
{
    // No pointer is kept: the filter lives and dies with the paint box.
    new TBoardMouse(form, paintBox); // owned by the paint box
}
