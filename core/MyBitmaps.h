#pragma once

#include "core/Geometry.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

class QPainter;
class QString;

// The pixel formats of a buffer or a toolkit picture, by fixed ordinals.
enum TPixelFormat : int32_t {
    pfDevice = 0,
    pf1bit = 1,
    pf4bit = 2,
    pf8bit = 3,
    pf15bit = 4,
    pf16bit = 5,
    pf24bit = 6,
    pf32bit = 7,
    pfCustom = 8,
};

// Transfer modes of TMyBitmap::Blit.
enum TBlitMode : uint8_t {
    bmCopy = 0,
    bmMasked = 1,
    bmMaskedHalfAlpha = 2,
    bmAlphaBlend = 3,
    bmAlphaOnly = 4,
};

// Text-drawing flags of DrawTextAA, DrawTextInRect and EllipsizeText; their
// values are the ones stored with the callers' layouts.
enum TTextFlag : uint32_t {
    dtLeft = 0x0,
    dtCenter = 0x1,
    dtRight = 0x2,
    dtVCenter = 0x4,
    dtBottom = 0x8,
    dtWordBreak = 0x10,
    dtSingleLine = 0x20,
    dtCalcRect = 0x400,
    dtNoPrefix = 0x800,
    dtEditControl = 0x2000,
    dtEndEllipsis = 0x8000,
};

// The background colour of text samples; text in this colour is invisible.
inline constexpr uint32_t TextKeyColor = 0xFF010101;
// Reduces text drawn at four times the size: samples holds 4w x 4h samples
// of sampleBytes each, rows rowBytes apart, whose first byte is 0 for
// background and 255 for text; output pixel (x, y) gets the
// colour with the alpha count x 16 - 1 from the count of text samples in its
// 4 x 4 block (15, 31, ..., 255), and 0 without any.
void ReduceTextSamples(const uint8_t* samples, int32_t rowBytes, int32_t sampleBytes, int32_t w, int32_t h,
                       uint32_t color, uint32_t* out, int32_t outRowPixels);

struct TPaletteEntry {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

// A logical palette record with room for 256 entries.
struct TLogPalette {
    uint16_t palVersion = 0x300;
    uint16_t palNumEntries = 0;
    TPaletteEntry palPalEntry[256] = {};
};

static_assert(sizeof(TPaletteEntry) == 4);
static_assert(sizeof(TLogPalette) == 4 + 256 * 4);

// Row alignment of the 8-bit and 1-bit formats; only the low 16 bits of n count.
int32_t Align4(int32_t n);
int32_t Align8(int32_t n);
// Sets the record's entry count and swaps the first and third byte of each of
// that many entries (at most the record's 256).
void SwapPaletteRB(TLogPalette& palette, int32_t count);
// One row of the masked transfer (bmMasked) between rows that do not
// overlap: each source pixel with a non-zero alpha replaces the receiver's.
using TMaskedRowCopy = void (*)(uint32_t* d, const uint32_t* s, int32_t n);
// The fastest such row copy for this processor.
TMaskedRowCopy MaskedRowCopy();

// One row of the masked transfer put over a third row: each pixel of d is
// s's where s's alpha is non-zero, else b's. d may be neither s nor b.
using TRowSelect = void (*)(uint32_t* d, const uint32_t* s, const uint32_t* b, int32_t n);
// The fastest such row for this processor.
TRowSelect RowSelect();

// A row of n pixels from b with a picture put over its columns [from, to):
// d[i] is b[i] outside them, and inside s[i - from] where that pixel's alpha
// is non-zero, else b[i]. One call for the whole row, so that the short
// copies beside the picture cost no calls of their own. d may be neither s nor b.
using TRowSelectWithin = void (*)(uint32_t* d, const uint32_t* b, int32_t n, const uint32_t* s, int32_t from,
                                  int32_t to);
// The fastest such row for this processor.
TRowSelectWithin RowSelectWithin();

// Whether this processor runs the 512-bit vector paths (checked once).
bool ProcessorHasAvx512();

// The one toolkit image that display passes through (TMyBitmap::DrawTo); main thread only.
extern QImage SharedBitmap;

// The game's own raster buffer: 1-bit, 8-bit palettised or 32-bit BGRA rows
// (top-down, no gap), and a parallel 32-bit identity map telling which piece
// owns each pixel. 32-bit pixels are the bytes B, G, R, A, the same layout as
// QImage::Format_ARGB32 on little-endian machines.
class TMyBitmap {
public:
    TMyBitmap();
    ~TMyBitmap();
    TMyBitmap(const TMyBitmap&) = delete;
    TMyBitmap& operator=(const TMyBitmap&) = delete;

    int32_t Width = 0;
    int32_t Height = 0;
    TPixelFormat PixelFormat = pf32bit;
    uint8_t IDMapState = 0;
    TRect ClientRect{};

    // Life cycle and geometry.
    void SetSize(int32_t width, int32_t height);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetPixelFormat(TPixelFormat format);
    TRect GetClientRect() const { return {0, 0, Width, Height}; }
    void Allocate();
    // Address of row y; nullptr for a row outside the buffer or a format without storage.
    uint8_t* ScanLine(int32_t y);
    const uint8_t* ScanLine(int32_t y) const;
    // Bytes a row for the current format; 0 for formats without storage (and for
    // rows too long to address, which get no storage either).
    int32_t RowLength() const;
    // GetPixel and SetPixel work on 32-bit buffers inside the buffer only.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t value);
    void Clear();
    void AllocIDMap();
    void FreeIDMap();

    // The pixel bytes, RowLength() x Height of them, or nullptr when the buffer has no storage.
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(FData.get()); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(FData.get()); }
    size_t DataSize() const { return FDataSize; }
    uint32_t* IDMap() { return FIDMap.get(); }
    const uint32_t* IDMap() const { return FIDMap.get(); }

    // Exchange with the toolkit and files. Toolkit images of any 16, 24 or 32-bit
    // format are accepted (converted to ARGB32 where their bytes differ).

    // Reads an 8-bit palettised BMP; false (buffer and palette unchanged) for a
    // missing, short, non-8-bit or inconsistent file.
    bool LoadFromBMP(const QString& fileName, TLogPalette& palette);
    void AssignFromBitmap(const QImage& bitmap, uint32_t tint = 0xFFFFFFFF);
    void CopyFromBitmap(const QImage& picture);
    void CopyFromRaster(const QImage& image, const TRect& source, const TRect& dest);
    void DrawTo(QPainter& canvas, const TRect& rect) const;

    // Transfers between buffers; the receiver is this object. Every transfer is
    // clipped to both buffers and needs 32-bit pixels wherever it reads or
    // writes pixels (StampID and CopyWhereID also an identity map); anything
    // else is a no-op. A stretch onto a destination 1 pixel wide (or high)
    // takes the source rectangle's first column (row); destination pixels that
    // would map outside the source are left as they are.
    void Blit(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect, uint8_t mode);
    void StampID(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect, uint32_t id);
    void CopyWhereID(const TRect& rect, const TMyBitmap& source, uint32_t id, bool highlight);
    void StretchNearest(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect);
    // A buffer without 32-bit pixels resamples to transparent black.
    void ResampleBilinear(int32_t newWidth, int32_t newHeight);
    void AssignFrom(TMyBitmap& source, bool copy);
    // A set mask bit makes the pixel transparent black, a clear bit makes it opaque.
    // maskBytes is the length of the mask: rows it does not fully cover are left as they are.
    void MaskFrom1Bit(const uint8_t* mask, int32_t maskRowBits, size_t maskBytes);
    // The same for a mask known to cover all Height rows of maskRowBits bits.
    void MaskFrom1Bit(const uint8_t* mask, int32_t maskRowBits);

    // Text and effects (MyBitmapsText.cpp). Font sizes are pixel sizes; text
    // flags are the TTextFlag values below.

    // Text drawn without the toolkit's smoothing at four times the size and
    // reduced by counting samples (17 coverage levels), with an optional
    // blurred shadow (radius < 1: none), put into the rectangle with the blit
    // mode. Colours are pixel values.
    void DrawTextAA(const TRect& rect, const QString& text, int32_t fontSize, int32_t shadowRadius,
                    int32_t shadowDx, int32_t shadowDy, uint32_t textColor, uint32_t shadowColor,
                    uint32_t flags, uint8_t mode);
    // Text drawn by the toolkit (smoothed) over the rectangle's own content,
    // which becomes opaque; mode 2 halves its alpha afterwards. The colour is a
    // toolkit colour (red in the low byte).
    void DrawTextInRect(const TRect& rect, const QString& text, int32_t fontSize, uint32_t color,
                        uint32_t flags, uint8_t mode);
    // The text, shortened character by character with "..." when the flags ask
    // for an end ellipsis and it is wider than the canvas's device (or than
    // width, when given), measured with the canvas's font in the rectangle.
    static QString EllipsizeText(QPainter& canvas, const QString& text, const TRect& rect, uint32_t flags,
                                 int32_t width = -1);
    // A blurred shadow of the rectangle's content, (dx, dy) behind it (each
    // clamped to the radius); the area of the shadow replaces what was there.
    void DropShadow(const TRect& rect, int32_t radius, int32_t dx, int32_t dy, uint32_t shadowColor);
    // Inverts the colours of the rectangle's one-pixel border; twice restores it.
    void XorFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

private:
    bool HasPixels32() const;
    uint32_t* Row32(int32_t y) { return FData.get() + size_t(y) * size_t(Width); }
    const uint32_t* Row32(int32_t y) const { return FData.get() + size_t(y) * size_t(Width); }
    bool HasIDMap() const;
    void SizeChanged();
    void ApplyTint(uint32_t tint);

    // Words rather than bytes, so 32-bit rows can be read as pixels without aliasing
    // byte storage; FDataSize counts bytes.
    std::unique_ptr<uint32_t[]> FData;
    size_t FDataSize = 0;
    std::unique_ptr<uint32_t[]> FIDMap;
    size_t FIDMapSize = 0; // entries
};
