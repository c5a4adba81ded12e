/*
 * Edits the jigsaw mailbox profile held by the global MailBoxThread. FormShow fills the schedule
 * controls, and ShowStatus fills the status line, the contact box and the identity fields from
 * that thread. Update and Delete send the edits back through the thread and show the messages it
 * returns. Each handler that uses the thread returns at once when it is null. The check schedule
 * (mode and days) is written back by FormClose, which the done override runs on every way of
 * closing, so FormShow must run before the dialog is shown, as ShowEditMailBox does.
 */
#include "app/dialogs/EditMailBoxDlg.h"

#include "app/dialogs/LoginMailboxDlg.h"
#include "app/dialogs/MailBoxDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Util.h"
#include "online/MailBox.h"
#include "ui_EditMailBoxDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

// Set by the constructor and cleared by the destructor only while it still points at this
// instance, so destroying an older dialog does not wipe a newer one's pointer.
TEditMailBoxDlg* EditMailBoxDlg = nullptr;

namespace {

// Statuses after which the player logs in before the profile shows.
bool needsLogin(uint8_t status)
{
    return status == msNoIdentity || status == msNoMatch || status == msTechnicalError;
}

// Statuses of a mailbox the server knows, whose contact permission means something.
bool showsContact(uint8_t status)
{
    return status == msDisabled || status == msNotActivated || status == msNormal;
}

} // namespace

TEditMailBoxDlg::TEditMailBoxDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TEditMailBoxDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    SetHelpContext(this, HelpContext);
    // The three radios get ids equal to ChkNever, ChkAtStart and ChkEvery, so checkedId and
    // button(id) convert directly between a radio and the stored CheckMode.
    chkRadio = new QButtonGroup(this);
    chkRadio->addButton(ui->ChkNever, ChkNever);
    chkRadio->addButton(ui->ChkAtStart, ChkAtStart);
    chkRadio->addButton(ui->ChkEvery, ChkEvery);
    connect(chkRadio, &QButtonGroup::idClicked, this, &TEditMailBoxDlg::ChkRadioClick);
    connect(ui->UpdateBtn, &QPushButton::clicked, this, &TEditMailBoxDlg::UpdateBtnClick);
    connect(ui->DeleteBtn, &QPushButton::clicked, this, &TEditMailBoxDlg::DeleteBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
    EditMailBoxDlg = this;
}

TEditMailBoxDlg::~TEditMailBoxDlg()
{
    if (EditMailBoxDlg == this)
        EditMailBoxDlg = nullptr;
}

QLabel* TEditMailBoxDlg::MBStatusLab() const
{
    return ui->MBStatusLab;
}
QLineEdit* TEditMailBoxDlg::UserEdit() const
{
    return ui->UserEdit;
}
QLineEdit* TEditMailBoxDlg::PassEdit() const
{
    return ui->PassEdit;
}
QLineEdit* TEditMailBoxDlg::EmailEdit() const
{
    return ui->EmailEdit;
}
QLineEdit* TEditMailBoxDlg::NameEdit() const
{
    return ui->NameEdit;
}
QLineEdit* TEditMailBoxDlg::DaysEdit() const
{
    return ui->DaysEdit;
}
QCheckBox* TEditMailBoxDlg::ContactCheckBox() const
{
    return ui->ContactCheckBox;
}
QPushButton* TEditMailBoxDlg::DeleteBtn() const
{
    return ui->DeleteBtn;
}

int TEditMailBoxDlg::ChkRadioIndex() const
{
    return chkRadio->checkedId();
}

void TEditMailBoxDlg::SetChkRadioIndex(int index)
{
    if (QAbstractButton* item = chkRadio->button(index)) {
        item->setChecked(true);
        return;
    }
    // No item for the value: none is chosen.
    chkRadio->setExclusive(false);
    for (QAbstractButton* item : chkRadio->buttons())
        item->setChecked(false);
    chkRadio->setExclusive(true);
}

void TEditMailBoxDlg::FormShow()
{
    if (!MailBoxThread)
        return;
    ui->DaysEdit->setText(QString::number(MailBoxThread->CheckDays));
    SetChkRadioIndex(MailBoxThread->CheckMode);
    // setChecked does not emit idClicked, so the days box is enabled or disabled by hand here to
    // match the restored mode.
    ChkRadioClick();
    ShowMailMessages(MailBoxThread->GetStatus().Messages);
    ShowStatus();
}

void TEditMailBoxDlg::ShowStatus()
{
    if (!MailBoxThread)
        return;
    // The status is read again after the login, so the label and fields below show whatever state
    // the login left.
    if (needsLogin(MailBoxThread->Status)) {
        ShowLogin(this);
        ShowMailMessages(MailBoxThread->GetStatus().Messages);
    }
    const uint8_t status = MailBoxThread->Status;
    SetPlainText(ui->MBStatusLab, QStringLiteral("Mailbox status: ") + MailBoxStatusText(status));
    // The long text of a mailbox not yet activated starts at the dialog's
    // left margin; the others line up with the fields.
    ui->FieldGrid->removeWidget(ui->MBStatusLab);
    if (status == msNotActivated)
        ui->FieldGrid->addWidget(ui->MBStatusLab, 0, 0, 1, 3);
    else
        ui->FieldGrid->addWidget(ui->MBStatusLab, 0, 1, 1, 2);
    ui->ContactCheckBox->setChecked(MailBoxThread->Contact);
    // The box keeps the server's value even while hidden, and Update sends it for every status.
    ui->ContactCheckBox->setVisible(showsContact(status));
    const TMailBoxIdentity identity = MailBoxThread->Identity();
    ui->UserEdit->setText(identity.User);
    // The password is never filled back in; Update sends what is typed, which is empty when the
    // box is left untouched.
    ui->PassEdit->clear();
    ui->EmailEdit->setText(identity.Email);
    ui->NameEdit->setText(identity.FullName);
}

void TEditMailBoxDlg::UpdateBtnClick()
{
    if (!MailBoxThread)
        return;
    const TMailResult result =
        MailBoxThread->UpdateProfile(ui->UserEdit->text(), ui->PassEdit->text(), ui->EmailEdit->text(),
                                     ui->NameEdit->text(), ui->ContactCheckBox->isChecked());
    // On failure the dialog stays open with the typed values, so they can be corrected and sent
    // again.
    if (!result.Success) {
        ShowMailMessages(result.Messages);
        return;
    }
    ShowMessage(QStringLiteral(
        "Thank you, an e-mail confirming your new details has been sent to the e-mail address supplied."));
    accept();
}

void TEditMailBoxDlg::DeleteBtnClick()
{
    if (!MailBoxThread)
        return;
    // Only Yes goes on; Cancel or closing the question leaves the mailbox as it is.
    if (MessageDlg(MailText::DeleteQuestion, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::Cancel) !=
        QMessageBox::Yes)
        return;
    const TMailResult result = MailBoxThread->DeleteBox();
    // The messages are shown after a successful delete as well as after a failed one.
    ShowMailMessages(result.Messages);
    if (!result.Success)
        return;
    // The notice would otherwise go on announcing jigsaws of a mailbox that is gone.
    MailBoxThread->ShowWaitingCount();
    // An open mailbox dialog has its message list filled again and is closed as accepted before
    // this dialog closes.
    if (MailBoxDlg) {
        FillMessageList();
        MailBoxDlg->done(QDialog::Accepted);
    }
    accept();
}

void TEditMailBoxDlg::ChkRadioClick()
{
    // The days box matters only for ChkEvery; with no radio checked the id is -1, so the box is
    // disabled.
    ui->DaysEdit->setEnabled(ChkRadioIndex() == ChkEvery);
}

int TEditMailBoxDlg::DaysFromText(const QString& text)
{
    bool isNumber = false;
    const int days = text.trimmed().toInt(&isNumber);
    // Examples: " 7 " gives 7, "abc" or an empty box gives 2, and "0" or "-3" gives 1.
    return std::max(isNumber ? days : 2, 1);
}

void TEditMailBoxDlg::FormClose()
{
    if (!MailBoxThread)
        return;
    MailBoxThread->CheckDays = DaysFromText(ui->DaysEdit->text());
    // checkedId is -1 when no radio is checked, and then the stored mode keeps its previous value.
    if (ChkRadioIndex() >= 0)
        MailBoxThread->CheckMode = ChkRadioIndex();
}

void TEditMailBoxDlg::done(int result)
{
    // Every way of closing keeps the schedule, Cancel too.
    FormClose();
    QDialog::done(result);
}

void ShowEditMailBox(QWidget* owner)
{
    // The unique_ptr deletes the dialog when ExecDialog returns; FormShow fills it first because
    // no other call fills it.
    auto dialog = std::make_unique<TEditMailBoxDlg>(owner);
    dialog->FormShow();
    ExecDialog(*dialog);
}
