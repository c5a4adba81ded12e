#include "core/PictureDecoder.h"

#include "core/UtilFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

constexpr int64_t BytesPerMegabyte = int64_t{1} << 20;
constexpr int64_t DecodedBytesPerPixel = 8; // 16 bits a channel, the widest a reader gives
constexpr int64_t MillionPixels = 1000000;

TDecodedPicture fault(TPictureFault kind, const QString& reason)
{
    TDecodedPicture result;
    result.Fault = kind;
    result.Reason = reason;
    return result;
}

// A picture of more pixels than this must come from a file of at least one
// byte for every MaxPixelsPerFileByte of them. Codecs pack a few thousand
// pixels into a byte only for a picture of one colour (LZW about 2,700, a
// deflated 8-bit row about 1,000), so honest pictures pass, while a header
// of a hundred bytes cannot make a decoder fill hundreds of megabytes.
constexpr int64_t PixelsFromAnyFile = int64_t{1} << 22; // 16 MB at 32 bits
constexpr int64_t MaxPixelsPerFileByte = 4096;

bool tooFewBytesFor(QSize size, const QIODevice& device)
{
    const int64_t pixels = int64_t{size.width()} * size.height();
    return pixels > PixelsFromAnyFile && !device.isSequential() &&
           device.size() < pixels / MaxPixelsPerFileByte;
}

constexpr int BmpFileHeaderBytes = 14;
constexpr int BmpCoreHeaderBytes = 12;
constexpr int BmpInfoHeaderBytes = 40;
// Run-length coded pixels: two bytes give at most 255 pixels.
constexpr int64_t BmpMostPixelsPerRleByte = 128;

// A BMP whose header promises more pixel bytes than the file holds. Such a
// file of a hundred bytes would otherwise be decoded into a picture of
// hundreds of megabytes of nothing.
bool bmpPixelBlockMissing(QIODevice& device)
{
    if (device.isSequential())
        return false;
    const QByteArray head = device.peek(BmpFileHeaderBytes + BmpInfoHeaderBytes);
    if (head.size() < BmpFileHeaderBytes + BmpCoreHeaderBytes || !head.startsWith("BM"))
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const int64_t dataOffset = qFromLittleEndian<quint32>(bytes + 10);
    const uint32_t infoSize = qFromLittleEndian<quint32>(bytes + 14);
    int64_t width = 0;
    int64_t height = 0;
    int64_t bitsPerPixel = 0;
    uint32_t compression = 0;
    if (infoSize == BmpCoreHeaderBytes) {
        width = qFromLittleEndian<quint16>(bytes + 18);
        height = qFromLittleEndian<quint16>(bytes + 20);
        bitsPerPixel = qFromLittleEndian<quint16>(bytes + 24);
    } else if (head.size() >= BmpFileHeaderBytes + BmpInfoHeaderBytes) {
        width = qFromLittleEndian<qint32>(bytes + 18);
        height = qFromLittleEndian<qint32>(bytes + 22);
        bitsPerPixel = qFromLittleEndian<quint16>(bytes + 28);
        compression = qFromLittleEndian<quint32>(bytes + 30);
    } else {
        return false; // the toolkit refuses it
    }
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    const int64_t dataBytes = device.size() - dataOffset;
    if (dataBytes < 0)
        return true;
    constexpr uint32_t rle8 = 1;
    constexpr uint32_t rle4 = 2;
    if (compression == rle8 || compression == rle4)
        return width * height > dataBytes * BmpMostPixelsPerRleByte;
    // Row bytes times height can pass 64 bits: divided instead.
    const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return height > 0 && rowBytes > dataBytes / height;
}

// Reads the GIF's blocks and tells whether a frame reaches outside the
// screen its header gives: the decoder would make a picture of the frame's
// size, however small the screen. O(file size); the device is left where it was.
class TGifFrameScan {
public:
    explicit TGifFrameScan(QIODevice& device) : device(device), start(device.pos()) {}
    ~TGifFrameScan() { device.seek(start); }
    TGifFrameScan(const TGifFrameScan&) = delete;
    TGifFrameScan& operator=(const TGifFrameScan&) = delete;

    bool frameOutsideScreen()
    {
        constexpr int headerBytes = 13;
        const QByteArray header = device.read(headerBytes);
        if (header.size() < headerBytes || !header.startsWith("GIF"))
            return false;
        const auto* h = reinterpret_cast<const uchar*>(header.constData());
        const int32_t screenWidth = qFromLittleEndian<quint16>(h + 6);
        const int32_t screenHeight = qFromLittleEndian<quint16>(h + 8);
        if (!skipColourTable(h[10]))
            return false;
        for (;;) {
            char kind = 0;
            if (!device.getChar(&kind))
                return false;
            if (kind == char(0x21)) { // extension: its label, then sub-blocks
                if (!device.getChar(&kind) || !skipSubBlocks())
                    return false;
            } else if (kind == char(0x2C)) { // a frame
                const QByteArray frame = device.read(9);
                if (frame.size() < 9)
                    return false;
                const auto* f = reinterpret_cast<const uchar*>(frame.constData());
                const int32_t right = qFromLittleEndian<quint16>(f) + qFromLittleEndian<quint16>(f + 4);
                const int32_t bottom = qFromLittleEndian<quint16>(f + 2) + qFromLittleEndian<quint16>(f + 6);
                if (right > screenWidth || bottom > screenHeight)
                    return true;
                char codeSize = 0;
                if (!skipColourTable(f[8]) || !device.getChar(&codeSize) || !skipSubBlocks())
                    return false;
            } else {
                return false; // the trailer, or something the decoder refuses anyway
            }
        }
    }

private:
    bool skip(qint64 bytes)
    {
        const qint64 to = device.pos() + bytes;
        return to <= device.size() && device.seek(to);
    }
    bool skipColourTable(uchar flags)
    {
        constexpr uchar hasTable = 0x80;
        return (flags & hasTable) == 0 || skip(3 * (qint64{2} << (flags & 7)));
    }
    bool skipSubBlocks()
    {
        char length = 0;
        while (device.getChar(&length) && length != 0)
            if (!skip(uchar(length)))
                return false;
        return length == 0;
    }

    QIODevice& device;
    qint64 start;
};

bool gifFrameOutsideScreen(QIODevice& device)
{
    if (device.isSequential())
        return false;
    return TGifFrameScan(device).frameOutsideScreen();
}

// A side read from a file's header, as the toolkit's int: a value past the
// largest int stays past every limit instead of turning negative.
int32_t sideFrom(uint32_t stored)
{
    return static_cast<int32_t>(std::min<uint32_t>(stored, INT32_MAX));
}

// A GIF's logical screen. The reader reports the size of the first frame,
// while the decoder makes a picture of the whole screen and fills it: a
// screen of 12816 x 9279 around a frame of one thin strip costs 475 MB from
// a file of 40 bytes. Invalid for any other file.
QSize gifScreenSize(QIODevice& device)
{
    constexpr int signatureBytes = 6;
    constexpr int headerBytes = 10; // the signature, then the screen's width and height
    const QByteArray header = device.peek(headerBytes);
    if (header.size() < headerBytes)
        return {};
    const QByteArray signature = header.left(signatureBytes);
    if (signature != "GIF87a" && signature != "GIF89a")
        return {};
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    return {qFromLittleEndian<quint16>(h + 6), qFromLittleEndian<quint16>(h + 8)};
}

// The size of the PNG an icon or cursor file holds as its first image. The
// reader reports the size its directory entry gives (at most 256 x 256),
// while the decoder makes a picture of the PNG's own size, however large.
// Invalid when the first image is no PNG or the file is no icon; the device
// is left where it was.
QSize iconPngSize(QIODevice& device)
{
    constexpr int directoryBytes = 6;
    constexpr int entryBytes = 16;
    constexpr int entryOffsetAt = 12; // where the image's offset lies in its entry
    constexpr int pngHeadBytes = 24;  // signature, IHDR's length and type, width, height
    if (device.isSequential())
        return {};
    const QByteArray head = device.peek(directoryBytes + entryBytes);
    if (head.size() < directoryBytes + entryBytes)
        return {};
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const uint16_t type = qFromLittleEndian<quint16>(h + 2);
    constexpr uint16_t icon = 1;
    constexpr uint16_t cursor = 2;
    if (qFromLittleEndian<quint16>(h) != 0 || (type != icon && type != cursor) ||
        qFromLittleEndian<quint16>(h + 4) == 0)
        return {};
    const qint64 imageAt = qFromLittleEndian<quint32>(h + directoryBytes + entryOffsetAt);
    const qint64 start = device.pos();
    if (imageAt > device.size() - start - pngHeadBytes || !device.seek(start + imageAt))
        return {};
    const QByteArray png = device.read(pngHeadBytes);
    device.seek(start);
    if (png.size() < pngHeadBytes || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return {};
    const auto* p = reinterpret_cast<const uchar*>(png.constData());
    return {sideFrom(qFromBigEndian<quint32>(p + 16)), sideFrom(qFromBigEndian<quint32>(p + 20))};
}

// What the decoder makes beyond what the reader reports, from the headers of
// the formats whose decoder does (invalid for the others): read before the
// reader moves the device.
QSize extentBeyondReport(QIODevice& device)
{
    return gifScreenSize(device).expandedTo(iconPngSize(device));
}

// The size of the picture the decoder will make: every check of a picture's
// cost is made at this size, never at the smaller one the reader reports.
QSize sizeTheDecoderMakes(QSize reported, QSize beyondReport)
{
    return reported.isValid() ? reported.expandedTo(beyondReport) : reported;
}

// What the reader says went wrong, in a sentence.
QString unreadableText(const QImageReader& reader)
{
    const QString detail = reader.errorString();
    return detail.isEmpty() ? QStringLiteral("The picture cannot be read.")
                            : QStringLiteral("The picture cannot be read: %1.").arg(detail);
}

} // namespace

bool PictureSizeFits(QSize size, const TPictureLimits& limits)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= limits.maxSidePixels &&
           size.height() <= limits.maxSidePixels && int64_t{size.width()} * size.height() <= limits.maxPixels;
}

int PictureAllocationMegabytes(const TPictureLimits& limits)
{
    const int64_t megabytes =
        (limits.maxPixels * DecodedBytesPerPixel + BytesPerMegabyte - 1) / BytesPerMegabyte;
    return static_cast<int>(std::clamp<int64_t>(megabytes, 1, INT_MAX));
}

QString PictureTooLargeText(QSize size, const TPictureLimits& limits)
{
    const QLocale locale = QLocale::c();
    return QStringLiteral("The picture is too large to open: %1 x %2 pixels. Pictures may have at most "
                          "%3 pixels a side and %4 million pixels in all.")
        .arg(size.width())
        .arg(size.height())
        .arg(limits.maxSidePixels)
        .arg(locale.toString(limits.maxPixels / MillionPixels));
}

void SetPictureReaderLimit()
{
    static std::once_flag once;
    std::call_once(
        once, [] { QImageReader::setAllocationLimit(PictureAllocationMegabytes(DefaultPictureLimits)); });
}

QSize ReadPictureSize(const QByteArray& bytes, const QByteArray& format)
{
    SetPictureReaderLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    const QSize beyondReport = extentBeyondReport(buffer);
    QImageReader reader(&buffer, format);
    return reader.canRead() ? sizeTheDecoderMakes(reader.size(), beyondReport) : QSize();
}

namespace {

TDecodedPicture decodeRegion(QIODevice& device, const QByteArray& format, const TPictureLimits& limits,
                             TOrientation orientation, const TDecodeRegion& region)
{
    SetPictureReaderLimit();
    const bool headerLies = bmpPixelBlockMissing(device) || gifFrameOutsideScreen(device);
    const QSize beyondReport = extentBeyondReport(device);
    QImageReader reader(&device, format);
    reader.setAutoTransform(orientation == TOrientation::Upright);
    // The caller's limits are kept here, from the header: the toolkit's
    // allocation limit is the whole process's, set once for the largest
    // picture allowed, and never lowered or raised for one decode.
    const QSize size = sizeTheDecoderMakes(reader.size(), beyondReport);
    if (!size.isValid())
        return fault(TPictureFault::Unreadable, unreadableText(reader));
    if (!PictureSizeFits(size, limits))
        return fault(TPictureFault::TooLarge, PictureTooLargeText(size, limits));
    if (headerLies)
        return fault(TPictureFault::Unreadable,
                     QStringLiteral("The picture cannot be read: its contents do not match its header."));
    if (tooFewBytesFor(size, device))
        return fault(TPictureFault::Unreadable,
                     QStringLiteral("The picture cannot be read: the file is too short for a picture of "
                                    "%1 x %2 pixels.")
                         .arg(size.width())
                         .arg(size.height()));
    // Only a reader that scales as it decodes is asked to. The toolkit scales
    // for the others by painting the decoded picture, palette and all, and
    // that has crashed on a damaged palette picture; those are scaled here
    // once their pixels are 32-bit.
    QSize scaleAfter;
    if (!region.ScaledSize.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(region.ScaledSize);
    else if (!region.ScaledSize.isEmpty())
        scaleAfter = region.ScaledSize;
    else if (!region.ClipRect.isEmpty())
        reader.setClipRect(region.ClipRect);
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return fault(TPictureFault::Unreadable, unreadableText(reader));
    if (!PictureSizeFits(decoded.size(), limits))
        return fault(TPictureFault::TooLarge, PictureTooLargeText(decoded.size(), limits));
    // An opaque 32-bit picture already holds 0xff in every alpha byte, so it
    // is relabelled in place instead of copied.
    if (decoded.format() == QImage::Format_RGB32)
        decoded.reinterpretAsFormat(QImage::Format_ARGB32);
    TDecodedPicture result;
    result.Picture = decoded.format() == QImage::Format_ARGB32
                         ? std::move(decoded)
                         : decoded.convertToFormat(QImage::Format_ARGB32);
    if (scaleAfter.isValid() && !result.Picture.isNull()) {
        // The size asked for is that of the stored pixels, before turning upright.
        if (reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            scaleAfter.transpose();
        result.Picture = result.Picture.scaled(scaleAfter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (result.Picture.isNull())
        return fault(TPictureFault::OutOfMemory,
                     QStringLiteral("There is not enough memory to open the picture."));
    return result;
}

} // namespace

TDecodedPicture DecodePicture(QIODevice& device, const QByteArray& format, const TPictureLimits& limits,
                              TOrientation orientation)
{
    return decodeRegion(device, format, limits, orientation, {});
}

TDecodedPicture DecodePictureBytes(const QByteArray& bytes, const QByteArray& format,
                                   const TPictureLimits& limits, TOrientation orientation,
                                   const TDecodeRegion& region)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return fault(TPictureFault::Unreadable, QStringLiteral("The picture cannot be read."));
    return decodeRegion(buffer, format, limits, orientation, region);
}

TDecodedPicture DecodePictureBytes(const QByteArray& bytes, const QByteArray& format,
                                   const TPictureLimits& limits, TOrientation orientation)
{
    return DecodePictureBytes(bytes, format, limits, orientation, {});
}

TDecodedPicture DecodePictureFile(const QString& path, const TPictureLimits& limits)
{
    // A FIFO or a device by a picture's name would block the game for good.
    if (QFileInfo::exists(path) && !IsRegularFile(path))
        return fault(TPictureFault::Unreadable,
                     QStringLiteral("The picture cannot be read: it is not a file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fault(TPictureFault::Unreadable,
                     QStringLiteral("The picture cannot be read: %1.").arg(file.errorString()));
    return DecodePicture(file, {}, limits);
}
