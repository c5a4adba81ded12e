/*
 * Fills a four-sided piece outline into a byte mask by non-zero winding, one scan line at a time.
 * Fill keeps the mask, stride and value in members and builds a table of integer edge records
 * sorted by upper y. It then walks down from the topmost edge. On each line it adds the edges that
 * start there to an x-sorted active table, fills the spans between neighbouring active edges,
 * steps each edge's x, drops finished edges and re-sorts. It stops once both tables are empty.
 */
#include "engine/Polyfill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TPolyFill PolyFill;

// One record per pair of points that is not horizontal, running downward,
// sorted by upper y. Records that start on the same scan line enter the
// active table in x order whatever their order here, and records of equal x
// fill the same pixels in either order, so the table needs no finer order.
void TPolyFill::BuildEdgeTable(const TPieceOutline& sides)
{
    FEdges.clear();
    for (size_t s = 0; s < sides.size(); ++s) {
        const TSideOutline& side = sides[s];
        // The count is capped at the capacity, so an oversized Count never reads past Points.
        const uint32_t count = std::min(side.Count, SideOutlineCapacity);
        for (uint32_t i = 1; i < count; ++i) {
            int32_t x0 = side.Points[i - 1].X;
            int32_t y0 = side.Points[i - 1].Y;
            int32_t x1 = side.Points[i].X;
            int32_t y1 = side.Points[i].Y;
            const int32_t dyGiven = y1 - y0;
            if (dyGiven == 0)
                continue;
            // Records always run downward, while the winding keeps the direction the points were
            // given in.
            if (dyGiven < 0) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            const int32_t dx = x1 - x0;
            const int32_t adx = std::abs(dx);
            const int32_t ady = std::abs(dyGiven);
            TEdgeRec edge;
            edge.X = x0;
            edge.UpperY = y0;
            // A vertical edge gets -1 here but has ErrorInc 0, so Error never rises above 0 and x
            // never moves.
            edge.XStep = dx > 0 ? 1 : -1;
            edge.Winding = dyGiven > 0 ? 1 : -1;
            if (RunsAgainstLoop(s))
                edge.Winding = -edge.Winding;
            edge.ErrorDec = ady;
            // An edge covers ady lines, from y0 up to but not including y1, so a vertex shared by
            // two edges is counted once per line.
            edge.Remaining = ady;
            // Leftward edges start lower, so they step later. With ady 2 and adx 1, a rightward
            // edge moves right after its first line, while a leftward one stays at x0 for both of
            // its lines.
            edge.Error = dx < 0 ? 1 - ady : 0;
            // A shallow edge moves adx / ady whole pixels per line, and the remainder builds up in
            // Error. With adx 7 and ady 3 that is 2 pixels per line, plus one extra each time
            // Error passes 0.
            if (adx > ady) {
                edge.WholeStep = (adx / ady) * edge.XStep;
                edge.ErrorInc = adx % ady;
            } else {
                edge.WholeStep = 0;
                edge.ErrorInc = adx;
            }
            FEdges.push_back(edge);
        }
    }
    std::stable_sort(FEdges.begin(), FEdges.end(),
                     [](const TEdgeRec& a, const TEdgeRec& b) { return a.UpperY < b.UpperY; });
    FNextEdge = 0;
}

void TPolyFill::AddNewEdges(int32_t y)
{
    // Fill starts y at the first upper y and raises it by one each line, so every upper y in the
    // sorted table is met exactly.
    while (FNextEdge < FEdges.size() && FEdges[FNextEdge].UpperY == y) {
        const auto index = static_cast<uint32_t>(FNextEdge);
        const int32_t x = FEdges[FNextEdge].X;
        // The new edge goes before the first active edge with an x no smaller than its own, which
        // keeps the active table sorted.
        const auto at = std::find_if(FActive.begin(), FActive.end(),
                                     [&](uint32_t other) { return FEdges[other].X >= x; });
        FActive.insert(at, index);
        ++FNextEdge;
    }
}

void TPolyFill::FillSpans(int32_t y)
{
    // Lines above or below the mask draw nothing, but their edges are still stepped by Fill.
    if (y < 0 || y >= FRows)
        return;
    uint8_t* row = FMask.data() + static_cast<size_t>(y) * static_cast<size_t>(FStride);
    int32_t winding = 0;
    // Windings add up from left to right, and each non-zero stretch fills from edge i up to edge i
    // + 1, clamped to the row.
    for (size_t i = 0; i + 1 < FActive.size(); ++i) {
        winding += FEdges[FActive[i]].Winding;
        if (winding == 0)
            continue;
        const int32_t left = std::max(FEdges[FActive[i]].X, 0);
        const int32_t right = std::min(FEdges[FActive[i + 1]].X, FStride);
        if (left < right)
            std::memset(row + left, FValue, static_cast<size_t>(right - left));
    }
}

void TPolyFill::StepActiveEdges()
{
    auto kept = FActive.begin();
    for (const uint32_t index : FActive) {
        TEdgeRec& edge = FEdges[index];
        // An edge whose count reaches zero has drawn its last line and is dropped. The survivors
        // are packed forward in their existing order.
        if (--edge.Remaining == 0)
            continue;
        edge.X += edge.WholeStep;
        edge.Error += edge.ErrorInc;
        if (edge.Error > 0) {
            edge.X += edge.XStep;
            edge.Error -= edge.ErrorDec;
        }
        *kept++ = index;
    }
    FActive.erase(kept, FActive.end());
}

// The table stays nearly sorted from line to line, so an insertion sort does
// little work.
void TPolyFill::SortActiveEdges()
{
    for (size_t i = 1; i < FActive.size(); ++i) {
        const uint32_t index = FActive[i];
        const int32_t x = FEdges[index].X;
        size_t j = i;
        while (j > 0 && FEdges[FActive[j - 1]].X > x) {
            FActive[j] = FActive[j - 1];
            --j;
        }
        FActive[j] = index;
    }
}

void TPolyFill::Fill(const TPieceOutline& sides, std::span<uint8_t> mask, int32_t stride, uint8_t value)
{
    if (stride <= 0)
        return;
    FMask = mask;
    FStride = stride;
    // Only whole rows count. The cap keeps the row count within int32_t.
    FRows = static_cast<int32_t>(std::min<size_t>(mask.size() / static_cast<size_t>(stride), INT32_MAX));
    FValue = value;
    BuildEdgeTable(sides);
    FActive.clear();
    if (!FEdges.empty()) {
        int32_t y = FEdges.front().UpperY;
        while (FNextEdge < FEdges.size() || !FActive.empty()) {
            AddNewEdges(y);
            FillSpans(y);
            StepActiveEdges();
            // Edges can cross while stepping, so the order is restored before the next line adds
            // edges or fills spans.
            SortActiveEdges();
            ++y;
        }
    }
    // The span is released so that no view of the caller's mask is kept between fills.
    FMask = {};
}
