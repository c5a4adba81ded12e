#pragma once
// Row steps on sixteen 32-bit pixels at a time, for the 512-bit paths that
// the bitmaps and the board's drawing choose at run time. Inline, so that
// each caller's own loop keeps them in registers; callers are compiled for
// at least the instruction sets each step names.

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <cstdint>
#include <immintrin.h>

// GCC 12's own intrinsic headers start some vectors undefined on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// n pixels of b copied to d. Rows of 16 pixels or more end with a group that
// overlaps the one before it, stored again whole; shorter rows are two
// copies that may overlap, of the widest size that fits: masked stores are
// slow on some processors. The pixels past n are neither read nor written.
[[gnu::always_inline]] __attribute__((target("avx512f"))) inline void
CopyRowAvx512(uint32_t* d, const uint32_t* b, int32_t n)
{
    if (n < 16) {
        if (n >= 8) {
            const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
            const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + n - 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), head);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), tail);
        } else if (n >= 4) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), head);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), tail);
        } else if (n >= 2) {
            const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b));
            const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + n - 2));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), head);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + n - 2), tail);
        } else if (n == 1) {
            d[0] = b[0];
        }
        return;
    }
    for (int32_t i = 0; i < n - 16; i += 16)
        _mm512_storeu_si512(d + i, _mm512_loadu_si512(b + i));
    _mm512_storeu_si512(d + n - 16, _mm512_loadu_si512(b + n - 16));
}

// The lanes `inside` of s over b: s's pixel where its alpha is non-zero,
// else b's. A group wholly visible leaves b unread.
[[gnu::always_inline]] __attribute__((target("avx512f"))) inline __m512i
SelectGroupAvx512(const uint32_t* s, const uint32_t* b, __mmask16 inside)
{
    const __m512i source = _mm512_maskz_loadu_epi32(inside, s);
    const __mmask16 visible = _mm512_test_epi32_mask(source, _mm512_set1_epi32(int32_t(0xFF000000u)));
    return visible == inside ? source : _mm512_mask_loadu_epi32(source, __mmask16(inside & ~visible), b);
}

// A row of n pixels of b with s put over its columns [from, to), as
// RowSelectWithin (core/MyBitmaps.h) describes it.
[[gnu::always_inline]] __attribute__((target("avx512f"))) inline void
SelectWithinAvx512(uint32_t* d, const uint32_t* b, int32_t n, const uint32_t* s, int32_t from, int32_t to)
{
    CopyRowAvx512(d, b, from);
    uint32_t* out = d + from;
    const uint32_t* under = b + from;
    const int32_t count = to - from;
    if (count < 16) {
        const auto first = __mmask16((1u << count) - 1u);
        _mm512_mask_storeu_epi32(out, first, SelectGroupAvx512(s, under, first));
    } else {
        for (int32_t i = 0; i < count - 16; i += 16)
            _mm512_storeu_si512(out + i, SelectGroupAvx512(s + i, under + i, 0xFFFF));
        const int32_t last = count - 16;
        _mm512_storeu_si512(out + last, SelectGroupAvx512(s + last, under + last, 0xFFFF));
    }
    CopyRowAvx512(d + to, b + to, n - to);
}

// q + trunc((p - q) x w / 16) in each of 32 16-bit fields (0 <= w <= 16):
// the weighted mix of two pixels' bytes in sixteenths, truncated towards
// zero as the integer division is.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512bw"))) inline __m512i
MixSixteenthsAvx512(__m512i p, __m512i q, __m512i w)
{
    const __m512i t = _mm512_mullo_epi16(_mm512_sub_epi16(p, q), w);
    const __m512i bias = _mm512_and_si512(_mm512_srai_epi16(t, 15), _mm512_set1_epi16(15));
    return _mm512_add_epi16(q, _mm512_srai_epi16(_mm512_add_epi16(t, bias), 4));
}

#pragma GCC diagnostic pop
#endif
