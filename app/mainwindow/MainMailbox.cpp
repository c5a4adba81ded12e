// The main window's ways into the jigsaw mailbox.
#include "app/dialogs/MailBoxDlg.h"
#include "app/dialogs/SendJigsawDlg.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"

#include <QAbstractButton>
#include <QAction>

namespace MenuCommands {

// Menu command of the ChkMailbox item; it ignores the item and opens the mailbox with the form as
// owner.
void ChkMailboxClick(TMainForm& form, QAction& item)
{
    Q_UNUSED(item);
    OpenMailBox(&form);
}

void ConnectMailboxButton(TMainForm& form)
{
    TMainForm* owner = &form;
    // The send item is optional, and the form is the connection's context, so the link ends with
    // the form.
    if (auto* send = form.findChild<QAction*>(QStringLiteral("NodeSendItem")))
        QObject::connect(send, &QAction::triggered, owner, [owner] { SendCurrentJigsaw(owner); });
    auto* button = qobject_cast<QAbstractButton*>(form.Control(QStringLiteral("JigMsgBtn")));
    // No JigMsgBtn, or one that is not a button, gets no handler.
    if (!button)
        return;
    QObject::connect(button, &QAbstractButton::clicked, owner, [owner] { OpenMailBox(owner); });
}

} // namespace MenuCommands
