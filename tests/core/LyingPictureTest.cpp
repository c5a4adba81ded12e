// Pictures whose headers lie about what their pixels cost: each is refused
// quickly and within a bounded amount of memory, from bytes and from a file.
#include "common/LyingPictures.h"
#include "common/PeakMemory.h"

#include "core/PictureDecoder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace LyingPictures;

// Generous: the target (well under half a second) is measured in bench/.
constexpr qint64 RefusalBoundMs = 5000;

} // namespace

TEST(LyingPicture, AreRefusedQuicklyAndWithinBoundedMemory)
{
    QTemporaryDir dir;
    // The files are small; none of them may cost 64 MB.
    constexpr int64_t memoryBound = 64LL << 20;
    for (const TLyingPicture& c : lyingPictures()) {
        ASSERT_LT(c.bytes.size(), 150) << c.name;
        ResetPeakMemory();
        const PeakMemoryRise memory;
        QElapsedTimer clock;
        clock.start();
        const TDecodedPicture fromBytes = DecodePictureBytes(c.bytes);
        const QString path = dir.filePath(QStringLiteral("picture"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const TDecodedPicture fromFile = DecodePictureFile(path);
        const qint64 elapsedMs = clock.elapsed();
        EXPECT_FALSE(fromBytes.ok()) << c.name;
        EXPECT_FALSE(fromFile.ok()) << c.name;
        EXPECT_FALSE(fromFile.Reason.isEmpty()) << c.name;
        EXPECT_LT(memory.bytes(), memoryBound) << c.name;
        EXPECT_LT(elapsedMs, RefusalBoundMs) << c.name;
        RecordProperty(c.name,
                       QStringLiteral("%1 ms, %2 MB").arg(elapsedMs).arg(memory.bytes() >> 20).toStdString());
    }
}

// The reader reports a GIF's first frame and an icon's directory entry, while
// the decoder makes the GIF's whole screen and the PNG an icon holds: every
// check is made at the size the decoder makes, before it decodes.
TEST(LyingPicture, EachIsCheckedAtTheSizeItsDecoderMakes)
{
    const TPictureLimits small{1000, 100000};
    struct TCase {
        const char* name;
        QByteArray bytes;
        TPictureLimits limits;
        QSize decoderSize;
        TPictureFault fault;
    };
    const TCase cases[] = {
        {"GIF of a 12816 x 9279 screen, frame 12816 x 34",
         gifOnLargeScreen(9279, 34),
         DefaultPictureLimits,
         {12816, 9279},
         TPictureFault::Unreadable},
        {"GIF of a 12816 x 9279 screen, frame 12816 x 63",
         gifOnLargeScreen(9279, 63),
         DefaultPictureLimits,
         {12816, 9279},
         TPictureFault::Unreadable},
        {"GIF of a 12816 x 16164 screen, frame 12816 x 34",
         gifOnLargeScreen(16164, 34),
         DefaultPictureLimits,
         {12816, 16164},
         TPictureFault::TooLarge},
        {"GIF of a 200 x 9279 screen, frame 200 x 34, small limits",
         gifOf(200, 9279, 200, 34),
         small,
         {200, 9279},
         TPictureFault::TooLarge},
        {"icon holding a PNG of 16384 x 8200",
         iconHolding(greyPngOfZeros(16384, 8200)),
         DefaultPictureLimits,
         {16384, 8200},
         TPictureFault::TooLarge},
        {"icon holding a PNG of 2000 x 100, small limits",
         iconHolding(greyPngOfZeros(2000, 100)),
         small,
         {2000, 100},
         TPictureFault::TooLarge},
    };
    // Far below what decoding any of them costs (100 MB and more for the large ones).
    constexpr int64_t memoryBound = 64LL << 20;
    for (const TCase& c : cases) {
        EXPECT_EQ(ReadPictureSize(c.bytes), c.decoderSize) << c.name;
        ResetPeakMemory();
        const PeakMemoryRise memory;
        QElapsedTimer clock;
        clock.start();
        const TDecodedPicture decoded = DecodePictureBytes(c.bytes, {}, c.limits);
        const qint64 elapsedMs = clock.elapsed();
        EXPECT_EQ(decoded.Fault, c.fault) << c.name;
        const QString reason =
            c.fault == TPictureFault::TooLarge
                ? PictureTooLargeText(c.decoderSize, c.limits)
                : QStringLiteral("The picture cannot be read: the file is too short for a picture of %1 x %2 "
                                 "pixels.")
                      .arg(c.decoderSize.width())
                      .arg(c.decoderSize.height());
        EXPECT_EQ(decoded.Reason, reason) << c.name;
        EXPECT_LT(memory.bytes(), memoryBound) << c.name;
        EXPECT_LT(elapsedMs, RefusalBoundMs) << c.name;
    }
}

TEST(LyingPicture, HonestPicturesOfTheSameKindsStillOpen)
{
    // A whole 8-bit BMP: header, palette and every row (padded to 4 bytes).
    QByteArray bmp = bmp8Claiming(3, 2, 0).left(54 + 8);
    qToLittleEndian<uint32_t>(54 + 8 + 8, bmp.data() + 2);
    bmp += QByteArray("\x00\x01\x00\x00\x01\x00\x01\x00", 8);
    const TDecodedPicture decoded = DecodePictureBytes(bmp);
    ASSERT_TRUE(decoded.ok()) << decoded.Reason.toStdString();
    EXPECT_EQ(decoded.Picture.size(), QSize(3, 2));
    // A GIF whose frame fits its screen.
    QByteArray gif = gifWithHugeFrame();
    qToLittleEndian<uint16_t>(16, gif.data() + 19 + 5);
    qToLittleEndian<uint16_t>(12, gif.data() + 19 + 7);
    const TDecodedPicture honestGif = DecodePictureBytes(gif);
    ASSERT_TRUE(honestGif.ok()) << honestGif.Reason.toStdString();
    EXPECT_EQ(honestGif.Picture.size(), QSize(16, 12));
    // A frame within a larger screen makes a picture of the screen, and an
    // icon's PNG a picture of the PNG's size.
    const TDecodedPicture onScreen = DecodePictureBytes(gifOf(40, 30, 10, 10));
    ASSERT_TRUE(onScreen.ok()) << onScreen.Reason.toStdString();
    EXPECT_EQ(onScreen.Picture.size(), QSize(40, 30));
    const TDecodedPicture icon = DecodePictureBytes(iconHolding(greyPngOfZeros(20, 10)));
    ASSERT_TRUE(icon.ok()) << icon.Reason.toStdString();
    EXPECT_EQ(icon.Picture.size(), QSize(20, 10));
    // A large picture of one colour, packed as tightly as its codec can.
    QImage grey(2100, 2100, QImage::Format_Grayscale8);
    grey.fill(128);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(grey.save(&png, "png", 0));
    const TDecodedPicture large = DecodePictureBytes(png.data());
    ASSERT_TRUE(large.ok()) << large.Reason.toStdString();
    EXPECT_EQ(large.Picture.size(), grey.size());
}

TEST(LyingPicture, APipeByAPicturesNameIsNeverOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skin.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const TDecodedPicture decoded = DecodePictureFile(path); // would wait for a writer for ever
    EXPECT_EQ(decoded.Fault, TPictureFault::Unreadable);
}
