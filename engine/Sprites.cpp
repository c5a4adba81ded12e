#include "engine/Sprites.h"

#include "core/RowKernelsAvx512.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr size_t kWordBytes = 4;
constexpr int64_t kMaxRecordBytes = 0xFFFF; // a row record's length is a 16-bit field
constexpr int32_t kMaxRunPixels = 0xFFFF;   // a run's pixel count is a 16-bit field
constexpr int32_t kPixelBytes = 4;
constexpr int32_t kNeutralShade = neutralShadeLevel;
constexpr int32_t kFullCoverage = fullCoverageLevel;
constexpr int32_t kHalfCoverage = 8;
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t readWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeWord(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

// Row access of a 32-bit raster whose pixel data covers all its rows.
struct TPixelRows {
    uint8_t* base = nullptr;
    size_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;

    uint8_t* at(int64_t x, int64_t y) const { return base + size_t(y) * stride + size_t(x) * kPixelBytes; }
};

bool pixelRowsOf(TMyBitmap& bitmap, TPixelRows& rows)
{
    if (bitmap.PixelFormat != pf32bit || bitmap.Width <= 0 || bitmap.Height <= 0 || bitmap.Data() == nullptr)
        return false;
    const size_t stride = size_t(bitmap.Width) * kPixelBytes;
    if (bitmap.DataSize() < stride * size_t(bitmap.Height))
        return false;
    rows = {bitmap.Data(), stride, bitmap.Width, bitmap.Height};
    return true;
}

// Length of the row record at pos, or 0 when it is malformed or runs past the data.
inline size_t recordLength(std::span<const uint8_t> data, size_t pos)
{
    if (data.size() - pos < kWordBytes)
        return 0;
    const size_t length = readWord(data.data() + pos) & 0xFFFF;
    if (length < kWordBytes || length > data.size() - pos)
        return 0;
    return length;
}

// Hands each visible opaque part of the row record at pos, of length
// `length`, to put(offset from the visible left, values, count): the part
// within [skipX, skipX + w). One header read per run; transparent runs cost
// nothing else.
template <typename Put>
inline void recordRuns(std::span<const uint8_t> data, size_t pos, size_t length, int32_t skipX, int32_t w,
                       Put&& put)
{
    const int32_t end = skipX + w;
    const size_t recordEnd = pos + length;
    size_t p = pos + kWordBytes;
    int32_t col = 0;
    while (col < end && recordEnd - p >= kWordBytes) {
        const uint32_t header = readWord(data.data() + p);
        const int32_t n = int32_t(header & 0xFFFF);
        p += kWordBytes;
        if ((header >> 16) == srOpaque) {
            if (size_t(n) > recordEnd - p)
                break;
            const int32_t from = std::max(col, skipX);
            const int32_t to = std::min(col + n, end);
            if (from < to)
                put(from - skipX, data.data() + p + (from - col), to - from);
            p += size_t(n);
        }
        col += n;
    }
}

// Walks `rows` row records from pos and hands each visible opaque part to
// put(row, offset from the visible left, values, count); stops at a
// malformed record.
template <typename Put>
void walkRuns(std::span<const uint8_t> data, size_t pos, int32_t rows, int32_t skipX, int32_t w, Put&& put)
{
    for (int32_t r = 0; r < rows; ++r) {
        const size_t length = recordLength(data, pos);
        if (length == 0)
            return;
        recordRuns(data, pos, length, skipX, w,
                   [&](int32_t offset, const uint8_t* values, int32_t n) { put(r, offset, values, n); });
        pos += length;
    }
}

// The position of the record `rows` records after pos, or nullopt past a malformed one.
std::optional<size_t> skipRecords(std::span<const uint8_t> data, size_t pos, int64_t rows)
{
    for (int64_t r = 0; r < rows; ++r) {
        const size_t length = recordLength(data, pos);
        if (length == 0)
            return std::nullopt;
        pos += length;
    }
    return pos;
}

// clamp(i - kShadeBias, 0, 255): a colour byte plus a shading step plus the bias indexes it.
constexpr int32_t kShadeBias = 64;
constexpr auto kSaturate = [] {
    std::array<uint8_t, 256 + 2 * kShadeBias> table{};
    for (int32_t i = 0; i < int32_t(table.size()); ++i)
        table[size_t(i)] = uint8_t(std::clamp(i - kShadeBias, 0, 255));
    return table;
}();

// Each colour byte moved by 2 x (level - 32), clamped to a byte; alpha kept.
void shadePixel(uint8_t* p, uint8_t value)
{
    const int32_t biased = ((value & 63) - kNeutralShade) * 2 + kShadeBias;
    p[0] = kSaturate[size_t(p[0] + biased)];
    p[1] = kSaturate[size_t(p[1] + biased)];
    p[2] = kSaturate[size_t(p[2] + biased)];
}

#if defined(__SSE2__)
// The step of each pixel in its own 32-bit lane, in the three colour bytes:
// up holds the brightening, down the darkening (one of them is zero), so that
// a saturating add and subtract clamp exactly as shadePixel does.
inline void shadeSteps(__m128i values, __m128i& up, __m128i& down)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i step = _mm_slli_epi32(
        _mm_sub_epi32(_mm_and_si128(values, _mm_set1_epi32(63)), _mm_set1_epi32(kNeutralShade)), 1);
    // Steps lie within -64..62: the 16-bit maximum of each half gives the 32-bit one.
    up = _mm_max_epi16(step, zero);
    down = _mm_max_epi16(_mm_sub_epi32(zero, step), zero);
    up = _mm_or_si128(up, _mm_or_si128(_mm_slli_epi32(up, 8), _mm_slli_epi32(up, 16)));
    down = _mm_or_si128(down, _mm_or_si128(_mm_slli_epi32(down, 8), _mm_slli_epi32(down, 16)));
}

inline __m128i shadeVector(__m128i pixels, __m128i values)
{
    __m128i up;
    __m128i down;
    shadeSteps(values, up, down);
    return _mm_subs_epu8(_mm_adds_epu8(pixels, up), down);
}
#endif

// shadePixel over a run of n pixels of from, stored at p (which may be from).
[[gnu::always_inline]] inline void shadeRun(uint8_t* p, const uint8_t* from, const uint8_t* values, int32_t n)
{
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 4 <= n; k += 4) {
        uint32_t four = 0;
        std::memcpy(&four, values + k, 4);
        const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(four)), zero), zero);
        const size_t at = size_t(k) * kPixelBytes;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at),
                         shadeVector(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)), v));
    }
    for (; k < n; ++k) {
        const size_t at = size_t(k) * kPixelBytes;
        int32_t pixel = 0;
        std::memcpy(&pixel, from + at, kPixelBytes);
        pixel = _mm_cvtsi128_si32(shadeVector(_mm_cvtsi32_si128(pixel), _mm_cvtsi32_si128(values[k])));
        std::memcpy(p + at, &pixel, kPixelBytes);
    }
#endif
    for (; k < n; ++k) {
        const size_t at = size_t(k) * kPixelBytes;
        std::memmove(p + at, from + at, kPixelBytes);
        shadePixel(p + at, values[k]);
    }
}

// shadePixel over a run of n pixels in place.
[[gnu::always_inline]] inline void shadeRun(uint8_t* p, const uint8_t* values, int32_t n)
{
    shadeRun(p, p, values, n);
}

// Each colour byte q + trunc((p - q) x c / 16); alpha kept. A coverage above
// full (16 sixteenths) counts as full and keeps the pixel.
void blendPixel(uint8_t* p, const uint8_t* q, int32_t c)
{
    if (c >= kFullCoverage)
        return;
    for (int b = 0; b < 3; ++b)
        p[b] = uint8_t(q[b] + (p[b] - q[b]) * c / kFullCoverage);
}

// What mode 2 does with a coverage value, as the weights of p against q of
// blue, green, red and alpha in sixteenths (16 keeps p, 0 takes q), each in
// its own 16-bit field: blending sides mix the colour by the coverage and
// keep p's alpha; other sides take q whole below half coverage.
constexpr uint64_t coverageWeights(uint32_t blendSides, uint8_t value)
{
    const int32_t c = value & 63;
    uint64_t colour = kFullCoverage;
    uint64_t alpha = kFullCoverage;
    if ((blendSides >> (value >> 6)) & 1u) {
        colour = uint64_t(std::min(c, kFullCoverage));
    } else if (c < kHalfCoverage) {
        colour = 0;
        alpha = 0;
    }
    return colour | colour << 16 | colour << 32 | alpha << 48;
}

using TCoverageTable = std::array<uint64_t, 256>;

// One table for each set of blending sides.
constexpr auto kCoverageTables = [] {
    std::array<TCoverageTable, 16> tables{};
    for (uint32_t sides = 0; sides < 16; ++sides)
        for (uint32_t v = 0; v < 256; ++v)
            tables[sides][v] = coverageWeights(sides, uint8_t(v));
    return tables;
}();

// Mode 2 on one pixel (p, q, weights) as 16-bit fields, and back to bytes.
#if defined(__SSE2__)
inline __m128i coverageVector(__m128i p16, __m128i q16, __m128i weights)
{
    const __m128i t = _mm_mullo_epi16(_mm_sub_epi16(p16, q16), weights);
    // Division by 16 truncated towards zero, as the integer division is.
    const __m128i bias = _mm_and_si128(_mm_srai_epi16(t, 15), _mm_set1_epi16(kFullCoverage - 1));
    return _mm_add_epi16(q16, _mm_srai_epi16(_mm_add_epi16(t, bias), 4));
}
#endif

// Mode 2 (no outline collection) over a run of n pixels.
[[gnu::always_inline]] inline void coverageRun(uint8_t* p, const uint8_t* q, const uint8_t* values, int32_t n,
                                               const TCoverageTable& weights)
{
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 2 <= n; k += 2) {
        auto* at = reinterpret_cast<__m128i*>(p + size_t(k) * kPixelBytes);
        const __m128i p16 = _mm_unpacklo_epi8(_mm_loadl_epi64(at), zero);
        const __m128i q16 = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + size_t(k) * kPixelBytes)), zero);
        const __m128i w = _mm_set_epi64x(int64_t(weights[values[k + 1]]), int64_t(weights[values[k]]));
        _mm_storel_epi64(at, _mm_packus_epi16(coverageVector(p16, q16, w), zero));
    }
    if (k < n) {
        uint8_t* at = p + size_t(k) * kPixelBytes;
        int32_t pixel = 0;
        int32_t under = 0;
        std::memcpy(&pixel, at, kPixelBytes);
        std::memcpy(&under, q + size_t(k) * kPixelBytes, kPixelBytes);
        const __m128i p16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero);
        const __m128i q16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(under), zero);
        const __m128i w = _mm_set_epi64x(0, int64_t(weights[values[k]]));
        pixel = _mm_cvtsi128_si32(_mm_packus_epi16(coverageVector(p16, q16, w), zero));
        std::memcpy(at, &pixel, kPixelBytes);
        ++k;
    }
#endif
    for (; k < n; ++k) {
        const uint64_t w = weights[values[k]];
        uint8_t* at = p + size_t(k) * kPixelBytes;
        const uint8_t* under = q + size_t(k) * kPixelBytes;
        for (int b = 0; b < kPixelBytes; ++b) {
            const auto weight = int32_t((w >> (16 * b)) & 0xFFFF);
            at[b] = uint8_t(under[b] + (at[b] - under[b]) * weight / kFullCoverage);
        }
    }
}

// Copies n pixels: runs are mostly a few pixels long, where a plain loop
// beats a library call.
[[gnu::always_inline]] inline void copyPixels(uint8_t* to, const uint8_t* from, int32_t n)
{
    constexpr int32_t shortRun = 8;
    if (n > shortRun) {
        std::memcpy(to, from, size_t(n) * kPixelBytes);
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, from + size_t(k) * kPixelBytes, kPixelBytes);
        std::memcpy(to + size_t(k) * kPixelBytes, &pixel, kPixelBytes);
    }
}

// The visible part of a draw after clipping: target origin (x, y), sprite
// offset (skipX, skipY), size w x h.
struct TVisible {
    int64_t x = 0;
    int64_t y = 0;
    int64_t skipX = 0;
    int64_t skipY = 0;
    int64_t w = 0;
    int64_t h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
};

// Clips one axis: pos and size of the sprite against [low, high); skip is
// how many sprite pixels fall before low.
void clipAxis(int64_t& pos, int64_t& size, int64_t& skip, int32_t low, int32_t high)
{
    if (pos < low) {
        skip = low - pos;
        pos = low;
        size -= skip;
    }
    if (pos + size > high)
        size = high - pos;
}

TVisible clipSprite(int32_t x, int32_t y, int32_t w, int32_t h, const TRect& clip)
{
    TVisible v{x, y, 0, 0, w, h};
    clipAxis(v.x, v.w, v.skipX, clip.Left, clip.Right);
    clipAxis(v.y, v.h, v.skipY, clip.Top, clip.Bottom);
    return v;
}

} // namespace

// O(w x h).
void FillShortGaps(std::span<uint8_t> map, int32_t w, int32_t h, int32_t stride, uint8_t key, uint8_t fill,
                   int32_t maxGap)
{
    if (w <= 0 || h <= 0 || stride < w || size_t(h - 1) * size_t(stride) + size_t(w) > map.size())
        return;
    for (int32_t row = 0; row < h; ++row) {
        uint8_t* const line = map.data() + size_t(row) * size_t(stride);
        int32_t last = -1; // the last value other than the key seen so far
        for (int32_t i = 0; i < w; ++i) {
            if (line[i] == key)
                continue;
            if (last >= 0 && i - last - 1 <= maxGap)
                std::fill(line + last + 1, line + i, fill);
            last = i;
        }
    }
}

TSprite::TSprite(uint8_t key) : Key(key) {}

void TSprite::SetBlend(bool on)
{
    Blend = on;
}

void TSprite::SetOutline(bool on, std::span<const uint8_t> mask, std::span<uint8_t> target, int32_t stride)
{
    Outline = on;
    OutlineMask = mask;
    OutlineTarget = target;
    OutlineStride = stride;
}

void TSprite::ClearOutline()
{
    Outline = false;
}

// O(w x h). The rows are coded into a scratch buffer of this thread that is
// large enough for any row, then handed over at their exact length: one
// allocation of the final size for every sprite, and no copying of runs
// through the vector's growth. `size` is not needed for that.
int32_t TSprite::Compress(int32_t /*size*/, int32_t w, int32_t h, int32_t stride,
                          std::span<const uint8_t> source, TSpriteData& buffer) const
{
    buffer.clear();
    if (w <= 0 || h <= 0 || w > kMaxRunPixels || stride < w)
        return 0;
    if (size_t(h - 1) * size_t(stride) + size_t(w) > source.size())
        return 0;
    // A row record holds its header, at most one run header a pixel and one value a pixel.
    const size_t rowBound = kWordBytes + size_t(w) * (kWordBytes + 1);
    thread_local std::vector<uint8_t> scratch;
    size_t used = 0;
    for (int32_t row = 0; row < h; ++row) {
        if (scratch.size() - used < rowBound)
            scratch.resize(std::max(scratch.size() * 2, used + rowBound));
        const uint8_t* src = source.data() + size_t(row) * size_t(stride);
        uint8_t* const record = scratch.data() + used;
        uint8_t* out = record + kWordBytes;
        int32_t i = 0;
        while (i < w) {
            const bool opaque = src[i] != Key;
            int32_t j = i + 1;
            if (opaque) {
                while (j < w && src[j] != Key)
                    ++j;
            } else {
                while (j < w && src[j] == Key)
                    ++j;
            }
            writeWord(out, uint32_t(j - i) | uint32_t(opaque ? srOpaque : srTransparent) << 16);
            out += kWordBytes;
            if (opaque) {
                std::memcpy(out, src + i, size_t(j - i));
                out += j - i;
            }
            i = j;
        }
        const auto length = size_t(out - record);
        if (int64_t(length) > kMaxRecordBytes)
            return 0;
        writeWord(record, uint32_t(length));
        used += length;
    }
    buffer.assign(scratch.data(), scratch.data() + used);
    return int32_t(used);
}

// O(visible pixels + runs).
void TSprite::Draw(int32_t mode, std::span<const uint8_t> data, TMyBitmap& target, int32_t x, int32_t y,
                   int32_t w, int32_t h, const TRect* clip, TMyBitmap* second) const
{
    if (data.empty() || target.Height <= 1 || mode < smPalette || mode > smSave)
        return;
    TPixelRows out;
    if (!pixelRowsOf(target, out))
        return;
    TRect bounds = clip ? *clip : target.GetClientRect();
    bounds.Left = std::max(bounds.Left, 0);
    bounds.Top = std::max(bounds.Top, 0);
    bounds.Right = std::min(bounds.Right, target.Width);
    bounds.Bottom = std::min(bounds.Bottom, target.Height);
    TVisible v = clipSprite(x, y, w, h, bounds);
    if (v.empty())
        return;

    // The second raster is in sprite coordinates: draw only where it exists.
    TPixelRows back;
    if (mode == smCoverage || mode == smSave) {
        if (second == nullptr || !pixelRowsOf(*second, back))
            return;
        v.w = std::min(v.w, back.width - v.skipX);
        v.h = std::min(v.h, back.height - v.skipY);
    }
    const bool collect = mode == smCoverage && Outline;
    const int64_t outlineStride = OutlineStride;
    if (collect) {
        if (outlineStride <= 0)
            return;
        // The mask is read one pixel around each target pixel, one row and column in.
        const int64_t maskRows = int64_t(OutlineMask.size()) / outlineStride;
        const int64_t outlineRows = int64_t(OutlineTarget.size()) / outlineStride;
        v.w = std::min(v.w, outlineStride - 2 - v.x);
        v.h = std::min({v.h, maskRows - 2 - v.y, outlineRows - v.y});
    }
    if (v.empty())
        return;

    const std::optional<size_t> first = skipRecords(data, 0, v.skipY);
    if (!first)
        return;
    const size_t pos = *first;

    const auto targetAt = [&](int32_t r, int32_t offset) { return out.at(v.x + offset, v.y + r); };
    const auto secondAt = [&](int32_t r, int32_t offset) { return back.at(v.skipX + offset, v.skipY + r); };
    const int32_t skipX = int32_t(v.skipX);
    const int32_t visibleW = int32_t(v.w);
    const int32_t visibleH = int32_t(v.h);

    switch (mode) {
    case smPalette: {
        // The palette as opaque pixel values, so that each pixel is one store.
        std::array<uint32_t, 256> pixels;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const TPaletteEntry& entry = Palette.palPalEntry[i];
            pixels[i] = kOpaque | uint32_t(entry.peRed) << 16 | uint32_t(entry.peGreen) << 8 | entry.peBlue;
        }
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     uint8_t* p = targetAt(r, offset);
                     for (int32_t k = 0; k < n; ++k, p += kPixelBytes)
                         std::memcpy(p, &pixels[values[k]], kPixelBytes);
                 });
        break;
    }
    case smShading:
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     shadeRun(targetAt(r, offset), values, n);
                 });
        break;
    case smCoverage: {
        // Sides whose edge pixels blend: none with blending off.
        const uint32_t blendSides = Blend ? uint32_t(~SkipSides) & 15u : 0u;
        const auto put = [blendSides](uint8_t* p, const uint8_t* q, uint8_t value) {
            const int32_t c = value & 63;
            if ((blendSides >> (value >> 6)) & 1u)
                blendPixel(p, q, c);
            else if (c < kHalfCoverage)
                std::memcpy(p, q, kPixelBytes);
        };
        if (!collect) {
            const TCoverageTable& weights = kCoverageTables[blendSides];
            walkRuns(data, pos, visibleH, skipX, visibleW,
                     [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                         coverageRun(targetAt(r, offset), secondAt(r, offset), values, n, weights);
                     });
            break;
        }
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     uint8_t* p = targetAt(r, offset);
                     const uint8_t* q = secondAt(r, offset);
                     const uint8_t* mask =
                         OutlineMask.data() + (v.y + r + 1) * outlineStride + v.x + 1 + offset;
                     uint8_t* outline = OutlineTarget.data() + (v.y + r) * outlineStride + v.x + offset;
                     for (int32_t k = 0; k < n; ++k, p += kPixelBytes, q += kPixelBytes) {
                         const uint8_t* m = mask + k;
                         if (m[-1] == 0 || m[1] == 0 || m[-outlineStride] == 0 || m[outlineStride] == 0)
                             outline[k] = uint8_t(values[k] & 63);
                         else
                             put(p, q, values[k]);
                     }
                 });
        break;
    }
    case smAlpha:
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     uint8_t* p = targetAt(r, offset);
                     for (int32_t k = 0; k < n; ++k, p += kPixelBytes)
                         p[3] = uint8_t((values[k] & 63) * kFullCoverage); // kept to 8 bits
                 });
        break;
    case smSave:
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t*, int32_t n) {
                     copyPixels(secondAt(r, offset), targetAt(r, offset), n);
                 });
        break;
    default:
        break;
    }
}

namespace {

// A coded map walked one record a row, in step with the rows drawn; it stops
// for good at a malformed record, as walkRuns does.
struct TRecordCursor {
    std::span<const uint8_t> Data;
    size_t Pos = 0;
    bool Stopped = false;

    TRecordCursor(std::span<const uint8_t> data, int64_t skipRows) : Data(data)
    {
        const std::optional<size_t> first = data.empty() ? std::nullopt : skipRecords(data, 0, skipRows);
        Stopped = !first;
        Pos = first.value_or(0);
    }

    // The current record's length, 0 when stopped; the cursor moves past it.
    size_t Next(size_t& pos)
    {
        if (Stopped)
            return 0;
        const size_t length = recordLength(Data, Pos);
        if (length == 0) {
            Stopped = true;
            return 0;
        }
        pos = Pos;
        Pos += length;
        return length;
    }
};

} // namespace

namespace {

// The lanes of a window whose columns left + k lie in [from, to), as bits.
uint32_t lanesWithin(int32_t left, int32_t from, int32_t to)
{
    const int32_t low = std::max(from - left, 0);
    const int32_t high = std::min(to - left, edgeWindowLanes);
    if (low >= high)
        return 0;
    return ((1u << high) - 1u) & ~((1u << low) - 1u);
}

// What one window of a piece row draws: the lanes of the part drawn, those
// holding a pixel of the picture, those the coverage reaches, and the
// window's levels (coverage, then shading).
struct TEdgeWindow {
    uint32_t Lanes = 0;
    uint32_t OwnLanes = 0;
    uint32_t CoverLanes = 0;
    const uint8_t* Levels = nullptr;
    uint32_t BlendSides = 0;
};

// Each lane drawn gets what the masked copy, the shading and the edge blend
// give it in turn: the picture's pixel where it has one, else what lay under
// it; shaded; then blended with what lay under it by its coverage. Lanes
// not drawn are neither read nor written, of the target or of own.
using TEdgeWindowDraw = void (*)(uint32_t* target, const uint32_t* own, const TEdgeWindow& window);

// O(lanes).
void edgeWindowPlain(uint32_t* target, const uint32_t* own, const TEdgeWindow& window)
{
    for (int32_t k = 0; k < edgeWindowLanes; ++k) {
        if (((window.Lanes >> k) & 1u) == 0)
            continue;
        const uint32_t under = target[k];
        const uint32_t picture = ((window.OwnLanes >> k) & 1u) != 0 ? own[k] : 0u;
        uint32_t pixel = (picture & kOpaque) != 0 ? picture : under;
        auto* p = reinterpret_cast<uint8_t*>(&pixel);
        shadePixel(p, window.Levels[edgeWindowLanes + k]);
        const uint8_t cover = ((window.CoverLanes >> k) & 1u) != 0 ? window.Levels[k] : fullCoverageLevel;
        const uint64_t w = coverageWeights(window.BlendSides, cover);
        const auto* q = reinterpret_cast<const uint8_t*>(&under);
        for (int b = 0; b < kPixelBytes; ++b) {
            const auto weight = int32_t((w >> (16 * b)) & 0xFFFF);
            p[b] = uint8_t(q[b] + (p[b] - q[b]) * weight / kFullCoverage);
        }
        target[k] = pixel;
    }
}

#if defined(__SSE2__)
// edgeWindowPlain, four lanes at once where all four are drawn.
void edgeWindowSse2(uint32_t* target, const uint32_t* own, const TEdgeWindow& window)
{
    constexpr uint32_t four = 15u;
    const TCoverageTable& weights = kCoverageTables[window.BlendSides & 15u];
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int32_t(kOpaque));
    for (int32_t k = 0; k < edgeWindowLanes; k += 4) {
        const uint32_t lanes = (window.Lanes >> k) & four;
        if (lanes == 0)
            continue;
        if (lanes != four) {
            TEdgeWindow part = window;
            part.Lanes = window.Lanes & (four << k);
            edgeWindowPlain(target, own, part);
            continue;
        }
        uint32_t picture[4] = {};
        for (int32_t i = 0; i < 4; ++i)
            if (((window.OwnLanes >> (k + i)) & 1u) != 0)
                picture[i] = own[k + i];
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + k));
        const __m128i mine = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture));
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(mine, alpha), zero);
        const uint8_t* shade = window.Levels + edgeWindowLanes + k;
        const __m128i pixel =
            shadeVector(_mm_or_si128(_mm_and_si128(clear, under), _mm_andnot_si128(clear, mine)),
                        _mm_set_epi32(shade[3], shade[2], shade[1], shade[0]));
        const auto weightOf = [&](int32_t i) {
            const bool covered = ((window.CoverLanes >> (k + i)) & 1u) != 0;
            return int64_t(weights[covered ? window.Levels[k + i] : fullCoverageLevel]);
        };
        const __m128i low = coverageVector(_mm_unpacklo_epi8(pixel, zero), _mm_unpacklo_epi8(under, zero),
                                           _mm_set_epi64x(weightOf(1), weightOf(0)));
        const __m128i high = coverageVector(_mm_unpackhi_epi8(pixel, zero), _mm_unpackhi_epi8(under, zero),
                                            _mm_set_epi64x(weightOf(3), weightOf(2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + k), _mm_packus_epi16(low, high));
    }
}
#endif

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
// GCC 12's own conversion intrinsics trip its uninitialised-value warnings here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Each colour byte of the 16 pixels moved by 2 x (level - neutral) of its
// lane's shading level (levels as 32-bit lanes), clamped to a byte; alpha kept.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512bw,avx512vl"))) inline __m512i
shadedLanes(__m512i pixels, __m512i levels)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i colourBytes = _mm512_set1_epi32(0x010101);
    const __m512i step = _mm512_slli_epi32(
        _mm512_sub_epi32(_mm512_and_si512(levels, _mm512_set1_epi32(63)), _mm512_set1_epi32(kNeutralShade)),
        1);
    const __m512i up = _mm512_mullo_epi32(_mm512_max_epi32(step, zero), colourBytes);
    const __m512i down =
        _mm512_mullo_epi32(_mm512_max_epi32(_mm512_sub_epi32(zero, step), zero), colourBytes);
    return _mm512_subs_epu8(_mm512_adds_epu8(pixels, up), down);
}

// The bytes of the first and of the last eight pixels as 16-bit fields.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512bw,avx512vl"))) inline __m512i
lowFields(__m512i v)
{
    return _mm512_cvtepu8_epi16(_mm512_castsi512_si256(v));
}

[[gnu::always_inline]] __attribute__((target("avx512f,avx512bw,avx512vl"))) inline __m512i
highFields(__m512i v)
{
    return _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1));
}

// edgeWindowPlain, sixteen lanes at once.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void
edgeWindowAvx512(uint32_t* target, const uint32_t* own, const TEdgeWindow& window)
{
    const auto lanes = __mmask16(window.Lanes);
    const __m512i under = _mm512_maskz_loadu_epi32(lanes, target);
    const __m512i picture = _mm512_maskz_loadu_epi32(__mmask16(window.Lanes & window.OwnLanes), own);
    __m512i pixel = _mm512_mask_mov_epi32(
        under, _mm512_test_epi32_mask(picture, _mm512_set1_epi32(int32_t(kOpaque))), picture);
    pixel = shadedLanes(pixel, _mm512_cvtepu8_epi32(_mm_loadu_si128(
                                   reinterpret_cast<const __m128i*>(window.Levels + edgeWindowLanes))));
    const __m512i colourBytes = _mm512_set1_epi32(0x010101);
    // The blend's weights: a blending side mixes the colour by the coverage
    // and keeps the alpha; another side takes what lay under it below half.
    const __m512i full = _mm512_set1_epi32(kFullCoverage);
    const __m512i cover = _mm512_mask_mov_epi32(
        full, __mmask16(window.CoverLanes),
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(window.Levels))));
    const __m512i level = _mm512_and_si512(cover, _mm512_set1_epi32(63));
    const __mmask16 blending = _mm512_test_epi32_mask(
        _mm512_srlv_epi32(_mm512_set1_epi32(int32_t(window.BlendSides)), _mm512_srli_epi32(cover, 6)),
        _mm512_set1_epi32(1));
    const __mmask16 low = _mm512_cmplt_epi32_mask(level, _mm512_set1_epi32(kHalfCoverage));
    const __m512i kept = _mm512_maskz_mov_epi32(__mmask16(~low), full);
    const __m512i colour = _mm512_mask_mov_epi32(kept, blending, _mm512_min_epi32(level, full));
    const __m512i alpha = _mm512_mask_mov_epi32(kept, blending, full);
    const __m512i weights =
        _mm512_or_si512(_mm512_mullo_epi32(colour, colourBytes), _mm512_slli_epi32(alpha, 24));
    const __m256i low8 =
        _mm512_cvtepi16_epi8(MixSixteenthsAvx512(lowFields(pixel), lowFields(under), lowFields(weights)));
    const __m256i high8 =
        _mm512_cvtepi16_epi8(MixSixteenthsAvx512(highFields(pixel), highFields(under), highFields(weights)));
    _mm512_mask_storeu_epi32(target, lanes, _mm512_inserti64x4(_mm512_castsi256_si512(low8), high8, 1));
}
#pragma GCC diagnostic pop
#endif

TEdgeWindowDraw edgeWindowDrawForProcessor()
{
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
    if (ProcessorHasAvx512())
        return edgeWindowAvx512;
#endif
#if defined(__SSE2__)
    return edgeWindowSse2;
#else
    return edgeWindowPlain;
#endif
}

} // namespace

namespace {

// A visible opaque run of a coverage record, kept for the blend of its row.
struct TCoverRun {
    int32_t Offset = 0;
    int32_t Count = 0;
    const uint8_t* Values = nullptr;
};

// What DrawPieceImage draws on each visible row, set up once for the piece.
struct TPieceRowDraw {
    TPixelRows Out;
    TVisible V;
    // The coverage steps reach only as far as the under raster does.
    int64_t CoverW = 0;
    int64_t CoverH = 0;
    const TCoverageTable* Weights = nullptr;
    TMaskedRowCopy CopyMasked = nullptr;
    std::span<const TRowSpan> Rows;
    int32_t RowsTop = 0;
    uint32_t* Saved = nullptr;
    static constexpr int32_t keptRunsPerRow = 32;
    std::array<TCoverRun, keptRunsPerRow> runs;

    // False where the steps would not all draw a whole row.
    bool Start(const TSprite& sprite, TMyBitmap& target, int32_t x, int32_t y, int32_t w, int32_t h,
               const TRect& clip, const TPieceImage& image)
    {
        if (target.Height <= 1 || sprite.Outline || !pixelRowsOf(target, Out))
            return false;
        TRect bounds = clip;
        bounds.Left = std::max(bounds.Left, 0);
        bounds.Top = std::max(bounds.Top, 0);
        bounds.Right = std::min(bounds.Right, target.Width);
        bounds.Bottom = std::min(bounds.Bottom, target.Height);
        V = clipSprite(x, y, w, h, bounds);
        TPixelRows under;
        if (image.Under && pixelRowsOf(*image.Under, under)) {
            CoverW = std::min(V.w, int64_t(under.width) - V.skipX);
            CoverH = std::min(V.h, int64_t(under.height) - V.skipY);
        }
        Weights = &kCoverageTables[sprite.Blend ? uint32_t(~sprite.SkipSides) & 15u : 0u];
        CopyMasked = MaskedRowCopy();
        Rows = image.Rows;
        RowsTop = image.RowsTop;
        thread_local std::vector<uint32_t> saved;
        if (CoverW > 0 && saved.size() < size_t(CoverW))
            saved.resize(size_t(CoverW));
        Saved = saved.data();
        return true;
    }

    bool Covering() const { return CoverW > 0 && CoverH > 0; }

    // The part [from, to) of visible row r to draw, as offsets from the visible left.
    TRowSpan Part(int64_t r) const
    {
        const auto visibleW = int32_t(V.w);
        TRowSpan part{0, visibleW};
        const int64_t at = V.y + r - RowsTop;
        if (at >= 0 && at < int64_t(Rows.size())) {
            const TRowSpan& span = Rows[size_t(at)];
            part.Left = int32_t(std::clamp<int64_t>(span.Left - V.x, 0, visibleW));
            part.Right = int32_t(std::clamp<int64_t>(span.Right - V.x, 0, visibleW));
        }
        return part;
    }

    // Part `part` of visible row r from the picture row and the row's
    // records, each at pos with its length (0: none). The picture holds the
    // piece's columns `held`, from its first pixel on; the others are
    // transparent, which the masked transfer leaves as they are.
    void Row(int64_t r, const TRowSpan& part, const uint32_t* picture, TRowSpan held,
             std::span<const uint8_t> cover, size_t coverPos, size_t coverLength,
             std::span<const uint8_t> shade, size_t shadePos, size_t shadeLength)
    {
        uint8_t* row = Out.at(V.x + part.Left, V.y + r);
        const int32_t from = int32_t(V.skipX) + part.Left;
        const int32_t width = part.Right - part.Left;
        const int32_t coverWidth = int32_t(std::min<int64_t>(part.Right, CoverW)) - part.Left;
        // What lies under the coverage runs is kept, and the runs with it
        // for the blend after the picture and its shading; a row with more
        // runs than are kept is walked again for the rest.
        auto* keep = reinterpret_cast<uint8_t*>(Saved);
        int32_t kept = 0;
        bool allKept = true;
        if (coverLength != 0 && coverWidth > 0)
            recordRuns(cover, coverPos, coverLength, from, coverWidth,
                       [&](int32_t offset, const uint8_t* values, int32_t n) {
                           copyPixels(keep + size_t(offset) * kPixelBytes, row + size_t(offset) * kPixelBytes,
                                      n);
                           if (kept < keptRunsPerRow)
                               runs[size_t(kept++)] = {offset, n, values};
                           else
                               allKept = false;
                       });
        const int32_t copyFrom = std::max(from, held.Left);
        const int32_t copyTo = std::min(from + width, held.Right);
        if (copyFrom < copyTo)
            CopyMasked(reinterpret_cast<uint32_t*>(row) + (copyFrom - from), picture + (copyFrom - held.Left),
                       copyTo - copyFrom);
        if (shadeLength != 0)
            recordRuns(shade, shadePos, shadeLength, from, width,
                       [&](int32_t offset, const uint8_t* values, int32_t n) {
                           shadeRun(row + size_t(offset) * kPixelBytes, values, n);
                       });
        const TCoverageTable& weights = *Weights;
        const auto blend = [&](int32_t offset, const uint8_t* values, int32_t n) {
            coverageRun(row + size_t(offset) * kPixelBytes, keep + size_t(offset) * kPixelBytes, values, n,
                        weights);
        };
        if (allKept) {
            for (int32_t k = 0; k < kept; ++k)
                blend(runs[size_t(k)].Offset, runs[size_t(k)].Values, runs[size_t(k)].Count);
        } else {
            recordRuns(cover, coverPos, coverLength, from, coverWidth, blend);
        }
    }

    // Part `part` of visible row r from the block's row: the picture's
    // pixels masked over what lies under them, and each window that meets
    // the part drawn in one step (what lay under it read before anything
    // of the row is written there).
    void WindowRow(int64_t r, const TRowSpan& part, const TPieceDrawing& drawing,
                   const TPieceDrawing::TRow& row, TEdgeWindowDraw windowDraw, uint32_t blendSides)
    {
        // Columns of the piece from here on.
        const auto from = int32_t(V.skipX) + part.Left;
        const auto end = int32_t(V.skipX) + part.Right;
        const auto coverEnd = r < CoverH ? int32_t(std::clamp<int64_t>(V.skipX + CoverW, from, end)) : from;
        // The row's pixel of piece column c is out[c]; only [from, end) of it is touched.
        const auto outAddress = uintptr_t(Out.at(V.x, V.y + r)) - uintptr_t(V.skipX) * kPixelBytes;
        const auto out = [outAddress](int32_t c) {
            return reinterpret_cast<uint32_t*>(outAddress + uintptr_t(c) * kPixelBytes);
        };
        const uint32_t* pixels = drawing.Pixels(row);
        const auto ownAddress = uintptr_t(pixels) - uintptr_t(row.PixelLeft) * kPixelBytes;
        const int32_t copyFrom = std::max<int32_t>(from, row.PixelLeft);
        const int32_t copyTo = std::min<int32_t>(end, row.PixelRight);
        const auto copy = [&](int32_t a, int32_t b) {
            a = std::max(a, copyFrom);
            b = std::min(b, copyTo);
            if (a < b)
                CopyMasked(out(a), pixels + (a - row.PixelLeft), b - a);
        };
        const uint16_t* lefts = drawing.WindowLefts(row);
        size_t first = 0;
        while (first < row.Windows && lefts[first] + edgeWindowLanes <= from)
            ++first;
        size_t last = first;
        while (last < row.Windows && lefts[last] < end)
            ++last;
        // The windows first: what they read of the row has not been written
        // yet, so no load waits behind a store to the same place.
        for (size_t k = first; k < last; ++k) {
            const int32_t left = lefts[k];
            const TEdgeWindow window{
                lanesWithin(left, from, end), lanesWithin(left, row.PixelLeft, row.PixelRight),
                lanesWithin(left, from, coverEnd), drawing.WindowLevels(row, k), blendSides};
            windowDraw(out(left),
                       reinterpret_cast<const uint32_t*>(ownAddress + uintptr_t(left) * kPixelBytes), window);
        }
        // Then the picture's pixels between them.
        int32_t copied = from;
        for (size_t k = first; k < last; ++k) {
            copy(copied, lefts[k]);
            copied = lefts[k] + edgeWindowLanes;
        }
        copy(copied, end);
    }
};

} // namespace

// O(visible pixels + runs), reading each target row once from memory.
bool TSprite::DrawPieceImage(TMyBitmap& target, int32_t x, int32_t y, int32_t w, int32_t h, const TRect& clip,
                             const TPieceImage& image) const
{
    TPieceRowDraw draw;
    if (!image.Sheet || !draw.Start(*this, target, x, y, w, h, clip, image))
        return false;
    const TVisible& v = draw.V;
    if (v.empty())
        return true;
    // The picture's rows, which must hold the whole visible part.
    const TMyBitmap& sheet = *image.Sheet;
    const int64_t sheetLeft = int64_t(image.SheetX) + v.skipX;
    const int64_t sheetTop = int64_t(image.SheetY) + v.skipY;
    if (sheet.PixelFormat != pf32bit || !sheet.Data() || sheetLeft < 0 || sheetTop < 0 ||
        sheetLeft + v.w > sheet.Width || sheetTop + v.h > sheet.Height ||
        sheet.DataSize() < size_t(sheet.Width) * size_t(sheet.Height) * kPixelBytes)
        return false;
    const auto* sheetPixels = reinterpret_cast<const uint32_t*>(sheet.Data());
    const bool covering = draw.Covering() && !image.Cover.empty();
    TRecordCursor cover(covering ? image.Cover : std::span<const uint8_t>(), v.skipY);
    TRecordCursor shade(image.Shade, v.skipY);
    for (int64_t r = 0; r < v.h; ++r) {
        // The records of every row are walked, drawn or not.
        size_t coverPos = 0;
        const size_t coverLength = r < draw.CoverH ? cover.Next(coverPos) : 0;
        size_t shadePos = 0;
        const size_t shadeLength = shade.Next(shadePos);
        const TRowSpan part = draw.Part(r);
        if (part.empty())
            continue;
        draw.Row(r, part, sheetPixels + size_t(sheetTop + r) * size_t(sheet.Width) + size_t(sheetLeft),
                 {int32_t(v.skipX), int32_t(v.skipX + v.w)}, image.Cover, coverPos, coverLength, image.Shade,
                 shadePos, shadeLength);
    }
    return true;
}

// O(visible pixels + windows of the visible rows).
bool TSprite::DrawPieceImage(TMyBitmap& target, int32_t x, int32_t y, const TRect& clip,
                             const TPieceDrawing& drawing, const TPieceImage& image) const
{
    TPieceRowDraw draw;
    if (!draw.Start(*this, target, x, y, drawing.Width(), drawing.Height(), clip, image))
        return false;
    const TVisible& v = draw.V;
    if (v.empty())
        return true;
    static const TEdgeWindowDraw windowDraw = edgeWindowDrawForProcessor();
    const uint32_t blendSides = Blend ? uint32_t(~SkipSides) & 15u : 0u;
    for (int64_t r = 0; r < v.h; ++r) {
        const TRowSpan part = draw.Part(r);
        if (part.empty())
            continue;
        draw.WindowRow(r, part, drawing, drawing.Row(int32_t(v.skipY + r)), windowDraw, blendSides);
    }
    return true;
}

namespace {

constexpr std::align_val_t kDrawingAlignment{64};
constexpr size_t kCacheLineBytes = 64;

void prefetchBytes(const void* from, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(from);
    for (size_t k = 0; k < bytes; k += kCacheLineBytes)
        __builtin_prefetch(p + k);
    if (bytes != 0)
        __builtin_prefetch(p + bytes - 1);
}

} // namespace

void TPieceDrawing::TFree::operator()(TPieceDrawing* drawing) const
{
    drawing->~TPieceDrawing();
    ::operator delete(drawing, kDrawingAlignment);
}

void TPieceDrawing::PrefetchTable() const
{
    // Enough for the tables of pieces up to a few dozen rows.
    constexpr size_t tableLines = 4;
    prefetchBytes(this, tableLines * kCacheLineBytes);
}

void TPieceDrawing::PrefetchTableRows(int32_t top, int32_t rows) const
{
    if (top < 0 || rows <= 0)
        return;
    // Not checked against the height, which would wait for the block's
    // first line; asking for an address past it is harmless.
    const uintptr_t from = reinterpret_cast<uintptr_t>(words()) + uintptr_t(top) * sizeof(TRow);
    prefetchBytes(reinterpret_cast<const void*>(from), size_t(rows) * sizeof(TRow));
}

void TPieceDrawing::PrefetchRows(int32_t top, int32_t rows) const
{
    top = std::max(top, 0);
    const int32_t end = std::min(top + rows, H);
    if (top >= end)
        return;
    const uint32_t from = Row(top).Offset;
    const size_t to = end < H ? Row(end).Offset : Words;
    prefetchBytes(words() + from, (to - from) * sizeof(uint32_t));
}

// O(w x h).
TPieceDrawing::TPointer TPieceDrawing::Make(const TMyBitmap& picture, std::span<const uint8_t> cover,
                                            std::span<const uint8_t> shade, std::span<const TRowSpan> solid)
{
    const int32_t w = picture.Width;
    const int32_t h = picture.Height;
    if (picture.PixelFormat != pf32bit || w <= 0 || h <= 0 || w > kMaxRunPixels || !picture.Data() ||
        picture.DataSize() < size_t(w) * size_t(h) * kPixelBytes || solid.size() != size_t(h))
        return nullptr;
    // Each coded map's records, one a row, up to its first malformed one:
    // (position, length), length 0 for none.
    using TRecord = std::pair<size_t, size_t>;
    thread_local std::vector<TRecord> coverRecords;
    thread_local std::vector<TRecord> shadeRecords;
    const auto records = [h](std::span<const uint8_t> data, std::vector<TRecord>& found) {
        found.assign(size_t(h), TRecord{0, 0});
        size_t pos = 0;
        for (int32_t y = 0; y < h && !data.empty(); ++y) {
            const size_t length = recordLength(data, pos);
            if (length == 0)
                break;
            found[size_t(y)] = {pos, length};
            pos += length;
        }
    };
    records(cover, coverRecords);
    records(shade, shadeRecords);
    // Each row's levels, column by column (a window wide past its end), and
    // its windows: from the first column its runs touch, edgeWindowLanes
    // wide, then from the next one past that window, and so on.
    thread_local std::vector<uint8_t> levels;
    thread_local std::vector<uint16_t> lefts;
    thread_local std::vector<uint8_t> coverLevels;
    thread_local std::vector<uint8_t> shadeLevels;
    thread_local std::vector<uint8_t> touched;
    thread_local std::vector<size_t> firstWindow;
    levels.clear();
    lefts.clear();
    firstWindow.assign(size_t(h) + 1, 0);
    const size_t padded = size_t(w) + edgeWindowLanes;
    coverLevels.assign(padded, fullCoverageLevel);
    shadeLevels.assign(padded, neutralShadeLevel);
    touched.assign(padded, 0);
    for (int32_t y = 0; y < h; ++y) {
        int32_t low = w;
        int32_t high = 0;
        const auto note = [&](std::span<const uint8_t> data, const TRecord& record,
                              std::vector<uint8_t>& into) {
            if (record.second != 0)
                recordRuns(data, record.first, record.second, 0, w,
                           [&](int32_t offset, const uint8_t* values, int32_t n) {
                               std::copy_n(values, n, into.begin() + offset);
                               std::fill_n(touched.begin() + offset, n, uint8_t{1});
                               low = std::min(low, offset);
                               high = std::max(high, offset + n);
                           });
        };
        note(cover, coverRecords[size_t(y)], coverLevels);
        note(shade, shadeRecords[size_t(y)], shadeLevels);
        firstWindow[size_t(y)] = lefts.size();
        for (int32_t x = low; x < high;) {
            const void* next = std::memchr(touched.data() + x, 1, size_t(high - x));
            if (!next)
                break;
            x = int32_t(static_cast<const uint8_t*>(next) - touched.data());
            lefts.push_back(uint16_t(x));
            levels.insert(levels.end(), coverLevels.begin() + x, coverLevels.begin() + x + edgeWindowLanes);
            levels.insert(levels.end(), shadeLevels.begin() + x, shadeLevels.begin() + x + edgeWindowLanes);
            x += edgeWindowLanes;
        }
        // Back to no runs, for the next row.
        if (low < high) {
            std::fill(coverLevels.begin() + low, coverLevels.begin() + high, fullCoverageLevel);
            std::fill(shadeLevels.begin() + low, shadeLevels.begin() + high, neutralShadeLevel);
            std::fill(touched.begin() + low, touched.begin() + high, uint8_t{0});
        }
    }
    firstWindow[size_t(h)] = lefts.size();
    std::vector<TRow> rows(static_cast<size_t>(h), TRow{});
    for (int32_t y = 0; y < h; ++y)
        rows[size_t(y)].Windows = uint16_t(firstWindow[size_t(y) + 1] - firstWindow[size_t(y)]);
    // Only the part of each row from its first to its last pixel in sight is kept.
    for (int32_t y = 0; y < h; ++y) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(picture.ScanLine(y));
        int32_t left = 0;
        int32_t right = w;
        while (left < right && (pixels[left] & kOpaque) == 0)
            ++left;
        while (right > left && (pixels[right - 1] & kOpaque) == 0)
            --right;
        rows[size_t(y)].PixelLeft = uint16_t(left);
        rows[size_t(y)].PixelRight = uint16_t(right);
    }
    for (int32_t y = 0; y < h; ++y) {
        const TRowSpan& span = solid[size_t(y)];
        if (!span.empty()) {
            rows[size_t(y)].SolidLeft = uint16_t(std::clamp(span.Left, 0, w));
            rows[size_t(y)].SolidRight = uint16_t(std::clamp(span.Right, 0, w));
        }
    }
    size_t words = size_t(h) * rowWords;
    for (TRow& row : rows) {
        row.Offset = uint32_t(words);
        words += leftsWords(row.Windows) + size_t(row.Windows) * windowLevelBytes / 4 +
                 size_t(row.PixelRight - row.PixelLeft);
    }
    if (words > UINT32_MAX)
        return nullptr;
    void* raw = ::operator new(sizeof(TPieceDrawing) + words * sizeof(uint32_t), kDrawingAlignment);
    TPointer drawing(new (raw) TPieceDrawing);
    drawing->W = w;
    drawing->H = h;
    drawing->Words = uint32_t(words);
    uint32_t* out = drawing->words();
    std::memset(out, 0, words * sizeof(uint32_t));
    std::memcpy(out, rows.data(), rows.size() * sizeof(TRow));
    // The block is still being filled: its read accessors give the places.
    const auto writable = [](const void* at) { return const_cast<void*>(at); };
    for (int32_t y = 0; y < h; ++y) {
        const TRow& row = rows[size_t(y)];
        const size_t first = firstWindow[size_t(y)];
        if (row.Windows != 0) {
            std::memcpy(writable(drawing->WindowLefts(row)), lefts.data() + first,
                        size_t(row.Windows) * sizeof(uint16_t));
            std::memcpy(writable(drawing->WindowLevels(row, 0)), levels.data() + first * windowLevelBytes,
                        size_t(row.Windows) * windowLevelBytes);
        }
        std::memcpy(writable(drawing->Pixels(row)), picture.ScanLine(y) + row.PixelLeft * kPixelBytes,
                    size_t(row.PixelRight - row.PixelLeft) * kPixelBytes);
    }
    return drawing;
}

// O(w x h).
void TSprite::Decode(std::span<const uint8_t> data, int32_t w, int32_t h, std::span<uint8_t> map)
{
    if (w <= 0 || h <= 0 || map.size() < size_t(w) * size_t(h))
        return;
    walkRuns(data, 0, h, 0, w, [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
        std::copy_n(values, n, map.data() + size_t(r) * size_t(w) + size_t(offset));
    });
}

namespace {

// One span of a lifted image over what lies under it, two pixels at a time:
// each pixel read once and stored once. O(n).
[[gnu::always_inline]] inline void composeLifted(uint32_t* target, const uint32_t* back,
                                                 const uint32_t* image, const uint8_t* shade,
                                                 const uint8_t* cover, int32_t n,
                                                 const TCoverageTable& weights)
{
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int32_t(kOpaque));
    const auto two = [&](int32_t at, int32_t count) {
        __m128i under;
        __m128i own;
        __m128i levels;
        __m128i w;
        if (count == 2) {
            under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(back + at));
            own = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(image + at));
            levels = _mm_set_epi32(0, 0, shade[at + 1], shade[at]);
            w = _mm_set_epi64x(int64_t(weights[cover[at + 1]]), int64_t(weights[cover[at]]));
        } else {
            under = _mm_cvtsi32_si128(int32_t(back[at]));
            own = _mm_cvtsi32_si128(int32_t(image[at]));
            levels = _mm_cvtsi32_si128(shade[at]);
            w = _mm_set_epi64x(0, int64_t(weights[cover[at]]));
        }
        const __m128i q = shadeVector(under, levels);
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(own, alpha), zero);
        const __m128i p = _mm_or_si128(_mm_and_si128(clear, q), _mm_andnot_si128(clear, own));
        const __m128i out =
            _mm_packus_epi16(coverageVector(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero), w), zero);
        if (count == 2)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(target + at), out);
        else
            target[at] = uint32_t(_mm_cvtsi128_si32(out));
    };
    for (; k + 2 <= n; k += 2)
        two(k, 2);
    if (k < n)
        two(k++, 1);
#endif
    for (; k < n; ++k) {
        uint32_t under = back[k];
        auto* q = reinterpret_cast<uint8_t*>(&under);
        shadePixel(q, shade[k]);
        uint32_t pixel = (image[k] & kOpaque) != 0 ? image[k] : under;
        auto* p = reinterpret_cast<uint8_t*>(&pixel);
        const uint64_t w = weights[cover[k]];
        for (int b = 0; b < kPixelBytes; ++b) {
            const auto weight = int32_t((w >> (16 * b)) & 0xFFFF);
            p[b] = uint8_t(q[b] + (p[b] - q[b]) * weight / kFullCoverage);
        }
        target[k] = pixel;
    }
}

// The spans of one row, shading runs by shade. O(span pixels).
template <typename Shade>
[[gnu::always_inline]] inline void drawSpans(uint32_t* target, const uint32_t* back, const uint32_t* image,
                                             std::span<const TLiftedSpan> spans, const uint8_t* shade,
                                             const uint8_t* cover, int32_t left, int32_t right,
                                             const TCoverageTable& weights, Shade&& shadeRunOf)
{
    for (const TLiftedSpan& span : spans) {
        const int32_t a = std::max(span.Left, left);
        const int32_t b = std::min(span.Left + span.Count, right);
        if (a >= b)
            continue;
        const size_t values = span.Values + size_t(a - span.Left);
        const size_t at = size_t(a - left);
        if (span.ShadeOnly)
            shadeRunOf(target + at, back + at, shade + values, b - a);
        else
            composeLifted(target + at, back + at, image + at, shade + values, cover + values, b - a, weights);
    }
}

void drawSpansPlain(uint32_t* target, const uint32_t* back, const uint32_t* image,
                    std::span<const TLiftedSpan> spans, const uint8_t* shade, const uint8_t* cover,
                    int32_t left, int32_t right, const TCoverageTable& weights)
{
    drawSpans(target, back, image, spans, shade, cover, left, right, weights,
              [](uint32_t* p, const uint32_t* under, const uint8_t* values, int32_t n) {
                  shadeRun(reinterpret_cast<uint8_t*>(p), reinterpret_cast<const uint8_t*>(under), values, n);
              });
}

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
// shadeRun sixteen pixels at a time. The pixels past n are neither read
// nor written.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw,avx512vl"))) void shadeRunAvx512(uint32_t* p, const uint32_t* under,
                                                                         const uint8_t* values, int32_t n)
{
    for (int32_t k = 0; k < n; k += 16) {
        const __mmask16 inside = n - k >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - k)) - 1u);
        const __m512i levels = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(inside, values + k));
        _mm512_mask_storeu_epi32(p + k, inside,
                                 shadedLanes(_mm512_maskz_loadu_epi32(inside, under + k), levels));
    }
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void
drawSpansAvx512(uint32_t* target, const uint32_t* back, const uint32_t* image,
                std::span<const TLiftedSpan> spans, const uint8_t* shade, const uint8_t* cover, int32_t left,
                int32_t right, const TCoverageTable& weights)
{
    drawSpans(target, back, image, spans, shade, cover, left, right, weights, shadeRunAvx512);
}
#pragma GCC diagnostic pop
#endif

using TDrawSpans = void (*)(uint32_t*, const uint32_t*, const uint32_t*, std::span<const TLiftedSpan>,
                            const uint8_t*, const uint8_t*, int32_t, int32_t, const TCoverageTable&);

TDrawSpans spansForProcessor()
{
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
    if (ProcessorHasAvx512())
        return drawSpansAvx512;
#endif
    return drawSpansPlain;
}

} // namespace

// O(span pixels).
void TSprite::DrawLiftedSpans(uint32_t* target, const uint32_t* back, const uint32_t* image,
                              std::span<const TLiftedSpan> spans, const uint8_t* shade, const uint8_t* cover,
                              int32_t left, int32_t right) const
{
    static const TDrawSpans draw = spansForProcessor();
    draw(target, back, image, spans, shade, cover, left, right,
         kCoverageTables[Blend ? uint32_t(~SkipSides) & 15u : 0u]);
}
