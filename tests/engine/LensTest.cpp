// The magnifier lens: its mapping through the glass, its placement over the
// board and its drawing, with every read of the board inside the raster.
#include "engine/Lens.h"

#include "core/MyBitmaps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A lens picture of the given size: a frame ring of code `frame`, glass
// inside it, outside beyond it.
void makeLensImage(TMyBitmap& lens, int32_t side, uint8_t frame = 128)
{
    lens.SetSize(side, side);
    const double c = side / 2.0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            const uint8_t code = d < c - 8 ? Lens::CodeGlass : d < c ? frame : Lens::CodeOutside;
            lens.SetPixel(x, y, (uint32_t(code) << 24) | 0x0000FF); // a blue frame
        }
}

// Each board pixel names its own position: x in the low 16 bits, y above (no alpha).
void makeBoard(TMyBitmap& board, int32_t w, int32_t h)
{
    board.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            board.SetPixel(x, y, uint32_t(x) | uint32_t(y) << 12);
}

TEST(Lens, RatioOfZeroOrLessReadsAsTheDefault)
{
    for (const int32_t ratio : {0, -5, -200})
        EXPECT_EQ(Lens::EffectiveRatio(ratio), Lens::DefaultRatioPercent);
    EXPECT_EQ(Lens::EffectiveRatio(300), 300);
    // Nothing divides by the setting: the mapping works with the default.
    EXPECT_EQ(Lens::GlassToView({108, 104}, 208, 208, 0).X, Lens::GlassToView({108, 104}, 208, 208, 200).X);
}

TEST(Lens, GlassMapsTowardTheCentre)
{
    EXPECT_EQ(Lens::ViewOffset(208, 200), 52);
    // The centre maps to itself; 4 pixels right of it maps to 2.
    const TPoint centre = Lens::GlassToView({104, 104}, 208, 208, 200);
    EXPECT_EQ(centre.X, 104);
    EXPECT_EQ(centre.Y, 104);
    EXPECT_EQ(Lens::GlassToView({108, 104}, 208, 208, 200).X, 106);
    // Truncation toward zero, and the offset rounded halves to even: (1 - 100/400) * 101 = 75.75 -> 76.
    EXPECT_EQ(Lens::ViewOffset(202, 400), 76);
    EXPECT_EQ(Lens::GlassToView({3, 0}, 202, 202, 400).X, 76);
}

TEST(Lens, PlacementKeepsTheCentreOnTheBoard)
{
    const TRect board{10, 20, 810, 620};
    struct Case {
        TRect in;
        TPoint expected;
    };
    const Case cases[] = {
        {Bounds(300, 300, 200, 200), {300, 300}},       // inside: unchanged
        {Bounds(-500, 300, 200, 200), {-90, 300}},      // past the left: half outside
        {Bounds(300, -500, 200, 200), {300, -80}},      // past the top
        {Bounds(2000, 300, 200, 200), {710, 300}},      // past the right
        {Bounds(300, 2000, 200, 200), {300, 520}},      // past the bottom
        {Bounds(5000, 5000, 2000, 2000), {-190, -380}}, // larger than twice the board
    };
    for (const Case& c : cases) {
        const TRect placed = Lens::PlaceLens(c.in, board);
        EXPECT_EQ(placed.Left, c.expected.X) << c.in.Left;
        EXPECT_EQ(placed.Top, c.expected.Y) << c.in.Top;
        EXPECT_EQ(placed.Right - placed.Left, c.in.Right - c.in.Left);
    }
}

TEST(Lens, DrawsMagnifiedGlassFrameBlendAndPlainOutside)
{
    TMyBitmap lens;
    makeLensImage(lens, 100);
    TMyBitmap board;
    makeBoard(board, 400, 300);
    TMyBitmap out;
    out.SetSize(100, 100);
    const int32_t ox = 150, oy = 100;
    Lens::DrawLens(out, lens, board, ox, oy, 200, out.GetClientRect());
    // Outside: the board unmagnified.
    EXPECT_EQ(out.GetPixel(0, 0) & 0xFFFFFF, board.GetPixel(ox, oy) & 0xFFFFFF);
    // Glass: the centre shows the board pixel under the centre; 10 pixels
    // right of it shows 5 pixels right.
    EXPECT_EQ(out.GetPixel(50, 50) & 0xFFFFFF, board.GetPixel(ox + 50, oy + 50) & 0xFFFFFF);
    EXPECT_EQ(out.GetPixel(60, 50) & 0xFFFFFF, board.GetPixel(ox + 55, oy + 50) & 0xFFFFFF);
    // Frame: each byte is mag + ((lens - mag) * a) >> 8, rounding toward minus infinity.
    const int32_t fx = 50, fy = 96; // on the ring, below the centre
    ASSERT_EQ(Lens::CodeAt(lens, fx, fy), 128);
    const int32_t sx = (100 + fx * 100) / 200 + ox + Lens::ViewOffset(100, 200);
    const int32_t sy = (100 + fy * 100) / 200 + oy + Lens::ViewOffset(100, 200);
    const uint32_t mag = board.GetPixel(sx, sy);
    const uint32_t lensPixel = lens.GetPixel(fx, fy);
    for (int c = 0; c < 3; ++c) {
        const int32_t m = (mag >> (8 * c)) & 0xFF;
        const int32_t l = (lensPixel >> (8 * c)) & 0xFF;
        EXPECT_EQ(int32_t((out.GetPixel(fx, fy) >> (8 * c)) & 0xFF), m + (((l - m) * 128) >> 8)) << c;
    }
}

TEST(Lens, NeverReadsOutsideTheBoard)
{
    // Centres on every edge and corner of a small board, beyond it, and a
    // lens larger than the board: each output pixel is some board pixel.
    TMyBitmap lens;
    makeLensImage(lens, 208);
    TMyBitmap board;
    makeBoard(board, 150, 90);
    const TPoint origins[] = {{-104, -104},  {150 - 104, 90 - 104}, {149 - 104, 0},
                              {0, 89 - 104}, {-300, 500},           {40, -20}};
    for (const int32_t ratio : {-1, 150, 200, 400}) {
        for (const TPoint o : origins) {
            TMyBitmap out;
            out.SetSize(208, 208);
            for (int32_t y = 0; y < 208; ++y)
                for (int32_t x = 0; x < 208; ++x)
                    out.SetPixel(x, y, 0xFFFFFFFF);
            Lens::DrawLens(out, lens, board, o.X, o.Y, ratio, out.GetClientRect());
            for (int32_t y = 0; y < 208; y += 3)
                for (int32_t x = 0; x < 208; x += 3) {
                    const uint32_t p = out.GetPixel(x, y);
                    if (Lens::CodeAt(lens, x, y) > Lens::CodeGlass)
                        continue; // blended
                    ASSERT_LT(p & 0xFFF, 150u) << x << "," << y << " ratio " << ratio;
                    ASSERT_LT((p >> 12) & 0xFFF, 90u) << x << "," << y;
                }
        }
    }
}

// A change of a board rectangle changes the lens only inside the part that
// LensRectShowing names: lenses over it, beside it, past the board's edges,
// with the rectangle in the middle and on the edges.
TEST(Lens, ABoardChangeShowsOnlyInsideTheNamedPart)
{
    TMyBitmap lens;
    makeLensImage(lens, 120);
    const int32_t w = 300;
    const int32_t h = 200;
    const TRect changes[] = {Bounds(130, 80, 30, 20), Bounds(0, 50, 12, 40), Bounds(280, 190, 20, 10),
                             Bounds(100, 0, 5, 5)};
    const TPoint origins[] = {{90, 40}, {-60, 20}, {220, 120}, {140, -70}, {0, 0}};
    for (const int32_t ratio : {150, 200, 400})
        for (const TRect& change : changes)
            for (const TPoint o : origins) {
                SCOPED_TRACE(testing::Message() << "ratio " << ratio << " change at " << change.Left << ","
                                                << change.Top << " lens at " << o.X << "," << o.Y);
                TMyBitmap board;
                makeBoard(board, w, h);
                TMyBitmap before;
                before.SetSize(120, 120);
                Lens::DrawLens(before, lens, board, o.X, o.Y, ratio, before.GetClientRect());
                for (int32_t y = change.Top; y < change.Bottom; ++y)
                    for (int32_t x = change.Left; x < change.Right; ++x)
                        board.SetPixel(x, y, 0x00ABCDEFu);
                TMyBitmap after;
                after.SetSize(120, 120);
                Lens::DrawLens(after, lens, board, o.X, o.Y, ratio, after.GetClientRect());
                const TRect named = Lens::LensRectShowing(change, w, h, o.X, o.Y, 120, 120, ratio);
                for (int32_t y = 0; y < 120; ++y)
                    for (int32_t x = 0; x < 120; ++x)
                        if (!named.contains(x, y)) {
                            ASSERT_EQ(after.GetPixel(x, y) & 0xFFFFFF, before.GetPixel(x, y) & 0xFFFFFF)
                                << x << "," << y;
                        }
            }
}

} // namespace
