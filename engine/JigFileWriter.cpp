#include "engine/JigFileWriter.h"

#include <QImage>
#include <QImageWriter>

bool WriteJigBytes(QIODevice& device, const void* data, qint64 n)
{
    const auto* in = static_cast<const char*>(data);
    while (n > 0) {
        const qint64 written = device.write(in, n);
        if (written <= 0)
            return false;
        in += written;
        n -= written;
    }
    return true;
}

namespace {
bool writeImage(QIODevice& device, const QImage& image, const char* format)
{
    if (image.isNull())
        return false;
    QImageWriter writer(&device, format);
    return writer.write(image);
}
} // namespace

bool WriteJigBmp(QIODevice& device, const QImage& image)
{
    return writeImage(device, image, "bmp");
}

bool WriteJigJpeg(QIODevice& device, const QImage& image)
{
    return writeImage(device, image, "jpeg");
}
