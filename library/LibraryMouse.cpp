// The opening screen's mouse state machine and the zoom of folder windows.
#include "library/LibraryMouse.h"

#include "core/Config.h"
#include "core/Gui.h"
#include "core/MainWindowLink.h"
#include "core/Mmtimer.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

// The zoom of a folder window: frames, and the time each one stays.
constexpr int32_t zoomFrames = 20;
// Twenty frames of 10 each give the zoom its length. Each frame's wait is measured from that
// frame's own start, so time spent drawing counts toward the wait rather than being added to it.
constexpr uint64_t zoomFrameMs = 10;
// Drag images of the opening screen are lifted by this much by default.
constexpr int32_t defaultNodeLift = 6;
// Thumbnails are drawn into the drag image in this mode.
constexpr int32_t dragImageNodeMode = 2;

// These are the main window controls that every bounds and invalidate call below goes through.
const QString boardControl = QStringLiteral("PaintBox1");
const QString controlPanel = QStringLiteral("CtrlPanel");

// This is set for the whole of AnimateLibraryZoom. That loop pumps messages, so mouse handlers and
// a second zoom request can arrive meanwhile; they check this flag and do nothing.
bool zoomRunning = false;
// This holds the thumbnails carried by a node drag. pickUpNodes fills it, dropNodes empties it
// through std::exchange, and ForgetLibraryDrag clears it. Whether it is empty decides whether a
// node drag starts at all.
std::vector<TJigNode*> dragNodes;
// The last press: the toolkit follows the second press of a double click
// with a double-click event of the same button, time and place, which is no
// new press. (A release can be lost, to a pop-up menu say, so a press is
// never refused for a missing release alone.)
struct TPressSeen {
    TBoxMouseButton Button = mbLeft;
    uint32_t Time = 0;
    TPoint At{};
    bool Released = true;
};
// LibraryMouseUp sets Released on every release. A press is skipped only while its predecessor is
// unreleased and matches it in button, time and place.
TPressSeen lastPress;
// The edge cursor a folder window's resize started with.
TBoxCursor resizeCursor = bcArrow;

// The test is for Ctrl when ActionKey is ActionKeyCtrl, and for Alt in every other case.
bool actionKeyIn(TShiftState shift)
{
    return (shift & (ActionKey == ActionKeyCtrl ? ssCtrl : ssAlt)) != 0;
}

// This is a value range test. Any TDragState lying between dsDragPieces and dsDragLens counts as a
// drag, and so gets the click-carry handling in LibraryMouseDown and LibraryMouseUp.
bool isDragState(TDragState s)
{
    return s >= dsDragPieces && s <= dsDragLens;
}

// The result is null for a null box and for every other kind. The static_cast is sound only
// because Kind says bkFolder.
TJigFolder* asFolder(TBox* box)
{
    return box && box->Kind == bkFolder ? static_cast<TJigFolder*>(box) : nullptr;
}

// A folder window other than the root.
TJigFolder* asWindow(TBox* box)
{
    TJigFolder* folder = asFolder(box);
    return folder && !folder->IsBoard() ? folder : nullptr;
}

// This runs on every move, before the state switch, so a hot close button cools as soon as the
// pointer leaves it, in any drag state. Only open folders are checked, and only the button's
// rectangle is repainted.
void resetCloseButtonHover(int32_t x, int32_t y)
{
    for (TJigFolder* folder : JigFolders->Folders()) {
        if (folder->Open && folder->CloseState == closeHot && !folder->IsOverCloseButton(x, y)) {
            folder->CloseState = closeNormal;
            RepaintLibraryRect(folder->CloseButtonRect());
        }
    }
}

// The right button: the menus of a jigsaw, the desk and the folders.
void rightPress(TJigsaw& board, TJigNode* box, TJigFolder* folder, TJigNode* node, int32_t x, int32_t y)
{
    MainWindowLink& window = mainWindow();
    board.HitPoint = {x, y};
    const QPoint at(x, y);
    // A thumbnail under the pointer has its selection flipped before the node menu opens. For a
    // jigsaw with no saved game, "Start over" is enabled unless exactly one node is selected. So
    // one unsaved jigsaw selected leaves it disabled, while two enable it.
    if (node && folder) {
        JigFolders->SelectNode(folder, node, !node->Selected);
        if (!node->HasSavedGame()) {
            window.setCaption(QStringLiteral("NodePlayItem"), QStringLiteral("Play jigsaw"));
            window.setEnabled(QStringLiteral("NodeStartOverItem"), folder->SelectedCount() != 1);
        } else {
            window.setCaption(QStringLiteral("NodePlayItem"), QStringLiteral("Resume jigsaw"));
            window.setEnabled(QStringLiteral("NodeStartOverItem"), true);
        }
        window.popupMenu(QStringLiteral("PopupNode"), at);
        return;
    }
    // Only folders and folder icons get a menu. The root folder, which IsBoard reports, gets the
    // chooser menu instead of the folder menu.
    if (box->Kind != bkFolderIcon && box->Kind != bkFolder)
        return;
    if (box->IsBoard()) {
        window.popupMenu(QStringLiteral("PopupChooser"), at);
        return;
    }
    // A folder box is itself open. An icon asks its folder, and the answer sets the Open/Close
    // caption.
    const bool open = box->Kind == bkFolder || static_cast<TJigFolderIcon*>(box)->Folder->Open;
    window.setCaption(QStringLiteral("FolderOpenItem"),
                      open ? QStringLiteral("Close folder") : QStringLiteral("Open folder"));
    window.popupMenu(QStringLiteral("PopupFolder"), at);
}

// This is reached from a press in dsOverEdge, with resizeCursor still holding the edge that the
// last move found. The immediate LibraryMouseMove runs the first TrackResize and band move at the
// press point.
void startResize(TJigsaw& board, int32_t x, int32_t y, TShiftState shift)
{
    if (!board.HitBox)
        return;
    board.DragState = dsResizing;
    board.HitBox->BeginResize(x, y, resizeCursor);
    board.RubberBand.Start(BoardBitmap.get(), x, y, nullptr);
    LibraryMouseMove(board, x, y, shift);
}

void pickUpBox(TJigsaw& board, TBox* box, int32_t x, int32_t y)
{
    // The box comes to the front before PickUpBox. dsDragBox then routes moves to DragTo and the
    // release to DropBox.
    box->BringToFront();
    board.PickUpBox(box, x, y);
    board.DragState = dsDragBox;
    board.BoardCursor = mcGrab;
}

// A press on a thumbnail: the selection rules of click, Shift and the action key.
void pressNode(TJigsaw& board, TJigFolder* folder, TJigNode* node, int32_t x, int32_t y, TShiftState shift)
{
    // With the action key the node is not raised, and an already selected node is dropped from the
    // selection, with the current node moving to the folder's top selected one. Without the action
    // key, a selected node is left unchanged until release. A drag can then carry the whole
    // selection, and LibraryMouseUp's dsNodePressed case makes the final SelectNode call.
    const bool action = actionKeyIn(shift);
    board.BringBoxToFront(folder);
    if (shift & ssShift)
        folder->SelectRange(node);
    if (!action)
        node->BringToFront();
    if (!node->Selected) {
        JigFolders->SelectNode(folder, node, !action);
    } else if (action) {
        node->Selected = false;
        JigFolders->CurrentNode = folder->TopSelectedNode();
        JigFolders->PanelChanged = true;
        RepaintLibraryRect(node->BoundsRect());
        InvalidateLibraryPanel();
    }
    // PressPoint serves as the origin for the drag threshold in LibraryMouseMove and for the
    // click-carry test in LibraryMouseUp.
    board.PressPoint = {x, y};
    board.DragState = dsNodePressed;
}

// The selected thumbnails of the folder become the drag set, drawn as one
// lifted image; the thumbnails are hidden meanwhile.
void pickUpNodes(TJigsaw& board, TJigFolder* folder, TPoint point)
{
    // CollectSelected fills dragNodes and returns their joint bounds. With shadows on, the right
    // and bottom edges grow by the lift: for example, (100,50,180,110) with step 6 becomes
    // (100,50,186,116).
    TRect r = folder->CollectSelected(dragNodes);
    if (dragNodes.empty() || !BoardBitmap)
        return;
    const int32_t step = board.DragStep(defaultNodeLift);
    if (JigConfig.Shadows)
        r = Rect(r.Left, r.Top, r.Right + step, r.Bottom + step);
    board.DragRect = r;
    board.DragStart = {r.Left, r.Top};
    board.DragImage->SetPixelFormat(pf32bit);
    board.DragImage->SetSize(r.width(), r.height());
    board.DragImage->Clear();
    for (TJigNode* node : dragNodes) {
        // Each node is shifted so that it draws at the image's origin, then shifted back, which
        // leaves its desk position unchanged.
        node->MoveBy(-r.Left, -r.Top);
        node->Draw(*board.DragImage, nullptr, dragImageNodeMode);
        node->MoveBy(r.Left, r.Top);
    }
    if (JigConfig.Shadows)
        board.BuildDragShadow(step);
    else
        TSpriteData().swap(board.ShadowSpriteData);
    // The nodes are hidden before the repaint, so the desk under r is drawn without them and the
    // lifted image alone shows them.
    for (TJigNode* node : dragNodes)
        node->Hidden = true;
    board.RepaintRect(r);
    board.Dirty->Reset();
    board.DrawDragImageLifted(r, step);
    board.Dirty->Update();
    // The grab offset is taken from the press point, not the current pointer. A press at (130,70)
    // over r starting at (100,50) keeps the image 30,20 up-left of the pointer.
    board.GrabOffset = {point.X - r.Left, point.Y - r.Top};
    board.ImageBuilt = false;
}

// ClampToDesk runs after DragTo, so the image is redrawn at the clamped place and never off the
// desk.
void dragNodesTo(TJigsaw& board, int32_t x, int32_t y)
{
    board.DragTo(x, y, dsDragNodes);
    board.ClampToDesk(board.DragRect);
    board.RedrawDragLifted(board.DragRect.Left, board.DragRect.Top);
}

// The drag set lands on the box under the last point (a folder icon stands
// for its folder); the message, when any, is for the player.
QString dropNodes(TJigsaw& board)
{
    // An empty drag set gives an empty message and leaves the desk untouched.
    if (dragNodes.empty())
        return {};
    board.Dirty->Erase();
    // The target comes from the last tracked point. A folder icon is replaced by its folder, and
    // any other non-folder box leaves target null, so the nodes are only unhidden where they were.
    TJigNode* box = JigFolders->BoxAt(board.LastPoint.X, board.LastPoint.Y);
    TJigFolder* target =
        box->Kind == bkFolderIcon ? static_cast<TJigFolderIcon*>(box)->Folder : asFolder(box);
    for (TJigNode* node : dragNodes)
        node->Hidden = false;
    // dragNodes is emptied before DropNodes runs, so LibraryDragNodes is already empty during the
    // drop.
    const std::vector<TJigNode*> list = std::exchange(dragNodes, {});
    TNodeDropResult result;
    if (target)
        result = target->DropNodes(list, board.DragRect.Left - board.DragStart.X,
                                   board.DragRect.Top - board.DragStart.Y);
    RepaintLibraryRect(Bounds(0, 0, JigConfig.DeskWidth, JigConfig.DeskHeight));
    return result.Message;
}

// The panel's drag rectangle is in board coordinates and is shifted by the board control's
// top-left, keeping the panel's size. For example, DragRect at (40,30) with the board control at
// (8,60) puts the panel at (48,90).
void dropPanel(TJigsaw& board)
{
    if (!board.CtrlBox)
        return;
    board.DropBox(board.CtrlBox.get());
    MainWindowLink& window = mainWindow();
    const QRect boardBounds = window.controlBounds(boardControl);
    const QRect panel = window.controlBounds(controlPanel);
    window.setControlBounds(controlPanel,
                            QRect(board.DragRect.Left + boardBounds.left(),
                                  board.DragRect.Top + boardBounds.top(), panel.width(), panel.height()));
    board.RepaintRect(board.DragRect);
}

void finishResize(TJigsaw& board)
{
    // The state returns to idle even when HitBox is null.
    const TRect r = board.RubberBand.Finish();
    board.DragState = dsIdle;
    board.BoardCursor = mcArrow;
    TBox* box = board.HitBox;
    if (!box)
        return;
    const TRect old = box->BoundsRect();
    // Width and Height are uint16_t, so the band's size is clamped to 0..65535 first.
    box->Width = uint16_t(std::clamp(r.width(), 0, 65535));
    box->Height = uint16_t(std::clamp(r.height(), 0, 65535));
    box->MoveBy(r.Left - old.Left, r.Top - old.Top);
    // The union is repainted so both the area the box left and the area it now covers are redrawn.
    RepaintLibraryRect(UnionRect(r, old));
}

} // namespace

// ---------------------------------------------------------------------------
// Repaint and zoom

void RepaintLibraryRect(const TRect& r)
{
    if (r.isEmpty())
        return;
    // While choosing with a sized bitmap, the board repaints at once. Otherwise the board control
    // is invalidated for a later paint.
    if (JigsawObj && JigsawObj->IsChoosing() && BoardBitmap && BoardBitmap->Width > 0)
        JigsawObj->RepaintRect(r);
    else
        mainWindow().invalidateRect(boardControl, r.toQRect());
}

void InvalidateLibraryPanel()
{
    MainWindowLink& window = mainWindow();
    window.invalidateRect(controlPanel, QRect(QPoint(0, 0), window.controlSize(QStringLiteral("CtrlPanel"))));
}

bool LibraryZoomRunning()
{
    return zoomRunning;
}

// The band is the board's one rubber band: no zoom while the player draws one.
void AnimateLibraryZoom(const TRect& from, const TRect& to)
{
    // Each axis steps by a fixed amount, and each frame is rounded from i*d, not summed, so frame
    // 20 lands exactly on to. For example, from (0,0,100,100) to (200,100,400,300): dL is 10 and
    // dW is 5, so frame 20 has Left 200 and Right 100+20*15=400.
    if (zoomRunning || !JigsawObj || !BoardBitmap || JigsawObj->RubberBand.Active())
        return;
    zoomRunning = true;
    TJigsaw& board = *JigsawObj;
    // Busy makes LibraryMouseDown and LibraryMouseWheel ignore input during the pumped loop. It is
    // restored to its earlier value, not simply cleared.
    const bool wasBusy = board.Busy;
    board.Busy = true;
    TBand& band = board.RubberBand;
    const double dL = double(to.Left - from.Left) / zoomFrames;
    const double dT = double(to.Top - from.Top) / zoomFrames;
    const double dW = double(to.width() - from.width()) / zoomFrames;
    const double dH = double(to.height() - from.height()) / zoomFrames;
    const auto step = [](int32_t i, double d) { return int32_t(std::nearbyint(i * d)); };
    band.Start(BoardBitmap.get(), from.Left, from.Top, nullptr);
    for (int32_t i = 1; i <= zoomFrames; ++i) {
        const uint64_t t0 = THRTimer::GetTicks();
        // The old frame off, the new one on; the band is drawn by inverting.
        band.Finish();
        band.Start(BoardBitmap.get(), from.Left + step(i, dL), from.Top + step(i, dT), nullptr);
        band.MoveTo(from.Right + step(i, dL + dW), from.Bottom + step(i, dT + dH));
        mainWindow().updateBoardNow();
        mainWindow().processMessages();
        while (THRTimer::GetTicks() - t0 < zoomFrameMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mainWindow().processMessages();
        }
        // Message processing can remove the bitmap, and the loop stops drawing frames then.
        if (!BoardBitmap)
            break;
    }
    // This erases the last frame.
    band.Finish();
    board.Busy = wasBusy;
    zoomRunning = false;
}

void ForgetLibraryDrag()
{
    // Only the list is emptied. Hidden flags and DragState stay as they are.
    dragNodes.clear();
}

const std::vector<TJigNode*>& LibraryDragNodes()
{
    return dragNodes;
}

// ---------------------------------------------------------------------------
// The state machine

void LibraryMouseDown(TJigsaw& board, TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift,
                      uint32_t time)
{
    // Modal, busy and zooming boards and a missing folder list drop presses entirely, and
    // lastPress is not updated for them.
    if (!JigFolders || zoomRunning || board.Busy || board.DragState == dsModal)
        return;
    if (!lastPress.Released && lastPress.Button == button && lastPress.Time == time && lastPress.At.X == x &&
        lastPress.At.Y == y)
        return;
    lastPress = {button, time, {x, y}, false};
    // Ctrl+left stands for the right button, unless Ctrl is the action key.
    if (button == mbLeft && (shift & ssCtrl) && ActionKey != ActionKeyCtrl)
        button = mbRight;
    // While carrying, a further press only ends the carry at its release.
    if (board.ClickCarry && isDragState(board.DragState))
        return;

    // HitBox is set on every press. The later move and release handlers act on this box rather
    // than on a new hit test.
    TJigNode* box = JigFolders->BoxAt(x, y);
    board.HitBox = box;
    TJigFolder* folder = asFolder(box);
    TJigNode* node = nullptr;
    if (folder) {
        JigFolders->SelectFolder(folder);
        node = static_cast<TJigNode*>(folder->NodeAt(x, y));
    }
    if (button == mbRight) {
        rightPress(board, box, folder, node, x, y);
        return;
    }
    TJigFolder* window = asWindow(box);
    // The scroll bar sees the press first, but handling continues below.
    if (window && window->ScrollBar)
        window->ScrollBar->MouseDown(button, shift, x, y, window->BoundsRect());
    // A double click never starts a drag. On an icon it toggles the folder, on a thumbnail it
    // calls OpenSelected if that is set, and otherwise it does nothing.
    if (IsDoubleClickAt(time)) {
        if (box->Kind == bkFolderIcon)
            static_cast<TJigFolderIcon*>(box)->Folder->ToggleOpen();
        else if (node && LibraryOptions.OpenSelected)
            LibraryOptions.OpenSelected();
        return;
    }
    // dsOverEdge is set only by LibraryMouseMove while the pointer sits on a window edge.
    if (board.DragState == dsOverEdge) {
        startResize(board, x, y, shift);
        return;
    }
    // A press during any other state, such as an unfinished drag, is ignored.
    if (board.DragState != dsIdle && board.DragState != dsNodePressed)
        return;
    // The order matters: icon, close button, thumbnail, empty client area (band), and only then
    // the frame, which drags the window. The root and scroll bars stop before a drag.
    if (box->Kind == bkFolderIcon) {
        pickUpBox(board, box, x, y);
        return;
    }
    if (window && window->IsOverCloseButton(x, y)) {
        window->CloseState = closePressed;
        RepaintLibraryRect(window->CloseButtonRect());
        board.DragState = dsClosePressed;
        return;
    }
    if (node && folder) {
        pressNode(board, folder, node, x, y, shift);
        return;
    }
    if (box->ClientRect().contains(x, y)) {
        board.BringBoxToFront(box);
        // The band is clipped to the client rectangle, so selecting cannot spill outside the
        // window.
        JigFolders->SelectNode(folder, nullptr, true);
        const TRect client = box->ClientRect();
        board.RubberBand.Start(BoardBitmap.get(), x, y, &client);
        board.DragState = dsBand;
        return;
    }
    if (box->IsBoard() || box->OverScrollBar(x, y))
        return;
    pickUpBox(board, box, x, y);
}

void LibraryMouseMove(TJigsaw& board, int32_t x, int32_t y, TShiftState /*shift*/)
{
    if (!JigFolders || zoomRunning)
        return;
    resetCloseButtonHover(x, y);
    switch (board.DragState) {
    case dsIdle: {
        TJigNode* box = JigFolders->BoxAt(x, y);
        board.HitBox = box;
        TJigFolder* window = asWindow(box);
        // The GUI gets the hovered window's scroll bar, or null off windows, for hover handling.
        if (GuiObj)
            GuiObj->MouseMove(x, y, window ? window->ScrollBar.get() : nullptr);
        if (!window)
            return;
        if (window->IsOverCloseButton(x, y) && window->CloseState != closeHot) {
            window->CloseState = closeHot;
            RepaintLibraryRect(window->CloseButtonRect());
        }
        // While a scroll bar holds the mouse, edge cursors are not offered.
        if (CapturedScrollBar)
            return;
        resizeCursor = window->EdgeCursor(x, y);
        board.BoardCursor = EdgeMouseCursor(resizeCursor);
        if (resizeCursor != bcArrow)
            board.DragState = dsOverEdge;
        return;
    }
    case dsBand:
        board.RubberBand.MoveTo(x, y);
        // The selection is recomputed from the band's rectangle on every move, not added to.
        if (board.HitBox)
            board.HitBox->SelectInRect(BoardBitmap.get(), board.RubberBand.GetRect());
        return;
    case dsDragBox:
    case dsDragPanel:
        board.DragTo(x, y, board.DragState);
        return;
    case dsDragNodes:
        JigFolders->HoverIcons(x, y);
        dragNodesTo(board, x, y);
        return;
    case dsOverEdge:
        if (!board.HitBox) {
            board.DragState = dsIdle;
            return;
        }
        resizeCursor = board.HitBox->EdgeCursor(x, y);
        board.BoardCursor = EdgeMouseCursor(resizeCursor);
        // Once the pointer leaves the edge, the cursor is back to arrow and the state is idle
        // again.
        if (resizeCursor == bcArrow)
            board.DragState = dsIdle;
        return;
    case dsResizing:
        if (board.HitBox)
            board.HitBox->TrackResize(x, y, resizeCursor, nullptr);
        board.RubberBand.MoveTo(x, y);
        return;
    case dsClosePressed:
        // Leaving the button cancels the close. The release then finds dsIdle and does nothing.
        if (board.HitBox && !board.HitBox->IsOverCloseButton(x, y)) {
            board.HitBox->CloseState = closeNormal;
            RepaintLibraryRect(board.HitBox->CloseButtonRect());
            board.DragState = dsIdle;
        }
        return;
    case dsNodePressed:
        // Either axis alone can start the drag. With the press at (100,100), moving
        // nodeDragStartPixels along X is enough even with no change in Y.
        if (std::abs(board.PressPoint.X - x) >= nodeDragStartPixels ||
            std::abs(board.PressPoint.Y - y) >= nodeDragStartPixels) {
            if (TJigFolder* folder = asFolder(board.HitBox))
                pickUpNodes(board, folder, board.PressPoint);
            // No collected nodes means no drag, and the press is simply forgotten.
            if (dragNodes.empty()) {
                board.DragState = dsIdle;
                return;
            }
            board.DragState = dsDragNodes;
            board.BoardCursor = mcGrab;
            dragNodesTo(board, x, y);
        }
        return;
    default:
        return;
    }
}

void LibraryMouseUp(TJigsaw& board, TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift,
                    uint32_t time)
{
    // Released is set before the early returns, so right-button and modal releases also clear the
    // duplicate guard.
    lastPress.Released = true;
    if (!JigFolders || button == mbRight || board.DragState == dsModal)
        return;
    if (isDragState(board.DragState)) {
        // Each release in a drag state flips ClickCarry. A left release that would switch it on
        // keeps it only when the release lies exactly at PressPoint and the LeftHold setting is
        // on.
        board.ClickCarry = !board.ClickCarry;
        if (button == mbLeft && board.ClickCarry)
            board.ClickCarry =
                x == board.PressPoint.X && y == board.PressPoint.Y && OptionsStore.Bool(TSetting::LeftHold);
    }
    if (CapturedScrollBar)
        CapturedScrollBar->MouseUp(button, x, y);
    const TDragState state = board.DragState;
    // This is computed before the switch, which resets DragState. The layout is saved only when
    // the state ends idle, so a carry that returns early saves nothing.
    const bool layoutChanged =
        state == dsDragBox || state == dsDragNodes || state == dsDragPanel || state == dsResizing;
    QString message;
    switch (state) {
    case dsBand: {
        board.RubberBand.Finish();
        if (TJigFolder* folder = asFolder(board.HitBox))
            JigFolders->CurrentNode = folder->TopSelectedNode();
        JigFolders->PanelChanged = true;
        InvalidateLibraryPanel();
        board.DragState = dsIdle;
        break;
    }
    case dsDragBox:
    case dsDragPanel:
        if (board.ClickCarry)
            return;
        if (state == dsDragBox)
            board.DropBox(board.HitBox);
        else
            dropPanel(board);
        board.DragState = dsIdle;
        board.BoardCursor = mcArrow;
        break;
    case dsDragNodes:
        // This runs before dropNodes, which reads board.LastPoint to find the target.
        board.TrackMouse(x, y);
        message = dropNodes(board);
        JigFolders->HoverIcons(-1, -1);
        // A drop always ends click-carry, whatever the toggle above left.
        board.ClickCarry = false;
        board.DragState = dsIdle;
        board.BoardCursor = mcArrow;
        break;
    case dsResizing:
        finishResize(board);
        break;
    case dsClosePressed:
        board.DragState = dsIdle;
        if (board.HitBox) {
            board.HitBox->CloseState = closeNormal;
            // The state is reached only with the pointer still on the button, because moving off
            // resets it. The release therefore toggles the window's open state.
            board.HitBox->ToggleOpen();
        }
        break;
    case dsNodePressed: {
        board.DragState = dsIdle;
        TJigFolder* folder = asFolder(board.HitBox);
        auto* node = folder ? static_cast<TJigNode*>(folder->NodeAt(x, y)) : nullptr;
        // This is the selection that pressNode deferred. A plain click on an already selected
        // node, without a drag, makes SelectNode choose it with true.
        if (node && node->Selected && !(shift & ssShift) && !actionKeyIn(shift))
            JigFolders->SelectNode(folder, node, true);
        break;
    }
    default:
        break;
    }
    if (layoutChanged && board.DragState == dsIdle)
        JigFolders->SaveLayout();
    board.LastReleaseTick = time;
    // Shown once the drop is over and the board is idle again.
    if (!message.isEmpty())
        mainWindow().showMessage(message);
}

void LibraryMouseWheel(TJigsaw& board, int32_t x, int32_t y, TShiftState shift, int32_t delta)
{
    if (!JigFolders || zoomRunning || board.Busy)
        return;
    // The hit point and box are updated even when nothing scrolls. Only a window with a scroll bar
    // takes the wheel.
    board.HitPoint = {x, y};
    TJigNode* box = JigFolders->BoxAt(x, y);
    board.HitBox = box;
    if (TJigFolder* window = asWindow(box); window && window->ScrollBar)
        window->ScrollBar->MouseWheel(shift, delta, window->BoundsRect());
}
