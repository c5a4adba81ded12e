#include "core/MyBitmaps.h"
#include "core/RowKernelsAvx512.h"

#include "core/MainWindowLink.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

QImage SharedBitmap;

namespace {

constexpr uint32_t alphaMask = 0xFF000000u;
constexpr uint32_t colourMask = 0x00FFFFFFu;
constexpr uint32_t opaqueAlpha = 255;
constexpr uint32_t noTint = 0xFFFFFFFFu;

// The highlight that CopyWhereID mixes in half-way: red 192, green 220, blue 192.
constexpr std::array<int32_t, 3> highlightBGR = {192, 220, 192};

// The tint of imported pictures: gain spread over the tint's channels, plus an
// offset taken from the tint's luminance.
constexpr double tintGain = 2.2;
constexpr double tintOffsetShare = 0.4;
constexpr double lumaRed = 0.299;
constexpr double lumaGreen = 0.587;
constexpr double lumaBlue = 0.114;

constexpr qint64 bmpFileHeaderBytes = 14;
constexpr qint64 bmpInfoHeaderBytes = 40;
constexpr int32_t bmpBitCountOffset = 14;
constexpr int32_t bmpWidthOffset = 4;
constexpr int32_t bmpHeightOffset = 8;
constexpr int32_t bmpImageSizeOffset = 20;
constexpr int32_t bmpColoursUsedOffset = 32;
constexpr uint16_t bmpPaletteBitCount = 8;
constexpr uint32_t bmpMaxColours = 256;
// 8-bit rows take only the low 16 bits of the width.
constexpr int32_t maxNarrowRowPixels = 0xFFFF;
// Far above any texture the game ships; keeps a forged header from asking for gigabytes.
constexpr int64_t maxBmpPixelBytes = int64_t(256) << 20;

// A rectangle in 64-bit coordinates, so offsets between far-apart rectangles cannot overflow.
struct TRect64 {
    int64_t Left, Top, Right, Bottom;

    static TRect64 of(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
    bool isEmpty() const { return Right <= Left || Bottom <= Top; }
    TRect64 intersect(const TRect64& o) const
    {
        return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
                std::min(Bottom, o.Bottom)};
    }
    TRect64 offset(int64_t dx, int64_t dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    // Only for a rectangle known to lie inside a buffer.
    TRect narrow() const { return {int32_t(Left), int32_t(Top), int32_t(Right), int32_t(Bottom)}; }
};

// The receiver's area of an unscaled transfer and the source pixel of its top-left corner.
struct TClippedTransfer {
    TRect area;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
};

// Clips an unscaled transfer to both buffers: the source rectangle shrinks to the
// source, is moved onto the destination, and only the overlap transfers.
std::optional<TClippedTransfer> clipTransfer(const TRect& receiverBounds, const TRect& dest,
                                             const TRect& sourceBounds, const TRect& sourceRect)
{
    const int64_t dx = int64_t(dest.Left) - sourceRect.Left;
    const int64_t dy = int64_t(dest.Top) - sourceRect.Top;
    const TRect64 d = TRect64::of(dest).intersect(TRect64::of(receiverBounds));
    const TRect64 s = TRect64::of(sourceRect).intersect(TRect64::of(sourceBounds)).offset(dx, dy);
    const TRect64 r = d.intersect(s);
    if (r.isEmpty())
        return std::nullopt;
    return TClippedTransfer{r.narrow(), int32_t(r.Left - dx), int32_t(r.Top - dy)};
}

std::optional<TRect> clipTo(const TRect& rect, const TRect& bounds)
{
    const TRect64 r = TRect64::of(rect).intersect(TRect64::of(bounds));
    if (r.isEmpty())
        return std::nullopt;
    return r.narrow();
}

// Nearest-neighbour mapping of one axis of a stretch: for each receiver
// coordinate from..to-1 the source coordinate, or -1 where it falls outside
// 0..sourceLimit-1. The factor is (source length - 1) / (destination length - 1)
// held in single precision, the products rounded to nearest, ties to even, so
// the end points map onto each other exactly; a destination 1 long takes the
// source's first coordinate.
std::vector<int32_t> nearestMap(int32_t destStart, int32_t destEnd, int32_t sourceStart, int32_t sourceEnd,
                                int32_t from, int32_t to, int32_t sourceLimit)
{
    const int64_t destLength = int64_t(destEnd) - destStart;
    const int64_t sourceLength = int64_t(sourceEnd) - sourceStart;
    const float factor = destLength >= 2 ? float(double(sourceLength - 1) / double(destLength - 1)) : 0.0f;
    std::vector<int32_t> map(size_t(to - from));
    for (int32_t c = from; c < to; ++c) {
        const float offset = std::nearbyint(float(int64_t(c) - destStart) * factor);
        const double s = double(sourceStart) + double(offset);
        map[size_t(c - from)] = s >= 0.0 && s < double(sourceLimit) ? int32_t(s) : -1;
    }
    return map;
}

// Writes one receiver row of a stretch from one source row through the column map.
void stretchRow(uint32_t* dest, const uint32_t* sourceRow, const std::vector<int32_t>& columns,
                uint32_t orMask)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] >= 0)
            dest[i] = sourceRow[columns[i]] | orMask;
    }
}

// The per-pixel rules of the blit modes; d and s may overlap within a row.
void maskedHalfAlphaRow(uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = s[i];
        if (p & alphaMask)
            d[i] = (p & colourMask) | (((p >> 25) << 24));
    }
}

// d + floor(a (s - d) / 256) equals (d (256 - a) + s a) div 256, which is never
// negative and stays within 16 bits, so blue and red share one multiply.
uint32_t blendPixel(uint32_t d, uint32_t s)
{
    const uint32_t a = s >> 24;
    if (a == opaqueAlpha)
        return s;
    const uint32_t keep = 256 - a;
    const uint32_t rb = (((d & 0x00FF00FFu) * keep + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((d & 0x0000FF00u) * keep + (s & 0x0000FF00u) * a) >> 8) & 0x0000FF00u;
    return (d & alphaMask) | rb | g;
}

#if defined(__SSE2__)
// blendPixel for four pixels at once, with the scalar version's pairing of
// channels: blue and red of each pixel in two 16-bit lanes, then green (and
// alpha) likewise, where d (256 - a) + s a still fits.
__m128i blendFourPixels(__m128i dest, __m128i source)
{
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i alpha = _mm_set1_epi32(int32_t(alphaMask));
    const __m128i a32 = _mm_srli_epi32(source, 24);
    const __m128i a = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), a);
    const auto mix = [&](__m128i d16, __m128i s16) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, keep), _mm_mullo_epi16(s16, a)), 8);
    };
    const __m128i rb = mix(_mm_and_si128(dest, lowBytes), _mm_and_si128(source, lowBytes));
    const __m128i ga = mix(_mm_and_si128(_mm_srli_epi32(dest, 8), lowBytes),
                           _mm_and_si128(_mm_srli_epi32(source, 8), lowBytes));
    const __m128i g = _mm_and_si128(_mm_slli_epi32(ga, 8), _mm_set1_epi32(0x0000FF00));
    const __m128i blended = _mm_or_si128(_mm_or_si128(rb, g), _mm_and_si128(dest, alpha));
    const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(source, alpha), alpha);
    return _mm_or_si128(_mm_and_si128(opaque, source), _mm_andnot_si128(opaque, blended));
}

// Four pixels at a time; four fully opaque source pixels are copied and four
// fully transparent ones leave the receiver as it is (as blendPixel does),
// without reading it.
void blendRowSse2(uint32_t* d, const uint32_t* s, int32_t n, int32_t& i)
{
    const __m128i alpha = _mm_set1_epi32(int32_t(alphaMask));
    for (; i + 4 <= n; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i a = _mm_and_si128(source, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF)
            continue;
        __m128i* out = reinterpret_cast<__m128i*>(d + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF)
            _mm_storeu_si128(out, source);
        else
            _mm_storeu_si128(out, blendFourPixels(_mm_loadu_si128(out), source));
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same arithmetic on eight pixels at a time, for processors with AVX2.
__attribute__((target("avx2"))) void blendRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, int32_t& i)
{
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i alpha = _mm256_set1_epi32(int32_t(alphaMask));
    const __m256i full = _mm256_set1_epi16(256);
    for (; i + 8 <= n; i += 8) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i sa = _mm256_and_si256(source, alpha);
        const __m256i opaque = _mm256_cmpeq_epi32(sa, alpha);
        if (_mm256_testz_si256(sa, sa))
            continue;
        __m256i* out = reinterpret_cast<__m256i*>(d + i);
        if (_mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(out, source);
            continue;
        }
        const __m256i dest = _mm256_loadu_si256(out);
        const __m256i a32 = _mm256_srli_epi32(source, 24);
        const __m256i a = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
        const __m256i keep = _mm256_sub_epi16(full, a);
        // (d (256 - a) + s a) >> 8 in 16-bit lanes: blue and red, then green and alpha.
        const __m256i dRb = _mm256_and_si256(dest, lowBytes);
        const __m256i sRb = _mm256_and_si256(source, lowBytes);
        const __m256i dGa = _mm256_and_si256(_mm256_srli_epi32(dest, 8), lowBytes);
        const __m256i sGa = _mm256_and_si256(_mm256_srli_epi32(source, 8), lowBytes);
        const __m256i rb =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dRb, keep), _mm256_mullo_epi16(sRb, a)), 8);
        const __m256i ga =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dGa, keep), _mm256_mullo_epi16(sGa, a)), 8);
        const __m256i g = _mm256_and_si256(_mm256_slli_epi32(ga, 8), _mm256_set1_epi32(0x0000FF00));
        const __m256i blended = _mm256_or_si256(_mm256_or_si256(rb, g), _mm256_and_si256(dest, alpha));
        _mm256_storeu_si256(out, _mm256_blendv_epi8(blended, source, opaque));
    }
}

// And on sixteen pixels at a time, for processors with AVX-512 (byte and word lanes).
// GCC 12's own shift intrinsics trip its uninitialised-value warning here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw"))) void blendRowAvx512(uint32_t* d, const uint32_t* s, int32_t n,
                                                                int32_t& i)
{
    const __m512i lowBytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i alpha = _mm512_set1_epi32(int32_t(alphaMask));
    const __m512i full = _mm512_set1_epi16(256);
    for (; i + 16 <= n; i += 16) {
        const __m512i source = _mm512_loadu_si512(s + i);
        const __m512i sa = _mm512_and_si512(source, alpha);
        const __mmask16 opaque = _mm512_cmpeq_epi32_mask(sa, alpha);
        if (_mm512_test_epi32_mask(sa, sa) == 0)
            continue;
        if (opaque == 0xFFFF) {
            _mm512_storeu_si512(d + i, source);
            continue;
        }
        const __m512i dest = _mm512_loadu_si512(d + i);
        const __m512i a32 = _mm512_srli_epi32(source, 24);
        const __m512i a = _mm512_or_si512(a32, _mm512_slli_epi32(a32, 16));
        const __m512i keep = _mm512_sub_epi16(full, a);
        const __m512i dRb = _mm512_and_si512(dest, lowBytes);
        const __m512i sRb = _mm512_and_si512(source, lowBytes);
        const __m512i dGa = _mm512_and_si512(_mm512_srli_epi32(dest, 8), lowBytes);
        const __m512i sGa = _mm512_and_si512(_mm512_srli_epi32(source, 8), lowBytes);
        const __m512i rb =
            _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(dRb, keep), _mm512_mullo_epi16(sRb, a)), 8);
        const __m512i ga =
            _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(dGa, keep), _mm512_mullo_epi16(sGa, a)), 8);
        const __m512i g = _mm512_and_si512(_mm512_slli_epi32(ga, 8), _mm512_set1_epi32(0x0000FF00));
        const __m512i blended = _mm512_or_si512(_mm512_or_si512(rb, g), _mm512_and_si512(dest, alpha));
        _mm512_storeu_si512(d + i, _mm512_mask_blend_epi32(opaque, blended, source));
    }
}
#pragma GCC diagnostic pop

bool hasAvx512()
{
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vl");
    return avx512;
}

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif
#endif

#if defined(__SSE2__)
// Masked copies several pixels at a time: a group with no visible source
// pixel leaves the receiver unread, a wholly visible group is stored as it is.
void maskedRowSse2(uint32_t* d, const uint32_t* s, int32_t n, int32_t& index)
{
    const __m128i alpha = _mm_set1_epi32(int32_t(alphaMask));
    const __m128i zero = _mm_setzero_si128();
    int32_t i = index;
    for (; i + 4 <= n; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(source, alpha), zero);
        const int bits = _mm_movemask_epi8(clear);
        if (bits == 0xFFFF)
            continue;
        __m128i* out = reinterpret_cast<__m128i*>(d + i);
        if (bits == 0)
            _mm_storeu_si128(out, source);
        else
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(clear, _mm_loadu_si128(out)),
                                               _mm_andnot_si128(clear, source)));
    }
    index = i;
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void maskedRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, int32_t& index)
{
    const __m256i alpha = _mm256_set1_epi32(int32_t(alphaMask));
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = index;
    for (; i + 8 <= n; i += 8) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(source, alpha), zero);
        const int bits = _mm256_movemask_epi8(clear);
        if (bits == -1)
            continue;
        __m256i* out = reinterpret_cast<__m256i*>(d + i);
        if (bits == 0)
            _mm256_storeu_si256(out, source);
        else
            _mm256_storeu_si256(out, _mm256_blendv_epi8(source, _mm256_loadu_si256(out), clear));
    }
    index = i;
}

// With AVX-512 the receiver is never read: the visible pixels are stored
// under a mask. (A masked load for the last few pixels would be slow on some
// processors; the narrower loops take them.)
__attribute__((target("avx512f"))) void maskedRowAvx512(uint32_t* d, const uint32_t* s, int32_t n, int32_t& i)
{
    const __m512i alpha = _mm512_set1_epi32(int32_t(alphaMask));
    int32_t k = i;
    for (; k + 16 <= n; k += 16) {
        const __m512i source = _mm512_loadu_si512(s + k);
        const __mmask16 visible = _mm512_test_epi32_mask(source, alpha);
        if (visible != 0)
            _mm512_mask_storeu_epi32(d + k, visible, source);
    }
    i = k;
}
#endif
#endif

// The parts of a row transfer done several pixels at a time, each from
// index i on, leaving i at the first pixel it did not do; none where the
// processor lacks the units.
using TRowPart = void (*)(uint32_t* d, const uint32_t* s, int32_t n, int32_t& i);
struct TRowParts {
    TRowPart Wide512 = nullptr;
    TRowPart Wide256 = nullptr;
    TRowPart Wide128 = nullptr;
};

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
constexpr TRowParts maskedParts{maskedRowAvx512, maskedRowAvx2, maskedRowSse2};
constexpr TRowParts blendParts{blendRowAvx512, blendRowAvx2, blendRowSse2};
#elif defined(__SSE2__)
constexpr TRowParts maskedParts{nullptr, nullptr, maskedRowSse2};
constexpr TRowParts blendParts{nullptr, nullptr, blendRowSse2};
#else
constexpr TRowParts maskedParts{};
constexpr TRowParts blendParts{};
#endif

// A row transfer several pixels at a time on the widest units the processor
// has, the rest pixel by pixel with one(d, s). Several at a time give the
// pixel-by-pixel result unless the receiver starts inside the source further
// along the same row, which goes pixel by pixel throughout.
template <typename One>
void transferRow(uint32_t* d, const uint32_t* s, int32_t n, const TRowParts& parts, One one)
{
    int32_t i = 0;
    const std::less<const uint32_t*> before;
    if (!(before(s, d) && before(d, s + n))) {
#if defined(__GNUC__) && defined(__x86_64__)
        if (parts.Wide512 && hasAvx512())
            parts.Wide512(d, s, n, i);
        if (parts.Wide256 && hasAvx2())
            parts.Wide256(d, s, n, i);
#endif
        if (parts.Wide128)
            parts.Wide128(d, s, n, i);
    }
    for (; i < n; ++i)
        one(d[i], s[i]);
}

void maskedRow(uint32_t* d, const uint32_t* s, int32_t n)
{
    transferRow(d, s, n, maskedParts, [](uint32_t& to, uint32_t from) {
        if (from & alphaMask)
            to = from;
    });
}

void blendRow(uint32_t* d, const uint32_t* s, int32_t n)
{
    transferRow(d, s, n, blendParts, [](uint32_t& to, uint32_t from) { to = blendPixel(to, from); });
}

void alphaOnlyRow(uint32_t* d, const uint32_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t a = s[i] & alphaMask;
        if (a)
            d[i] = (d[i] & colourMask) | a;
    }
}

// s + floor((h - s) / 2) for each colour channel; alpha stays.
uint32_t highlightPixel(uint32_t s)
{
    uint32_t result = s & alphaMask;
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t v = int32_t((s >> (8 * c)) & 0xFF);
        result |= uint32_t(v + ((highlightBGR[size_t(c)] - v) >> 1)) << (8 * c);
    }
    return result;
}

// The toolkit picture's own pixel-format ordinal.
TPixelFormat pixelFormatOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
        return pfDevice;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return pf1bit;
    case QImage::Format_RGB555:
        return pf15bit;
    default:
        break;
    }
    switch (image.depth()) {
    case 8:
        return pf8bit;
    case 16:
        return pf16bit;
    case 24:
        return pf24bit;
    case 32:
        return pf32bit;
    default:
        return pfCustom;
    }
}

// The image with its pixels as B, G, R, A bytes: ARGB32 and RGB32 as they are,
// any other format converted once.
QImage asArgb32(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

const uint32_t* imageRow(const QImage& image, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}

template <typename T> T readLittleEndian(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// Large buffers ask for transparent huge pages: one fault maps 2 MB instead
// of 4 KB, and the first touch of a fresh sheet is most of its cost.
constexpr size_t hugePageBytes = size_t(2) << 20;
constexpr size_t hugePagesFromBytes = size_t(32) << 20;

void adviseHugePages(void* data, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    if (bytes < hugePagesFromBytes)
        return;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + hugePageBytes - 1) & ~uintptr_t(hugePageBytes - 1);
    const uintptr_t last = (start + bytes) & ~uintptr_t(hugePageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace

int32_t Align4(int32_t n)
{
    return ((n & 0xFFFF) + 3) & ~3;
}

int32_t Align8(int32_t n)
{
    return ((n & 0xFFFF) + 7) & ~7;
}

#if defined(__SSE2__)
namespace {

// A masked transfer stores each visible source pixel and nothing else, so
// doing a group of pixels twice gives what doing it once does: a row's last
// group may overlap the one before it instead of leaving pixels for narrower
// units. False, doing nothing, for a row shorter than a group.
template <TRowPart part, int32_t group>
[[gnu::always_inline]] inline bool maskedRowByGroups(uint32_t* d, const uint32_t* s, int32_t n)
{
    if (n < group)
        return false;
    int32_t i = 0;
    part(d, s, n, i);
    if (i < n) {
        i = n - group;
        part(d, s, n, i);
    }
    return true;
}

void maskedWholeRowSse2(uint32_t* d, const uint32_t* s, int32_t n)
{
    if (maskedRowByGroups<maskedRowSse2, 4>(d, s, n))
        return;
    for (int32_t i = 0; i < n; ++i) {
        if (s[i] & alphaMask)
            d[i] = s[i];
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void maskedWholeRowAvx2(uint32_t* d, const uint32_t* s, int32_t n)
{
    if (!maskedRowByGroups<maskedRowAvx2, 8>(d, s, n))
        maskedWholeRowSse2(d, s, n);
}

__attribute__((target("avx512f"))) void maskedWholeRowAvx512(uint32_t* d, const uint32_t* s, int32_t n)
{
    if (!maskedRowByGroups<maskedRowAvx512, 16>(d, s, n))
        maskedWholeRowAvx2(d, s, n);
}
#endif

} // namespace
#endif

TMaskedRowCopy MaskedRowCopy()
{
#if defined(__SSE2__)
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasAvx512())
        return maskedWholeRowAvx512;
    if (hasAvx2())
        return maskedWholeRowAvx2;
#endif
    return maskedWholeRowSse2;
#else
    return [](uint32_t* d, const uint32_t* s, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (s[i] & alphaMask)
                d[i] = s[i];
        }
    };
#endif
}

namespace {

void selectRowPlain(uint32_t* d, const uint32_t* s, const uint32_t* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = (s[i] & alphaMask) != 0 ? s[i] : b[i];
}

#if defined(__SSE2__)
void selectRowSse2(uint32_t* d, const uint32_t* s, const uint32_t* b, int32_t n)
{
    const __m128i alpha = _mm_set1_epi32(int32_t(alphaMask));
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(source, alpha), zero);
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(clear, under), _mm_andnot_si128(clear, source)));
    }
    selectRowPlain(d + i, s + i, b + i, n - i);
}

#if defined(__GNUC__) && defined(__x86_64__)
// A group wholly visible or wholly clear is one load and one store.
__attribute__((target("avx512f"))) void selectRowAvx512(uint32_t* d, const uint32_t* s, const uint32_t* b,
                                                        int32_t n)
{
    const __m512i alpha = _mm512_set1_epi32(int32_t(alphaMask));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i source = _mm512_loadu_si512(s + i);
        const __mmask16 visible = _mm512_test_epi32_mask(source, alpha);
        if (visible == 0xFFFF)
            _mm512_storeu_si512(d + i, source);
        else
            _mm512_storeu_si512(d + i, _mm512_mask_mov_epi32(_mm512_loadu_si512(b + i), visible, source));
    }
    selectRowSse2(d + i, s + i, b + i, n - i);
}
#endif
#endif

void selectWithinPlain(uint32_t* d, const uint32_t* b, int32_t n, const uint32_t* s, int32_t from, int32_t to)
{
    std::memcpy(d, b, size_t(from) * 4);
    RowSelect()(d + from, s, b + from, to - from);
    std::memcpy(d + to, b + to, size_t(n - to) * 4);
}

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx512f"))) void selectWithinAvx512(uint32_t* d, const uint32_t* b, int32_t n,
                                                           const uint32_t* s, int32_t from, int32_t to)
{
    SelectWithinAvx512(d, b, n, s, from, to);
}
#endif

} // namespace

bool ProcessorHasAvx512()
{
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
    return hasAvx512();
#else
    return false;
#endif
}

TRowSelectWithin RowSelectWithin()
{
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
    if (hasAvx512())
        return selectWithinAvx512;
#endif
    return selectWithinPlain;
}

TRowSelect RowSelect()
{
#if defined(__SSE2__)
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasAvx512())
        return selectRowAvx512;
#endif
    return selectRowSse2;
#else
    return selectRowPlain;
#endif
}

void SwapPaletteRB(TLogPalette& palette, int32_t count)
{
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(std::size(palette.palPalEntry)));
    palette.palNumEntries = uint16_t(n);
    for (int32_t i = 0; i < n; ++i)
        std::swap(palette.palPalEntry[i].peRed, palette.palPalEntry[i].peBlue);
}

// ---- Life cycle and geometry ----

TMyBitmap::TMyBitmap() = default;

TMyBitmap::~TMyBitmap() = default;

void TMyBitmap::SetSize(int32_t width, int32_t height)
{
    if (width == Width && height == Height)
        return;
    Width = width;
    Height = height;
    SizeChanged();
    Allocate();
}

void TMyBitmap::SetWidth(int32_t width)
{
    SetSize(width, Height);
}

void TMyBitmap::SetHeight(int32_t height)
{
    SetSize(Width, height);
}

void TMyBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == PixelFormat)
        return;
    PixelFormat = format;
    Allocate();
}

// Keeps ClientRect and an identity map in use matching the size, so StampID
// can never write past the map.
void TMyBitmap::SizeChanged()
{
    ClientRect = GetClientRect();
    if (FIDMap)
        AllocIDMap();
}

int32_t TMyBitmap::RowLength() const
{
    int64_t length = 0;
    switch (PixelFormat) {
    case pf1bit:
        length = Align8(Width) / 8;
        break;
    case pf8bit:
        length = Align4(Width);
        break;
    case pf32bit:
        length = int64_t(Width) * 4;
        break;
    default:
        return 0;
    }
    return length > 0 && length <= std::numeric_limits<int32_t>::max() ? int32_t(length) : 0;
}

void TMyBitmap::Allocate()
{
    FData.reset();
    FDataSize = 0;
    const int32_t rowLength = RowLength();
    if (Width <= 0 || Height <= 0 || rowLength == 0)
        return;
    const size_t bytes = size_t(rowLength) * size_t(Height);
    FData = std::make_unique_for_overwrite<uint32_t[]>((bytes + 3) / 4);
    FDataSize = bytes;
    adviseHugePages(FData.get(), bytes);
}

uint8_t* TMyBitmap::ScanLine(int32_t y)
{
    return const_cast<uint8_t*>(std::as_const(*this).ScanLine(y));
}

const uint8_t* TMyBitmap::ScanLine(int32_t y) const
{
    if (!FData || y < 0 || y >= Height)
        return nullptr;
    return Data() + size_t(y) * size_t(RowLength());
}

bool TMyBitmap::HasPixels32() const
{
    return PixelFormat == pf32bit && FData && Width > 0 && Height > 0;
}

uint32_t TMyBitmap::GetPixel(int32_t x, int32_t y) const
{
    if (!HasPixels32() || !GetClientRect().contains(x, y))
        return 0;
    return Row32(y)[x];
}

void TMyBitmap::SetPixel(int32_t x, int32_t y, uint32_t value)
{
    if (HasPixels32() && GetClientRect().contains(x, y))
        Row32(y)[x] = value;
}

void TMyBitmap::Clear()
{
    if (FData)
        std::memset(FData.get(), 0, FDataSize);
}

void TMyBitmap::AllocIDMap()
{
    FIDMap.reset();
    FIDMapSize = 0;
    if (Width <= 0 || Height <= 0)
        return;
    FIDMapSize = size_t(Width) * size_t(Height);
    FIDMap = std::make_unique<uint32_t[]>(FIDMapSize);
}

void TMyBitmap::FreeIDMap()
{
    IDMapState = 0;
    FIDMap.reset();
    FIDMapSize = 0;
}

bool TMyBitmap::HasIDMap() const
{
    return FIDMap && Width > 0 && Height > 0 && FIDMapSize == size_t(Width) * size_t(Height);
}

// ---- Exchange with the toolkit and files ----

bool TMyBitmap::LoadFromBMP(const QString& fileName, TLogPalette& palette)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // The file header is not examined; the pixels follow the colour table directly.
    const QByteArray headers = file.read(bmpFileHeaderBytes + bmpInfoHeaderBytes);
    if (headers.size() != bmpFileHeaderBytes + bmpInfoHeaderBytes)
        return false;
    const qint64 info = bmpFileHeaderBytes;
    if (readLittleEndian<uint16_t>(headers, info + bmpBitCountOffset) != bmpPaletteBitCount)
        return false;
    const uint32_t coloursUsed = readLittleEndian<uint32_t>(headers, info + bmpColoursUsedOffset);
    const int32_t width = readLittleEndian<int32_t>(headers, info + bmpWidthOffset);
    const int32_t height = readLittleEndian<int32_t>(headers, info + bmpHeightOffset);
    const uint32_t storedImageSize = readLittleEndian<uint32_t>(headers, info + bmpImageSizeOffset);
    // Bottom-up files only, rows addressable by the 8-bit row length, and no
    // more colours or pixel bytes than the palette record and the buffer hold.
    if (coloursUsed > bmpMaxColours || width <= 0 || height <= 0 || width > maxNarrowRowPixels)
        return false;
    const int64_t bufferBytes = int64_t(Align4(width)) * height;
    if (bufferBytes > maxBmpPixelBytes || storedImageSize > bufferBytes)
        return false;
    // An image size of 0 stands for every row; a smaller one reads only its
    // bytes and leaves the later rows blank. Whatever the image size says,
    // the file must hold every row its width and height promise before the
    // buffer is made, so a small file cannot ask for a large buffer.
    const auto imageSize = storedImageSize == 0 ? uint32_t(bufferBytes) : storedImageSize;
    const qint64 colourBytes = qint64(coloursUsed) * 4;
    if (file.size() - file.pos() < colourBytes + bufferBytes)
        return false;
    const QByteArray colours = file.read(colourBytes);
    const QByteArray pixels = file.read(imageSize);
    if (colours.size() != colourBytes || pixels.size() != qint64(imageSize))
        return false;

    std::memcpy(palette.palPalEntry, colours.constData(), size_t(colours.size()));
    SwapPaletteRB(palette, int32_t(coloursUsed));
    SetPixelFormat(pf8bit);
    SetSize(width, height);
    uint8_t* data = Data();
    std::memcpy(data, pixels.constData(), imageSize);
    std::memset(data + imageSize, 0, FDataSize - imageSize);
    const size_t rowLength = size_t(RowLength());
    for (int32_t y = 0; y < Height / 2; ++y)
        std::swap_ranges(data + size_t(y) * rowLength, data + size_t(y) * rowLength + size_t(Width),
                         data + size_t(Height - 1 - y) * rowLength);
    return true;
}

void TMyBitmap::AssignFromBitmap(const QImage& bitmap, uint32_t tint)
{
    SetPixelFormat(pixelFormatOf(bitmap));
    SetSize(bitmap.width(), bitmap.height());
    if (PixelFormat != pf32bit) {
        mainWindow().showMessage(QStringLiteral("Image has unknown pixel format"));
        return;
    }
    if (!HasPixels32())
        return;
    const QImage pixels = asArgb32(bitmap);
    // A conversion without memory gives a null picture: the buffer stays blank.
    if (pixels.isNull()) {
        Clear();
        return;
    }
    const size_t rowBytes = size_t(Width) * 4;
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(Row32(y), pixels.constScanLine(y), rowBytes);
    if (tint != noTint)
        ApplyTint(tint);
}

// Scales each channel by its share of the tint after adding a luminance offset,
// in double precision; as the result depends on the channel value alone, it is
// worked out once for each of the 256 values.
void TMyBitmap::ApplyTint(uint32_t tint)
{
    const double red = tint & 0xFF;
    const double green = (tint >> 8) & 0xFF;
    const double blue = (tint >> 16) & 0xFF;
    const double n = std::max(1.0, red + green + blue);
    const double offset = tintOffsetShare * (lumaRed * red + lumaGreen * green + lumaBlue * blue);
    // Factors in pixel byte order: blue, green, red.
    const std::array<double, 3> factors = {tintGain * blue / n, tintGain * green / n, tintGain * red / n};
    std::array<std::array<uint8_t, 256>, 3> table{};
    for (size_t c = 0; c < 3; ++c) {
        for (size_t v = 0; v < 256; ++v)
            table[c][v] = uint8_t(std::min(255.0, std::nearbyint((double(v) + offset) * factors[c])));
    }
    for (int32_t y = 0; y < Height; ++y) {
        uint32_t* row = Row32(y);
        for (int32_t x = 0; x < Width; ++x) {
            const uint32_t p = row[x];
            row[x] = (p & alphaMask) | uint32_t(table[2][(p >> 16) & 0xFF]) << 16 |
                     uint32_t(table[1][(p >> 8) & 0xFF]) << 8 | table[0][p & 0xFF];
        }
    }
}

void TMyBitmap::CopyFromBitmap(const QImage& picture)
{
    SetSize(picture.width(), picture.height());
    const TRect whole = GetClientRect();
    CopyFromRaster(picture, whole, whole);
}

void TMyBitmap::CopyFromRaster(const QImage& image, const TRect& source, const TRect& dest)
{
    const TPixelFormat format = pixelFormatOf(image);
    if (format < pf15bit || format > pf32bit || !HasPixels32())
        return;
    const std::optional<TRect> r = clipTo(dest, GetClientRect());
    if (!r || source.isEmpty())
        return;
    // Unstretched axes map with a factor of exactly 1, so one path serves both cases.
    const QImage pixels = asArgb32(image);
    const std::vector<int32_t> columns =
        nearestMap(dest.Left, dest.Right, source.Left, source.Right, r->Left, r->Right, pixels.width());
    const std::vector<int32_t> rows =
        nearestMap(dest.Top, dest.Bottom, source.Top, source.Bottom, r->Top, r->Bottom, pixels.height());
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
        const int32_t sy = rows[size_t(y - r->Top)];
        if (sy >= 0)
            stretchRow(Row32(y) + r->Left, imageRow(pixels, sy), columns, alphaMask);
    }
}

void TMyBitmap::DrawTo(QPainter& canvas, const TRect& rect) const
{
    if (!HasPixels32() || !canvas.isActive())
        return;
    const QRect canvasClip =
        canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect() : canvas.window();
    std::optional<TRect> r = clipTo(rect, GetClientRect());
    if (r)
        r = clipTo(*r, TRect::fromQRect(canvasClip));
    if (!r)
        return;
    const QSize size(r->width(), r->height());
    if (SharedBitmap.size() != size || SharedBitmap.format() != QImage::Format_RGB32)
        SharedBitmap = QImage(size, QImage::Format_RGB32);
    if (SharedBitmap.isNull())
        return;
    for (int32_t j = 0; j < size.height(); ++j) {
        const uint32_t* from = Row32(r->Top + j) + r->Left;
        auto* to = reinterpret_cast<uint32_t*>(SharedBitmap.scanLine(j));
        for (int32_t i = 0; i < size.width(); ++i)
            to[i] = from[i] | alphaMask;
    }
    canvas.drawImage(QPoint(r->Left, r->Top), SharedBitmap);
}

// ---- Transfers between buffers ----

void TMyBitmap::Blit(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect, uint8_t mode)
{
    if (mode > bmAlphaOnly || !HasPixels32() || !source.HasPixels32())
        return;
    const auto clip = clipTransfer(GetClientRect(), dest, source.GetClientRect(), sourceRect);
    if (!clip)
        return;
    const TRect& r = clip->area;
    const int32_t n = r.width();
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        uint32_t* d = Row32(y) + r.Left;
        const uint32_t* s = source.Row32(clip->sourceY + y - r.Top) + clip->sourceX;
        switch (mode) {
        case bmCopy:
            std::memmove(d, s, size_t(n) * 4);
            break;
        case bmMasked:
            maskedRow(d, s, n);
            break;
        case bmMaskedHalfAlpha:
            maskedHalfAlphaRow(d, s, n);
            break;
        case bmAlphaBlend:
            blendRow(d, s, n);
            break;
        case bmAlphaOnly:
            alphaOnlyRow(d, s, n);
            break;
        default:
            break;
        }
    }
}

void TMyBitmap::StampID(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect, uint32_t id)
{
    if (!HasIDMap() || !source.HasPixels32())
        return;
    const auto clip = clipTransfer(GetClientRect(), dest, source.GetClientRect(), sourceRect);
    if (!clip)
        return;
    const TRect& r = clip->area;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        uint32_t* ids = FIDMap.get() + size_t(y) * size_t(Width) + r.Left;
        const uint32_t* s = source.Row32(clip->sourceY + y - r.Top) + clip->sourceX;
        for (int32_t i = 0; i < r.width(); ++i) {
            if (s[i] & alphaMask)
                ids[i] = id;
        }
    }
}

void TMyBitmap::CopyWhereID(const TRect& rect, const TMyBitmap& source, uint32_t id, bool highlight)
{
    if (!HasPixels32() || !HasIDMap() || !source.HasPixels32())
        return;
    std::optional<TRect> r = clipTo(rect, GetClientRect());
    if (r)
        r = clipTo(*r, source.GetClientRect());
    if (!r)
        return;
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
        uint32_t* d = Row32(y);
        const uint32_t* s = source.Row32(y);
        const uint32_t* ids = FIDMap.get() + size_t(y) * size_t(Width);
        for (int32_t x = r->Left; x < r->Right; ++x) {
            if (ids[x] == id)
                d[x] = highlight ? highlightPixel(s[x]) : s[x];
        }
    }
}

void TMyBitmap::StretchNearest(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect)
{
    if (!HasPixels32() || !source.HasPixels32() || sourceRect.isEmpty())
        return;
    const std::optional<TRect> r = clipTo(dest, GetClientRect());
    if (!r)
        return;
    const std::vector<int32_t> columns =
        nearestMap(dest.Left, dest.Right, sourceRect.Left, sourceRect.Right, r->Left, r->Right, source.Width);
    const std::vector<int32_t> rows = nearestMap(dest.Top, dest.Bottom, sourceRect.Top, sourceRect.Bottom,
                                                 r->Top, r->Bottom, source.Height);
    for (int32_t y = r->Top; y < r->Bottom; ++y) {
        const int32_t sy = rows[size_t(y - r->Top)];
        if (sy >= 0)
            stretchRow(Row32(y) + r->Left, source.Row32(sy), columns, 0);
    }
}

namespace {

// One axis of the bilinear resample: the two neighbours of an output coordinate
// and their weights; a neighbour beyond the source gets weight 0 (its index is
// kept inside the source), which adds an exact +0 to the sum as leaving it out would.
struct TBilinearTap {
    int32_t index0 = 0;
    int32_t index1 = 0;
    float weight0 = 0.0f;
    float weight1 = 0.0f;
};

std::vector<TBilinearTap> bilinearTaps(int32_t count, float scale, int32_t sourceLength)
{
    std::vector<TBilinearTap> taps(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const float f = float(i) / scale;
        const int32_t index = int32_t(f);
        const float w1 = f - float(index);
        const float w0 = 1.0f - w1;
        TBilinearTap& tap = taps[size_t(i)];
        tap.index0 = std::min(index, sourceLength - 1);
        tap.index1 = std::min(index + 1, sourceLength - 1);
        tap.weight0 = index < sourceLength ? w0 : 0.0f;
        tap.weight1 = index + 1 < sourceLength ? w1 : 0.0f;
    }
    return taps;
}

// One output pixel: for each channel the four weighted neighbours summed in
// single precision, column neighbour outer, row neighbour inner, each term
// (value x column weight) x row weight, rounded to nearest with ties to even.
#if defined(__SSE2__)
// The four channels side by side in one register; each lane does exactly the
// scalar single-precision operations, and the conversion rounds ties to even.
uint32_t bilinearPixel(const std::array<uint32_t, 4>& neighbours, const TBilinearTap& tx,
                       const TBilinearTap& ty)
{
    const __m128i zero = _mm_setzero_si128();
    const auto channels = [&](uint32_t p) {
        const __m128i bytes = _mm_cvtsi32_si128(int32_t(p));
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    };
    const __m128 wx[2] = {_mm_set1_ps(tx.weight0), _mm_set1_ps(tx.weight1)};
    const __m128 wy[2] = {_mm_set1_ps(ty.weight0), _mm_set1_ps(ty.weight1)};
    __m128 sum = _mm_setzero_ps();
    for (size_t p = 0; p < 2; ++p) {
        for (size_t q = 0; q < 2; ++q)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(channels(neighbours[p * 2 + q]), wx[p]), wy[q]));
    }
    const __m128i rounded = _mm_cvtps_epi32(sum);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(rounded, zero), zero)));
}
#else
uint32_t bilinearPixel(const std::array<uint32_t, 4>& neighbours, const TBilinearTap& tx,
                       const TBilinearTap& ty)
{
    const std::array<float, 2> wx = {tx.weight0, tx.weight1};
    const std::array<float, 2> wy = {ty.weight0, ty.weight1};
    uint32_t pixel = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        float sum = 0.0f;
        for (size_t p = 0; p < 2; ++p) {
            for (size_t q = 0; q < 2; ++q)
                sum += float((neighbours[p * 2 + q] >> shift) & 0xFF) * wx[p] * wy[q];
        }
        pixel |= uint32_t(std::clamp(int32_t(std::lrint(sum)), 0, 255)) << shift;
    }
    return pixel;
}
#endif

} // namespace

void TMyBitmap::ResampleBilinear(int32_t newWidth, int32_t newHeight)
{
    auto target = std::make_unique<TMyBitmap>();
    target->SetSize(newWidth, newHeight);
    if (target->HasPixels32()) {
        // A buffer without pixels reads as having none: every neighbour is
        // missing and the result is transparent black.
        const bool hasSource = HasPixels32();
        const int32_t sourceWidth = hasSource ? Width : 0;
        const int32_t sourceHeight = hasSource ? Height : 0;
        const float scaleX = float(double(newWidth) / double(std::max(Width, 1)));
        const float scaleY = float(double(newHeight) / double(std::max(Height, 1)));
        const std::vector<TBilinearTap> columns = bilinearTaps(newWidth, scaleX, sourceWidth);
        const std::vector<TBilinearTap> rows = bilinearTaps(newHeight, scaleY, sourceHeight);
        for (int32_t j = 0; j < newHeight; ++j) {
            uint32_t* out = target->Row32(j);
            const TBilinearTap& ty = rows[size_t(j)];
            if (!hasSource) {
                std::fill_n(out, newWidth, 0u);
                continue;
            }
            const uint32_t* row0 = Row32(ty.index0);
            const uint32_t* row1 = Row32(ty.index1);
            for (int32_t i = 0; i < newWidth; ++i) {
                const TBilinearTap& tx = columns[size_t(i)];
                out[i] = bilinearPixel({row0[tx.index0], row1[tx.index0], row0[tx.index1], row1[tx.index1]},
                                       tx, ty);
            }
        }
    }
    AssignFrom(*target, false);
}

void TMyBitmap::AssignFrom(TMyBitmap& source, bool copy)
{
    if (&source == this)
        return;
    SetPixelFormat(source.PixelFormat);
    if (copy) {
        SetSize(source.Width, source.Height);
        Blit(GetClientRect(), source, source.GetClientRect(), bmCopy);
        return;
    }
    const bool resized = Width != source.Width || Height != source.Height;
    FData = std::move(source.FData);
    FDataSize = std::exchange(source.FDataSize, 0);
    Width = source.Width;
    Height = source.Height;
    ClientRect = GetClientRect();
    if (resized && FIDMap)
        AllocIDMap();
}

void TMyBitmap::MaskFrom1Bit(const uint8_t* mask, int32_t maskRowBits, size_t maskBytes)
{
    if (!mask || maskRowBits < 0 || !HasPixels32())
        return;
    const size_t bytesPerRow = (size_t(Width) + 7) / 8;
    for (int32_t y = 0; y < Height; ++y) {
        const size_t start = (size_t(y) * size_t(maskRowBits)) / 8;
        if (start + bytesPerRow > maskBytes)
            return;
        const uint8_t* bits = mask + start;
        uint32_t* row = Row32(y);
        for (int32_t x = 0; x < Width; ++x) {
            if (bits[x / 8] & (0x80 >> (x % 8)))
                row[x] = 0;
            else
                row[x] |= alphaMask;
        }
    }
}

void TMyBitmap::MaskFrom1Bit(const uint8_t* mask, int32_t maskRowBits)
{
    if (Height <= 0 || Width <= 0 || maskRowBits < 0)
        return;
    const size_t lastRowStart = (size_t(Height - 1) * size_t(maskRowBits)) / 8;
    MaskFrom1Bit(mask, maskRowBits, lastRowStart + (size_t(Width) + 7) / 8);
}
