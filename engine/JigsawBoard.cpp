// Laying out and painting the off-screen board by mode.
#include "engine/Jigsaw.h"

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
    BoardList.clear();
    for (const auto& piece : Pieces)
        if (piece->Box == 0)
            BoardList.push_back(piece.get());
    SortPieceList(BoardList, psChunk);
}

// The desk size stays what it was at start-up; only the board follows the control.
void TJigsaw::SetBoardSize(int32_t w, int32_t h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    BoardBitmap->SetPixelFormat(pf32bit);
    BoardBitmap->SetSize(w, h);
    const bool ghostPicture = IsPlaying() && !Picture.isNull();
    Mural->SetColor(JigConfig.BackColor);
    Mural->SetPicture(ghostPicture ? &Picture : nullptr, false);
    Mural->ShowWatermark = IsChoosing();
    Mural->Resize(w, h);
    Mural->Render(ghostPicture && JigConfig.GhostPicture);
    Mural->CopyRect(BoardBitmap->GetClientRect(), *BoardBitmap);
    if (IsPlaying()) {
        const TBusyCursor busy(true, false);
        ListBoardPieces();
        PlaceHomePieces(BoardList, Mural->GhostLeft, Mural->GhostTop, BoardBitmap->GetClientRect());
        DrawBoardContents(BoardBitmap->GetClientRect());
    }
    SyncBackBuffer();
    mainWindow().invalidateRect(BoardControlName, BoardBitmap->GetClientRect().toQRect());
}

void TJigsaw::Paint(QPainter& canvas, const TRect& r) const
{
    if (IsCreating())
        Mural->DrawToCanvas(canvas, r);
    else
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

// The library's boxes and the trays are drawn here once they exist.
void TJigsaw::DrawBoardContents(const TRect& clip)
{
    if (IsPlaying())
        DrawPieceList(BoardList, *BoardBitmap, &clip);
}
