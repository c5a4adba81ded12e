#include "app/dialogs/SendJigsawDlg.h"

#include "app/dialogs/LoginMailboxDlg.h"
#include "app/dialogs/TransferDlg.h"
#include "app/widgets/MsgBox.h"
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

TSendJigsawDlg::TSendJigsawDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TSendJigsawDlg>())
{
    ui->setupUi(this);
    ui->SendTo->lineEdit()->setMaxLength(50);
    ui->SendTo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    connect(ui->SendBtn, &QPushButton::clicked, this, &TSendJigsawDlg::SendBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpContext); });
    // The buddies and profile dialogs are still to come.
    ui->BuddyBtn->setEnabled(false);
    ui->ProfileBtn->setEnabled(false);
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
    if (!MailBoxThread)
        return;
    for (const QString& line : MailBoxThread->Buddies.Lines())
        ui->SendTo->addItem(TBuddies::UserPart(line));
    ui->SendTo->setEditText(MailBoxThread->LastSendTo);
}

void TSendJigsawDlg::SendBtnClick()
{
    if (!MailBoxThread)
        return;
    auto transfer = std::make_unique<TTransferDlg>(this);
    transfer->Recipient = ui->SendTo->currentText();
    transfer->Subject = ui->SubjectEdit->text();
    transfer->Mystery = ui->Mystery->isChecked();
    const QString code = transfer->DoSend(QString());
    for (const QString& message : transfer->Messages)
        ShowMessage(message);
    transfer->Messages.clear();
    if (code == u"0") {
        transfer->SendMode = true;
        transfer->CurrentFile = JigsawPath;
        transfer->exec();
        const QStringList messages = transfer->Messages;
        transfer.reset();
        for (const QString& message : messages)
            ShowMessage(message);
        const bool toMyself = ui->SendTo->currentText() == MailBoxThread->Identity().User;
        accept();
        if (toMyself) {
            for (const QString& message : MailBoxThread->GetJigsawList(true).Messages)
                ShowMessage(message);
            MailBoxThread->ShowWaitingCount();
        }
        return;
    }
    // A mailbox not yet activated: the profile dialog (still to come) would follow.
    if (code == u"13")
        accept();
}

void TSendJigsawDlg::FormClose()
{
    if (MailBoxThread)
        MailBoxThread->LastSendTo = ui->SendTo->currentText();
}

void TSendJigsawDlg::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void SendCurrentJigsaw(QWidget* owner)
{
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
    if (!MailBoxThread->HasIdent()) {
        ShowLogin(owner);
        return;
    }
    auto dialog = std::make_unique<TSendJigsawDlg>(owner);
    dialog->JigsawPath = path;
    dialog->JigsawTitle = node->Title;
    dialog->FormShow();
    dialog->exec();
}
