#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QIODevice;
class QImage;

// Files the game writes are replaced as a whole: the new contents go to a
// temporary file beside the old one, which is renamed over it only when
// every byte was written. The temporary file is written unbuffered with every
// write count checked, so a full disk is seen at the write and never lost in
// a final flush that would commit a cut file. A failed write leaves the old
// file as it was.

enum class TFileAccess {
    Default,
    // Readable and writable by the owner only, set before a byte is written.
    OwnerOnly
};

// Every temporary file of a replacement is named: the file's name (cut when
// it would make the name too long), this mark and six letters or digits. No
// player names a file so, so the clean-up at start takes only the game's own.
inline constexpr char TemporaryFileMark[] = ".~tessellora~";
// The name is that of such a temporary file.
bool IsTemporaryFileName(const QString& fileName);

// The text cut to at most maxBytes bytes of UTF-8, never inside a
// character: a file name within a file system's limit.
QString CutToUtf8Bytes(const QString& text, qsizetype maxBytes);

// The system calls that make a replacement last: the temporary file's data
// synced to the disk, then the file renamed over the old one. A test may
// pass its own that call these, to see what is done in which order.
struct TCommitCalls {
    std::function<int(int handle)> sync;
    std::function<int(const char* from, const char* to)> rename;
};
// fdatasync and rename.
TCommitCalls SystemCommitCalls();

// Why a file could not be written when the system's failure is all there is
// to tell: a full, read-only or lost disk.
QString DiskFaultText();
// The player's message for a file that could not be written: its name and
// the writer's reason, the disk's when none is given.
QString FileNotWrittenText(const QString& path, const QString& reason = {});

// An open file descriptor, closed when it goes.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int handle) : Handle(handle) {}
    ~TFileHandle();
    TFileHandle(TFileHandle&& other) noexcept;
    TFileHandle& operator=(TFileHandle&& other) noexcept;

    int get() const { return Handle; }
    bool isOpen() const { return Handle >= 0; }

private:
    int Handle = -1;
};

// One file replaced as a whole, its contents written in pieces: write() puts
// each piece unbuffered into the marked temporary file beside it, and
// commit() renames that over the file only when the disk holds exactly the
// bytes written. A replacement ended without commit() removes its
// temporary file and leaves the file as it was.
//
// Links are followed to the end of their chain and stay links: the file at
// the end gets the new contents, its temporary file made beside it. Only a
// regular file is replaced, or made where nothing is; a folder, a named
// pipe, a device, a link to nothing or a loop of links is refused by open()
// and left as it was. Every refusal says why; a failure of the disk itself
// (full, read-only, an I/O error) says DiskFaultText().
//
// The temporary file is named relative to its folder, held open from
// open() on: a replacement that fails removes it even when the folder was
// renamed meanwhile.
class TFileReplacement {
public:
    explicit TFileReplacement(const QString& path, TFileAccess access = TFileAccess::Default,
                              TCommitCalls calls = SystemCommitCalls());
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Finds the file to replace and makes its temporary file; on failure
    // error (when given) says why.
    bool open(QString* error = nullptr);
    // All the bytes or false.
    bool write(const char* data, qint64 size);
    // Renames the temporary file over the file when every write succeeded
    // and the disk holds every byte written; otherwise removes it.
    bool commit(QString* error = nullptr);

private:
    bool makeTemporaryFile(const QString& targetName, QString* error);
    bool keepPermissions(QString* error);
    bool renameOverTarget(QString* error);
    void removeTemporaryFile();
    void discard();

    QString Path;
    // The file at the end of Path's links, found by open().
    QByteArray Target;
    // The target's folder as named (ending in "/"), and held open.
    QByteArray FolderName;
    TFileHandle Folder;
    TFileAccess Access;
    TCommitCalls Calls;
    // The temporary file's name in the folder.
    QByteArray TemporaryName;
    std::unique_ptr<QFile> File;
    qint64 Written = 0;
    bool Failed = false;
};

// Replaces the file with the bytes; on failure error (when given) says why.
bool WriteWholeFile(const QString& path, const QByteArray& contents,
                    TFileAccess access = TFileAccess::Default, QString* error = nullptr);
// The same with the contents that write puts into a memory device; false
// when write returns false.
bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write,
                    TFileAccess access = TFileAccess::Default, QString* error = nullptr);

// A write past the process's file-size limit then fails and is reported as
// any full disk is, instead of the signal ending the game. Once, at start.
void IgnoreFileSizeSignal();

// Writes the lines, each ended by a line feed, as UTF-8.
bool WriteTextLines(const QString& path, const QStringList& lines);
// Writes the picture in the format ("PNG", "JPEG", ...).
bool SaveImageFile(const QImage& image, const QString& path, const char* format);
