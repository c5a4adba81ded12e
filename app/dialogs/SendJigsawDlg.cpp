/*
 * Collects the recipient, subject and Mystery Mode for sending one library jigsaw. SendBtnClick
 * first runs a transfer dialog as a probe without the file, with setProbing disabling the other
 * controls and reject turning Cancel into a stop of the probe. A reply code of "0" reruns the same
 * transfer in send mode with the jigsaw's path; "13" closes the dialog and opens the mailbox
 * profile. The recipient list is refilled from the mailbox thread's buddies whenever they may have
 * changed, and every close stores the last recipient for the next showing. SendCurrentJigsaw
 * checks the current library node and the identity before opening it.
 */
#include "app/dialogs/SendJigsawDlg.h"

#include "app/dialogs/BuddyDlg.h"
#include "app/dialogs/EditMailBoxDlg.h"
#include "app/dialogs/LoginMailboxDlg.h"
#include "app/dialogs/MailBoxDlg.h"
#include "app/dialogs/TransferDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Util.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"
#include "online/MailBox.h"
#include "ui_SendJigsawDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

TSendJigsawDlg::TSendJigsawDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TSendJigsawDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    SetHelpContext(this, HelpContext);
    ui->SendTo->lineEdit()->setMaxLength(50);
    ui->SendTo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    connect(ui->SendBtn, &QPushButton::clicked, this, &TSendJigsawDlg::SendBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BuddyBtn, &QToolButton::clicked, this, &TSendJigsawDlg::BuddyBtnClick);
    connect(ui->ProfileBtn, &QToolButton::clicked, this, &TSendJigsawDlg::ProfileBtnClick);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
}

TSendJigsawDlg::~TSendJigsawDlg() = default;

QComboBox* TSendJigsawDlg::SendTo() const
{
    return ui->SendTo;
}
QLineEdit* TSendJigsawDlg::SubjectEdit() const
{
    return ui->SubjectEdit;
}
QCheckBox* TSendJigsawDlg::Mystery() const
{
    return ui->Mystery;
}

void TSendJigsawDlg::FormShow()
{
    setWindowTitle(QStringLiteral("Send ") + JigsawTitle);
    ui->SendTo->clear();
    // Without the mailbox thread the recipient list stays empty and nothing is filled in.
    if (!MailBoxThread)
        return;
    fillSendTo();
    ui->SendTo->setEditText(MailBoxThread->LastSendTo);
}

void TSendJigsawDlg::fillSendTo()
{
    // The typed text is kept across clearing the list and put back after the items are added.
    const QString typed = ui->SendTo->currentText();
    ui->SendTo->clear();
    if (MailBoxThread)
        for (const QString& line : MailBoxThread->Buddies.Lines())
            ui->SendTo->addItem(TBuddies::UserPart(line));
    ui->SendTo->setEditText(typed);
}

void TSendJigsawDlg::setProbing(bool probing)
{
    for (QWidget* control : std::initializer_list<QWidget*>{ui->SendTo, ui->SubjectEdit, ui->Mystery,
                                                            ui->BuddyBtn, ui->ProfileBtn, ui->SendBtn})
        control->setEnabled(!probing);
}

void TSendJigsawDlg::SendBtnClick()
{
    if (!MailBoxThread)
        return;
    // A second click while a probe runs does nothing.
    if (probe)
        return;
    setResult(0);
    auto transfer = std::make_unique<TTransferDlg>(this);
    transfer->Recipient = ui->SendTo->currentText();
    transfer->Subject = ui->SubjectEdit->text();
    transfer->Mystery = ui->Mystery->isChecked();
    // Set while DoSend runs, so that reject stops the probe instead of closing the dialog under
    // it.
    probe = transfer.get();
    cancelled = false;
    setProbing(true);
    // An empty argument makes this the probe, without the file; the reply code decides what
    // follows.
    const QString code = transfer->DoSend(QString());
    setProbing(false);
    probe = nullptr;
    // Cancel was pressed during the probe: the dialog closes now that the probe has returned.
    if (cancelled) {
        QDialog::reject();
        return;
    }
    // The probe's messages are shown and cleared, so they are not shown again after the upload.
    ShowMailMessages(transfer->Messages);
    transfer->Messages.clear();
    if (code == u"0") {
        // The same transfer dialog runs a second time, now sending the jigsaw file.
        transfer->SendMode = true;
        transfer->CurrentFile = JigsawPath;
        transfer->exec();
        // The messages are copied before the transfer dialog is freed and shown afterwards.
        const QStringList messages = transfer->Messages;
        transfer.reset();
        for (const QString& message : messages)
            ShowMessage(message);
        // Worked out before accept; a jigsaw sent to one's own user refreshes the waiting list and
        // its count.
        const bool toMyself = ui->SendTo->currentText() == MailBoxThread->Identity().User;
        accept();
        if (toMyself) {
            for (const QString& message : MailBoxThread->GetJigsawList(true).Messages)
                ShowMessage(message);
            MailBoxThread->ShowWaitingCount();
        }
        return;
    }
    // A mailbox not yet activated: the profile dialog can send the activation e-mail again.
    if (code == u"13") {
        // Any other code leaves the dialog open for another try.
        transfer.reset();
        accept();
        ShowEditMailBox(this);
    }
}

void TSendJigsawDlg::BuddyBtnClick()
{
    auto buddies = std::make_unique<TBuddyDlg>(this);
    buddies->SearchEdit()->setText(ui->SendTo->currentText());
    buddies->FormShow();
    ExecDialog(*buddies);
    // With no row selected in the buddies dialog, the text already typed stays.
    QString chosen = ui->SendTo->currentText();
    if (const QTreeWidgetItem* row = buddies->SelectedRow())
        chosen = row->text(TBuddyDlg::UserColumn);
    buddies.reset();
    // The list may have changed in the dialog.
    fillSendTo();
    ui->SendTo->setEditText(chosen);
}

void TSendJigsawDlg::ProfileBtnClick()
{
    // The buddies list may change in the profile dialog, so the recipient list is refilled.
    ShowEditMailBox(this);
    fillSendTo();
}

void TSendJigsawDlg::reject()
{
    // Cancel during the probe stops it; the dialog closes once it has ended.
    if (probe) {
        cancelled = true;
        probe->StopBtnClick();
        return;
    }
    QDialog::reject();
}

void TSendJigsawDlg::FormClose()
{
    if (MailBoxThread)
        MailBoxThread->LastSendTo = ui->SendTo->currentText();
}

void TSendJigsawDlg::done(int result)
{
    // Every way of closing passes through done, so the recipient is always stored.
    FormClose();
    QDialog::done(result);
}

void SendCurrentJigsaw(QWidget* owner)
{
    // Nothing happens without a mailbox thread, a library or a current node.
    if (!MailBoxThread || !JigFolders || !JigFolders->CurrentNode)
        return;
    const TJigNode* node = JigFolders->CurrentNode;
    const QString path = node->GetPath();
    if (!TJigsaw::IsValidJigsaw(path)) {
        ShowMessage(
            QStringLiteral("Unable to read %1 which is not a valid jigsaw or perhaps has not been installed "
                           "correctly.")
                .arg(path));
        return;
    }
    // Without an identity the login dialog opens instead of the send dialog.
    if (!MailBoxThread->HasIdent()) {
        ShowLogin(owner);
        return;
    }
    auto dialog = std::make_unique<TSendJigsawDlg>(owner);
    dialog->JigsawPath = path;
    dialog->JigsawTitle = node->Title;
    // Path and title are set before FormShow, which puts the title in the caption.
    dialog->FormShow();
    ExecDialog(*dialog);
}
