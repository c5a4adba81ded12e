// The skinned scroll bar under the mouse: presses on its parts, the repeat
// of held arrows and track, thumb dragging, the wheel and what it reports.
#include "core/Gui.h"
#include "core/GuiScrollBar.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A vertical bar 24 x 300 at (100, 50): a track of 256 pixels, the minus
// arrow at 304..328 and the plus arrow at 326..350; Total 1000, Page 100 make
// a thumb of 66 pixels.
class ScrollBarMouse : public ::testing::Test {
protected:
    // Presses on the arrows and the track report this whole area as DirtyRect, while the thumb
    // reports only its own rectangle.
    static constexpr TRect owner = {0, 0, 500, 400};
    std::unique_ptr<TGuiScrollBar> bar;
    int32_t notified = 0;
    TRect lastDirty{};

    void SetUp() override
    {
        GuiObj = std::make_unique<TGui>();
        bar = std::make_unique<TGuiScrollBar>();
        bar->Left = 100;
        bar->Top = 50;
        bar->Width = 24;
        bar->Height = 300;
        bar->Total = 1000;
        bar->Page = 100;
        bar->SmallChange = 10;
        bar->LargeChange = 80;
        bar->Position = 300;
        bar->Visible = true;
        // Checks the sender, counts each report and keeps its DirtyRect for the checks below.
        bar->OnScroll = [this](TGuiScrollBar* sender) {
            ASSERT_EQ(sender, bar.get());
            ++notified;
            lastDirty = sender->DirtyRect;
        };
    }
    void TearDown() override
    {
        bar.reset();
        GuiObj.reset();
    }
    // The repeat timer belongs to GuiObj, not to the bar, so this reads it through the shared
    // object.
    QTimer& timer() const { return *GuiObj->RepeatTimer; }
};

TEST_F(ScrollBarMouse, APressActsOnThePartUnderIt)
{
    const TRect thumb = bar->ThumbRect();
    struct Case {
        const char* part;
        TPoint at;
        int32_t position;
        bool repeats;
    };
    // Arrows step by SmallChange (300 to 290 or 310) and the track by LargeChange (300 to 220 or
    // 380). A press on the thumb does not move it but still reports once, and only the thumb
    // starts no repeat.
    const Case cases[] = {
        {"minus arrow", {110, 310}, 290, true},
        {"plus arrow", {110, 340}, 310, true},
        {"track before the thumb", {110, thumb.Top - 5}, 220, true},
        {"track after the thumb", {110, thumb.Bottom + 5}, 380, true},
        {"thumb", {110, thumb.Top + 5}, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        bar->Position = 300;
        notified = 0;
        bar->MouseDown(0, 0, c.at.X, c.at.Y, owner);
        EXPECT_EQ(bar->Position, c.position);
        EXPECT_EQ(notified, 1);
        // Every press captures the bar, so later moves and the release go to it even off its
        // bounds.
        EXPECT_EQ(CapturedScrollBar, bar.get());
        EXPECT_EQ(timer().isActive(), c.repeats);
        if (c.repeats) {
            EXPECT_EQ(timer().interval(), scrollRepeatFirstMs);
        }
        bar->MouseUp(0, c.at.X, c.at.Y);
        EXPECT_EQ(CapturedScrollBar, nullptr);
        EXPECT_FALSE(timer().isActive());
        EXPECT_FALSE(bar->Thumb.Held || bar->MinusArrow.Held || bar->PlusArrow.Held || bar->PageMinus.Held ||
                     bar->PagePlus.Held);
    }
    // The thumb reports its own rectangle, the others the owner's area.
    bar->MouseDown(0, 0, 110, bar->ThumbRect().Top + 5, owner);
    EXPECT_EQ(lastDirty, bar->ThumbRect());
    EXPECT_EQ(bar->Thumb.State, partPressed);
    bar->MouseUp(0, 400, 400);
    EXPECT_EQ(bar->Thumb.State, partNormal) << "let go away from it";
    bar->MouseDown(0, 0, 110, 340, owner);
    EXPECT_EQ(lastDirty, owner);
    bar->MouseUp(0, 110, 340);
    EXPECT_EQ(bar->PlusArrow.State, partHot) << "let go over it";

    // Presses beside the bar, or on a hidden bar, are not its.
    notified = 0;
    // x = 90 is left of the bar's left edge at 100.
    bar->MouseDown(0, 0, 90, 200, owner);
    bar->Visible = false;
    bar->MouseDown(0, 0, 110, 340, owner);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(CapturedScrollBar, nullptr);
}

TEST_F(ScrollBarMouse, AHeldArrowRepeatsOnlyWhileTheMouseStaysOnIt)
{
    bar->MouseDown(0, 0, 110, 340, owner);
    EXPECT_EQ(bar->Position, 310);
    // Calls the timer's handler directly: one more step (310 to 320), and the interval changes
    // from the first delay to the repeat delay.
    bar->RepeatTick();
    EXPECT_EQ(bar->Position, 320);
    EXPECT_EQ(timer().interval(), scrollRepeatNextMs) << "after the first repeat, one every 100 ms";
    // Moving off the arrow pauses the repeats without ending the hold, so moving back on resumes
    // them.
    GuiObj->MouseMove(110, 200, bar.get());
    bar->RepeatTick();
    EXPECT_EQ(bar->Position, 320) << "off the arrow";
    GuiObj->MouseMove(110, 340, bar.get());
    bar->RepeatTick();
    EXPECT_EQ(bar->Position, 330) << "back on it";
    bar->MouseUp(0, 110, 340);

    // A held track part repeats wherever the mouse is.
    bar->MouseDown(0, 0, 110, bar->ThumbRect().Bottom + 5, owner);
    GuiObj->MouseMove(400, 10, nullptr);
    bar->RepeatTick();
    // The press took 330 to 410 and the tick to 490, although the mouse is at (400, 10), far from
    // the bar.
    EXPECT_EQ(bar->Position, 330 + 2 * 80);
    bar->MouseUp(0, 400, 10);

    // The timer itself: one step at the press, the next after 500 ms.
    bar->Position = 0;
    bar->MouseDown(0, 0, 110, 340, owner);
    // Waits the first delay plus half a repeat: the press step and at least one repeat, so 0
    // becomes at least 20.
    QTest::qWait(scrollRepeatFirstMs + scrollRepeatNextMs / 2);
    EXPECT_GE(bar->Position, 20);
    bar->MouseUp(0, 110, 340);
    const int32_t stopped = bar->Position;
    // After the release, no step may come in two repeat intervals.
    QTest::qWait(2 * scrollRepeatNextMs);
    EXPECT_EQ(bar->Position, stopped);
}

TEST_F(ScrollBarMouse, TheThumbFollowsTheMouseAndTheWheelStepsByAThird)
{
    // Range 900 over 190 pixels of travel: 4.7 units a pixel.
    const TRect thumb = bar->ThumbRect();
    bar->MouseDown(0, 0, 110, thumb.Top + 5, owner);
    GuiObj->MouseMove(110, thumb.Top + 15, nullptr);
    EXPECT_EQ(bar->Position, 300 + 47);
    // The anchor moves to the last mouse position, so the next move is measured from there, not
    // from the press.
    EXPECT_EQ(bar->Anchor, thumb.Top + 15);
    GuiObj->MouseMove(110, thumb.Top + 1000, nullptr);
    // Dragging far past the end clamps at Range(), which is 900 here (Total minus Page).
    EXPECT_EQ(bar->Position, bar->Range());
    bar->MouseUp(0, 110, thumb.Top + 1000);

    struct Case {
        int32_t delta;
        int32_t step;
    };
    // A negative delta scrolls forward: -120 gives +40 and 120 gives -40. A small -5 still moves
    // by 1, while +2 moves nothing yet still reports.
    for (const Case c : {Case{-5, 1}, Case{2, 0}, Case{-120, 40}, Case{120, -40}}) {
        bar->Position = 300;
        notified = 0;
        bar->MouseWheel(0, c.delta, owner);
        EXPECT_EQ(bar->Position, 300 + c.step) << c.delta;
        EXPECT_EQ(notified, 1) << "a wheel step always reports";
        EXPECT_EQ(lastDirty, owner);
    }
}

TEST_F(ScrollBarMouse, ContentThatFitsScrollsNowhereAndDividesByNothing)
{
    // A Total of 100 equals the page, and 40 and 0 are smaller, so there is nothing to scroll.
    // With 0, a division by Total or by the thumb's travel would divide by zero.
    for (const int32_t total : {100, 40, 0}) {
        SCOPED_TRACE(total);
        bar->Total = total;
        bar->Position = 0;
        // The thumb starts at the bar's top and fills the whole track.
        EXPECT_EQ(bar->ThumbRect(), Bounds(100, 50, 24, bar->TrackLength())) << "a full-length thumb";
        bar->MouseDown(0, 0, 110, 340, owner);
        bar->RepeatTick();
        bar->MouseUp(0, 110, 340);
        bar->MouseDown(0, 0, 110, 60, owner);
        GuiObj->MouseMove(110, 200, nullptr);
        bar->MouseUp(0, 110, 200);
        bar->MouseWheel(0, -120, owner);
        // Arrow presses, repeats, thumb drags and the wheel all leave the position at 0.
        EXPECT_EQ(bar->Position, 0);
    }
}

} // namespace
