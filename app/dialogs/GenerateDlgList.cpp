// "List!" of the Make-a-Jigsaw window, a maker's tool of the developer mode:
// the list of supplied jigsaws made, its styles drawn again, the picture
// database merged into it, or the jigsaw being made stored in its entry. The
// work is the library's; the window asks and shows what it returns.
#include "app/dialogs/GenerateDlg.h"

#include "app/widgets/MsgBox.h"
#include "library/JigListBuilder.h"

#include "ui_GenerateDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScrollBar>

QString JigListPath;

namespace {

TGenerateDlg::TListDialog& listDialog()
{
    static TGenerateDlg::TListDialog dialog;
    return dialog;
}

// OpenDialog1: any name may be given, so that a new list can be made.
QString runListDialog(QWidget* parent, const QString& proposed)
{
    if (listDialog())
        return listDialog()(parent, proposed);
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    // The same place without its "..", so the dialog opens in that folder.
    dialog.selectFile(QDir::cleanPath(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool asked(const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton yes)
{
    return MessageDlg(text, QMessageBox::Question, buttons) == yes;
}

void showIfAny(const QString& message)
{
    if (!message.isEmpty())
        ShowMessage(message);
}

} // namespace

void TGenerateDlg::SetListDialog(TListDialog dialog)
{
    listDialog() = std::move(dialog);
}

void TGenerateDlg::JigListBtnClick()
{
    const bool chosenNow = JigListPath.isEmpty();
    if (chosenNow)
        JigListPath = runListDialog(this, QDir::currentPath() + QStringLiteral("/../jiglist.txt"));
    if (JigListPath.isEmpty()) {
        // No list chosen: there is no list to open.
        ShowMessage(QString::fromLatin1(cantOpenFileText).arg(JigListPath));
    } else {
        const QString path = JigListPath;
        const bool exists = QFileInfo(path).isFile();
        const auto okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        if (!exists) {
            // Without pictures or with the question cancelled there is still no list.
            if (asked(QString::fromLatin1(createJigListText), okCancel, QMessageBox::Ok))
                showIfAny(MakeJigList(path));
            else
                ShowMessage(QString::fromLatin1(cantOpenFileText).arg(path));
        } else if (asked(QString::fromLatin1(refreshJigListText).arg(path), okCancel, QMessageBox::Ok)) {
            JigListPath.clear();
            showIfAny(RefreshJigList(path));
        } else if (chosenNow) {
            if (asked(QString::fromLatin1(mergeJigDatabaseText), QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Yes)) {
                JigListPath.clear();
                showIfAny(MergeJigDatabase(path));
            }
        } else {
            const TJigListSettings settings{PieceCount, ui->OddScrollBar->value(), Seed, GetStyle()};
            showIfAny(UpdateJigListEntry(path, PicturePath, settings));
        }
    }
    close();
}
