/*
 * Pins down TGui's drawing and scroll bar behaviour pixel by pixel: nine-patch trays with their
 * sunken frame and centre, the tray cache, stretched strip cells, the shadow sprite, picture
 * loading, button painting, hot tracking, and scroll bar geometry and painting. Source pictures
 * are filled either with one colour or with coordinate pixels, so an expected value names the
 * source pixel that a target pixel must come from. Static drawing helpers are called directly.
 * Tests that need the global GuiObj use GuiFixture, which builds a fresh TGui for each test and
 * keeps a RecordingMainWindow whose messages the loading tests read.
 */
#include "core/Gui.h"

#include "core/Config.h"
#include "core/GuiScrollBar.h"
#include "core/Skin.h"

#include "common/RecordingMainWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture whose pixel (x, y) is $FF00yyxx: every drawn pixel tells which
// picture pixel it came from.
void coordinatePicture(TMyBitmap& b, int32_t w, int32_t h)
{
    // x and y are OR'd in without masking, so once x passes 255 its bits reach y's byte; from()
    // repeats the same expression, so expected and drawn values still agree.
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
}

void fill(TMyBitmap& b, int32_t w, int32_t h, uint32_t pixel)
{
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixel(x, y, pixel);
}

// Expected target value for a pixel copied unchanged from pixel (px, py) of a coordinatePicture.
uint32_t from(int32_t px, int32_t py)
{
    return 0xFF000000u | uint32_t(py) << 8 | uint32_t(px);
}

// GuiObj for one test, freed afterwards.
struct GuiFixture : ::testing::Test {
    // Collects the messages reported while a test runs; the loading tests read window.messages.
    RecordingMainWindow window;
    // A fresh TGui per test, so loaded pictures, TrayCache and the ScrollBars list don't carry
    // over from an earlier test.
    void SetUp() override { GuiObj = std::make_unique<TGui>(); }
    // TearDown runs before the fixture's members are destroyed, so the TGui goes before window
    // does.
    void TearDown() override { GuiObj.reset(); }
};

} // namespace

TEST(NinePatch, TrayCornersEdgesCentreAndSunkenFrame)
{
    // A 40 x 40 picture (halves of 20, below the 23-pixel title) into a 100 x 80 tray at (5, 3).
    TMyBitmap picture;
    coordinatePicture(picture, 40, 40);
    TMyBitmap target;
    fill(target, 110, 90, 0);
    // The frame and centre positions follow from these numbers: the frame's top row is dy 23, its
    // left and right columns are dx 7 and W - 8 = 92, and its bottom row is H - 8 = 72, which
    // leaves the centre from (8, 24) to (91, 71).
    const int32_t X = 5, Y = 3, W = 100, H = 80;
    const uint32_t board = 0x336699; // toolkit colour: red $99 in the low byte
    // The three ints after W and H are the inset, border and title height. false turns the
    // gradient off, and bmCopy writes pixels unblended.
    TGui::DrawNinePatch(target, picture, X, Y, W, H, TGui::TrayInset, TGui::TrayBorder, TGui::TrayTitle,
                        board, false, bmCopy);
    auto at = [&](int32_t dx, int32_t dy) { return target.GetPixel(X + dx, Y + dy); };
    struct Case {
        int32_t dx, dy;
        uint32_t expected;
        const char* what;
    };
    // The right and bottom corners count from the picture's far edge, so dx 91 maps to 40 - (100 -
    // 91) = 31 and dy 73 maps to 40 - 7 = 33. The top and bottom edges repeat picture column 19
    // and the sides repeat row 19. Title rows take picture row 20, with column 20 repeated in the
    // middle, except within the 7-pixel side border, where dx 5 still shows row 19. The board
    // colour arrives byte-swapped and opaque: 0x336699 becomes 0xFF996633.
    const Case cases[] = {
        {0, 0, from(0, 0), "top-left corner"},
        {19, 19, from(19, 19), "top-left corner's inner pixel"},
        {W - 1, 0, from(39, 0), "top-right corner"},
        {W - 1, H - 1, from(39, 39), "bottom-right corner"},
        {0, H - 1, from(0, 39), "bottom-left corner"},
        {50, 5, from(19, 5), "top edge repeats column hw - 1"},
        {10, 20, from(10, 20), "title row below the upper half, left part"},
        {5, 20, from(5, 19), "side edge beside the title rows"},
        {30, 21, from(20, 20), "title row below the upper half, middle"},
        {W - 9, 22, from(31, 20), "title row below the upper half, right part"},
        {50, H - 1, from(19, 39), "bottom edge"},
        {50, H - 7, from(19, 33), "bottom edge's first row"},
        {3, 40, from(3, 19), "left side"},
        {W - 2, 40, from(38, 19), "right side"},
        {50, 23, TGui::FrameGrey, "frame top row"},
        {7, 40, TGui::FrameGrey, "frame left column"},
        {W - 8, 40, TGui::FrameLightGrey, "frame right column"},
        {50, H - 8, TGui::FrameLightGrey, "frame bottom row"},
        {8, 24, 0xFF996633u, "centre's first pixel"},
        {W - 9, H - 9, 0xFF996633u, "centre's last pixel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.dx, c.dy), c.expected) << c.what;
    // These two neighbours stay 0, so the tray does not spill past its left edge or its right
    // edge.
    EXPECT_EQ(target.GetPixel(X - 1, Y), 0u);
    EXPECT_EQ(target.GetPixel(X + W, Y + H - 1), 0u);
}

TEST(NinePatch, GradientDarkensOnePartInHeightEveryFourRows)
{
    TMyBitmap picture;
    fill(picture, 64, 64, 0xFF808080u);
    TMyBitmap target;
    fill(target, 100, 120, 0);
    // Board 0xC8C8C8 is 200 in every channel; with the gradient on, the centre darkens going down.
    TGui::DrawNinePatch(target, picture, 0, 0, 100, 120, 1, 7, 23, 0xC8C8C8, true, bmCopy);
    // Row 24 is the centre's first row (k = 0); row 24 + 4k darkens by k / 120.
    for (int32_t k : {0, 1, 10, 21}) {
        // Integer division truncates: k = 10 gives 200 × 110 / 120 = 183 and k = 21 gives 200 × 99
        // / 120 = 165. The 120 is the tray height.
        const uint32_t channel = 200u * uint32_t(120 - k) / 120u;
        EXPECT_EQ(target.GetPixel(50, 24 + 4 * k), 0xFF000000u | channel << 16 | channel << 8 | channel) << k;
    }
}

TEST(NinePatch, LowTrayHasNoCentreAndAnEmptyPictureDrawsNothing)
{
    TMyBitmap picture;
    coordinatePicture(picture, 64, 64);
    TMyBitmap target;
    fill(target, 100, 40, 0);
    // A 32-pixel tray has no centre below its 23 title rows and its frame, so no pixel may take
    // the white board colour.
    TGui::DrawNinePatch(target, picture, 0, 0, 100, 32, 1, 7, 23, 0xFFFFFF, false, bmCopy);
    // Picture pixels are opaque coordinates below 64 and never 0xFFFFFFFF, so any white pixel
    // could only be board.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 100; ++x)
            EXPECT_NE(target.GetPixel(x, y), 0xFFFFFFFFu) << x << "," << y;

    TMyBitmap empty;
    // A sentinel fill: an empty picture must leave every target pixel unchanged, alpha included.
    fill(target, 100, 40, 0x12345678u);
    TGui::DrawNinePatch(target, empty, 0, 0, 100, 40, 1, 7, 23, 0xFFFFFF, false, bmCopy);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(target.GetPixel(x, y), 0x12345678u);
}

TEST(NinePatch, HalfTransparentPicturePixelsBlendInTheBlendModes)
{
    TMyBitmap picture;
    fill(picture, 64, 64, 0x80FFFFFFu);
    TMyBitmap target;
    fill(target, 100, 100, 0xFF000000u);
    // Half-transparent white (alpha 0x80 = 128) over opaque black, with board 0 and no gradient.
    TGui::DrawNinePatch(target, picture, 0, 0, 100, 100, 1, 7, 23, 0, false, bmAlphaBlend);
    // Top edge: 0 + floor(128 x 255 / 256) = 127, destination alpha kept.
    EXPECT_EQ(target.GetPixel(50, 3), 0xFF7F7F7Fu);
    // Refilled so the masked draw starts from the same black target.
    fill(target, 100, 100, 0xFF000000u);
    // In bmMasked, the test expects the picture pixel to replace the target pixel as it is, alpha
    // included.
    TGui::DrawNinePatch(target, picture, 0, 0, 100, 100, 1, 7, 23, 0, false, bmMasked);
    EXPECT_EQ(target.GetPixel(50, 3), 0x80FFFFFFu);
}

TEST_F(GuiFixture, TrayCacheIsKeptWhileItsKeyHoldsAndRebuiltWhenItChanges)
{
    fill(GuiObj->Tray, 64, 64, 0xFF808080u);
    fill(GuiObj->Tray2, 64, 64, 0xFF404040u);
    TMyBitmap target;
    fill(target, 500, 400, 0);
    // DrawTrayCached takes its board colour from the global JigConfig.BackColor, so the test sets
    // it here and puts it back to 0 at the end.
    JigConfig.BackColor = 0x102030;
    // The first call draws Tray as a 200 x 150 tray at (10, 10) and must build TrayCache.
    GuiObj->DrawTrayCached(target, 10, 10, 200, 150, bmCopy, false);
    const TMyBitmap* cache = GuiObj->TrayCache.get();
    ASSERT_NE(cache, nullptr);
    // (110, 85) is the tray's middle, inside the centre, where 0x102030 appears byte-swapped as
    // 0xFF302010.
    EXPECT_EQ(target.GetPixel(110, 85), 0xFF302010u);

    // A new tint of the same picture object keeps the cached tray.
    fill(GuiObj->Tray, 64, 64, 0xFFFFFFFFu);
    // Refilling Tray in place changes its pixels but no part of the cache key, so side pixel (253,
    // 70) must still show the old grey from the cache.
    GuiObj->DrawTrayCached(target, 250, 10, 200, 150, bmCopy, false);
    EXPECT_EQ(GuiObj->TrayCache.get(), cache);
    EXPECT_EQ(target.GetPixel(250 + 3, 10 + 60), 0xFF808080u);

    struct Change {
        const char* what;
        int32_t w, h;
        uint32_t board;
        bool tray2;
    };
    // Each row changes one more key part than the row before and keeps the earlier changes: width
    // 200 → 201, height 150 → 151, board 0x102030 → 0x102031, then Tray2 instead of Tray.
    const Change changes[] = {{"width", 201, 150, 0x102030, false},
                              {"height", 201, 151, 0x102030, false},
                              {"board colour", 201, 151, 0x102031, false},
                              {"picture choice", 201, 151, 0x102031, true}};
    for (const Change& c : changes) {
        JigConfig.BackColor = c.board;
        const TMyBitmap* before = GuiObj->TrayCache.get();
        GuiObj->DrawTrayCached(target, 0, 0, c.w, c.h, bmCopy, c.tray2);
        // Each change is expected to give a new cache bitmap, sized to the requested width.
        EXPECT_NE(GuiObj->TrayCache.get(), before) << c.what;
        EXPECT_EQ(GuiObj->TrayCache->Width, c.w) << c.what;
    }
    // After the last rebuild, side pixel (3, 60) of the tray drawn at (0, 0) shows Tray2's
    // 0x404040.
    EXPECT_EQ(target.GetPixel(3, 60), 0xFF404040u);
    JigConfig.BackColor = 0;
}

TEST(StretchedCell, SquareIsAnEnlargementAndTallCellsRepeatTheMiddleRow)
{
    // A strip of two 16-pixel cells; cell 1 has a distinct colour per row.
    TMyBitmap strip;
    // Cell 0 (x 0..15) stays black. Cell 1 gets green y × 16 and blue column × 16, so each of its
    // rows and columns differs.
    fill(strip, 32, 16, 0xFF000000u);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 16; x < 32; ++x)
            strip.SetPixel(x, y, 0xFF000000u | uint32_t(y * 16) << 8 | uint32_t(x - 16) * 16);

    TMyBitmap square;
    fill(square, 32, 32, 0);
    // Cell index 1 goes into a 32 x 32 square: the whole cell is enlarged by 2, with no repeated
    // rows.
    TGui::DrawStretchedCell(square, strip, 0, 0, 32, 32, 1, bmCopy);
    TMyBitmap expected;
    expected.SetSize(16, 16);
    // The reference is cell 1 cut out and bilinearly resampled to 32 x 32; DrawStretchedCell must
    // match it pixel for pixel.
    expected.Blit(expected.ClientRect, strip, Rect(16, 0, 32, 16), bmCopy);
    expected.ResampleBilinear(32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(square.GetPixel(x, y), expected.GetPixel(x, y));

    TMyBitmap tall;
    fill(tall, 32, 64, 0);
    // A 64-high cell keeps the 32-wide enlargement split at its middle: rows 0..15 are its top
    // half, rows 16..47 repeat its row 15, and rows 48..63 are its rows 16..31. For example, tall
    // row 50 shows reference row 18.
    TGui::DrawStretchedCell(tall, strip, 0, 0, 32, 64, 1, bmCopy);
    for (int32_t x = 0; x < 32; x += 5) {
        for (int32_t y = 0; y < 16; ++y)
            EXPECT_EQ(tall.GetPixel(x, y), expected.GetPixel(x, y));
        for (int32_t y = 16; y < 48; ++y)
            EXPECT_EQ(tall.GetPixel(x, y), expected.GetPixel(x, 15));
        for (int32_t y = 48; y < 64; ++y)
            EXPECT_EQ(tall.GetPixel(x, y), expected.GetPixel(x, y - 32));
    }

    TMyBitmap wide;
    fill(wide, 64, 32, 0);
    // Wide cells work the same way sideways: column 40 repeats reference column 15, and column 63
    // shows reference column 31 (63 - 32).
    TGui::DrawStretchedCell(wide, strip, 0, 0, 64, 32, 1, bmCopy);
    EXPECT_EQ(wide.GetPixel(40, 7), expected.GetPixel(15, 7));
    EXPECT_EQ(wide.GetPixel(63, 7), expected.GetPixel(31, 7));

    // A cell beyond the strip draws nothing.
    fill(wide, 64, 32, 0x11111111u);
    // Index 2 lies past the strip's two cells, so the sentinel must survive.
    TGui::DrawStretchedCell(wide, strip, 0, 0, 64, 32, 2, bmCopy);
    EXPECT_EQ(wide.GetPixel(10, 10), 0x11111111u);
}

TEST(ShadowSprite, ShowsBelowAndRightOfTheTrayOnlyAndNeedsRoomForTheBlur)
{
    TMyBitmap tray;
    fill(tray, 64, 64, 0xFFFFFFFFu);
    const int32_t radius = 8; // h = 4 passes, m = 6
    // The test expects no levels at all for a 64 x 64 tray or a 300 x 60 tray.
    EXPECT_TRUE(TGui::BuildShadowSprite(tray, 64, 64, radius, true).Levels.empty());
    EXPECT_TRUE(TGui::BuildShadowSprite(tray, 300, 60, radius, true).Levels.empty());

    // A 200 x 120 tray gives a 206 x 126 map, 6 larger in each direction.
    const TShadowMap map = TGui::BuildShadowSprite(tray, 200, 120, radius, true);
    ASSERT_EQ(map.Width, 206);
    ASSERT_EQ(map.Height, 126);
    ASSERT_EQ(map.Levels.size(), size_t(206 * 126));
    // Levels are stored row by row, 206 per row.
    auto level = [&](int32_t x, int32_t y) { return int(map.Levels[size_t(y) * 206 + size_t(x)]); };
    for (uint8_t v : map.Levels)
        EXPECT_LE(v, 32);
    // Under the tray's top-left part nothing; right of and below it, shading.
    EXPECT_EQ(level(20, 20), 0);
    // (100, 60) lies under the tray's middle and (205, 60) in the map's last column, so both stay
    // 0. (195, 60) and (100, 114) lie in the partial shading along the right and bottom edges.
    EXPECT_EQ(level(100, 60), 0);
    EXPECT_EQ(level(205, 60), 0);
    EXPECT_GT(level(195, 60), 0);
    EXPECT_LT(level(195, 60), 32);
    EXPECT_GT(level(100, 114), 0);
    EXPECT_LT(level(100, 114), 32);
    // The stretched edges repeat one profile.
    EXPECT_EQ(level(195, 50), level(195, 70));
    EXPECT_EQ(level(90, 114), level(120, 114));
}

TEST_F(GuiFixture, MissingPictureIsReportedAndLeavesTheTargetAlone)
{
    TMyBitmap target;
    fill(target, 3, 2, 0xFF010203u);
    // LoadGuiImage is expected to return false and leave the target's size and pixels as they
    // were.
    EXPECT_FALSE(GuiObj->LoadGuiImage(QStringLiteral("NoSuchPicture.png"), target, 0xFFFFFFFF));
    EXPECT_EQ(target.Width, 3);
    EXPECT_EQ(target.GetPixel(2, 1), 0xFF010203u);
    // Exactly one message, naming the picture under a Gui folder; only its start and end are
    // checked, so the folder path before it may vary.
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_TRUE(window.messages[0].startsWith(QStringLiteral("File ")));
    EXPECT_TRUE(window.messages[0].endsWith(QStringLiteral("Gui/NoSuchPicture.png could not be found.")));
}

TEST_F(GuiFixture, SuppliedPicturesLoadWithTheirLayouts)
{
    // Loads every real GUI picture. Any reported message means a load failed, and the join shows
    // all of them.
    GuiObj->LoadImages();
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join(QStringLiteral("; ")).toStdString();
    // The scroll bar strip is one row of 24-pixel cells, at least 19 of them; the painting tests
    // use cells 14 to 18.
    EXPECT_EQ(GuiObj->Scrollbar.Height, 24);
    EXPECT_GE(GuiObj->Scrollbar.Width, 19 * 24);
    for (const TMyBitmap* strip : {&GuiObj->CircleGreen, &GuiObj->CircleGreenV, &GuiObj->SquareGreen})
        EXPECT_EQ(strip->Width, 4 * strip->Height);
    // MinimizeFrame is one of MacMinimize's four frames at full height.
    EXPECT_EQ(GuiObj->MinimizeFrame, Point(GuiObj->MacMinimize.Width / 4, GuiObj->MacMinimize.Height));
    EXPECT_EQ(GuiObj->JigFolder.Width % 3, 0);
    EXPECT_GE(GuiObj->Symbols.Width, 3 * GuiObj->Symbols.Height);
    // The tray's halves hold the 23-pixel title.
    EXPECT_GT(GuiObj->Tray.Height / 2, TGui::TrayTitle);
    // The lens: outside code at a corner, glass in the middle, frame between.
    const TMyBitmap& loupe = GuiObj->Loupe;
    ASSERT_GT(loupe.Width, 0);
    // The loupe's alpha byte holds a region code rather than an opacity: 1, 2, or 3 and above.
    EXPECT_EQ(loupe.GetPixel(0, 0) >> 24, 1u);
    EXPECT_EQ(loupe.GetPixel(loupe.Width / 2, loupe.Height / 2) >> 24, 2u);
    EXPECT_GE(loupe.GetPixel(loupe.Width / 2, 4) >> 24, 3u);
}

TEST_F(GuiFixture, PressedButtonMovesItsBackgroundAndTheCaptionShadowSwaps)
{
    // The test expects the MB_Square background to come from SquareGreen, filled here with green:
    // four 16-pixel cells.
    fill(GuiObj->SquareGreen, 64, 16, 0xFF00FF00u);
    TGuiControl button;
    // A 21 x 21 control at (10, 10). In the up state its background covers only 20 x 20, leaving
    // one column and row for the pressed offset.
    button.Bounds = Bounds(10, 10, 21, 21);
    button.BkGlyph = MB_Square;
    TMyBitmap target;
    fill(target, 40, 40, 0xFF000000u);
    GuiObj->PaintControl(target, button);
    // The background fills (10, 10) to (29, 29); bilinear enlargement fades its last row and column.
    EXPECT_EQ(target.GetPixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(target.GetPixel(28, 28), 0xFF00FF00u);
    EXPECT_EQ(target.GetPixel(30, 30), 0xFF000000u);

    // When pressed, the background moves one pixel right and down: (10, 10) is bare, it covers
    // (11, 11) to (30, 30), and (30, 30) holds its faded corner.
    button.State = TButtonState::bsDown;
    fill(target, 40, 40, 0xFF000000u);
    GuiObj->PaintControl(target, button);
    EXPECT_EQ(target.GetPixel(10, 10), 0xFF000000u);
    EXPECT_EQ(target.GetPixel(11, 11), 0xFF00FF00u);
    EXPECT_EQ(target.GetPixel(29, 29), 0xFF00FF00u);
    EXPECT_NE(target.GetPixel(30, 30), 0xFF000000u);

    // Without background and in the up state nothing shows; an invisible button draws nothing.
    button.State = TButtonState::bsUp;
    button.DrawBkGnd = false;
    fill(target, 40, 40, 0xFF000000u);
    GuiObj->PaintControl(target, button);
    EXPECT_EQ(target.GetPixel(15, 15), 0xFF000000u);
    button.State = TButtonState::bsHot;
    button.Visible = false;
    // The target is not refilled: it is still black from the call before, so any change at (15,
    // 15) could only come from the invisible button.
    GuiObj->PaintControl(target, button);
    EXPECT_EQ(target.GetPixel(15, 15), 0xFF000000u);
}

TEST_F(GuiFixture, MouseMoveHotTracksTheBarUnderTheMouseAndCoolsTheOthers)
{
    TGuiScrollBar bar;
    TGuiScrollBar other;
    // Constructing the two bars is expected to list both in GuiObj->ScrollBars, which starts empty
    // with each fresh TGui.
    ASSERT_EQ(GuiObj->ScrollBars.size(), 2u);
    for (TGuiScrollBar* b : {&bar, &other}) {
        b->Left = 0;
        b->Top = 0;
        b->Width = 24;
        b->Height = 300;
        b->Total = 1000;
        b->Page = 100;
        // Both bars lie at the same place with a 66-pixel thumb at the top, so (5, 5) hits a
        // thumb.
        b->Visible = true;
    }
    int notified = 0;
    bar.OnScroll = [&](TGuiScrollBar*) { ++notified; };
    other.PlusArrow.State = partHot;

    // Hot tracking is expected to mark the thumb hot, set DirtyRect to exactly the thumb's
    // rectangle, cool the other bar's arrow and call OnScroll once.
    GuiObj->MouseMove(5, 5, &bar);
    EXPECT_EQ(bar.Thumb.State, partHot);
    EXPECT_EQ(bar.DirtyRect, bar.ThumbRect());
    EXPECT_EQ(other.PlusArrow.State, partNormal);
    EXPECT_EQ(notified, 1);

    // A held arrow that the mouse returns to is pressed again.
    bar.PlusArrow.Held = true;
    // y 290 lies inside the plus arrow, which starts at 276. The thumb cools and the held arrow
    // shows pressed.
    GuiObj->MouseMove(5, 290, &bar);
    EXPECT_EQ(bar.Thumb.State, partNormal);
    EXPECT_EQ(bar.PlusArrow.State, partPressed);
    // y 100 lies in the track below the 66-pixel thumb, so the held arrow returns to normal.
    GuiObj->MouseMove(5, 100, &bar);
    EXPECT_EQ(bar.PlusArrow.State, partNormal);
}

TEST(ScrollBarGeometry, TrackThumbAndArrowsOfAVerticalBar)
{
    TGuiScrollBar bar;
    bar.Width = 24;
    bar.Height = 300;
    bar.Total = 1000;
    bar.Page = 100;
    // Height 300 gives a 256-pixel track. The minus arrow starts at 254, overlapping the track's
    // last two pixels, and the plus arrow follows 22 pixels later at 276.
    EXPECT_EQ(bar.TrackLength(), 256);
    EXPECT_EQ(bar.ThumbLength(), 66);
    EXPECT_EQ(bar.MinusArrowRect().Top, 254);
    EXPECT_EQ(bar.PlusArrowRect().Top, 276);
    // Content that fits its page: a full-length thumb at the start.
    for (const int32_t total : {100, 50, 0}) {
        bar.Total = total;
        EXPECT_EQ(bar.ThumbLength(), 256) << total;
        EXPECT_EQ(bar.ThumbRect().Top, 0) << total;
        EXPECT_EQ(bar.ScrollBy(5, true), 0) << total;
        EXPECT_EQ(bar.ScrollBy(5, false), 0) << total;
    }
}

TEST_F(GuiFixture, ScrollBarWithoutItsStripDrawsTheFrameAndTrackOnly)
{
    TMyBitmap target;
    fill(target, 60, 200, 0xFF000000);
    TGuiScrollBar bar;
    // No strip is loaded into this fresh TGui, so only the frame and TrackColor are painted.
    bar.TrackColor = 0x336699;
    // A 40-pixel-wide rectangle makes a 24-pixel-wide bar; its bottom lies
    // outside the target.
    bar.Paint(target, Bounds(10, 20, 40, 300), bmAlphaBlend);
    // The width is forced to 24, while the requested height of 300 is kept even though the target
    // is only 200 high.
    EXPECT_EQ(bar.GetBounds(), Bounds(10, 20, 24, 300));
    EXPECT_EQ(target.GetPixel(15, 20), TGui::FrameGrey);
    EXPECT_EQ(target.GetPixel(10, 100), TGui::FrameGrey);
    // The right frame column is x 33 = 10 + 24 - 1. TrackColor is written opaque with its bytes in
    // the given order, unlike the nine-patch board colour.
    EXPECT_EQ(target.GetPixel(33, 100), TGui::FrameLightGrey);
    EXPECT_EQ(target.GetPixel(20, 100), 0xFF336699u);
    EXPECT_EQ(target.GetPixel(34, 100), 0xFF000000u);

    // Horizontal: the height is forced instead.
    fill(target, 200, 60, 0xFF000000);
    // A bar wider than it is tall is horizontal: its height is forced to 24, bottom row 23 is
    // light grey and row 24 is untouched.
    bar.Paint(target, Bounds(0, 0, 150, 40), bmAlphaBlend);
    EXPECT_EQ(bar.GetBounds(), Bounds(0, 0, 150, 24));
    EXPECT_EQ(target.GetPixel(50, 23), TGui::FrameLightGrey);
    EXPECT_EQ(target.GetPixel(50, 24), 0xFF000000u);
}

TEST_F(GuiFixture, ScrollBarPartsComeFromTheirStripCells)
{
    // Every strip pixel tells where it came from.
    coordinatePicture(GuiObj->Scrollbar, 19 * 24, 24);
    TMyBitmap target;
    fill(target, 100, 400, 0xFF000000);
    TGuiScrollBar bar;
    bar.Total = 1000;
    bar.Page = 100;
    const int32_t X = 10, Y = 20;
    bar.Paint(target, Bounds(X, Y, 24, 300), bmAlphaBlend);
    ASSERT_EQ(bar.TrackLength(), 256);
    // The groove's top rows come from cell 0 as they are, its middle repeats row 11, and its end
    // aligns to the track end at 256, so dy 253 maps to row 253 - 232 = 21. The 24-pixel grip sits
    // (66 - 24) / 2 = 21 into the thumb, taken from cell 14. The arrow symbols come from cells 15
    // and 16.
    const struct {
        const char* what;
        int32_t dx, dy;
        uint32_t expected;
    } cases[] = {
        {"groove start", 5, 3, from(5, 3)},
        {"groove middle repeats its row 11", 5, 150, from(5, 11)},
        {"groove end, under the minus arrow's overlap", 5, 253, from(5, 21)},
        {"grip centred in the 66-pixel thumb", 0, 21, from(14 * 24, 0)},
        {"minus arrow symbol", 3, 254, from(15 * 24 + 3, 0)},
        {"plus arrow symbol", 3, 276, from(16 * 24 + 3, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(target.GetPixel(X + c.dx, Y + c.dy), c.expected) << c.what;

    // Content that fits: the grip sits in the middle of a full-length thumb.
    bar.Total = 100;
    fill(target, 100, 400, 0xFF000000);
    bar.Paint(target, Bounds(X, Y, 24, 300), bmAlphaBlend);
    EXPECT_EQ(target.GetPixel(X, Y + (256 - 24) / 2), from(14 * 24, 0));
    // Painted without a refill; only the thumb's length is checked.
    bar.Total = 0;
    bar.Paint(target, Bounds(X, Y, 24, 300), bmAlphaBlend);
    EXPECT_EQ(bar.ThumbRect().height(), 256);

    // Horizontal arrows have their own symbols.
    bar.Total = 1000;
    fill(target, 400, 100, 0xFF000000);
    bar.Paint(target, Bounds(0, 0, 300, 24), bmAlphaBlend);
    EXPECT_EQ(target.GetPixel(254 + 3, 0), from(17 * 24 + 3, 0));
    EXPECT_EQ(target.GetPixel(276 + 3, 0), from(18 * 24 + 3, 0));
}
