#pragma once

// Where the arranging commands put a box's loose pieces: in a grid filling the
// box, or in rings round its edge leaving the middle free for the picture.
// Pure layout: the places depend only on the box, the cell size and the count.

#include "core/Geometry.h"

#include <cstdint>
#include <vector>

// The grid's pitch and shape for n pieces of cell width cellWidth in the
// client rectangle r: the largest pitch, from cellWidth + 5 down to 1, at
// which columns x rows hold them (or 1). At least one column and one row.
struct TArrangeGrid {
    int32_t Step = 1;
    int32_t Cols = 1;
    int32_t Rows = 1;
};
TArrangeGrid ArrangeGridFor(const TRect& r, int32_t cellWidth, int32_t n);
// The top-left of each of n pieces in the grid, in order. O(n).
std::vector<TPoint> ArrangeGridPlaces(const TRect& r, int32_t cellWidth, int32_t n);
// The top-left nearest to at where a piece of width x height lies whole in r;
// a piece larger than r keeps to r's left or top.
TPoint KeepWholeInBox(const TRect& r, TPoint at, int32_t width, int32_t height);

// The rings round the edge: the pitch, the grid and the depth of the bands
// (bandCols: the columns of the left and right bands together, bandRows: the
// rows of the top and bottom bands together) and the steps between places.
struct TArrangeEdge {
    int32_t Step = 1;
    int32_t Cols = 1;
    int32_t Rows = 1;
    int32_t BandCols = 2;
    int32_t BandRows = 2;
    int32_t StepX = 0;
    int32_t StepY = 0;
};
// For n pieces of cell width cellWidth in r, around a picture of boardWidth x boardHeight.
TArrangeEdge ArrangeEdgeFor(const TRect& r, int32_t cellWidth, int32_t boardWidth, int32_t boardHeight,
                            int32_t n);
// The grid points (column, row) of n pieces walking the rings clockwise from
// the top-left corner, each held inside the grid. O(n).
std::vector<TPoint> ArrangeEdgeWalk(const TArrangeEdge& edge, int32_t n);
// The top-left of each of n pieces round the edge, in order. O(n).
std::vector<TPoint> ArrangeEdgePlaces(const TRect& r, int32_t cellWidth, int32_t boardWidth,
                                      int32_t boardHeight, int32_t n);
