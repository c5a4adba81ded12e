// The library's folder buttons on the tray bar: a right click pops up the
// folder-icon menu on the opening screen, and play hides them all, so they
// never sit beside the game's tray buttons.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "core/Config.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QDir>
#include <QMenu>
#include <QToolButton>

namespace {

class FolderButtons : public MainFormTest {
protected:
    TJigFolder* folder = nullptr;

    // A library with a folder "Birds" and a jigsaw in the root.
    void libraryWithFolder()
    {
        const QString library = showWithEmptyLibrary();
        QDir(library).mkpath(QStringLiteral("Birds"));
        ASSERT_TRUE(
            MakeSmallJigsaw(*JigsawObj, library + QStringLiteral("Root.jsm"), QStringLiteral("Root")));
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
        ReloadLibrary(true);
        JigFolders->LayoutFolderButtons();
        folder = JigFolders->FindFolderByName(QStringLiteral("Birds/"));
        ASSERT_NE(folder, nullptr);
        ASSERT_FALSE(folder->ButtonName.isEmpty());
    }
};

} // namespace

TEST_F(FolderButtons, ARightClickPopsUpTheFolderIconMenu)
{
    ASSERT_NO_FATAL_FAILURE(libraryWithFolder());
    auto* button = qobject_cast<QToolButton*>(form->Control(folder->ButtonName));
    ASSERT_NE(button, nullptr);
    QMenu* menu = form->Menu(QStringLiteral("PopupTrayIcon"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(button->contextMenuPolicy(), Qt::CustomContextMenu);
    emit button->customContextMenuRequested(QPoint(3, 3));
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

TEST_F(FolderButtons, PlayHidesEveryFolderButton)
{
    ASSERT_NO_FATAL_FAILURE(libraryWithFolder());
    form->setVisible(folder->ButtonName, true);
    TJigNode* node = JigFolders->Root()->FindNodeByFileName(QStringLiteral("Root.jsm"));
    ASSERT_NE(node, nullptr);
    JigFolders->SelectNode(JigFolders->Root(), node, true);
    form->OpenSelected(false);
    ASSERT_TRUE(JigsawObj->IsPlaying());
    EXPECT_FALSE(form->isVisible(folder->ButtonName));
}

TEST_F(FolderButtons, AFolderIconIsLiftedWithoutAShadow)
{
    ASSERT_NO_FATAL_FAILURE(libraryWithFolder());
    JigConfig.Shadows = true;
    TJigNode* icon = folder->Icon;
    ASSERT_NE(icon, nullptr);
    const TRect bounds = icon->BoundsRect();
    JigsawObj->PickUpBox(icon, bounds.Left + 5, bounds.Top + 5);
    EXPECT_EQ(JigsawObj->DragRect, bounds) << "no room for a shadow";
    EXPECT_TRUE(JigsawObj->ShadowSpriteData.empty());
    JigsawObj->CancelDrag();
}
