/*
 * A dialog of eight numbered folder edits, each with a browse button that fills its edit with the
 * folder of a picture the player picks. Edits and buttons are found by their object names,
 * PicEdit1..8 and PicBtn1..8. Folder reads an edit back as empty or with a trailing separator.
 */
#include "app/dialogs/PicFoldersDlg.h"

#include "app/widgets/GameDialog.h"
#include "core/platforms.h"
#include "ui_PicFoldersDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// A modal dialog limited to one existing file under the picture filter. It returns empty on cancel
// or when no file is selected.
QString askForPicture(QWidget* parent, const QString& folder)
{
    QFileDialog dialog(parent, QString(), folder,
                       QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif);;All files (*)"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

} // namespace

TPicFoldersDlg::TPicFoldersDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TPicFoldersDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("PicFoldersDlg"));
    PrepareGameDialog(this, HelpContext);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    for (int number = 1; number <= EditCount; ++number) {
        auto* button = findChild<QToolButton*>(QStringLiteral("PicBtn%1").arg(number));
        // Each lambda captures its own number, so one handler serves all eight buttons.
        connect(button, &QToolButton::clicked, this, [this, number] { PicBtnClick(number); });
    }
}

TPicFoldersDlg::~TPicFoldersDlg() = default;

QLineEdit* TPicFoldersDlg::PicEdit(int number) const
{
    return findChild<QLineEdit*>(QStringLiteral("PicEdit%1").arg(number));
}

QString TPicFoldersDlg::Folder(int number) const
{
    // An edit holding only spaces counts as empty.
    const QString folder = PicEdit(number)->text().trimmed();
    return folder.isEmpty() ? QString() : WithTrailingSlash(folder);
}

void TPicFoldersDlg::PicBtnClick(int number)
{
    QLineEdit* edit = PicEdit(number);
    if (!edit)
        return;
    const QString start = edit->text().trimmed();
    // When the test hook is set, it answers in place of the file dialog.
    const QString picture = OpenPictureDialog1 ? OpenPictureDialog1(this, start) : askForPicture(this, start);
    if (picture.isEmpty())
        return;
    // Keeps the folder that holds the chosen picture, not the picture itself.
    edit->setText(WithTrailingSlash(QDir::toNativeSeparators(QFileInfo(picture).absolutePath())));
}
