// The hint, auto-solve and undo commands in the real main window: the hint
// guard, the solve gauge around the auto-solve, and undo waiting for an
// animation to end.
#include "PlayingFormFixture.h"

#include "common/PackedField.h"

#include "app/dialogs/SolveDlg.h"
#include "core/Util.h"

#include <stdexcept>

namespace {

class MainCheats : public PlayingFormTest {
protected:
    bool gaugeSeen = false;
    MainCheats()
    {
        pace.watch = [this] {
            if (SolveDlg && SolveDlg->isVisible())
                gaugeSeen = true;
        };
    }
};

TEST_F(MainCheats, AHintRunsOnceAtATime)
{
    openJigsaw();
    ASSERT_TRUE(form->Action(QStringLiteral("Hint1"))->isEnabled());
    form->HintRunning = true; // a hint is flashing
    trigger("Hint1");
    EXPECT_EQ(packed(JigHeader.CheatCount), 0) << "a second hint is ignored";
    form->HintRunning = false;
    trigger("Hint2");
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
    EXPECT_FALSE(form->HintRunning);
}

TEST_F(MainCheats, AutoSolveRunsUnderItsSolveGaugeAndTheGaugeStopsIt)
{
    openJigsaw();
    ASSERT_TRUE(SolveDlg);
    SolveDlg->SetSpeed(10);
    trigger("Solve2");
    EXPECT_TRUE(gaugeSeen) << "the gauge shows while the board solves itself";
    EXPECT_EQ(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
    EXPECT_EQ(packed(JigHeader.AutoSolved), 1);
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
    EXPECT_FALSE(SolveDlg->isVisible());
    EXPECT_EQ(SolveDlg->Position(), 100);
    EXPECT_FALSE(JigsawObj->IsAutoSolving()) << "closing the gauge stops the auto-solve";
    EXPECT_FALSE(JigsawObj->Busy);
    EXPECT_EQ(UndoHistory.Count, 1) << "one undo step for the whole auto-solve";
}

TEST_F(MainCheats, UndoChosenDuringAnAnimationWaitsForItsEnd)
{
    openJigsaw();
    UndoHistory.Add(UMove);
    {
        const TMove::TBusyScope animation(*JigsawObj);
        trigger("UndoItem");
        QCoreApplication::processEvents();
        EXPECT_EQ(UndoHistory.Undone, 0) << "nothing is undone under an animation";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoHistory.Undone, 1) << "the undo ran once the animation ended";
    EXPECT_TRUE(JigsawObj->Modified);
}

// Progress shown while the board solves itself (a piece turned, a tray's
// pieces drawn) leaves no bar in the status line once the auto-solve is over:
// solved to the end, stopped by the gauge's Stop, or failed.
TEST_F(MainCheats, NoProgressBarOutlastsAnAutoSolve)
{
    enum class TEnd { Solved, Stopped, Failed };
    const struct {
        const char* name;
        TEnd end;
    } cases[] = {{"solved", TEnd::Solved}, {"stopped", TEnd::Stopped}, {"failed", TEnd::Failed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openJigsaw();
        ASSERT_TRUE(SolveDlg);
        SolveDlg->SetSpeed(10);
        bool barShown = false;
        pace.looks = 0;
        pace.actAt = 3;
        pace.act = [&] {
            ShowProgress(0, 20, "Solving: ");
            ShowProgress(7, 20, "Solving: ");
            barShown = !form->ProgBar->isHidden();
            if (c.end == TEnd::Stopped)
                SolveDlg->close();
            if (c.end == TEnd::Failed)
                throw std::runtime_error("out of memory");
        };
        if (c.end == TEnd::Failed)
            EXPECT_THROW(form->SolveClick(), std::runtime_error);
        else
            trigger("Solve2");
        EXPECT_TRUE(barShown) << "the bar showed while the board solved itself";
        EXPECT_TRUE(form->ProgBar->isHidden());
        EXPECT_FALSE(SolveDlg->isVisible());
        EXPECT_FALSE(JigsawObj->Busy);
        if (c.end == TEnd::Solved) {
            EXPECT_EQ(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
        } else {
            EXPECT_LT(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
        }
        pace.act = {};
        pace.actAt = -1;
    }
}

} // namespace
