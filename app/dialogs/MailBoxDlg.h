#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TMailBoxDlg;
}

class QAction;
class QLabel;
class QToolButton;
class QTreeWidget;

// "My jigsaw mailbox": the jigsaws waiting in the player's mailbox with their
// senders; fetches them into "In box" or deletes one unfetched. Each row
// keeps its own message id, as the mailbox thread may replace the list while
// the dialog is open.
class TMailBoxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 3023;
    // The row's message id.
    static constexpr int MessageIdRole = Qt::UserRole;

    explicit TMailBoxDlg(QWidget* parent = nullptr);
    ~TMailBoxDlg() override;

    QTreeWidget* MsgListView() const;
    QLabel* Panel1() const;
    QToolButton* FetchBtn() const;
    QAction* DelItem() const;

    void FormShow();
    void FetchBtnClick();
    void DelItemClick();
    // "My profile".
    void EditAccountClick();
    void BuddyBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TMailBoxDlg> ui;
    QAction* delItem = nullptr;
};

// The open mailbox dialog, if any.
extern TMailBoxDlg* MailBoxDlg;

// Shows a mailbox request's messages, in order.
void ShowMailMessages(const QStringList& messages);
// Fills the open mailbox dialog's list from the waiting list; every sender
// becomes a buddy unless one of that user name exists.
void FillMessageList();
// With an identity the mailbox dialog, else the login dialog, owned by the owner.
void OpenMailBox(QWidget* owner);
