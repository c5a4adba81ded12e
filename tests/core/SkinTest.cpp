/*
 * Checks how TSkin turns picture files into a background picture, a tiling texture, a colour and a
 * matching text colour, and how it behaves when names are empty or files are missing or damaged.
 * Small helpers write solid-colour PNGs into a temporary folder, break them in place, and load one
 * name for both appearances. Each test then loads through TSkin::Load and reads back the colour,
 * the texture or the painted pixels.
 */
#include "core/Skin.h"

#include "common/RecordingMainWindow.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Saves a solid w by h picture and returns its path; it uses EXPECT rather than ASSERT because
// gtest's ASSERT macros only work in functions returning void.
QString writePicture(const QTemporaryDir& dir, const QString& name, const QColor& color, int w = 16,
                     int h = 16)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

void damage(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Overwrites the file with bytes that start like a PNG but cannot be decoded, so a reload
    // finds the file yet fails to read it.
    file.write("\x89PNG\r\n\x1a\n not a picture any more");
}

// Both the light and the dark picture name the same file, so the tests hold
// in either appearance.
void loadBoth(TSkin& skin, const QString& picture, const QString& texture)
{
    skin.Load(picture, picture, texture);
}

} // namespace

TEST(Skin, TextColourTurnsBlackAboveHalfLuminance)
{
    struct Case {
        uint32_t color;
        uint32_t text;
    };
    // 0x808080 still gets white and 0x818181 gets black, so the cut lies between them; pure green
    // alone crosses it while pure red and pure blue do not, so the channels weigh differently.
    const Case cases[] = {{0x808080, 0xFFFFFF}, {0x818181, 0x000000}, {0x000000, 0xFFFFFF},
                          {0xFFFFFF, 0x000000}, {0x00FF00, 0x000000}, {0x0000FF, 0xFFFFFF},
                          {0xFF0000, 0xFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(TSkin::TextColorFor(c.color), c.text) << std::hex << c.color;
}

TEST(Skin, LoadsPictureTextureAndColoursFromTheTopStripe)
{
    RecordingMainWindow window;
    // The speed bar's 20-pixel height matches the dark stripe painted below.
    window.controls[QStringLiteral("SpeedBar")].size = QSize(800, 20);
    QTemporaryDir dir;
    // Dark top stripe (20 rows), light below: only the stripe counts.
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 240));
    QPainter(&picture).fillRect(0, 0, 40, 20, QColor(30, 60, 90));
    const QString skinPath = dir.filePath(QStringLiteral("skin.png"));
    ASSERT_TRUE(picture.save(skinPath));
    const QString texturePath = writePicture(dir, QStringLiteral("cloth.png"), QColor(10, 20, 30), 8, 4);

    TSkin skin;
    int applied = 0;
    skin.OnApply = [&] { ++applied; };
    loadBoth(skin, skinPath, texturePath);
    EXPECT_TRUE(skin.SkinEnabled());
    // The stripe colour (30, 60, 90) comes back as 0x5A3C1E, with red in the low byte and blue in
    // the high one.
    EXPECT_EQ(skin.GetColor(), 0x5A3C1Eu);
    EXPECT_EQ(skin.GetTextColor(), 0xFFFFFFu);
    ASSERT_NE(skin.GetTexture(), nullptr);
    EXPECT_EQ(skin.GetTexture()->Width, 8);
    // The texture's pixels keep Qt's ARGB order with full alpha: 0xFF, then 10, 20, 30.
    EXPECT_EQ(skin.GetTexture()->GetPixel(3, 2), 0xFF0A141Eu);
    EXPECT_EQ(applied, 1);

    skin.SkinChecked = false;
    // Reloading with the skin unchecked turns it off and brings back the default colour.
    skin.Load();
    EXPECT_FALSE(skin.SkinEnabled());
    EXPECT_EQ(skin.GetColor(), skin.DefaultColor);
}

TEST(Skin, DamagedPicturesKeepTheOnesLoadedBefore)
{
    RecordingMainWindow window;
    QTemporaryDir dir;
    const QString skinPath = writePicture(dir, QStringLiteral("skin.png"), QColor(200, 100, 50));
    const QString texturePath = writePicture(dir, QStringLiteral("texture.png"), QColor(1, 2, 3));
    TSkin skin;
    loadBoth(skin, skinPath, texturePath);
    const uint32_t color = skin.GetColor();
    const TMyBitmap* texture = skin.GetTexture();
    ASSERT_NE(texture, nullptr);

    damage(skinPath);
    damage(texturePath);
    loadBoth(skin, skinPath, texturePath);
    EXPECT_TRUE(skin.SkinEnabled());
    EXPECT_EQ(skin.GetColor(), color);
    EXPECT_EQ(skin.Picture.pixel(3, 3), qRgb(200, 100, 50));
    // Pointer equality shows the texture loaded before is kept as the same object.
    EXPECT_EQ(skin.GetTexture(), texture);
    EXPECT_EQ(skin.GetTexture()->GetPixel(0, 0), 0xFF010203u);
}

TEST(Skin, EmptyNamesLoadNothingAndMissingOnesFallBackToTheSuppliedSkin)
{
    RecordingMainWindow window;
    TSkin skin;
    loadBoth(skin, QString(), QString());
    EXPECT_FALSE(skin.SkinEnabled());
    EXPECT_EQ(skin.GetColor(), skin.DefaultColor);
    EXPECT_EQ(skin.GetTexture(), nullptr);

    // Paths that do not exist are replaced by the default file names, and those load.
    loadBoth(skin, QStringLiteral("/no/such/skin.jpg"), QStringLiteral("/no/such/texture.jpg"));
    EXPECT_TRUE(skin.SkinFile.endsWith(TSkin::DefaultSkinFile));
    EXPECT_TRUE(skin.DarkSkinFile.endsWith(TSkin::DefaultDarkSkinFile));
    EXPECT_TRUE(skin.TextureFile.endsWith(TSkin::DefaultTextureFile));
    EXPECT_TRUE(skin.SkinEnabled());
    EXPECT_NE(skin.GetTexture(), nullptr);

    // A later empty name keeps the picture in use.
    const QImage before = skin.Picture;
    loadBoth(skin, QString(), QString());
    EXPECT_TRUE(skin.SkinEnabled());
    EXPECT_EQ(skin.Picture, before);
}

TEST(Skin, PaintBackgroundTilesFromTheNegativeOffset)
{
    RecordingMainWindow window;
    QTemporaryDir dir;
    // A 20 x 10 tile whose pixel tells its position.
    QImage tile(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            tile.setPixel(x, y, qRgb(x, y, 7));
    const QString path = dir.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(tile.save(path));
    TSkin skin;
    loadBoth(skin, path, QString());

    struct Case {
        int xOffset, yOffset;
    };
    for (const Case& c : {Case{0, 0}, Case{10, 0}, Case{3, 7}}) {
        QImage canvasImage(57, 33, QImage::Format_ARGB32_Premultiplied);
        canvasImage.fill(Qt::black);
        {
            QPainter canvas(&canvasImage);
            skin.PaintBackground(canvas, c.xOffset, c.yOffset);
        }
        // Canvas point (x, y) shows tile point ((x + xOffset) % 20, (y + yOffset) % 10), so with
        // offset (3, 7) canvas point (17, 3) shows tile point (0, 0). The 57 by 33 canvas is no
        // multiple of the tile size, so partial tiles at its edges are checked too.
        for (int y = 0; y < 33; y += 4)
            for (int x = 0; x < 57; x += 3)
                EXPECT_EQ(canvasImage.pixel(x, y), qRgb((x + c.xOffset) % 20, (y + c.yOffset) % 10, 7))
                    << x << "," << y << " offset " << c.xOffset << "," << c.yOffset;
    }

    // With the skin unchecked nothing is painted, so the black fill remains.
    skin.SkinChecked = false;
    QImage untouched(10, 10, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::black);
    {
        QPainter canvas(&untouched);
        skin.PaintBackground(canvas, 0, 0);
    }
    EXPECT_EQ(untouched.pixel(5, 5), qRgb(0, 0, 0));
}
