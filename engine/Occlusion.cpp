/*
 * Keeps one bit per pixel of the covered area, each row in WordsPerRow 64-bit words. Reset sizes
 * and clears the map. Uncovered and Cover clip a row span to the area, shift it to columns counted
 * from the area's left, and pass it to the static word routines.
 */
#include "engine/Occlusion.h"

#include <algorithm>

// O(area / 64).
void TOcclusionMap::Reset(const TRect& area)
{
    Covered = area.isEmpty() ? TRect{} : area;
    // The width is rounded up to whole words, so an area 65 pixels wide takes 2 words a row.
    WordsPerRow = size_t(std::max(Covered.width(), 0) + wordBits - 1) / wordBits;
    Bits.assign(WordsPerRow * size_t(std::max(Covered.height(), 0)), 0);
}

TRowSpan TOcclusionMap::Uncovered(int32_t y, int32_t left, int32_t right) const
{
    left = std::max(left, Covered.Left);
    right = std::min(right, Covered.Right);
    if (y < Covered.Top || y >= Covered.Bottom || left >= right)
        return {};
    const uint64_t* bits = Bits.data() + size_t(y - Covered.Top) * WordsPerRow;
    const TRowSpan open = UncoveredBits(bits, left - Covered.Left, right - Covered.Left);
    if (open.empty())
        return {};
    // Shifts the span back to board columns.
    return {open.Left + Covered.Left, open.Right + Covered.Left};
}

void TOcclusionMap::Cover(int32_t y, int32_t left, int32_t right)
{
    left = std::max(left, Covered.Left);
    right = std::min(right, Covered.Right);
    if (y < Covered.Top || y >= Covered.Bottom || left >= right)
        return;
    CoverBits(RowBits(y), left - Covered.Left, right - Covered.Left);
}
