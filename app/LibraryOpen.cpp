/*
 * Opens the library's current entry from the opening screen: checks its header, records it among
 * the recent files, hides and parks the control panel, then loads either the entry's saved game or
 * the jigsaw itself in play mode; a failed load brings the panel back.
 */
#include "app/LibraryOpen.h"

#include "app/JigsawCommands.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/MyPanel.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

void OpenLibrarySelection(TMainForm& form)
{
    if (!JigFolders || !JigsawObj || !JigsawObj->IsChoosing())
        return;
    TJigNode* node = JigFolders->CurrentNode;
    if (!node)
        return;
    // Done before the header is read, so the panel is marked changed even when the file proves
    // unreadable.
    node->FreeThumbnail();
    JigFolders->PanelChanged = true;
    const QString path = node->GetPath();
    TJigHeader header{};
    if (!ReadLibraryHeader(path, header)) {
        ShowMessage(QStringLiteral("Unable to read %1 which is not a valid jigsaw or perhaps has not been "
                                   "installed correctly.")
                        .arg(path));
        return;
    }
    form.AddToMru(path, header.Title.toQString());
    // With a saved game, that game's path is opened; the jigsaw's own path still goes to the
    // recent list.
    const bool resume = node->HasSavedGame();
    const QString openPath = resume ? node->SavedGamePath() : path;
    if (form.CtrlPanel) {
        form.CtrlPanel->hide();
        form.parkControl(QStringLiteral("CtrlPanel"));
    }
    JigsawObj->SetMode(jmPlay);
    if (OpenJigsawCommand(*JigsawObj, openPath, !resume, 0, 0, unscaledPercent, 0, -1)) {
        form.OpenJigsawPath = openPath;
        form.FormResize();
        return;
    }
    // Loading failed and the board is back on the opening screen.
    if (form.CtrlPanel) {
        form.unparkControl(QStringLiteral("CtrlPanel"));
        form.CtrlPanel->show();
    }
}
