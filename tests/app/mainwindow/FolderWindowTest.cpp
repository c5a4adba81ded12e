// Folder windows on the opening screen: the thumbnail zoom control follows
// the folder being selected, and a window opens with its caption clear of
// the floating control panel.
#include "MainFormFixture.h"

#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QDir>
#include <QSlider>

namespace {

// Each test starts on the opening screen with an empty library, whose path is kept in library so
// the test can make folders in it before reloading.
class FolderWindow : public MainFormTest {
protected:
    FolderWindow() { library = showWithEmptyLibrary(); }
    // QDir::mkdir fails on a folder that already exists, so every name given must be new. The
    // library is reloaded and queued events are run before the test looks the folders up.
    void makeFolders(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(QDir(library).mkdir(QString::fromLatin1(name)));
        ReloadLibrary(true);
        QCoreApplication::processEvents();
    }
    // Folders are found by their name with a trailing slash, so "Birds" is looked up as "Birds/".
    // A name with no folder gives null.
    TJigFolder* folder(const char* name) const
    {
        return JigFolders->FindFolderByName(QString::fromLatin1(name) + QLatin1Char('/'));
    }
    // qobject_cast gives null if the control is missing or is not a QSlider, so callers check it
    // before use.
    QSlider* nodeSizer() const { return qobject_cast<QSlider*>(form->Control(QStringLiteral("NodeSizer"))); }

    QString library;
};

} // namespace

TEST_F(FolderWindow, ThumbnailZoomFollowsTheSelectedFolder)
{
    makeFolders({"Birds", "Boats"});
    TJigFolder* birds = folder("Birds");
    TJigFolder* boats = folder("Boats");
    ASSERT_TRUE(birds && boats && nodeSizer());
    JigFolders->SelectFolder(birds);
    // The slider is moved while Birds is selected, so the 2 is stored in Birds, as the assert
    // below checks; 9 then goes to Boats.
    nodeSizer()->setValue(2);
    JigFolders->SelectFolder(boats);
    nodeSizer()->setValue(9);
    ASSERT_EQ(birds->NodeSizeIndex, 2);
    ASSERT_EQ(boats->NodeSizeIndex, 9);

    const struct {
        TJigFolder* folder;
        int size;
    } steps[] = {{birds, 2}, {boats, 9}, {JigFolders->Root(), JigFolders->Root()->NodeSizeIndex}, {birds, 2}};
    for (const auto& step : steps) {
        JigFolders->SelectFolder(step.folder);
        EXPECT_EQ(nodeSizer()->value(), step.size) << step.folder->FileName.toStdString();
        EXPECT_EQ(LibraryOptions.NodeSizerPos, step.size);
        EXPECT_EQ(step.folder->NodeSizeIndex, step.size) << "the folder keeps its own size";
    }
    EXPECT_EQ(birds->NodeSizeIndex, 2);
    EXPECT_EQ(boats->NodeSizeIndex, 9);
}

TEST_F(FolderWindow, AWindowOpensWithItsCaptionBelowTheControlPanel)
{
    makeFolders({"Birds"});
    TJigFolder* birds = folder("Birds");
    ASSERT_NE(birds, nullptr);
    const QRect panel = form->controlRectOnBoard(QStringLiteral("CtrlPanel"));
    ASSERT_TRUE(form->isVisible(QStringLiteral("CtrlPanel")));
    ASSERT_FALSE(panel.isEmpty());

    const struct {
        int left, top;
        bool moves;
    } cases[] = {
        {20, panel.y() + 10, true},                   // the caption under the panel
        {panel.x() + panel.width() + 5, 20, false},   // beside the panel
        {20, panel.y() + panel.height() + 30, false}, // already below it
    };
    for (const auto& c : cases) {
        // Closed first so that ToggleOpen opens the window in every case.
        if (birds->Open)
            birds->CloseFolder();
        // MoveBy takes offsets, so the current position is subtracted to land exactly on the
        // case's corner: Left 100 and c.left 20 give a move of -80.
        birds->MoveBy(c.left - birds->Left, c.top - birds->Top);
        birds->ToggleOpen();
        ASSERT_TRUE(birds->Open);
        EXPECT_EQ(birds->Left, c.left);
        // The panel's last row is y + height - 1, so "greater than" puts the caption strictly
        // below the panel, and the window top may go at most panelClearancePixels past the panel's
        // bottom.
        if (c.moves) {
            EXPECT_GT(birds->CaptionRect().Top, panel.y() + panel.height() - 1);
            EXPECT_LE(birds->Top, panel.y() + panel.height() + panelClearancePixels);
        } else {
            EXPECT_EQ(birds->Top, c.top);
        }
    }
}
