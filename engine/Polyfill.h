#pragma once

#include "engine/Bezier.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The four sides of a piece outline: 0 top, 1 right, 2 bottom, 3 left. The
// top and bottom run left to right, the right and left top to bottom.
using TPieceOutline = std::array<TSideOutline, 4>;

// The bottom and left sides run left to right and top to bottom, against the
// outline's clockwise loop.
constexpr bool RunsAgainstLoop(size_t side)
{
    return side == 2 || side == 3;
}

// A scan-line filler for piece outlines with integer edge stepping. Edges
// follow the outline's points; a span of a row includes the pixel of its left
// edge and excludes that of its right edge, so two outlines sharing a side
// fill the rows on either side of it without a gap or an overlap.
class TPolyFill {
public:
    // Fills the closed outline made of the four sides into the byte mask
    // (rows `stride` bytes apart, as many whole rows as the mask holds) with
    // the value, by non-zero winding. Only bytes inside the mask are written.
    void Fill(const TPieceOutline& sides, std::span<uint8_t> mask, int32_t stride, uint8_t value);

private:
    struct TEdgeRec {
        int32_t X = 0;         // x on the current scan line
        int32_t UpperY = 0;    // first scan line of the edge
        int32_t WholeStep = 0; // whole x step per scan line
        int32_t XStep = 0;     // +1 or -1
        int32_t Winding = 0;   // +1 or -1
        int32_t Error = 0;
        int32_t ErrorInc = 0;
        int32_t ErrorDec = 0;  // |dy|
        int32_t Remaining = 0; // scan lines left
    };

    void BuildEdgeTable(const TPieceOutline& sides);
    void AddNewEdges(int32_t y);
    void FillSpans(int32_t y);
    void StepActiveEdges();
    void SortActiveEdges();

    // One block of edge records per fill, kept between fills. The edge table
    // is sorted by upper y; the active table holds indices into the block,
    // sorted by x.
    std::vector<TEdgeRec> FEdges;
    size_t FNextEdge = 0;
    std::vector<uint32_t> FActive;
    std::span<uint8_t> FMask;
    int32_t FStride = 0;
    int32_t FRows = 0;
    uint8_t FValue = 0;
};

// The filler of the engine's main thread.
extern TPolyFill PolyFill;
