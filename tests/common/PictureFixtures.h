#pragma once

// Small picture files of every kind a player may bring, written by code: the
// toolkit's own writer where it can make the kind, a few lines of JPEG or BMP
// by hand where it cannot (CMYK, an orientation tag, a header that claims a
// huge picture).

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPoint>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace PictureFixtures {

// A colour expected at a point of the upright picture.
struct TProbe {
    QPoint At;
    QRgb Colour;
};

struct TFixture {
    const char* Name;
    QByteArray Bytes;
    QSize UprightSize;
    std::vector<TProbe> Probes;
};

inline QByteArray written(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A picture whose left half is one colour and right half another.
inline QImage twoHalves(int width, int height, QColor left, QColor right, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x < width / 2 ? left : right).rgba());
    return image.convertToFormat(format);
}

inline void put16(QByteArray& out, int v)
{
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

// A baseline JPEG of 8 x 8 pixels with four components (Adobe CMYK, stored
// inverted as Adobe's programs write it) of one value each: one block per
// component, its DC term only.
inline QByteArray cmykJpeg(const uint8_t (&cmyk)[4])
{
    QByteArray out("\xFF\xD8", 2);
    // Adobe marker, transform 0: the four components are CMYK.
    out += QByteArray("\xFF\xEE\x00\x0E"
                      "Adobe\x00\x64\x00\x00\x00\x00\x00",
                      16);
    // One quantisation table of 8s: the DC term then is the value - 128.
    out += QByteArray("\xFF\xDB\x00\x43\x00", 5);
    out += QByteArray(64, char(8));
    // Frame: 8 bits, 8 x 8, four components without subsampling.
    out += QByteArray("\xFF\xC0\x00\x14\x08\x00\x08\x00\x08\x04", 10);
    for (char id = 1; id <= 4; ++id)
        out += QByteArray() + id + char(0x11) + char(0);
    // DC table: twelve 4-bit codes for the sizes 0..11; AC table: EOB only, code "0".
    out += QByteArray("\xFF\xC4\x00\x31\x00", 5);
    QByteArray counts(16, char(0));
    counts[3] = 12;
    out += counts;
    for (char size = 0; size < 12; ++size)
        out += size;
    out += char(0x10);
    QByteArray acCounts(16, char(0));
    acCounts[0] = 1;
    out += acCounts;
    out += char(0);
    out += QByteArray("\xFF\xDA\x00\x0E\x04\x01\x00\x02\x00\x03\x00\x04\x00\x00\x3F\x00", 16);

    uint32_t bits = 0;
    int count = 0;
    QByteArray scan;
    auto putBits = [&](uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1);
            if (++count == 8) {
                scan += char(bits);
                if ((bits & 0xFF) == 0xFF)
                    scan += char(0);
                bits = 0;
                count = 0;
            }
        }
    };
    for (const uint8_t value : cmyk) {
        const int diff = int(value) - 128;
        int size = 0;
        while ((std::abs(diff) >> size) != 0)
            ++size;
        putBits(uint32_t(size), 4);
        putBits(uint32_t(diff >= 0 ? diff : diff + (1 << size) - 1), size);
        putBits(0, 1); // end of block
    }
    if (count > 0)
        putBits((1u << (8 - count)) - 1, 8 - count);
    out += scan;
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

// The JPEG with an Exif orientation tag placed after its start marker.
inline QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("II*\x00\x08\x00\x00\x00", 8);
    tiff += QByteArray("\x01\x00", 2);         // one entry
    tiff += QByteArray("\x12\x01\x03\x00", 4); // Orientation, SHORT
    tiff += QByteArray("\x01\x00\x00\x00", 4); // one value
    tiff += char(orientation);
    tiff += QByteArray(3, char(0));
    tiff += QByteArray(4, char(0)); // no next directory
    QByteArray segment("\xFF\xE1", 2);
    put16(segment, 2 + 6 + int(tiff.size()));
    segment += QByteArray("Exif\x00\x00", 6);
    segment += tiff;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A BMP header that claims a picture of the given size, followed by a few pixels.
inline QByteArray bmpClaiming(int32_t width, int32_t height)
{
    QByteArray out(54, char(0));
    out[0] = 'B';
    out[1] = 'M';
    qToLittleEndian<uint32_t>(54 + 64, out.data() + 2);
    qToLittleEndian<uint32_t>(54, out.data() + 10);
    qToLittleEndian<uint32_t>(40, out.data() + 14);
    qToLittleEndian<int32_t>(width, out.data() + 18);
    qToLittleEndian<int32_t>(height, out.data() + 22);
    qToLittleEndian<uint16_t>(1, out.data() + 26);
    qToLittleEndian<uint16_t>(24, out.data() + 28);
    out += QByteArray(64, char(0x40));
    return out;
}

// Every kind of picture that must open, with what it must look like upright.
inline std::vector<TFixture> openableKinds()
{
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb dark = qRgb(40, 40, 40);
    const QRgb light = qRgb(220, 220, 220);
    std::vector<TFixture> kinds;
    const QImage grey = twoHalves(16, 8, QColor(dark), QColor(light), QImage::Format_Grayscale8);
    kinds.push_back(
        {"greyscale JPEG", written(grey, "jpeg", 100), {16, 8}, {{{1, 4}, dark}, {{14, 4}, light}}});
    kinds.push_back({"greyscale PNG", written(grey, "png"), {16, 8}, {{{1, 4}, dark}, {{14, 4}, light}}});
    QImage palette = twoHalves(16, 8, QColor(red), QColor(blue), QImage::Format_Indexed8);
    kinds.push_back({"palettised PNG", written(palette, "png"), {16, 8}, {{{1, 4}, red}, {{14, 4}, blue}}});
    kinds.push_back({"palettised picture as JPEG",
                     written(palette, "jpeg", 100),
                     {16, 8},
                     {{{1, 4}, red}, {{14, 4}, blue}}});
    const QImage deep = twoHalves(16, 8, QColor(red), QColor(blue), QImage::Format_RGBA64);
    kinds.push_back({"16-bit PNG", written(deep, "png"), {16, 8}, {{{1, 4}, red}, {{14, 4}, blue}}});
    const QImage deepGrey = twoHalves(16, 8, QColor(dark), QColor(light), QImage::Format_Grayscale16);
    kinds.push_back(
        {"16-bit greyscale PNG", written(deepGrey, "png"), {16, 8}, {{{1, 4}, dark}, {{14, 4}, light}}});
    kinds.push_back({"CMYK JPEG", cmykJpeg({255, 0, 0, 255}), {8, 8}, {{{0, 0}, red}, {{7, 7}, red}}});
    // Turned a quarter clockwise: the left half comes to the top.
    const QImage wide = twoHalves(16, 8, QColor(red), QColor(blue), QImage::Format_RGB32);
    kinds.push_back({"JPEG with an orientation tag",
                     withOrientation(written(wide, "jpeg", 100), 6),
                     {8, 16},
                     {{{4, 1}, red}, {{4, 14}, blue}}});
    return kinds;
}

inline bool closeTo(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace PictureFixtures
