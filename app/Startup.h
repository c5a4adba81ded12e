#pragma once

#include <QString>

#include <functional>
#include <memory>

class TMainForm;

// The start-up object: created first by the program block and freed last by
// the main window's destruction. It holds the product's display title.
class TStartup {
public:
    TStartup();

    // The product's display title (at most TitleMaxChars characters).
    QString Title() const { return title; }
    // The version number: the text after the first "v" of the version text.
    QString VersionTitle() const;

    static constexpr int TitleMaxChars = 64;

private:
    QString title;
};

extern std::unique_ptr<TStartup> Startup;

class TDataFolderLock;
// Held from the start to the end of the run (Startup.cpp).
extern std::unique_ptr<TDataFolderLock> DataFolderLock;
// What a second copy on the same data folder tells the player before it ends.
QString AlreadyRunningMessage();

// Finds the resources folder the game reads from; raises ExceptPlatform with
// the reinstall message when there is none. The start-up asks before any
// window exists, so a missing folder ends the program before it begins.
void LocateResources();

// The program block up to the event loop: the start-up object, the resources
// folder, then the main window, made and shown. A failure shows its message,
// frees whatever was made (no window stays up without a board) and gives
// nullptr; the caller then ends the program.
std::unique_ptr<TMainForm> StartProgram();

// The program from the start to its end: StartProgram, the event loop, and
// the window's close. A signal that ends the game (TSystemEnd) or a quit of
// the event loop before the window closed closes it after the loop, asking
// nothing: the game in play and the settings are saved as closing the window
// saves them. started runs once the window is up, before the event loop.
// The program's exit status: 0, 1 when the start failed, 128 + the signal's
// number for a game a signal ended, TSystemEnd::DisplayLostExitStatus (the
// process ends there) when the display went away.
int RunGame(const std::function<void(TMainForm&)>& started = {});
