#include "core/platforms.h"

#include "BuildInfo.h"
#include "core/MainWindowLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {

const char* const BundlePathMissing = "Unable to find application bundle path, please reinstall";
const char* const ResourcePathMissing = "Unable to find application bundle resource path, please reinstall";

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Whether the folder lies inside the build folder: only a run from the build
// tree may fall back to the source tree's resources, never an installed game.
bool insideBuildTree(const QString& folder)
{
    const QString buildTree = QFileInfo(QString::fromUtf8(BuildInfo::BuildTree)).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !buildTree.isEmpty() && (canonical == buildTree || canonical.startsWith(buildTree + u'/'));
}

// A standard location, else the given folder below the home folder.
QString standardFolder(QStandardPaths::StandardLocation location, const QString& homeFallback)
{
    const QString path = QStandardPaths::writableLocation(location);
    return WithTrailingSlash(path.isEmpty() ? QDir::homePath() + u'/' + homeFallback : path);
}

// Photo libraries inside the pictures folder that hold the originals. Photo
// managers on Linux keep their pictures in the pictures folder itself, and
// the sidebar named by the hint exists only on macOS.
#ifdef Q_OS_MACOS
const QStringList photoLibraries{"Photos Library.photoslibrary/originals", "iPhoto Library",
                                 "Photo Booth Library"};
constexpr bool PhotosHintApplies = true;
#else
const QStringList photoLibraries;
constexpr bool PhotosHintApplies = false;
#endif

// Set at start, cleared by the first look for the photo library.
bool photosHintPending = true;

// One value of the GNOME desktop's background settings; empty when the tool
// is missing, fails or does not answer in time. A fixed argument list, no shell.
QString readBackgroundSetting(const QString& key)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"),
                  {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), key});
    const int timeoutMs = static_cast<int>(DesktopSettingTimeout.count());
    if (!process.waitForStarted(timeoutMs))
        return {};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString WithTrailingSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString GetResourcesDir()
{
    const QString chosen = qEnvironmentVariable(ResourcesVariable);
    if (!chosen.isEmpty()) {
        // An explicit choice that does not exist is an error, not a cue to look elsewhere.
        if (!isFolder(chosen))
            throw ExceptPlatform(ResourcePathMissing);
        return WithTrailingSlash(QDir(chosen).absolutePath());
    }
    const QString programFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (programFolder.isEmpty())
        throw ExceptPlatform(BundlePathMissing);
    const QString installed =
        QDir::cleanPath(programFolder + u'/' + QString::fromUtf8(BuildInfo::InstalledResources));
    if (isFolder(installed))
        return WithTrailingSlash(installed);
    const QString sourceTree = QString::fromUtf8(BuildInfo::SourceResources);
    if (insideBuildTree(programFolder) && isFolder(sourceTree))
        return WithTrailingSlash(sourceTree);
    throw ExceptPlatform(ResourcePathMissing);
}

QString GetAppSupportDir()
{
    return standardFolder(QStandardPaths::GenericDataLocation, QStringLiteral(".local/share"));
}

QString GetPicturesDir()
{
    return standardFolder(QStandardPaths::PicturesLocation, QStringLiteral("Pictures"));
}

QString GetPhotosDir()
{
    const QString pictures = GetPicturesDir();
    QString result;
    for (const QString& library : photoLibraries) {
        if (isFolder(pictures + library)) {
            result = WithTrailingSlash(pictures + library);
            break;
        }
    }
    if (result.isEmpty() && photosHintPending && PhotosHintApplies)
        mainWindow().showMessage(
            QStringLiteral("Unable to find your pictures folder. Please click on 'Photos' in the sidebar."));
    photosHintPending = false;
    return result.isEmpty() ? pictures : result;
}

QString DesktopPictureFromSetting(const QString& setting)
{
    QString value = setting.trimmed();
    if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    if (value.startsWith(QStringLiteral("file://")))
        return QUrl(value).toLocalFile();
    if (value.startsWith(u'/'))
        return value;
    return {};
}

QString GetDesktopPicture()
{
    // GNOME keeps a second picture for the dark appearance.
    if (IsDarkMode()) {
        const QString dark =
            DesktopPictureFromSetting(readBackgroundSetting(QStringLiteral("picture-uri-dark")));
        if (!dark.isEmpty())
            return dark;
    }
    return DesktopPictureFromSetting(readBackgroundSetting(QStringLiteral("picture-uri")));
}

// Linux has no such version numbers; the answers keep the behaviour the game
// has on current systems.
bool IsMacOS1014OrLater()
{
    return true;
}

// Not macOS: the system's repaints leave no motion trails to suppress.
bool IsMacOS14OrLater()
{
    return false;
}

bool IsDarkMode()
{
    if (!IsMacOS1014OrLater() || !qGuiApp)
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}
