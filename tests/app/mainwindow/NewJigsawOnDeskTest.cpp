// A jigsaw just made joins the opening screen at once: its thumbnail is
// drawn before the player is asked whether to open it.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QDir>

TEST_F(MainFormTest, ANewJigsawIsDrawnOnTheOpeningScreenAtOnce)
{
    const QString library = JigsawsFolder();
    QDir(library).removeRecursively();
    QDir().mkpath(library);
    CreateStartupForms(form.get());
    showForm();
    ReloadLibrary(true);
    QCoreApplication::processEvents();

    const QString path = library + QStringLiteral("fresh.jsm");
    ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, path, QStringLiteral("Fresh")));
    form->BackBtnClick(); // the Make-a-Jigsaw window closes first
    ASSERT_TRUE(JigsawObj->IsChoosing());

    answer = QMessageBox::No; // "open this jigsaw now?"
    form->UpdateLibraryAfterSave(path, false);
    TJigNode* node = JigFolders->Root()->FindNodeByFileName(QStringLiteral("fresh.jsm"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(JigFolders->CurrentNode, node);
    EXPECT_NE(node->Thumbnail, nullptr) << "the desk was drawn again with the new jigsaw";
    EXPECT_TRUE(JigsawObj->IsChoosing());
}
