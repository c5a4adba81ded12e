/*
 * Turns the first image of a Windows cursor file (a 32-bit BGRA bitmap followed by a 1-bit mask)
 * into a QCursor with its hot spot. It also keeps one program-wide table of custom cursors by
 * number. CursorFromCurData checks the directory header, the first directory entry and the bitmap
 * header, then passes the bytes to decodeImage. LoadCursorResource feeds it a file from the Qt
 * resources. SetScreenCursor fills the table that ScreenCursor reads.
 */
#include "app/widgets/Cursors.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace {

// Header sizes of the cursor file format.
constexpr qsizetype DirHeaderBytes = 6;
constexpr qsizetype DirEntryBytes = 16;
constexpr quint32 BitmapHeaderBytes = 40;
constexpr quint16 CursorResourceType = 2;
constexpr quint16 ColourBitsPerPixel = 32;
// Larger cursors are refused; a cursor is a small picture.
constexpr qint32 MaxCursorSidePixels = 256;

QHash<int, QCursor>& screenCursors()
{
    // A function-local static is built on first use and is shared by SetScreenCursor and
    // ScreenCursor.
    static QHash<int, QCursor> cursors;
    return cursors;
}

quint16 readU16(const QByteArray& data, qsizetype offset)
{
    // The caller must make sure that offset + 2 does not pass the end of data.
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

quint32 readU32(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// The 32-bit colour rows and the 1-bit mask (rows bottom-up, each padded to 4 bytes) as a picture.
QImage decodeImage(const QByteArray& data, quint32 offset, qint32 width, qint32 height)
{
    const qsizetype colourRowBytes = qsizetype(width) * 4;
    // Each mask row is padded to 32 bits: width 20 gives 4 bytes, and width 33 gives 8.
    const qsizetype maskRowBytes = ((width + 31) / 32) * 4;
    const qsizetype colourStart = offset + BitmapHeaderBytes;
    const qsizetype maskStart = colourStart + colourRowBytes * height;
    // For a 32x32 image this needs offset + 40 + 4096 + 128 bytes, or nothing is decoded.
    if (maskStart + maskRowBytes * height > data.size())
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    bool anyAlpha = false;
    for (qint32 y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const uchar*>(data.constData() + colourStart +
                                                            colourRowBytes * (height - 1 - y));
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (qint32 x = 0; x < width; ++x) {
            const uchar* p = source + x * 4;
            // Each pixel is stored as blue, green, red, alpha.
            row[x] = qRgba(p[2], p[1], p[0], p[3]);
            anyAlpha = anyAlpha || p[3] != 0;
        }
    }
    // Only when every alpha byte is zero does the mask decide transparency.
    if (!anyAlpha) {
        // No alpha in the colours: the mask tells which pixels are transparent.
        for (qint32 y = 0; y < height; ++y) {
            const auto* mask = reinterpret_cast<const uchar*>(data.constData() + maskStart +
                                                              maskRowBytes * (height - 1 - y));
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (qint32 x = 0; x < width; ++x) {
                // The highest bit is the leftmost pixel: x = 9 reads byte 1, shifted right by 6.
                const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
                // A mask bit of 1 clears the pixel; any other pixel is forced fully opaque.
                row[x] = transparent ? 0 : (row[x] | 0xFF000000u);
            }
        }
    }
    return image;
}

} // namespace

void SetScreenCursor(int index, const QCursor& cursor)
{
    screenCursors().insert(index, cursor);
}

QCursor ScreenCursor(int index)
{
    return screenCursors().value(index, QCursor(Qt::ArrowCursor));
}

std::optional<QCursor> CursorFromCurData(const QByteArray& data)
{
    // The minimum is 22 bytes: the 6-byte directory header plus one 16-byte entry.
    if (data.size() < DirHeaderBytes + DirEntryBytes)
        return std::nullopt;
    // The reserved word must be 0, the type 2 and the image count at least 1; only the first entry
    // is read.
    if (readU16(data, 0) != 0 || readU16(data, 2) != CursorResourceType || readU16(data, 4) < 1)
        return std::nullopt;
    const int hotX = readU16(data, DirHeaderBytes + 4);
    const int hotY = readU16(data, DirHeaderBytes + 6);
    const quint32 size = readU32(data, DirHeaderBytes + 8);
    const quint32 offset = readU32(data, DirHeaderBytes + 12);
    // Comparing size against data.size() - offset avoids the unsigned overflow that offset + size
    // could produce.
    if (offset > quint32(data.size()) || size > quint32(data.size()) - offset || size < BitmapHeaderBytes)
        return std::nullopt;
    if (readU32(data, offset) != BitmapHeaderBytes)
        return std::nullopt;
    // A field above the signed range turns negative and fails the width check below.
    const auto width = static_cast<qint32>(readU32(data, offset + 4));
    // The height counts both the colour rows and the mask rows, so it is twice the picture's
    // height.
    const auto doubleHeight = static_cast<qint32>(readU32(data, offset + 8));
    const quint16 bits = readU16(data, offset + 14);
    const quint32 compression = readU32(data, offset + 16);
    if (width < 1 || width > MaxCursorSidePixels || doubleHeight < 2 ||
        doubleHeight > 2 * MaxCursorSidePixels || doubleHeight % 2 != 0 || bits != ColourBitsPerPixel ||
        compression != 0)
        return std::nullopt;
    const qint32 height = doubleHeight / 2;
    // The hot spot must lie inside the picture.
    if (hotX >= width || hotY >= height)
        return std::nullopt;
    // Cutting the data to the declared image size makes decodeImage's bounds check hold within it
    // too.
    const QImage image = decodeImage(data.left(qsizetype(offset) + size), offset, width, height);
    if (image.isNull())
        return std::nullopt;
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

std::optional<QCursor> LoadCursorResource(const QString& name)
{
    QFile file(QStringLiteral(":/cursors/%1.cur").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return CursorFromCurData(file.readAll());
}
