// The main window's ways into the news dialog.
#include "app/dialogs/UpdateDlg.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"

#include <QAbstractButton>

namespace MenuCommands {

// Menu command of ChkUpdate; the item is ignored and the update dialog opens over the form.
void ChkUpdateClick(TMainForm& form, QAction& item)
{
    Q_UNUSED(item);
    ShowUpdateDlg(&form);
}

void ConnectNewsButton(TMainForm& form)
{
    auto* button = qobject_cast<QAbstractButton*>(form.Control(QStringLiteral("MsgBtn")));
    // A missing MsgBtn, or a control that is not a button, leaves nothing to connect.
    if (!button)
        return;
    TMainForm* owner = &form;
    QObject::connect(button, &QAbstractButton::clicked, owner, [owner] { ShowUpdateDlg(owner); });
}

} // namespace MenuCommands
