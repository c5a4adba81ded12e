/*
 * Runs the mailbox sign-up. The Create button passes the four typed fields to the shared
 * MailBoxThread's Register. On success it stores them as the identity with SetIdent, thanks the
 * player and closes with OK. On failure each server message is shown in turn, and the dialog stays
 * open for another try unless no answer came, which closes it as well. Cancel rejects, and the
 * Help button opens the topic for HelpContext.
 */
#include "app/dialogs/NewMailBoxDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Util.h"
#include "online/MailBox.h"
#include "ui_NewMailBoxDlg.h"

#include <QLineEdit>
#include <QPushButton>

TNewMailBoxDlg::TNewMailBoxDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TNewMailBoxDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    SetHelpContext(this, HelpContext);
    connect(ui->CreateBtn, &QPushButton::clicked, this, &TNewMailBoxDlg::CreateBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
}

TNewMailBoxDlg::~TNewMailBoxDlg() = default;

QLineEdit* TNewMailBoxDlg::UserEdit() const
{
    return ui->UserEdit;
}
QLineEdit* TNewMailBoxDlg::PassEdit() const
{
    return ui->PassEdit;
}
QLineEdit* TNewMailBoxDlg::EmailEdit() const
{
    return ui->EmailEdit;
}
QLineEdit* TNewMailBoxDlg::NameEdit() const
{
    return ui->NameEdit;
}

void TNewMailBoxDlg::CreateBtnClick()
{
    // With no mail thread the button does nothing and the dialog stays open.
    if (!MailBoxThread)
        return;
    const QString user = ui->UserEdit->text();
    const QString fullName = ui->NameEdit->text();
    const QString email = ui->EmailEdit->text();
    const QString password = ui->PassEdit->text();
    // Register is called with the user, full name, e-mail, password order; SetIdent below takes
    // the same order.
    const TMailResult result = MailBoxThread->Register(user, fullName, email, password);
    if (result.Success) {
        MailBoxThread->SetIdent(user, fullName, email, password);
        ShowMessage(
            QStringLiteral("Thank you, a confirmation e-mail has been sent to you. Please click on the "
                           "activation link in the e-mail to activate your new jigsaw mailbox."));
        accept();
        return;
    }
    for (const QString& message : result.Messages)
        ShowMessage(message);
    // No answer at all closes the dialog (and the login dialog behind it).
    if (!result.Answered)
        accept();
}
