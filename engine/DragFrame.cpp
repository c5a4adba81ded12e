// One drag frame drawn in a single pass from the back buffer.
#include "engine/DragFrame.h"

#include <algorithm>
#include <cstring>

namespace {

// Coverage that keeps the image's pixel, on every side and with blending off.
constexpr uint8_t keepCoverage = fullCoverageLevel;
// Marks an outline pixel the coded outline leaves out.
constexpr uint8_t noOutline = 0xFF;
// Gaps of at most this many plain pixels between two spans of a row are
// drawn with them: a few pixels more through the slow steps cost less than
// another span.
constexpr int32_t spanGapPx = 2;

bool opaque(uint32_t pixel)
{
    return (pixel & 0xFF000000u) != 0;
}

bool shades(uint8_t level)
{
    return (level & 63) != neutralShadeLevel;
}

} // namespace

void TDragFrame::Clear()
{
    Built = false;
    Width = 0;
    Height = 0;
    Rows.clear();
    Spans.clear();
    ShadeLevels.clear();
    CoverLevels.clear();
}

bool TDragFrame::ReadyFor(const TMyBitmap& image) const
{
    return Built && image.Width == Width && image.Height == Height && image.PixelFormat == pf32bit &&
           image.Data();
}

// O(w x h).
bool TDragFrame::Build(const TMyBitmap& image, std::span<const uint8_t> shadow,
                       std::span<const uint8_t> outline)
{
    Clear();
    const int32_t w = image.Width;
    const int32_t h = image.Height;
    if (w <= 0 || h <= 0 || image.PixelFormat != pf32bit || !image.Data() ||
        image.DataSize() < size_t(w) * size_t(h) * 4)
        return false;
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<uint8_t> shade(pixels, neutralShadeLevel);
    if (!shadow.empty())
        TSprite::Decode(shadow, w, h, shade);
    // The outline is coded two columns and rows larger: only its w x h part is drawn.
    const int32_t stride = w + 2;
    std::vector<uint8_t> edge(size_t(stride) * size_t(h + 2), noOutline);
    if (!outline.empty())
        TSprite::Decode(outline, stride, h + 2, edge);

    Rows.assign(size_t(h), TRowExtent{});
    for (int32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.ScanLine(y));
        const uint8_t* levels = shade.data() + size_t(y) * size_t(w);
        const uint8_t* cover = edge.data() + size_t(y) * size_t(stride);
        TRowExtent& extent = Rows[size_t(y)];
        extent.First = w;
        for (int32_t x = 0; x < w; ++x)
            if (opaque(row[x])) {
                extent.First = std::min(extent.First, x);
                extent.Last = x + 1;
            }
        // Shadow where the image leaves what lies under it in sight: shaded
        // in place. The image's outer edge: blended with the shaded under.
        const auto shaded = [&](int32_t x) { return !opaque(row[x]) && shades(levels[x]); };
        const auto edged = [&](int32_t x) { return opaque(row[x]) && cover[x] != noOutline; };
        // The shading spans come first in a row: an edge span that takes a
        // shaded pixel into a gap computes it from the back buffer again.
        extent.FirstSpan = uint32_t(Spans.size());
        AddSpans(w, 0, true, shaded, levels, cover);
        AddSpans(w, spanGapPx, false, edged, levels, cover);
        extent.SpanCount = uint32_t(Spans.size()) - extent.FirstSpan;
    }
    Width = w;
    Height = h;
    Built = true;
    return true;
}

template <typename Pick>
void TDragFrame::AddSpans(int32_t w, int32_t gapPx, bool shadeOnly, Pick&& pick, const uint8_t* levels,
                          const uint8_t* cover)
{
    for (int32_t x = 0; x < w;) {
        if (!pick(x)) {
            ++x;
            continue;
        }
        int32_t end = x + 1;
        for (int32_t gap = 0; end + gap < w && gap <= gapPx;)
            if (pick(end + gap)) {
                end += gap + 1;
                gap = 0;
            } else {
                ++gap;
            }
        Spans.push_back({x, end - x, uint32_t(ShadeLevels.size()), shadeOnly});
        for (int32_t k = x; k < end; ++k) {
            ShadeLevels.push_back(levels[k]);
            CoverLevels.push_back(cover[k] == noOutline ? keepCoverage : cover[k]);
        }
        x = end;
    }
}

// O(rectangle pixels + span pixels).
void TDragFrame::Draw(TMyBitmap& target, const TMyBitmap& back, const TMyBitmap& image, int32_t x, int32_t y,
                      const TSprite& coder, const TRect& putBack) const
{
    if (!ReadyFor(image) || target.PixelFormat != pf32bit || back.PixelFormat != pf32bit ||
        target.Width != back.Width || target.Height != back.Height || !target.Data() || !back.Data())
        return;
    const TRect visible = IntersectRect(Bounds(x, y, Width, Height), target.GetClientRect());
    if (visible.isEmpty())
        return;
    // The last frame's columns join a row only where they meet the image's,
    // so that a row stays one run of pixels.
    TRect extra = IntersectRect(putBack, target.GetClientRect());
    if (extra.Left > visible.Right || extra.Right < visible.Left)
        extra = {};
    const int32_t left = visible.Left - x;
    const int32_t right = visible.Right - x;
    const TRowSelectWithin select = RowSelectWithin();
    const size_t stride = size_t(target.Width);
    auto* const outRows = reinterpret_cast<uint32_t*>(target.Data());
    const auto* const underRows = reinterpret_cast<const uint32_t*>(back.Data());
    const auto* const ownRows = reinterpret_cast<const uint32_t*>(image.Data());
    for (int32_t row = visible.Top - y; row < visible.Bottom - y; ++row) {
        const int32_t boardY = y + row;
        auto* out = outRows + size_t(boardY) * stride;
        const auto* under = underRows + size_t(boardY) * stride;
        const auto* own = ownRows + size_t(row) * size_t(Width);
        int32_t first = visible.Left;
        int32_t last = visible.Right;
        if (boardY >= extra.Top && boardY < extra.Bottom) {
            first = std::min(first, extra.Left);
            last = std::max(last, extra.Right);
        }
        // What lies under the image where the image has no pixel, the image's
        // own pixels between its first and last in the row.
        const TRowExtent& extent = Rows[size_t(row)];
        const int32_t from = std::clamp(extent.First + x, visible.Left, visible.Right);
        const int32_t to = std::clamp(extent.Last + x, visible.Left, visible.Right);
        if (from < to)
            select(out + first, under + first, last - first, own + (from - x), from - first, to - first);
        else
            select(out + first, under + first, last - first, own, 0, 0);
        coder.DrawLiftedSpans(out + visible.Left, under + visible.Left, own + left,
                              std::span(Spans).subspan(extent.FirstSpan, extent.SpanCount),
                              ShadeLevels.data(), CoverLevels.data(), left, right);
    }
}

size_t TDragFrame::MemoryBytes() const
{
    return Rows.capacity() * sizeof(TRowExtent) + Spans.capacity() * sizeof(TLiftedSpan) +
           ShadeLevels.capacity() + CoverLevels.capacity();
}
