#include "core/PictureDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <climits>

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

QSize ReadPictureSize(const QByteArray& bytes, const QByteArray& format, const TPictureLimits& limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(PictureAllocationMegabytes(limits));
    return reader.canRead() ? reader.size() : QSize();
}

namespace {

TDecodedPicture decodeRegion(QIODevice& device, const QByteArray& format, const TPictureLimits& limits,
                             TOrientation orientation, const TDecodeRegion& region)
{
    QImageReader reader(&device, format);
    reader.setAllocationLimit(PictureAllocationMegabytes(limits));
    reader.setAutoTransform(orientation == TOrientation::Upright);
    const QSize size = reader.size();
    if (size.isValid() && !PictureSizeFits(size, limits))
        return fault(TPictureFault::TooLarge, PictureTooLargeText(size, limits));
    if (!region.ScaledSize.isEmpty())
        reader.setScaledSize(region.ScaledSize);
    else if (!region.ClipRect.isEmpty())
        reader.setClipRect(region.ClipRect);
    QImage decoded;
    // The allocation limit stops a picture whose header told no size.
    if (!reader.read(&decoded) || decoded.isNull())
        return fault(TPictureFault::Unreadable, unreadableText(reader));
    if (!PictureSizeFits(decoded.size(), limits))
        return fault(TPictureFault::TooLarge, PictureTooLargeText(decoded.size(), limits));
    TDecodedPicture result;
    result.Picture = decoded.format() == QImage::Format_ARGB32
                         ? std::move(decoded)
                         : decoded.convertToFormat(QImage::Format_ARGB32);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fault(TPictureFault::Unreadable,
                     QStringLiteral("The picture cannot be read: %1.").arg(file.errorString()));
    return DecodePicture(file, {}, limits);
}
