// The board background: colour, gradient, texture, watermark, the ghost
// picture's blend and its place stored in the header.
#include "engine/Mural.h"
#include "core/Config.h"
#include "engine/JigHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Toolkit colour: red 0x40, green 0x80, blue 0xC0.
constexpr uint32_t baseColour = 0xC08040;
// The same colour as a rendered pixel: opaque alpha, then red, green and blue from the high byte
// down, so the toolkit colour's byte order is reversed here.
constexpr uint32_t basePixel = 0xFF4080C0u;

// Byte b of a pixel counted from the lowest: 0 is blue, 1 green, 2 red, 3 alpha.
uint8_t byteOf(uint32_t pixel, int b)
{
    return uint8_t(pixel >> (8 * b));
}

// Sizes the bitmap first, then sets every pixel one by one, so any earlier contents are
// overwritten.
void fill(TMyBitmap& raster, int32_t w, int32_t h, uint32_t pixel)
{
    raster.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            raster.SetPixel(x, y, pixel);
}

// Replaces the picture with a new ARGB32 image of the given size, every pixel set to the same
// value.
void fill(QImage& picture, int32_t w, int32_t h, uint32_t pixel)
{
    picture = QImage(w, h, QImage::Format_ARGB32);
    picture.fill(pixel);
}

// The mural writes the ghost centre into the global header and the tests change the global config,
// so both are copied at construction and put back in the destructor.
class MuralTest : public ::testing::Test {
protected:
    // These copies are declared before mural, so they are taken before mural is constructed,
    // because members initialise in declaration order.
    const TJigHeader savedHeader = JigHeader;
    const TJigConfig savedConfig = JigConfig;
    TMural mural;
    QImage picture;

    MuralTest() { mural.SetColor(baseColour); }
    ~MuralTest() override
    {
        JigHeader = savedHeader;
        JigConfig = savedConfig;
    }
};

// A 400 x 100 picture centred on 800 x 600 sits at ((800 - 400) / 2, (600 - 100) / 2) = (200,
// 250), and its centre (400, 300) is half of each side.
TEST_F(MuralTest, CentredPictureStoresItsCentreAsShares)
{
    fill(picture, 400, 100, 0xFF000000u);
    mural.Resize(800, 600);
    mural.SetPicture(&picture, true);
    EXPECT_EQ(mural.GhostLeft, 200);
    EXPECT_EQ(mural.GhostTop, 250);
    EXPECT_FLOAT_EQ(JigHeader.GhostX, 0.5f);
    EXPECT_FLOAT_EQ(JigHeader.GhostY, 0.5f);
    EXPECT_EQ(mural.PictureRect(), Rect(200, 250, 600, 350));
    EXPECT_TRUE(mural.IsOverPicture(200, 250));
    // The rectangle's right edge is outside it: x = 600 is the first column past the picture.
    EXPECT_FALSE(mural.IsOverPicture(600, 300));

    // A larger board keeps the centre at the same shares.
    mural.Resize(1000, 800);
    // At 1000 x 800 the centre moves to (500, 400), so the left is 500 - 200 and the top is 400 -
    // 50.
    EXPECT_EQ(mural.GhostLeft, 300);
    EXPECT_EQ(mural.GhostTop, 350);

    // A zero-sized board leaves the stored shares as they were.
    mural.Resize(0, 0);
    EXPECT_FLOAT_EQ(JigHeader.GhostX, 0.5f);
    EXPECT_FLOAT_EQ(JigHeader.GhostY, 0.5f);
}

TEST_F(MuralTest, PictureComesBackIntoViewWithAMargin)
{
    fill(picture, 100, 50, 0xFF000000u);
    mural.Resize(800, 600);
    mural.SetPicture(&picture, false);
    struct Case {
        TRect from;
        TRect to;
    };
    // A picture off the right keeps columns 767 to 799 in view, 33 pixels; off the left it keeps
    // columns 0 to 31, 32 pixels, because the right and bottom edges are exclusive.
    const Case cases[] = {
        {Bounds(900, 10, 100, 50), Bounds(800 - 33, 10, 100, 50)}, // off the right
        {Bounds(-500, 10, 100, 50), Bounds(-68, 10, 100, 50)},     // off the left: 32 px stay
        {Bounds(10, 700, 100, 50), Bounds(10, 600 - 33, 100, 50)}, // off the bottom
        {Bounds(10, -300, 100, 50), Bounds(10, -18, 100, 50)},     // off the top
        {Bounds(10, 10, 100, 50), Bounds(10, 10, 100, 50)},        // in view
    };
    for (const Case& c : cases) {
        TRect r = c.from;
        mural.KeepPictureVisible(r);
        EXPECT_EQ(r, c.to);
    }
}

// The header's ghost centre comes from files: a wild value is brought into a
// sane range before it becomes a position, and the picture stays in view.
TEST_F(MuralTest, WildStoredCentreIsClampedBeforeUse)
{
    fill(picture, 100, 50, 0xFF000000u);
    mural.SetPicture(&picture, false);
    const float wild[] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(), 2.5e9f};
    for (const float v : wild) {
        SCOPED_TRACE(v);
        JigHeader.GhostX = v;
        JigHeader.GhostY = v;
        // Each pass stores the wild value and then resizes, so the position is computed again from
        // the stored shares.
        mural.Resize(800, 600);
        const TRect r = mural.PictureRect();
        EXPECT_GE(r.Right, 32);
        EXPECT_LE(r.Left, 800 - 33);
        EXPECT_GE(r.Bottom, 32);
        EXPECT_LE(r.Top, 600 - 33);
        // The stored share itself is replaced, so a NaN or infinity is not kept in the header.
        EXPECT_TRUE(std::isfinite(JigHeader.GhostX) && std::abs(JigHeader.GhostX) < 2.0f);
    }
}

TEST_F(MuralTest, PlainAndGradientColour)
{
    mural.Resize(3, 400);
    mural.Render(false);
    EXPECT_EQ(mural.Image.GetPixel(0, 0), basePixel);
    EXPECT_EQ(mural.Image.GetPixel(2, 399), basePixel);

    // The same mural is rendered again with only the gradient switched on.
    mural.Gradient = true;
    mural.Render(false);
    EXPECT_EQ(mural.Image.GetPixel(1, 0), basePixel);
    // y div 4 = 99 at the bottom row: 301 / 400 of the colour.
    const uint32_t bottom = mural.Image.GetPixel(1, 399);
    EXPECT_EQ(byteOf(bottom, 2), 0x40 * 301 / 400);
    EXPECT_EQ(byteOf(bottom, 1), 0x80 * 301 / 400);
    EXPECT_EQ(byteOf(bottom, 0), 0xC0 * 301 / 400);
}

TEST_F(MuralTest, TextureBlendsAboutAThirdOutsideTheGhost)
{
    TMyBitmap texture;
    fill(texture, 2, 2, 0xFFFFFFFFu);
    texture.SetPixel(1, 0, 0xFF000000u);
    mural.Texture = &texture;
    mural.UseTexture = true;
    fill(picture, 2, 2, 0xFF7F7F7Fu);
    JigConfig.GhostLevel = 0;
    mural.SetPicture(&picture, false);
    mural.Resize(8, 8);
    mural.SetPicturePos(4, 4);
    mural.Render(true);
    // White texture: v + floor((255 - v) x 90 / 256); black: v + floor((0 - v) x 90 / 256).
    const uint32_t white = mural.Image.GetPixel(0, 0);
    const uint32_t black = mural.Image.GetPixel(1, 0);
    // White at red 0x40 gives 64 + 191 x 90 / 256 = 64 + 67 = 131; black gives 64 - ceil(5760 /
    // 256) = 64 - 23 = 41.
    EXPECT_EQ(byteOf(white, 2), 0x40 + (255 - 0x40) * 90 / 256);
    EXPECT_EQ(byteOf(white, 0), 0xC0 + (255 - 0xC0) * 90 / 256);
    EXPECT_EQ(byteOf(black, 2), 0x40 - (0x40 * 90 + 255) / 256);
    EXPECT_EQ(byteOf(black, 1), 0x80 - (0x80 * 90 + 255) / 256);
    // Ghost level 0: the plain colour inside the picture rectangle, no texture.
    EXPECT_EQ(mural.Image.GetPixel(4, 4) & 0xFFFFFFu, basePixel & 0xFFFFFFu);
    EXPECT_EQ(mural.Image.GetPixel(5, 5) & 0xFFFFFFu, basePixel & 0xFFFFFFu);
    // A texture switched off is not drawn.
    mural.UseTexture = false;
    mural.Render(false);
    // With the texture off, the pixel under the black texel matches the plain colour again, alpha
    // included.
    EXPECT_EQ(mural.Image.GetPixel(1, 0), basePixel);
}

TEST_F(MuralTest, GhostBlendFollowsTheStrengthAndNeverLeavesAByte)
{
    // Picture bytes 0, 127 and 255 wash out to 83, 147 and 211.
    fill(picture, 3, 1, 0);
    // Each pixel holds 0, 127 and 255 in a different byte, so every byte position meets all three
    // values.
    picture.setPixel(0, 0, 0xFF000000u | 0u << 16 | 127u << 8 | 255u);
    picture.setPixel(1, 0, 0xFF000000u | 255u << 16 | 0u << 8 | 127u);
    picture.setPixel(2, 0, 0xFF000000u | 127u << 16 | 255u << 8 | 0u);
    // Integer division truncates towards zero: for v = 0, (0 - 127) / 2 is -63, so the result is 0
    // + 63 + 20 = 83.
    const auto wash = [](int32_t v) { return std::clamp(v - (v - 127) / 2 + 20, 0, 255); };
    mural.Resize(10, 4);
    mural.SetPicture(&picture, false);
    mural.SetPicturePos(5, 2);
    struct Case {
        int32_t level;
        int32_t weight; // in 128ths
    };
    // The weight is 12 per level, capped at 120 from level 10 on; a negative level gives no blend.
    const Case cases[] = {{0, 0}, {1, 12}, {5, 60}, {10, 120}, {15, 120}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        JigConfig.GhostLevel = c.level;
        mural.Render(true);
        for (int32_t x = 0; x < 3; ++x) {
            const uint32_t p = picture.pixel(x, 0);
            const uint32_t out = mural.Image.GetPixel(5 + x, 2);
            for (int b = 0; b < 3; ++b) {
                const int32_t base = byteOf(basePixel, b);
                const int32_t m = wash(byteOf(p, b));
                // Floor rounds a negative difference downwards. For example, at level 5 the red
                // byte of pixel 0 washes to 83 against a base of 64, giving 64 + floor(60 x 19 /
                // 128) = 72.
                const int32_t expected = base + int32_t(std::floor(c.weight * (m - base) / 128.0));
                EXPECT_EQ(byteOf(out, b), expected) << x << " byte " << b;
            }
        }
        // Column 4 is just left of the picture and row 1 just above it.
        EXPECT_EQ(mural.Image.GetPixel(4, 2), basePixel) << "outside the picture";
        EXPECT_EQ(mural.Image.GetPixel(5, 1), basePixel);
    }
    EXPECT_EQ(wash(0), 83);
    EXPECT_EQ(wash(127), 147);
    EXPECT_EQ(wash(255), 211);

    // No ghost when it is not shown, and none on a board lower than 2 px.
    JigConfig.GhostLevel = 10;
    mural.Render(false);
    EXPECT_EQ(mural.Image.GetPixel(5, 2), basePixel);
    mural.Resize(10, 1);
    mural.SetPicturePos(0, 0);
    mural.Render(true);
    EXPECT_EQ(mural.Image.GetPixel(0, 0), basePixel);
}

TEST_F(MuralTest, WatermarkSitsBottomRightOnTheOpeningScreenOnly)
{
    TMyBitmap watermark;
    fill(watermark, 6, 4, 0xFF112233u);
    watermark.SetPixel(0, 0, 0); // transparent
    mural.Watermark = &watermark;
    mural.Resize(40, 30);
    mural.Render(false);
    // Pixel (32, 25) lies inside where the mark would go, so it shows that nothing is drawn while
    // the watermark is off.
    EXPECT_EQ(mural.Image.GetPixel(40 - 6 - 2, 30 - 6 + 1), basePixel) << "not shown";

    mural.ShowWatermark = true;
    mural.Render(false);
    // Top-left at (W - ww - wh div 2, H - 3 wh div 2) = (32, 24).
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // The mark covers columns 32 to 37 and rows 24 to 27, except its transparent corner,
            // where the background shows through.
            const bool inMark = x >= 32 && x < 38 && y >= 24 && y < 28 && !(x == 32 && y == 24);
            ASSERT_EQ(mural.Image.GetPixel(x, y) & 0xFFFFFFu, inMark ? 0x112233u : basePixel & 0xFFFFFFu)
                << x << "," << y;
        }
}

TEST_F(MuralTest, CopyRectCopiesOnlyTheRectangle)
{
    mural.Resize(6, 6);
    mural.Render(false);
    TMyBitmap target;
    fill(target, 6, 6, 0xFF000000u);
    // The rectangle's bottom of 9 runs past both 6-pixel-high images; only columns 2 and 3 of rows
    // 2 to 5 may change.
    mural.CopyRect(Rect(2, 2, 4, 9), target);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(target.GetPixel(x, y), (x >= 2 && x < 4 && y >= 2) ? basePixel : 0xFF000000u);
}

} // namespace
