// The hint, auto-solve and undo commands in the real main window: the hint
// guard, the solve gauge around the auto-solve, and undo waiting for an
// animation to end.
#include "PlayingFormFixture.h"

#include "common/PackedField.h"

#include "app/dialogs/SolveDlg.h"
#include "core/Util.h"

#include <QMenu>
#include <QTest>

#include <stdexcept>

namespace {

// Gives each test a gaugeSeen flag fed by the fixture's pace.watch hook: whenever the hook is
// called while SolveDlg exists and is visible, the flag latches true. The auto-solve test needs
// this because the gauge is already closed by the time trigger returns, so only a sample taken
// during the solve can show it was up.
class MainCheats : public PlayingFormTest {
protected:
    bool gaugeSeen = false;
    MainCheats()
    {
        pace.watch = [this] {
            // SolveDlg is tested for null first, so a call made while there is no dialog leaves
            // the flag alone.
            if (SolveDlg && SolveDlg->isVisible())
                gaugeSeen = true;
        };
    }
};

// HintRunning is held true by hand to show that a hint command is dropped while one is running;
// once it is cleared, the next hint counts exactly one cheat and leaves the flag false when it
// returns.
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
    // Once trigger returns, the whole solve is over: every piece solved, and AutoSolved and
    // CheatCount each exactly 1, so the auto-solve counts as one cheat rather than one per piece.
    EXPECT_EQ(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
    EXPECT_EQ(packed(JigHeader.AutoSolved), 1);
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
    EXPECT_FALSE(SolveDlg->isVisible());
    // The gauge is hidden yet reads 100, so it ran to its end rather than stopping partway.
    EXPECT_EQ(SolveDlg->Position(), 100);
    EXPECT_FALSE(JigsawObj->IsAutoSolving()) << "closing the gauge stops the auto-solve";
    EXPECT_FALSE(JigsawObj->Busy);
    EXPECT_EQ(UndoHistory.Count, 1) << "one undo step for the whole auto-solve";
}

// The undo is asked for while TBusyScope keeps JigsawObj busy. It must not run then, even with
// events processed, but must run exactly once after the scope ends and mark the board modified.
TEST_F(MainCheats, UndoChosenDuringAnAnimationWaitsForItsEnd)
{
    openJigsaw();
    // One move goes on the history so there is a step to undo; Undone counts the steps undone.
    UndoHistory.Add(UMove);
    {
        const TMove::TBusyScope animation(*JigsawObj);
        trigger("UndoItem");
        // Events are processed inside the scope so a queued undo would have had its chance; Undone
        // still being 0 shows the undo waits for the animation, not just for the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(UndoHistory.Undone, 0) << "nothing is undone under an animation";
    }
    // The scope has ended here, so this pass of the event loop is where the deferred undo runs.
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
        // Every case zeroes pace.looks and sets actAt to 3, so act is scheduled the same way each
        // time; the end of the loop body clears act and puts actAt back to -1.
        pace.looks = 0;
        pace.actAt = 3;
        // Shows the bar with two progress steps, 0 and then 7 of 20, and records whether it is
        // visible. It then ends the solve the case's way: closing the gauge for Stopped, throwing
        // for Failed.
        pace.act = [&] {
            ShowProgress(0, 20, "Solving: ");
            ShowProgress(7, 20, "Solving: ");
            barShown = !form->ProgBar->isHidden();
            if (c.end == TEnd::Stopped)
                SolveDlg->close();
            if (c.end == TEnd::Failed)
                throw std::runtime_error("out of memory");
        };
        // The Failed case calls SolveClick directly so that EXPECT_THROW sees the exception leave
        // it; the bar, gauge and Busy checks that follow then show the cleanup still happened.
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
            // Stopped and failed solves both end with some pieces still unsolved.
            EXPECT_LT(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
        }
        pace.act = {};
        pace.actAt = -1;
    }
}

// The piece menu opened by a right press on a turned, loose piece, as the
// player opens it: the cheats are offered only while cheating is allowed,
// and Solve Piece chosen there puts the piece home.
TEST_F(MainCheats, ThePieceMenuOffersTheCheatsOnlyWhileCheatingIsAllowed)
{
    const struct {
        const char* name;
        bool cheating;
    } cases[] = {{"cheating off", false}, {"cheating on", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openJigsaw();
        JigConfig.GhostPicture = true;
        form->setChecked(QStringLiteral("Ghostpicture"), true);
        QAction* allow = form->Action(QStringLiteral("AllowCheating"));
        // trigger toggles a checkable item, so it is called only when the current state differs
        // from the case; the ASSERT confirms that JigConfig followed the item.
        if (allow->isChecked() != c.cheating)
            allow->trigger();
        ASSERT_EQ(JigConfig.AllowCheating, c.cheating);
        TFormPiece* piece = JigsawObj->Board()->Pieces.back();
        JigsawObj->HitPiece = piece;
        // HitPiece names the piece that RotatePiece acts on. One step turns the last piece to
        // East, and it must not already be home, or Solve Piece would have nothing to change.
        JigsawObj->RotatePiece(1);
        ASSERT_EQ(piece->Angle, East);
        ASSERT_FALSE(piece->AtHome);
        const int32_t cheats = packed(JigHeader.CheatCount);
        const TRect r = piece->BoardRect();
        // The integer centre of the piece's board rectangle, where the right press lands.
        const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);

        QMenu* menu = form->Menu(QStringLiteral("PopupPiece"));
        ASSERT_NE(menu, nullptr);
        struct {
            bool shown = false, solve = false, solution = false, showNeighbour = false,
                 fetchNeighbour = false, upright = false;
        } seen;
        const auto item = [this](const char* name) { return form->Action(QString::fromLatin1(name)); };
        // Queued 100 ms ahead so that it runs while the menu is open. It records what the menu
        // offers, then either clicks Solve Piece or closes the menu, since a menu left open would
        // stay up.
        QTimer::singleShot(100, [&] {
            seen.shown = menu->isVisible();
            seen.solve = item("SolvePiece")->isVisible();
            seen.solution = item("ShowSolution")->isVisible();
            seen.showNeighbour = item("ShowNeighbor")->isEnabled();
            seen.fetchNeighbour = item("FetchNeighbor")->isEnabled();
            seen.upright = item("RightWayUp2")->isEnabled();
            if (seen.solve)
                QTest::mouseClick(menu, Qt::LeftButton, {},
                                  menu->actionGeometry(item("SolvePiece")).center());
            else
                menu->close();
        });
        // A right press with ssRight held, then its release 100 ms later by the given timestamps,
        // as the player opens the menu.
        form->PaintBox1MouseDown(Qt::RightButton, ssRight, centre.x(), centre.y(), 5000);
        form->PaintBox1MouseUp(Qt::RightButton, 0, centre.x(), centre.y(), 5100);
        // Lets the action chosen from the menu finish before the checks.
        QCoreApplication::processEvents();

        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.solve, c.cheating);
        EXPECT_EQ(seen.solution, c.cheating);
        EXPECT_EQ(seen.showNeighbour, c.cheating);
        EXPECT_EQ(seen.fetchNeighbour, c.cheating);
        EXPECT_EQ(seen.upright, c.cheating) << "the piece lies turned";
        EXPECT_EQ(piece->AtHome, c.cheating) << "Solve Piece puts it home";
        // Solve Piece adds exactly one cheat; with cheating off it is not offered, and the count
        // stays unchanged.
        EXPECT_EQ(packed(JigHeader.CheatCount), cheats + (c.cheating ? 1 : 0));
    }
}

} // namespace
