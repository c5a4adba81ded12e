#include "app/Startup.h"

#include "BuildInfo.h"
#include "app/Application.h"
#include "app/StartupProbe.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/MsgBox.h"
#include "core/DataFolderLock.h"
#include "core/SaveFiles.h"
#include "core/Sounds.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "core/platforms.h"
#include "engine/Jigsaw.h"

#include <exception>
#include <utility>

std::unique_ptr<TStartup> Startup;
std::unique_ptr<TDataFolderLock> DataFolderLock;

TStartup::TStartup() : title(QString::fromUtf8(BuildInfo::Title).left(TitleMaxChars)) {}

QString AlreadyRunningMessage()
{
    return QStringLiteral("%1 is already running with this library. Only one copy of the game can use it "
                          "at a time.")
        .arg(QString::fromUtf8(BuildInfo::Title));
}

QString TStartup::VersionTitle() const
{
    return VersionNumber(QString::fromUtf8(BuildInfo::VersionText));
}

void LocateResources()
{
    // Asked again even when a folder was found before: it may have gone since.
    GetResourcesDir();
    ProgramFolder();
}

namespace {

// What a failed start leaves: nothing.
std::unique_ptr<TMainForm> abandonStart(std::unique_ptr<TMainForm> mainForm)
{
    if (mainForm) {
        mainForm->hide();
        mainForm.reset();
    }
    Startup.reset();
    return nullptr;
}

// The data folder for this copy alone; false, with the player told, when
// another copy holds it.
bool takeDataFolder()
{
    if (!DataFolderLock)
        DataFolderLock = std::make_unique<TDataFolderLock>(UserDataFolder());
    if (!DataFolderLock->Take()) {
        DataFolderLock.reset();
        ShowMessage(AlreadyRunningMessage());
        return false;
    }
    // No other copy writes here now: what an ended write left is stale.
    RemoveStaleTemporaryFiles(UserDataFolder());
    return true;
}

} // namespace

std::unique_ptr<TMainForm> StartProgram()
{
    std::unique_ptr<TMainForm> mainForm;
    AnswerMessagesForStartupProbe();
    try {
        IgnoreFileSizeSignal();
        Startup = std::make_unique<TStartup>();
        LocateResources();
        if (!takeDataFolder())
            return abandonStart(std::move(mainForm));
        mainForm = std::make_unique<TMainForm>();
        CreateStartupForms(mainForm.get());
        InstallStartupProbe(mainForm.get());
        mainForm->show();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
        return abandonStart(std::move(mainForm));
    }
    // The first showing makes the board; an error there has been reported by
    // the exception dialog already, and a window without a board is no game.
    if (!mainForm->BoardReady)
        return abandonStart(std::move(mainForm));
    return mainForm;
}

int RunGame(const std::function<void(TMainForm&)>& started)
{
    std::unique_ptr<TMainForm> mainForm = StartProgram();
    if (!mainForm)
        return 1;
    int result = 0;
    {
        TSystemEnd systemEnd(UserDataFolder() + QString::fromLatin1(TDataFolderLock::LockFileName));
        systemEnd.SaveNow = [&mainForm] { mainForm->SaveForSessionEnd(); };
        // An auto-solve (the demonstration's too) stops after its step.
        systemEnd.StopWork = [] {
            if (JigsawObj)
                JigsawObj->StopAutoSolve();
        };
        systemEnd.SaveWithoutDisplay = [&mainForm] { mainForm->SaveWithoutDisplay(); };
        // The sound device is closed while its library is whole, and the
        // next start finds the data folder free.
        systemEnd.ReleaseBeforeExit = [] {
            GameSounds.reset();
            DataFolderLock.reset();
        };
        try {
            if (started)
                started(*mainForm);
            result = TApplication::exec();
        } catch (const std::exception& e) {
            ShowException(QString::fromUtf8(e.what()));
            result = 1;
        }
        // The loop ended before the window closed: nobody may be there to answer.
        if (mainForm->BoardReady) {
            EndWithoutQuestions();
            mainForm->close();
        }
        // The application frees its forms when the event loop has ended.
        mainForm.reset();
        Startup.reset();
        if (const int signal = TSystemEnd::Signal())
            result = TSystemEnd::SignalExitStatus(signal);
    }
    // Another copy may take the data folder as soon as this one has closed.
    DataFolderLock.reset();
    return result;
}
