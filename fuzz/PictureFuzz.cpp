// Feeds arbitrary bytes to the picture decoder as a picture file of any
// format the toolkit reads: whole, and scaled as a thumbnail is.

#include "core/PictureDecoder.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)DecodePictureBytes(bytes);
    (void)ReadPictureSize(bytes);
    (void)DecodePictureBytes(bytes, {}, DefaultPictureLimits, TOrientation::Upright,
                             TDecodeRegion{QSize(64, 48), {}});
    return 0;
}
