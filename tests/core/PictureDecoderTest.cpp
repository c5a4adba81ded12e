#include "common/LyingPictures.h"
#include "common/PictureFixtures.h"

#include "core/PictureDecoder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PictureFixtures;

namespace {

void expectUpright(const TDecodedPicture& decoded, const TFixture& kind)
{
    ASSERT_TRUE(decoded.ok()) << kind.Name << ": " << decoded.Reason.toStdString();
    EXPECT_TRUE(decoded.Reason.isEmpty());
    EXPECT_EQ(decoded.Picture.format(), QImage::Format_ARGB32) << kind.Name;
    ASSERT_EQ(decoded.Picture.size(), kind.UprightSize) << kind.Name;
    for (const TProbe& probe : kind.Probes)
        EXPECT_TRUE(closeTo(decoded.Picture.pixel(probe.At), probe.Colour))
            << kind.Name << " at " << probe.At.x() << "," << probe.At.y() << ": " << std::hex
            << decoded.Picture.pixel(probe.At);
}

} // namespace

TEST(PictureDecoder, EveryKindOpensUprightAsThirtyTwoBits)
{
    QTemporaryDir temp;
    for (const TFixture& kind : openableKinds()) {
        ASSERT_FALSE(kind.Bytes.isEmpty()) << kind.Name;
        expectUpright(DecodePictureBytes(kind.Bytes), kind);
        const QString path = temp.filePath(QString::fromLatin1(kind.Name));
        ASSERT_TRUE(writeFile(path, kind.Bytes));
        expectUpright(DecodePictureFile(path), kind);
    }
}

TEST(PictureDecoder, PicturesBeyondTheLimitsAreRefusedBeforeDecoding)
{
    struct TCase {
        const char* name;
        QSize claimed;
        TPictureLimits limits;
    };
    const TCase cases[] = {
        {"wider than a side may be", {40000, 2}, DefaultPictureLimits},
        {"more pixels than allowed", {12000, 12000}, DefaultPictureLimits},
        {"one pixel past a small area", {101, 100}, {1000, 10000}},
        {"one pixel past a small side", {1001, 1}, {1000, 10000}},
    };
    for (const TCase& c : cases) {
        const TDecodedPicture decoded =
            DecodePictureBytes(bmpClaiming(c.claimed.width(), c.claimed.height()), {}, c.limits);
        EXPECT_EQ(decoded.Fault, TPictureFault::TooLarge) << c.name;
        EXPECT_TRUE(decoded.Picture.isNull()) << c.name;
        EXPECT_EQ(decoded.Reason, PictureTooLargeText(c.claimed, c.limits)) << c.name;
        EXPECT_TRUE(
            decoded.Reason.contains(QStringLiteral("%1 x %2").arg(c.claimed.width()).arg(c.claimed.height())))
            << c.name;
    }
    // At the limits a picture opens.
    const QImage atSide(1000, 10, QImage::Format_RGB32);
    EXPECT_TRUE(DecodePictureBytes(written(atSide, "png"), {}, {1000, 10000}).ok());
}

TEST(PictureDecoder, TheReaderGetsAnAllocationLimitForTheLimits)
{
    EXPECT_EQ(PictureAllocationMegabytes({1000, int64_t{1} << 20}), 8);
    EXPECT_EQ(PictureAllocationMegabytes(DefaultPictureLimits), 1024);
    EXPECT_EQ(PictureAllocationMegabytes({1, 1}), 1);
}

TEST(PictureDecoder, WhatIsNoPictureIsUnreadable)
{
    const QByteArray cases[] = {QByteArray(), QByteArray("not a picture at all"),
                                written(QImage(8, 8, QImage::Format_RGB32), "png").left(40)};
    for (const QByteArray& bytes : cases) {
        const TDecodedPicture decoded = DecodePictureBytes(bytes);
        EXPECT_EQ(decoded.Fault, TPictureFault::Unreadable);
        EXPECT_FALSE(decoded.Reason.isEmpty());
        EXPECT_TRUE(decoded.Picture.isNull());
    }
    EXPECT_EQ(DecodePictureFile(QStringLiteral("/no/such/picture.png")).Fault, TPictureFault::Unreadable);
}

TEST(PictureDecoder, TheSizeIsReadFromTheHeaderWithoutDecoding)
{
    const QImage picture(37, 21, QImage::Format_RGB32);
    EXPECT_EQ(ReadPictureSize(written(picture, "jpeg"), "jpeg"), QSize(37, 21));
    EXPECT_EQ(ReadPictureSize(written(picture, "png")), QSize(37, 21));
    EXPECT_FALSE(ReadPictureSize(QByteArray("not a picture at all")).isValid());
    EXPECT_FALSE(ReadPictureSize(written(picture, "png"), "jpeg").isValid());
}

// A thumbnail's decode: the whole picture at the size asked for, whether the
// format's reader scales as it decodes (JPEG) or not.
TEST(PictureDecoder, ScaledDecodesGiveTheAskedSize)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(qRgb(30, 160, 90));
    // A damaged 8-bit BMP: its pixels all name colour 200 of a table of two.
    QByteArray pastTable = LyingPictures::bmp8Claiming(4, 4, 0).left(54 + 8);
    pastTable += QByteArray(16, char(200));
    struct TCase {
        const char* name;
        QByteArray bytes;
    };
    const TCase cases[] = {
        {"png", written(picture, "png")},
        {"jpeg", written(picture, "jpeg")},
        {"bmp", written(picture, "bmp")},
        {"8-bit bmp", written(picture.convertToFormat(QImage::Format_Indexed8), "bmp")},
        {"8-bit bmp naming colours past its table", pastTable},
    };
    for (const TCase& c : cases) {
        const TDecodedPicture decoded =
            DecodePictureBytes(c.bytes, {}, DefaultPictureLimits, TOrientation::Upright, {QSize(10, 5), {}});
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.Reason.toStdString();
        EXPECT_EQ(decoded.Picture.size(), QSize(10, 5)) << c.name;
        EXPECT_EQ(decoded.Picture.format(), QImage::Format_ARGB32) << c.name;
    }
}
