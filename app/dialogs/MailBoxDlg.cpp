/*
 * Shows the jigsaws waiting in the player's mailbox, taking the waiting list, counts and deletions
 * from the global MailBoxThread. Showing the dialog stores it in the global MailBoxDlg, and
 * FillMessageList uses that pointer to find the tree to refill; the destructor clears it again.
 * Fetching and deleting each end by refilling the list from the thread's List. OpenMailBox goes to
 * the login dialog instead when no identity is stored.
 */
#include "app/dialogs/MailBoxDlg.h"

#include "app/dialogs/BuddyDlg.h"
#include "app/dialogs/EditMailBoxDlg.h"
#include "app/dialogs/LoginMailboxDlg.h"
#include "app/dialogs/TransferDlg.h"
#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Util.h"
#include "online/MailBox.h"
#include "ui_MailBoxDlg.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>

TMailBoxDlg* MailBoxDlg = nullptr;

void ShowMailMessages(const QStringList& messages)
{
    for (const QString& message : messages)
        ShowMessage(message);
}

TMailBoxDlg::TMailBoxDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TMailBoxDlg>())
{
    ui->setupUi(this);
    InstallSkinBackground(this);
    SetHelpContext(this, HelpContext);
    ui->MsgListView->header()->setSectionsClickable(false);
    ui->MsgListView->header()->setStretchLastSection(true);
    delItem = new QAction(QStringLiteral("Delete without fetching"), this);
    delItem->setObjectName(QStringLiteral("DelItem"));
    connect(delItem, &QAction::triggered, this, &TMailBoxDlg::DelItemClick);
    // The menu is built again on each request and holds only the delete action; the click point is
    // in viewport coordinates, so it is mapped from the viewport.
    connect(ui->MsgListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(delItem);
        menu.exec(ui->MsgListView->viewport()->mapToGlobal(at));
    });
    connect(ui->FetchBtn, &QToolButton::clicked, this, &TMailBoxDlg::FetchBtnClick);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BuddyBtn, &QToolButton::clicked, this, &TMailBoxDlg::BuddyBtnClick);
    connect(ui->ProfileBtn, &QToolButton::clicked, this, &TMailBoxDlg::EditAccountClick);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
}

TMailBoxDlg::~TMailBoxDlg()
{
    if (MailBoxDlg == this)
        MailBoxDlg = nullptr;
}

QTreeWidget* TMailBoxDlg::MsgListView() const
{
    return ui->MsgListView;
}
QLabel* TMailBoxDlg::Panel1() const
{
    return ui->Panel1;
}
QToolButton* TMailBoxDlg::FetchBtn() const
{
    return ui->FetchBtn;
}
QAction* TMailBoxDlg::DelItem() const
{
    return delItem;
}

void TMailBoxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs only for the showings ShowSetsUp picks, not on every show event.
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TMailBoxDlg::FormShow()
{
    // Stored here rather than in the constructor, so FillMessageList reaches the dialog only once
    // it has been shown; this is set even when there is no thread.
    MailBoxDlg = this;
    if (!MailBoxThread)
        return;
    // The list request's messages are shown only when an identity is stored.
    if (MailBoxThread->HasIdent())
        ShowMailMessages(MailBoxThread->GetJigsawList(true).Messages);
    MailBoxThread->ShowWaitingCount();
    FillMessageList();
}

void TMailBoxDlg::FetchBtnClick()
{
    // No thread counts as an empty mailbox, with the same message.
    if (!MailBoxThread || MailBoxThread->List().isEmpty()) {
        ShowMessage(QStringLiteral("Your jigsaw mailbox is empty, there are no jigsaws to fetch."));
        return;
    }
    FetchWaitingJigsaws(this);
    FillMessageList();
}

void TMailBoxDlg::DelItemClick()
{
    const QList<QTreeWidgetItem*> selected = ui->MsgListView->selectedItems();
    // This needs exactly one selected row; no selection or several selected rows do nothing.
    if (selected.size() != 1 || !MailBoxThread)
        return;
    // The id of the row chosen, kept before the question: the list may change meanwhile.
    const QString id = selected.front()->data(0, MessageIdRole).toString();
    if (MessageDlg(
            QStringLiteral("You have not fetched this jigsaw yet. Are you sure you wish to delete it?"),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    const TMailResult result = MailBoxThread->DelOrAck(id, true);
    MailBoxThread->ShowWaitingCount();
    // The count and the list are refreshed before the request's messages appear, so the list
    // already matches the deletion behind any message box.
    FillMessageList();
    ShowMailMessages(result.Messages);
}

void TMailBoxDlg::EditAccountClick()
{
    ShowEditMailBox(this);
}

void TMailBoxDlg::BuddyBtnClick()
{
    ShowBuddies(this);
}

// Each waiting line is read by key, one column each for "timesent:", "username:", "fullname:",
// "title:" and "subject:", and its "emailid:" value is stored in the row. Panel1 is hidden first
// and shown again only when no row was added; otherwise the first row becomes current.
void FillMessageList()
{
    if (!MailBoxDlg || !MailBoxThread)
        return;
    QTreeWidget* list = MailBoxDlg->MsgListView();
    MailBoxDlg->Panel1()->setVisible(false);
    list->clear();
    for (const QString& line : MailBoxThread->List()) {
        const auto value = [&](const char* key) { return ListValue(line, QString::fromLatin1(key)); };
        auto* row = new QTreeWidgetItem(list, {value("timesent:"), value("username:"), value("fullname:"),
                                               value("title:"), value("subject:")});
        row->setData(0, TMailBoxDlg::MessageIdRole, value("emailid:"));
        // A sender without a user name is not added as a buddy.
        if (!value("username:").isEmpty())
            MailBoxThread->Buddies.AddBuddy(value("username:"), value("fullname:"));
    }
    if (list->topLevelItemCount() == 0)
        MailBoxDlg->Panel1()->setVisible(true);
    else
        list->setCurrentItem(list->topLevelItem(0));
}

void OpenMailBox(QWidget* owner)
{
    if (!MailBoxThread)
        return;
    if (!MailBoxThread->HasIdent()) {
        // Without an identity only the login dialog is shown; its answer is ignored, so the
        // mailbox does not open even after a successful login.
        ShowLogin(owner);
        return;
    }
    // The dialog is destroyed when ExecDialog returns, and its destructor clears MailBoxDlg.
    auto dialog = std::make_unique<TMailBoxDlg>(owner);
    ExecDialog(*dialog);
}
