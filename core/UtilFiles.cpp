#include "core/UtilFiles.h"

#include "BuildInfo.h"
#include "core/PictureDecoder.h"
#include "core/SaveFiles.h"
#include "core/platforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Numbered names tried by UniqueFileName and UniqueFolderName.
constexpr int32_t LastUniqueNumber = 9999999;

// Any entry of that name (file, folder or link) makes the name taken.
bool nameTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// base + " n" + suffix for the first free n; empty when none is free.
QString firstFreeNumberedName(const QString& base, const QString& suffix)
{
    for (int32_t n = 1; n <= LastUniqueNumber; ++n) {
        const QString candidate = base + u' ' + QString::number(n) + suffix;
        if (!nameTaken(candidate))
            return candidate;
    }
    return {};
}

// The recursive part of FindFilesRecursive. Names match the mask without
// regard to case, as the game's masks expect.
// Linked folders are not followed, so a link cannot make the search loop.
class RecursiveFinder {
public:
    RecursiveFinder(const QString& mask, QStringList& list, bool stopAfterFirst)
        : mask(mask), list(list), stopAfterFirst(stopAfterFirst)
    {
    }

    bool search(const QString& folder)
    {
        // An empty folder name means the current directory, giving relative paths.
        const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
        const QDir::Filters hiddenToo = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList matches = dir.entryList({mask}, QDir::AllEntries | hiddenToo, QDir::Name);
        for (const QString& name : matches) {
            list.append(folder + name);
            stop = stopAfterFirst;
        }
        if (stop || QCoreApplication::closingDown())
            return false;
        const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoSymLinks | hiddenToo, QDir::Name);
        for (const QString& name : subfolders) {
            if (name.startsWith(u'.'))
                continue;
            if (!search(folder + name + u'/'))
                return false;
        }
        return true;
    }

private:
    const QString mask;
    QStringList& list;
    const bool stopAfterFirst;
    bool stop = false; // shared by every level of the search
};

} // namespace

QString ProgramFolder()
{
    static const QString folder = GetResourcesDir();
    return folder;
}

QString MakeUserDataFolder()
{
    const QString chosen = qEnvironmentVariable(DataVariable);
    const QString folder = chosen.isEmpty() ? GetAppSupportDir() + QString::fromUtf8(BuildInfo::Title) + u'/'
                                            : WithTrailingSlash(chosen);
    // A failure shows later, when the first file in it cannot be written.
    QDir().mkpath(folder);
    return folder;
}

QString UserDataFolder()
{
    static const QString folder = MakeUserDataFolder();
    return folder;
}

QString JigsawsFolder()
{
    return UserDataFolder() + QStringLiteral("Jigsaws/");
}

QString PhotosFolder()
{
    return GetPhotosDir();
}

QString DesktopPictureFile()
{
    return GetDesktopPicture();
}

bool DarkModeOn()
{
    return IsDarkMode();
}

bool OnMacOS14OrLater()
{
    return IsMacOS14OrLater();
}

bool FindFilesRecursive(const QString& folder, const QString& mask, QStringList& list, bool stopAfterFirst)
{
    RecursiveFinder finder(mask, list, stopAfterFirst);
    return finder.search(folder);
}

bool CopyFile(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Unable to open file \"%1\"").arg(source));
    const QByteArray contents = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Unable to read file \"%1\"").arg(source));
    // Written aside and renamed, so a failed copy leaves no half file behind.
    if (QString reason; !WriteWholeFile(destination, contents, TFileAccess::Default, &reason))
        throw WriteFileError(destination, reason);
    return true;
}

EFileError WriteFileError(const QString& path, const QString& reason)
{
    return EFileError(QStringLiteral("Unable to write file \"%1\". %2").arg(path, reason));
}

QString UniqueFileName(const QString& path)
{
    if (!nameTaken(path))
        return path;
    // The extension starts at the last "." of the file name, not of a folder.
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype extensionStart = dot >= nameStart ? dot : path.size();
    return firstFreeNumberedName(path.left(extensionStart), path.mid(extensionStart));
}

QString UniqueFolderName(const QString& folder)
{
    if (!nameTaken(folder))
        return folder;
    return firstFreeNumberedName(folder, QString());
}

bool IsFolderEmpty(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    return dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool IsRegularFile(const QString& path)
{
    return QFileInfo(path).isFile(); // follows links; false for FIFOs, sockets and devices
}

namespace {

int64_t nanoseconds(const timespec& time)
{
    constexpr int64_t nsPerSecond = 1000000000;
    return int64_t(time.tv_sec) * nsPerSecond + time.tv_nsec;
}

TFileIdentity identityOf(const struct stat& info)
{
    return {uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

std::unique_ptr<QFile> refused(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return nullptr;
}

} // namespace

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::unique_ptr<QFile> OpenRegularFile(const QString& path, QString* reason, TFileIdentity* identity)
{
    const QByteArray name = QFile::encodeName(path);
    const QString notAFile = QStringLiteral("It is not a file.");
    // A device is never opened: opening one may do more than reading does.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return refused(reason, SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return refused(reason, notAFile);
    // What the name stands for may change in between: the open never waits,
    // and the entry opened is checked again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refused(reason, SystemErrorText(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refused(reason, notAFile);
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(reason, file->errorString());
    }
    if (identity)
        *identity = identityOf(info);
    return file;
}

std::optional<TFileIdentity> RegularFileIdentity(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

bool IsValidName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u':');
}

bool CaptureScreen(QImage& bitmap)
{
    const QString path = UserDataFolder() + QStringLiteral("Capture.png");
    // An earlier capture must not pass for this one when the grab fails.
    QFile::remove(path);
    QScreen* const screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return false;
    const QPixmap grab = screen->grabWindow(0);
    if (grab.isNull() || !SaveImageFile(grab.toImage(), path, "PNG"))
        return false;
    TDecodedPicture loaded = DecodePictureFile(path);
    if (!loaded.ok())
        return false;
    bitmap = std::move(loaded.Picture);
    return true;
}
