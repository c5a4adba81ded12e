/*
 * Tests the bitmap's text and effect routines: reducing 4 x 4 text samples to one coverage pixel,
 * antialiased and shadowed text, drop shadows, inverted frames, end ellipsis and drawing text into
 * a rectangle. Each test builds bitmaps with fill, calls one routine and checks the result pixel
 * by pixel, mostly on the alpha byte that alphaAt reads. Bounds takes a position and a size, while
 * Rect takes edges.
 */
#include "core/MyBitmaps.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// SetSize comes first so every later SetPixel lands inside the new size; afterwards each of the w
// x h pixels holds pixel.
void fill(TMyBitmap& b, int32_t w, int32_t h, uint32_t pixel)
{
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, pixel);
}

// The alpha is the top byte of the 32-bit pixel.
uint8_t alphaAt(const TMyBitmap& b, int32_t x, int32_t y)
{
    return uint8_t(b.GetPixel(x, y) >> 24);
}

} // namespace

TEST(ReduceTextSamples, AlphaCountsTextSamplesInSixteenths)
{
    struct Case {
        int samples;
        uint32_t alpha;
    };
    // The expected alphas fit 16 x samples - 1 for any count above zero: 8 samples give 128 - 1 =
    // 127 and all 16 give 255, which makes 17 levels counting zero.
    const Case cases[] = {{0, 0}, {1, 15}, {2, 31}, {8, 127}, {15, 239}, {16, 255}};
    for (const Case& c : cases) {
        // One output pixel: a 4 x 4 block with c.samples text samples in
        // reading order, as one-byte samples and as whole pixels.
        std::vector<uint8_t> block(16, 0);
        std::vector<uint32_t> pixels(16, 0xFF000000u);
        for (int i = 0; i < c.samples; ++i) {
            block[size_t(i)] = 255;
            pixels[size_t(i)] = 0xFFFFFFFFu;
        }
        // The sentinel shows the output is written even for an empty block, where the whole pixel
        // becomes 0, colour included.
        uint32_t out = 0xDEADBEEF;
        // Arguments: the samples, a row stride of 4 bytes, one byte per sample, a 1 x 1 output,
        // the text colour, the output and its stride of 1 pixel.
        ReduceTextSamples(block.data(), 4, 1, 1, 1, 0xFF123456u, &out, 1);
        EXPECT_EQ(out >> 24, c.alpha) << c.samples << " samples";
        EXPECT_EQ(out & 0xFFFFFFu, c.samples > 0 ? 0x123456u : 0u) << c.samples << " samples";
        uint32_t fromPixels = 0xDEADBEEF;
        // The same block as 32-bit pixels, with rows of 16 bytes and 4 bytes per sample. Only the
        // opaque white pixels count and the opaque black ones do not, so the byte read per sample
        // is not the alpha byte, which is 0xFF in both.
        ReduceTextSamples(reinterpret_cast<const uint8_t*>(pixels.data()), 16, 4, 1, 1, 0xFF123456u,
                          &fromPixels, 1);
        EXPECT_EQ(fromPixels, out) << c.samples << " samples";
    }
}

TEST(ReduceTextSamples, BlocksStayApartAndRowsKeepTheirLength)
{
    // 12 x 8 samples in rows of 16 bytes give 3 x 2 output pixels; the
    // middle top block has its last row set, the right bottom block one
    // sample, and the padding bytes beyond column 12 never count.
    std::vector<uint8_t> samples(16 * 8, 0);
    for (int i = 4; i < 8; ++i)
        samples[size_t(3 * 16 + i)] = 255;
    samples[size_t(7 * 16 + 11)] = 255;
    for (int y = 0; y < 8; ++y)
        for (int x = 12; x < 16; ++x)
            samples[size_t(y * 16 + x)] = 255;
    // Output rows are 5 pixels long but only 3 are written, so column 3 keeping the sentinel shows
    // each row stops at the output width and rows start at multiples of 5.
    std::vector<uint32_t> out(2 * 5, 0xDEADBEEF);
    ReduceTextSamples(samples.data(), 16, 1, 3, 2, 0xFFFFFFFFu, out.data(), 5);
    // Four samples give 4 x 16 - 1 = 63, so 0x3F over the white colour; one sample gives 0x0F;
    // blocks without samples become 0.
    const uint32_t expected[2][3] = {{0, 0x3FFFFFFFu, 0}, {0, 0, 0x0FFFFFFFu}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(out[size_t(y * 5 + x)], expected[y][x]) << x << "," << y;
        EXPECT_EQ(out[size_t(y * 5 + 3)], 0xDEADBEEFu);
    }
}

TEST(DrawTextAA, GivesOnlyTheSeventeenCoverageLevelsAndNothingForEmptyText)
{
    TMyBitmap target;
    fill(target, 120, 40, 0);
    // Empty text draws nothing, so the zero-filled target stays zero.
    target.DrawTextAA(Rect(0, 0, 120, 40), QString(), 24, 0, 0, 0, 0xFFFFFFFF, 0xFF000000, dtSingleLine,
                      bmCopy);
    EXPECT_EQ(target.GetPixel(10, 20), 0u);

    target.DrawTextAA(Rect(0, 0, 120, 40), QStringLiteral("Hello"), 24, 0, 0, 0, 0xFFFFFFFF, 0xFF000000,
                      dtSingleLine | dtVCenter | dtCenter, bmCopy);
    std::set<uint32_t> alphas;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x)
            alphas.insert(alphaAt(target, x, y));
    // More than three distinct alphas shows the glyph edges are graded and not just on or off, and
    // each level must be 0 or one of 15, 31, ... 255.
    EXPECT_GT(alphas.size(), 3u);
    for (uint32_t a : alphas)
        EXPECT_TRUE(a == 0 || (a + 1) % 16 == 0) << a;
    EXPECT_TRUE(alphas.count(255));

    // Text in the key colour is invisible.
    TMyBitmap keyed;
    fill(keyed, 120, 40, 0);
    // ASSERT stops at the first visible pixel instead of reporting up to 4800 of them.
    keyed.DrawTextAA(Rect(0, 0, 120, 40), QStringLiteral("Hello"), 24, 0, 0, 0, TextKeyColor, 0, dtSingleLine,
                     bmCopy);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x)
            ASSERT_EQ(keyed.GetPixel(x, y), 0u);
}

TEST(DrawTextAA, ShadowFillsAroundTheGlyphs)
{
    TMyBitmap plain;
    TMyBitmap shadowed;
    fill(plain, 80, 40, 0);
    fill(shadowed, 80, 40, 0);
    const TRect r = Rect(0, 0, 80, 40);
    plain.DrawTextAA(r, QStringLiteral("Ab"), 24, 0, 0, 0, 0xFFFFFFFF, 0xFF000000, dtSingleLine, bmCopy);
    // Only the three arguments after the size differ, 3, 1, 1 instead of zeros, and the shadow
    // must add covered pixels beyond those of the plain text.
    shadowed.DrawTextAA(r, QStringLiteral("Ab"), 24, 3, 1, 1, 0xFFFFFFFF, 0xFF000000, dtSingleLine, bmCopy);
    int plainCovered = 0, shadowCovered = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            plainCovered += alphaAt(plain, x, y) != 0;
            shadowCovered += alphaAt(shadowed, x, y) != 0;
        }
    EXPECT_GT(plainCovered, 0);
    EXPECT_GT(shadowCovered, plainCovered);
}

TEST(DropShadow, SinglePixelGivesTheBinomialAlphas)
{
    struct Case {
        int32_t radius;
        std::vector<std::vector<int>> alphas; // -1: the pixel itself
    };
    // Each expected alpha is 256 x b(i) x b(j) / 4^(2r), with b the binomial row for 2r. For
    // radius 2, b is 1, 4, 6, 4, 1 and the factor is 1, so 6 x 4 gives 24. For radius 1, b is 1,
    // 2, 1 and 256 / 16 = 16, giving 16 and 32. The last row and column stay 0.
    const Case cases[] = {
        {1, {{16, 32, 0}, {32, -1, 0}, {0, 0, 0}}},
        {2, {{1, 4, 6, 4, 0}, {4, 16, 24, 16, 0}, {6, 24, -1, 24, 0}, {4, 16, 24, 16, 0}, {0, 0, 0, 0, 0}}},
    };
    const uint32_t pixel = 0xFF3366CCu;
    const uint32_t shade = 0xFF102030u;
    for (const Case& c : cases) {
        const int32_t side = 2 * c.radius + 1;
        TMyBitmap b;
        // Two spare pixels on each side keep the checked window off the bitmap edges, with the
        // lone pixel at its centre.
        fill(b, side + 4, side + 4, 0);
        const int32_t cx = 2 + c.radius;
        b.SetPixel(cx, cx, pixel);
        // The shadow colour is checked only where alpha is above 0, and the source pixel must stay
        // unchanged on top.
        b.DropShadow(Bounds(cx, cx, 1, 1), c.radius, 0, 0, shade);
        for (int32_t j = 0; j < side; ++j)
            for (int32_t i = 0; i < side; ++i) {
                const uint32_t got = b.GetPixel(2 + i, 2 + j);
                const int want = c.alphas[size_t(j)][size_t(i)];
                if (want < 0) {
                    EXPECT_EQ(got, pixel);
                } else {
                    EXPECT_EQ(got >> 24, uint32_t(want)) << "radius " << c.radius << " at " << i << "," << j;
                    if (want > 0) {
                        EXPECT_EQ(got & 0xFFFFFFu, shade & 0xFFFFFFu);
                    }
                }
            }
    }
}

TEST(DropShadow, OffsetIsClampedToTheRadiusAndRadiusZeroDoesNothing)
{
    // Returns every pixel of a 30 x 30 bitmap after shadowing its single white centre pixel with
    // horizontal offset dx, so whole results can be compared.
    auto shadowOf = [](int32_t dx, int32_t radius) {
        TMyBitmap b;
        fill(b, 30, 30, 0);
        b.SetPixel(15, 15, 0xFFFFFFFFu);
        b.DropShadow(Bounds(15, 15, 1, 1), radius, dx, 0, 0xFF000000u);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x)
                pixels.push_back(b.GetPixel(x, y));
        return pixels;
    };
    // With radius 3, offset 10 gives the same picture as 3 while 2 differs, so a large offset is
    // clamped to the radius and not ignored.
    EXPECT_EQ(shadowOf(10, 3), shadowOf(3, 3));
    EXPECT_NE(shadowOf(2, 3), shadowOf(3, 3));
    // Radius 0 leaves every pixel as it was: the white one at index 15 x 30 + 15 and zero
    // everywhere else.
    const std::vector<uint32_t> untouched = shadowOf(0, 0);
    for (size_t i = 0; i < untouched.size(); ++i)
        EXPECT_EQ(untouched[i], i == 15 * 30 + 15 ? 0xFFFFFFFFu : 0u);
}

TEST(XorFrame, InvertsEachBorderPixelOnceAndTwiceRestores)
{
    struct Case {
        int32_t x1, y1, x2, y2;
        int inverted;
    };
    // Corners in any order; clipped to the buffer.
    const Case cases[] = {{2, 2, 6, 5, 10}, {6, 5, 2, 2, 10},  {1, 3, 5, 4, 4},
                          {3, 3, 4, 4, 1},  {-2, -2, 3, 3, 8}, {4, 4, 4, 8, 0}};
    // Right and bottom edges are excluded: 2,2 to 6,5 covers 4 x 3 pixels, whose border is 2 x 4 +
    // 2 x 1 = 10. Clipping happens before the border is traced, so -2,-2 to 3,3 becomes the 3 x 3
    // block at the origin with a border of 8, not the 5 pixels an unclipped border would leave. A
    // zero width gives none.
    for (const Case& c : cases) {
        TMyBitmap b;
        fill(b, 8, 8, 0x80102030u);
        b.XorFrame(c.x1, c.y1, c.x2, c.y2);
        int count = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const uint32_t p = b.GetPixel(x, y);
                if (p != 0x80102030u) {
                    // Inverting flips the colour bytes and keeps the alpha, so 0x102030 becomes
                    // 0xEFDFCF under 0x80.
                    EXPECT_EQ(p, 0x80EFDFCFu);
                    ++count;
                }
            }
        EXPECT_EQ(count, c.inverted) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        // The second pass restores every pixel only if each one was inverted exactly once, corners
        // included.
        b.XorFrame(c.x1, c.y1, c.x2, c.y2);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(b.GetPixel(x, y), 0x80102030u);
    }
}

TEST(EllipsizeText, ShortensOnlyWhenAskedAndTooWide)
{
    QImage canvasImage(60, 20, QImage::Format_RGB32);
    // The painter supplies the font and the device that EllipsizeText measures with.
    QPainter canvas(&canvasImage);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    canvas.setFont(font);
    const TRect r = Rect(0, 0, 60, 20);
    const QString longText = QStringLiteral("A rather long folder name");
    EXPECT_EQ(TMyBitmap::EllipsizeText(canvas, QStringLiteral("Ok"), r, dtEndEllipsis | dtSingleLine),
              QStringLiteral("Ok"));
    // Without dtEndEllipsis the long text comes back whole even though it is too wide.
    EXPECT_EQ(TMyBitmap::EllipsizeText(canvas, longText, r, dtSingleLine), longText);
    const QString shortened = TMyBitmap::EllipsizeText(canvas, longText, r, dtEndEllipsis | dtSingleLine);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("...")));
    // The part before the dots is a prefix of the original, and the whole result is narrower than
    // the 60-pixel rectangle.
    EXPECT_TRUE(longText.startsWith(shortened.chopped(3)));
    EXPECT_LT(canvas.fontMetrics().horizontalAdvance(shortened), 60);

    QImage narrow(4, 20, QImage::Format_RGB32);
    QPainter narrowCanvas(&narrow);
    narrowCanvas.setFont(font);
    // r is still 60 pixels wide, so the shorter result can only come from the 4-pixel device; with
    // no room for any letter, only the dots remain.
    EXPECT_EQ(TMyBitmap::EllipsizeText(narrowCanvas, longText, r, dtEndEllipsis | dtSingleLine),
              QStringLiteral("..."));
}

TEST(DrawTextInRect, EmptyTextKeepsColoursAndMakesTheRectangleOpaqueOrHalfAlpha)
{
    for (uint8_t mode : {bmCopy, bmMaskedHalfAlpha}) {
        TMyBitmap b;
        fill(b, 20, 10, 0x40336699u);
        b.DrawTextInRect(Rect(5, 2, 15, 8), QString(), 12, 0, dtSingleLine, mode);
        // bmMaskedHalfAlpha sets the rectangle's alpha to 127 and bmCopy to 255, and the colour
        // bytes 0x336699 stay in both.
        const uint32_t alpha = mode == bmMaskedHalfAlpha ? 127u : 255u;
        // Probes inside at 5,2 and 14,7 and outside at 4,2 and 15,7 show that Rect's right and
        // bottom edges are excluded.
        EXPECT_EQ(b.GetPixel(5, 2), alpha << 24 | 0x336699u);
        EXPECT_EQ(b.GetPixel(14, 7), alpha << 24 | 0x336699u);
        EXPECT_EQ(b.GetPixel(4, 2), 0x40336699u);
        EXPECT_EQ(b.GetPixel(15, 7), 0x40336699u);
    }
}

TEST(DrawTextInRect, DrawsTextInTheToolkitColour)
{
    TMyBitmap b;
    fill(b, 60, 20, 0xFFFFFFFFu);
    // Colour 0x0000FF comes out as opaque red 0xFFFF0000, so this argument holds red in its low
    // byte, the reverse of the bitmap's pixel order.
    b.DrawTextInRect(Rect(0, 0, 60, 20), QStringLiteral("Tray"), 14, 0x0000FF, dtSingleLine | dtVCenter,
                     bmCopy);
    bool red = false;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x)
            red |= b.GetPixel(x, y) == 0xFFFF0000u;
    EXPECT_TRUE(red);
}
