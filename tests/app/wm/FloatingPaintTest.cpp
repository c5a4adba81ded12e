// The floating windows around the board, shown under a real window manager,
// are painted on the screen within moments of showing: what the X server
// holds in each window's place is what the window draws, never the black of
// a window mapped and left unpainted. The screen is read from the X server,
// so a window that paints only into its own pixmap is caught.
#include "LibraryPlayingFixture.h"
#include "ScreenPaint.h"
#include "WindowManagerSupport.h"

#include "app/dialogs/Loupe.h"
#include "app/dialogs/Overlay.h"
#include "app/dialogs/TipDlg.h"
#include "core/OptionsStore.h"

#include <QTimer>

namespace {

using S = TSetting;

class UnderWindowManagerFloatingPaint : public LibraryPlayingTest {
protected:
    const TOptionsStore savedOptions = OptionsStore;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(WindowManager::expectWindowManager()); }

    void TearDown() override
    {
        form.reset();
        OptionsStore = savedOptions;
    }

    // Apart on the screen, so that none covers another (the tip shows in
    // the middle).
    static void placeApart()
    {
        // The loupe is a window of its own; the tip shows as a jigsaw opens.
        OptionsStore.SetBool(S::MagLens, false);
        OptionsStore.SetBool(S::TipDisplay, true);
        OverlayForm->move(20, 120);
        LoupeForm->move(20, 480);
    }
};

TEST_F(UnderWindowManagerFloatingPaint, DISABLED_TheWindowsOfAnOpenedJigsawArePaintedAsTheyShow)
{
    ASSERT_NO_FATAL_FAILURE(playJigsaw([this] {
        placeApart();
        form->setChecked(QStringLiteral("Picture"), true);
        form->setChecked(QStringLiteral("Loupe"), true);
    }));
    form->Timer1->stop();
    // Opened once, then again from the opening screen: the tip closed by
    // going back comes up in a window of its own.
    for (const char* opening : {"first opening", "opened again"}) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(TipDlg && TipDlg->isVisible());
        ASSERT_TRUE(OverlayForm && OverlayForm->isVisible());
        ASSERT_TRUE(LoupeForm && LoupeForm->isVisible());
        EXPECT_EQ(WindowManager::unpaintedAfterShowing({TipDlg, OverlayForm, LoupeForm}), "");
        form->BackBtnClick();
        ASSERT_TRUE(JigsawObj->IsChoosing());
        form->OpenSelected(false);
        ASSERT_TRUE(JigsawObj->IsPlaying());
    }
}

} // namespace
