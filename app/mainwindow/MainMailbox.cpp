// The main window's ways into the jigsaw mailbox.
#include "app/dialogs/MailBoxDlg.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"

#include <QAbstractButton>

namespace MenuCommands {

void ChkMailboxClick(TMainForm& form, QAction& item)
{
    Q_UNUSED(item);
    OpenMailBox(&form);
}

void ConnectMailboxButton(TMainForm& form)
{
    auto* button = qobject_cast<QAbstractButton*>(form.Control(QStringLiteral("JigMsgBtn")));
    if (!button)
        return;
    TMainForm* owner = &form;
    QObject::connect(button, &QAbstractButton::clicked, owner, [owner] { OpenMailBox(owner); });
}

} // namespace MenuCommands
