// The board solving itself step by step: each step takes a piece of the
// largest chunk on the board and brings it a neighbour it lacks, the first
// step also puts the chunk onto its place.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/JigHeader.h"

#include <algorithm>

namespace {

// While the main window is minimised the auto-solve looks again this often.
constexpr uint64_t minimisedWaitMs = 1000;

} // namespace

void TJigsaw::AutoSolve(int32_t speed)
{
    // Never inside another animation: it holds the drag set.
    if (Busy)
        return;
    const TBusyScope busy(*this);
    CancelCarry();
    UndoHistory.Add(USolve);
    if (JigHeader.CheatCount < UINT16_MAX)
        ++JigHeader.CheatCount;
    JigHeader.AutoSolved = 1;
    AutoSolving = true;
    MainWindowLink& window = mainWindow();
    bool first = true;
    int32_t shown = -1;
    // Steps that moved nothing in a row; a board that cannot go on ends the
    // solve instead of turning for ever.
    int32_t idleSteps = 0;
    do {
        if (SolveGauge && SolveGauge->WindowMinimised()) {
            WaitUntil(AnimationPace().Ticks() + minimisedWaitMs);
            window.processMessages();
            continue;
        }
        const int32_t pieces = std::max<int32_t>(JigHeader.PieceCount, 1);
        const int32_t percent = JigHeader.SolvedCount * 100 / pieces;
        if (SolveGauge) {
            if (first || percent != shown)
                SolveGauge->SetPosition(percent);
            speed = SolveGauge->Speed();
        }
        shown = percent;
        idleSteps = AutoSolveStep(first, speed) ? 0 : idleSteps + 1;
        first = false;
    } while (AutoSolving && JigHeader.SolvedCount < JigHeader.PieceCount &&
             idleSteps <= JigHeader.PieceCount);
    RepaintRect(Rect(0, 0, JigConfig.DeskWidth, JigConfig.DeskHeight));
    window.processMessages();
}

bool TJigsaw::AutoSolveStep(bool first, int32_t speed)
{
    MainWindowLink& window = mainWindow();
    TBox* board = Board();
    TFormPiece* piece = PieceToSolve(false);
    if (!piece)
        piece = PieceByIndex(0);
    if (!piece || !board)
        return false;
    bool moved = false;
    if (first) {
        window.processMessages();
        if (piece->Angle != North)
            BeginDrag(piece, (4 - int32_t(piece->Angle)) % 4, false);
        const TRect g = Mural->PictureRect();
        const TRect boardRect = board->ClientRect();
        const TPoint at = JigConfig.GhostPicture
                              ? TPoint{g.Left + piece->SourceX, g.Top + piece->SourceY}
                              : TPoint{piece->SourceX + (boardRect.width() - JigHeader.BoardWidth) / 2,
                                       piece->SourceY + (boardRect.height() - JigHeader.BoardHeight) / 2};
        TRect target = Bounds(at.X, at.Y, JigHeader.CellWidth, JigHeader.CellHeight);
        KeepInRect(target, boardRect);
        if (target.Left != piece->X || target.Top != piece->Y || piece->Box != board->TrayNo) {
            PickUpChunk(piece);
            const TPoint o = DragOrigin();
            AnimateMove(o.X, o.Y, o.X + target.Left - piece->X, o.Y + target.Top - piece->Y, speed, true);
            DropIntoBox(board, false);
            moved = true;
        }
        window.processMessages();
    }
    // The left button held skips the neighbour: the player stops the animation.
    if (AnimationPace().LeftButtonDown())
        moved = true;
    else if (TFormPiece* neighbour = OpenNeighbour(*piece)) {
        MoveBesideNeighbour(piece, neighbour, speed, true);
        DropIntoBox(board, true);
        moved = true;
    }
    window.processMessages();
    CloseEmptyTrays();
    return moved;
}
