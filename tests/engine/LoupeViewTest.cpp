// The loupe window's view of the board: the rectangle it shows for a pointer
// and a window size, and the stretch that never reads outside the board.
#include "engine/LoupeView.h"

#include "core/MyBitmaps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each board pixel names its own position: x in the low 12 bits, y above.
void makeBoard(TMyBitmap& board, int32_t w, int32_t h)
{
    board.SetPixelFormat(pf32bit);
    board.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            board.SetPixel(x, y, uint32_t(x) | uint32_t(y) << 12);
}

int32_t xOf(uint32_t pixel)
{
    return int32_t(pixel & 0xFFF);
}
int32_t yOf(uint32_t pixel)
{
    return int32_t(pixel >> 12);
}

TEST(LoupeView, SourceRectangles)
{
    struct TCase {
        const char* what;
        TPoint pointer;
        int32_t width, height, ratio, boardWidth, boardHeight;
        TRect expected;
    };
    const TCase cases[] = {
        // 239 / 4 = 59.75 and 203 / 4 = 50.75 round to 60 and 51.
        {"middle at 2 x", {400, 300}, 239, 203, 200, 800, 600, {340, 249, 460, 351}},
        {"top-left corner stays in the top-left", {0, 0}, 239, 203, 200, 800, 600, {0, 0, 120, 102}},
        {"beyond the top-left", {-50, -70}, 239, 203, 200, 800, 600, {0, 0, 120, 102}},
        {"right and bottom edges", {799, 599}, 239, 203, 200, 800, 600, {680, 498, 800, 600}},
        {"beyond the right and bottom", {1500, 900}, 239, 203, 200, 800, 600, {680, 498, 800, 600}},
        // 200 / 8 = 25 exactly: 4 x shows a quarter of the width.
        {"4 x", {100, 100}, 200, 160, 400, 800, 600, {75, 80, 125, 120}},
        // 250 is used as it is: 200 / 5 = 40.
        {"another ratio", {100, 100}, 200, 160, 250, 800, 600, {60, 68, 140, 132}},
        {"ratio 0 reads as 2 x", {400, 300}, 239, 203, 0, 800, 600, {340, 249, 460, 351}},
        {"ratio below 0 reads as 2 x", {400, 300}, 239, 203, -100, 800, 600, {340, 249, 460, 351}},
        // 1000 / 3 = 333.3 and 800 / 3 = 266.7: S sticks out of a 400 x 300
        // board on the left and top after the right and bottom moves.
        {"larger than the board at 1.5 x", {200, 150}, 1000, 800, 150, 400, 300, {-266, -234, 400, 300}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoupeView::SourceRect(c.pointer, c.width, c.height, c.ratio, c.boardWidth, c.boardHeight),
                  c.expected);
    }
}

TEST(LoupeView, StretchSamplesLikeTheNearestPixelStretch)
{
    TMyBitmap board;
    makeBoard(board, 800, 600);
    const TRect s = LoupeView::SourceRect({0, 0}, 239, 203, 200, 800, 600);
    TMyBitmap loupe;
    loupe.SetPixelFormat(pf32bit);
    loupe.SetSize(239, 203);
    LoupeView::Stretch(loupe, board, s);
    TMyBitmap reference;
    reference.SetPixelFormat(pf32bit);
    reference.SetSize(239, 203);
    reference.StretchNearest(reference.GetClientRect(), board, s);
    ASSERT_EQ(loupe.DataSize(), reference.DataSize());
    EXPECT_EQ(std::memcmp(loupe.Data(), reference.Data(), loupe.DataSize()), 0);
    // The board's corner is in the loupe's corner, magnified twice.
    EXPECT_EQ(loupe.GetPixel(0, 0), board.GetPixel(0, 0));
    EXPECT_EQ(loupe.GetPixel(238, 202), board.GetPixel(119, 101));
}

TEST(LoupeView, ALoupeLargerThanTheBoardReadsNothingOutsideIt)
{
    TMyBitmap board;
    makeBoard(board, 400, 300);
    const TRect s = LoupeView::SourceRect({200, 150}, 1000, 800, 150, 400, 300);
    ASSERT_LT(s.Left, 0);
    TMyBitmap loupe;
    loupe.SetPixelFormat(pf32bit);
    loupe.SetSize(1000, 800);
    loupe.Clear();
    LoupeView::Stretch(loupe, board, s);
    // Every pixel is a board pixel; the part beyond the board repeats its edge.
    for (int32_t y = 0; y < loupe.Height; ++y)
        for (int32_t x = 0; x < loupe.Width; ++x) {
            const uint32_t p = loupe.GetPixel(x, y);
            ASSERT_LT(xOf(p), 400) << x << "," << y;
            ASSERT_LT(yOf(p), 300) << x << "," << y;
        }
    EXPECT_EQ(loupe.GetPixel(0, 0), board.GetPixel(0, 0));
    EXPECT_EQ(loupe.GetPixel(999, 799), board.GetPixel(399, 299));
    // The board itself still shows at 1.5 x where it lies.
    EXPECT_EQ(xOf(loupe.GetPixel(999, 0)), 399);
    EXPECT_EQ(xOf(loupe.GetPixel(600, 0)), 133);
}

TEST(LoupeView, NothingIsDrawnFromAnEmptyBoard)
{
    TMyBitmap board;
    board.SetPixelFormat(pf32bit);
    TMyBitmap loupe;
    loupe.SetPixelFormat(pf32bit);
    loupe.SetSize(10, 10);
    loupe.Clear();
    LoupeView::Stretch(loupe, board, {0, 0, 5, 5});
    EXPECT_EQ(loupe.GetPixel(3, 3), 0u);
}

} // namespace
