// Drawing pieces onto a raster, into its identity map and from the back
// buffer; turning piece images in the sheet; small list operations.
#include "core/Config.h"
#include "core/Util.h"
#include "engine/Dirty.h"
#include "engine/JigHeader.h"
#include "engine/Occlusion.h"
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

// Whether the piece's w x h image lies whole inside the 32-bit sheet.
bool imageInSheet(const TFormPiece& piece, const TMyBitmap& sheet)
{
    const TRect image = Bounds(piece.SheetX, piece.SheetY, piece.Width, piece.Height);
    return piece.Width > 0 && piece.Height > 0 && sheet.Data() && sheet.PixelFormat == pf32bit &&
           IntersectRect(sheet.GetClientRect(), image) == image;
}

// The alphas of the piece's image row y in the sheet, 4 bytes apart.
const uint8_t* sheetAlphas(const TFormPiece& piece, const TMyBitmap& sheet, int32_t y)
{
    return sheet.ScanLine(piece.SheetY + y) + size_t(piece.SheetX) * 4 + 3;
}

// The solid rows of the piece, made from its image's alpha in the sheet and
// its coverage map when they are missing or do not fit its height.
const std::vector<TRowSpan>& solidRowsOf(const TFormPiece& piece, const TMyBitmap& sheet)
{
    if (int64_t(piece.SolidRows.size()) == int64_t(piece.Height))
        return piece.SolidRows;
    const int32_t w = piece.Width;
    const int32_t h = piece.Height;
    piece.SolidRows.assign(size_t(std::max(h, 0)), TRowSpan{});
    if (!imageInSheet(piece, sheet))
        return piece.SolidRows;
    thread_local std::vector<uint8_t> edge;
    edge.assign(size_t(w) * size_t(h), 0);
    TSprite::Decode(piece.CoverSprite, w, h, edge);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* coverage = edge.data() + size_t(y) * size_t(w);
        const uint8_t* alpha = sheetAlphas(piece, sheet, y);
        TRowSpan& best = piece.SolidRows[size_t(y)];
        int32_t start = 0;
        for (int32_t x = 0; x <= w; ++x) {
            if (x < w && coverage[x] == 0 && alpha[size_t(x) * 4] != 0)
                continue;
            if (x - start > best.Right - best.Left)
                best = {start, x};
            start = x + 1;
        }
    }
    return piece.SolidRows;
}

// The coverage a drawing's edge windows are made from: the piece's own with
// its short gaps at full coverage, the same pixels from fewer windows. Made
// with the drawing rather than kept with every piece.
std::span<const uint8_t> filledCoverOf(const TFormPiece& piece, const TSprite& coder)
{
    const int32_t w = piece.Width;
    const int32_t h = piece.Height;
    thread_local std::vector<uint8_t> map;
    thread_local TSpriteData filled;
    map.assign(size_t(w) * size_t(h), coder.Key);
    TSprite::Decode(piece.CoverSprite, w, h, map);
    FillShortGaps(map, w, h, w, coder.Key, fullCoverageLevel, maxShortGap);
    const int32_t length = coder.Compress(0, w, h, w, map, filled);
    return length == 0 ? std::span<const uint8_t>(piece.CoverSprite)
                       : std::span<const uint8_t>(filled).first(size_t(length));
}

// The piece's drawing when it is made for the piece's present size, else none.
const TPieceDrawing* madeDrawingOf(const TFormPiece& piece)
{
    const TPieceDrawing* made = piece.Drawing.get();
    return made && made->Width() == piece.Width && made->Height() == piece.Height ? made : nullptr;
}

// The piece's picture with its shading applied inside its mask, with its
// edge coverage and the shading left for outside the mask, made when missing;
// none where it cannot be made, and the caller then shades as it draws.
const TPieceDrawing* drawingOf(const TFormPiece& piece, const TMyBitmap& sheet, const TSprite& coder)
{
    const int32_t w = piece.Width;
    const int32_t h = piece.Height;
    if (const TPieceDrawing* made = madeDrawingOf(piece))
        return made;
    piece.Drawing.reset();
    // Shading draws on images of two rows or more.
    if (h < 2 || !imageInSheet(piece, sheet))
        return nullptr;
    TMyBitmap image;
    image.SetPixelFormat(pf32bit);
    image.SetSize(w, h);
    if (!image.Data())
        return nullptr;
    image.Blit(image.GetClientRect(), sheet, Bounds(piece.SheetX, piece.SheetY, w, h), bmCopy);
    coder.Draw(smShading, piece.ShadeSprite, image, 0, 0, w, h);
    thread_local std::vector<uint8_t> outer;
    outer.assign(size_t(w) * size_t(h), coder.Key);
    TSprite::Decode(piece.ShadeSprite, w, h, outer);
    // Shading keeps alpha: the picture's own alphas are read, still in the cache.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* alpha = image.ScanLine(y) + 3;
        uint8_t* levels = outer.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x)
            if (levels[x] == neutralShadeLevel || alpha[size_t(x) * 4] != 0)
                levels[x] = coder.Key;
    }
    thread_local TSpriteData outerShade;
    if (coder.Compress(0, w, h, w, outer, outerShade) == 0)
        return nullptr;
    piece.Drawing =
        TPieceDrawing::Make(image, filledCoverOf(piece, coder), outerShade, solidRowsOf(piece, sheet));
    return piece.Drawing.get();
}

// Whether the piece is drawn with its outline's shading.
bool shadedPiece(const TFormPiece& piece)
{
    return JigConfig.OutlineMode != TJigConfig::OutlineNone && !(piece.Joined && JigConfig.AutoOutline);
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
    if (!wood && target.IDMapState == 0 && PieceSprite && PieceSheet) {
        DrawUncovered(list, target, clip);
        return;
    }
    if (!wood || target.IDMapState == 1) {
        for (const TFormPiece* piece : list)
            if (!piece->Hidden && meetsClip(*piece, select))
                DrawPiece(*piece, target, clip);
        return;
    }
    DrawWoodRuns(list, {}, target, clip, select);
}

// Runs are found in the whole list: two pieces of one chunk that the
// positions take are one run only when no other chunk lies between them.
void TPieces::DrawWoodRuns(std::span<TFormPiece* const> list, std::span<const uint32_t> at, TMyBitmap& target,
                           const TRect* clip, const TRect* select) const
{
    const bool all = at.data() == nullptr;
    const size_t n = all ? list.size() : at.size();
    const auto piece = [&](size_t k) -> TFormPiece& { return *list[all ? k : at[k]]; };
    const auto sameRun = [&](size_t first, size_t k) {
        if (piece(k).ChunkId != piece(first).ChunkId)
            return false;
        if (all)
            return true;
        for (size_t i = at[k - 1] + 1; i < at[k]; ++i)
            if (list[i]->ChunkId != piece(first).ChunkId)
                return false;
        return true;
    };
    for (size_t first = 0; first < n;) {
        size_t end = first + 1;
        while (end < n && sameRun(first, end))
            ++end;
        for (size_t k = first; k < end; ++k)
            if (meetsClip(piece(k), select))
                DrawShadow(piece(k), target, clip);
        for (size_t k = first; k < end; ++k)
            if (meetsClip(piece(k), select))
                DrawPiece(piece(k), target, clip);
        first = end;
    }
}

void TPieces::DrawPieceList(std::span<TFormPiece* const> list, TMyBitmap& target, const TRect* clip,
                            TPieceIndex& index) const
{
    if (!clip) {
        DrawPieceList(list, target, clip);
        return;
    }
    const bool wood = JigConfig.IsWoodOutline();
    TRect reach = *clip;
    if (wood)
        reach.Top -= ShadowDepth;
    thread_local std::vector<uint32_t> at;
    if (!index.Query(list, reach, at)) {
        DrawPieceList(list, target, clip);
        return;
    }
    if (wood && target.IDMapState != 1) {
        // A null span stands for the whole list: an empty one must not.
        static constexpr uint32_t none = 0;
        DrawWoodRuns(list, at.empty() ? std::span<const uint32_t>(&none, 0) : std::span<const uint32_t>(at),
                     target, clip, &reach);
        return;
    }
    thread_local TPieceList near;
    near.clear();
    for (const uint32_t z : at)
        near.push_back(list[z]);
    DrawPieceList(near, target, clip);
}

// Walks the list from its top piece down, noting what of each piece is
// not under the solid middle of a piece above it, then draws the pieces from
// the bottom up, each only there. Every pixel gets what drawing the whole
// list gives it: a solid pixel is set whatever lay under it.
// O(list) clip tests + the rows of the pieces met + the pixels left in sight.
void TPieces::DrawUncovered(std::span<TFormPiece* const> list, TMyBitmap& target, const TRect* clip) const
{
    const TRect area = clipped(target.GetClientRect(), target, clip);
    if (area.isEmpty())
        return;
    thread_local std::vector<TUncoveredPiece> pieces;
    thread_local std::vector<TRowSpan> rows;
    FindUncovered(list, area, pieces, rows);
    // The memory is asked for the next piece's rows while one piece is
    // drawn, and for the row table of the one after.
    const auto prefetch = [](const TUncoveredPiece& p, bool rows) {
        if (const TPieceDrawing* drawing = p.Piece->Drawing.get()) {
            if (rows)
                drawing->PrefetchRows(p.Top - p.Piece->Y, p.Height);
            else
                drawing->PrefetchTable();
        }
    };
    if (!pieces.empty())
        prefetch(pieces.back(), false);
    for (size_t k = pieces.size(); k-- > 0;) {
        const TUncoveredPiece& p = pieces[k];
        if (k >= 1)
            prefetch(pieces[k - 1], true);
        if (k >= 2)
            prefetch(pieces[k - 2], false);
        DrawPiece(*p.Piece, target, &area,
                  {std::span<const TRowSpan>(rows).subspan(p.FirstRow, size_t(p.Height)), p.Top});
    }
}

// A piece's drawing is not made here: only the pieces left in sight need one.
void TPieces::FindUncovered(std::span<TFormPiece* const> list, const TRect& area,
                            std::vector<TUncoveredPiece>& pieces, std::vector<TRowSpan>& rows) const
{
    thread_local TOcclusionMap covered;
    covered.Reset(area);
    pieces.clear();
    // Room for a span per row of every piece met, made once for the list.
    size_t bound = 0;
    for (const TFormPiece* piece : list)
        bound += size_t(std::max(IntersectRect(piece->BoardRect(), area).height(), 0));
    if (rows.size() < bound)
        rows.resize(bound);
    size_t used = 0;
    const int32_t left = area.Left;
    const size_t stride = covered.Stride();
    for (size_t i = list.size(); i-- > 0;) {
        TFormPiece& piece = *list[i];
        const TRect d = IntersectRect(piece.BoardRect(), area);
        if (piece.Hidden || d.isEmpty())
            continue;
        // The rows of the next piece's table that the area meets are asked
        // for while this one is walked.
        if (i > 0) {
            const TFormPiece& next = *list[i - 1];
            const TRect nextPart = IntersectRect(next.BoardRect(), area);
            if (const TPieceDrawing* drawing = next.Drawing.get(); drawing && !nextPart.isEmpty())
                drawing->PrefetchTableRows(nextPart.Top - next.Y, nextPart.height());
        }
        // Columns from the area's left.
        const int32_t from = d.Left - left;
        const int32_t to = d.Right - left;
        const int32_t x = piece.X - left;
        bool seen = false;
        const auto walk = [&](auto solidOf) {
            TRowSpan* open = rows.data() + used;
            uint64_t* bits = covered.RowBits(d.Top);
            for (int32_t y = d.Top; y < d.Bottom; ++y, ++open, bits += stride) {
                const TRowSpan part = TOcclusionMap::UncoveredBits(bits, from, to);
                *open = {part.Left + left, part.Right + left};
                seen = seen || !part.empty();
                const TRowSpan solid = solidOf(y - piece.Y);
                const int32_t solidFrom = std::max(x + solid.Left, from);
                const int32_t solidTo = std::min(x + solid.Right, to);
                if (solidFrom < solidTo)
                    TOcclusionMap::CoverBits(bits, solidFrom, solidTo);
            }
        };
        // A drawing holds the same solid rows as the piece's own list.
        if (const TPieceDrawing* drawing = shadedPiece(piece) ? madeDrawingOf(piece) : nullptr)
            walk([drawing](int32_t r) {
                const TPieceDrawing::TRow row = drawing->Row(r);
                return TRowSpan{row.SolidLeft, row.SolidRight};
            });
        else
            walk([solid = solidRowsOf(piece, *PieceSheet).data()](int32_t r) { return solid[r]; });
        if (seen) {
            pieces.push_back({&piece, used, d.Top, d.height()});
            used += size_t(d.height());
        }
    }
}

void TPieces::DrawPiece(const TFormPiece& piece, TMyBitmap& target, const TRect* clip) const
{
    DrawPiece(piece, target, clip, {});
}

void TPieces::DrawPiece(const TFormPiece& piece, TMyBitmap& target, const TRect* clip,
                        const TPieceRows& rows) const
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
    const bool shaded = shadedPiece(piece);
    // What lies under the edge pixels, in the piece's own coordinates, for the edge blend.
    TMyBitmap& work = *CellBuffer[0];
    TPieceImage image{PieceSheet.get(),  piece.SheetX, piece.SheetY, {},
                      piece.CoverSprite, &work,        rows.Rows,    rows.Top};
    if (!outline || JigConfig.AutoOutline)
        PieceSprite->SkipSides = piece.JoinedSides;
    if (shaded)
        image.Shade = piece.ShadeSprite;
    const TPieceDrawing* drawing = nullptr;
    if (shaded)
        drawing = rows.Rows.empty() || WorthADrawing(piece, rows.Rows)
                      ? drawingOf(piece, *PieceSheet, *PieceSprite)
                      : madeDrawingOf(piece);
    const bool drawn =
        drawing ? PieceSprite->DrawPieceImage(target, piece.X, piece.Y, d, *drawing, image)
                : PieceSprite->DrawPieceImage(target, piece.X, piece.Y, piece.Width, piece.Height, d, image);
    if (!drawn) {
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
    const TProgressScope progressBar;
    // The arrow comes back and the status line is emptied on every path.
    const TBusyCursor busy(hourglass && list.size() >= 2);
    const TMakingScope making(*this);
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
    if (odd) {
        std::swap(piece.Width, piece.Height);
        PieceLayoutChanged();
    }
    if (JigConfig.IsWoodOutline() && !woodBuffer.empty()) {
        piece.BuildShadow(ShadowDepth, woodBuffer);
        std::fill(woodBuffer.begin(), woodBuffer.end(), uint8_t{0});
    }
    piece.Angle = TAngle((int32_t(piece.Angle) + quarter) % 4);
    piece.PendingTurns = 0;
    piece.ForgetDrawing();
    piece.RotateSideShapes(t);
    piece.AtHome = false;
}

// What DrawPiece and DrawUncovered make of the piece when they first draw it
// on the board, made now with the same functions: the same bits either way.
// Reads only the piece and the sheet, so pieces may be made on several threads.
void TPieces::MakePieceDrawing(const TFormPiece& piece) const
{
    if (!PieceSprite || !PieceSheet)
        return;
    if (!JigConfig.IsWoodOutline())
        solidRowsOf(piece, *PieceSheet);
    if (shadedPiece(piece))
        drawingOf(piece, *PieceSheet, *PieceSprite);
}

void TPieces::MakePieceSolidRows(const TFormPiece& piece) const
{
    if (PieceSheet)
        solidRowsOf(piece, *PieceSheet);
}

bool TPieces::WorthADrawing(const TFormPiece& piece, std::span<const TRowSpan> rows)
{
    int64_t inSight = 0;
    for (const TRowSpan& row : rows)
        inSight += std::max(row.Right - row.Left, 0);
    return inSight * 4 >= int64_t(piece.Width) * piece.Height * drawingSightQuarters;
}
