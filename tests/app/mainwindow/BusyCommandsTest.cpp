// Commands chosen while the board animates (a cheat or the auto-solve): those
// that leave the game wait for the animation to end, those that rearrange
// pieces or trays are refused, and nothing is freed under the animation.
#include "PlayingFormFixture.h"

#include "common/PackedField.h"

#include "app/dialogs/SolveDlg.h"

#include <QAbstractButton>
#include <QCloseEvent>

namespace {

class BusyCommands : public PlayingFormTest {
protected:
    // What the board holds, to compare before and after a refused command.
    struct TBoardCounts {
        size_t pieces = 0;
        size_t trays = 0;
        int32_t undoSteps = 0;
        bool operator==(const TBoardCounts&) const = default;
    };
    static TBoardCounts counts()
    {
        return {JigsawObj->Pieces.size(), JigsawObj->Trays.size(), UndoHistory.Count};
    }

    // Runs the auto-solve with `command` chosen at the clock's fifth look,
    // and notes the board as it was just after the command returned.
    TBoardCounts solveChoosing(const std::function<void()>& command)
    {
        TBoardCounts during;
        pace.actAt = 5;
        pace.act = [&] {
            ASSERT_TRUE(JigsawObj->Busy);
            command();
            during = counts();
            EXPECT_TRUE(JigsawObj->IsPlaying()) << "nothing leaves play under the animation";
        };
        SolveDlg->SetSpeed(10);
        trigger("Solve2");
        EXPECT_GT(pace.looks, pace.actAt) << "the command was chosen during the solve";
        return during;
    }
};

TEST_F(BusyCommands, GoingBackDuringTheAutoSolveStopsItAndRunsOnceItEnds)
{
    openJigsaw();
    const auto back = qobject_cast<QAbstractButton*>(form->Control(QStringLiteral("SpeedBack")));
    ASSERT_TRUE(back);
    const size_t pieces = JigsawObj->Pieces.size();
    const TBoardCounts during = solveChoosing([&] {
        form->BackBtnClick();
        form->BackBtnClick(); // chosen twice: the second finds the opening screen
    });
    EXPECT_EQ(during.pieces, pieces);
    EXPECT_LT(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount)) << "the solve stopped early";
    EXPECT_TRUE(JigsawObj->IsPlaying()) << "still playing until the event loop runs";
    QCoreApplication::processEvents();
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_FALSE(JigsawObj->Busy);
}

TEST_F(BusyCommands, RearrangingCommandsAreRefusedDuringTheAutoSolve)
{
    struct Case {
        const char* item;
        bool needsTray;
    };
    const Case cases[] = {{"ArrangeAtEdge", false}, {"ArrangeInGrid", false}, {"Disarrange", false},
                          {"NewTray", false},       {"TrayDelete", true},     {"TrayToBack", true},
                          {"RightWayUp1", false}};
    openJigsaw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = form->Action(QString::fromLatin1(c.item));
        ASSERT_TRUE(item);
        // Undo the last solve so each case starts from a scattered board.
        while (UndoHistory.Undone < UndoHistory.Count)
            JigsawObj->UndoRedo(true);
        TBox* tray = c.needsTray ? JigsawObj->NewTray() : nullptr;
        if (tray)
            JigsawObj->SetCurrentTray(tray);
        UndoHistory.Clear();
        item->setEnabled(true); // as the menus show it in play
        TBoardCounts before;
        const TBoardCounts during = solveChoosing([&] {
            before = counts();
            item->trigger();
        });
        EXPECT_EQ(during, before) << "refused under the animation";
        const TBoardCounts after = counts();
        QCoreApplication::processEvents();
        EXPECT_EQ(counts(), after) << "and not run when the animation ends";
        EXPECT_EQ(UndoHistory.Count, 1) << "only the solve's own undo step";
        pace.looks = 0;
    }
}

TEST_F(BusyCommands, RotationChosenDuringACheatAnimationKeepsItsSetting)
{
    openJigsaw();
    QAction* rotation = form->Action(QStringLiteral("Rotation"));
    const bool wasChecked = rotation->isChecked();
    {
        const TMove::TBusyScope animation(*JigsawObj);
        rotation->trigger();
        EXPECT_EQ(rotation->isChecked(), wasChecked);
    }
    EXPECT_EQ(JigConfig.Rotation, wasChecked);
}

TEST_F(BusyCommands, BackAndOpeningAnotherJigsawWaitForACheatAnimation)
{
    openJigsaw();
    {
        const TMove::TBusyScope animation(*JigsawObj);
        form->BackBtnClick();
        QCoreApplication::processEvents();
        EXPECT_TRUE(JigsawObj->IsPlaying()) << "the board is not left under a cheat";
        EXPECT_EQ(JigsawObj->Pieces.size(), size_t(packed(JigHeader.PieceCount)));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(JigsawObj->IsChoosing()) << "the board was left once the cheat ended";
}

TEST_F(BusyCommands, ClosingTheWindowDuringAnAnimationWaitsForItsEnd)
{
    openJigsaw();
    {
        const TMove::TBusyScope animation(*JigsawObj);
        EXPECT_FALSE(form->close()) << "the close is put off";
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->BoardReady);
        EXPECT_TRUE(JigsawObj->IsPlaying());
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << "the window closed once the animation ended";
}

} // namespace
