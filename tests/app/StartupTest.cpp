#include "app/Startup.h"

#include "app/mainwindow/Main.h"
#include "app/widgets/MsgBox.h"
#include "common/ScopedEnv.h"
#include "core/platforms.h"
#include "engine/Jigsaw.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Startup, TitleAndVersionNumber)
{
    const TStartup startup;
    EXPECT_EQ(startup.Title(), "Tessellora");
    EXPECT_EQ(startup.VersionTitle(), "7.41");
}

namespace {

class StartProgramTest : public ::testing::Test {
protected:
    StartProgramTest()
    {
        SetMessageAnswerer([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    ~StartProgramTest() override { SetMessageAnswerer({}); }

    static int visibleWindows()
    {
        int count = 0;
        for (const QWidget* window : QApplication::topLevelWidgets())
            count += window->isVisible() ? 1 : 0;
        return count;
    }

    QStringList messages;
};

} // namespace

// Without its resources the game says so and ends before any window is made.
TEST_F(StartProgramTest, MissingResourcesEndTheStartWithTheReinstallMessage)
{
    QTemporaryDir temp;
    const ScopedEnv resources(ResourcesVariable, (temp.path() + "/gone").toUtf8());
    std::unique_ptr<TMainForm> window = StartProgram();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(messages, QStringList{"Unable to find application bundle resource path, please reinstall"});
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(Startup, nullptr);
    EXPECT_EQ(JigsawObj, nullptr);
    EXPECT_EQ(visibleWindows(), 0);
}

TEST_F(StartProgramTest, StartsWithTheBoardReady)
{
    std::unique_ptr<TMainForm> window = StartProgram();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->BoardReady);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(JigsawObj, nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    window.reset();
    Startup.reset();
}
