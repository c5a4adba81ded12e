// Finding jigsaw files elsewhere on the disk, placing them in the library and
// copying them with their saved games.
#include "library/ImportJigsaws.h"

#include "core/SaveFiles.h"
#include "core/UtilFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The match uses a case-sensitive endsWith, so a name ending in ".JSM" is not found.
const QString jigsawSuffix = QStringLiteral(".jsm");
const QString savedGameSuffix = QStringLiteral(".jss");

// Read in pieces of this size, so a huge file never sits in memory whole.
constexpr qint64 copyChunkBytes = 256 * 1024;

bool isCollectionLetter(QChar c)
{
    return c >= u'a' && c <= u'e';
}

// A digit then a letter a-e, or two digits then a letter a-e.
bool isCollectionNumber(const QString& u)
{
    // For example "5b" and "05b" pass, while "5f", "b5" and "005b" do not; the letter must be
    // lower case, which callers ensure by lowering the name first.
    if (u.size() == 2)
        return u[0].isDigit() && isCollectionLetter(u[1]);
    if (u.size() == 3)
        return u[0].isDigit() && u[1].isDigit() && isCollectionLetter(u[2]);
    return false;
}

// n is the lowered folder name and u is its part after the first underscore, or all of n when it
// has none, so both "cards spring" and "garden_05b" name a collection.
bool namesCollection(const QString& n, const QString& u)
{
    return n.startsWith(QStringLiteral("cards ")) || n.startsWith(QStringLiteral("xmas_")) ||
           n.startsWith(QStringLiteral("thanks_")) || isCollectionNumber(u);
}

// The collection folder for a folder name in lower case.
QString collectionFolder(const QString& n, const QString& u, std::span<const TImportPrefixRow> table)
{
    // Without an underscore the name is cut at its first blank, so "cards spring" gives "cards".
    // With one, the part before it gets u back with one leading 0 and a trailing a-e letter
    // dropped, so "garden_05b" gives "garden" plus "5", that is "garden5".
    QString name;
    QString suffix;
    const qsizetype underscore = n.indexOf(u'_');
    if (underscore < 0) {
        const qsizetype blank = n.indexOf(u' ');
        name = blank < 0 ? n : n.left(blank);
    } else {
        suffix = u;
        if (suffix.startsWith(u'0'))
            suffix.remove(0, 1);
        if (!suffix.isEmpty() && isCollectionLetter(suffix.back()))
            suffix.chop(1);
        name = n.left(underscore);
    }
    // Each row sees the name left by earlier rows; a row matching name, underscore and suffix
    // together replaces the whole and clears the suffix.
    for (const TImportPrefixRow& row : table) {
        const QString prefix = QString::fromUtf8(row.Prefix);
        if (name == prefix) {
            name = QString::fromUtf8(row.Folder);
        } else if (name + u'_' + suffix == prefix) {
            name = QString::fromUtf8(row.Folder);
            suffix.clear();
        }
    }
    return name + suffix;
}

bool isHiddenName(const QString& name)
{
    return name.startsWith(u'.');
}

// folder must end in "/", because names are appended to it directly. Hidden and system files are
// searched too, but only regular files ending in the suffix are kept.
void findJigsaws(const QString& folder, QStringList& found)
{
    const QDir dir(folder);
    if (!dir.isReadable())
        return;
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files)
        if (file.fileName().endsWith(jigsawSuffix) && file.isFile())
            found << folder + file.fileName();
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    // Links to folders are excluded both by the NoSymLinks filter and by the isSymLink test, so a
    // link loop cannot recurse forever.
    for (const QFileInfo& sub : folders)
        if (!isHiddenName(sub.fileName()) && !sub.isSymLink())
            findJigsaws(folder + sub.fileName() + u'/', found);
}

[[noreturn]] void readFailed(const QString& path)
{
    throw EFileError(QStringLiteral("Unable to read file \"%1\"").arg(path));
}

} // namespace

// The file name F keeps only its last folder P, so "Trips/Garden_05b/rose.jsm" gives
// "garden5/Garden_05b_rose.jsm". A file lying directly in the searched folder has an empty P and
// goes to ImportedJigsawsFolder.
QString ImportDestination(const QString& relative, std::span<const TImportPrefixRow> table)
{
    const qsizetype slash = relative.lastIndexOf(u'/');
    const QString F = relative.mid(slash + 1);
    const QString folderPath = slash < 0 ? QString() : relative.left(slash);
    const QString P = folderPath.mid(folderPath.lastIndexOf(u'/') + 1);
    const QString n = P.toLower();
    const qsizetype underscore = n.indexOf(u'_');
    const QString u = underscore < 0 ? n : n.mid(underscore + 1);
    if (namesCollection(n, u))
        return collectionFolder(n, u, table) + u'/' + P + u'_' + F;
    return ImportedJigsawsFolder + u'/' + P + F;
}

QStringList FindImportJigsaws(const QString& root)
{
    QStringList found;
    findJigsaws(root, found);
    return found;
}

void SearchImportJigsaws(const QString& root, TImportPlan& plan, std::span<const TImportPrefixRow> table)
{
    const QStringList found = FindImportJigsaws(root);
    plan.reserve(plan.size() + found.size());
    for (const QString& path : found) {
        // Each found path begins with root, because findJigsaws builds it from root, so this cut
        // leaves the part below it; the check against "/" tests only the destination's shape.
        const QString destination = ImportDestination(path.mid(root.size()), table);
        // A folder named "_0a" would give an empty first component.
        if (!ImportTargetPath(QStringLiteral("/"), destination).isEmpty())
            plan.push_back({path, destination});
    }
}

QString ImportPlanText(const TImportPlan& plan)
{
    QString text;
    qsizetype size = 0;
    // Six is the five characters of " --> " plus a newline, so the text is reserved once.
    for (const TImportCopy& copy : plan)
        size += copy.Source.size() + copy.Destination.size() + 6;
    text.reserve(size);
    for (const TImportCopy& copy : plan) {
        if (!text.isEmpty())
            text += u'\n';
        text += copy.Source;
        text += QStringLiteral(" --> ");
        text += copy.Destination;
    }
    return text;
}

QString ImportTargetPath(const QString& libraryRoot, const QString& relative)
{
    // Components are checked before cleanPath, so "a/../b" is refused rather than folded to "b",
    // and the prefix test below acts as a second guard. With the root "/lib", "x/y.jsm" gives
    // "/lib/x/y.jsm".
    if (relative.isEmpty() || relative.startsWith(u'/'))
        return {};
    for (const QString& part : relative.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return {};
    const QString root = QDir::cleanPath(libraryRoot);
    const QString target = QDir::cleanPath(root + u'/' + relative);
    // The trailing "/" keeps "/library2" from passing as inside "/library"; a root of "/" already
    // ends in one.
    const QString inside = root.endsWith(u'/') ? root : root + u'/';
    return target.startsWith(inside) ? target : QString();
}

void CopyJigsawFile(const QString& source, const QString& destination)
{
    // Only a regular file: a pipe or device would block or never end.
    if (!QFileInfo(source).isFile())
        readFailed(source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Unable to open file \"%1\"").arg(source));
    // The size at open is the length the copy must match exactly.
    const qint64 sourceBytes = in.size();
    TFileReplacement out(destination);
    QString reason;
    if (!out.open(&reason))
        throw WriteFileError(destination, reason);
    QByteArray chunk(copyChunkBytes, Qt::Uninitialized);
    qint64 readBytes = 0;
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0)
            readFailed(source);
        if (got == 0)
            break;
        readBytes += got;
        // A source that grows while it is read is no whole copy: it is
        // refused at once, not copied on for as long as it grows.
        if (readBytes > sourceBytes)
            readFailed(source);
        if (!out.write(chunk.constData(), got))
            throw WriteFileError(destination, DiskFaultText());
    }
    // Nor is one that shrank.
    if (readBytes < sourceBytes)
        readFailed(source);
    if (!out.commit(&reason))
        throw WriteFileError(destination, reason);
}

// A name whose only dot is its first character is kept whole, so "rose.jsm" gives "rose.jss" and
// ".jsm" gives ".jsm.jss".
QString SavedGameBeside(const QString& jigsawPath)
{
    const QFileInfo info(jigsawPath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot <= 0 ? name : name.left(dot);
    return info.path() + u'/' + base + savedGameSuffix;
}

void ImportJigsawFile(const QString& source, const QString& destination)
{
    // The jigsaw is copied first; if that copy throws, the saved games on both sides are left
    // alone.
    CopyJigsawFile(source, destination);
    const QString game = SavedGameBeside(source);
    const QString oldGame = SavedGameBeside(destination);
    if (QFileInfo(game).isFile()) {
        try {
            CopyJigsawFile(game, oldGame);
        } catch (const EFileError&) {
            // The new jigsaw is in place: an old game beside it would open as its game.
            QFile::remove(oldGame);
            throw;
        }
    } else if (QFile old(oldGame); old.exists() && !old.remove()) {
        throw WriteFileError(oldGame, old.errorString());
    }
}
