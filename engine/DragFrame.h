#pragma once

#include "core/MyBitmaps.h"
#include "engine/Sprites.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// A drag image at rest, prepared so that a frame of the drag is one pass over
// its rectangle from the back buffer: most pixels are either what lies under
// the image or the image's own, and only the pixels of its soft shadow and
// its smoothed outer edge need the shading and the blend. The frame gives the
// pixels the steps one by one give (shadow shading of the board, the masked
// image, the outline blended with what lay under it).
class TDragFrame {
public:
    // Prepares the w x h image with its coded shadow (w x h; none when
    // empty) and its coded outline ((w + 2) x (h + 2), only its w x h part
    // drawn). False, prepared for nothing, for an image that is not 32-bit.
    bool Build(const TMyBitmap& image, std::span<const uint8_t> shadow, std::span<const uint8_t> outline);
    void Clear();
    // Whether the frame was built for an image of this size.
    bool ReadyFor(const TMyBitmap& image) const;

    // Draws the image at (x, y) of target, which must have back's size:
    // every pixel of the image's rectangle inside target is written, from
    // back and the image alone. Where putBack (a rectangle of the last
    // frame) meets the image's rows and columns, its part of those rows is
    // copied from back in the same pass. O(rectangle pixels + edge and
    // shadow spans).
    void Draw(TMyBitmap& target, const TMyBitmap& back, const TMyBitmap& image, int32_t x, int32_t y,
              const TSprite& coder, const TRect& putBack = {}) const;

    // Bytes held, for the benchmarks.
    size_t MemoryBytes() const;

private:
    // The columns [First, Last) of a row that hold the image's opaque
    // pixels, and where the row's spans are.
    struct TRowExtent {
        int32_t First = 0;
        int32_t Last = 0;
        uint32_t FirstSpan = 0;
        uint32_t SpanCount = 0;
        // The columns [GroupFrom, GroupTo) that hold the image's opaque,
        // shaded and blended pixels, put over what lies under them sixteen
        // at a time. Then the groups of sixteen that start at the shaded
        // and blended pixels are drawn again: ShadedCount from FirstGroup
        // with shaded pixels and no blended one, BlendedCount after them
        // with blended pixels.
        int32_t GroupFrom = 0;
        int32_t GroupTo = 0;
        uint32_t FirstGroup = 0;
        uint16_t ShadedCount = 0;
        uint16_t BlendedCount = 0;
    };

    // Spans of a row (w pixels) of the pixels pick chooses, joined over gaps
    // of at most gapPx pixels; with their shading and coverage levels.
    template <typename Pick>
    void AddSpans(int32_t w, int32_t gapPx, bool shadeOnly, Pick&& pick, const uint8_t* levels,
                  const uint8_t* cover);

    // The groups of a row, for the processors that draw sixteen pixels at a time.
    void AddGroups(TRowExtent& extent, const uint32_t* row, const uint8_t* levels, const uint8_t* cover);
    // Draw's rows of the whole image's width, sixteen pixels at a time.
    void DrawGroupedRows(uint32_t* outRows, const uint32_t* underRows, const uint32_t* ownRows, size_t stride,
                         int32_t x, int32_t y, int32_t top, int32_t bottom, const TRect& extra,
                         uint32_t blendSides) const;

    int32_t Width = 0;
    int32_t Height = 0;
    bool Built = false;
    std::vector<TRowExtent> Rows;
    std::vector<TLiftedSpan> Spans;
    std::vector<uint8_t> ShadeLevels;
    std::vector<uint8_t> CoverLevels;
    // A group of a row drawn through the shading or the blend: its first
    // column and its levels. A shaded group holds the brightening then the
    // darkening of each pixel's colour bytes; a blended one its sixteen
    // shading levels then its sixteen coverage levels.
    struct TGroup {
        int32_t At = 0;
        std::array<uint8_t, 32> Levels{};
    };
    std::vector<TGroup> Groups;
};
