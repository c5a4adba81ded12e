// The opening screen's folder commands: open, rename and delete a library
// folder, and make a new one. Every name is checked by the folder-name
// dialog before anything touches the disk.
#include "app/dialogs/NewFolderDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/MsgBox.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"
#include "library/LibraryEntries.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Base name of a new folder: it is joined to JigsawsFolder() and then passed through
// UniqueFolderName, so the dialog opens with a name not yet taken on disk.
const QString untitledFolder = QStringLiteral("untitled folder");

// The folder's directory, without the trailing "/".
QString folderPath(const TJigFolder& folder)
{
    QString path = folder.GetPath();
    // Exactly one trailing "/" is dropped, so "…/Birds/" becomes "…/Birds"; without this,
    // QFileInfo(path).fileName() in DeleteFolderClick would give an empty name for the prompt.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Shows the folder-name dialog for a path; the name typed, or empty when cancelled.
QString askFolderName(TMainForm& form, const QString& path)
{
    TNewFolderDlg dialog(&form);
    dialog.FolderPath = path;
    // A static RunFolderDialog hook, when set, runs the dialog in place of the modal exec().
    const int result = TMainForm::RunFolderDialog ? TMainForm::RunFolderDialog(dialog) : dialog.exec();
    // Rejection and the dialog's own Cancelled flag both give an empty string, which every caller
    // takes as "do nothing".
    return result == QDialog::Accepted && !dialog.Cancelled ? dialog.Text() : QString();
}

} // namespace

void TMainForm::OpenFolderClick()
{
    // The folder is the one under the point where the folder popup menu was opened.
    if (JigFolders)
        JigFolders->OpenFolder(JigFolders->FolderForCommand(FolderPopupPoint.x(), FolderPopupPoint.y()));
}

void TMainForm::RenameFolderClick()
{
    TJigFolder* folder =
        JigFolders ? JigFolders->FolderForCommand(FolderPopupPoint.x(), FolderPopupPoint.y()) : nullptr;
    if (!folder)
        return;
    const QString name = askFolderName(*this, folderPath(*folder));
    // JigFolders is checked again because the dialog's event loop ran other events in between.
    if (name.isEmpty() || !JigFolders)
        return;
    if (!JigFolders->RenameFolder(folder, name))
        ShowMessage(QString::fromLatin1(renameFailedText));
}

void TMainForm::DeleteFolderClick()
{
    TJigFolder* folder =
        JigFolders ? JigFolders->FolderForCommand(FolderPopupPoint.x(), FolderPopupPoint.y()) : nullptr;
    if (!folder)
        return;
    const QString path = folderPath(*folder);
    // Only a folder that exists and holds something is refused here; a missing directory still
    // goes on to the question and to DeleteFolder.
    if (QFileInfo::exists(path) && !IsFolderEmpty(path)) {
        ShowMessage(QString::fromLatin1(folderNotEmptyText));
        return;
    }
    if (MessageDlg(DeleteFolderPrompt(QFileInfo(path).fileName()), QMessageBox::Warning,
                   QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The library checks again while deleting, so all three outcomes are handled; Deleted needs no
    // message.
    switch (JigFolders->DeleteFolder(folder)) {
    case TFolderDeleteResult::Deleted:
        break;
    case TFolderDeleteResult::NotEmpty:
        // Something arrived while the question was open.
        ShowMessage(QString::fromLatin1(folderNotEmptyText));
        break;
    case TFolderDeleteResult::Failed:
        ShowMessage(QString::fromLatin1(deleteFailedText));
        break;
    }
}

void TMainForm::NewFolderClick()
{
    if (!JigFolders)
        return;
    const QString proposed = UniqueFolderName(JigsawsFolder() + untitledFolder);
    const QString name = askFolderName(*this, proposed);
    if (name.isEmpty() || !JigFolders)
        return;
    // The new folder goes into the directory holding the proposed one, under whatever name the
    // player typed.
    const QString path = QDir(QFileInfo(proposed).path()).filePath(name);
    // The checks run left to right and mkdir is reached only when every name check passes; any
    // failure, including mkdir refusing an existing path, gives the same message.
    if (!IsValidName(name) || name.startsWith(QLatin1Char('.')) || !IsLayoutSafeName(name) ||
        !QDir().mkdir(path)) {
        ShowMessage(
            QStringLiteral("Folder %1 could not be created. The disk may be full, read-only or unmounted.")
                .arg(path));
        return;
    }
    TJigFolder* folder = JigFolders->AddFolder(name);
    JigFolders->LayoutFolderButtons();
    // The new folder's icon, when it has one, is placed where the popup was opened, after the
    // layout pass has positioned the buttons.
    if (folder && folder->Icon)
        folder->Icon->SetPosition(FolderPopupPoint.x(), FolderPopupPoint.y());
    FolderSizerChange();
    if (JigsawObj)
        JigsawObj->PlayBoxSound(TBoxes::soundShowHideTray);
}
