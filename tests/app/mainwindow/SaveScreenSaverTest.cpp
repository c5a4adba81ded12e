// "Save As Screensaver" in the developer mode: the game ships no viewer
// program, so the command names the missing viewer and writes nothing;
// outside play it does nothing at all.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"
#include "core/UtilFiles.h"
#include "engine/Gift.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

// Fixture that brings the window up and puts a one-file jigsaw into play, so the screensaver
// command can be tried both before and during play.
class SaveScreenSaver : public MainFormTest {
protected:
    // Writes Stripes.jsm into the jigsaws folder, registers it with the library, makes its node
    // current and opens it at its original scale with no starting trays.
    void openStripes()
    {
        form->PlaceWindow({40, 30, 900, 700, 0});
        showForm();
        QDir().mkpath(JigsawsFolder());
        const QString path = JigsawsFolder() + QStringLiteral("Stripes.jsm");
        ASSERT_TRUE(MakeStripesJigsaw(*JigsawObj, path));
        JigsawObj->SetMode(jmChoose);
        UpdateLibraryAfterSaving(path);
        // JigFolders can be null, so the lookup is guarded and the assertion reports it rather
        // than crashing.
        TJigFolder* folder = JigFolders ? JigFolders->FindFolderForFile(path) : nullptr;
        ASSERT_NE(folder, nullptr);
        JigFolders->CurrentNode = folder->FindNodeByFileName(QFileInfo(path).fileName());
        JigsawObj->FileDialogValues.ScaleOrig = true;
        JigsawObj->TrayOptions.InitialTrays = 0;
        form->OpenSelected(true);
        // Lets the work queued by opening run before play is checked.
        QCoreApplication::processEvents();
        ASSERT_TRUE(JigsawObj->IsPlaying());
    }
    // Where the command would write its gift file, in the user data folder.
    QString giftPath() const { return UserDataFolder() + QLatin1String(screenSaverGiftName); }
};

} // namespace

TEST_F(SaveScreenSaver, WithoutAViewerTheCommandNamesItAndWritesNothing)
{
    CreateStartupForms(form.get());
    // Removes a gift left by an earlier run, so the last check sees only what this run wrote.
    QFile::remove(giftPath());
    QAction* item = form->Action(QStringLiteral("FileSaveSaverItem"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible()) << "only the developer mode shows it";
    // Forces the item on, so the trigger reaches its command even outside play.
    form->DeveloperMode = true;
    form->setVisible(QStringLiteral("FileSaveSaverItem"), true);
    form->setEnabled(QStringLiteral("FileSaveSaverItem"), true);
    item->trigger();
    EXPECT_TRUE(messages.isEmpty()) << "nothing happens outside play";

    openStripes();
    // Drops messages raised while opening, so the comparison below sees only the command's own.
    messages.clear();
    // Showing the window reads the settings, whose developer code is not set here.
    form->DeveloperMode = true;
    form->setVisible(QStringLiteral("FileSaveSaverItem"), true);
    EXPECT_TRUE(item->isEnabled());
    const QString viewer = ProgramFolder() + QLatin1String(screenSaverViewerName);
    ASSERT_FALSE(QFileInfo::exists(viewer)) << "the game ships no viewer program";
    item->trigger();
    // Exactly one message, naming the full viewer path.
    EXPECT_EQ(messages, QStringList{QStringLiteral("File %1 could not be found.").arg(viewer)});
    EXPECT_FALSE(QFileInfo::exists(giftPath()));
    EXPECT_FALSE(form->Action(QStringLiteral("FileSaveGiftItem"))->isVisible());
}
