// Picking up pieces by kind for the tray commands: selecting a tray's
// pieces, fetching the board's pieces into a tray, and trays following the
// board colour.
#include "engine/Jigsaw.h"

#include <algorithm>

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
void TJigsaw::ShelvePieces(std::span<TFormPiece* const> list, const TRect& area)
{
    int32_t x = area.Left;
    int32_t y = area.Top;
    int32_t rowHeight = 0;
    for (TFormPiece* piece : list) {
        if (x > area.Left && x + piece->Width > area.Right) {
            x = area.Left;
            y += rowHeight;
            rowHeight = 0;
        }
        TFormPiece* const one[] = {piece};
        OffsetPieces(one, x - piece->X, y - piece->Y);
        x += piece->Width;
        rowHeight = std::max(rowHeight, piece->Height);
    }
}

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
    // The old places are repainted, then the pieces are laid in rows from the
    // tray's client corner, so that they show in the tray as far as it reaches.
    RepaintRect(DragRect);
    ShelvePieces(DragList, tray->ClientRect());
    PiecesBounds(DragList, DragRect);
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
