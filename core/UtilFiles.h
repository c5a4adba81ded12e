#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

class QFile;
class QImage;

// Folder and file routines of the Util module.

// A file could not be read or written (CopyFile); the message names the file.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
// The error of a file a copy could not write, with the writer's reason.
EFileError WriteFileError(const QString& path, const QString& reason);

// The read-only resources folder, with a trailing "/"; found on first use and
// kept for the run. Raises ExceptPlatform when there is none.
QString ProgramFolder();
// The per-user data folder, with a trailing "/"; created on first use and kept
// for the run.
QString UserDataFolder();
// The library root inside the data folder (not created here).
QString JigsawsFolder();
// The application-data folder + the product title + "/", created when missing;
// TESSELLORA_DATA names the whole folder instead. Uncached (UserDataFolder
// caches it).
QString MakeUserDataFolder();

QString PhotosFolder();
QString DesktopPictureFile();
bool DarkModeOn();
bool OnMacOS14OrLater();

// Adds folder + name of every entry below the folder (given with a trailing
// "/") whose name matches the mask, folders included; subfolders are searched
// after the folder's own entries. With stopAfterFirst, the search ends after
// the first folder that holds a match and the result is false; otherwise the
// result is true once everything has been searched.
bool FindFilesRecursive(const QString& folder, const QString& mask, QStringList& list, bool stopAfterFirst);
// Copies the whole file; raises EFileError when it cannot be read or written.
bool CopyFile(const QString& source, const QString& destination);
// The path itself when nothing of that name exists, else the name with " n"
// before its extension for the first free n; empty when none is free.
QString UniqueFileName(const QString& path);
// The same for a folder (given without a trailing "/"): folder + " n".
QString UniqueFolderName(const QString& folder);
// True when the folder exists and holds no entry at all (hidden ones count).
bool IsFolderEmpty(const QString& folder);
// A regular file, or a link to one. Only these are ever opened by a name
// from a folder listing or a settings file: opening a FIFO or a device would
// block or never end.
bool IsRegularFile(const QString& path);
// The system's text for an errno value.
QString SystemErrorText(int error);
// Which file a name stood for when it was opened, and how it stood then: a
// file replaced, rewritten, cut or given back its old time has another.
struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0; // the inode's change time, which no one sets back
    bool operator==(const TFileIdentity&) const = default;
};
// A regular file (or a link to one) opened read-only without waiting: a
// named pipe, a device or a folder is refused before it is opened, and
// checked again once it is. Null when it cannot be, with the reason; the
// identity of the file opened goes to identity when given.
std::unique_ptr<QFile> OpenRegularFile(const QString& path, QString* reason = nullptr,
                                       TFileIdentity* identity = nullptr);
// The identity of the regular file (or link to one) of that name, without
// opening it; none for anything else.
std::optional<TFileIdentity> RegularFileIdentity(const QString& path);
// A name the player may give a file or folder: not empty, not "." or "..",
// without "/" or ":".
bool IsValidName(const QString& name);
// Grabs the screen into UserDataFolder + "Capture.png" and loads it into the
// bitmap; false when no capture could be made.
bool CaptureScreen(QImage& bitmap);
