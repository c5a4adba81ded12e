// The board's mouse state machine in play: presses, moves, releases and the
// wheel, fed as plain values so that it runs without a screen.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/OptionsStore.h"
#include "core/Util.h"

namespace {

// A wheel step this soon after a release or another step does nothing.
constexpr uint32_t wheelQuietMs = 200;

// Shown both for a middle press without the wheel-hold setting and for a wheel step without the
// wheel-rotate setting.
const QString wheelOffText =
    QStringLiteral("To use the scroll wheel, enable it in the Advanced Mouse options screen");
const QString rotationOffText = QStringLiteral("Rotation is currently disabled in the Options menu");

// Rests on the enum's order: every state from dsDragPieces through dsDragLens counts as a drag.
bool isDragState(TDragState s)
{
    return s >= dsDragPieces && s <= dsDragLens;
}

bool actionKeyIn(TShiftState shift)
{
    // ActionKey selects Ctrl or Alt; the test is true while that modifier is held.
    return (shift & (ActionKey == ActionKeyCtrl ? ssCtrl : ssAlt)) != 0;
}

bool setting(TSetting id)
{
    return OptionsStore.Bool(id);
}

} // namespace

// Covers a click-carry and both states of a held band selection; the wheel and rotation presses
// treat all three alike.
bool TJigsaw::IsCarrying() const
{
    return ClickCarry || DragState == dsHolding || DragState == dsDragHeld;
}

void TJigsaw::CancelCarry()
{
    // Does nothing when nothing is carried.
    if (!IsCarrying())
        return;
    CancelDrag();
    BoardCursor = mcArrow;
}

void TJigsaw::AnimateBoxRect(const TRect& from, const TRect& to)
{
    // Skipped while a band is active, since the animation uses the same band.
    if (!BoardBitmap || RubberBand.Active() || !mainWindow().isVisible(BoardControlName))
        return;
    RubberBand.Animate(BoardBitmap.get(), from, to);
}

void TJigsaw::RemakeShapes(std::span<TFormPiece* const> list)
{
    MakePieceShapes(list, false);
}

void TJigsaw::PopupAt(const QString& menu, TPoint point)
{
    mainWindow().popupMenu(menu, QPoint(point.X, point.Y));
}

void TJigsaw::PopupBoxMenu()
{
    // A tray under the hit point becomes the current tray and gets the tray menu; the board or
    // empty space gets the play menu.
    if (HitBox && !HitBox->IsBoard()) {
        SetCurrentTray(HitBox);
        PopupAt(QStringLiteral("PopupTray"), HitPoint);
    } else {
        PopupAt(QStringLiteral("PopupPlay"), HitPoint);
    }
}

void TJigsaw::MouseDown(TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift, uint32_t /*time*/)
{
    // A modal state swallows presses in every mode.
    if (DragState == dsModal)
        return;
    if (Mode == jmCreate) {
        CropPress(x, y);
        return;
    }
    // A tray's zoom rectangle uses the one band: no new band meanwhile.
    if (Mode != jmPlay || Busy || TBand::Animating())
        return;
    // Ctrl+left stands for the right button, unless Ctrl is the action key:
    // then Ctrl+left is the action press the mouse hints describe.
    if (button == mbLeft && (shift & ssCtrl) && ActionKey != ActionKeyCtrl)
        button = mbRight;
    PlayPress(button, x, y, shift);
}

void TJigsaw::PlayPress(TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift)
{
    // A tray being dragged, or click-carried, ignores presses until its release.
    if (DragState == dsDragBox)
        return;
    MainWindowLink& window = mainWindow();
    if (button == mbMiddle && !setting(TSetting::WheelHold)) {
        window.setStatusText(wheelOffText);
        return;
    }
    // Any press ends a run of wheel turns on one piece, so the next wheel step opens a new undo
    // entry.
    LastWheelPiece = -1;
    TBox* box = TrayAt(x, y);
    TFormPiece* rectPiece = nullptr;
    HitPiece = nullptr;
    if (box)
        box->PiecesAt(x, y, HitPiece, rectPiece);
    PressPoint = {x, y};

    const bool shiftDown = (shift & ssShift) != 0;
    const bool actionDown = actionKeyIn(shift);
    // Shift alone over a piece asks for a neighbour, the action key alone over a piece is an
    // action press, and both together are the ghost cheat; both cheats need cheating allowed.
    const bool neighbourCheat = shiftDown && !actionDown && JigConfig.AllowCheating && rectPiece;
    const bool actionPiece = actionDown && !shiftDown && HitPiece;
    const bool ghostCheat = shiftDown && actionDown && JigConfig.GhostPicture && JigConfig.AllowCheating;
    const bool overGhost = Mural->IsOverPicture(x, y);
    // With AltRight the right button rotates when the press is not an action press on a piece.
    bool rotate = actionPiece && JigConfig.Rotation;
    if (button == mbRight && setting(TSetting::AltRight))
        rotate = !actionPiece && JigConfig.Rotation;

    if (rotate || ghostCheat || neighbourCheat || button == mbRight) {
        // A held band selection is dropped for cheats and the right button, but kept when
        // rotating.
        if (!rotate && DragState == dsHolding)
            CancelDrag();
        HitPoint = {x, y};
        HitBox = TrayAt(x, y);
        PressBox = HitBox;
    }
    // In each pair below, the left button performs the cheat and any other button only shows it.
    constexpr int32_t cheatSolvePiece = 0, cheatShowSolution = 1, cheatFetchNeighbour = 2,
                      cheatShowNeighbour = 3;
    if (neighbourCheat) {
        HitPiece = rectPiece;
        HitNeighbour = NeighbourTowards(*HitPiece, HitPoint);
        // No neighbour, or one already in the same chunk, leaves nothing to do, and no undo entry
        // is made.
        if (!HitNeighbour || HitNeighbour->ChunkId == HitPiece->ChunkId)
            return;
        UndoHistory.Add(UCheat);
        Cheat(button == mbLeft ? cheatFetchNeighbour : cheatShowNeighbour);
        return;
    }
    if (ghostCheat) {
        if (HitPiece) {
            const TRect g = Mural->PictureRect();
            // The hit point becomes where the piece belongs: the ghost picture's corner plus the
            // piece's source offset.
            HitPoint = {g.Left + HitPiece->SourceX, g.Top + HitPiece->SourceY};
            UndoHistory.Add(UCheat);
            Cheat(button == mbLeft ? cheatSolvePiece : cheatShowSolution);
        } else if (HitBox && HitBox->IsBoard() && overGhost) {
            UndoHistory.Add(UCheat);
            Cheat(button == mbLeft ? cheatSolvePiece : cheatShowSolution);
        }
        return;
    }
    if (rotate) {
        // Rotating with nothing under the pointer and nothing carried opens the box menu instead.
        if (!HitPiece && !IsCarrying()) {
            PopupBoxMenu();
            return;
        }
        // Turns during a click-carry and middle-button turns add no undo entry.
        if (!ClickCarry && button != mbMiddle)
            UndoHistory.Add(URotate);
        // Left and right turn opposite ways; 3 and 1 are the same values the wheel passes for its
        // two directions.
        if (button == mbLeft)
            BeginDrag(HitPiece, 3, true);
        else if (button == mbRight)
            BeginDrag(HitPiece, 1, true);
        return;
    }
    if (button == mbRight) {
        if (ClickCarry)
            return;
        if (DragState == dsIdle && HitPiece) {
            // The piece is picked up only while its menu shows, then the pick-up is cancelled and
            // the board repainted at once.
            PickUpPiece(HitPiece);
            PopupAt(QStringLiteral("PopupPiece"), HitPoint);
            CancelDrag();
            window.updateBoardNow();
        } else {
            PopupBoxMenu();
        }
        return;
    }
    // Left and middle presses do nothing while auto-solving; the right-button branches above still
    // run.
    if (AutoSolving)
        return;
    switch (DragState) {
    case dsHolding:
        // A press on a piece takes up the held band selection; a press elsewhere drops it.
        if (PieceAt(x, y)) {
            // The grab offset is fixed where the press is, so the first move does not lag.
            TrackMouse(x, y);
            DragState = dsDragHeld;
            BoardCursor = mcGrab;
            UndoHistory.Add(UMove);
        } else {
            CancelDrag();
            BoardCursor = mcArrow;
        }
        return;
    case dsOverEdge:
        // MouseMove is called at once, so the tray's resize and the band follow the press point
        // from the start.
        if (!HitBox)
            return;
        DragState = dsResizing;
        HitBox->BeginResize(x, y, ResizeCursor);
        RubberBand.Start(BoardBitmap.get(), x, y, nullptr);
        MouseMove(x, y, shift);
        return;
    case dsIdle:
        IdlePress(x, y, shift);
        return;
    default:
        return;
    }
}

void TJigsaw::IdlePress(int32_t x, int32_t y, TShiftState shift)
{
    HitBox = TrayAt(x, y);
    TBox* box = HitBox;
    // The lens-frame modifier starts a lens drag anywhere. The plain lens modifier below only does
    // so inside a client area where no piece was picked up.
    if (shift & ssLensFrame) {
        BeginLensDrag();
        BoardCursor = mcGrab;
        return;
    }
    if (!box)
        return;
    // A tray's close button takes the press before any piece under it; the board has none.
    if (!box->IsBoard() && box->IsOverCloseButton(x, y)) {
        box->CloseState = closePressed;
        RepaintRect(box->CloseButtonRect());
        DragState = dsClosePressed;
        return;
    }
    // Pieces come before the box: a press on a piece never drags its tray.
    if (PickUpAt(box, x, y)) {
        // The grab offset is fixed where the press is, so the first move does not lag.
        TrackMouse(x, y);
        DragState = dsDragPieces;
        BoardCursor = mcGrab;
        UndoHistory.Add(UMove);
        return;
    }
    // A press on a box's frame outside its client area drags the box; the board cannot be dragged.
    if (!box->ClientRect().contains(x, y)) {
        if (box->IsBoard())
            return;
        box->BringToFront();
        SortTrays(0);
        PickUpBox(box, x, y);
        DragState = dsDragBox;
        BoardCursor = mcGrab;
        return;
    }
    if (shift & ssLens) {
        BeginLensDrag();
        BoardCursor = mcGrab;
        return;
    }
    BringBoxToFront(box);
    RubberBand.Start(BoardBitmap.get(), x, y, nullptr);
    // Each band counts its own ticks towards picking up the ghost picture.
    GhostHoldTicks = 0;
    // The ID map holds state 1 while the box is drawn into it and 2 afterwards.
    if (setting(TSetting::BandHighlight) && BoardBitmap) {
        // The pieces stamp their chunk ids, so the band can highlight what it takes.
        BoardBitmap->AllocIDMap();
        BoardBitmap->IDMapState = 1;
        DrawBox(box, *BoardBitmap, nullptr, 3);
        BoardBitmap->IDMapState = 2;
    }
    DragState = dsBand;
}

void TJigsaw::MouseMove(int32_t x, int32_t y, TShiftState /*shift*/)
{
    if (Mode == jmCreate) {
        CropMove(x, y);
        return;
    }
    if (Mode != jmPlay)
        return;
    // Close-button hover is reset on every move, before the state is examined.
    ResetCloseButtonHover(x, y);
    switch (DragState) {
    case dsIdle: {
        HitBox = TrayAt(x, y);
        TBox* box = HitBox;
        // Only trays, not the board or folder icons, get a hot close button or resize edges.
        if (!box || box->IsBoard() || box->Kind == bkFolderIcon)
            return;
        if (box->IsOverCloseButton(x, y) && box->CloseState != closeHot) {
            box->CloseState = closeHot;
            RepaintRect(box->CloseButtonRect());
        }
        ResizeCursor = box->EdgeCursor(x, y);
        BoardCursor = EdgeMouseCursor(ResizeCursor);
        // An edge under the pointer arms resizing; the next press turns dsOverEdge into
        // dsResizing.
        if (ResizeCursor != bcArrow)
            DragState = dsOverEdge;
        return;
    }
    case dsBand:
        RubberBand.MoveTo(x, y);
        if (HitBox)
            HitBox->SelectInRect(BoardBitmap.get(), RubberBand.GetRect());
        return;
    case dsDragPieces:
    case dsDragHeld:
    case dsDragBox:
    case dsDragGhost:
    case dsDragLens:
        DragTo(x, y, DragState);
        return;
    case dsOverEdge:
        // Without the tray from the earlier move, the edge state falls back to idle.
        if (!HitBox) {
            DragState = dsIdle;
            return;
        }
        ResizeCursor = HitBox->EdgeCursor(x, y);
        BoardCursor = EdgeMouseCursor(ResizeCursor);
        if (ResizeCursor == bcArrow)
            DragState = dsIdle;
        return;
    case dsResizing:
        if (HitBox)
            HitBox->TrackResize(x, y, ResizeCursor, nullptr);
        RubberBand.MoveTo(x, y);
        return;
    case dsClosePressed:
        // Leaving the pressed button cancels it, and coming back does not re-arm it, as the state
        // is then idle.
        if (HitBox && !HitBox->IsOverCloseButton(x, y)) {
            HitBox->CloseState = closeNormal;
            RepaintRect(HitBox->CloseButtonRect());
            DragState = dsIdle;
        }
        return;
    default:
        return;
    }
}

void TJigsaw::MouseUp(TBoxMouseButton button, int32_t x, int32_t y, TShiftState /*shift*/, uint32_t time)
{
    // Right releases are ignored; right presses do all their work when pressed.
    if (button == mbRight || DragState == dsModal)
        return;
    if (Mode == jmCreate)
        CropRelease();
    else if (Mode == jmPlay)
        PlayRelease(button, x, y);
    // Each release not returned above restarts the wheel's quiet period.
    LastReleaseTick = time;
}

void TJigsaw::PlayRelease(TBoxMouseButton button, int32_t x, int32_t y)
{
    // A click without a move picks up for carrying; the next click puts down.
    if (isDragState(DragState)) {
        // Worked: the first release of a drag turns ClickCarry on. For the left button it stays on
        // only if the pointer has not moved and LeftHold is set, and for the middle button it
        // always stays on. The next release turns it off, and the drop goes ahead.
        ClickCarry = !ClickCarry;
        if (button == mbLeft && ClickCarry)
            ClickCarry = x == PressPoint.X && y == PressPoint.Y && setting(TSetting::LeftHold);
    }
    switch (DragState) {
    case dsBand: {
        const TRect r = RubberBand.Finish();
        if (BoardBitmap)
            BoardBitmap->FreeIDMap();
        const int32_t trayNo = HitBox ? HitBox->TrayNo : 0;
        // Pieces the band takes are held, not dragged, until the next press.
        DragState = PickUpInBand(trayNo, r) ? dsHolding : dsIdle;
        return;
    }
    case dsDragPieces:
    case dsDragHeld:
        if (ClickCarry)
            return;
        TrackMouse(x, y);
        // The flag is true for pieces picked up by a press and false for a held band selection.
        DropIntoBox(TrayAt(x, y), DragState == dsDragPieces);
        DragState = dsIdle;
        BoardCursor = mcArrow;
        return;
    case dsDragBox:
    case dsDragLens:
        if (ClickCarry)
            return;
        if (DragState == dsDragBox)
            DropBox(HitBox);
        DragState = dsIdle;
        BoardCursor = mcArrow;
        return;
    case dsDragGhost:
        if (ClickCarry)
            return;
        // The undo entry is added before the ghost picture and its pieces are put down.
        UndoHistory.Add(UGhost);
        EndGhostDrag();
        DragState = dsIdle;
        BoardCursor = mcArrow;
        return;
    case dsResizing:
        FinishResize();
        return;
    case dsClosePressed:
        DragState = dsIdle;
        if (HitBox) {
            HitBox->CloseState = closeNormal;
            HitBox->ToggleOpen();
        }
        return;
    default:
        return;
    }
}

void TJigsaw::FinishResize()
{
    // The band's last rectangle becomes the tray's new bounds; the state is reset even when the
    // tray is gone.
    const TRect r = RubberBand.Finish();
    DragState = dsIdle;
    BoardCursor = mcArrow;
    TBox* box = HitBox;
    if (!box)
        return;
    const TRect old = box->BoundsRect();
    // Sizes are 16 bits, hence the clamp to 0 .. 65535.
    box->Width = uint16_t(std::clamp(r.width(), 0, 65535));
    box->Height = uint16_t(std::clamp(r.height(), 0, 65535));
    if (box->Kind == bkTray)
        AlignTrayChunks(box);
    // Resizing from the left or top edge also moves the box: a left edge dragged from 100 to 80
    // moves it by -20.
    MoveBoxBy(box, r.Left - old.Left, r.Top - old.Top);
    // The union repaints both the area uncovered and the area newly covered.
    RepaintRect(UnionRect(r, old));
}

void TJigsaw::MouseWheel(int32_t x, int32_t y, TShiftState /*shift*/, int32_t delta, uint32_t time)
{
    if (Mode != jmPlay || Busy)
        return;
    // Unsigned subtraction stays right when the tick count wraps. Only accepted steps restart the
    // quiet period, so ignored ones do not extend it.
    if (time - LastReleaseTick < wheelQuietMs)
        return;
    LastReleaseTick = time;
    // The wheel acts only when idle, holding a band selection or dragging pieces.
    if (DragState != dsIdle && DragState != dsHolding && DragState != dsDragPieces && DragState != dsDragHeld)
        return;
    MainWindowLink& window = mainWindow();
    if (!setting(TSetting::WheelRotate)) {
        window.setStatusText(wheelOffText);
        return;
    }
    if (!JigConfig.Rotation) {
        window.setStatusText(rotationOffText);
        return;
    }
    // WheelClockwise flips the delta's sign; a product of 1 or more turns with 3, anything less
    // with 1.
    const int32_t dir = setting(TSetting::WheelClockwise) ? 1 : -1;
    HitPoint = {x, y};
    HitBox = TrayAt(x, y);
    HitPiece = HitBox ? HitBox->PieceAt(x, y, true) : nullptr;
    const bool carrying = IsCarrying();
    // A piece lying home on the ghost picture is not turned unless something is carried.
    if (HitPiece && HitPiece->AtHome && JigConfig.GhostPicture && !carrying)
        return;
    // Consecutive turns of one piece make one undo step.
    if (!ClickCarry && HitPiece && HitPiece->Index != LastWheelPiece)
        UndoHistory.Add(URotate);
    // With something carried, the turn starts even when no piece is under the pointer.
    if (HitPiece || carrying)
        BeginDrag(HitPiece, delta * dir < 1 ? 1 : 3, true);
    if (HitPiece)
        LastWheelPiece = HitPiece->Index;
}
