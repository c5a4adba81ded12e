// The main window's routes into the board: mouse, wheel and keys of the
// board control and of the magnifier lens, the cursor of the bars, the
// once-a-second play tick with its status panels, and the lens itself.

#include "app/mainwindow/JigsawCommands.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Cursors.h"
#include "app/widgets/MyPanel.h"
#include "core/Gui.h"
#include "core/MyBitmaps.h"
#include "core/Sounds.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/Lens.h"
#include "library/Library.h"
#include "library/LibraryMouse.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace {

// How much wider than its text the timer panel is.
constexpr double TimerTextWidthFactor = 1.3;
// FormKeyDown compares against this. An Escape press gets its key set to 0, so keyEvent returns
// true for it and the focused control never sees it. The release of Escape keeps its key and
// passes on.
constexpr int KeyEscape = Qt::Key_Escape;

// The board's shift state of a Qt event: the keys and the buttons held after it.
TShiftState shiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    // Each flag is tested on its own, and the buttons are those Qt reports after the event. A left
    // press with Ctrl held gives ssCtrl|ssLeft. The matching release gives ssCtrl alone.
    TShiftState shift = 0;
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

// The keys of a shift state, as the mouse hint takes them.
Qt::KeyboardModifiers keysOf(TShiftState shift)
{
    // Only the three key bits are kept. The button and lens bits drop out, so the comparison with
    // LastShift in PaintBox1MouseMove reacts to key changes only.
    Qt::KeyboardModifiers keys;
    keys.setFlag(Qt::ShiftModifier, (shift & ssShift) != 0);
    keys.setFlag(Qt::AltModifier, (shift & ssAlt) != 0);
    keys.setFlag(Qt::ControlModifier, (shift & ssCtrl) != 0);
    return keys;
}

// In play the Shift key and the action key count as the keyboard holds them
// now, not as the event saw them; the opening screen takes the event's bits.
TShiftState withLiveKeys(TShiftState shift)
{
    // Without a jigsaw, or outside play, the event's bits are returned unchanged.
    if (!JigsawObj || !JigsawObj->IsPlaying())
        return shift;
    // Only Shift and the chosen action modifier are replaced by live state; the other modifier
    // keeps the event's bit. With ActionKeyCtrl, an event carrying Alt and Ctrl while Ctrl is no
    // longer held yields ssAlt without ssCtrl.
    const TShiftState actionBit = ActionKey == ActionKeyCtrl ? ssCtrl : ssAlt;
    shift &= ~(ssShift | actionBit);
    if (ShiftDown())
        shift |= ssShift;
    if (ActionKeyDown())
        shift |= actionBit;
    return shift;
}

// Only the three main buttons map. Any other button gives nullopt, and the mouse-down and mouse-up
// handlers return at once on it.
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

// The grab hand is the one bitmap cursor here. Cursor kinds not listed fall back to the arrow.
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

// The keys and buttons in hexadecimal, then the lens bits by name.
QString describe(TShiftState s)
{
    // The mask keeps the key and button bits for the hex number. The two lens bits are appended as
    // words, so ssShift|ssLens prints the Shift bit followed by " lens".
    constexpr TShiftState keysAndButtons = ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle;
    return QStringLiteral("shift=%1%2%3")
        .arg(s & keysAndButtons, 0, 16)
        .arg(s & ssLens ? QStringLiteral(" lens") : QString())
        .arg(s & ssLensFrame ? QStringLiteral(" frame") : QString());
}

void traceInput(const QString& call)
{
    // Nothing happens unless the static trace callback is set. Callers still build their strings
    // either way.
    if (TMainForm::BoardInputTrace)
        TMainForm::BoardInputTrace(call);
}

bool isGrabCursor(const QCursor& cursor)
{
    // Bitmap cursors all share Qt::BitmapCursor as their shape, so the hot spot and the pixmap's
    // cacheKey tell the hand apart from other bitmap cursors.
    const QCursor grab = ScreenCursor(crHandGrab);
    return cursor.shape() == Qt::BitmapCursor && grab.shape() == Qt::BitmapCursor &&
           cursor.hotSpot() == grab.hotSpot() && cursor.pixmap().cacheKey() == grab.pixmap().cacheKey();
}

// Hands the Qt events of the board, the lens, the bars and the window's keys
// to the window's handlers as plain values.
class TBoardInputFilter : public QObject {
public:
    // Parented to the window, so it is deleted with it. DisconnectBoardInput finds it by object
    // name and deletes it earlier.
    explicit TBoardInputFilter(TMainForm* form) : QObject(form), form(form) {}

protected:
    // Installed on the application, so this sees events for every object before their targets do.
    // Returning true stops the event there.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Any non-key event ends the chain of one key event travelling up through parents, so a
        // later event reusing the same address is not skipped.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            lastKey = nullptr;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyEvent(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return mouseEvent(watched, static_cast<QMouseEvent*>(event));
        case QEvent::Wheel:
            return wheelEvent(watched, static_cast<QWheelEvent*>(event));
        // Entering a bar clears leftover override cursors, except the grab hand.
        case QEvent::Enter:
            if (isBar(watched))
                form->FormMouseMove();
            return false;
        default:
            return false;
        }
    }

private:
    TMainForm* form;
    // The key event on its way up (every other event in between ends it).
    const QKeyEvent* lastKey = nullptr;
    // Paired with lastKey, so a release that lands at the same address as the press still counts,
    // since the types differ.
    QEvent::Type lastKeyType = QEvent::None;

    // The bars are the window itself, the status line, the box bar and the speed bar.
    bool isBar(QObject* watched) const
    {
        return watched == form || watched == form->StatusLine || watched == form->BoxBar ||
               watched == form->SpeedBar;
    }

    bool keyEvent(QObject* watched, QKeyEvent* event)
    {
        // Keys aimed at other top-level windows, such as dialogs, pass through untouched.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != form)
            return false;
        // A key not taken by a control travels up to its parents: the
        // window's handlers see it once, at the first.
        if (event == lastKey && event->type() == lastKeyType)
            return false;
        // Recorded before the handlers run, so the same event reaching a parent is skipped.
        lastKey = event;
        lastKeyType = event->type();
        int key = event->key();
        if (event->type() == QEvent::KeyPress)
            form->FormKeyDown(key, event->modifiers());
        else
            form->FormKeyUp(key, event->modifiers());
        // True only when the key ends up as 0: an Escape press zeroed by FormKeyDown, or a key Qt
        // reported as 0. Every other key goes on to the focused control.
        return key == 0;
    }

    bool mouseEvent(QObject* watched, QMouseEvent* event)
    {
        const QPoint p = event->position().toPoint();
        // The buttons held after the event, as the board's shift state has them.
        const TShiftState shift = shiftOf(event->modifiers(), event->buttons());
        // PaintBox3 is the lens. Its events go to the LensPanel handlers, which map them onto the
        // board.
        const bool lens = watched == form->PaintBox3;
        // The control panel and its list consume every mouse event and never reach the board.
        if (watched == form->CtrlPanel || watched == form->PaintBox2)
            return ctrlPanelMouseEvent(watched == form->PaintBox2, event, shift);
        // Elsewhere only bar moves are acted on, to restore the cursor, and the event is not
        // consumed.
        if (watched != form->PaintBox1 && !lens) {
            if (event->type() == QEvent::MouseMove && isBar(watched))
                form->FormMouseMove();
            return false;
        }
        // The timestamp is cut to 32 bits for the board's handlers.
        const auto time = static_cast<uint32_t>(event->timestamp());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // the board tells double clicks by their timing
            lens ? form->LensPanelMouseDown(event->button(), shift, p.x(), p.y(), time)
                 : form->PaintBox1MouseDown(event->button(), shift, p.x(), p.y(), time);
            return true;
        case QEvent::MouseButtonRelease:
            lens ? form->LensPanelMouseUp(event->button(), shift, p.x(), p.y(), time)
                 : form->PaintBox1MouseUp(event->button(), shift, p.x(), p.y(), time);
            return true;
        // The filter only passes the four mouse types here, so this branch is MouseMove.
        default:
            lens ? form->LensPanelMouseMove(shift, p.x(), p.y())
                 : form->PaintBox1MouseMove(shift, p.x(), p.y());
            return true;
        }
    }

    // The control panel's frame and its list (the description's scroll bar).
    bool ctrlPanelMouseEvent(bool list, QMouseEvent* event, TShiftState shift)
    {
        QPoint p = event->position().toPoint();
        // Presses and releases on the list get list coordinates back, while moves get panel
        // coordinates. With PaintBox2 at (10,40), a click at (5,3) makes p (15,43), so
        // PaintBox2MouseDown receives (5,3) and a move would report (15,43).
        if (list)
            p += form->PaintBox2->pos();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (list)
                form->PaintBox2MouseDown(event->button(), shift, p.x() - form->PaintBox2->x(),
                                         p.y() - form->PaintBox2->y());
            else
                form->CtrlPanelMouseDown(event->button(), p.x(), p.y());
            return true;
        case QEvent::MouseButtonRelease:
            if (list)
                form->PaintBox2MouseUp(event->button(), p.x() - form->PaintBox2->x(),
                                       p.y() - form->PaintBox2->y());
            else
                form->CtrlPanelMouseUp(event->button(), shift, p.x(), p.y(), uint32_t(event->timestamp()));
            return true;
        // Moves over either widget go to CtrlPanelMouseMove.
        default:
            form->CtrlPanelMouseMove(shift, p.x(), p.y());
            return true;
        }
    }

    bool wheelEvent(QObject* watched, QWheelEvent* event)
    {
        // Over the list, its handler alone decides whether the wheel is consumed.
        if (watched == form->PaintBox2) {
            bool handled = false;
            form->PaintBox2MouseWheel(shiftOf(event->modifiers(), event->buttons()), event->angleDelta().y(),
                                      handled);
            return handled;
        }
        const bool lens = watched == form->PaintBox3;
        if (watched != form->PaintBox1 && !lens)
            return false;
        bool handled = false;
        const TShiftState shift = shiftOf(event->modifiers(), event->buttons());
        // Only the vertical turn is passed on. A purely sideways turn arrives as 0.
        const int delta = event->angleDelta().y();
        const QPoint p = event->position().toPoint();
        const auto time = static_cast<uint32_t>(event->timestamp());
        if (lens)
            form->PaintBox3MouseWheel(shift, delta, p, time, handled);
        else
            form->PaintBox1MouseWheel(shift, delta, p, time, handled);
        // Both board wheel handlers set handled to true before any check, so a wheel over the
        // board or lens never reaches the widgets.
        return handled;
    }
};

} // namespace

void TMainForm::ConnectBoardInput()
{
    // The play tick: Timer1Timer runs on each timeout.
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    // Moves arrive without a button held too, as the board wants them.
    PaintBox1->setMouseTracking(true);
    PaintBox3->setMouseTracking(true);
    // One filter on the application: keys go to whichever control has the
    // focus, and the window sees them, like the board's mouse, first.
    auto* filter = new TBoardInputFilter(this);
    filter->setObjectName(QStringLiteral("BoardInputFilter"));
    // On qApp the filter sees events of every widget, so the window handles keys before the
    // focused control and board mouse events before the paint boxes.
    qApp->installEventFilter(filter);
    // The lens paints itself through LensPanelPaint, with the box's PaintRect as the clip.
    PaintBox3->OnPaint = [this](TPaintBox* box, QPainter& canvas) { LensPanelPaint(canvas, box->PaintRect); };
    // A double click on a jigsaw of the opening screen plays it.
    LibraryOptions.OpenSelected = [this] { OpenSelected(false); };
    TimPaintBox->OnPaint = [this](TPaintBox*, QPainter& canvas) { TimPaintBoxPaint(canvas); };
}

void TMainForm::DisconnectBoardInput()
{
    // The library stops calling into the window before it goes.
    LibraryOptions.OpenSelected = {};
    // Destroying the filter object removes it from the application. If it is not found, the delete
    // is of a null pointer and does nothing.
    delete findChild<QObject*>(QStringLiteral("BoardInputFilter"), Qt::FindDirectChildrenOnly);
}

// --- The board control.

bool TMainForm::boardTakesInput() const
{
    // All three must hold: board ready, input not blocked, a jigsaw present.
    return BoardReady && !InputBlocked && JigsawObj;
}

void TMainForm::showBoardCursor()
{
    if (!JigsawObj)
        return;
    const QCursor wanted = cursorFor(JigsawObj->BoardCursor);
    // Shapes alone cannot tell bitmap cursors apart, so a bitmap cursor is always set again. A
    // standard one is set only when its shape changes.
    if (PaintBox1->cursor().shape() != wanted.shape() || wanted.shape() == Qt::BitmapCursor)
        PaintBox1->setCursor(wanted);
}

void TMainForm::PaintBox1MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time)
{
    // Both buttons held together do nothing.
    const auto boardButtonDown = boardButton(button);
    // The check runs on the event's buttons after the press. A left press while the right is held
    // carries both ssLeft and ssRight and is dropped.
    if (!boardTakesInput() || !boardButtonDown || ((shift & ssLeft) && (shift & ssRight)))
        return;
    // Live keys replace the event's bits only after the checks, for the board or library call.
    shift = withLiveKeys(shift);
    traceInput(QStringLiteral("MouseDown %1 %2,%3 %4").arg(int(button)).arg(x).arg(y).arg(describe(shift)));
    // While a jigsaw is being chosen, the library handlers take the input instead of the board.
    if (JigsawObj->IsChoosing())
        LibraryMouseDown(*JigsawObj, *boardButtonDown, x, y, shift, time);
    else
        JigsawObj->MouseDown(*boardButtonDown, x, y, shift, time);
    // The board may have changed BoardCursor during the call.
    showBoardCursor();
}

void TMainForm::PaintBox1MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time)
{
    const auto boardButtonUp = boardButton(button);
    // There is no two-button check on release, so the release that ends a chord still reaches the
    // board.
    if (!boardTakesInput() || !boardButtonUp)
        return;
    shift = withLiveKeys(shift);
    traceInput(QStringLiteral("MouseUp %1 %2,%3 %4").arg(int(button)).arg(x).arg(y).arg(describe(shift)));
    if (JigsawObj->IsChoosing())
        LibraryMouseUp(*JigsawObj, *boardButtonUp, x, y, shift, time);
    else
        JigsawObj->MouseUp(*boardButtonUp, x, y, shift, time);
    showBoardCursor();
}

void TMainForm::PaintBox1MouseMove(TShiftState shift, int x, int y)
{
    (void)x;
    (void)y;
    shift = withLiveKeys(shift);
    // Where the mouse is now: a burst of queued moves acts on the latest position.
    QPoint p = PaintBox1->mapFromGlobal(QCursor::pos());
    const Qt::KeyboardModifiers keys = keysOf(shift);
    if (boardTakesInput()) {
        // Seen through the glass, the pointer is over the board point the
        // lens shows there, except while the lens itself is dragged.
        if (JigsawObj->DragState != dsDragLens && LensHitTest(p.x(), p.y(), true))
            LensToBoard(p.rx(), p.ry(), true);
        traceInput(QStringLiteral("MouseMove %1,%2 %3").arg(p.x()).arg(p.y()).arg(describe(shift)));
        if (JigsawObj->IsChoosing())
            LibraryMouseMove(*JigsawObj, p.x(), p.y(), shift);
        else
            JigsawObj->MouseMove(p.x(), p.y(), shift);
        showBoardCursor();
        // The hint is refreshed only when the held keys change, not on every move.
        if (keys != LastShift) {
            traceInput(QStringLiteral("ShowMouseHint %1").arg(int(keys), 0, 16));
            JigsawObj->ShowMouseHint(keys);
        }
    }
    // Updated even while the board refuses input, so the first move after input resumes compares
    // against the latest keys.
    LastShift = keys;
}

void TMainForm::PaintBox1MouseWheel(TShiftState shift, int wheelDelta, QPoint mousePos, uint32_t time,
                                    bool& handled)
{
    // Set before the checks, so an ignored wheel is still consumed.
    handled = true;
    // A sideways turn (no vertical delta) does nothing.
    if (!boardTakesInput() || shift & (ssLeft | ssRight) || wheelDelta == 0)
        return;
    shift = withLiveKeys(shift);
    traceInput(QStringLiteral("MouseWheel %1,%2 %3 %4")
                   .arg(mousePos.x())
                   .arg(mousePos.y())
                   .arg(wheelDelta)
                   .arg(describe(shift)));
    // The library wheel takes no timestamp.
    if (JigsawObj->IsChoosing())
        LibraryMouseWheel(*JigsawObj, mousePos.x(), mousePos.y(), shift, wheelDelta);
    else
        JigsawObj->MouseWheel(mousePos.x(), mousePos.y(), shift, wheelDelta, time);
    showBoardCursor();
}

void TMainForm::FormMouseMove()
{
    // Pops override cursors until the stack is empty or the grab hand is on top. A stack of grab
    // under wait loses only the wait cursor.
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        if (isGrabCursor(*cursor))
            break;
        QGuiApplication::restoreOverrideCursor();
    }
}

void TMainForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Zeroing the caller's key makes keyEvent consume the Escape press. The press then refreshes
    // the hint like a release.
    if (key == KeyEscape)
        key = 0;
    FormKeyUp(key, shift);
}

void TMainForm::FormKeyUp(int& key, Qt::KeyboardModifiers shift)
{
    (void)key;
    // Before the board is ready, keys do nothing here.
    if (!BoardReady)
        return;
    // The Option key counts as Alt exactly while it is down.
    shift.setFlag(Qt::AltModifier, AltDown());
    traceInput(QStringLiteral("ShowMouseHint %1").arg(int(shift), 0, 16));
    JigsawObj->ShowMouseHint(shift);
}

// --- The play tick.

void TMainForm::Timer1Timer()
{
    // Cleared first, so the installer runs at most once per request, and only when
    // InstallOnFirstTick is also set.
    if (InstallAtNextTick) {
        InstallAtNextTick = false;
        if (InstallOnFirstTick)
            RunInstaller();
    }
    if (!BoardReady)
        return;
    // Outside play a marker file asks for the library to be read again,
    // once the player is not dragging anything.
    if (!JigsawObj->IsPlaying() && !LeftButtonDown() && InstallMarkerExists())
        ReloadLibrary(false);
    // Restoring the saved value rather than false keeps the flag right if a tick runs inside
    // another.
    const bool wasInTick = inPlayTick;
    inPlayTick = true;
    const TJigResult result = JigsawObj->Tick();
    inPlayTick = wasInTick;
    // The clock and the later ticks go on under the box: never a second one.
    if (!result.ok() && !tickMessageShown) {
        tickMessageShown = true;
        ReportJigsawResult(result);
        tickMessageShown = false;
    }
}

void TMainForm::setCaption(const QString& name, const QString& text)
{
    // The object is matched as a panel, label, action or tool button, in that order. A missing
    // name or any other type is reported as unknown.
    QObject* component = Component(name);
    if (auto* panel = qobject_cast<TPanel*>(component))
        panel->SetCaption(text);
    else if (auto* label = qobject_cast<QLabel*>(component))
        label->setText(text);
    else if (auto* action = qobject_cast<QAction*>(component))
        action->setText(text);
    else if (auto* button = qobject_cast<QToolButton*>(component)) {
        // The tray bar's folder buttons show their whole name as a tip.
        button->setText(text);
        button->setToolTip(text);
    } else
        reportUnknownName(name);
}

void TMainForm::setHint(const QString& name, const QString& hint)
{
    // A name with no control behind it is reported rather than ignored.
    if (QWidget* control = Control(name))
        SetHint(control, hint);
    else
        reportUnknownName(name);
}

void TMainForm::showTimerCaption(const QString& text, bool alarmOn)
{
    // The width is 1.3 times the text's advance, rounded. With alarm on, the image width is added:
    // text of 100 px with a 16 px image gives 146.
    int width =
        static_cast<int>(std::nearbyint(TimerTextWidthFactor * fontMetrics().horizontalAdvance(text)));
    AlarmPanel->setVisible(alarmOn);
    if (alarmOn)
        width += AlarmImg->width();
    TimerStatus->SetCaptionAlignment(alarmOn ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    // The panel is resized only when the width actually changes.
    if (TimerStatus->width() != width)
        TimerStatus->resize(width, TimerStatus->height());
    TimerStatus->SetCaption(text);
}

void TMainForm::playSoundEvent(int event, bool interrupt)
{
    traceInput(
        QStringLiteral("sound %1%2").arg(event).arg(interrupt ? QStringLiteral(" interrupt") : QString()));
    // Events of 0 or below are never played. Without interrupt the mode is 0.
    if (GameSounds && event > 0)
        GameSounds->Play(static_cast<uint32_t>(event), interrupt ? TSounds::ModeInterrupt : 0);
}

void TMainForm::showPlayDialog(const QString& name)
{
    traceInput(QStringLiteral("dialog %1").arg(name));
    // The zoom form has its own entry point; every other name goes to RunPlayDialog.
    if (name == QLatin1String("TZoomForm"))
        ShowZoomForm();
    else
        RunPlayDialog(name);
}

void TMainForm::TimPaintBoxPaint(QPainter& canvas)
{
    // Nothing is drawn unless the alarm is on. A rung alarm draws the ringing image at the top
    // left.
    if (!JigPlayRecord.AlarmOn)
        return;
    const QLabel* image = JigPlayRecord.AlarmRung ? AlarmRingImg : AlarmImg;
    canvas.drawPixmap(0, 0, image->pixmap());
}

// --- The magnifier lens.

namespace {

int lensCode(int x, int y)
{
    // Without GuiObj every point counts as outside the loupe.
    return GuiObj ? Lens::CodeAt(GuiObj->GetLoupe(), x, y) : Lens::CodeOutside;
}

} // namespace

bool TMainForm::LensHitTest(int x, int y, bool fromBoard) const
{
    if (fromBoard) {
        // Board coordinates become lens-panel coordinates. With the lens at (300,200) and the
        // board at (0,30), board point (310,180) becomes (10,10).
        x -= LensPanel->x() - PaintBox1->x();
        y -= LensPanel->y() - PaintBox1->y();
    }
    // Points off the panel, or a hidden lens, fail before the loupe is asked.
    if (!LensPanel->isVisible() || x < 0 || y < 0 || x >= LensPanel->width() || y >= LensPanel->height())
        return false;
    return lensCode(x, y) != Lens::CodeOutside;
}

bool TMainForm::LensFrameHitTest(int x, int y, bool fromBoard) const
{
    if (fromBoard) {
        x -= LensPanel->x() - PaintBox1->x();
        y -= LensPanel->y() - PaintBox1->y();
    }
    if (!LensPanel->isVisible() || x < 0 || y < 0 || x >= LensPanel->width() || y >= LensPanel->height())
        return false;
    // Unlike LensHitTest, only codes above CodeGlass count here.
    return lensCode(x, y) > Lens::CodeGlass;
}

// Shifts into panel coordinates if needed, maps the glass point through GlassToView at LoupeRatio,
// then shifts back. With fromBoard false, input and result stay in panel coordinates.
void TMainForm::LensToBoard(int& x, int& y, bool fromBoard) const
{
    const int dx = LensPanel->x() - PaintBox1->x();
    const int dy = LensPanel->y() - PaintBox1->y();
    TPoint p{x, y};
    if (fromBoard)
        p = {p.X - dx, p.Y - dy};
    p = Lens::GlassToView(p, LensPanel->width(), LensPanel->height(), LoupeRatio);
    if (fromBoard)
        p = {p.X + dx, p.Y + dy};
    x = p.X;
    y = p.Y;
}

void TMainForm::PlaceLens(const TRect& r)
{
    // The lens keeps its size. Lens::PlaceLens fits the requested top-left against the board's
    // rectangle, and only the position changes.
    const TRect placed = Lens::PlaceLens(Bounds(r.Left, r.Top, LensPanel->width(), LensPanel->height()),
                                         TRect::fromQRect(PaintBox1->geometry()));
    LensPanel->move(placed.Left, placed.Top);
}

void TMainForm::LensPanelMouseDown(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time)
{
    // Any lens bits already in the shift are cleared, so only this press's hit tests set them.
    shift &= ~(ssLens | ssLensFrame);
    if (LensFrameHitTest(x, y, false))
        shift |= ssLensFrame;
    if (LensHitTest(x, y, false)) {
        shift |= ssLens;
        // x and y are now the board point under the glass, still in panel coordinates. The offset
        // added below makes them board coordinates.
        LensToBoard(x, y, false);
    }
    PaintBox1MouseDown(button, shift, x + LensPanel->x() - PaintBox1->x(),
                       y + LensPanel->y() - PaintBox1->y(), time);
}

void TMainForm::LensPanelMouseUp(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time)
{
    // A release sets no lens bits. It is only mapped through the glass when over it.
    if (LensPanel->isVisible() && LensHitTest(x, y, false))
        LensToBoard(x, y, false);
    PaintBox1MouseUp(button, shift, x + LensPanel->x() - PaintBox1->x(), y + LensPanel->y() - PaintBox1->y(),
                     time);
}

void TMainForm::LensPanelMouseMove(TShiftState shift, int x, int y)
{
    // Only the panel offset is added. PaintBox1MouseMove rereads the pointer and does its own lens
    // mapping.
    PaintBox1MouseMove(shift, x + LensPanel->x() - PaintBox1->x(), y + LensPanel->y() - PaintBox1->y());
}

// Unlike PaintBox1MouseWheel, this wheel has no library branch and no button check, and its trace
// is written before the input check.
void TMainForm::PaintBox3MouseWheel(TShiftState shift, int wheelDelta, QPoint mousePos, uint32_t time,
                                    bool& handled)
{
    int x = mousePos.x();
    int y = mousePos.y();
    if (LensHitTest(x, y, false))
        LensToBoard(x, y, false);
    x += LensPanel->x() - PaintBox1->x();
    y += LensPanel->y() - PaintBox1->y();
    // Over the glass the wheel works with a button held too.
    traceInput(QStringLiteral("MouseWheel %1,%2 %3 %4").arg(x).arg(y).arg(wheelDelta).arg(describe(shift)));
    handled = true;
    if (!boardTakesInput() || wheelDelta == 0)
        return;
    JigsawObj->MouseWheel(x, y, shift, wheelDelta, time);
    showBoardCursor();
}

void TMainForm::LensPanelPaint(QPainter& canvas, const QRect& clip)
{
    if (!BoardReady || !BoardBitmap || !GuiObj)
        return;
    // A fresh bitmap the size of the lens is drawn each paint.
    TMyBitmap frame;
    frame.SetSize(LensPanel->width(), LensPanel->height());
    const int ox = LensPanel->x() - PaintBox1->x();
    const int oy = LensPanel->y() - PaintBox1->y();
    // The board's rectangle in lens coordinates: with offset (300,170) and an 800×600 board it is
    // Bounds(-300,-170,800,600).
    const TRect board = Bounds(-ox, -oy, PaintBox1->width(), PaintBox1->height());
    // Only the part inside the lens, the clip and the board is drawn.
    const TRect area = IntersectRect(IntersectRect(frame.GetClientRect(), TRect::fromQRect(clip)), board);
    Lens::DrawLens(frame, GuiObj->GetLoupe(), *BoardBitmap, ox, oy, LoupeRatio, area);
    // The whole frame is copied to the lens canvas, whatever the clip.
    frame.DrawTo(canvas, frame.GetClientRect());
}
