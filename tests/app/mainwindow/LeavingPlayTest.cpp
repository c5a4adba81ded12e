// Every way out of a game keeps the time played: leaving play for the
// opening screen, for the demonstration or by minimising the window saves
// the game even when no piece moved; restoring brings back the floating
// windows the game's state calls for.
#include "LibraryPlayingFixture.h"

#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/SolveDlg.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QFileInfo>

#include <functional>

namespace {

// Closes the solve gauge as soon as a jigsaw solves itself: the
// demonstration ends after its first round.
class StopAtOnce : public TAnimationPace {
public:
    uint64_t now = 1000;
    uint64_t Ticks() override
    {
        if (JigsawObj && JigsawObj->IsAutoSolving() && SolveDlg && SolveDlg->isVisible())
            SolveDlg->close();
        return now;
    }
    void Pause() override { ++now; }
    bool LeftButtonDown() override { return false; }
};

class LeavingPlay : public LibraryPlayingTest {
protected:
    StopAtOnce pace;

    ~LeavingPlay() override
    {
        if (JigsawObj)
            JigsawObj->Pace = nullptr;
    }
    void play()
    {
        playJigsaw();
        JigsawObj->Pace = &pace;
    }
    QString savedGame() const { return SavedGamePathOf(path); }
};

struct LeaveCase {
    const char* name;
    std::function<void(TMainForm&)> leave;
};

const LeaveCase leaveCases[] = {
    {"Back", [](TMainForm& form) { form.BackBtnClick(); }},
    {"Demo", [](TMainForm& form) { form.DemoClick(); }},
    {"Minimise", [](TMainForm& form) { form.showMinimized(); }},
};

} // namespace

TEST_F(LeavingPlay, TimePlayedWithoutAMoveIsSavedOnEveryWayOut)
{
    for (const LeaveCase& c : leaveCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(play());
        ASSERT_FALSE(JigsawObj->Modified);
        // Ten minutes at the jigsaw, no piece moved.
        JigHeader.SecondsPlayed = 602;
        c.leave(*form);
        QCoreApplication::processEvents();
        // Minimising writes the game while the window goes down.
        JigsawObj->WaitForSaves();
        ASSERT_TRUE(QFileInfo::exists(savedGame()));
        TJigHeader header;
        ASSERT_TRUE(ReadLibraryHeader(savedGame(), header));
        EXPECT_EQ(header.SecondsPlayed, 602u);
        form->showNormal();
        form->BackBtnClick();
        QFile::remove(savedGame());
    }
}

TEST_F(LeavingPlay, AGameLeftAtOnceWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(play());
    form->BackBtnClick();
    EXPECT_FALSE(QFileInfo::exists(savedGame()));
}

TEST_F(LeavingPlay, MinimisingHidesTheSolveGaugeAndRestoringBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE(play());
    form->DemoRunning = true; // the gauge belongs on screen while the demonstration runs
    SolveDlg->show();
    GenerateDlg->show();
    form->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(SolveDlg->isVisible());
    EXPECT_FALSE(GenerateDlg->isVisible());
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(SolveDlg->isVisible());
    EXPECT_FALSE(GenerateDlg->isVisible()) << "the Make-a-Jigsaw window belongs to create mode only";
    form->DemoRunning = false;
    SolveDlg->hide();
}
