#pragma once

#include "core/Util.h"

#include <cstdint>
#include <span>
#include <vector>

class TFormPiece;

// Every change of a piece's board rectangle or of the order of a box's
// pieces calls this; indexes made before it are made again when next asked.
void PieceLayoutChanged();
// Rises with every PieceLayoutChanged.
uint64_t PieceLayoutStamp();

// Which pieces of a list may meet an area: the list's positions kept in
// buckets of a grid of square cells over the pieces' rectangles, so that a
// small area visits the pieces near it only. Made from the list when first
// asked after a layout change, in O(list); a query is O(cells of the area +
// pieces in them). A piece found whose place in the list or rectangle is not
// what the index holds makes it again, so a change that was not announced
// is still seen for the pieces that were near the area.
class TPieceIndex {
public:
    // The positions in list of the pieces whose rectangles meet area, in
    // list order, into `at`. False, with `at` untouched, where walking the
    // whole list costs no more (an area over most of the pieces' cells).
    bool Query(std::span<TFormPiece* const> list, const TRect& area, std::vector<uint32_t>& at);
    // The same for the one pixel (x, y).
    bool QueryPoint(std::span<TFormPiece* const> list, int32_t x, int32_t y, std::vector<uint32_t>& at);
    // Forgets the buckets: the next query makes them again.
    void Invalidate() { Built = false; }
    // Bytes held by the buckets and the copies of the rectangles.
    size_t MemoryBytes() const;

private:
    bool Fresh(std::span<TFormPiece* const> list) const;
    void Build(std::span<TFormPiece* const> list);
    // Candidates from the buckets, sorted; false when the held copy no longer fits the list.
    bool Collect(std::span<TFormPiece* const> list, const TRect& area, std::vector<uint32_t>& at);

    bool Built = false;
    uint64_t Stamp = 0;
    const TFormPiece* const* ListData = nullptr;
    size_t ListSize = 0;
    // The grid: origin, cell side as a shift, columns and rows.
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int32_t CellShift = 0;
    int32_t Columns = 0;
    int32_t Rows = 0;
    // Bucket c holds Entries[Starts[c] .. Starts[c + 1]), positions ascending.
    std::vector<uint32_t> Starts;
    std::vector<uint32_t> Entries;
    // Each position's rectangle and piece when the buckets were made.
    std::vector<TRect> Rects;
    std::vector<const TFormPiece*> Held;
    // Per position, the last query that took it: a piece in several buckets is taken once.
    std::vector<uint32_t> Seen;
    uint32_t QueryNo = 0;
};
