#pragma once

#include "core/Geometry.h"

#include <QImage>

#include <cstdint>
#include <memory>

class QPainter;

// Pixel-format ordinals of the toolkit the game was first written for.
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

int32_t Align4(int32_t n);
int32_t Align8(int32_t n);
// Sets the record's entry count and swaps the first and third byte of each of that many entries.
void SwapPaletteRB(TLogPalette& palette, int32_t count);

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
    uint8_t* ScanLine(int32_t y);
    const uint8_t* ScanLine(int32_t y) const;
    int32_t RowLength() const; // bytes a row for the current format, 0 for formats without storage
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t value);
    void Clear();
    void AllocIDMap();
    void FreeIDMap();

    uint8_t* Data() { return FData.get(); }
    const uint8_t* Data() const { return FData.get(); }
    size_t DataSize() const { return FDataSize; }
    uint32_t* IDMap() { return FIDMap.get(); }
    const uint32_t* IDMap() const { return FIDMap.get(); }

    // Exchange with the toolkit and files.
    bool LoadFromBMP(const QString& fileName, TLogPalette& palette);
    void AssignFromBitmap(const QImage& bitmap, uint32_t tint = 0xFFFFFFFF);
    void CopyFromBitmap(const QImage& picture);
    void CopyFromRaster(const QImage& image, const TRect& source, const TRect& dest);
    void DrawTo(QPainter& canvas, const TRect& rect) const;

    // Transfers between buffers; the receiver is this object.
    void Blit(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect, uint8_t mode);
    void StampID(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect, uint32_t id);
    void CopyWhereID(const TRect& rect, const TMyBitmap& source, uint32_t id, bool highlight);
    void StretchNearest(const TRect& dest, const TMyBitmap& source, const TRect& sourceRect);
    void ResampleBilinear(int32_t newWidth, int32_t newHeight);
    void AssignFrom(TMyBitmap& source, bool copy);
    void MaskFrom1Bit(const uint8_t* mask, int32_t maskRowBits);

private:
    std::unique_ptr<uint8_t[]> FData;
    size_t FDataSize = 0;
    std::unique_ptr<uint32_t[]> FIDMap;
    size_t FIDMapSize = 0; // entries
};
