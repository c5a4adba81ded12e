// The opening screen's "Import jigsaws..." command.
#include "app/dialogs/ImportJigsawsDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "engine/Jigsaw.h"

void TMainForm::ImportClick()
{
    // The copy rebuilds the library, which only the opening screen shows.
    if (!JigsawObj || !JigsawObj->IsChoosing()) {
        ShowMessage(
            QStringLiteral("You need to be in the opening screen to perform this function. Please return "
                           "to that screen and try again."));
        return;
    }
    TImportJigsawsDlg dialog(this);
    ExecDialog(dialog);
}
