// The five sort orders of piece lists. Keys are compared as values, never by
// subtracting them, so large ids cannot overflow into an inconsistent order.

#include "core/Config.h"
#include "engine/Piece.h"

#include <algorithm>
#include <tuple>

namespace {

// Within one edge class: fun pieces by template, the others by side shape.
uint32_t shapeKey(const TFormPiece& piece)
{
    return piece.EdgeClass == ecFun ? piece.Template : piece.SideShape;
}

int64_t boardPositionKey(const TFormPiece& piece, int64_t deskWidth)
{
    return int64_t(piece.Y) * deskWidth + piece.X;
}

template <typename Key> void sortBy(std::span<TFormPiece*> list, Key key)
{
    std::sort(list.begin(), list.end(),
              [&](const TFormPiece* a, const TFormPiece* b) { return key(*a) < key(*b); });
}

} // namespace

// O(n log n); unstable, so pieces equal under the order end in any order.
void SortPieceList(std::span<TFormPiece*> list, int32_t mode)
{
    if (list.empty())
        return;
    PieceLayoutChanged();
    const int64_t deskWidth = JigConfig.DeskWidth;
    switch (mode) {
    case psChunk:
        sortBy(list, [](const TFormPiece& p) { return std::tuple(p.ChunkId, p.Index); });
        break;
    case psShape:
        sortBy(list, [&](const TFormPiece& p) {
            return std::tuple(p.EdgeClass, shapeKey(p), boardPositionKey(p, deskWidth));
        });
        break;
    case psColour:
        sortBy(list, [](const TFormPiece& p) { return p.ColourOrder; });
        break;
    case psShapeColour:
        sortBy(list, [](const TFormPiece& p) { return std::tuple(p.EdgeClass, shapeKey(p), p.ColourOrder); });
        break;
    case psRandom:
        // Signed 16-bit keys: 32768..65534 sort before 0.
        sortBy(list, [](const TFormPiece& p) { return int16_t(p.RandomKey); });
        break;
    default:
        break;
    }
}
