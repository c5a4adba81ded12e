/*
 * Tests the program's start. StartProgram either returns the shown main window, leaving the global
 * start-up object and jigsaw in place, or shows a message and returns null with those globals
 * still null. A message answerer records each message and answers Ok. The tests cover missing
 * resources, a second copy holding the data folder lock, and the start's cleanup of marked
 * temporary files and its handling of the file-size signal. Each test resets the window before the
 * start-up object.
 */
#include "app/Startup.h"

#include "app/mainwindow/Main.h"
#include "app/widgets/MsgBox.h"
#include "common/ScopedEnv.h"
#include "core/DataFolderLock.h"
#include "core/SaveFiles.h"
#include "core/UtilFiles.h"
#include "core/platforms.h"
#include "engine/Jigsaw.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// Compares the title and the version text with fixed strings.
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
    // Removes the answerer so that later tests get the normal message boxes.
    ~StartProgramTest() override { SetMessageAnswerer({}); }

    // Counts only visible top-level widgets, which shows that a failed start left no window on
    // screen.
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
    // Points the resources variable at a folder that is never created. ScopedEnv restores the
    // variable at the end of the test.
    const ScopedEnv resources(ResourcesVariable, (temp.path() + "/gone").toUtf8());
    std::unique_ptr<TMainForm> window = StartProgram();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(messages, QStringList{"Unable to find application bundle resource path, please reinstall"});
    // None of the globals is left set, so nothing half-built remains after the refusal.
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
    // The window is reset before the start-up object, the reverse of the order in which they were
    // made.
    window.reset();
    Startup.reset();
}

// A second copy on the same data folder tells the player and ends before it
// makes a window; the first copy's files stay as they are.
TEST_F(StartProgramTest, ASecondCopyOnTheSameDataFolderIsToldAndEnds)
{
    // Drops any data folder lock this process still holds from an earlier start, so the lock below
    // is the only one.
    DataFolderLock.reset();
    QLockFile firstCopy(UserDataFolder() + QString::fromLatin1(TDataFolderLock::LockFileName));
    firstCopy.setStaleLockTime(0);
    // tryLock(0) takes the lock at once or fails without waiting.
    ASSERT_TRUE(firstCopy.tryLock(0));
    std::unique_ptr<TMainForm> window = StartProgram();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(messages, QStringList{AlreadyRunningMessage()});
    EXPECT_EQ(Startup, nullptr);
    EXPECT_EQ(visibleWindows(), 0);
    // Unlocking removes the lock file, so the next start can take the lock.
    firstCopy.unlock();

    // Once the first copy has ended, the next one starts.
    messages.clear();
    window = StartProgram();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    window.reset();
    Startup.reset();
}

TEST_F(StartProgramTest, TheStartRemovesStaleTemporaryCopiesAndIgnoresTheFileSizeSignal)
{
    DataFolderLock.reset();
    const QString data = UserDataFolder();
    QDir().mkpath(JigsawsFolder());
    const QString mark = QLatin1String(TemporaryFileMark);
    // A stale copy is a file name followed by the mark and a random suffix.
    const QStringList stale{data + "Config.ini" + mark + "Ab12Cd",
                            JigsawsFolder() + "gull.jss" + mark + "Xy34Zw"};
    // The player's own files, named as an unmarked temporary copy would be.
    const QStringList kept{JigsawsFolder() + "gull.jsm", data + "Config.ini.backup",
                           JigsawsFolder() + "Garden.jsm.2024v1"};
    // Each file gets one byte so that it exists on disk.
    for (const QString& path : stale + kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Resetting the handler first means the check below cannot pass because of a setting left by
    // an earlier test.
    std::signal(SIGXFSZ, SIG_DFL);
    std::unique_ptr<TMainForm> window = StartProgram();
    ASSERT_NE(window, nullptr);
    for (const QString& path : stale)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // std::signal returns the previous handler, so SIG_IGN here shows that the start had set the
    // signal to be ignored.
    EXPECT_EQ(std::signal(SIGXFSZ, SIG_IGN), SIG_IGN);
    window.reset();
    Startup.reset();
    // The player's files are removed so that later starts see the folder as it was. The stale
    // copies are already gone.
    for (const QString& path : kept)
        QFile::remove(path);
}
