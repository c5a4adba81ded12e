#pragma once

#include "online/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

class TMailBox;

// Fetching the waiting jigsaws of the player's mailbox into the library
// folder "In box". Every file name and every byte comes from the server, so a
// file is checked in memory by the game's own jigsaw reader before anything
// is written, written once and atomically, and acknowledged only after that;
// a jigsaw that fails any step stays waiting on the server. One that cannot
// be saved is named in a message and the fetch goes on with the rest.

// Texts of the fetch.
namespace FetchText {
// Folder %1 could not be created...
QString FolderFailed(const QString& folder);
// I'm sorry, unable to fetch jigsaw %1. Reason: %2
QString Refused(const QString& fileName, const QString& reason);
// Jigsaw %1 is not a format we support...
QString BadFile(const QString& title);
// File %1 could not be written, and the writer's reason (the disk's when none).
QString WriteFailed(const QString& path, const QString& reason = {});
// Couldn't find folder %1. Folders need to be in the path %2...
QString NotInLibrary(const QString& path, const QString& root);
} // namespace FetchText

// The library folder the jigsaws are fetched into, with a trailing "/".
QString InboxFolder();
// The server's file name made safe to save: its last component only, without
// control characters or ":", without leading dots, ending in ".jsm", its
// part before ".jsm" cut to leave room for a number and a temporary mark
// within a file system's name limit; "jigsaw.jsm" when nothing is left.
QString SafeInboxFileName(const QString& serverName);
// A free path directly inside the inbox folder for the server's file name,
// or an empty text when there is none.
QString InboxTargetPath(const QString& inboxFolder, const QString& serverName);
// True when the bytes are a jigsaw the game can open; title gets its title
// when the header could be read.
bool IsFetchedJigsawSound(const QByteArray& bytes, QString& title);
// Sets the Mystery Mode mark in the header of a checked jigsaw file.
void SetFetchedMysteryMark(QByteArray& bytes);

// One fetch of every waiting jigsaw, on the main thread.
class TJigsawFetch {
public:
    struct THooks {
        // Bytes moved so far and expected, and the file in progress; called
        // while a request runs. Return false to stop.
        std::function<bool(int64_t doneBytes, int64_t totalBytes, const QString& currentFile)> Progress;
        // The inbox folder has just been created.
        std::function<void()> InboxCreated;
        // A jigsaw was saved and acknowledged; the result is a message to show, or empty.
        std::function<QString(const QString& path)> FileSaved;
    };
    struct TOutcome {
        QStringList Messages; // to show, in order, once the fetch is over
        QStringList Saved;    // the paths written
        bool Stopped = false;
    };

    TJigsawFetch(TMailBox& mailBox, THooks hooks);

    // Fetches the jigsaws of a copy of the waiting list.
    TOutcome FetchJigsaws();
    // Makes the request in progress fail at once, the download or the
    // acknowledgement with its list refresh; from any thread.
    void Stop();

    int64_t TotalBytes = 0;
    int64_t DoneBytes = 0;

private:
    // Tells the progress hook how far the fetch is; false when the hook or
    // Stop ends the request in progress.
    bool ReportProgress(const QString& fileName);
    // Saves and acknowledges one downloaded jigsaw; one that cannot be saved
    // gets its message and stays waiting. False when Stop ended the fetch.
    bool SaveJigsaw(const QString& line, QByteArray bytes, TOutcome& outcome);

    TMailBox& MailBox;
    THooks Hooks;
    THttpClient HttpClient;  // the downloads
    THttpClient ReplyClient; // the acknowledgements and list refreshes
    std::atomic<bool> Stopped{false};
};
