// Drawing pieces onto a raster, into its identity map and from the back
// buffer; turning piece images in the sheet; small list operations.
#include "core/Config.h"
#include "core/Util.h"
#include "engine/Dirty.h"
#include "engine/JigHeader.h"
#include "engine/Piece.h"
#include "engine/PieceSheet.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

const QString rotatingCaption = QStringLiteral("Rotating: ");

// The part of rect inside the clip (when given) and the target.
TRect clipped(const TRect& rect, const TMyBitmap& target, const TRect* clip)
{
    const TRect r = IntersectRect(rect, target.GetClientRect());
    return clip ? IntersectRect(r, *clip) : r;
}

bool meetsClip(const TFormPiece& piece, const TRect* clip)
{
    return !clip || !IntersectRect(piece.BoardRect(), *clip).isEmpty();
}

// Rows of a piece asked for from memory before it is drawn.
constexpr int32_t prefetchedPieceRows = 10;

// Asks for the first rows of the piece's place on the target and of its
// picture, while the piece before it is drawn.
void prefetchPiece(const TFormPiece& piece, const TMyBitmap& target, const TRect* clip)
{
    if (!PieceSheet || target.PixelFormat != pf32bit || !target.Data() ||
        PieceSheet->PixelFormat != pf32bit || !PieceSheet->Data())
        return;
    TRect d = clipped(piece.BoardRect(), target, clip);
    const TRect s = IntersectRect(OffsetRect(d, piece.SheetX - piece.X, piece.SheetY - piece.Y),
                                  PieceSheet->GetClientRect());
    d = IntersectRect(d, OffsetRect(s, piece.X - piece.SheetX, piece.Y - piece.SheetY));
    if (d.isEmpty())
        return;
    constexpr int32_t lineBytes = 64;
    const int32_t rows = std::min(d.height(), prefetchedPieceRows);
    const size_t bytes = size_t(d.width()) * 4;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* onTarget =
            target.Data() + (size_t(d.Top + r) * size_t(target.Width) + size_t(d.Left)) * 4;
        const uint8_t* onSheet = std::as_const(*PieceSheet).Data() +
                                 (size_t(s.Top + r) * size_t(PieceSheet->Width) + size_t(s.Left)) * 4;
        for (const uint8_t* row : {onTarget, onSheet}) {
            for (size_t b = 0; b < bytes; b += lineBytes)
                __builtin_prefetch(row + b, 1);
            __builtin_prefetch(row + bytes - 1, 1);
        }
    }
}

} // namespace

// With a clip in the Wood mode, pieces up to ShadowDepth above it are drawn
// too, for their wood sides reaching into it; everything is still drawn
// inside the clip only, so that nothing outside it is drawn twice.
void TPieces::DrawPieceList(std::span<TFormPiece* const> list, TMyBitmap& target, const TRect* clip) const
{
    const bool wood = JigConfig.IsWoodOutline();
    std::optional<TRect> reach;
    if (clip) {
        reach = *clip;
        if (wood)
            reach->Top -= ShadowDepth;
    }
    const TRect* select = reach ? &*reach : nullptr;
    if (!wood || target.IDMapState == 1) {
        const TFormPiece* last = nullptr;
        for (const TFormPiece* piece : list) {
            if (piece->Hidden || !meetsClip(*piece, select))
                continue;
            if (target.IDMapState == 0)
                prefetchPiece(*piece, target, clip);
            if (last)
                DrawPiece(*last, target, clip);
            last = piece;
        }
        if (last)
            DrawPiece(*last, target, clip);
        return;
    }
    const size_t n = list.size();
    for (size_t first = 0; first < n;) {
        size_t end = first + 1;
        while (end < n && list[end]->ChunkId == list[first]->ChunkId)
            ++end;
        for (size_t k = first; k < end; ++k)
            if (meetsClip(*list[k], select))
                DrawShadow(*list[k], target, clip);
        for (size_t k = first; k < end; ++k)
            if (meetsClip(*list[k], select))
                DrawPiece(*list[k], target, clip);
        first = end;
    }
}

void TPieces::DrawPiece(const TFormPiece& piece, TMyBitmap& target, const TRect* clip) const
{
    if (piece.Hidden || !PieceSheet)
        return;
    const TRect d = clipped(piece.BoardRect(), target, clip);
    if (d.isEmpty())
        return;
    const TRect s = OffsetRect(d, piece.SheetX - piece.X, piece.SheetY - piece.Y);
    switch (target.IDMapState) {
    case 1:
        target.StampID(d, *PieceSheet, s, piece.ChunkId);
        return;
    case 2:
        if (DirtyBackBuffer)
            target.CopyWhereID(d, *DirtyBackBuffer, piece.ChunkId, piece.BandMark);
        return;
    default:
        break;
    }
    if (!PieceSprite) {
        target.Blit(d, *PieceSheet, s, bmMasked);
        return;
    }
    const bool outline = JigConfig.OutlineMode != TJigConfig::OutlineNone;
    const bool shaded = outline && !(piece.Joined && JigConfig.AutoOutline);
    // What lies under the edge pixels, in the piece's own coordinates, for the edge blend.
    TMyBitmap& work = *CellBuffer[0];
    // The one-pass draw takes the coverage with its gaps filled where the
    // piece has it (it never collects outlines); the steps one by one take
    // it as it is.
    const TSpriteData& edge = piece.EdgeSprite.empty() ? piece.CoverSprite : piece.EdgeSprite;
    TPieceImage image{PieceSheet.get(), piece.SheetX, piece.SheetY, {}, edge, &work};
    if (shaded)
        image.Shade = piece.ShadeSprite;
    if (!outline || JigConfig.AutoOutline)
        PieceSprite->SkipSides = piece.JoinedSides;
    if (!PieceSprite->DrawPieceImage(target, piece.X, piece.Y, piece.Width, piece.Height, d, image)) {
        PieceSprite->Draw(smSave, piece.CoverSprite, target, piece.X, piece.Y, piece.Width, piece.Height, &d,
                          &work);
        target.Blit(d, *PieceSheet, s, bmMasked);
        if (shaded)
            PieceSprite->Draw(smShading, piece.ShadeSprite, target, piece.X, piece.Y, piece.Width,
                              piece.Height, &d);
        PieceSprite->Draw(smCoverage, piece.CoverSprite, target, piece.X, piece.Y, piece.Width, piece.Height,
                          &d, &work);
    }
    PieceSprite->SkipSides = 0;
}

void TPieces::DrawShadow(const TFormPiece& piece, TMyBitmap& target, const TRect* clip) const
{
    if (piece.Hidden || !PieceSprite)
        return;
    const TRect d = clipped(Bounds(piece.X, piece.Y, piece.Width, piece.Height + ShadowDepth), target, clip);
    if (d.isEmpty())
        return;
    PieceSprite->Draw(smPalette, piece.ShadowSprite, target, piece.X, piece.Y, piece.Width,
                      piece.Height + ShadowDepth, &d);
}

void TPieces::CopyPieceImages(std::span<TFormPiece* const> list, TMyBitmap& target)
{
    if (!PieceSheet)
        return;
    for (const TFormPiece* piece : list)
        target.Blit(piece->BoardRect(), *PieceSheet,
                    Bounds(piece->SheetX, piece->SheetY, piece->Width, piece->Height), bmAlphaOnly);
}

void TPieces::HidePieces(std::span<TFormPiece* const> list, bool on)
{
    for (TFormPiece* piece : list)
        piece->Hidden = on;
}

void TPieces::MarkDropped(std::span<TFormPiece* const> list, bool on)
{
    for (TFormPiece* piece : list)
        piece->Dropped = on;
}

void TPieces::OffsetPieces(std::span<TFormPiece* const> list, int32_t dx, int32_t dy)
{
    for (TFormPiece* piece : list)
        piece->OffsetBy(dx, dy);
}

// O(pixels of the turned pieces).
void TPieces::ApplyTurns(std::span<TFormPiece* const> list, int32_t extra, bool progress, bool hourglass)
{
    // The arrow comes back and the status line is emptied on every path.
    const TBusyCursor busy(hourglass && list.size() >= 2);
    std::vector<uint8_t> wood;
    if (JigConfig.IsWoodOutline()) {
        const size_t cell = JigHeader.CellWidth;
        wood.assign((size_t(std::max(ShadowDepth, 0)) + cell) * cell, 0);
    }
    const auto count = int32_t(list.size());
    for (int32_t i = 0; i < count; ++i) {
        ApplyPieceTurns(*list[size_t(i)], extra, wood);
        if (progress)
            ShowProgress(i, count - 1, rotatingCaption);
    }
}

void TPieces::ApplyPieceTurns(TFormPiece& piece, int32_t extra, std::span<uint8_t> woodBuffer)
{
    const int32_t t = int32_t(piece.PendingTurns) + extra;
    if (t == 0)
        return;
    const int32_t quarter = ((t % 4) + 4) % 4;
    const bool odd = quarter % 2 != 0;
    if (quarter != 0 && PieceSheet && CellBuffer[1]) {
        TMyBitmap& turn = *CellBuffer[1];
        const int32_t side = std::max(piece.Width, piece.Height);
        const TRect square = Bounds(0, 0, side, side);
        // The cell keeps no trace of earlier pieces outside the turned image.
        for (int32_t y = 0; y < std::min(side, turn.Height); ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(turn.ScanLine(y)), std::min(side, turn.Width), 0u);
        const TRect into =
            odd ? Bounds(0, 0, piece.Height, piece.Width) : Bounds(0, 0, piece.Width, piece.Height);
        CopyRectRotated(*PieceSheet, turn, Bounds(piece.SheetX, piece.SheetY, piece.Width, piece.Height),
                        into, quarter);
        PieceSheet->Blit(OffsetRect(square, piece.SheetX, piece.SheetY), turn, square, bmCopy);
    }
    if (odd)
        std::swap(piece.Width, piece.Height);
    if (JigConfig.IsWoodOutline() && !woodBuffer.empty()) {
        piece.BuildShadow(ShadowDepth, woodBuffer);
        std::fill(woodBuffer.begin(), woodBuffer.end(), uint8_t{0});
    }
    piece.Angle = TAngle((int32_t(piece.Angle) + quarter) % 4);
    piece.PendingTurns = 0;
    piece.RotateSideShapes(t);
    piece.AtHome = false;
}
