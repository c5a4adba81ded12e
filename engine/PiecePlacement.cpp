// Where pieces lie: stored positions, scattering, re-assembling chunks,
// keeping rectangles on the board and finding pieces by place.

#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Piece.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Board coordinates made from stored positions stay within this distance of
// the origin, so that later sums and products cannot overflow.
constexpr double kBoardCoordinateLimitPixels = 1 << 20;
constexpr int32_t kKeepMarginMaxPixels = 40;
constexpr int32_t kRandomKeyRange = 65535;

// origin + offset rounded to nearest, ties to even; an offset that is not
// finite gives the origin, an absurd one is held within the coordinate limit.
int32_t boardCoordinate(int32_t origin, double offset)
{
    if (!std::isfinite(offset))
        return origin;
    const double value = double(origin) + std::nearbyint(offset);
    return int32_t(std::clamp(value, -kBoardCoordinateLimitPixels, kBoardCoordinateLimitPixels));
}

// The board coordinate as a coordinate of the full-size picture, relative to
// the area; an empty area dimension keeps the coordinate as it is.
double storedCoordinate(int32_t position, int32_t origin, int32_t pictureSize, int32_t areaSize)
{
    if (areaSize == 0)
        return position;
    const int64_t product = (int64_t(position) - origin) * pictureSize;
    return double(product) / double(areaSize) + origin;
}

// Random(range) for a scatter offset. The generator is never asked for a
// range of 0 or less (a negative range would give an offset outside the
// area); such an area draws Random(1), which is always 0 and still advances
// the generator once, so the draws that follow stay in step.
int32_t drawRandom(int64_t range)
{
    return LcgRandom(int32_t(std::clamp<int64_t>(range, 1, INT32_MAX)));
}

int32_t clampToInt(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool meets(const TRect& a, const TRect& b)
{
    return !IntersectRect(a, b).isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------
// Stored positions

void TFormPiece::StorePosition(const TRect& area)
{
    StoredX = storedCoordinate(X, area.Left, JigHeader.PicWidth, area.Right - area.Left);
    StoredY = storedCoordinate(Y, area.Top, JigHeader.PicHeight, area.Bottom - area.Top);
}

// Stored positions come from files: NaN, infinity and absurd values never
// reach the integer conversion.
void TFormPiece::PlaceFromStored(const TRect& area)
{
    const double picWidth = JigHeader.PicWidth;
    const double picHeight = JigHeader.PicHeight;
    X = boardCoordinate(area.Left, (StoredX - area.Left) * (double(area.Right) - area.Left) / picWidth);
    Y = boardCoordinate(area.Top, (StoredY - area.Top) * (double(area.Bottom) - area.Top) / picHeight);
    PieceLayoutChanged();
}

void TPieces::StorePositions(std::span<TFormPiece* const> list, const TRect& area)
{
    for (TFormPiece* piece : list)
        piece->StorePosition(area);
}

void TPieces::PlaceHomePieces(std::span<TFormPiece* const> list, int32_t gx, int32_t gy, const TRect& area)
{
    for (TFormPiece* piece : list) {
        if (piece->AtHome)
            piece->SetPosition(gx + piece->SourceX, gy + piece->SourceY, area);
    }
}

// ---------------------------------------------------------------------------
// Scattering and re-assembling

// O(list length).
void TPieces::ScatterPieces(std::span<TFormPiece* const> list, const TRect& area)
{
    const int32_t cellWidth = JigHeader.CellWidth;
    const int64_t k = cellWidth / 8 - cellWidth;
    for (TFormPiece* piece : list) {
        if (piece->Joined)
            continue;
        piece->ChunkId = JigHeader.NextChunkId++;
        const int32_t x =
            clampToInt(drawRandom(int64_t(area.Right) - area.Left + 1 + k) + int64_t(area.Left));
        const int32_t y = clampToInt(drawRandom(int64_t(area.Bottom) - area.Top + 1 + k) + int64_t(area.Top));
        TRect r = Bounds(x, y, piece->Width, piece->Height);
        KeepInRect(r, area);
        piece->SetPosition(r.Left, r.Top, area);
        piece->Dropped = false;
        piece->AtHome = false;
        piece->RandomKey = uint16_t(LcgRandom(kRandomKeyRange));
    }
    ClassifyEdges(list);
}

// O(list length) for a list sorted by chunk.
void TPieces::AlignChunks(std::span<TFormPiece* const> list, const TRect& area, bool fromStored)
{
    size_t start = 0;
    while (start < list.size()) {
        TFormPiece& anchor = *list[start];
        if (fromStored)
            anchor.PlaceFromStored(area);
        TRect chunkRect = anchor.BoardRect();
        size_t end = start + 1;
        for (; end < list.size() && list[end]->ChunkId == anchor.ChunkId; ++end) {
            list[end]->MoveNextTo(anchor);
            chunkRect = UnionRect(chunkRect, list[end]->BoardRect());
        }
        const auto chunk = list.subspan(start, end - start);
        if (!FindPieceInRect(chunk, area)) {
            TRect moved = chunkRect;
            if (KeepInRect(moved, area)) {
                for (TFormPiece* piece : chunk)
                    piece->OffsetBy(moved.Left - chunkRect.Left, moved.Top - chunkRect.Top);
            }
        }
        start = end;
    }
}

// ---------------------------------------------------------------------------
// Rectangles and look-ups

// Searched from both ends at once.
TFormPiece* TPieces::FindPieceInRect(std::span<TFormPiece* const> list, const TRect& area) const
{
    const int32_t halfW = JigHeader.CellWidth / 2;
    const int32_t halfH = JigHeader.CellHeight / 2;
    const TRect inner = Rect(area.Left + halfW, area.Top + halfH, area.Right - halfW, area.Bottom - halfH);
    const size_t count = list.size();
    for (size_t i = 0; i < (count + 1) / 2; ++i) {
        if (meets(list[i]->BoardRect(), inner))
            return list[i];
        if (meets(list[count - 1 - i]->BoardRect(), inner))
            return list[count - 1 - i];
    }
    return nullptr;
}

// Keeps a margin of the rectangle inside the bounds; a rectangle hanging over
// a corner is pulled back along the axis where it hangs over less.
bool TPieces::KeepInRect(TRect& r, const TRect& bounds) const
{
    const int32_t mx = std::min(JigHeader.CellWidth / 2, kKeepMarginMaxPixels);
    const int32_t my = std::min(JigHeader.CellHeight / 2, kKeepMarginMaxPixels);
    int32_t dx = 0;
    int32_t dy = 0;
    if (bounds.Left + mx > r.Right)
        dx = bounds.Left + mx - r.Right;
    if (bounds.Top + my > r.Bottom)
        dy = bounds.Top + my - r.Bottom;
    if (bounds.Right - mx < r.Left)
        dx = bounds.Right - mx - r.Left;
    if (bounds.Bottom - my < r.Top)
        dy = bounds.Bottom - my - r.Top;

    int32_t ex = 0;
    int32_t ey = 0;
    if (bounds.Left - mx > r.Left)
        ex = bounds.Left - mx - r.Left;
    if (bounds.Right + mx < r.Right)
        ex = bounds.Right + mx - r.Right;
    if (bounds.Top - my > r.Top)
        ey = bounds.Top - my - r.Top;
    if (bounds.Bottom + my < r.Bottom)
        ey = bounds.Bottom + my - r.Bottom;
    if (ex != 0 && ey != 0) {
        if (std::abs(ey) < std::abs(ex))
            dy = ey;
        else
            dx = ex;
    }
    if (dx == 0 && dy == 0)
        return false;
    r = OffsetRect(r, dx, dy);
    return true;
}

bool TPieces::ClampToDesk(TRect& r) const
{
    const int32_t mx = JigHeader.CellWidth / 2;
    const int32_t my = JigHeader.CellHeight / 2;
    int32_t dx = 0;
    int32_t dy = 0;
    if (r.Left < -mx)
        dx = -mx - r.Left;
    if (r.Top < -my)
        dy = -my - r.Top;
    if (r.Right > JigConfig.DeskWidth + mx)
        dx = JigConfig.DeskWidth + mx - r.Right;
    if (r.Bottom > JigConfig.DeskHeight + my)
        dy = JigConfig.DeskHeight + my - r.Bottom;
    if (dx == 0 && dy == 0)
        return false;
    r = OffsetRect(r, dx, dy);
    return true;
}

// O(n).
TFormPiece* TPieces::PieceAtSource(int32_t x, int32_t y) const
{
    for (const auto& piece : Pieces) {
        if (Bounds(piece->SourceX, piece->SourceY, piece->Width, piece->Height).contains(x, y))
            return piece.get();
    }
    return nullptr;
}
