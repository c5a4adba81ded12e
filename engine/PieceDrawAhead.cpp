// The drawing of the pieces in sight made ahead of a whole-board paint, on
// all cores, so that opening pays for it once and in parallel instead of
// piece by piece inside the first redraw. Pieces hidden under others keep
// no drawing until they come into sight: on a crowded desk most of them.
#include "core/Config.h"
#include "engine/ParallelWork.h"
#include "engine/Piece.h"

namespace {

// A piece's drawing takes some tens of microseconds: fewer pieces than this
// per thread cost more in starting threads than they save.
constexpr size_t minPiecesPerDrawingThread = 64;

template <typename Make>
void onAllCores(int32_t wanted, const std::vector<const TFormPiece*>& pieces, Make make)
{
    const size_t count = pieces.size();
    ForEachItem(
        count, WorkThreadCount(wanted, count, minPiecesPerDrawingThread),
        [&](size_t /*worker*/, size_t i) { make(*pieces[i]); }, [](size_t) {});
}

} // namespace

void TPieces::MakeDrawingsInSight(std::span<TFormPiece* const> list, const TRect& area) const
{
    if (!PieceSprite || !PieceSheet || area.isEmpty())
        return;
    std::vector<const TFormPiece*> pieces;
    for (const TFormPiece* piece : list)
        if (!piece->Hidden && !IntersectRect(piece->BoardRect(), area).isEmpty())
            pieces.push_back(piece);
    // The Wood mode draws every piece met, the others only what the solid
    // middles above leave in sight.
    if (!JigConfig.IsWoodOutline() && !pieces.empty()) {
        onAllCores(ShapeThreads, pieces, [this](const TFormPiece& piece) { MakePieceSolidRows(piece); });
        std::vector<TUncoveredPiece> uncovered;
        std::vector<TRowSpan> rows;
        FindUncovered(list, area, uncovered, rows);
        pieces.clear();
        for (const TUncoveredPiece& p : uncovered)
            if (WorthADrawing(*p.Piece,
                              std::span<const TRowSpan>(rows).subspan(p.FirstRow, size_t(p.Height))))
                pieces.push_back(p.Piece);
    }
    onAllCores(ShapeThreads, pieces, [this](const TFormPiece& piece) { MakePieceDrawing(piece); });
}
