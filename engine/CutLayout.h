#pragma once

// What the cut shares with the code that reads its results: the labels of the
// cut map, and the cell sizes and rounding rules that the piece-size sample
// draws with.

#include <cstdint>

// The cut map holds one byte a board pixel: 0 inside the pieces, each cell's
// cut lines drawn with its label. The label of a cell, column and row counted
// from 1: ((row1 and 3) x 4 + (col1 and 3)) or 16, so 16..31 and never the
// same for two neighbours. The sheet builder fills each cell with it.
inline constexpr uint8_t cutLabelBase = 16;
constexpr uint8_t CutMapLabel(int32_t col1, int32_t row1)
{
    return static_cast<uint8_t>(((row1 & 3) * 4 + (col1 & 3)) | cutLabelBase);
}

namespace CutLayout {

// Cell sizes a grid may have, in board pixels: the grid search tries them for
// a wanted piece count, and the piece-size sample refuses any other.
inline constexpr int32_t minGridCellPx = 8;
inline constexpr int32_t maxGridCellPx = 512;
// Irregularity x 10 above this jitters the corners; above 0 it flips knobs.
inline constexpr int32_t irrJitterThreshold = 10;

// Signed 64-bit division truncated toward zero with a 32-bit result. A zero
// divisor only arises from geometry a valid header never gives; it yields 0.
constexpr int32_t div64(int64_t a, int64_t b)
{
    return b == 0 ? 0 : static_cast<int32_t>(a / b);
}

// Knob values that would overlap along a short edge are shrunk to it, the
// second with the first's new value.
constexpr void shrinkToEdge(int32_t length, int32_t& first, int32_t& second)
{
    if (length < first + second) {
        first = div64(int64_t{length} * first, int64_t{first} + second);
        second = div64(int64_t{length} * second, int64_t{first} + second);
    }
}

} // namespace CutLayout
