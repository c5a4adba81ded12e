// Moving the ghost picture: picked up by holding the button still on it (or
// by the Move Ghost command), carried as one image with the pieces lying
// home on it, and put down with its new centre stored in the header.
#include "core/Config.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

namespace {

// Play ticks the button must rest on the ghost picture before it is picked up.
constexpr int32_t ghostHoldTicks = 2;
// A band this wide or high is a drag, not a hold.
constexpr int32_t ghostHoldSlackPx = 5;

} // namespace

void TJigsaw::BeginGhostMove()
{
    DragState = dsDragGhost;
    BeginGhostDrag();
    BoardCursor = mcMoveAll;
}

void TJigsaw::GhostHold()
{
    if (DragState != dsBand) {
        GhostHoldTicks = 0;
        return;
    }
    ++GhostHoldTicks;
    const TRect band = RubberBand.GetRect();
    if (!JigConfig.GhostPicture || GhostHoldTicks < ghostHoldTicks || band.width() >= ghostHoldSlackPx ||
        band.height() >= ghostHoldSlackPx || !Mural->IsOverPicture(band.Left, band.Top))
        return;
    if (BoardBitmap)
        BoardBitmap->FreeIDMap();
    // What the band marked is not taken.
    if (TBox* box = HitBox)
        for (TFormPiece* p : box->Pieces)
            p->BandMark = false;
    // The band's moving corner is where the pointer rests: the grab is fixed there.
    const TPoint pointer = RubberBand.Corner;
    RubberBand.Finish();
    BeginGhostMove();
    TrackMouse(pointer.X, pointer.Y);
}

// The whole ghost picture as the board shows it (washed out over the
// board's colour), whatever part of it lies off the board.
void TMove::RenderGhostImage(TMyBitmap& out) const
{
    TMural ghost;
    ghost.Color = Mural->Color;
    ghost.SetPicture(Mural->Picture, false);
    // Placing it writes its centre into the header: the board's is kept.
    const float ghostX = JigHeader.GhostX;
    const float ghostY = JigHeader.GhostY;
    ghost.Resize(ghost.GhostWidth, ghost.GhostHeight);
    ghost.SetPicturePos(0, 0);
    ghost.Render(true);
    JigHeader.GhostX = ghostX;
    JigHeader.GhostY = ghostY;
    out.Blit(out.GetClientRect(), ghost.Image, ghost.Image.GetClientRect(), bmCopy);
}

// O(pieces on the board) to find those at home, then the picture's pixels.
void TMove::BeginGhostDrag()
{
    TBox* board = Board();
    if (!board || !BoardBitmap || !Mural->Picture)
        return;
    // The board without the ghost picture is what the image moves over.
    Mural->Render(false);
    DrawBoardArea(BoardBitmap->GetClientRect(), false);
    SyncBackBuffer();

    TPieceList home;
    for (TFormPiece* p : board->Pieces)
        if (p->AtHome)
            home.push_back(p);
    ReplaceDragSet(std::move(home));
    DragRect = Mural->PictureRect();
    DragStart = DragOrigin();
    DragFrame.Clear();
    DragImage->SetSize(DragRect.width(), DragRect.height());
    RenderGhostImage(*DragImage);
    // The image is opaque.
    for (int32_t y = 0; y < DragImage->Height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(DragImage->ScanLine(y));
        for (int32_t x = 0; x < DragImage->Width; ++x)
            row[x] |= 0xFF000000u;
    }
    OffsetPieces(DragList, -DragStart.X, -DragStart.Y);
    DrawPieceList(DragList, *DragImage, nullptr);
    OffsetPieces(DragList, DragStart.X, DragStart.Y);
    HidePieces(DragList, true);

    TRect repaint = DragRect;
    if (JigConfig.IsWoodOutline())
        repaint.Bottom += ShadowDepth;
    RepaintRect(repaint);
    Dirty->Reset();
    Dirty->AddSprite(DragRect, DragImage.get(), DragImage->GetClientRect());
    Dirty->Update();
    ImageBuilt = true;
}

void TMove::GhostDragTo(int32_t x, int32_t y)
{
    Dirty->Erase();
    DragRect = OffsetRect(DragRect, x - DragRect.Left, y - DragRect.Top);
    Dirty->AddSprite(DragRect, DragImage.get(), DragImage->GetClientRect());
    Dirty->Update();
}

void TMove::EndGhostDrag()
{
    TBox* board = Board();
    Dirty->Erase();
    Mural->SetPicturePos(DragRect.Left, DragRect.Top);
    Mural->Render(true);
    HidePieces(DragList, false);
    OffsetPieces(DragList, DragRect.Left - DragStart.X, DragRect.Top - DragStart.Y);
    if (board)
        ClampPiecesIntoBox(board);
    TRect repaint = DragRect;
    if (JigConfig.IsWoodOutline())
        repaint.Bottom += ShadowDepth;
    RepaintRect(repaint);
    ReplaceDragSet({});
}
