#pragma once

// Small pictures whose headers lie about what their pixels cost, made by
// code: a GIF frame far larger than its screen, GIFs far larger than their
// bytes could hold, BMP headers that promise pixels the file does not hold.

#include <QByteArray>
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
        // Honest headers, far too few bytes for what they name.
        {"GIF of 12816 x 9279", gifOf(12816, 9279, 12816, 9279)},
        {"GIF of 1041 x 32256", gifOf(1041, 32256, 1041, 32256)},
        // Row bytes times height pass 64 bits.
        {"BMP of 2147483647 x 2147483647 at 65535 bits a pixel", bmpClaiming(INT32_MAX, INT32_MAX, 65535, 0)},
    };
}

} // namespace LyingPictures
