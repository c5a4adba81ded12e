/*
 * Renders one piece's outline into a sub-pixel mask at the piece's turn, then reduces that mask to
 * per-pixel results. RenderPieceShape takes the outline's bounds and turns the points in place
 * with TurnOutline. It then sizes and clears FShape and draws the outline, the fill and the bevels
 * into it through FBezier and FPolyFill. Reduce turns each block of sub-pixels into an inside bit
 * in FBits, a shade byte in FShade and a coverage byte in FCover. Each mask byte packs a side
 * group in its top two bits and a light level in its low six; zero means nothing was drawn there.
 * Reduce reads four rows and four-byte words per pixel, so ShapeScale must be 4.
 */
#include "engine/PieceShape.h"

#include "core/Util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t subPixelsPerPixel = ShapeScale * ShapeScale;
// Side s adds s x 64 into the top two bits, so sides 0 to 3 give groups 0, 64, 128 and 192.
constexpr uint8_t sideGroupMask = 0xC0;
constexpr uint8_t lightMask = 0x3F;
constexpr int32_t sideGroupStep = 64;
// A bevel's light level is (dx - dy) x this / (256 x the segment's length):
// within about 30 of neutral.
constexpr int32_t bevelLightScale = 5376;
// Both components are scaled by 256 before ApproxDistance, so len is about 256 times the segment's
// length.
constexpr int32_t bevelLengthScale = 256;

// A mask rather than %, so negatives also give 0 to 3: -1 gives 3, where -1 % 4 gives -1.
int32_t floorMod4(int32_t v)
{
    return v & (ShapeScale - 1);
}

// memcpy reads four bytes at any alignment. Byte order does not matter to Reduce, which only tests
// whether words are equal or hold four equal bytes.
uint32_t loadWord(const uint8_t* p)
{
    uint32_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Visits each pair of consecutive points within a side, with the count held to
// SideOutlineCapacity; a side with fewer than two points gives none.
template <typename Visit> void forEachSegment(const TPieceOutline& sides, Visit visit)
{
    for (int32_t s = 0; s < int32_t(sides.size()); ++s) {
        const TSideOutline& side = sides[size_t(s)];
        const uint32_t count = std::min(side.Count, SideOutlineCapacity);
        for (uint32_t i = 1; i < count; ++i) {
            const TSidePoint& p = side.Points[i - 1];
            const TSidePoint& q = side.Points[i];
            visit(TPoint{p.X, p.Y}, TPoint{q.X, q.Y}, s);
        }
    }
}

} // namespace

// Each mask dimension is at least ShapeScale, so the clamps in RenderPieceShape always allow at
// least one pixel.
TShapeRenderer::TShapeRenderer(int32_t maskWidth4, int32_t maskHeight4, int32_t bevelWidth)
    : FMaskWidth4(std::max(maskWidth4, ShapeScale)), FMaskHeight4(std::max(maskHeight4, ShapeScale)),
      FBevelWidth(bevelWidth)
{
}

TOutlineBounds TShapeRenderer::OutlineBounds(const TPieceOutline& sides)
{
    TOutlineBounds b{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 0, 0};
    bool any = false;
    for (const TSideOutline& side : sides) {
        const uint32_t count = std::min(side.Count, SideOutlineCapacity);
        for (uint32_t i = 0; i < count; ++i) {
            b.L = std::min<int32_t>(b.L, side.Points[i].X);
            b.T = std::min<int32_t>(b.T, side.Points[i].Y);
            b.R = std::max<int32_t>(b.R, side.Points[i].X);
            b.B = std::max<int32_t>(b.B, side.Points[i].Y);
            any = true;
        }
    }
    // An outline with no points gives all-zero bounds instead of the starting maxima.
    return any ? b : TOutlineBounds{};
}

// For an East turn a point (x, y) goes to (L + dxo + B - y, T + dyo + x - L),
// for South to (R + dxo + L - x, B + dyo + T - y), for West to
// (L + dxo + y - T, T + dyo + R - x); the offsets dxo and dyo put each
// sub-pixel at the place in its block that the turned block needs.
TOutlineBounds TShapeRenderer::TurnOutline(TPieceOutline& sides, TAngle angle, const TOutlineBounds& bounds)
{
    const auto [L, T, R, B] = bounds;
    int32_t a = 0;
    int32_t b = 0;
    switch (angle) {
    case East:
        a = 3 - floorMod4(B);
        b = floorMod4(L);
        break;
    case South:
        a = 3 - floorMod4(R);
        b = 3 - floorMod4(B);
        break;
    case West:
        a = floorMod4(T);
        b = 3 - floorMod4(R);
        break;
    default:
        a = floorMod4(L);
        b = floorMod4(T);
        break;
    }
    // An axis that flips maps phase p within a block to 3 - p, so blocks stay whole. Turning East
    // with L = 5 and B = 10, a is 3 - 2 = 1 and dxo is 1 - 1 = 0.
    const int32_t dxo = a - floorMod4(L);
    const int32_t dyo = b - floorMod4(T);
    const bool sideways = angle == East || angle == West;
    // A quarter turn swaps the extents: the new width is B - T and the new height is R - L.
    TOutlineBounds turned = sideways ? TOutlineBounds{L, T, L + B - T, T + R - L} : bounds;
    turned = {turned.L + dxo, turned.T + dyo, turned.R + dxo, turned.B + dyo};
    // Points are stored relative to the block that holds the turned top-left corner.
    const int32_t left4 = turned.L - floorMod4(turned.L);
    const int32_t top4 = turned.T - floorMod4(turned.T);
    for (TSideOutline& side : sides) {
        const uint32_t count = std::min(side.Count, SideOutlineCapacity);
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t x = side.Points[i].X;
            const int32_t y = side.Points[i].Y;
            int32_t tx = x;
            int32_t ty = y;
            switch (angle) {
            case East:
                tx = L + dxo + B - y;
                ty = T + dyo + x - L;
                break;
            case South:
                tx = R + dxo + L - x;
                ty = B + dyo + T - y;
                break;
            case West:
                tx = L + dxo + y - T;
                ty = T + dyo + R - x;
                break;
            default:
                break;
            }
            side.Points[i] = {uint16_t(tx - left4), uint16_t(ty - top4)};
        }
    }
    return turned;
}

void TShapeRenderer::DrawBevel(TPoint p, TPoint q, int32_t side)
{
    const int32_t dx = q.X - p.X;
    const int32_t dy = q.Y - p.Y;
    const int32_t adx = std::abs(dx);
    const int32_t ady = std::abs(dy);
    const int32_t len =
        ApproxDistance(std::max(adx, ady) * bevelLengthScale, std::min(adx, ady) * bevelLengthScale);
    // For a horizontal segment with dx 10, len is 2560 and light is 10 x 5376 / 2560 = 21.
    int32_t light = len == 0 ? 0 : int32_t(int64_t(dx - dy) * bevelLightScale / len);
    if (RunsAgainstLoop(size_t(side)))
        light = -light;
    int32_t value = ShapeInside + light + side * sideGroupStep;
    // A byte of 0 would read as undrawn in Reduce, so a value that wraps to 0 becomes 1.
    if (uint8_t(value) == 0)
        value = 1;
    bool flag = false;
    // Picks the end that ThickLine starts from. It is q for vertical segments, for steep ones
    // whose dx and dy share a sign, and for shallow or diagonal ones with opposite signs.
    if (dx == 0)
        flag = true;
    else if (dy == 0)
        flag = false;
    else if ((dx > 0) == (dy > 0))
        flag = adx < ady;
    else
        flag = ady <= adx;
    if (RunsAgainstLoop(size_t(side)))
        flag = !flag;
    if (flag)
        FBezier.ThickLine(q, p, FBevelWidth, uint8_t(value));
    else
        FBezier.ThickLine(p, q, FBevelWidth, uint8_t(value));
}

void TShapeRenderer::DrawOutline(const TPieceOutline& sides)
{
    FBezier.SetPenValue(ShapeInside);
    forEachSegment(sides, [&](TPoint p, TPoint q, int32_t) { FBezier.DrawLine(p.X, p.Y, q.X, q.Y); });
    FPolyFill.Fill(sides, FShape, FStride4, ShapeInside);
    forEachSegment(sides, [&](TPoint p, TPoint q, int32_t side) { DrawBevel(p, q, side); });
}

void TShapeRenderer::RenderPieceShape(TPieceOutline& sides, TAngle angle)
{
    const TOutlineBounds bounds = TurnOutline(sides, angle, OutlineBounds(sides));
    FLeft = bounds.L / ShapeScale;
    FTop = bounds.T / ShapeScale;
    // A piece larger than the shape mask is cut off at its size.
    FWidth = std::clamp(bounds.R / ShapeScale - FLeft + 1, 1, FMaskWidth4 / ShapeScale);
    FHeight = std::clamp(bounds.B / ShapeScale - FTop + 1, 1, FMaskHeight4 / ShapeScale);
    FStride4 = FWidth * ShapeScale;
    const int32_t rows4 = FHeight * ShapeScale;
    // Cleared to 0, which Reduce treats as outside.
    FShape.assign(size_t(FStride4) * size_t(rows4), 0);
    // FBezier draws into FShape's buffer, so FShape must not be resized until the drawing is done.
    FBezier.Init(bmMask, FStride4, rows4, 1, FShape.data(), nullptr);
    DrawOutline(sides);
    // Reduce reads FShape, FWidth, FHeight and FStride4 as set above, so it runs last.
    Reduce();
}

// Each board pixel sums the light levels of its non-zero sub-pixels: the
// mean level gives the shading (0 where it is neutral), the number of
// covered sub-pixels the coverage of an edge pixel, and any level at all
// puts the pixel inside the piece. The first sub-pixel other than the plain
// inside value names the side group.
void TShapeRenderer::Reduce()
{
    const size_t pixels = size_t(FWidth) * size_t(FHeight);
    // One bit per pixel, with rows rounded up to whole bytes: width 10 takes 2.
    const size_t rowBytes = (size_t(FWidth) + 7) / 8;
    // A set bit means outside; inside pixels have their bit cleared.
    FBits.assign(rowBytes * size_t(FHeight), 0xFF);
    FShade.assign(pixels, 0);
    FCover.assign(pixels, 0);
    for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* rows[ShapeScale];
        for (int32_t k = 0; k < ShapeScale; ++k)
            rows[k] = FShape.data() + size_t(y * ShapeScale + k) * size_t(FStride4);
        uint8_t* bits = FBits.data() + size_t(y) * rowBytes;
        uint8_t* shade = FShade.data() + size_t(y) * size_t(FWidth);
        uint8_t* cover = FCover.data() + size_t(y) * size_t(FWidth);
        for (int32_t x = 0; x < FWidth; ++x) {
            const size_t column = size_t(x) * ShapeScale;
            const uint32_t w0 = loadWord(rows[0] + column);
            const uint32_t w1 = loadWord(rows[1] + column);
            const uint32_t w2 = loadWord(rows[2] + column);
            const uint32_t w3 = loadWord(rows[3] + column);
            if ((w0 | w1 | w2 | w3) == 0)
                continue;
            // Bits run from the high bit: x 0 clears 0x80, and x 9 clears 0x40 in the second byte.
            const uint8_t insideBit = uint8_t(~(0x80u >> (x & 7)));
            if (w0 == w1 && w0 == w2 && w0 == w3 && w0 == (w0 & 0xFF) * 0x01010101u) {
                // Sixteen equal sub-pixels: fully covered, the mean is their level.
                const auto v = uint8_t(w0);
                const uint8_t level = v & lightMask;
                if (level != ShapeInside)
                    shade[x] = uint8_t((v == ShapeInside ? 0 : v & sideGroupMask) | level);
                // A byte with a side group but level 0 does not make the pixel inside. Full blocks
                // leave coverage at 0.
                if (level != 0)
                    bits[x / 8] &= insideBit;
                continue;
            }
            int32_t sum = 0;
            int32_t n = 0;
            int32_t group = -1;
            for (const uint8_t* row : rows) {
                for (int32_t k = 0; k < ShapeScale; ++k) {
                    const uint8_t v = row[column + size_t(k)];
                    if (v == 0)
                        continue;
                    if (group < 0 && v != ShapeInside)
                        group = v & sideGroupMask;
                    const int32_t level = v & lightMask;
                    sum += level;
                    // Only sub-pixels with a non-zero level count towards n.
                    if (level != 0)
                        ++n;
                }
            }
            // Integer mean: eight sub-pixels at 40 and four at 34 give 456 / 12 = 38.
            if (n > 0)
                sum /= n;
            // When no side group is found, group stays -1 and is taken as 0.
            const uint8_t s = sum == ShapeInside ? 0 : uint8_t(std::max(group, 0) | (sum & lightMask));
            shade[x] = s;
            // Partial pixels only: the group plus the covered count, which is at most 15 and fits
            // in the low six bits.
            if (n > 0 && n < subPixelsPerPixel)
                cover[x] = uint8_t((s & sideGroupMask) | n);
            if (sum > 0)
                bits[x / 8] &= insideBit;
        }
    }
}
