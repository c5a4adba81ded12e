/*
 * Picks the board rectangle around the pointer and samples it into the loupe bitmap. SourceRect
 * chooses the rectangle, and Stretch fills out from it through per-column and per-row index maps
 * built once by sampleMap.
 */
#include "engine/LoupeView.h"

#include "core/MyBitmaps.h"
#include "engine/Lens.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace LoupeView {

namespace {

// The ratio is magnification in percent; this divisor makes the half size.
constexpr double halfSizeDivisor = 50.0;

// For each of the count output positions, the source index it samples:
// start + round(i x (length - 1) / (count - 1)) as StretchNearest maps it,
// kept within 0 .. limit - 1.
std::vector<int32_t> sampleMap(int32_t count, int32_t start, int32_t length, int32_t limit)
{
    // A single output position gets factor 0 and samples start; a count of 0 or less gives an
    // empty map.
    const float factor = count >= 2 ? float(double(length - 1) / double(count - 1)) : 0.0f;
    std::vector<int32_t> map(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const int64_t s = int64_t(start) + int64_t(std::nearbyint(float(i) * factor));
        // The clamp lets a source still sticking out of the board read only its edge pixels.
        map[size_t(i)] = int32_t(std::clamp<int64_t>(s, 0, limit - 1));
    }
    return map;
}

} // namespace

TRect SourceRect(TPoint pointer, int32_t width, int32_t height, int32_t ratio, int32_t boardWidth,
                 int32_t boardHeight)
{
    // Worked: ratio 200 gives z = 4, so a 400 x 300 view takes half sizes 100 and 75, a 200 x 150
    // source.
    const double z = Lens::EffectiveRatio(ratio) / halfSizeDivisor;
    const auto hw = int32_t(std::nearbyint(width / z));
    const auto hh = int32_t(std::nearbyint(height / z));
    TRect s{pointer.X - hw, pointer.Y - hh, pointer.X + hw, pointer.Y + hh};
    // The moves only shift and never shrink. A source wider than the board ends with its right
    // edge on the board and its left edge negative.
    if (s.Left < 0)
        s = OffsetRect(s, -s.Left, 0);
    if (s.Top < 0)
        s = OffsetRect(s, 0, -s.Top);
    if (boardWidth < s.Right)
        s = OffsetRect(s, boardWidth - s.Right, 0);
    if (boardHeight < s.Bottom)
        s = OffsetRect(s, 0, boardHeight - s.Bottom);
    return s;
}

void Stretch(TMyBitmap& out, const TMyBitmap& board, const TRect& source)
{
    if (out.PixelFormat != pf32bit || board.PixelFormat != pf32bit || board.Width <= 0 || board.Height <= 0 ||
        out.Width <= 0 || out.Height <= 0 || source.isEmpty() || !out.Data() || !board.Data())
        return;
    const std::vector<int32_t> columns = sampleMap(out.Width, source.Left, source.width(), board.Width);
    const std::vector<int32_t> rows = sampleMap(out.Height, source.Top, source.height(), board.Height);
    const size_t rowBytes = columns.size() * sizeof(uint32_t);
    for (int32_t y = 0; y < out.Height; ++y) {
        // Magnified rows repeat: a row sampled already is copied whole.
        if (y > 0 && rows[size_t(y)] == rows[size_t(y - 1)]) {
            std::memcpy(out.ScanLine(y), out.ScanLine(y - 1), rowBytes);
            continue;
        }
        const auto* from = reinterpret_cast<const uint32_t*>(board.ScanLine(rows[size_t(y)]));
        auto* to = reinterpret_cast<uint32_t*>(out.ScanLine(y));
        for (size_t x = 0; x < columns.size(); ++x)
            to[x] = from[columns[x]];
    }
}

} // namespace LoupeView
