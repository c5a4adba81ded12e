#pragma once

// Small pictures whose headers lie about what their pixels cost, made by
// code: a GIF frame far larger than its screen, a thin frame on a screen far
// larger than its bytes could hold, GIFs far larger than their bytes could
// hold, BMP headers that promise pixels the file does not hold.

#include <QByteArray>
#include <QSize>
#include <QtEndian>

#include <climits>
#include <cstdint>
#include <vector>

namespace LyingPictures {

inline void putLe16(QByteArray& out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// A GIF of a screen and one frame of two colours, its pixel codes only a
// clear code and the end.
inline QByteArray gifOf(int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    QByteArray out("GIF89a");
    putLe16(out, screenWidth);
    putLe16(out, screenHeight);
    out += QByteArray("\x80\x00\x00", 3);             // a global table of two colours
    out += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6); // black, white
    out += char(0x2C);                                // image descriptor
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, frameWidth);
    putLe16(out, frameHeight);
    out += char(0);
    out += QByteArray("\x02\x01\x2C\x00", 4); // code size 2, clear + end of data
    out += char(0x3B);
    return out;
}

// A GIF whose screen is 16 x 12 but whose one frame claims 12816 x 16164.
inline QByteArray gifWithHugeFrame()
{
    return gifOf(16, 12, 12816, 16164);
}

// A GIF of a thin frame at the top of a screen of that width: the reader
// reports the frame's size, while the decoder fills the whole screen.
inline QByteArray gifOnLargeScreen(int screenHeight, int frameHeight)
{
    constexpr int screenWidth = 12816;
    return gifOf(screenWidth, screenHeight, screenWidth, frameHeight);
}

// GIFs of a few dozen bytes whose one thin frame lies on a screen far larger
// than their bytes could fill, and that screen.
struct TLargeScreenGif {
    const char* name;
    QByteArray bytes;
    QSize screen;
};

inline std::vector<TLargeScreenGif> largeScreenGifs()
{
    return {
        {"GIF of a 12816 x 9279 screen, frame 12816 x 34", gifOnLargeScreen(9279, 34), {12816, 9279}},
        {"GIF of a 12816 x 9279 screen, frame 12816 x 63", gifOnLargeScreen(9279, 63), {12816, 9279}},
        {"GIF of a 12816 x 16164 screen, frame 12816 x 34", gifOnLargeScreen(16164, 34), {12816, 16164}},
    };
}

// A BMP header for a picture of the size and bits a pixel, with only a
// palette and no pixels after it (the compression: 0 none, 1 run-length).
inline QByteArray bmpClaiming(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression)
{
    QByteArray out(54, char(0));
    out[0] = 'B';
    out[1] = 'M';
    qToLittleEndian<uint32_t>(54 + 8 + 4, out.data() + 2);
    qToLittleEndian<uint32_t>(54 + 8, out.data() + 10);
    qToLittleEndian<uint32_t>(40, out.data() + 14);
    qToLittleEndian<int32_t>(width, out.data() + 18);
    qToLittleEndian<int32_t>(height, out.data() + 22);
    qToLittleEndian<uint16_t>(1, out.data() + 26);
    qToLittleEndian<uint16_t>(bitsPerPixel, out.data() + 28);
    qToLittleEndian<uint32_t>(compression, out.data() + 30);
    qToLittleEndian<uint32_t>(2, out.data() + 46); // two colours
    out += QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    out += QByteArray("\x00\x01\x00\x00", 4); // a run of nothing, then the end of the line
    return out;
}

inline QByteArray bmp8Claiming(int32_t width, int32_t height, uint32_t compression)
{
    return bmpClaiming(width, height, 8, compression);
}

inline void putBe32(QByteArray& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

// The CRC a PNG chunk ends with, over its type and data.
inline uint32_t pngCrc(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    putBe32(out, uint32_t(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    putBe32(out, pngCrc(typed));
    return out;
}

// A zlib stream of count zero bytes, written without holding them: one block
// of fixed codes, a zero, then copies of 258 bytes from one back, then zeros
// for what is left.
inline QByteArray zlibOfZeros(int64_t count)
{
    QByteArray out("\x78\x01", 2);
    uint32_t bits = 0;
    int used = 0;
    const auto put = [&](uint32_t code, int length) { // Huffman codes go highest bit first
        for (int i = length - 1; i >= 0; --i) {
            bits |= ((code >> i) & 1) << used;
            if (++used == 8) {
                out += char(bits);
                bits = 0;
                used = 0;
            }
        }
    };
    put(0b110, 3);                  // the last block, fixed codes (its bits read lowest first)
    constexpr uint32_t zero = 0x30; // literal 0, 8 bits
    constexpr uint32_t copy258 = 0xC5;
    constexpr int64_t copyBytes = 258;
    put(zero, 8);
    for (int64_t i = 0; i < (count - 1) / copyBytes; ++i) {
        put(copy258, 8);
        put(0, 5); // from one byte back
    }
    for (int64_t i = 0; i < (count - 1) % copyBytes; ++i)
        put(zero, 8);
    put(0, 7); // end of the block
    if (used > 0)
        out += char(bits);
    putBe32(out, uint32_t(count % 65521) << 16 | 1); // Adler-32 of zeros
    return out;
}

// An 8-bit grey PNG of one colour, every row filtered by nothing.
inline QByteArray greyPngOfZeros(int width, int height)
{
    QByteArray header;
    putBe32(header, uint32_t(width));
    putBe32(header, uint32_t(height));
    header += QByteArray("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", zlibOfZeros(int64_t{height} * (width + 1))) + pngChunk("IEND", {});
}

// An icon file whose one image is the PNG given, while its directory entry
// says 16 x 16 (the size the reader reports).
inline QByteArray iconHolding(const QByteArray& png)
{
    QByteArray out;
    putLe16(out, 0);
    putLe16(out, 1); // an icon
    putLe16(out, 1); // of one image
    out += QByteArray("\x10\x10\x00\x00", 4);
    putLe16(out, 1);  // planes
    putLe16(out, 32); // bits a pixel
    const uint32_t imageAt = uint32_t(out.size()) + 8;
    for (const uint32_t value : {uint32_t(png.size()), imageAt})
        for (int shift = 0; shift < 32; shift += 8)
            out += char((value >> shift) & 0xFF);
    return out + png;
}

struct TLyingPicture {
    const char* name;
    QByteArray bytes;
};

inline std::vector<TLyingPicture> lyingPictures()
{
    return {
        {"GIF whose frame is 12816 x 16164 on a 16 x 12 screen", gifWithHugeFrame()},
        {"8-bit BMP of 10000 x 10000 without pixels", bmp8Claiming(10000, 10000, 0)},
        {"8-bit BMP of 11000 x 11000 upside down without pixels", bmp8Claiming(11000, -11000, 0)},
        {"8-bit run-length BMP of 10000 x 10000 in 4 bytes", bmp8Claiming(10000, 10000, 1)},
        {"GIF whose screen is 12816 x 9279 around a frame of 12816 x 34", gifOnLargeScreen(9279, 34)},
        {"GIF whose screen is 12816 x 9279 around a frame of 12816 x 63", gifOnLargeScreen(9279, 63)},
        {"GIF whose screen is 12816 x 16164 around a frame of 12816 x 34", gifOnLargeScreen(16164, 34)},
        // Honest headers, far too few bytes for what they name.
        {"GIF of 12816 x 9279", gifOf(12816, 9279, 12816, 9279)},
        {"GIF of 1041 x 32256", gifOf(1041, 32256, 1041, 32256)},
        // Row bytes times height pass 64 bits.
        {"BMP of 2147483647 x 2147483647 at 65535 bits a pixel", bmpClaiming(INT32_MAX, INT32_MAX, 65535, 0)},
    };
}

} // namespace LyingPictures
