#pragma once

// Small pictures whose headers lie about what their pixels cost, made by
// code: a GIF frame far larger than its screen, BMP headers that promise
// pixels the file does not hold.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <vector>

namespace LyingPictures {

inline void putLe16(QByteArray& out, int value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// A GIF whose screen is 16 x 12 but whose one frame claims 12816 x 16164.
inline QByteArray gifWithHugeFrame()
{
    QByteArray out("GIF89a");
    putLe16(out, 16);
    putLe16(out, 12);
    out += QByteArray("\x80\x00\x00", 3);             // a global table of two colours
    out += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6); // black, white
    out += char(0x2C);                                // image descriptor
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, 12816);
    putLe16(out, 16164);
    out += char(0);
    out += QByteArray("\x02\x01\x2C\x00", 4); // code size 2, clear + end of data
    out += char(0x3B);
    return out;
}

// An 8-bit BMP header for a picture of the size, with only a palette and no
// pixels after it (the compression: 0 none, 1 run-length).
inline QByteArray bmp8Claiming(int32_t width, int32_t height, uint32_t compression)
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
    qToLittleEndian<uint16_t>(8, out.data() + 28);
    qToLittleEndian<uint32_t>(compression, out.data() + 30);
    qToLittleEndian<uint32_t>(2, out.data() + 46); // two colours
    out += QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    out += QByteArray("\x00\x01\x00\x00", 4); // a run of nothing, then the end of the line
    return out;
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
    };
}

} // namespace LyingPictures
