#pragma once

// Installing the jigsaws supplied with the game: the reader of their list
// ("jiglist.txt") and the making of one jigsaw file per entry in the library.
// Nothing here shows a window: the installer's window passes in what it
// shows and asks through TInstallHooks.

#include "engine/JigHeader.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Texts of the installer, word for word.
inline const char* const folderNotCreatedText =
    "Folder %1 could not be created. The disk may be full, read-only or unmounted.";
inline const char* const fileNotFoundText = "File %1 could not be found.";
inline const char* const fileNotInstalledText =
    "File %1 could not be installed. (%2) The jigsaw installation has failed.";
inline const char* const descriptionTooLongText =
    "Jigsaw %1 has a description that is too long. It has been truncated to %2 characters.";
inline const char* const someNotInstalledText =
    "Some jigsaws were not installed. Use the Tools menu if you wish to reinstall the jigsaws later.";
inline const char* const installCompleteText =
    "Jigsaw installation complete. Double-click a jigsaw to start playing!";

inline const QString jigListName = QStringLiteral("jiglist.txt");
// Characters of a title and of a description (its "#" counted) that are read.
inline constexpr int32_t jigListTitleChars = 64;
inline constexpr int32_t jigListDescriptionChars = 1024;
// The least time each jigsaw is shown unless "Don't pause" is ticked.
inline constexpr int32_t installPauseMs = 500;
// The creator of every supplied jigsaw.
inline const QString suppliedCreator = QStringLiteral("Velmont");

// S with every "\" turned into "/".
QString SlashPath(const QString& s);

// A regular file's bytes, refused past limit; reason tells why nothing came.
QByteArray ReadWholeFile(const QString& path, qint64 limit, QString& reason);

// Reads "jiglist.txt" as the runtime's text files are read: lines end with
// LF or CR LF, numbers skip blanks and line ends and may be "$" hexadecimal.
class TJigListReader {
public:
    explicit TJigListReader(QByteArray text) : Text(std::move(text)) {}
    bool AtEnd() const { return Pos >= Text.size(); }
    // The rest of the line, its line end skipped.
    QByteArray ReadLine();
    // A decimal or "$" hexadecimal integer; nullopt when none stands there.
    std::optional<int64_t> ReadNumber();
    // One character (none at the end).
    void SkipChar();
    // Characters up to and including the next "#" (or the end), then the
    // rest of that line.
    void SkipEntryEnd();
    // The description: up to and including the first "#", at most limit
    // characters; its last character is dropped (it becomes the stored
    // terminator). truncated tells when the limit came first.
    QByteArray ReadDescription(int32_t limit, bool& truncated);

private:
    void skipLineEnd();
    QByteArray Text;
    qsizetype Pos = 0;
};

// One entry of the list as pass 2 reads it.
struct TJigListEntry {
    QString Name; // relative to the list's folder, "/" separated
    int32_t Pieces = 0;
    int32_t Oddness = 0;
    uint32_t Seed = 0;
    int32_t Style = 0;
    QString Title;
    QByteArray Description; // UTF-8, without its terminator
    bool DescriptionTruncated = false;
};

// The file of an entry: the header and play record given, the supplied JPEG
// copied unchanged after the thumbnail made from picture. Written to a
// temporary file renamed into place; raises EFileError with the reason.
void WriteJigsawFile(const QString& path, TJigHeader header, TJigPlayRecord play, const QImage& picture,
                     const QByteArray& jpeg);

// A clean header and play record for an entry of a picture of the size and
// average colour given (the generator seeded with the entry's seed).
void SuppliedJigsawRecords(const TJigListEntry& entry, QSize pictureSize, uint32_t invertedAverage,
                           TJigHeader& header, TJigPlayRecord& play);

// What the installer's window does for the installation.
struct TInstallHooks {
    // An error box, and a message box with OK.
    std::function<void(const QString&)> Error;
    // Pass 2 is about to write the n-th of count jigsaws.
    std::function<void(const QImage& picture, const QString& title, int32_t n, int32_t count)> Showing;
    // Lets the window handle pending events.
    std::function<void()> ProcessMessages;
    // Waits for the rest of the pause begun at startMs (the monotonic clock)
    // unless "Don't pause" is ticked.
    std::function<void(int64_t startMs)> Pause;
    // Whether Cancel was answered Yes.
    std::function<bool()> Cancelled;
    // A target folder was made: the library is rebuilt at once.
    std::function<void()> FolderMade;
};

struct TInstallResult {
    bool Failed = false;
    bool Cancelled = false;
    int32_t Count = 0;     // entries found by pass 1
    int32_t Installed = 0; // files written
    QString SubFolder;     // the last setting's, with its "/"; empty for the root
    QString LastTarget;    // the last file written
};

// Both passes over the list at listPath into the library root (with a
// trailing "/"), created when missing. Errors are told through hooks.Error.
TInstallResult InstallJigsaws(const QString& listPath, const QString& libraryRoot,
                              const TInstallHooks& hooks);

// The message that closes an installation; empty when there is none.
QString InstallClosingMessage(const TInstallResult& result);
