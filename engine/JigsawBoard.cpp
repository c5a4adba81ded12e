// Laying out and painting the off-screen board by mode.
#include "engine/Jigsaw.h"

#include "core/BusyCursor.h"
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/JigHeader.h"
#include "engine/PieceSheet.h"

#include <QPainter>

#include <algorithm>

namespace {

// In play the drag image is lifted by a tenth of a cell.
constexpr int32_t cellsPerLift = 10;
// The library's drag images are lifted by this much on the opening screen.
constexpr int32_t openingScreenLiftPx = 10;

} // namespace

void TJigsaw::ListBoardPieces()
{
    if (Board())
        Board()->SortPieces(psChunk);
}

// In play the desk is the board control: pieces are kept on it, trays kept
// on it and the saved game records it. The opening screen's desk, of which
// the library's positions are fractions, stays as it is.
void TJigsaw::SetBoardSize(int32_t w, int32_t h)
{
    w = std::clamp(w, 0, int32_t(UINT16_MAX));
    h = std::clamp(h, 0, int32_t(UINT16_MAX));
    // The desk follows the board in play and on the opening screen.
    if (IsPlaying() || IsChoosing()) {
        JigConfig.DeskWidth = w;
        JigConfig.DeskHeight = h;
    }
    BoardBitmap->SetPixelFormat(pf32bit);
    BoardBitmap->SetSize(w, h);
    // A new desk is a new start for whatever finds pieces by place.
    PieceLayoutChanged();
    const bool ghostPicture = IsPlaying() && !Picture.isNull();
    Mural->SetColor(JigConfig.BackColor);
    Mural->SetPicture(ghostPicture ? &Picture : nullptr, false);
    Mural->ShowWatermark = IsChoosing();
    Mural->Resize(w, h);
    Mural->Render(ghostPicture && JigConfig.GhostPicture);
    if (IsPlaying()) {
        const TBusyCursor busy(true, false);
        LayOutPlayDesk(w, h);
    } else if (IsChoosing() && LayOutLibrary) {
        LayOutLibrary(w, h);
    }
    if (IsPlaying() && DrawingAhead)
        MakeDrawingsInSight(*BoardBitmap);
    DrawBoardArea(BoardBitmap->GetClientRect(), false);
    SyncBackBuffer();
    mainWindow().invalidateRect(BoardControlName, BoardBitmap->GetClientRect().toQRect());
}

// The board box takes the desk, the trays stay on it with their chunks, the
// board's chunks are laid out again and the pieces lying home follow the
// ghost picture. O(n log n) for the chunk sort, O(n) for the rest.
void TJigsaw::LayOutPlayDesk(int32_t w, int32_t h)
{
    TBox* board = Board();
    if (!board)
        return;
    board->SetBoundsRect(Bounds(0, 0, w, h));
    LayoutTrayButtons(true);
    KeepTraysOnDesk();
    PlaceHomePieces(board->Pieces, Mural->GhostLeft, Mural->GhostTop, board->ClientRect());
}

void TJigsaw::Paint(QPainter& canvas, const TRect& r)
{
    if (IsCreating()) {
        PaintCreate(canvas, r);
        return;
    }
    // The ghost and outline switches are applied by their commands: remaking
    // pieces reports progress, which must never run inside a paint.
    BoardBitmap->DrawTo(canvas, r);
}

int32_t TJigsaw::DragStep(int32_t defaultLift) const
{
    int32_t lift = defaultLift;
    if (IsChoosing())
        lift = openingScreenLiftPx;
    else if (IsPlaying())
        lift = JigHeader.CellHeight / cellsPerLift;
    return TMove::DragStep(lift);
}

// The board's pieces and the trays with theirs, or the library's boxes on
// the opening screen.
void TJigsaw::DrawBoardContents(const TRect& clip)
{
    if (IsPlaying())
        DrawAllBoxes(*BoardBitmap, &clip);
    else if (IsChoosing() && PaintLibrary)
        PaintLibrary(*BoardBitmap, clip);
}
