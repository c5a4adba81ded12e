#include "engine/Sprites.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t kWordBytes = 4;
constexpr int64_t kMaxRecordBytes = 0xFFFF; // a row record's length is a 16-bit field
constexpr int32_t kMaxRunPixels = 0xFFFF;   // a run's pixel count is a 16-bit field
constexpr int32_t kPixelBytes = 4;
constexpr int32_t kNeutralShade = 32;
constexpr int32_t kFullCoverage = 16;
constexpr int32_t kHalfCoverage = 8;
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t readWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeWord(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

// Row access of a 32-bit raster whose pixel data covers all its rows.
struct TPixelRows {
    uint8_t* base = nullptr;
    size_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;

    uint8_t* at(int64_t x, int64_t y) const { return base + size_t(y) * stride + size_t(x) * kPixelBytes; }
};

bool pixelRowsOf(TMyBitmap& bitmap, TPixelRows& rows)
{
    if (bitmap.PixelFormat != pf32bit || bitmap.Width <= 0 || bitmap.Height <= 0 || bitmap.Data() == nullptr)
        return false;
    const size_t stride = size_t(bitmap.Width) * kPixelBytes;
    if (bitmap.DataSize() < stride * size_t(bitmap.Height))
        return false;
    rows = {bitmap.Data(), stride, bitmap.Width, bitmap.Height};
    return true;
}

// Length of the row record at pos, or 0 when it is malformed or runs past the data.
size_t recordLength(std::span<const uint8_t> data, size_t pos)
{
    if (data.size() - pos < kWordBytes)
        return 0;
    const size_t length = readWord(data.data() + pos) & 0xFFFF;
    if (length < kWordBytes || length > data.size() - pos)
        return 0;
    return length;
}

// Walks `rows` row records from pos and hands each visible opaque part to
// put(row, offset from the visible left, values, count). One header read per
// run; transparent runs cost nothing else.
template <typename Put>
void walkRuns(std::span<const uint8_t> data, size_t pos, int32_t rows, int32_t skipX, int32_t w, Put&& put)
{
    const int32_t end = skipX + w;
    for (int32_t r = 0; r < rows; ++r) {
        const size_t length = recordLength(data, pos);
        if (length == 0)
            return;
        const size_t recordEnd = pos + length;
        size_t p = pos + kWordBytes;
        int32_t col = 0;
        while (col < end && recordEnd - p >= kWordBytes) {
            const uint32_t header = readWord(data.data() + p);
            const int32_t n = int32_t(header & 0xFFFF);
            p += kWordBytes;
            if ((header >> 16) == srOpaque) {
                if (size_t(n) > recordEnd - p)
                    break;
                const int32_t from = std::max(col, skipX);
                const int32_t to = std::min(col + n, end);
                if (from < to)
                    put(r, from - skipX, data.data() + p + (from - col), to - from);
                p += size_t(n);
            }
            col += n;
        }
        pos = recordEnd;
    }
}

// clamp(i - kShadeBias, 0, 255): a colour byte plus a shading step plus the bias indexes it.
constexpr int32_t kShadeBias = 64;
constexpr auto kSaturate = [] {
    std::array<uint8_t, 256 + 2 * kShadeBias> table{};
    for (int32_t i = 0; i < int32_t(table.size()); ++i)
        table[size_t(i)] = uint8_t(std::clamp(i - kShadeBias, 0, 255));
    return table;
}();

// Each colour byte moved by 2 x (level - 32), clamped to a byte; alpha kept.
void shadePixel(uint8_t* p, uint8_t value)
{
    const int32_t biased = ((value & 63) - kNeutralShade) * 2 + kShadeBias;
    p[0] = kSaturate[size_t(p[0] + biased)];
    p[1] = kSaturate[size_t(p[1] + biased)];
    p[2] = kSaturate[size_t(p[2] + biased)];
}

// Each colour byte q + trunc((p - q) x c / 16); alpha kept. A coverage above
// full (16 sixteenths) counts as full and keeps the pixel.
void blendPixel(uint8_t* p, const uint8_t* q, int32_t c)
{
    if (c >= kFullCoverage)
        return;
    for (int b = 0; b < 3; ++b)
        p[b] = uint8_t(q[b] + (p[b] - q[b]) * c / kFullCoverage);
}

// The visible part of a draw after clipping: target origin (x, y), sprite
// offset (skipX, skipY), size w x h.
struct TVisible {
    int64_t x = 0;
    int64_t y = 0;
    int64_t skipX = 0;
    int64_t skipY = 0;
    int64_t w = 0;
    int64_t h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
};

// Clips one axis: pos and size of the sprite against [low, high); skip is
// how many sprite pixels fall before low.
void clipAxis(int64_t& pos, int64_t& size, int64_t& skip, int32_t low, int32_t high)
{
    if (pos < low) {
        skip = low - pos;
        pos = low;
        size -= skip;
    }
    if (pos + size > high)
        size = high - pos;
}

TVisible clipSprite(int32_t x, int32_t y, int32_t w, int32_t h, const TRect& clip)
{
    TVisible v{x, y, 0, 0, w, h};
    clipAxis(v.x, v.w, v.skipX, clip.Left, clip.Right);
    clipAxis(v.y, v.h, v.skipY, clip.Top, clip.Bottom);
    return v;
}

} // namespace

TSprite::TSprite(uint8_t key) : Key(key) {}

void TSprite::SetBlend(bool on)
{
    Blend = on;
}

void TSprite::SetOutline(bool on, std::span<const uint8_t> mask, std::span<uint8_t> target, int32_t stride)
{
    Outline = on;
    OutlineMask = mask;
    OutlineTarget = target;
    OutlineStride = stride;
}

void TSprite::ClearOutline()
{
    Outline = false;
}

// O(w x h). The rows are coded into a scratch buffer of this thread that is
// large enough for any row, then handed over at their exact length: one
// allocation of the final size for every sprite, and no copying of runs
// through the vector's growth. `size` is not needed for that.
int32_t TSprite::Compress(int32_t /*size*/, int32_t w, int32_t h, int32_t stride,
                          std::span<const uint8_t> source, TSpriteData& buffer) const
{
    buffer.clear();
    if (w <= 0 || h <= 0 || w > kMaxRunPixels || stride < w)
        return 0;
    if (size_t(h - 1) * size_t(stride) + size_t(w) > source.size())
        return 0;
    // A row record holds its header, at most one run header a pixel and one value a pixel.
    const size_t rowBound = kWordBytes + size_t(w) * (kWordBytes + 1);
    thread_local std::vector<uint8_t> scratch;
    size_t used = 0;
    for (int32_t row = 0; row < h; ++row) {
        if (scratch.size() - used < rowBound)
            scratch.resize(std::max(scratch.size() * 2, used + rowBound));
        const uint8_t* src = source.data() + size_t(row) * size_t(stride);
        uint8_t* const record = scratch.data() + used;
        uint8_t* out = record + kWordBytes;
        int32_t i = 0;
        while (i < w) {
            const bool opaque = src[i] != Key;
            int32_t j = i + 1;
            if (opaque) {
                while (j < w && src[j] != Key)
                    ++j;
            } else {
                while (j < w && src[j] == Key)
                    ++j;
            }
            writeWord(out, uint32_t(j - i) | uint32_t(opaque ? srOpaque : srTransparent) << 16);
            out += kWordBytes;
            if (opaque) {
                std::memcpy(out, src + i, size_t(j - i));
                out += j - i;
            }
            i = j;
        }
        const auto length = size_t(out - record);
        if (int64_t(length) > kMaxRecordBytes)
            return 0;
        writeWord(record, uint32_t(length));
        used += length;
    }
    buffer.assign(scratch.data(), scratch.data() + used);
    return int32_t(used);
}

// O(visible pixels + runs).
void TSprite::Draw(int32_t mode, std::span<const uint8_t> data, TMyBitmap& target, int32_t x, int32_t y,
                   int32_t w, int32_t h, const TRect* clip, TMyBitmap* second) const
{
    if (data.empty() || target.Height <= 1 || mode < smPalette || mode > smSave)
        return;
    TPixelRows out;
    if (!pixelRowsOf(target, out))
        return;
    TRect bounds = clip ? *clip : target.GetClientRect();
    bounds.Left = std::max(bounds.Left, 0);
    bounds.Top = std::max(bounds.Top, 0);
    bounds.Right = std::min(bounds.Right, target.Width);
    bounds.Bottom = std::min(bounds.Bottom, target.Height);
    TVisible v = clipSprite(x, y, w, h, bounds);
    if (v.empty())
        return;

    // The second raster is in sprite coordinates: draw only where it exists.
    TPixelRows back;
    if (mode == smCoverage || mode == smSave) {
        if (second == nullptr || !pixelRowsOf(*second, back))
            return;
        v.w = std::min(v.w, back.width - v.skipX);
        v.h = std::min(v.h, back.height - v.skipY);
    }
    const bool collect = mode == smCoverage && Outline;
    const int64_t outlineStride = OutlineStride;
    if (collect) {
        if (outlineStride <= 0)
            return;
        // The mask is read one pixel around each target pixel, one row and column in.
        const int64_t maskRows = int64_t(OutlineMask.size()) / outlineStride;
        const int64_t outlineRows = int64_t(OutlineTarget.size()) / outlineStride;
        v.w = std::min(v.w, outlineStride - 2 - v.x);
        v.h = std::min({v.h, maskRows - 2 - v.y, outlineRows - v.y});
    }
    if (v.empty())
        return;

    size_t pos = 0;
    for (int64_t r = 0; r < v.skipY; ++r) {
        const size_t length = recordLength(data, pos);
        if (length == 0)
            return;
        pos += length;
    }

    const auto targetAt = [&](int32_t r, int32_t offset) { return out.at(v.x + offset, v.y + r); };
    const auto secondAt = [&](int32_t r, int32_t offset) { return back.at(v.skipX + offset, v.skipY + r); };
    const int32_t skipX = int32_t(v.skipX);
    const int32_t visibleW = int32_t(v.w);
    const int32_t visibleH = int32_t(v.h);

    switch (mode) {
    case smPalette: {
        // The palette as opaque pixel values, so that each pixel is one store.
        std::array<uint32_t, 256> pixels;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const TPaletteEntry& entry = Palette.palPalEntry[i];
            pixels[i] = kOpaque | uint32_t(entry.peRed) << 16 | uint32_t(entry.peGreen) << 8 | entry.peBlue;
        }
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     uint8_t* p = targetAt(r, offset);
                     for (int32_t k = 0; k < n; ++k, p += kPixelBytes)
                         std::memcpy(p, &pixels[values[k]], kPixelBytes);
                 });
        break;
    }
    case smShading:
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     uint8_t* p = targetAt(r, offset);
                     for (int32_t k = 0; k < n; ++k, p += kPixelBytes)
                         shadePixel(p, values[k]);
                 });
        break;
    case smCoverage: {
        // Sides whose edge pixels blend: none with blending off.
        const uint32_t blendSides = Blend ? uint32_t(~SkipSides) & 15u : 0u;
        const auto put = [blendSides](uint8_t* p, const uint8_t* q, uint8_t value) {
            const int32_t c = value & 63;
            if ((blendSides >> (value >> 6)) & 1u)
                blendPixel(p, q, c);
            else if (c < kHalfCoverage)
                std::memcpy(p, q, kPixelBytes);
        };
        if (!collect) {
            walkRuns(data, pos, visibleH, skipX, visibleW,
                     [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                         uint8_t* p = targetAt(r, offset);
                         const uint8_t* q = secondAt(r, offset);
                         for (int32_t k = 0; k < n; ++k, p += kPixelBytes, q += kPixelBytes)
                             put(p, q, values[k]);
                     });
            break;
        }
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     uint8_t* p = targetAt(r, offset);
                     const uint8_t* q = secondAt(r, offset);
                     const uint8_t* mask =
                         OutlineMask.data() + (v.y + r + 1) * outlineStride + v.x + 1 + offset;
                     uint8_t* outline = OutlineTarget.data() + (v.y + r) * outlineStride + v.x + offset;
                     for (int32_t k = 0; k < n; ++k, p += kPixelBytes, q += kPixelBytes) {
                         const uint8_t* m = mask + k;
                         if (m[-1] == 0 || m[1] == 0 || m[-outlineStride] == 0 || m[outlineStride] == 0)
                             outline[k] = uint8_t(values[k] & 63);
                         else
                             put(p, q, values[k]);
                     }
                 });
        break;
    }
    case smAlpha:
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t* values, int32_t n) {
                     uint8_t* p = targetAt(r, offset);
                     for (int32_t k = 0; k < n; ++k, p += kPixelBytes)
                         p[3] = uint8_t((values[k] & 63) * kFullCoverage); // kept to 8 bits
                 });
        break;
    case smSave:
        walkRuns(data, pos, visibleH, skipX, visibleW,
                 [&](int32_t r, int32_t offset, const uint8_t*, int32_t n) {
                     std::memcpy(secondAt(r, offset), targetAt(r, offset), size_t(n) * kPixelBytes);
                 });
        break;
    default:
        break;
    }
}
