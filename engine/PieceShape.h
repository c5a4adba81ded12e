#pragma once

#include "core/Geometry.h"
#include "engine/Bezier.h"
#include "engine/Piece.h"
#include "engine/Polyfill.h"

#include <cstdint>
#include <span>
#include <vector>

// Piece shapes are drawn at this many times the board scale each way and
// reduced by blocks of that size.
inline constexpr int32_t ShapeScale = 4;
// The four-fold shape mask: 0 outside, ShapeInside inside, bevel values on
// the inner band of the outline. Bevel and shading bytes carry the side group
// (side code x 64) in their top two bits and a light level, 32 neutral, in
// their low six.
inline constexpr uint8_t ShapeInside = 32;

// The smallest and largest x and y of an outline, all inclusive.
struct TOutlineBounds {
    int32_t L = 0;
    int32_t T = 0;
    int32_t R = 0;
    int32_t B = 0;
};

// Renders one piece outline (four-fold board coordinates) into its board-scale
// products: the 1-bit mask, the shading map and the coverage map, made in a
// four-fold mask that covers only the piece's own blocks. Each renderer keeps
// its own buffers, so renderers may work on different pieces at once.
class TShapeRenderer {
public:
    // A piece must fit a four-fold mask of maskWidth4 x maskHeight4 (three
    // cells each way); anything beyond it is cut off. The bevel is
    // bevelWidth four-fold pixels thick.
    TShapeRenderer(int32_t maskWidth4, int32_t maskHeight4, int32_t bevelWidth);

    // Turns the outline (in place) to the angle, moves it into the shape mask
    // and renders it. The results below stay valid until the next call.
    void RenderPieceShape(TPieceOutline& sides, TAngle angle);

    // The piece's rectangle at board scale for its angle.
    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // Height rows of (Width + 7) div 8 bytes; bit 7 is the leftmost pixel, a
    // set bit lies outside the piece.
    std::vector<uint8_t> TakeMask() { return std::move(FBits); }
    const std::vector<uint8_t>& Mask() const { return FBits; }
    // Width x Height bytes each, rows Width bytes apart.
    std::span<const uint8_t> ShadeMap() const { return FShade; }
    std::span<const uint8_t> CoverMap() const { return FCover; }

    // Turns every point of the outline by the angle in quarter turns about
    // its bounds, keeping each coordinate's place
    // inside its 4 x 4 block, so that blocks map onto whole board pixels the
    // way CopyRectRotated maps pixels; then moves the outline by the turned
    // bounds' left and top rounded down to a block. Returns the turned bounds.
    static TOutlineBounds TurnOutline(TPieceOutline& sides, TAngle angle, const TOutlineBounds& bounds);
    static TOutlineBounds OutlineBounds(const TPieceOutline& sides);

    // Shades the band inside the piece along one outline segment of the side:
    // a light level from the segment's direction, light coming from the top
    // left.
    void DrawBevel(TPoint p, TPoint q, int32_t side);

private:
    void DrawOutline(const TPieceOutline& sides);
    void Reduce();

    int32_t FMaskWidth4;
    int32_t FMaskHeight4;
    int32_t FBevelWidth;
    // The four-fold mask of the piece's blocks: FStride4 = 4 x FWidth bytes a row.
    std::vector<uint8_t> FShape;
    int32_t FStride4 = 0;
    TBezier FBezier;
    TPolyFill FPolyFill;
    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<uint8_t> FBits;
    std::vector<uint8_t> FShade;
    std::vector<uint8_t> FCover;
};
