/*
 * Logs the player in to the online jigsaw mailbox. Login asks MailBoxThread to log in, saves the
 * username and full name from the reply with the e-mail and password, closes the dialog, then
 * fetches the jigsaw list and shows the waiting count. The forgotten-password label acts as a link
 * through an event filter and asks for new login details to be sent. Create opens the new-mailbox
 * dialog and closes this one when that dialog is accepted. Every action does nothing while
 * MailBoxThread is null.
 */
#include "app/dialogs/LoginMailboxDlg.h"

#include "app/dialogs/NewMailBoxDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Util.h"
#include "online/MailBox.h"
#include "ui_LoginMailboxDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>

TLoginMailboxDlg::TLoginMailboxDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TLoginMailboxDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    SetHelpContext(this, HelpContext);
    connect(ui->LoginBtn, &QPushButton::clicked, this, &TLoginMailboxDlg::LoginBtnClick);
    connect(ui->CreateBtn, &QPushButton::clicked, this, &TLoginMailboxDlg::CreateBtnClick);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
    ui->ForgotLab->installEventFilter(this);
    // Runs once, from the constructor, to colour the link label.
    FormShow();
}

TLoginMailboxDlg::~TLoginMailboxDlg() = default;

QLineEdit* TLoginMailboxDlg::EmailEdit() const
{
    return ui->EmailEdit;
}
QLineEdit* TLoginMailboxDlg::PassEdit() const
{
    return ui->PassEdit;
}
QPushButton* TLoginMailboxDlg::LoginBtn() const
{
    return ui->LoginBtn;
}
QPushButton* TLoginMailboxDlg::CreateBtn() const
{
    return ui->CreateBtn;
}
QLabel* TLoginMailboxDlg::ForgotLab() const
{
    return ui->ForgotLab;
}

void TLoginMailboxDlg::FormShow()
{
    // The link label in the system's link colour.
    QPalette palette = ui->ForgotLab->palette();
    // The label's text takes the palette's Link colour so it reads as a link.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    ui->ForgotLab->setPalette(palette);
}

bool TLoginMailboxDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the label counts as a click.
    if (watched == ui->ForgotLab && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ForgotLabClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginMailboxDlg::LoginBtnClick()
{
    if (!MailBoxThread)
        return;
    const QString email = ui->EmailEdit->text();
    const QString password = ui->PassEdit->text();
    const TMailResult result = MailBoxThread->Login(email, password);
    // On failure the dialog stays open and each server message shows in turn.
    if (!result.Success) {
        for (const QString& message : result.Messages)
            ShowMessage(message);
        return;
    }
    // The username and full name are read from the reply under the keys "username:" and
    // "fullname:".
    MailBoxThread->SetIdent(ReplyValue(result.Reply, QStringLiteral("username:")),
                            ReplyValue(result.Reply, QStringLiteral("fullname:")), email, password);
    ShowMessage(QStringLiteral("Thank you, you have successfully logged in to your jigsaw mailbox."));
    // The dialog closes before the jigsaw list is fetched; any list messages show after it.
    accept();
    for (const QString& message : MailBoxThread->GetJigsawList(true).Messages)
        ShowMessage(message);
    MailBoxThread->ShowWaitingCount();
}

void TLoginMailboxDlg::ForgotLabClick()
{
    if (!MailBoxThread)
        return;
    const QString email = ui->EmailEdit->text();
    // An empty address stops here, before any confirmation or request.
    if (email.isEmpty()) {
        ShowMessage(QStringLiteral("Please enter your e-mail address and try again."));
        return;
    }
    if (MessageDlg(QStringLiteral("Press yes to send login details for your jigsaw mailbox to %1").arg(email),
                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const TMailResult result = MailBoxThread->Forgot(email);
    if (result.Success) {
        ShowMessage(QStringLiteral("Thank you, an e-mail with a new password has been sent to that e-mail "
                                   "address. Use it to login here."));
        return;
    }
    for (const QString& message : result.Messages)
        ShowMessage(message);
}

void TLoginMailboxDlg::CreateBtnClick()
{
    auto dialog = std::make_unique<TNewMailBoxDlg>(this);
    const int result = ExecDialog(*dialog);
    // The new-mailbox dialog is destroyed before this dialog closes.
    dialog.reset();
    // Cancel leaves the login dialog open.
    if (result == QDialog::Accepted)
        accept();
}

// True only when the login, or the creation of a new mailbox, ends with Accepted.
bool ShowLogin(QWidget* owner)
{
    auto dialog = std::make_unique<TLoginMailboxDlg>(owner);
    return ExecDialog(*dialog) == QDialog::Accepted;
}
