#pragma once

#include <algorithm>
#include <cstdint>

// The largest side a stored tray or library window is read with, in desks:
// dragging never makes one larger than the desk, so a file that says more
// is not one the game wrote, and drawing it would cost what the file says.
inline constexpr int32_t storedBoxDesks = 2;
// The desk side assumed while none is known yet.
inline constexpr int32_t smallestDeskSidePixels = 640;

// A stored side clamped to [minSide, a few desk sides].
inline int32_t StoredBoxSide(int32_t stored, int32_t minSide, int32_t deskSide)
{
    const int32_t most = std::max(minSide, std::max(deskSide, smallestDeskSidePixels) * storedBoxDesks);
    return std::clamp(stored, minSide, most);
}
