#pragma once

#include "core/MyBitmaps.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

// The board without the dragged pieces: what a drag frame restores from.
// Created by TDirty's constructor and freed by its destructor.
extern std::unique_ptr<TMyBitmap> DirtyBackBuffer;

// Rectangles a drag frame may draw.
inline constexpr int32_t maxDirtyRects = 16;
// Room for the merged rectangles of two frames.
inline constexpr int32_t maxMergedRects = 2 * maxDirtyRects;
// The Left of a merged entry that was absorbed by another one.
inline constexpr int32_t absorbedRectLeft = 32767;

using TMergedRects = std::array<TRect, maxMergedRects>;

// The parts of a outside b: above, below, left and right of their
// intersection (empty rectangles where nothing is left), or a alone when they
// do not meet.
std::array<TRect, 4> RectMinus(const TRect& a, const TRect& b);

// Adds each source rectangle to the first n entries of list: a rectangle
// that meets no entry is appended; otherwise the first entry it meets takes
// the union with it and with every other entry it meets, and those others
// are marked absorbed. One pass: a grown union is not tested again against
// earlier entries. Returns the new n. O(count x n).
int32_t MergeRects(std::span<const TRect> source, TMergedRects& list, int32_t n);

// The rectangles drawn on the board in the last two drag frames, so that a
// frame restores only what the previous one covered and invalidates each
// screen area once.
class TDirty {
public:
    TDirty();
    ~TDirty();
    TDirty(const TDirty&) = delete;
    TDirty& operator=(const TDirty&) = delete;

    int32_t CurCount = 0;
    int32_t PrevCount = 0;
    std::array<TRect, maxDirtyRects> Prev{};
    std::array<TRect, maxDirtyRects> Cur{};
    TMergedRects Merged{};
    // The raster drawn on (BoardBitmap); not owned.
    TMyBitmap* Target = nullptr;

    // Starts over on raster, whose copy becomes the back buffer.
    void Begin(TMyBitmap& raster);
    void Reset();
    // Copies r of Target into the back buffer, after r was redrawn.
    void RestoreRect(const TRect& r);
    // Puts back what this frame's rectangles covered; they become the previous frame's.
    void Erase();
    // The same, leaving out what lies inside rewritten, which the caller
    // draws again whole from the back buffer.
    void Erase(const TRect& rewritten);
    // Blends the source rectangle of raster onto Target at r (alpha blend)
    // and records r; with no raster only records r. Nothing once 16
    // rectangles are recorded in this frame.
    void AddSprite(const TRect& r, const TMyBitmap* raster, const TRect& source);
    // The same as a masked copy.
    void AddSpriteMasked(const TRect& r, const TMyBitmap& raster, const TRect& source);
    // Invalidates the merged rectangles of the previous and this frame, and
    // paints the board at once when the player asked for no motion trails.
    void Update();
    // Invalidates r of the board control on the main window, 1 px larger.
    static void InvalidateRect(const TRect& r);

private:
    bool Record(const TRect& r);
};
