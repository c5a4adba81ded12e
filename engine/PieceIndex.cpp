// Buckets of pieces over a grid of the board, for drawing and hit tests of
// small areas.
#include "engine/PieceIndex.h"

#include "engine/Piece.h"

#include <algorithm>
#include <atomic>

namespace {

// Pieces are shaped on several cores at once: the stamp is shared.
std::atomic<uint64_t> layoutStamp{1};

// Cell sides run between these, as powers of two, near the pieces' mean side.
constexpr int32_t minCellShift = 4;
constexpr int32_t maxCellShift = 12;
// The grid never has more cells than this many per piece, plus a few.
constexpr size_t cellsPerPiece = 4;
constexpr size_t spareCells = 1024;

bool meets(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

void PieceLayoutChanged()
{
    layoutStamp.fetch_add(1, std::memory_order_relaxed);
}

uint64_t PieceLayoutStamp()
{
    return layoutStamp.load(std::memory_order_relaxed);
}

size_t TPieceIndex::MemoryBytes() const
{
    return Starts.capacity() * sizeof(uint32_t) + Entries.capacity() * sizeof(uint32_t) +
           Rects.capacity() * sizeof(TRect) + Held.capacity() * sizeof(const TFormPiece*) +
           Seen.capacity() * sizeof(uint32_t);
}

bool TPieceIndex::Fresh(std::span<TFormPiece* const> list) const
{
    return Built && Stamp == PieceLayoutStamp() && ListData == list.data() && ListSize == list.size();
}

// O(list + cells).
void TPieceIndex::Build(std::span<TFormPiece* const> list)
{
    Built = true;
    Stamp = PieceLayoutStamp();
    ListData = list.data();
    ListSize = list.size();
    const size_t n = list.size();
    Rects.resize(n);
    Held.assign(list.begin(), list.end());
    Seen.assign(n, 0);
    QueryNo = 0;
    TRect bounds{};
    bool any = false;
    int64_t sides = 0;
    for (size_t z = 0; z < n; ++z) {
        const TRect r = list[z]->BoardRect();
        Rects[z] = r;
        if (r.isEmpty())
            continue;
        bounds = any ? UnionRect(bounds, r) : r;
        any = true;
        sides += std::max(r.width(), r.height());
    }
    Columns = 0;
    Rows = 0;
    Starts.assign(1, 0);
    Entries.clear();
    if (!any)
        return;
    CellShift = minCellShift;
    const int64_t meanSide = sides / int64_t(n);
    while (CellShift < maxCellShift && (int64_t{1} << CellShift) < meanSide)
        ++CellShift;
    const auto cellsAlong = [&](int32_t from, int32_t to) { return ((to - 1 - from) >> CellShift) + 1; };
    while (CellShift < maxCellShift &&
           size_t(cellsAlong(bounds.Left, bounds.Right)) * size_t(cellsAlong(bounds.Top, bounds.Bottom)) >
               n * cellsPerPiece + spareCells)
        ++CellShift;
    OriginX = bounds.Left;
    OriginY = bounds.Top;
    Columns = cellsAlong(bounds.Left, bounds.Right);
    Rows = cellsAlong(bounds.Top, bounds.Bottom);
    const size_t cells = size_t(Columns) * size_t(Rows);
    // Counted, then placed: each bucket's positions come out ascending.
    Starts.assign(cells + 1, 0);
    const auto forCells = [&](const TRect& r, auto&& visit) {
        const int32_t c0 = (r.Left - OriginX) >> CellShift;
        const int32_t c1 = (r.Right - 1 - OriginX) >> CellShift;
        const int32_t r0 = (r.Top - OriginY) >> CellShift;
        const int32_t r1 = (r.Bottom - 1 - OriginY) >> CellShift;
        for (int32_t row = r0; row <= r1; ++row)
            for (int32_t c = c0; c <= c1; ++c)
                visit(size_t(row) * size_t(Columns) + size_t(c));
    };
    for (size_t z = 0; z < n; ++z)
        if (!Rects[z].isEmpty())
            forCells(Rects[z], [&](size_t cell) { ++Starts[cell + 1]; });
    for (size_t c = 0; c < cells; ++c)
        Starts[c + 1] += Starts[c];
    Entries.resize(Starts[cells]);
    std::vector<uint32_t> next(Starts.begin(), Starts.end() - 1);
    for (size_t z = 0; z < n; ++z)
        if (!Rects[z].isEmpty())
            forCells(Rects[z], [&](size_t cell) { Entries[next[cell]++] = uint32_t(z); });
}

// O(cells of the area + positions in them), and a sort of those found.
bool TPieceIndex::Collect(std::span<TFormPiece* const> list, const TRect& area, std::vector<uint32_t>& at)
{
    at.clear();
    if (Columns == 0 || area.isEmpty())
        return true;
    const int32_t c0 = std::max((area.Left - OriginX) >> CellShift, 0);
    const int32_t c1 = std::min((area.Right - 1 - OriginX) >> CellShift, Columns - 1);
    const int32_t r0 = std::max((area.Top - OriginY) >> CellShift, 0);
    const int32_t r1 = std::min((area.Bottom - 1 - OriginY) >> CellShift, Rows - 1);
    if (area.Right <= OriginX || area.Bottom <= OriginY || c0 > c1 || r0 > r1)
        return true;
    if (++QueryNo == 0) {
        std::fill(Seen.begin(), Seen.end(), 0);
        QueryNo = 1;
    }
    for (int32_t row = r0; row <= r1; ++row) {
        const size_t rowStart = size_t(row) * size_t(Columns);
        for (uint32_t e = Starts[rowStart + size_t(c0)]; e < Starts[rowStart + size_t(c1) + 1]; ++e) {
            const uint32_t z = Entries[e];
            if (Seen[z] == QueryNo)
                continue;
            Seen[z] = QueryNo;
            // A piece that moved or a list that changed without a word: the index is out of date.
            if (list[z] != Held[z] || list[z]->BoardRect() != Rects[z])
                return false;
            if (meets(Rects[z], area))
                at.push_back(z);
        }
    }
    std::sort(at.begin(), at.end());
    return true;
}

bool TPieceIndex::Query(std::span<TFormPiece* const> list, const TRect& area, std::vector<uint32_t>& at)
{
    if (!Fresh(list))
        Build(list);
    if (Columns > 0 && !area.isEmpty()) {
        // Walking everything is as quick once the area spans most of the grid.
        const int64_t spanX = std::min<int64_t>(Columns, ((int64_t(area.width()) - 1) >> CellShift) + 2);
        const int64_t spanY = std::min<int64_t>(Rows, ((int64_t(area.height()) - 1) >> CellShift) + 2);
        if (2 * spanX * spanY > int64_t(Columns) * Rows)
            return false;
    }
    if (Collect(list, area, at))
        return true;
    Build(list);
    Collect(list, area, at);
    return true;
}

bool TPieceIndex::QueryPoint(std::span<TFormPiece* const> list, int32_t x, int32_t y,
                             std::vector<uint32_t>& at)
{
    return Query(list, Bounds(x, y, 1, 1), at);
}
