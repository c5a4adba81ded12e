// The piece model: one piece's geometry and flags, grid neighbours, chunks,
// joining and detaching, edge classes and side shapes.

#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Piece.h"
#include "engine/PieceIndex.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Sides are numbered 0 top, 1 right, 2 bottom, 3 left, as Neighbour and the JoinedSides bits use
// them.
constexpr int32_t kSideCount = 4;
// The test is strict, so an offset of 2 pixels on an axis still counts as home and 3 does not.
constexpr int32_t kHomeTolerancePixels = 3; // nearer than this to its place, a piece lies home

// Side-shape class of each bit set of sides with a positive knob (b0 top,
// b1 right, b2 bottom, b3 left), grouping classes by number and kind of such
// sides, and the inverse.
constexpr std::array<uint8_t, 16> kShapeOfBits{0, 1, 2, 5, 3, 9, 6, 11, 4, 7, 10, 12, 8, 13, 14, 15};
// RotateSideShapes maps a class to bits and back through these two tables, so each must stay the
// exact inverse of the other over all sixteen entries.
constexpr std::array<uint8_t, 16> kBitsOfShape{0, 1, 2, 4, 8, 3, 6, 9, 12, 5, 10, 7, 11, 13, 14, 15};

// Valid for sides 0 to 3 only: 0 pairs with 2, and 1 pairs with 3.
int32_t oppositeSide(int32_t side)
{
    return (side + 2) % kSideCount;
}

// The union of dirty and the piece's current board rectangle.
void addDirty(TRect& dirty, const TFormPiece& piece)
{
    dirty = UnionRect(dirty, piece.BoardRect());
}

// The rectangle is added both before and after the move, so the dirty area covers the place the
// piece left as well as the place it reaches.
void moveIntoDirty(TRect& dirty, TFormPiece& piece, int32_t dx, int32_t dy)
{
    addDirty(dirty, piece);
    piece.OffsetBy(dx, dy);
    addDirty(dirty, piece);
}

// Saturates into the 16-bit solved count: a negative count gives 0, and anything above 65535 gives
// 65535.
uint16_t clampCount(int64_t count)
{
    return uint16_t(std::clamp<int64_t>(count, 0, UINT16_MAX));
}

} // namespace

// Any byte above West gives an empty result instead of an out-of-range TAngle.
std::optional<TAngle> AngleFromByte(uint8_t value)
{
    if (value > West)
        return std::nullopt;
    return TAngle(value);
}

// ---------------------------------------------------------------------------
// One piece

void TFormPiece::SetShape(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Raising the layout stamp makes every piece index rebuild on its next query.
    SourceX = x;
    SourceY = y;
    Width = w;
    Height = h;
    PieceLayoutChanged();
}

// The board position at which this piece meets other as it does in the picture, using only other's
// turn (Angle & 3). Take a 50 by 50 piece lying 50 to the right of a 50 by 50 other at (100, 100).
// North gives (150, 100). East gives (100 + 50 - 0 - 50, 100 + 50) = (100, 150), which is below
// other.
TPoint TFormPiece::PositionNextTo(const TFormPiece& other) const
{
    const int32_t dx = SourceX - other.SourceX;
    const int32_t dy = SourceY - other.SourceY;
    switch (other.Angle & 3) {
    case East:
        return {other.X + other.Width - dy - Width, other.Y + dx};
    case South:
        return {other.X + other.Width - dx - Width, other.Y + other.Height - dy - Height};
    case West:
        return {other.X + dy, other.Y + other.Height - dx - Height};
    default:
        return {other.X + dx, other.Y + dy};
    }
}

// Unlike SetPosition, this leaves StoredX and StoredY as they were.
void TFormPiece::MoveNextTo(const TFormPiece& other)
{
    const TPoint p = PositionNextTo(other);
    X = p.X;
    Y = p.Y;
    PieceLayoutChanged();
}

void TFormPiece::SetSideJoined(int32_t side, bool on)
{
    if (side < 0 || side >= kSideCount)
        return;
    const auto bit = uint8_t(1u << side);
    JoinedSides = on ? uint8_t(JoinedSides | bit) : uint8_t(JoinedSides & ~bit);
}

// The point must lie in the piece's own rectangle: beyond it the sheet holds
// the neighbouring cell.
bool TFormPiece::ContainsPoint(int32_t x, int32_t y) const
{
    if (!PieceSheet || !BoardRect().contains(x, y))
        return false;
    // The board point becomes a sheet point through the piece's sheet offset; the 64-bit sums
    // cannot overflow.
    const int64_t sx = int64_t(x) - X + SheetX;
    const int64_t sy = int64_t(y) - Y + SheetY;
    // Only 32-bit sheets are tested: any other format, or a point outside the sheet, gives no hit.
    if (PieceSheet->PixelFormat != pf32bit || sx < 0 || sy < 0 || sx >= PieceSheet->Width ||
        sy >= PieceSheet->Height)
        return false;
    // A pixel counts as part of the piece when its top byte is non-zero.
    return (PieceSheet->GetPixel(int32_t(sx), int32_t(sy)) >> 24) != 0;
}

// X and Y are set before StorePosition, which reads them to work out the stored position relative
// to area.
void TFormPiece::SetPosition(int32_t x, int32_t y, const TRect& area)
{
    X = x;
    Y = y;
    PieceLayoutChanged();
    StorePosition(area);
}

void TFormPiece::OffsetBy(int32_t dx, int32_t dy)
{
    X += dx;
    Y += dy;
    PieceLayoutChanged();
}

// A piece is home only when it is placed, unturned, and within the tolerance of the grid origin
// plus its source offset on both axes. With gx 10 and SourceX 40, X = 52 is 2 away and counts; X =
// 53 is 3 away and does not.
void TFormPiece::CheckHome(int32_t gx, int32_t gy)
{
    AtHome = IsPlaced() && Angle == North && std::abs(int64_t(X) - gx - SourceX) < kHomeTolerancePixels &&
             std::abs(int64_t(Y) - gy - SourceY) < kHomeTolerancePixels;
}

// Only the sign of each value matters: a positive value sets that side's bit. Top 1, right -1,
// bottom 1 and left 0 give bits 0b0101.
void TFormPiece::SetSideShapes(int32_t top, int32_t right, int32_t bottom, int32_t left)
{
    const int32_t bits = (top > 0 ? 1 : 0) | (right > 0 ? 2 : 0) | (bottom > 0 ? 4 : 0) | (left > 0 ? 8 : 0);
    SideShape = kShapeOfBits[size_t(bits)];
}

// A clockwise quarter turn moves the top bit to the right side.
void TFormPiece::RotateSideShapes(int32_t turns)
{
    // Brings any turn count into 0 to 3, negatives included: -1 gives ((-1 % 4) + 4) % 4 = 3.
    const int32_t m = ((turns % kSideCount) + kSideCount) % kSideCount;
    const uint32_t bits = kBitsOfShape[SideShape & 15u];
    // A 4-bit rotate left by m; the two shifted parts never overlap, so adding them equals or-ing
    // them. Top and right (0b0011) turned once become right and bottom (0b0110). Turned three
    // times, 0b0001 plus 0b1000 gives 0b1001, which is left and top.
    const uint32_t turned = ((bits >> (kSideCount - m)) + (bits << m)) & 15u;
    SideShape = kShapeOfBits[turned];
}

// ---------------------------------------------------------------------------
// Neighbours

TFormPiece* TPieces::PieceByIndex(int64_t index) const
{
    if (index < 0 || index >= int64_t(Pieces.size()))
        return nullptr;
    return Pieces[size_t(index)].get();
}

// The grid is read row by row with Cols columns. The neighbour is looked up by position in Pieces,
// so it is the grid neighbour only while Pieces[k] is the piece of grid index k. With 4 columns
// and 12 pieces, index 7 has 3 above, 11 below, 6 to the left and no right neighbour.
TFormPiece* TPieces::Neighbour(const TFormPiece& piece, int32_t side) const
{
    const int64_t cols = JigHeader.Cols;
    const int64_t count = JigHeader.PieceCount;
    const int64_t i = piece.Index;
    if (cols <= 0 || i < 0 || i >= count)
        return nullptr;
    switch (side) {
    case 0:
        return i >= cols ? PieceByIndex(i - cols) : nullptr;
    case 1:
        return i % cols != cols - 1 && i + 1 < count ? PieceByIndex(i + 1) : nullptr;
    case 2:
        return i <= count - cols - 1 ? PieceByIndex(i + cols) : nullptr;
    case 3:
        return i % cols != 0 ? PieceByIndex(i - 1) : nullptr;
    default:
        return nullptr;
    }
}

// For each side with a neighbour, this builds a square of half side s around the spot where this
// piece would lie against that neighbour; sides without one keep an empty entry. With CellHeight
// 60 and SnapDivisor 6, s is 10. A divisor of 0 or less gives a square of no size.
void TPieces::NeighbourSnapRects(int32_t index, std::array<TNeighbourSnap, 4>& snaps)
{
    snaps = {};
    TFormPiece* piece = PieceByIndex(index);
    if (!piece)
        return;
    const int32_t divisor = JigConfig.SnapDivisor;
    const int32_t s = divisor > 0 ? JigHeader.CellHeight / divisor : 0;
    // Enclosed is recomputed here and stays true only if every existing neighbour shares the
    // piece's chunk.
    piece->Enclosed = true;
    for (int32_t side = 0; side < kSideCount; ++side) {
        TFormPiece* n = Neighbour(*piece, side);
        if (!n)
            continue;
        if (n->ChunkId != piece->ChunkId)
            piece->Enclosed = false;
        const TPoint p = piece->PositionNextTo(*n);
        snaps[size_t(side)] = {n, Rect(p.X - s, p.Y - s, p.X + s, p.Y + s)};
    }
}

TFormPiece* TPieces::NeighbourTowards(const TFormPiece& piece, TPoint point) const
{
    const int64_t dx = int64_t(point.X) - piece.X - piece.Width / 2;
    const int64_t dy = int64_t(point.Y) - piece.Y - piece.Height / 2;
    int32_t screenSide = 0;
    // The larger axis from the centre wins; equal offsets choose left or right.
    if (std::abs(dy) > std::abs(dx))
        screenSide = dy < 0 ? 0 : 2;
    else
        screenSide = dx < 0 ? 3 : 1;
    // Turns the screen side back by the piece's quarter turns: with Angle & 3 equal to 1, pointing
    // right (screen side 1) asks for own side 0.
    const int32_t ownSide = (screenSide - int32_t(piece.Angle & 3) + kSideCount) % kSideCount;
    const auto inOtherChunk = [&](const TFormPiece* n) { return n && n->ChunkId != piece.ChunkId; };
    if (TFormPiece* n = Neighbour(piece, ownSide); inOtherChunk(n))
        return n;
    // Falls back to the first neighbour in side order that lies in another chunk, and gives
    // nullptr when there is none.
    for (int32_t side = 0; side < kSideCount; ++side) {
        if (TFormPiece* n = Neighbour(piece, side); inOtherChunk(n))
            return n;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Chunks

// O(n) over all pieces when b is already placed; O(1) otherwise.
void TPieces::JoinPieces(TFormPiece& a, TFormPiece& b, TRect& dirty)
{
    const TPoint next = a.PositionNextTo(b);
    const int32_t dx = next.X - a.X;
    const int32_t dy = next.Y - a.Y;
    // When b is already joined or home, a's whole chunk moves to b and takes b's chunk id and home
    // state. Otherwise b alone moves to a.
    if (b.Joined || b.AtHome) {
        b.Joined = true;
        // The id is saved first because the loop rewrites a's ChunkId when it reaches a, and later
        // members must still match the old id.
        const uint32_t chunk = a.ChunkId;
        int64_t joined = 0;
        for (const auto& piece : Pieces) {
            if (piece->ChunkId == chunk) {
                piece->Joined = true;
                piece->ChunkId = b.ChunkId;
                piece->AtHome = b.AtHome;
                moveIntoDirty(dirty, *piece, dx, dy);
            }
            if (piece->Joined)
                ++joined;
        }
        // Recounted from every piece's Joined flag, so members of the moved chunk that were
        // already joined are not counted twice.
        JigHeader.SolvedCount = clampCount(joined);
        UpdateJoinedSides(a);
    } else {
        // b is new to the count, and so is a unless it was already joined: the count rises by 1 or
        // 2.
        JigHeader.SolvedCount = clampCount(int64_t(JigHeader.SolvedCount) + (a.Joined ? 1 : 2));
        b.ChunkId = a.ChunkId;
        a.Joined = true;
        b.Joined = true;
        UpdateJoinedSides(b);
        // b moves by the reverse of a's offset, which puts it against a.
        moveIntoDirty(dirty, b, -dx, -dy);
    }
    if (JigConfig.IsWoodOutline())
        dirty.Bottom += ShadowDepth;
    // AllJoined is only ever set here, never cleared.
    if (JigHeader.SolvedCount >= JigHeader.PieceCount)
        AllJoined = true;
}

// O(n).
void TPieces::DetachPiece(TFormPiece& piece)
{
    if (piece.Joined && JigHeader.SolvedCount > 0)
        --JigHeader.SolvedCount;
    piece.Joined = false;
    piece.Enclosed = false;
    piece.Dropped = false;
    // The old id is kept so the rest of the chunk can be counted after the piece takes a fresh id.
    const uint32_t oldChunk = piece.ChunkId;
    piece.ChunkId = JigHeader.NextChunkId++;
    UpdateJoinedSides(piece);

    TFormPiece* remaining = nullptr;
    int32_t remainingCount = 0;
    for (const auto& other : Pieces) {
        if (other->ChunkId == oldChunk) {
            remaining = other.get();
            ++remainingCount;
        }
    }
    for (int32_t side = 0; side < kSideCount; ++side) {
        if (TFormPiece* n = Neighbour(piece, side))
            n->Enclosed = false;
    }
    // A lone piece left behind is unjoined and leaves the solved count. A piece that was alone
    // leaves a count of 0, and nothing more changes.
    if (remainingCount == 1) {
        remaining->Joined = false;
        remaining->Dropped = false;
        if (JigHeader.SolvedCount > 0)
            --JigHeader.SolvedCount;
    }
}

// O(list length).
void TPieces::RenumberChunks(std::span<TFormPiece* const> list)
{
    if (list.empty())
        return;
    // Each run of equal ids in list gets the next fresh id. Ids 7, 7, 3, 9, 9 with NextChunkId 20
    // become 20, 20, 21, 22, 22, and NextChunkId becomes 23. Runs of one id that are not adjacent
    // get different ids.
    uint32_t newId = JigHeader.NextChunkId;
    uint32_t previous = list.front()->ChunkId;
    for (TFormPiece* piece : list) {
        if (piece->ChunkId != previous) {
            previous = piece->ChunkId;
            ++newId;
        }
        piece->ChunkId = newId;
    }
    JigHeader.NextChunkId = newId + 1;
}

// O(n).
void TPieces::LockChunkAtHome(const TFormPiece& piece)
{
    // The piece's chunk gets id 0 and every other id rises by one, so 0 names only the locked
    // chunk. NextChunkId rises to stay above them all.
    const uint32_t chunk = piece.ChunkId;
    for (const auto& other : Pieces)
        other->ChunkId = other->ChunkId == chunk ? 0 : other->ChunkId + 1;
    ++JigHeader.NextChunkId;
}

// O(n).
int32_t TPieces::ChunkSize(const TFormPiece& piece) const
{
    return int32_t(std::count_if(Pieces.begin(), Pieces.end(),
                                 [&](const auto& other) { return other->ChunkId == piece.ChunkId; }));
}

void TPieces::UpdateJoinedSides(TFormPiece& piece)
{
    // Both ends of each pair are written together, so a piece's side bit and its neighbour's
    // opposite bit agree afterwards.
    for (int32_t side = 0; side < kSideCount; ++side) {
        TFormPiece* n = Neighbour(piece, side);
        if (!n)
            continue;
        const bool same = n->ChunkId == piece.ChunkId;
        piece.SetSideJoined(side, same);
        n->SetSideJoined(oppositeSide(side), same);
    }
}

// O(n).
void TPieces::UpdateAllJoinedSides()
{
    for (const auto& piece : Pieces)
        UpdateJoinedSides(*piece);
}

// ---------------------------------------------------------------------------
// Edge classes, turns and sprites

// Classes the pieces of the grid whose index is below the list's length (the
// whole grid for a list of every piece). A fun piece on the border is classed
// by its border; on a one-column grid the right-border test comes first.
void TPieces::ClassifyEdges(std::span<TFormPiece* const> list)
{
    const int64_t cols = JigHeader.Cols;
    const int64_t count = JigHeader.PieceCount;
    if (cols <= 0)
        return;
    const size_t classed = std::min(list.size(), Pieces.size());
    for (size_t at = 0; at < classed; ++at) {
        TFormPiece* piece = Pieces[at].get();
        const int64_t i = piece->Index;
        // Corners are tested first. With 4 columns and 12 pieces, the corners are 0, 3, 8 and 11.
        // The top edge is 1 and 2, the right is 7, the left is 4 and the bottom is 9 and 10.
        if (i == 0 || i == cols - 1 || i == count - 1 || i == count - cols)
            piece->EdgeClass = ecCorner;
        else if (i < cols)
            piece->EdgeClass = ecTop;
        else if (i % cols == cols - 1)
            piece->EdgeClass = ecRight;
        else if (i > count - cols - 1)
            piece->EdgeClass = ecBottom;
        else if (i % cols == 0)
            piece->EdgeClass = ecLeft;
        else
            piece->EdgeClass = piece->Template != 0 ? ecFun : ecInterior;
    }
}

void TPieces::RandomRotate(std::span<TFormPiece* const> list, bool newGame)
{
    // With rotation off, no piece is turned and no random number is drawn; joined pieces draw none
    // either.
    if (!JigConfig.Rotation)
        return;
    for (TFormPiece* piece : list) {
        if (piece->Joined)
            continue;
        const auto turns = uint8_t(LcgRandom(4));
        if (newGame)
            piece->Angle = TAngle(turns);
        else
            piece->PendingTurns = turns;
    }
}

void TPieces::StoreShapeSprites(int32_t index, int32_t w, int32_t h, int32_t stride,
                                std::span<const uint8_t> shading, std::span<const uint8_t> coverage)
{
    TFormPiece* piece = PieceByIndex(index);
    if (!piece)
        return;
    // Only the transparent key matters for coding; PieceSprite's is 0.
    static const TSprite plainCoder(0);
    const TSprite& coder = PieceSprite ? *PieceSprite : plainCoder;
    // The 64-bit product cannot overflow; the size is held between minSpriteBufferBytes and
    // INT32_MAX.
    const int32_t size = int32_t(std::clamp<int64_t>(int64_t(w) * h, minSpriteBufferBytes, INT32_MAX));
    // The shading is stored with its short gaps at the neutral level: the
    // same pixels drawn from far fewer runs. The coverage map stays as it is
    // for the alpha and outline steps.
    thread_local std::vector<uint8_t> filledShade;
    // The buffer is kept per thread and reused, and the caller's shading is left unchanged.
    filledShade.assign(shading.begin(), shading.end());
    FillShortGaps(filledShade, w, h, stride, coder.Key, neutralShadeLevel, maxShortGap);
    piece->ForgetDrawing();
    for (auto [sprite, map] : {std::pair{&piece->ShadeSprite, std::span<const uint8_t>(filledShade)},
                               std::pair{&piece->CoverSprite, coverage}}) {
        // Each sprite is reset to an empty value before Compress writes into it, then trimmed.
        TSpriteData().swap(*sprite);
        coder.Compress(size, w, h, stride, map, *sprite);
        sprite->shrink_to_fit();
    }
}
