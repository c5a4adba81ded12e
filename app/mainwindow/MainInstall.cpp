// Installing the supplied jigsaws: at the first start and from "Reinstall jigsaws...".
#include "app/dialogs/InstallForm.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "engine/Jigsaw.h"

namespace {

// The board ignores the mouse while the installer runs, whichever way it ends.
class TInputBlock {
public:
    explicit TInputBlock(bool& blocked) : Blocked(blocked) { Blocked = true; }
    ~TInputBlock() { Blocked = false; }
    TInputBlock(const TInputBlock&) = delete;
    TInputBlock& operator=(const TInputBlock&) = delete;

private:
    bool& Blocked;
};

} // namespace

void TMainForm::RunInstaller()
{
    TInputBlock block(InputBlocked);
    TInstallForm form(this);
    form.OnInstalled = [this, &form](const TInstallResult& result) {
        // A failed installation is tried again at the next start, and so is
        // one that the game's end stopped rather than the player.
        if (result.Failed || (result.Cancelled && !form.Cancelled))
            return;
        InstallPending = false;
        // Stored now: a game ended before it closes does not install them again.
        OptionsStore.SetBool(TSetting::NewInstall, false);
        if (ConfigIni && !OptionsStore.WriteNow(*ConfigIni, TSetting::NewInstall))
            qWarning("%s", qUtf8Printable(ConfigIni->LastError()));
    };
    ExecDialog(form);
}

void TMainForm::ReinstallClick()
{
    // The installation rebuilds the library, which only the opening screen shows.
    if (!JigsawObj || !JigsawObj->IsChoosing()) {
        ShowMessage(
            QStringLiteral("You need to be in the opening screen to perform this function. Please return "
                           "to that screen and try again."));
        return;
    }
    if (MessageDlg(QStringLiteral("Press 'Yes' to reinstall the jigsaws supplied with this game."),
                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    InstallPending = true;
    RunInstaller();
}
