// One drag frame drawn in a single pass from the back buffer.
#include "engine/DragFrame.h"

#include "core/RowKernelsAvx512.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TESSELLORA_GROUPED_ROWS 1
#endif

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

// Pixels drawn together by the processors with 512-bit vectors.
constexpr int32_t groupPx = 16;

bool drawsGroups()
{
#if defined(TESSELLORA_GROUPED_ROWS)
    return ProcessorHasAvx512();
#else
    return false;
#endif
}

#if defined(TESSELLORA_GROUPED_ROWS)
#define TESSELLORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
// The intrinsics' own headers start some vectors undefined on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Coverage below this many sixteenths takes what lies under a side that is
// not blended, as mode 2 does.
constexpr int8_t halfCoverage = 8;

// The sixteen bytes of levels spread over the colour bytes of their pixels,
// the alpha bytes zero.
[[gnu::always_inline]] TESSELLORA_AVX512 inline __m512i colourBytes(__m128i levels)
{
    const __m512i spread = _mm512_set_epi8(-128, 15, 15, 15, -128, 14, 14, 14, -128, 13, 13, 13, -128, 12, 12,
                                           12, -128, 11, 11, 11, -128, 10, 10, 10, -128, 9, 9, 9, -128, 8, 8,
                                           8, -128, 7, 7, 7, -128, 6, 6, 6, -128, 5, 5, 5, -128, 4, 4, 4,
                                           -128, 3, 3, 3, -128, 2, 2, 2, -128, 1, 1, 1, -128, 0, 0, 0);
    return _mm512_shuffle_epi8(_mm512_broadcast_i32x4(levels), spread);
}

// One group of a lifted image over what lies under it, each lane as the
// steps give it: under shaded by its shading level, the image's pixel where
// its alpha is non-zero, blended with the shaded under by its coverage level
// (blends holds 0xFF in byte s where side s is blended).
[[gnu::always_inline]] TESSELLORA_AVX512 inline __m512i liftedGroup(__m512i under, __m512i own, __m128i shade,
                                                                    __m128i cover, __m128i blends)
{
    const __m128i low = _mm_set1_epi8(63);
    const __m128i neutral = _mm_set1_epi8(int8_t(neutralShadeLevel));
    const __m128i full = _mm_set1_epi8(int8_t(fullCoverageLevel));
    // Each colour byte moved by 2 x (level - neutral), clamped to a byte.
    const __m128i level = _mm_and_si128(shade, low);
    const __m128i up = _mm_subs_epu8(level, neutral);
    const __m128i down = _mm_subs_epu8(neutral, level);
    const __m512i q = _mm512_subs_epu8(_mm512_adds_epu8(under, colourBytes(_mm_add_epi8(up, up))),
                                       colourBytes(_mm_add_epi8(down, down)));
    const __m512i p =
        _mm512_mask_mov_epi32(q, _mm512_test_epi32_mask(own, _mm512_set1_epi32(int32_t(0xFF000000u))), own);
    // The weights in sixteenths of the colour and of the alpha.
    const __m128i c = _mm_and_si128(cover, low);
    const __m128i blended =
        _mm_shuffle_epi8(blends, _mm_and_si128(_mm_srli_epi16(cover, 6), _mm_set1_epi8(3)));
    const __m128i hard = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(halfCoverage - 1)), full);
    const __m128i colour = _mm_blendv_epi8(hard, _mm_min_epu8(c, full), blended);
    const __m128i alpha = _mm_or_si128(hard, _mm_and_si128(blended, full));
    // Colour and alpha of pixels 0-7 and 8-15 side by side, in the lanes of their pixels.
    const __m512i pairs = _mm512_inserti64x4(
        _mm512_castsi256_si512(_mm256_broadcastsi128_si256(_mm_unpacklo_epi8(colour, alpha))),
        _mm256_broadcastsi128_si256(_mm_unpackhi_epi8(colour, alpha)), 1);
    // Blue and red weighed by the colour, green by the colour and alpha by the alpha.
    const __m512i blueRed = _mm512_shuffle_epi8(
        pairs, _mm512_set_epi8(-128, 14, -128, 14, -128, 12, -128, 12, -128, 10, -128, 10, -128, 8, -128, 8,
                               -128, 6, -128, 6, -128, 4, -128, 4, -128, 2, -128, 2, -128, 0, -128, 0, -128,
                               14, -128, 14, -128, 12, -128, 12, -128, 10, -128, 10, -128, 8, -128, 8, -128,
                               6, -128, 6, -128, 4, -128, 4, -128, 2, -128, 2, -128, 0, -128, 0));
    const __m512i greenAlpha = _mm512_shuffle_epi8(
        pairs, _mm512_set_epi8(-128, 15, -128, 14, -128, 13, -128, 12, -128, 11, -128, 10, -128, 9, -128, 8,
                               -128, 7, -128, 6, -128, 5, -128, 4, -128, 3, -128, 2, -128, 1, -128, 0, -128,
                               15, -128, 14, -128, 13, -128, 12, -128, 11, -128, 10, -128, 9, -128, 8, -128,
                               7, -128, 6, -128, 5, -128, 4, -128, 3, -128, 2, -128, 1, -128, 0));
    const __m512i bytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i br = MixSixteenthsAvx512(_mm512_and_si512(p, bytes), _mm512_and_si512(q, bytes), blueRed);
    const __m512i ga = MixSixteenthsAvx512(_mm512_and_si512(_mm512_srli_epi32(p, 8), bytes),
                                           _mm512_and_si512(_mm512_srli_epi32(q, 8), bytes), greenAlpha);
    return _mm512_or_si512(br, _mm512_slli_epi32(ga, 8));
}

// A group of shaded pixels, the brightening then the darkening of each
// pixel's colour bytes at levels: under shaded where the image's pixel has a
// zero alpha, the image's pixel elsewhere.
[[gnu::always_inline]] TESSELLORA_AVX512 inline __m512i shadedGroup(__m512i under, __m512i own,
                                                                    const uint8_t* levels)
{
    const __m512i up = colourBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels)));
    const __m512i down = colourBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + groupPx)));
    const __m512i q = _mm512_subs_epu8(_mm512_adds_epu8(under, up), down);
    return _mm512_mask_mov_epi32(q, _mm512_test_epi32_mask(own, _mm512_set1_epi32(int32_t(0xFF000000u))),
                                 own);
}

template <bool masked>
[[gnu::always_inline]] TESSELLORA_AVX512 inline __m512i loadGroup(const uint32_t* p, __mmask16 inside)
{
    if constexpr (masked)
        return _mm512_maskz_loadu_epi32(inside, p);
    else
        return _mm512_loadu_si512(p);
}

template <bool masked>
[[gnu::always_inline]] TESSELLORA_AVX512 inline void storeGroup(uint32_t* p, __mmask16 inside, __m512i v)
{
    if constexpr (masked)
        _mm512_mask_storeu_epi32(p, inside, v);
    else
        _mm512_storeu_si512(p, v);
}

// The pixels of a row at the shaded groups, then at the blended ones, over
// the row starting at the image's column from: with masked loads and stores
// only for a row narrower than a group (masked stores are slow on some
// processors).
template <bool masked, typename Group>
[[gnu::always_inline]] TESSELLORA_AVX512 inline void
drawGroups(uint32_t* out, const uint32_t* under, const uint32_t* own, const Group* group, int32_t shaded,
           int32_t blended, int32_t from, __mmask16 inside, __m128i blends)
{
    for (const Group* end = group + shaded; group != end; ++group) {
        const int32_t at = group->At - from;
        storeGroup<masked>(out + at, inside,
                           shadedGroup(loadGroup<masked>(under + at, inside),
                                       loadGroup<masked>(own + at, inside), group->Levels.data()));
    }
    for (const Group* end = group + blended; group != end; ++group) {
        const int32_t at = group->At - from;
        storeGroup<masked>(
            out + at, inside,
            liftedGroup(loadGroup<masked>(under + at, inside), loadGroup<masked>(own + at, inside),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(group->Levels.data())),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(group->Levels.data() + groupPx)),
                        blends));
    }
}
#pragma GCC diagnostic pop
#endif

} // namespace

void TDragFrame::AddGroups(TRowExtent& extent, const uint32_t* row, const uint8_t* levels,
                           const uint8_t* cover)
{
    const int32_t w = Width;
    const auto blended = [&](int32_t x) { return opaque(row[x]) && cover[x] != noOutline; };
    const auto shaded = [&](int32_t x) { return !opaque(row[x]) && shades(levels[x]); };
    int32_t from = extent.First;
    int32_t to = extent.Last;
    for (int32_t x = 0; x < w; ++x)
        if (blended(x) || shaded(x)) {
            from = std::min(from, x);
            to = std::max(to, x + 1);
        }
    if (from >= to)
        return;
    extent.GroupFrom = from;
    extent.GroupTo = to;
    extent.FirstGroup = uint32_t(Groups.size());
    const int32_t n = to - from;
    std::vector<TGroup> blends;
    // Each group starts at a pixel no group before it holds, as far right
    // as the row lets it.
    for (int32_t next = from; next < to;) {
        if (!blended(next) && !shaded(next)) {
            ++next;
            continue;
        }
        const int32_t at = n < groupPx ? from : std::min(next, to - groupPx);
        const int32_t end = std::min(at + groupPx, to);
        next = end;
        bool anyShaded = false;
        bool anyBlended = false;
        for (int32_t k = at; k < end; ++k) {
            anyShaded = anyShaded || shaded(k);
            anyBlended = anyBlended || blended(k);
        }
        TGroup group{at, {}};
        if (anyBlended) {
            std::fill_n(group.Levels.begin(), groupPx, neutralShadeLevel);
            std::fill_n(group.Levels.begin() + groupPx, groupPx, keepCoverage);
            for (int32_t k = at; k < end; ++k) {
                group.Levels[size_t(k - at)] = levels[k];
                group.Levels[size_t(groupPx + k - at)] = cover[k] == noOutline ? keepCoverage : cover[k];
            }
            blends.push_back(group);
        } else if (anyShaded) {
            // Each colour byte moved by 2 x (level - neutral): up or down.
            for (int32_t k = at; k < end; ++k) {
                const int32_t step = 2 * ((levels[k] & 63) - neutralShadeLevel);
                group.Levels[size_t(k - at)] = uint8_t(std::max(step, 0));
                group.Levels[size_t(groupPx + k - at)] = uint8_t(std::max(-step, 0));
            }
            Groups.push_back(group);
        }
    }
    extent.ShadedCount = uint16_t(Groups.size() - extent.FirstGroup);
    extent.BlendedCount = uint16_t(blends.size());
    Groups.insert(Groups.end(), blends.begin(), blends.end());
}

void TDragFrame::Clear()
{
    Built = false;
    Width = 0;
    Height = 0;
    Rows.clear();
    Spans.clear();
    ShadeLevels.clear();
    CoverLevels.clear();
    Groups.clear();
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

    Width = w;
    Height = h;
    const bool groups = drawsGroups();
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
        if (groups)
            AddGroups(extent, row, levels, cover);
    }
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
#if defined(TESSELLORA_GROUPED_ROWS)
    // The groups are laid out for rows of the image's whole width.
    static const bool grouped = drawsGroups();
    if (grouped && left == 0 && right == Width) {
        DrawGroupedRows(
            reinterpret_cast<uint32_t*>(target.Data()), reinterpret_cast<const uint32_t*>(back.Data()),
            reinterpret_cast<const uint32_t*>(image.Data()), size_t(target.Width), x, y, visible.Top - y,
            visible.Bottom - y, extra, coder.Blend ? uint32_t(~coder.SkipSides) & 15u : 0u);
        return;
    }
#endif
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

#if defined(TESSELLORA_GROUPED_ROWS)
// O(rectangle pixels): a group with no shaded or blended pixel is the image
// over what lies under it.
TESSELLORA_AVX512 void TDragFrame::DrawGroupedRows(uint32_t* outRows, const uint32_t* underRows,
                                                   const uint32_t* ownRows, size_t stride, int32_t x,
                                                   int32_t y, int32_t top, int32_t bottom, const TRect& extra,
                                                   uint32_t blendSides) const
{
    const auto side = [&](uint32_t s) { return int8_t((blendSides >> s) & 1u ? -1 : 0); };
    const __m128i blends =
        _mm_setr_epi8(side(0), side(1), side(2), side(3), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (int32_t row = top; row < bottom; ++row) {
        const int32_t boardY = y + row;
        uint32_t* out = outRows + size_t(boardY) * stride;
        const uint32_t* under = underRows + size_t(boardY) * stride;
        const uint32_t* own = ownRows + size_t(row) * size_t(Width);
        int32_t first = x;
        int32_t last = x + Width;
        if (boardY >= extra.Top && boardY < extra.Bottom) {
            first = std::min(first, extra.Left);
            last = std::max(last, extra.Right);
        }
        const TRowExtent& extent = Rows[size_t(row)];
        const int32_t from = x + extent.GroupFrom;
        const int32_t to = x + extent.GroupTo;
        const int32_t n = to - from;
        // The row from the back buffer with the image's pixels over it.
        SelectWithinAvx512(out + first, under + first, last - first, own + extent.GroupFrom, from - first,
                           to - first);
        if (n <= 0)
            continue;
        uint32_t* o = out + from;
        const uint32_t* u = under + from;
        const uint32_t* s = own + extent.GroupFrom;
        // The groups with shaded or blended pixels over what the image gave.
        const TGroup* group = Groups.data() + extent.FirstGroup;
        if (n < groupPx)
            drawGroups<true>(o, u, s, group, extent.ShadedCount, extent.BlendedCount, extent.GroupFrom,
                             __mmask16((1u << n) - 1u), blends);
        else
            drawGroups<false>(o, u, s, group, extent.ShadedCount, extent.BlendedCount, extent.GroupFrom,
                              0xFFFF, blends);
    }
}
#else
void TDragFrame::DrawGroupedRows(uint32_t*, const uint32_t*, const uint32_t*, size_t, int32_t, int32_t,
                                 int32_t, int32_t, const TRect&, uint32_t) const
{
}
#endif

size_t TDragFrame::MemoryBytes() const
{
    return Rows.capacity() * sizeof(TRowExtent) + Spans.capacity() * sizeof(TLiftedSpan) +
           ShadeLevels.capacity() + CoverLevels.capacity() + Groups.capacity() * sizeof(TGroup);
}
