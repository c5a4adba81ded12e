// The hint, auto-solve and undo commands in the real main window: the hint
// guard, the solve gauge around the auto-solve, and undo waiting for an
// animation to end.
#include "MainFormFixture.h"

#include "common/PackedField.h"

#include "app/SolveDlg.h"
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"

#include <QAction>
#include <QTemporaryDir>

namespace {

// A clock that moves a millisecond at each look, and notes what the window shows meanwhile.
class WatchingPace : public TAnimationPace {
public:
    // Starts at 1000 and moves only in Pause, one millisecond per call. An animation that waits by
    // pausing therefore finishes without real waiting, while Ticks reads the clock without moving
    // it.
    uint64_t now = 1000;
    // Goes true at the first look that finds the solve gauge visible and never goes back, so it
    // records that the gauge showed at some point during the command.
    bool gaugeSeen = false;
    // The engine looks at the clock from inside its animation loops, so this is the only place the
    // test can see the window while a command is still running.
    uint64_t Ticks() override
    {
        if (SolveDlg && SolveDlg->isVisible())
            gaugeSeen = true;
        return now;
    }
    void Pause() override { ++now; }
    bool LeftButtonDown() override { return false; }
};

// Also snapshots the global configuration in savedConfig and restores it afterwards, so changes a
// test makes do not carry into later tests.
class MainCheats : public MainFormTest {
protected:
    QTemporaryDir folder;
    WatchingPace pace;
    const TJigConfig savedConfig = JigConfig;

    // Members such as pace are destroyed after this body runs. The global jigsaw must drop its
    // pointer to pace first, or it would point at a destroyed object until the base destructor
    // resets the form.
    ~MainCheats() override
    {
        if (JigsawObj)
            JigsawObj->Pace = nullptr;
        JigConfig = savedConfig;
    }

    // A 12-piece jigsaw saved and opened for play as the open command does.
    void openJigsaw()
    {
        showForm();
        TJigsaw& jigsaw = *JigsawObj;
        // The channels vary with x, y and x*y, so neighbouring pixels differ. For example, (10,
        // 20) gives qRgb(10, 100, 200).
        QImage picture(240, 180, QImage::Format_ARGB32);
        for (int32_t y = 0; y < picture.height(); ++y)
            for (int32_t x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, 90 + y / 2, (x * y) % 256));
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        // A fixed seed makes the pieces cut the same way on every run.
        RandSeed = 7;
        jigsaw.NewHeader(12, 4, 0, 1);
        // GridForCount works out a grid for about 12 pieces of 240 x 180, and its result becomes
        // the header's piece count.
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, picture.width(), picture.height());
        const QString path = folder.filePath(QStringLiteral("cheats.jsm"));
        // The file lives in the fixture's temporary folder, which is removed with the fixture.
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(path, QStringLiteral("Cheats"), QString(), QString()));
        jigsaw.FileDialogValues.ScaleOrig = true;
        jigsaw.TrayOptions.InitialTrays = 0;
        jigsaw.SetMode(jmPlay);
        ASSERT_TRUE(jigsaw.Load(path, true, 0, 0, unscaledPercent, 1, -1));
        form->FormResize();
        // The pace is attached only after loading, so it times just the commands the tests
        // trigger.
        jigsaw.Pace = &pace;
        QCoreApplication::processEvents();
    }
    // Looks the command up by its action name and triggers it, which runs the command
    // synchronously.
    void trigger(const char* item) { form->Action(QString::fromLatin1(item))->trigger(); }
};

TEST_F(MainCheats, AHintRunsOnceAtATime)
{
    openJigsaw();
    ASSERT_TRUE(form->Action(QStringLiteral("Hint1"))->isEnabled());
    // Setting the flag directly makes the window behave as if a hint were already flashing.
    form->HintRunning = true; // a hint is flashing
    trigger("Hint1");
    EXPECT_EQ(packed(JigHeader.CheatCount), 0) << "a second hint is ignored";
    form->HintRunning = false;
    trigger("Hint2");
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
    // The flag is down again when trigger returns, so the whole hint ran within the call.
    EXPECT_FALSE(form->HintRunning);
}

TEST_F(MainCheats, AutoSolveRunsUnderItsSolveGaugeAndTheGaugeStopsIt)
{
    openJigsaw();
    ASSERT_TRUE(SolveDlg);
    SolveDlg->SetSpeed(10);
    // The whole auto-solve runs inside this call. Its waits cost only Pause calls on the test
    // clock.
    trigger("Solve2");
    EXPECT_TRUE(pace.gaugeSeen) << "the gauge shows while the board solves itself";
    // Every piece is solved, the solve is marked as automatic, and it counts as one cheat.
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
    // Records one move so that the undo command has something to undo.
    UndoHistory.Add(UMove);
    {
        // The jigsaw is busy for the rest of this block, as it is while an animation plays.
        const TMove::TBusyScope animation(*JigsawObj);
        trigger("UndoItem");
        QCoreApplication::processEvents();
        EXPECT_EQ(UndoHistory.Undone, 0) << "nothing is undone under an animation";
    }
    // The deferred undo runs only from the event loop once the busy scope has ended.
    QCoreApplication::processEvents();
    EXPECT_EQ(UndoHistory.Undone, 1) << "the undo ran once the animation ended";
    EXPECT_TRUE(JigsawObj->Modified);
}

} // namespace
