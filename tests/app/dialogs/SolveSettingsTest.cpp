// The solve gauge takes its place and speed from "Config.ini" and writes
// them back at closing, as the other windows do.
#include "MainFormFixture.h"

#include "app/dialogs/SolveDlg.h"
#include "core/IniFile.h"

namespace {

using SolveSettings = MainFormTest;

TEST_F(SolveSettings, TheGaugeKeepsItsPlaceAndSpeedBetweenRuns)
{
    const QString config = UserDataFolder() + QStringLiteral("Config.ini");
    // The settings file is read as the window is made.
    form.reset();
    Startup.reset();
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Options]\nSolveX=140\nSolveY=90\nSolve Speed=8\n");
    }
    Startup = std::make_unique<TStartup>();
    form = std::make_unique<TMainForm>();
    showForm();
    ASSERT_TRUE(SolveDlg);
    EXPECT_EQ(SolveDlg->pos(), QPoint(140, 90));
    EXPECT_EQ(SolveDlg->Speed(), 8);

    SolveDlg->move(160, 110);
    SolveDlg->SetSpeed(3);
    form->close();
    const TIniFile written(config);
    EXPECT_EQ(written.ReadInteger("Options", "SolveX", -9), 160);
    EXPECT_EQ(written.ReadInteger("Options", "SolveY", -9), 110);
    EXPECT_EQ(written.ReadInteger("Options", "Solve Speed", -9), 3);
    QFile::remove(config);
}

TEST_F(SolveSettings, AFirstStartUsesTheLaidOutPlaceAndSpeed)
{
    showForm();
    ASSERT_TRUE(SolveDlg);
    EXPECT_EQ(SolveDlg->pos(), QPoint(67, 237));
    EXPECT_EQ(SolveDlg->Speed(), 5);
}

} // namespace
