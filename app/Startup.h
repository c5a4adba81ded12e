#pragma once

#include <QString>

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
