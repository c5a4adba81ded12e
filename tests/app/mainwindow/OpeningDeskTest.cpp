// On the opening screen the desk is the board control as it is now: a
// resized window gives the library a desk of the new size.
#include "MainFormFixture.h"

#include "core/Config.h"

TEST_F(MainFormTest, TheOpeningScreensDeskFollowsAResize)
{
    showWithEmptyLibrary();
    form->showNormal();
    for (const QSize size : {QSize(900, 640), QSize(1100, 760)}) {
        form->resize(size);
        QCoreApplication::processEvents();
        form->FormResize();
        EXPECT_EQ(JigConfig.DeskWidth, form->PaintBox1->width());
        EXPECT_EQ(JigConfig.DeskHeight, form->PaintBox1->height());
    }
}
