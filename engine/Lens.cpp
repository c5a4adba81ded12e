/*
 * Maps between lens and board and paints the lens. ViewOffset and the rounded read (q / 2 + 100 x)
 * / q give each lens pixel the board pixel it shows, GlassToView and LensRectShowing run that
 * mapping forwards and backwards, and DrawLens paints pixel by pixel from the lens picture's alpha
 * code. Nothing is kept between calls.
 */
#include "engine/Lens.h"

#include "core/MyBitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Lens {

int32_t EffectiveRatio(int32_t ratio)
{
    return ratio > 0 ? ratio : DefaultRatioPercent;
}

int32_t ViewOffset(int32_t length, int32_t ratio)
{
    const double r = EffectiveRatio(ratio);
    // Worked: length 100 at ratio 200 gives round(0.5 x 50) = 25; ratio 100 gives 0 and ratio 50
    // gives -50.
    return static_cast<int32_t>(std::nearbyint((1.0 - 100.0 / r) * (length * 0.5)));
}

uint8_t CodeAt(const TMyBitmap& lensImage, int32_t x, int32_t y)
{
    if (lensImage.PixelFormat != pf32bit || x < 0 || y < 0 || x >= lensImage.Width || y >= lensImage.Height)
        return CodeOutside;
    // Alpha is the fourth byte of each 4-byte pixel; the format and bounds tests keep this read
    // inside the raster.
    return lensImage.ScanLine(y)[x * 4 + 3];
}

TPoint GlassToView(TPoint p, int32_t width, int32_t height, int32_t ratio)
{
    const int32_t r = EffectiveRatio(ratio);
    // Taken in 64 bits so that p times 100 cannot overflow; the division truncates toward zero.
    // Worked: at width 100 and ratio 200 the centre 50 gives 25 + 25 = 50.
    return {static_cast<int32_t>(int64_t(p.X) * 100 / r) + ViewOffset(width, r),
            static_cast<int32_t>(int64_t(p.Y) * 100 / r) + ViewOffset(height, r)};
}

TRect PlaceLens(TRect r, const TRect& board)
{
    const int32_t w = r.Right - r.Left;
    const int32_t h = r.Bottom - r.Top;
    const auto shift = [&r](int32_t dx, int32_t dy) {
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
    };
    // Each test keeps the centre, about Left + w / 2, on the board: with a board starting at 0 and
    // w = 200, a Left of -150 moves by 50 to -100. Right and bottom are tested last, so their
    // shift stands when both sides of one axis fire.
    if (board.Left - w / 2 > r.Left)
        shift(board.Left - w / 2 - r.Left, 0);
    if (board.Top - h / 2 > r.Top)
        shift(0, board.Top - h / 2 - r.Top);
    if (w / 2 + board.Right < r.Right)
        shift(w / 2 + board.Right - r.Right, 0);
    if (h / 2 + board.Bottom < r.Bottom)
        shift(0, h / 2 + board.Bottom - r.Bottom);
    return r;
}

TRect LensRectShowing(TRect r, int32_t boardWidth, int32_t boardHeight, int32_t ox, int32_t oy, int32_t width,
                      int32_t height, int32_t ratio)
{
    const TRect lens = Bounds(0, 0, width, height);
    r = IntersectRect(r, Bounds(0, 0, boardWidth, boardHeight));
    if (r.isEmpty() || lens.isEmpty())
        return {};
    // An edge of r on the board's edge is pushed far out, because reads past the board repeat its
    // edge pixels; a quarter of the int range leaves headroom for the arithmetic below.
    constexpr int32_t far = INT32_MAX / 4;
    if (r.Left == 0)
        r.Left = -far;
    if (r.Top == 0)
        r.Top = -far;
    if (r.Right == boardWidth)
        r.Right = far;
    if (r.Bottom == boardHeight)
        r.Bottom = far;
    const int32_t q = EffectiveRatio(ratio);
    // DrawLens reads board x = (q / 2 + 100 x') / q + ox + offset for lens x';
    // the inverse, rounded outwards with a pixel to spare.
    const auto back = [q](int32_t board, int32_t origin, int32_t offset, bool upper) {
        // Worked with q = 200, origin 0 and offset 25: board x 60 gives (35 x 200 - 100) / 100 =
        // 69, and forward (100 + 6900) / 200 + 25 = 60. The lower bound becomes 68.
        const double x = (double(int64_t(board) - origin - offset) * q - q / 2) / 100.0;
        const double rounded = upper ? std::ceil(x) + 1 : std::floor(x) - 1;
        return static_cast<int32_t>(std::clamp(rounded, double(INT32_MIN / 2), double(INT32_MAX / 2)));
    };
    const int32_t offsetX = ViewOffset(width, q);
    const int32_t offsetY = ViewOffset(height, q);
    const TRect magnified = Rect(back(r.Left, ox, offsetX, false), back(r.Top, oy, offsetY, false),
                                 back(r.Right, ox, offsetX, true), back(r.Bottom, oy, offsetY, true));
    // Pixels outside the glass read the board at ox + x, so for them r only shifts by the lens
    // position.
    const TRect plain = Rect(int32_t(std::clamp<int64_t>(int64_t(r.Left) - ox, -far, far)),
                             int32_t(std::clamp<int64_t>(int64_t(r.Top) - oy, -far, far)),
                             int32_t(std::clamp<int64_t>(int64_t(r.Right) - ox, -far, far)),
                             int32_t(std::clamp<int64_t>(int64_t(r.Bottom) - oy, -far, far)));
    // Which lens pixels are glass is not consulted, so the result covers both the magnified and
    // the plain reading of r.
    return IntersectRect(UnionRect(IntersectRect(magnified, lens), IntersectRect(plain, lens)), lens);
}

void DrawLens(TMyBitmap& out, const TMyBitmap& lensImage, const TMyBitmap& board, int32_t ox, int32_t oy,
              int32_t ratio, const TRect& area)
{
    if (out.PixelFormat != pf32bit || board.PixelFormat != pf32bit || board.Width <= 0 || board.Height <= 0)
        return;
    const TRect a = IntersectRect(area, out.GetClientRect());
    if (a.isEmpty())
        return;
    const int32_t r = EffectiveRatio(ratio);
    const int32_t cx = ox + ViewOffset(out.Width, r);
    const int32_t cy = oy + ViewOffset(out.Height, r);
    const auto clampX = [&board](int64_t x) {
        return static_cast<int32_t>(std::clamp<int64_t>(x, 0, board.Width - 1));
    };
    const auto clampY = [&board](int64_t y) {
        return static_cast<int32_t>(std::clamp<int64_t>(y, 0, board.Height - 1));
    };

    // The columns read for each output column, magnified and plain, once per frame.
    const int32_t n = a.Right - a.Left;
    std::vector<int32_t> magX(static_cast<std::size_t>(n));
    std::vector<int32_t> plainX(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const int64_t x = a.Left + i;
        // This is x x 100 / r rounded half up: at r = 200, x = 51 gives 5200 / 200 = 26.
        magX[std::size_t(i)] = clampX((r / 2 + x * 100) / r + cx);
        plainX[std::size_t(i)] = clampX(ox + x);
    }
    const bool hasImage = lensImage.PixelFormat == pf32bit;
    for (int32_t y = a.Top; y < a.Bottom; ++y) {
        const uint8_t* magRow = board.ScanLine(clampY((r / 2 + int64_t(y) * 100) / r + cy));
        const uint8_t* plainRow = board.ScanLine(clampY(int64_t(oy) + y));
        // Rows or columns beyond the lens picture, or no 32-bit lens picture, count as outside the
        // glass.
        const uint8_t* lensRow = hasImage && y < lensImage.Height ? lensImage.ScanLine(y) : nullptr;
        uint8_t* dst = out.ScanLine(y);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = a.Left + i;
            const uint8_t* lens = lensRow && x < lensImage.Width ? lensRow + x * 4 : nullptr;
            const uint8_t code = lens ? lens[3] : CodeOutside;
            uint8_t* o = dst + x * 4;
            if (code == CodeOutside) {
                std::memcpy(o, plainRow + plainX[std::size_t(i)] * 4, 4);
                continue;
            }
            const uint8_t* mag = magRow + magX[std::size_t(i)] * 4;
            if (code == CodeGlass) {
                std::memcpy(o, mag, 4);
                continue;
            }
            // Only the three colour bytes are blended, and out's fourth byte stays as it was.
            // Worked: board 100, frame 200, code 128 gives 100 + (100 x 128 >> 8) = 150.
            for (int c = 0; c < 3; ++c) {
                const int32_t m = mag[c];
                // An arithmetic shift: rounds toward minus infinity.
                o[c] = static_cast<uint8_t>(m + (((int32_t(lens[c]) - m) * code) >> 8));
            }
        }
    }
}

} // namespace Lens
