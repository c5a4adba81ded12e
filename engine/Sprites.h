#pragma once

#include "core/MyBitmaps.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

// A run-length coded 8-bit map: one record per row, top row first. Each row
// record starts with a 32-bit little-endian header whose low 16 bits are the
// record's byte length (header included); then come runs covering the row,
// each a 32-bit header (low 16 bits the pixel count, high 16 bits the kind)
// followed, for an opaque run, by one map value per pixel.
using TSpriteData = std::vector<uint8_t>;

// The piece maps are coded into a buffer reserved at least this large, in
// bytes, and trimmed afterwards.
inline constexpr int32_t minSpriteBufferBytes = 4096;

// Run kinds of the coded map.
enum TSpriteRun : uint16_t {
    srTransparent = 1,
    srOpaque = 2,
};

// The shading level that leaves a pixel as it is.
inline constexpr uint8_t neutralShadeLevel = 32;

// The coverage level at which the edge blend keeps the piece's pixel, on every side.
inline constexpr uint8_t fullCoverageLevel = 16;
// The columns of a piece row drawn in one step where its edge or its outer
// shading touches them.
inline constexpr int32_t edgeWindowLanes = 16;

// Gaps of at most maxGap key values between two other values of a row of the
// w x h map (rows stride bytes apart) are set to fill. Filling a shading
// map's short gaps with the neutral level changes nothing drawn but makes
// fewer, longer runs, which draw faster.
void FillShortGaps(std::span<uint8_t> map, int32_t w, int32_t h, int32_t stride, uint8_t key, uint8_t fill,
                   int32_t maxGap);
// The longest gap filled: a run header and its branch cost about what this
// many pixels do.
inline constexpr int32_t maxShortGap = 16;

// How TSprite::Draw puts an opaque pixel on the target.
enum TSpriteMode : int32_t {
    smPalette = 0,  // the palette entry of the value, opaque
    smShading = 1,  // colour bytes brightened or darkened by the level
    smCoverage = 2, // edge pixels blended with the second raster by their coverage
    smAlpha = 3,    // alpha byte from the coverage
    smSave = 4,     // target pixel saved into the second raster
};

// A part [Left, Right) of one raster row; empty when Left >= Right.
struct TRowSpan {
    int32_t Left = 0;
    int32_t Right = 0;

    bool empty() const { return Left >= Right; }
};

// What TSprite::DrawPieceImage draws: a piece's picture in a 32-bit sheet,
// its shading map (none when empty) and its coverage map.
struct TPieceImage {
    const TMyBitmap* Sheet = nullptr;
    int32_t SheetX = 0; // the piece's top-left in Sheet
    int32_t SheetY = 0;
    std::span<const uint8_t> Shade;
    std::span<const uint8_t> Cover;
    // The coverage blend reaches only as far as this raster's size in piece
    // coordinates, as mode 2 with it as the second raster does; its pixels
    // are not used.
    TMyBitmap* Under = nullptr;
    // When given, only the part Rows[y - RowsTop] of target row y is drawn,
    // for the rows the list reaches; the others are drawn whole.
    std::span<const TRowSpan> Rows;
    int32_t RowsTop = 0;
};

// A run of a row of a drag image that a frame shades or blends.
struct TLiftedSpan {
    int32_t Left = 0;
    int32_t Count = 0;
    // Where its first pixel's shading and coverage levels are.
    uint32_t Values = 0;
    // Only shading, of pixels where the image leaves what lies under it in sight.
    bool ShadeOnly = false;
};

// A piece's picture with what its edge and its outer shading do to each of
// its rows, kept row by row in one block of memory: a row's draw reads one
// place, a clipped draw starts at its first row, and the rows a draw will
// read can be asked for ahead. Made once from the picture and the coded maps.
//
// The pixels a row's coverage or shading touches are grouped into windows
// of edgeWindowLanes columns, each holding every column's coverage level
// (fullCoverageLevel where none) and shading level (neutralShadeLevel where
// none): a window is drawn in one step whatever its runs were.
class TPieceDrawing {
public:
    // Where a row lies in the block: the left columns of its windows at
    // Offset words, their levels from the next word on (the coverage levels
    // of a window, then its shading levels), then its pixels in sight.
    struct TRow {
        uint32_t Offset;
        uint16_t Windows;
        uint16_t Spare;
        // The row's solid span, which its drawing sets whatever lay under it.
        uint16_t SolidLeft;
        uint16_t SolidRight;
        // The pixels kept: from the row's first to its last pixel in sight.
        uint16_t PixelLeft;
        uint16_t PixelRight;
    };
    struct TFree {
        void operator()(TPieceDrawing* drawing) const;
    };
    using TPointer = std::unique_ptr<TPieceDrawing, TFree>;

    // From a w x h 32-bit picture, coded maps of its size (either may be
    // empty) and the solid span of each row; none when the picture is not
    // whole or the spans are not one a row within it.
    static TPointer Make(const TMyBitmap& picture, std::span<const uint8_t> cover,
                         std::span<const uint8_t> shade, std::span<const TRowSpan> solid);

    int32_t Width() const { return W; }
    int32_t Height() const { return H; }
    TRow Row(int32_t y) const
    {
        TRow row{};
        std::memcpy(&row, words() + size_t(y) * rowWords, sizeof row);
        return row;
    }
    const uint16_t* WindowLefts(const TRow& row) const
    {
        return reinterpret_cast<const uint16_t*>(words() + row.Offset);
    }
    // Window k's coverage levels, then its shading levels.
    const uint8_t* WindowLevels(const TRow& row, size_t k) const
    {
        return reinterpret_cast<const uint8_t*>(words() + row.Offset + leftsWords(row.Windows)) +
               k * windowLevelBytes;
    }
    const uint32_t* Pixels(const TRow& row) const
    {
        return words() + row.Offset + leftsWords(row.Windows) + size_t(row.Windows) * windowLevelBytes / 4;
    }
    // Asks the memory for the start of the row table without waiting for
    // anything, and for rows [top, top + rows) (reading the table).
    void PrefetchTable() const;
    void PrefetchRows(int32_t top, int32_t rows) const;
    // Asks for the table's entries of rows [top, top + rows) without reading
    // anything of the drawing, so the caller need not wait for it.
    void PrefetchTableRows(int32_t top, int32_t rows) const;
    // Everything it holds, as bytes.
    std::span<const uint8_t> Bytes() const
    {
        return {reinterpret_cast<const uint8_t*>(words()), size_t(Words) * sizeof(uint32_t)};
    }
    size_t MemoryBytes() const { return sizeof(*this) + size_t(Words) * sizeof(uint32_t); }

private:
    static constexpr size_t rowWords = sizeof(TRow) / sizeof(uint32_t);
    static constexpr size_t windowLevelBytes = 2 * edgeWindowLanes;
    // Rows follow one another with no padding: every read of a row is
    // unaligned anyway, and without padding a redraw touches fewer cache lines a row.
    static size_t leftsWords(size_t windows) { return (windows * sizeof(uint16_t) + 3) / 4; }
    // The row table, then the rows, right after these members.
    const uint32_t* words() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    uint32_t* words() { return reinterpret_cast<uint32_t*>(this + 1); }

    int32_t W = 0;
    int32_t H = 0;
    uint32_t Words = 0;
    uint32_t Unused = 0;
};

// Codes 8-bit maps as transparent and opaque runs and draws coded maps onto a
// 32-bit TMyBitmap, clipped. It holds only the drawing state; the coded data
// belongs to whoever asked for it.
class TSprite {
public:
    explicit TSprite(uint8_t key);

    // Mode 2 blends edge pixels by their coverage (the Smooth outline setting).
    bool Blend = true;
    // Outline collection in mode 2: where a pixel of OutlineMask has a zero
    // neighbour, the coverage goes into OutlineTarget instead of the target.
    bool Outline = false;
    // Addressed like the target with one extra column and row of margin (not owned).
    std::span<const uint8_t> OutlineMask;
    // Addressed like the target (not owned).
    std::span<uint8_t> OutlineTarget;
    int32_t OutlineStride = 0;
    // Map value coded as transparent.
    uint8_t Key = 0;
    // Filled from an 8-bit BMP's colour table; read by mode 0.
    TLogPalette Palette;
    // Sides (bit s = side s) whose edge pixels mode 2 does not blend.
    uint8_t SkipSides = 0;

    void SetBlend(bool on);
    void SetOutline(bool on, std::span<const uint8_t> mask, std::span<uint8_t> target, int32_t stride);
    void ClearOutline();

    // Codes the w x h map (rows stride bytes apart) into buffer, which ends
    // up holding exactly the coded bytes (`size`, the caller's estimate, is
    // not needed); returns the coded length (the buffer's size). Returns 0 with an empty buffer when the map
    // is empty, does not fit the source, or a row does not fit a 16-bit record.
    int32_t Compress(int32_t size, int32_t w, int32_t h, int32_t stride, std::span<const uint8_t> source,
                     TSpriteData& buffer) const;

    // Draws the coded w x h map at (x, y) of the 32-bit target, clipped to
    // clip (when given) and to the target. `second` is a 32-bit raster in
    // sprite coordinates, read in mode 2 and written in mode 4; drawing is
    // also clipped to it and to the outline maps in use.
    void Draw(int32_t mode, std::span<const uint8_t> data, TMyBitmap& target, int32_t x, int32_t y, int32_t w,
              int32_t h, const TRect* clip = nullptr, TMyBitmap* second = nullptr) const;

    // Draws a w x h piece at (x, y) of the target, clipped to clip and the
    // target, with the result of these steps in turn: mode 4 of the coverage
    // map into image.Under, the masked transfer of the picture, mode 1 of the
    // shading map and mode 2 of the coverage map with image.Under. It does
    // them row by row, keeping what lies under the edge pixels of a row to
    // itself, so that each row of the target is read from memory once.
    // Returns false, having drawn nothing, where these steps would not all
    // draw a whole row (the picture outside the sheet, outline collection on,
    // a target of one row): the caller then takes the steps one by one.
    bool DrawPieceImage(TMyBitmap& target, int32_t x, int32_t y, int32_t w, int32_t h, const TRect& clip,
                        const TPieceImage& image) const;

    // The spans of one row of a lifted image, in the order a drag frame
    // takes its steps: what lies under the image (back) shaded by the
    // shading level (mode 1), the image's pixels with a non-zero alpha put
    // over it, and each pixel blended by its coverage level (mode 2) with the
    // shaded back. A shading-only span stores back shaded: there the
    // image leaves back in sight, which the frame's row has just stored in
    // target, and reading it from back does not wait for those stores. Only the
    // image's columns [left, right) are drawn, and the rows target, back and
    // image start at its column left; shade and cover are indexed by each
    // span's Values.
    void DrawLiftedSpans(uint32_t* target, const uint32_t* back, const uint32_t* image,
                         std::span<const TLiftedSpan> spans, const uint8_t* shade, const uint8_t* cover,
                         int32_t left, int32_t right) const;

    // DrawPieceImage of a piece's drawing: the picture is the drawing's, the
    // shading and coverage maps are its records, under and rows as in image.
    bool DrawPieceImage(TMyBitmap& target, int32_t x, int32_t y, const TRect& clip,
                        const TPieceDrawing& drawing, const TPieceImage& image) const;

    // Writes the values of the opaque runs of the coded w x h map into map
    // (rows w bytes apart), leaving its other bytes; stops at a malformed record.
    static void Decode(std::span<const uint8_t> data, int32_t w, int32_t h, std::span<uint8_t> map);
};
