/*
 * Prepares the game's small dialogs, runs them modally or through an installed test runner, and
 * supplies the program icon at its fixed set of sizes. PrepareGameDialog applies font, button
 * layout, skin and help context in turn. ExecDialog refuses every dialog while the game ends
 * without questions.
 */
#include "app/widgets/GameDialog.h"

#include "app/Application.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/SkinnedWindow.h"
#include "core/Util.h"

#include <QAbstractButton>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

#include <array>
#include <utility>

namespace {

// Empty until SetDialogRunner installs one; an empty runner means the real exec loop.
TDialogRunner& dialogRunner()
{
    static TDialogRunner installed;
    return installed;
}

// The sizes the icon is drawn at.
constexpr std::array<int, 9> ProgramIconSides{16, 22, 24, 32, 48, 64, 128, 256, 512};

} // namespace

void PrepareGameDialog(QDialog* dialog, int helpContext)
{
    ApplyDialogFont(dialog);
    ArrangeDialogButtons(dialog);
    InstallSkinBackground(dialog);
    // A help context of 0 means the dialog has none.
    if (helpContext != 0)
        SetHelpContext(dialog, helpContext);
}

void ConnectHelpButton(QAbstractButton* button, int helpContext)
{
    // The button is the connection's context, so the connection goes when the button is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [helpContext] { ShowHelpTopic(helpContext); });
}

int ExecDialog(QDialog& dialog)
{
    // Nobody is there to answer: the dialog is cancelled unseen.
    if (EndingWithoutQuestions())
        return QDialog::Rejected;
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog.exec();
}

void SetDialogRunner(TDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

void SetPlainText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QPixmap ProgramIconPixmap(int pixels)
{
    // This picks the smallest listed side at or above pixels: 30 gives 32, and anything above 512
    // gives 512.
    for (const int side : ProgramIconSides)
        if (side >= pixels)
            return QPixmap(QStringLiteral(":/icons/ProgramIcon%1.png").arg(side));
    return QPixmap(QStringLiteral(":/icons/ProgramIcon%1.png").arg(ProgramIconSides.back()));
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int side : ProgramIconSides)
        icon.addFile(QStringLiteral(":/icons/ProgramIcon%1.png").arg(side), QSize(side, side));
    return icon;
}
