// The preferences command of the Options menu and of the application menu.
#include "app/dialogs/OptionsDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"

void TMainForm::AdvOptionsClick()
{
    if (!OptionsDlg)
        return;
    ExecDialog(*OptionsDlg);
    for (const QString& failure : {OptionsDlg->FunSaveFailure, OptionsDlg->RecutFailure})
        if (!failure.isEmpty())
            ShowMessage(failure);
}
