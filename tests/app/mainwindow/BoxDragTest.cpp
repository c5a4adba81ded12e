// A tray lifted from the board casts the tray shadow and stays on the board
// control as it is now, even when the window has shrunk since the desk was
// measured; a folder icon is lifted without a shadow or room for one.
#include "PlayingFormFixture.h"

#include "engine/TrayShadow.h"

TEST_F(PlayingFormTest, ADraggedTrayCastsTheTrayShadowAndStaysOnTheBoard)
{
    openJigsaw();
    JigConfig.Shadows = true;
    TBox* tray = JigsawObj->NewTray();
    ASSERT_NE(tray, nullptr);
    const TRect bounds = tray->BoundsRect();
    JigsawObj->PickUpBox(tray, bounds.Left + 20, bounds.Top + 10);
    JigsawObj->DragState = dsDragBox;
    const TRect lifted = JigsawObj->DragRect;
    const int32_t step = lifted.width() - bounds.width();
    ASSERT_GT(step, 0) << "room for the shadow";
    TSpriteData expected;
    MakeShadow(expected, lifted, step);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(JigsawObj->ShadowSpriteData, expected);

    // The desk was measured on a larger window.
    JigConfig.DeskWidth = form->PaintBox1->width() + 2000;
    JigsawObj->DragTo(form->PaintBox1->width() + 1000, bounds.Top + 10, dsDragBox);
    EXPECT_LE(JigsawObj->DragRect.Left, form->PaintBox1->width() - 50);
    JigsawObj->CancelDrag();
}
