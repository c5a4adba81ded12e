/*
 * Loads every openable picture fixture through two entry points and checks the result.
 * LoadPictureToBitmap must always give an upright 32-bit ARGB image, and must refuse an oversized
 * file with the game's message while leaving the target untouched. DecodeJigPicture keeps the
 * pixels in their stored orientation, and returns false for sizes beyond the board limits.
 */
#include "common/PictureFixtures.h"

#include "core/PictureDecoder.h"
#include "engine/JigFileReader.h"
#include "engine/Jigsaw.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PictureFixtures;

namespace {

// Size is asserted fatally because probing a wrong-sized picture could read outside it. The probes
// are in upright coordinates, so a picture kept sideways is checked only for format and size.
void expectLooksLike(const QImage& picture, const TFixture& kind, QSize size)
{
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32) << kind.Name;
    ASSERT_EQ(picture.size(), size) << kind.Name;
    if (size != kind.UprightSize)
        return;
    for (const TProbe& probe : kind.Probes)
        EXPECT_TRUE(closeTo(picture.pixel(probe.At), probe.Colour))
            << kind.Name << " at " << probe.At.x() << "," << probe.At.y();
}

// Picks out fixtures by name alone; these store their pixels transposed.
bool isOrientationKind(const TFixture& kind)
{
    return QByteArray(kind.Name).contains("orientation");
}

} // namespace

// Pictures for new jigsaws, skins and textures: upright and 32-bit whatever the file holds.
TEST(LoadPictureToBitmap, EveryKindOfPictureArrivesUprightAsThirtyTwoBits)
{
    QTemporaryDir folder;
    for (const TFixture& kind : openableKinds()) {
        const QString path = folder.filePath(QString::fromLatin1(kind.Name));
        ASSERT_TRUE(writeFile(path, kind.Bytes));
        QImage bitmap;
        ASSERT_NO_THROW(LoadPictureToBitmap(path, bitmap)) << kind.Name;
        expectLooksLike(bitmap, kind, kind.UprightSize);
    }
}

TEST(LoadPictureToBitmap, TooLargePictureIsRefusedWithTheGameMessage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("huge.bmp");
    ASSERT_TRUE(writeFile(path, bmpClaiming(40000, 3)));
    // Pre-sized to 2 x 2 so the refusal can be shown to leave the target as it was.
    QImage bitmap(2, 2, QImage::Format_ARGB32);
    try {
        LoadPictureToBitmap(path, bitmap);
        ADD_FAILURE() << "a picture beyond the limits was loaded";
    } catch (const ExceptPicture& e) {
        // The message is the path, ": ", then the limit text for the claimed 40000 x 3 size.
        EXPECT_EQ(QString::fromStdString(e.what()),
                  path + ": " + PictureTooLargeText({40000, 3}, DefaultPictureLimits));
    }
    EXPECT_EQ(bitmap.size(), QSize(2, 2));
}

// A jigsaw file's picture is decoded to 32 bits whatever its kind; its pixels
// stay as stored, since the header's size and the cut describe them.
TEST(DecodeJigPicture, EveryKindIsDecodedToThirtyTwoBitsAsStored)
{
    for (const TFixture& kind : openableKinds()) {
        QImage image;
        ASSERT_TRUE(DecodeJigPicture(kind.Bytes, nullptr, image)) << kind.Name;
        // Orientation fixtures hold their pixels with width and height swapped, e.g. an upright 3
        // x 5 picture is stored as 5 x 3.
        const QSize stored = isOrientationKind(kind) ? kind.UprightSize.transposed() : kind.UprightSize;
        expectLooksLike(image, kind, stored);
    }
}

TEST(DecodeJigPicture, PictureBeyondTheBoardLimitsIsRefused)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    EXPECT_FALSE(DecodeJigPicture(bmpClaiming(maxBoardSidePixels + 1, 2), "bmp", image));
    EXPECT_FALSE(DecodeJigPicture(bmpClaiming(12000, 12000), "bmp", image));
    // Neither refusal resized the 1 x 1 image.
    EXPECT_EQ(image.size(), QSize(1, 1));
}
