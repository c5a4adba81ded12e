#include "engine/Arrange.h"

#include <algorithm>
#include <array>

namespace {

// The grid leaves this much room at the box's left and top, and a little more
// at its right and bottom.
constexpr int32_t gridMarginPixels = 5;
constexpr int32_t gridRightRoomPixels = 10;
constexpr int32_t gridBottomRoomPixels = 15;
// The edge's rings start with a pitch of five quarters of a cell; below three
// quarters the picture's room shrinks with the pitch.
constexpr int32_t edgeBigNumerator = 5;
constexpr int32_t edgeSmallNumerator = 3;
constexpr int32_t edgeDenominator = 4;
constexpr int32_t edgeMarginPixels = 5;
constexpr int32_t edgeBottomRoomPixels = 10;

int32_t atLeastOne(int32_t value)
{
    return std::max(value, 1);
}

// A band depth counts both sides: even, and at least one row or column a side.
int32_t bandDepth(int64_t value)
{
    const int64_t even = value - (value % 2 + 2) % 2;
    return int32_t(std::clamp<int64_t>(even, 2, INT32_MAX));
}

} // namespace

// O(cell width) tries at most.
TArrangeGrid ArrangeGridFor(const TRect& r, int32_t cellWidth, int32_t n)
{
    const int64_t width = int64_t(r.Right) - r.Left - gridRightRoomPixels;
    const int64_t height = int64_t(r.Bottom) - r.Top - gridBottomRoomPixels;
    TArrangeGrid grid;
    int32_t s = atLeastOne(cellWidth + gridMarginPixels);
    for (;;) {
        grid.Step = s;
        grid.Cols = int32_t(std::clamp<int64_t>(width / s, 0, INT32_MAX));
        grid.Rows = int32_t(std::clamp<int64_t>(height / s, 0, INT32_MAX));
        if (int64_t(grid.Cols) * grid.Rows >= n || s <= 1)
            break;
        --s;
    }
    // A box too small for one column still takes its pieces, one under another.
    grid.Cols = atLeastOne(grid.Cols);
    grid.Rows = atLeastOne(grid.Rows);
    return grid;
}

std::vector<TPoint> ArrangeGridPlaces(const TRect& r, int32_t cellWidth, int32_t n)
{
    const TArrangeGrid grid = ArrangeGridFor(r, cellWidth, n);
    std::vector<TPoint> places;
    places.reserve(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        places.push_back({int32_t(r.Left + gridMarginPixels + int64_t(i % grid.Cols) * grid.Step),
                          int32_t(r.Top + gridMarginPixels + int64_t(i / grid.Cols) * grid.Step)});
    return places;
}

TPoint KeepWholeInBox(const TRect& r, TPoint at, int32_t width, int32_t height)
{
    const auto keep = [](int64_t value, int64_t low, int64_t high) {
        return int32_t(std::clamp<int64_t>(std::max(std::min(value, high), low), INT32_MIN, INT32_MAX));
    };
    return {keep(at.X, r.Left, int64_t(r.Right) - width), keep(at.Y, r.Top, int64_t(r.Bottom) - height)};
}

// O(cell width) tries at most.
TArrangeEdge ArrangeEdgeFor(const TRect& r, int32_t cellWidth, int32_t boardWidth, int32_t boardHeight,
                            int32_t n)
{
    const int64_t w = atLeastOne(int32_t(std::clamp<int64_t>(int64_t(r.Right) - r.Left + 1, 1, INT32_MAX)));
    const int64_t h = atLeastOne(int32_t(std::clamp<int64_t>(int64_t(r.Bottom) - r.Top + 1, 1, INT32_MAX)));
    const int32_t big = atLeastOne(cellWidth * edgeBigNumerator / edgeDenominator);
    const int32_t small = std::max(cellWidth * edgeSmallNumerator / edgeDenominator, 0);
    TArrangeEdge edge;
    for (int32_t s = big; s >= 1; --s) {
        edge.Step = s;
        edge.Cols = int32_t(w / s);
        edge.Rows = int32_t(h / s);
        int64_t bx = 0;
        int64_t by = 0;
        if (s < small) {
            bx = (w - int64_t(boardWidth) * s / big) / s;
            by = (h - int64_t(boardHeight) * s / big) / s;
        } else {
            bx = (w - s - boardWidth) / s;
            by = (h - s - boardHeight) / s;
        }
        edge.BandCols = bandDepth(bx);
        edge.BandRows = bandDepth(by);
        const int64_t room =
            int64_t(edge.Cols) * edge.BandRows + int64_t(edge.BandCols) * (int64_t(edge.Rows) - edge.BandRows);
        if (room >= n)
            break;
    }
    edge.Cols = atLeastOne(edge.Cols);
    edge.Rows = atLeastOne(edge.Rows);
    // A box narrower than a piece keeps its pieces at its left or top.
    edge.StepX = int32_t(std::max<int64_t>((w - small - edgeMarginPixels) / std::max(edge.Cols - 1, 1), 0));
    edge.StepY = int32_t(std::max<int64_t>((h - small - edgeBottomRoomPixels) / std::max(edge.Rows - 1, 1), 0));
    return edge;
}

namespace {

// The walk round the rings. Sides: 0 up, 1 right, 2 down, 3 left; each side's
// band depth and length shrink by a lap as the walk moves inwards.
class TRingWalk {
public:
    explicit TRingWalk(const TArrangeEdge& edge)
        : Depth{edge.BandCols, edge.BandRows, edge.BandCols, edge.BandRows},
          Length{edge.Rows, edge.Cols, edge.Rows, edge.Cols}
    {
    }

    static int32_t Next(int32_t side) { return (side + 1) % 4; }

    // How many places the walk takes along the side before it turns.
    int32_t Limit(int32_t side) const
    {
        static constexpr std::array<int32_t, 4> shorten{-2, 0, -1, -1};
        return Depth[size_t(Next(side))] < 1 ? Length[size_t(side)]
                                              : Length[size_t(side)] + shorten[size_t(side)];
    }

    // The next side; arriving on the top side again starts a lap further in.
    int32_t Turn(int32_t side)
    {
        const int32_t next = Next(side);
        if (next == 1) {
            for (size_t k = 0; k < 4; ++k) {
                const auto across = size_t(Next(int32_t(k)));
                if (Depth[across] > 0)
                    Length[k] -= 2;
                Depth[across] -= 2;
            }
        }
        return next;
    }

    int32_t DepthOf(int32_t side) const { return Depth[size_t(side)]; }

private:
    std::array<int32_t, 4> Depth;
    std::array<int32_t, 4> Length;
};

constexpr std::array<TPoint, 4> sideSteps{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

} // namespace

std::vector<TPoint> ArrangeEdgeWalk(const TArrangeEdge& edge, int32_t n)
{
    std::vector<TPoint> points;
    points.reserve(size_t(std::max(n, 0)));
    TRingWalk walk(edge);
    int64_t gx = 0;
    int64_t gy = 0;
    int32_t side = 1;
    int32_t remaining = walk.Limit(side);
    const auto stepBy = [&](int32_t steps) {
        gx += int64_t(sideSteps[size_t(side)].X) * steps;
        gy += int64_t(sideSteps[size_t(side)].Y) * steps;
    };
    for (int32_t i = 0; i < n; ++i) {
        // A box too small for the rings keeps every piece inside it.
        points.push_back({int32_t(std::clamp<int64_t>(gx, 0, edge.Cols - 1)),
                          int32_t(std::clamp<int64_t>(gy, 0, edge.Rows - 1))});
        --remaining;
        if (remaining < 1) {
            side = walk.Turn(side);
            remaining = walk.Limit(side);
            if (walk.DepthOf(side) < 1) {
                // This band is full: the walk crosses it to the next band.
                stepBy(remaining);
                side = walk.Turn(side);
                remaining = walk.Limit(side);
                continue;
            }
        }
        stepBy(1);
    }
    return points;
}

std::vector<TPoint> ArrangeEdgePlaces(const TRect& r, int32_t cellWidth, int32_t boardWidth,
                                      int32_t boardHeight, int32_t n)
{
    const TArrangeEdge edge = ArrangeEdgeFor(r, cellWidth, boardWidth, boardHeight, n);
    std::vector<TPoint> places = ArrangeEdgeWalk(edge, n);
    for (TPoint& p : places)
        p = {int32_t(r.Left + edgeMarginPixels + int64_t(p.X) * edge.StepX),
             int32_t(r.Top + edgeMarginPixels + int64_t(p.Y) * edge.StepY)};
    return places;
}
