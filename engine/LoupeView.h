#pragma once

#include "core/Geometry.h"

#include <cstdint>

class TMyBitmap;

// The loupe window's view: the board under the pointer, magnified by ratio
// percent into a window of its own. It follows the pointer also outside the
// board and stops at the board raster's edges.
namespace LoupeView {

// The board rectangle shown in a width x height view with the pointer at
// (x, y) of the board: about width x 100 / ratio wide and height x 100 /
// ratio high around the pointer (half sizes rounded, halves to even), moved
// onto the board raster left, top, right, bottom in that order. A ratio of 0
// or less reads as the default. A view larger than the board still sticks
// out of it after the moves.
TRect SourceRect(TPoint pointer, int32_t width, int32_t height, int32_t ratio, int32_t boardWidth,
                 int32_t boardHeight);

// Stretches source of the board onto the whole of out (32-bit, already sized)
// by nearest-pixel sampling, the same sampling as TMyBitmap::StretchNearest;
// a sample beyond the board raster takes its nearest edge pixel, so nothing
// outside the raster is ever read. Nothing happens for an empty board.
void Stretch(TMyBitmap& out, const TMyBitmap& board, const TRect& source);

} // namespace LoupeView
