// The demonstration on the offscreen window: the current folder's jigsaws are
// played and solve themselves round after round under the solve gauge until
// the player closes it, and the opening screen comes back with nothing saved.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/dialogs/SolveDlg.h"
#include "core/OptionsStore.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A clock that moves a millisecond at each look and notes which jigsaw is
// solving itself; the player closes the gauge once the second round begins.
class DemoPace : public TAnimationPace {
public:
    uint64_t now = 1000;
    // Titles in the order they began to solve, with a repeat kept only when a different jigsaw
    // came between.
    QStringList played;
    uint64_t Ticks() override
    {
        if (JigsawObj && JigsawObj->IsPlaying() && JigsawObj->IsAutoSolving()) {
            const QString title = JigHeader.Title.toQString();
            if (played.isEmpty() || played.last() != title)
                played << title;
            // A third entry means the second round has begun, so the gauge is closed there.
            if (played.size() > 2 && SolveDlg && SolveDlg->isVisible())
                SolveDlg->close();
        }
        return now;
    }
    // Each pause moves the clock by a millisecond, so animations end without real waiting.
    void Pause() override { ++now; }
    // No button is ever held, so nothing interrupts the solving.
    bool LeftButtonDown() override { return false; }
};

class Demonstration : public MainFormTest {
protected:
    Demonstration() { library = showWithEmptyLibrary(); }
    ~Demonstration() override
    {
        // The clock is a member destroyed with the fixture, so the jigsaw must not keep pointing
        // at it.
        if (JigsawObj)
            JigsawObj->Pace = nullptr;
    }
    void makeJigsaw(const QString& fileName, const QString& title)
    {
        ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, library + fileName, title));
        JigsawObj->Clear();
        // Back in choose mode so the next jigsaw can be made and the library reloaded.
        JigsawObj->SetMode(jmChoose);
    }
    void reload()
    {
        ReloadLibrary(true);
        QCoreApplication::processEvents();
    }

    QString library;
    DemoPace pace;
};

} // namespace

TEST_F(Demonstration, EveryItemThatNamesItIsConnectedOnTheOpeningScreen)
{
    for (const char* name : {"DemoItem", "PrefDemo", "FolderDemoItem", "ChooserDemoItem"}) {
        QAction* item = form->Action(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isEnabled()) << name;
    }
}

TEST_F(Demonstration, PlaysTheFolderRoundAfterRoundUntilTheGaugeIsClosed)
{
    makeJigsaw(QStringLiteral("first.jsm"), QStringLiteral("First"));
    makeJigsaw(QStringLiteral("second.jsm"), QStringLiteral("Second"));
    reload();
    JigsawObj->Pace = &pace;
    SolveDlg->SetSpeed(10);

    // The trigger returns only once the demonstration has ended, so everything below sees its end.
    form->Action(QStringLiteral("PrefDemo"))->trigger();

    ASSERT_GE(pace.played.size(), 3) << messages.join('\n').toStdString();
    // The first two titles are compared as a set, so the order within a round is not fixed.
    EXPECT_EQ(QSet<QString>(pace.played.begin(), pace.played.begin() + 2),
              QSet<QString>({QStringLiteral("First"), QStringLiteral("Second")}))
        << "each jigsaw of the folder is played once a round";
    EXPECT_EQ(pace.played[2], pace.played[0]) << "the next round starts again with the first";
    EXPECT_TRUE(JigsawObj->IsChoosing()) << "the opening screen comes back";
    EXPECT_FALSE(form->DemoRunning);
    EXPECT_FALSE(SolveDlg->isVisible());
    EXPECT_FALSE(JigsawObj->IsAutoSolving());
    EXPECT_EQ(JigsawObj->SolveGauge, nullptr);
    EXPECT_FALSE(QFileInfo::exists(library + "first.jss")) << "a demonstration saves no game";
    EXPECT_FALSE(QFileInfo::exists(library + "second.jss"));
    EXPECT_TRUE(OptionsStore.RecentFiles.Entry(1).Path.isEmpty()) << "nor does it touch the recent files";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(Demonstration, AFolderWithoutJigsawsEndsAtOnce)
{
    reload();
    JigsawObj->Pace = &pace;
    // With no jigsaws in the folder nothing is played and the opening screen stays.
    form->DemoClick();
    EXPECT_TRUE(pace.played.isEmpty());
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_FALSE(form->DemoRunning);
    EXPECT_FALSE(SolveDlg->isVisible());
    EXPECT_EQ(JigsawObj->SolveGauge, nullptr);
}
