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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr uint32_t alphaBits = 0xFF000000u;

bool hasPixels(const TMyBitmap& raster)
{
    return raster.PixelFormat == pf32bit && raster.Width > 0 && raster.Height > 0 && raster.Data() &&
           raster.DataSize() >= size_t(raster.Width) * size_t(raster.Height) * 4;
}

uint32_t* row32(TMyBitmap& raster, int32_t y)
{
    return reinterpret_cast<uint32_t*>(raster.Data()) + size_t(y) * size_t(raster.Width);
}

const uint32_t* row32(const TMyBitmap& raster, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(raster.Data()) + size_t(y) * size_t(raster.Width);
}

// One row of a piece: what lies under it goes to under, and every picture
// pixel with a non-zero alpha replaces the target's. Without branches, so
// that the ragged edges of pieces cost no mispredictions.
void savedMaskedRow(uint32_t* target, const uint32_t* picture, uint32_t* under, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int32_t(alphaBits));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(under + i), t);
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(p, alpha), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         _mm_or_si128(_mm_and_si128(clear, t), _mm_andnot_si128(clear, p)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t t = target[i];
        const uint32_t p = picture[i];
        under[i] = t;
        target[i] = (p & alphaBits) != 0 ? p : t;
    }
}

// Saves what lies under d (a part of the piece's board rectangle inside the
// target) into work in the piece's own coordinates and copies the piece's
// opaque pixels onto it, in one pass; false when a raster does not hold the
// whole of it, for the caller to do it in two clipped transfers.
bool drawPicture(const TFormPiece& piece, TMyBitmap& target, const TRect& d, const TMyBitmap& sheet,
                 TMyBitmap& work)
{
    if (!hasPixels(target) || !hasPixels(sheet) || !hasPixels(work))
        return false;
    const TRect s = OffsetRect(d, piece.SheetX - piece.X, piece.SheetY - piece.Y);
    const TRect w = OffsetRect(d, -piece.X, -piece.Y);
    if (IntersectRect(s, sheet.GetClientRect()) != s || IntersectRect(w, work.GetClientRect()) != w)
        return false;
    const int32_t n = d.width();
    for (int32_t y = d.Top; y < d.Bottom; ++y)
        savedMaskedRow(row32(target, y) + d.Left, row32(sheet, s.Top + y - d.Top) + s.Left,
                       row32(work, w.Top + y - d.Top) + w.Left, n);
    return true;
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
        for (const TFormPiece* piece : list)
            if (meetsClip(*piece, select))
                DrawPiece(*piece, target, clip);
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
    // What lies under the piece, in the piece's own coordinates, for the edge blend.
    TMyBitmap& work = *CellBuffer[0];
    if (!drawPicture(piece, target, d, *PieceSheet, work)) {
        work.Blit(OffsetRect(d, -piece.X, -piece.Y), target, d, bmCopy);
        target.Blit(d, *PieceSheet, s, bmMasked);
    }
    if (!PieceSprite)
        return;
    const bool outline = JigConfig.OutlineMode != TJigConfig::OutlineNone;
    if (outline && !(piece.Joined && JigConfig.AutoOutline))
        PieceSprite->Draw(smShading, piece.ShadeSprite, target, piece.X, piece.Y, piece.Width, piece.Height,
                          &d);
    if (!outline || JigConfig.AutoOutline)
        PieceSprite->SkipSides = piece.JoinedSides;
    PieceSprite->Draw(smCoverage, piece.CoverSprite, target, piece.X, piece.Y, piece.Width, piece.Height, &d,
                      &work);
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
