/*
 * Adds a buddy or, when EditMode is set before FormShow, edits the one selected in the open
 * buddies dialog. FormShow switches the texts and turns the Add button into Apply by setting
 * applies, which the button's handler checks on each click. Both actions refuse an empty user name
 * with a message and leave the dialog open.
 */
#include "app/dialogs/BuddyEditDlg.h"

#include "app/dialogs/BuddyDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/SkinnedWindow.h"
#include "online/MailBox.h"
#include "ui_BuddyEditDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString NoUserName = QStringLiteral("Please enter a username.");
} // namespace

TBuddyEditDlg::TBuddyEditDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TBuddyEditDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    SetHelpContext(this, HelpContext);
    connect(ui->AddBtn, &QPushButton::clicked, this, [this] {
        if (applies)
            EditBtnClick();
        else
            AddBtnClick();
    });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
}

TBuddyEditDlg::~TBuddyEditDlg() = default;

QLabel* TBuddyEditDlg::ActionLab() const
{
    return ui->ActionLab;
}
QLineEdit* TBuddyEditDlg::UserEdit() const
{
    return ui->UserEdit;
}
QLineEdit* TBuddyEditDlg::NameEdit() const
{
    return ui->NameEdit;
}
QPushButton* TBuddyEditDlg::AddBtn() const
{
    return ui->AddBtn;
}

void TBuddyEditDlg::FormShow()
{
    // In add mode the form's own texts and empty fields stay.
    if (!EditMode)
        return;
    setWindowTitle(QStringLiteral("Edit a jigsaw buddy"));
    ui->ActionLab->setText(QStringLiteral("Edit the details of your jigsaw buddy:"));
    ui->AddBtn->setText(QStringLiteral("Apply"));
    applies = true;
    // With no buddies dialog, or without exactly one selected row, the fields stay empty.
    if (const QTreeWidgetItem* row = BuddyDlg ? BuddyDlg->SelectedRow() : nullptr) {
        ui->UserEdit->setText(row->text(TBuddyDlg::UserColumn));
        ui->NameEdit->setText(row->text(TBuddyDlg::NameColumn));
    }
}

void TBuddyEditDlg::AddBtnClick()
{
    // The result is reset first, so any return below without accept leaves it at 0.
    setResult(0);
    const QString user = ui->UserEdit->text();
    if (user.isEmpty()) {
        ShowMessage(NoUserName);
        return;
    }
    // Without the mail-box thread nothing is added and the dialog stays open.
    if (!MailBoxThread)
        return;
    // AddBuddy answering false is reported as a user name already in the list.
    if (!MailBoxThread->Buddies.AddBuddy(user, ui->NameEdit->text())) {
        ShowMessage(QStringLiteral("That username is already in the list."));
        return;
    }
    accept();
}

void TBuddyEditDlg::EditBtnClick()
{
    const QString user = ui->UserEdit->text();
    if (user.isEmpty()) {
        ShowMessage(NoUserName);
        return;
    }
    const QTreeWidgetItem* row = BuddyDlg ? BuddyDlg->SelectedRow() : nullptr;
    // The old user and name come from the selected row and the new ones from the fields.
    if (row && MailBoxThread)
        MailBoxThread->Buddies.EditBuddy(row->text(TBuddyDlg::UserColumn), row->text(TBuddyDlg::NameColumn),
                                         user, ui->NameEdit->text());
    accept();
}
