// A jigsaw just made joins the opening screen at once: its thumbnail is
// drawn before the player is asked whether to open it.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QDir>
#include <QFileInfo>

#include "app/widgets/MyPanel.h"
#include "core/Config.h"

TEST_F(MainFormTest, ANewJigsawIsDrawnOnTheOpeningScreenAtOnce)
{
    const QString library = JigsawsFolder();
    // The library folder is emptied and made again, so the new jigsaw is the only one in it.
    QDir(library).removeRecursively();
    QDir().mkpath(library);
    CreateStartupForms(form.get());
    showForm();
    // The library is read before the jigsaw exists, so the later update must add it.
    ReloadLibrary(true);
    QCoreApplication::processEvents();

    const QString path = library + QStringLiteral("fresh.jsm");
    ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, path, QStringLiteral("Fresh")));
    form->BackBtnClick(); // the Make-a-Jigsaw window closes first
    ASSERT_TRUE(JigsawObj->IsChoosing());

    answer = QMessageBox::No; // "open this jigsaw now?"
    // false marks a new file, not one that replaces an entry; the replace test passes true.
    form->UpdateLibraryAfterSave(path, false);
    TJigNode* node = JigFolders->Root()->FindNodeByFileName(QStringLiteral("fresh.jsm"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(JigFolders->CurrentNode, node);
    // A thumbnail on the node shows the desk was drawn after the file joined the library.
    EXPECT_NE(node->Thumbnail, nullptr) << "the desk was drawn again with the new jigsaw";
    // Declining to open it leaves the opening screen in choosing mode.
    EXPECT_TRUE(JigsawObj->IsChoosing());
}

namespace {

// A jigsaw made in the library root and the Make-a-Jigsaw window closed, as
// its OK button leaves things before the library takes the file in.
class NewJigsawTest : public MainFormTest {
protected:
    // The library root folder, filled in by makeInRoot.
    QString library;
    // The new jigsaw's full path, built as the library folder plus the file name.
    QString path;

    void makeInRoot(const QString& name)
    {
        library = showWithEmptyLibrary();
        ReloadLibrary(true);
        QCoreApplication::processEvents();
        path = library + name;
        ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, path, QStringLiteral("Fresh")));
        form->BackBtnClick();
        ASSERT_TRUE(JigsawObj->IsChoosing());
    }
    // Searches only by file name from the root, and returns null before the library has taken the
    // file in.
    TJigNode* node() const { return JigFolders->Root()->FindNodeByFileName(QFileInfo(path).fileName()); }
};

} // namespace

TEST_F(NewJigsawTest, YesOpensTheNewJigsawAsADoubleClickWould)
{
    makeInRoot(QStringLiteral("fresh.jsm"));
    answer = QMessageBox::Yes;
    form->UpdateLibraryAfterSave(path, false);
    // Yes must switch to play. The panel is hidden and moved above the window, the title comes
    // from FormatTitle, and the path is stored absolute.
    ASSERT_TRUE(JigsawObj->IsPlaying());
    EXPECT_FALSE(form->CtrlPanel->isVisible()) << "the opening screen's panel leaves the board";
    EXPECT_LT(form->CtrlPanel->geometry().bottom(), 0) << "parked above the window, taking no clicks";
    EXPECT_EQ(form->windowTitle(), form->FormatTitle(QStringLiteral("Fresh")));
    EXPECT_EQ(form->OpenJigsawPath, QFileInfo(path).absoluteFilePath());
    // A freshly made jigsaw is opened new, not resumed from a saved game.
    EXPECT_FALSE(form->Resumed);
}

TEST_F(NewJigsawTest, ANewJigsawLandsNearTheDeskCentreSelected)
{
    makeInRoot(QStringLiteral("fresh.jsm"));
    answer = QMessageBox::No;
    form->UpdateLibraryAfterSave(path, false);
    TJigNode* fresh = node();
    ASSERT_NE(fresh, nullptr);
    // The node's top-left corner must lie up to 100 pixels above and left of the desk centre. For
    // example, with a desk 800 wide, cx is 400, so Left is expected in 300 to 399.
    const int32_t cx = JigConfig.DeskWidth / 2;
    const int32_t cy = JigConfig.DeskHeight / 2;
    EXPECT_GE(fresh->Left, cx - 100);
    EXPECT_LT(fresh->Left, cx);
    EXPECT_GE(fresh->Top, cy - 100);
    EXPECT_LT(fresh->Top, cy);
    EXPECT_TRUE(fresh->Selected);
    EXPECT_EQ(JigFolders->CurrentNode, fresh);
    EXPECT_EQ(JigFolders->CurrentFolder, JigFolders->Root());
    EXPECT_TRUE(JigsawObj->IsChoosing());
}

TEST_F(NewJigsawTest, AReplacedJigsawKeepsItsPlaceAndLosesItsSavedGame)
{
    makeInRoot(QStringLiteral("fresh.jsm"));
    answer = QMessageBox::No;
    form->UpdateLibraryAfterSave(path, false);
    ASSERT_NE(node(), nullptr);
    // A known position and an empty saved-game file set up what the replacement must keep and
    // remove.
    node()->SetPosition(7, 9);
    QFile game(node()->SavedGamePath());
    ASSERT_TRUE(game.open(QIODevice::WriteOnly));
    game.close();

    ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, path, QStringLiteral("Fresh")));
    form->BackBtnClick();
    // true marks the save as replacing the existing entry: its place stays and its saved game
    // goes.
    form->UpdateLibraryAfterSave(path, true);
    ASSERT_NE(node(), nullptr);
    EXPECT_EQ(node()->Left, 7);
    EXPECT_EQ(node()->Top, 9);
    EXPECT_FALSE(QFileInfo::exists(node()->SavedGamePath()));
}

TEST_F(NewJigsawTest, AJigsawOutsideTheLibraryNamesTheFolder)
{
    makeInRoot(QStringLiteral("fresh.jsm"));
    // A path in the temp folder, outside the library root.
    const QString stray = QDir::tempPath() + QStringLiteral("/nowhere-i31/stray.jsm");
    answer = QMessageBox::Yes;
    form->UpdateLibraryAfterSave(stray, false);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("Couldn't find folder %1. Folders need to be in the path %2 for the "
                             "game to find them.")
                  .arg(stray, JigFolders->Root()->GetPath()));
    // After the message, the game stays on the opening screen despite the Yes answer.
    EXPECT_TRUE(JigsawObj->IsChoosing());
}
