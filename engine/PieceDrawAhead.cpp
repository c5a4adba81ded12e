// The pieces' drawing made ahead of the first paint, on all cores, so that
// opening a jigsaw pays for it once and in parallel instead of piece by piece
// inside the first redraw.
#include "engine/ParallelWork.h"
#include "engine/Piece.h"

namespace {

// A piece's drawing takes some tens of microseconds: fewer pieces than this
// per thread cost more in starting threads than they save.
constexpr size_t minPiecesPerDrawingThread = 64;

} // namespace

void TPieces::MakeAllPieceDrawings() const
{
    const size_t count = Pieces.size();
    ForEachItem(
        count, WorkThreadCount(ShapeThreads, count, minPiecesPerDrawingThread),
        [this](size_t /*worker*/, size_t i) { MakePieceDrawing(*Pieces[i]); }, [](size_t) {});
}
