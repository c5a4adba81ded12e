/*
 * Tests the picture decoder. It checks that every fixture kind decodes upright to ARGB32 from
 * bytes and from a file, and that a picture whose header claims a size past the limits is refused.
 * It also checks that the process-wide allocation limit stays fixed while decodes with their own
 * limits run on many threads. The remaining tests cover faults for input that is no picture,
 * reading the size from the header alone, and scaled decodes. Each decode returns a
 * TDecodedPicture whose Fault, Reason and Picture are checked together.
 */
#include "common/LyingPictures.h"
#include "common/PictureFixtures.h"

#include "core/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace PictureFixtures;

namespace {

// Checks a successful decode: no reason text, ARGB32, the kind's upright size and each probe
// colour within closeTo, printing the actual pixel in hex on failure.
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
    // Each kind is decoded from memory and again from a file named after the kind, and both must
    // give the same upright picture.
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
    // Limits are a largest side and a largest pixel count. With {1000, 10000}, 101 x 100 = 10100
    // pixels is one row past the area, and 1001 x 1 is one past the side.
    const TCase cases[] = {
        {"wider than a side may be", {40000, 2}, DefaultPictureLimits},
        {"more pixels than allowed", {12000, 12000}, DefaultPictureLimits},
        {"one pixel past a small area", {101, 100}, {1000, 10000}},
        {"one pixel past a small side", {1001, 1}, {1000, 10000}},
    };
    for (const TCase& c : cases) {
        // bmpClaiming only names the size in a header, so the refusal has to come from the header
        // before any pixels are decoded.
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
    // 1000 x 10 is exactly the largest side and exactly 10000 pixels, so both limits are
    // inclusive.
    EXPECT_TRUE(DecodePictureBytes(written(atSide, "png"), {}, {1000, 10000}).ok());
}

TEST(PictureDecoder, TheReaderGetsAnAllocationLimitForTheLimits)
{
    EXPECT_EQ(PictureAllocationMegabytes({1000, int64_t{1} << 20}), 8);
    EXPECT_EQ(PictureAllocationMegabytes(DefaultPictureLimits), 1024);
    // A one-pixel limit still gives 1 megabyte, not zero.
    EXPECT_EQ(PictureAllocationMegabytes({1, 1}), 1);
}

// The toolkit's allocation limit is one for the whole process, and pictures
// are decoded on several threads at once: decodes with limits of their own
// never change it. So a small decode can neither refuse a large picture
// decoded after or beside it (by the decoder or by the toolkit's own reader),
// nor raise the limit under a hostile one; each caller's limits still hold.
TEST(PictureDecoder, EachCallersLimitsLeaveTheProcessLimitAlone)
{
    const TPictureLimits tight{100, 10000};
    const QByteArray small = written(QImage(8, 8, QImage::Format_RGB32), "png");
    QImage photo(2000, 1500, QImage::Format_RGB32); // 12 MB decoded
    photo.fill(qRgb(90, 120, 200));
    const QByteArray large = written(photo, "png");
    const QByteArray hostile = bmpClaiming(12000, 12000);
    const QByteArray stripOnScreen = LyingPictures::gifOnLargeScreen(9279, 34);

    // A tight decode runs first, and the process limit afterwards must still be the one for the
    // default limits, not one shrunk to fit tight.
    ASSERT_TRUE(DecodePictureBytes(small, {}, tight).ok());
    const int processLimit = QImageReader::allocationLimit();
    EXPECT_EQ(processLimit, PictureAllocationMegabytes(DefaultPictureLimits));
    QBuffer device;
    device.setData(large);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    // The toolkit's own reader then opens the 12 MB picture, which a limit lowered for the tight
    // decode would have refused.
    EXPECT_EQ(QImageReader(&device).read().size(), photo.size())
        << "the toolkit's reader after a small decode";

    struct Decode {
        const char* name;
        const QByteArray& bytes;
        TPictureLimits limits;
        TPictureFault expected;
    };
    const Decode decodes[] = {
        {"a small picture within tight limits", small, tight, TPictureFault::None},
        {"a large picture within the default limits", large, DefaultPictureLimits, TPictureFault::None},
        {"a large picture beyond tight limits", large, tight, TPictureFault::TooLarge},
        {"a hostile header beyond the default limits", hostile, DefaultPictureLimits,
         TPictureFault::TooLarge},
        {"a thin GIF frame on a screen its bytes cannot fill", stripOnScreen, DefaultPictureLimits,
         TPictureFault::Unreadable},
    };
    // Each kind once on this thread, then all of them at once, each on a thread of its own.
    for (const Decode& d : decodes)
        EXPECT_EQ(DecodePictureBytes(d.bytes, {}, d.limits).Fault, d.expected) << d.name;
    EXPECT_EQ(QImageReader::allocationLimit(), processLimit);
    constexpr int rounds = 4;
    // There is one atomic counter per decode because the threads write concurrently; the counters
    // start at zero.
    std::vector<std::atomic<int>> wrong(std::size(decodes));
    {
        // The jthreads join when this block ends, so the counters are read only after every decode
        // has finished.
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < std::size(decodes); ++i)
            threads.emplace_back([&, i] {
                for (int round = 0; round < rounds; ++round) {
                    const TDecodedPicture got = DecodePictureBytes(decodes[i].bytes, {}, decodes[i].limits);
                    if (got.Fault != decodes[i].expected)
                        ++wrong[i];
                }
            });
    }
    for (size_t i = 0; i < std::size(decodes); ++i)
        EXPECT_EQ(wrong[i].load(), 0) << decodes[i].name;
    EXPECT_EQ(QImageReader::allocationLimit(), processLimit);
}

TEST(PictureDecoder, WhatIsNoPictureIsUnreadable)
{
    // No bytes, plain text and a PNG cut to its first 40 bytes must all fail the same way.
    const QByteArray cases[] = {QByteArray(), QByteArray("not a picture at all"),
                                written(QImage(8, 8, QImage::Format_RGB32), "png").left(40)};
    for (const QByteArray& bytes : cases) {
        const TDecodedPicture decoded = DecodePictureBytes(bytes);
        EXPECT_EQ(decoded.Fault, TPictureFault::Unreadable);
        EXPECT_FALSE(decoded.Reason.isEmpty());
        EXPECT_TRUE(decoded.Picture.isNull());
    }
    // A missing file is reported as Unreadable too, not as a separate fault.
    EXPECT_EQ(DecodePictureFile(QStringLiteral("/no/such/picture.png")).Fault, TPictureFault::Unreadable);
}

TEST(PictureDecoder, TheSizeIsReadFromTheHeaderWithoutDecoding)
{
    const QImage picture(37, 21, QImage::Format_RGB32);
    EXPECT_EQ(ReadPictureSize(written(picture, "jpeg"), "jpeg"), QSize(37, 21));
    EXPECT_EQ(ReadPictureSize(written(picture, "png")), QSize(37, 21));
    EXPECT_FALSE(ReadPictureSize(QByteArray("not a picture at all")).isValid());
    // A wrong format hint gives an invalid size even for a well-formed PNG, so a given hint is
    // used instead of detecting the format from the bytes.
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
        // The last argument asks for 10 x 5, a quarter of the 40 x 20 picture on each side; even
        // the index past the table must decode to that size.
        const TDecodedPicture decoded =
            DecodePictureBytes(c.bytes, {}, DefaultPictureLimits, TOrientation::Upright, {QSize(10, 5), {}});
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.Reason.toStdString();
        EXPECT_EQ(decoded.Picture.size(), QSize(10, 5)) << c.name;
        EXPECT_EQ(decoded.Picture.format(), QImage::Format_ARGB32) << c.name;
    }
}
