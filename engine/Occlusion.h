#pragma once

#include "core/Util.h"
#include "engine/Sprites.h"

#include <bit>
#include <cstdint>
#include <vector>

// Which pixels of an area are already covered, one bit a pixel. A list of
// pieces walked from its top piece down covers each piece's solid middle
// after asking what of the piece is still in sight: what lies under a later
// piece's solid middle need not be drawn.
class TOcclusionMap {
public:
    // Nothing of the area covered.
    void Reset(const TRect& area);
    // The span from the first to the last pixel of [left, right) on row y
    // that is not covered (clipped to the area); empty when none is.
    TRowSpan Uncovered(int32_t y, int32_t left, int32_t right) const;
    // Covers [left, right) on row y, clipped to the area.
    void Cover(int32_t y, int32_t left, int32_t right);

    // The bits of row y of the area (y inside it), for walks that keep to
    // the area; consecutive rows lie Stride() words apart.
    uint64_t* RowBits(int32_t y) { return Bits.data() + size_t(y - Covered.Top) * WordsPerRow; }
    size_t Stride() const { return WordsPerRow; }
    // Uncovered and Cover on one row's bits, with columns counted from the
    // area's left and 0 <= left < right <= the area's width.
    static TRowSpan UncoveredBits(const uint64_t* bits, int32_t left, int32_t right);
    static void CoverBits(uint64_t* bits, int32_t left, int32_t right);

private:
    static constexpr int32_t wordBits = 64;
    static constexpr uint64_t allBits = ~uint64_t{0};
    // The bits of a word from column `left` on, and up to column `right` - 1.
    static uint64_t fromBit(int32_t left) { return allBits << (left % wordBits); }
    static uint64_t toBit(int32_t right) { return allBits >> (wordBits - 1 - (right - 1) % wordBits); }

    TRect Covered{};
    size_t WordsPerRow = 0;
    std::vector<uint64_t> Bits;
};

// O(words of the span); a span within one word, the common case, takes no loop.
inline TRowSpan TOcclusionMap::UncoveredBits(const uint64_t* bits, int32_t left, int32_t right)
{
    const int32_t firstWord = left / wordBits;
    const int32_t lastWord = (right - 1) / wordBits;
    const uint64_t head = fromBit(left);
    const uint64_t tail = toBit(right);
    if (firstWord == lastWord) {
        const uint64_t open = ~bits[firstWord] & head & tail;
        if (open == 0)
            return {};
        const int32_t base = firstWord * wordBits;
        return {base + std::countr_zero(open), base + wordBits - std::countl_zero(open)};
    }
    int32_t w = firstWord;
    uint64_t first = ~bits[w] & head;
    while (first == 0) {
        if (++w == lastWord) {
            first = ~bits[w] & tail;
            if (first == 0)
                return {};
            break;
        }
        first = ~bits[w];
    }
    // Some pixel at or after `first` is open, so this walk ends there at the latest.
    int32_t v = lastWord;
    uint64_t last = ~bits[v] & tail;
    while (last == 0) {
        last = ~bits[--v];
        if (v == firstWord)
            last &= head;
    }
    return {w * wordBits + std::countr_zero(first), v * wordBits + wordBits - std::countl_zero(last)};
}

// O(words of the span).
inline void TOcclusionMap::CoverBits(uint64_t* bits, int32_t left, int32_t right)
{
    const int32_t firstWord = left / wordBits;
    const int32_t lastWord = (right - 1) / wordBits;
    if (firstWord == lastWord) {
        bits[firstWord] |= fromBit(left) & toBit(right);
        return;
    }
    bits[firstWord] |= fromBit(left);
    for (int32_t w = firstWord + 1; w < lastWord; ++w)
        bits[w] = allBits;
    bits[lastWord] |= toBit(right);
}
