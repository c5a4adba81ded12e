// The developer mode's "Save As Screensaver": the jigsaw in play as a gift
// file for the screensaver viewer.
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"
#include "app/widgets/MsgBox.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"

#include <QAction>

namespace MenuCommands {

void FileSaveSaverItemClick(TMainForm& form, QAction&)
{
    if (!JigsawObj || !JigsawObj->IsPlaying() || form.OpenJigsawPath.isEmpty())
        return;
    const QString giftPath = UserDataFolder() + QLatin1String(screenSaverGiftName);
    const TJigResult result = JigsawObj->SaveScreenSaver(form.OpenJigsawPath);
    // Shown once the gift is written and the cursor is back.
    MessageDlg(result ? TJigsaw::GiftSavedText(giftPath) : result.message(), QMessageBox::Information,
               QMessageBox::Ok);
}

} // namespace MenuCommands
