#include "core/SaveFiles.h"
#include "core/UtilFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// The longest file name the file systems take, in bytes.
constexpr qsizetype maxFileNameBytes = 255;
constexpr int temporaryDrawChars = 6;
// Names drawn before the folder is taken to refuse new files.
constexpr int temporaryNameTries = 32;

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

const QRegularExpression& temporaryNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^.+") +
                                            QRegularExpression::escape(QLatin1String(TemporaryFileMark)) +
                                            QStringLiteral("[A-Za-z0-9]{%1}$").arg(temporaryDrawChars));
    return pattern;
}

// The file's name, cut so that the name with the mark and the drawn
// characters still fits.
QString temporaryStem(const QString& fileName)
{
    const qsizetype room = maxFileNameBytes - qsizetype(sizeof TemporaryFileMark - 1) - temporaryDrawChars;
    const QString stem = CutToUtf8Bytes(fileName, room);
    return stem.isEmpty() ? QStringLiteral("file") : stem;
}

QString drawnCharacters()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString drawn;
    for (int i = 0; i < temporaryDrawChars; ++i)
        drawn += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return drawn;
}

// Links followed from a name before it is taken for a loop, as many as the
// system follows.
constexpr int maxLinkHops = 40;

QString quoted(const QByteArray& path)
{
    return u'"' + QFile::decodeName(path) + u'"';
}

// The folder of a path, ending in "/": the path up to its last "/", or the
// working folder.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype nameStart = path.lastIndexOf('/') + 1;
    return nameStart > 0 ? path.left(nameStart) : QByteArrayLiteral("./");
}

// Whether the folder's name no longer leads to the folder: it was removed,
// or renamed (and perhaps another made under its name). Held, when open,
// is the folder as it was.
bool folderGone(const QByteArray& folder, int held)
{
    struct stat named {};
    struct stat open {};
    if (::stat(folder.constData(), &named) != 0)
        return true;
    return held >= 0 && ::fstat(held, &open) == 0 &&
           (named.st_dev != open.st_dev || named.st_ino != open.st_ino);
}

// Why a system call on the way to a file in the folder failed: a folder
// that went (removed or renamed meanwhile) is told as such, and so is a name
// the system cannot take; everything else is the disk's fault as far as the
// player can tell (full, read-only, off-line or not to be written).
QString systemFailureText(int cause, const QByteArray& folder, int held = -1)
{
    if (cause == ENOENT && folderGone(folder, held))
        return QStringLiteral("The folder %1 is not there (it was removed or renamed); nothing was written.")
            .arg(quoted(folder.size() > 1 ? folder.chopped(1) : folder));
    if (cause == ENAMETOOLONG || cause == ELOOP || cause == ENOTDIR)
        return SystemErrorText(cause);
    return DiskFaultText();
}

// The message refusing an entry that is no regular file.
QString notAFileText(const QByteArray& path, mode_t mode)
{
    const QString kind = S_ISDIR(mode)                    ? QStringLiteral("a folder")
                         : S_ISFIFO(mode)                 ? QStringLiteral("a named pipe")
                         : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("a device")
                         : S_ISLNK(mode)                  ? QStringLiteral("a link")
                         : S_ISSOCK(mode)                 ? QStringLiteral("a socket")
                                                          : QStringLiteral("something else");
    return QStringLiteral("%1 is %2, not a file; it is left as it was.").arg(quoted(path), kind);
}

// Where a link points, a relative target taken from the link's folder.
std::optional<QByteArray> linkTarget(const QByteArray& link)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    if (target.startsWith('/'))
        return target;
    return link.left(link.lastIndexOf('/') + 1) + target;
}

// The file a replacement of the path writes: the path itself, or the end of
// the chain of links it starts. Nothing when that is no regular file (a new
// one may be made where the path itself names nothing); error then says why.
std::optional<QByteArray> fileToReplace(const QByteArray& path, QString* error)
{
    QByteArray at = path;
    for (int hop = 0; hop <= maxLinkHops; ++hop) {
        struct stat entry {};
        if (::lstat(at.constData(), &entry) != 0) {
            const int cause = errno;
            if (cause == ENOENT && hop == 0)
                return at;
            // A link to nothing: the file it named may be on a disk that is
            // gone, and the contents would land on another.
            fail(error, cause == ENOENT ? QStringLiteral("The link %1 leads to %2, where there is no file; "
                                                         "it is left as it was.")
                                              .arg(quoted(path), quoted(at))
                                        : systemFailureText(cause, folderOf(at)));
            return std::nullopt;
        }
        if (S_ISREG(entry.st_mode))
            return at;
        if (!S_ISLNK(entry.st_mode)) {
            fail(error, notAFileText(at, entry.st_mode));
            return std::nullopt;
        }
        const std::optional<QByteArray> next = linkTarget(at);
        if (!next) {
            fail(error, QStringLiteral("The link %1 cannot be read.").arg(quoted(at)));
            return std::nullopt;
        }
        at = *next;
    }
    fail(error, QStringLiteral("The links from %1 never end at a file; they are left as they were.")
                    .arg(quoted(path)));
    return std::nullopt;
}

// The file is still one a replacement may take the place of: a regular
// file, or nothing.
bool stillReplaceable(const QByteArray& target, QString* error)
{
    struct stat entry {};
    if (::lstat(target.constData(), &entry) != 0)
        return errno == ENOENT || fail(error, systemFailureText(errno, folderOf(target)));
    return S_ISREG(entry.st_mode) || fail(error, notAFileText(target, entry.st_mode));
}

// Flushes the file's data to the disk. A file system that cannot sync
// (EINVAL, ENOTSUP) is no failure; an I/O error or a full disk is.
bool syncToDisk(const TCommitCalls& calls, int handle)
{
    if (calls.sync(handle) == 0)
        return true;
    return errno == EINVAL || errno == ENOTSUP;
}

} // namespace

QString CutToUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    // O(length): each character's UTF-8 size from its code (a lone
    // surrogate is written as a 3-byte replacement character).
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode());
        const qsizetype size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

bool IsTemporaryFileName(const QString& fileName)
{
    return temporaryNamePattern().match(fileName).hasMatch();
}

// ---------------------------------------------------------------------------
// One replacement

TCommitCalls SystemCommitCalls()
{
    return {::fdatasync, ::rename};
}

QString DiskFaultText()
{
    return QStringLiteral("The disk may be full, read-only or off-line.");
}

QString FileNotWrittenText(const QString& path, const QString& reason)
{
    return QStringLiteral("File %1 could not be written. %2")
        .arg(path, reason.isEmpty() ? DiskFaultText() : reason);
}

TFileHandle::~TFileHandle()
{
    if (Handle >= 0)
        ::close(Handle);
}

TFileHandle::TFileHandle(TFileHandle&& other) noexcept : Handle(std::exchange(other.Handle, -1)) {}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    if (this != &other) {
        if (Handle >= 0)
            ::close(Handle);
        Handle = std::exchange(other.Handle, -1);
    }
    return *this;
}

TFileReplacement::TFileReplacement(const QString& path, TFileAccess access, TCommitCalls calls)
    : Path(path), Access(access), Calls(std::move(calls))
{
}

TFileReplacement::~TFileReplacement()
{
    discard();
}

// By its name in the folder held open, wherever the folder went.
void TFileReplacement::removeTemporaryFile()
{
    if (Folder.isOpen() && !TemporaryName.isEmpty())
        ::unlinkat(Folder.get(), TemporaryName.constData(), 0);
    TemporaryName.clear();
}

void TFileReplacement::discard()
{
    if (File) {
        File->close();
        File.reset();
        removeTemporaryFile();
    }
    Folder = TFileHandle();
    Failed = true;
}

bool TFileReplacement::open(QString* error)
{
    const std::optional<QByteArray> found = fileToReplace(QFile::encodeName(Path), error);
    if (!found)
        return false;
    Target = *found;
    // Beside the file, on its file system, so that the rename replaces it in
    // one step. The folder is kept as the links gave it: a ".." after a
    // linked folder is the system's to resolve.
    FolderName = folderOf(Target);
    Folder = TFileHandle(::open(FolderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!Folder.isOpen())
        return fail(error, systemFailureText(errno, FolderName));
    if (!makeTemporaryFile(QFile::decodeName(Target.mid(Target.lastIndexOf('/') + 1)), error) ||
        !keepPermissions(error)) {
        discard();
        return false;
    }
    Written = 0;
    Failed = false;
    return true;
}

bool TFileReplacement::makeTemporaryFile(const QString& targetName, QString* error)
{
    const QString stem = temporaryStem(targetName) + QLatin1String(TemporaryFileMark);
    for (int attempt = 0; attempt < temporaryNameTries; ++attempt) {
        const QByteArray name = QFile::encodeName(stem + drawnCharacters());
        const int handle =
            ::openat(Folder.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, systemFailureText(errno, FolderName, Folder.get()));
        }
        TemporaryName = name;
        File = std::make_unique<QFile>();
        if (!File->open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(handle);
            return fail(error, File->errorString());
        }
        return true;
    }
    return fail(error, QStringLiteral("No temporary file could be made."));
}

// The file keeps its permissions, set before a byte is written, but its
// owner can always read and write it: the game reads back what it saved.
// The owner-only ones are the owner's alone.
bool TFileReplacement::keepPermissions(QString* error)
{
    struct stat existing {};
    const bool exists = ::stat(Target.constData(), &existing) == 0;
    if (!exists && Access != TFileAccess::OwnerOnly)
        return true;
    const mode_t ownerReadWrite = S_IRUSR | S_IWUSR;
    const mode_t mode =
        Access == TFileAccess::OwnerOnly ? ownerReadWrite : (existing.st_mode & 07777) | ownerReadWrite;
    return ::fchmod(File->handle(), mode) == 0 ||
           fail(error, QStringLiteral("The file's permissions could not be set."));
}

bool TFileReplacement::write(const char* data, qint64 size)
{
    if (!File || Failed)
        return false;
    const qint64 put = File->write(data, size);
    if (put > 0)
        Written += put;
    if (put != size)
        Failed = true;
    return !Failed;
}

// rename() replaces the old file in one step; QFile::rename would refuse.
// By the path: a folder renamed meanwhile holds no file the player named.
bool TFileReplacement::renameOverTarget(QString* error)
{
    const QByteArray temporaryPath = FolderName + TemporaryName;
    if (Calls.rename(temporaryPath.constData(), Target.constData()) != 0)
        return fail(error, systemFailureText(errno, FolderName, Folder.get()));
    TemporaryName.clear();
    return true;
}

bool TFileReplacement::commit(QString* error)
{
    if (!File || Failed) {
        discard();
        return fail(error, DiskFaultText());
    }
    // What the disk holds, not what the writes said; and on the disk before
    // the rename, so that a crash never leaves the new name with lost bytes.
    const qint64 onDisk = File->size();
    const bool synced = syncToDisk(Calls, File->handle());
    File->close();
    const bool closed = File->error() == QFileDevice::NoError;
    File.reset();
    QString reason = DiskFaultText();
    // Something else may have taken the file's place while it was written.
    const bool renamed = synced && closed && onDisk == Written && stillReplaceable(Target, &reason) &&
                         renameOverTarget(&reason);
    if (!renamed)
        removeTemporaryFile();
    Folder = TFileHandle();
    Failed = true;
    return renamed || fail(error, reason);
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool WriteWholeFile(const QString& path, const QByteArray& contents, TFileAccess access, QString* error)
{
    TFileReplacement file(path, access);
    if (!file.open(error))
        return false;
    if (!file.write(contents.constData(), contents.size()))
        return fail(error, DiskFaultText());
    return file.commit(error);
}

bool WriteWholeFile(const QString& path, const std::function<bool(QIODevice&)>& write, TFileAccess access,
                    QString* error)
{
    QByteArray contents;
    QBuffer buffer(&contents);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        return fail(error, QStringLiteral("The contents could not be made."));
    buffer.close();
    return WriteWholeFile(path, contents, access, error);
}

bool WriteTextLines(const QString& path, const QStringList& lines)
{
    QByteArray contents;
    for (const QString& line : lines) {
        contents += line.toUtf8();
        contents += '\n';
    }
    return WriteWholeFile(path, contents);
}

bool SaveImageFile(const QImage& image, const QString& path, const char* format)
{
    if (image.isNull())
        return false;
    return WriteWholeFile(path,
                          [&](QIODevice& device) { return QImageWriter(&device, format).write(image); });
}
