#pragma once

#include "core/Geometry.h"

#include <cstdint>

class TMyBitmap;

// The magnifier lens's arithmetic: a round glass over the board that shows it
// magnified by ratio percent. The lens picture's alpha byte is a code per
// pixel: 1 outside the glass (the board shows through unmagnified), 2 glass,
// anything else the frame, blended over the magnified board with weight a/256.
namespace Lens {

inline constexpr int32_t DefaultRatioPercent = 200;
inline constexpr uint8_t CodeOutside = 1;
inline constexpr uint8_t CodeGlass = 2;

// The ratio to use for a setting: 0 or less reads as the default.
int32_t EffectiveRatio(int32_t ratio);
// How far the magnified view's origin lies from the lens's origin along a
// side of the given length: round((1 - 100 / r) * length / 2), halves to even.
int32_t ViewOffset(int32_t length, int32_t ratio);
// The lens picture's code at (x, y); CodeOutside outside the picture.
uint8_t CodeAt(const TMyBitmap& lensImage, int32_t x, int32_t y);
// A point seen through the glass (lens coordinates) to the lens-relative
// point of the board it shows; the lens centre maps to itself.
TPoint GlassToView(TPoint p, int32_t width, int32_t height, int32_t ratio);
// The lens rectangle r moved so that its centre stays on the board.
TRect PlaceLens(TRect r, const TRect& board);
// The part of a width x height lens at board position (ox, oy) that shows
// anything of rectangle r of a boardWidth x boardHeight board, magnified or
// not, in lens coordinates and a pixel larger on every side than the
// rounding needs; empty when none does. Reads beyond the board show its edge
// pixels, so an r at an edge reaches as far as the lens does that way.
TRect LensRectShowing(TRect r, int32_t boardWidth, int32_t boardHeight, int32_t ox, int32_t oy, int32_t width,
                      int32_t height, int32_t ratio);
// Draws the lens into out (the lens's size) for rectangle area (lens
// coordinates): the board's pixels at the lens's board position (ox, oy),
// magnified through the glass and under the frame. Every read of the board is
// clamped to its raster.
void DrawLens(TMyBitmap& out, const TMyBitmap& lensImage, const TMyBitmap& board, int32_t ox, int32_t oy,
              int32_t ratio, const TRect& area);

} // namespace Lens
