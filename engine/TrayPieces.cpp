// Picking up pieces by kind for the tray commands: selecting a tray's
// pieces, fetching the board's pieces into a tray, and trays following the
// board colour.
#include "engine/Jigsaw.h"

namespace {

// Pieces picked up for a tray command lift as every pick-up does, in pixels.
constexpr int32_t pickUpLiftPixels = 6;

bool passesFilter(const TFormPiece& piece, int32_t filter)
{
    if (filter == 0)
        return true;
    if (piece.Joined || piece.AtHome)
        return false;
    switch (filter) {
    case 1:
        return true;
    case 2:
        return piece.IsEdgePiece();
    case 3:
        return !piece.IsEdgePiece() && !piece.IsFunPiece();
    case 4:
        return piece.IsFunPiece();
    default:
        return false;
    }
}

} // namespace

// O(list).
bool TMove::PickUpFiltered(std::span<TFormPiece* const> list, int32_t filter)
{
    TPieceList set;
    for (TFormPiece* piece : list)
        if (piece && passesFilter(*piece, filter))
            set.push_back(piece);
    DragRect = {};
    if (set.empty()) {
        ReplaceDragSet({});
        return false;
    }
    ReplaceDragSet(std::move(set));
    PiecesBounds(DragList, DragRect);
    BuildDragImage(pickUpLiftPixels);
    return true;
}

void TJigsaw::SelectTrayPieces()
{
    TBox* tray = CurrentTray;
    if (!tray || tray->IsBoard() || !CanFreeBoxes())
        return;
    const TPieceList pieces = tray->Pieces;
    if (PickUpFiltered(pieces, 0))
        DragState = dsHolding;
}

void TJigsaw::GetPiecesIntoTray(int32_t filter)
{
    TBox* tray = CurrentTray;
    if (!tray || tray->IsBoard() || !Board() || !CanFreeBoxes())
        return;
    const TPieceList pieces = Board()->Pieces;
    if (!PickUpFiltered(pieces, filter))
        return;
    // The set keeps its own layout and lands at the tray's client corner.
    const TRect client = tray->ClientRect();
    const int32_t dx = client.Left - DragRect.Left;
    const int32_t dy = client.Top - DragRect.Top;
    RepaintRect(DragRect);
    OffsetPieces(DragList, dx, dy);
    DragRect = {DragRect.Left + dx, DragRect.Top + dy, DragRect.Right + dx, DragRect.Bottom + dy};
    DragStart = {DragRect.Left, DragRect.Top};
    DropIntoBox(tray, false);
    DragState = dsIdle;
    if (!tray->Open)
        tray->ToggleOpen();
    RepaintRect(tray->BoundsRect());
}

void TJigsaw::TrayColorChanged(uint32_t oldColour, uint32_t newColour)
{
    if (TrayOptions.MatchBoard)
        ReplaceTrayColor(oldColour, newColour);
}
