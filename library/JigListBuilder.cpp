#include "library/JigListBuilder.h"

#include "core/SaveFiles.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "library/ImportJigsaws.h"
#include "library/InstallJigsaws.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int32_t basePieces = 100;
constexpr int32_t piecesSpread = 450;
constexpr int32_t specialStyles = 5; // styles 2 to 6
constexpr int32_t blockEntries = 6;
// A list or database beyond this is not one of ours.
constexpr qint64 maxListBytes = 16 * 1024 * 1024;
// Line breaks between a Creative Commons picture's description and its credit.
constexpr int creditLineBreaks = 12;
// Fields of a database line.
constexpr qsizetype dbPicture = 0, dbTitle = 1, dbNewName = 2, dbArtist = 3, dbLicence = 6;

} // namespace

TJigListNumbers RandomJigListEntry(TJigListDraw& draw)
{
    TJigListNumbers numbers;
    numbers.Pieces = basePieces + LcgRandom(piecesSpread);
    numbers.Oddness = OddnessTable[size_t(LcgRandom(int32_t(OddnessTable.size())))];
    if (draw.JigListStyleBag.isEmpty()) {
        for (int32_t style = 2; style < 2 + specialStyles; ++style)
            draw.JigListStyleBag += QChar(char16_t(style));
        for (int32_t i = 0; i < specialStyles; ++i) {
            const int32_t j = LcgRandom(specialStyles);
            const QChar swap = draw.JigListStyleBag[i];
            draw.JigListStyleBag[i] = draw.JigListStyleBag[j];
            draw.JigListStyleBag[j] = swap;
        }
    }
    if (draw.Counter % blockEntries == 0)
        draw.SpecialPosition = draw.Counter + 1 + LcgRandom(specialStyles);
    numbers.Style = 1;
    if (draw.Counter == draw.SpecialPosition) {
        numbers.Style = draw.JigListStyleBag[0].unicode();
        draw.JigListStyleBag.remove(0, 1);
    }
    return numbers;
}

QStringList FindJigListPictures(const QString& folder)
{
    QStringList found;
    FindFilesRecursive(folder, QStringLiteral("*.jpg"), found, false);
    QStringList relative;
    for (const QString& path : found)
        if (QFileInfo(path).isFile())
            relative << (path.startsWith(folder) ? path.mid(folder.size()) : path);
    relative.sort();
    return relative;
}

QByteArray NewJigListText(const QStringList& pictures, TJigListDraw& draw)
{
    draw = TJigListDraw{};
    QByteArray text;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QString name = pictures[i].section(u'.', 0, 0);
        const QString title = QFileInfo(name).fileName().replace(u'_', u' ');
        const TJigListNumbers n = RandomJigListEntry(draw);
        text += name.toUtf8() + "\r\n";
        text += QString::asprintf("%d %d $%.8x %d ", n.Pieces, n.Oddness, unsigned(i), n.Style).toUtf8() +
                title.toUtf8() + "\r\n";
        text += title.toUtf8() + "\r\n#\r\n";
        ++draw.Counter;
    }
    return text;
}

namespace {

// The lines of a list, each without its line end.
QList<QByteArray> listLines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// The name line of every entry that has a parameter line after it. An entry
// starts at the first line and after every line that is exactly "#".
std::vector<qsizetype> entryNameLines(const QList<QByteArray>& lines)
{
    std::vector<qsizetype> entries;
    bool entryStarts = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (entryStarts) {
            entryStarts = false;
            if (i + 1 < lines.size()) {
                entries.push_back(i);
                ++i; // the parameter line
            }
            continue;
        }
        entryStarts = lines[i] == "#";
    }
    return entries;
}

// "pieces oddness seed style title" with the style drawn again. A line without
// four fields stays as it is, but its entry still takes its draw, so the
// entries after it get the styles they would get without the fault.
QByteArray refreshedParameters(const QByteArray& line, TJigListDraw& draw)
{
    const TJigListNumbers n = RandomJigListEntry(draw);
    ++draw.Counter;
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 4)
        return line;
    const QByteArray title = fields.mid(4).join(' ');
    return fields[0] + ' ' + fields[1] + ' ' + fields[2] + ' ' + QByteArray::number(n.Style) + ' ' + title;
}

} // namespace

QByteArray RefreshJigListText(const QByteArray& text, TJigListDraw& draw)
{
    draw = TJigListDraw{};
    QList<QByteArray> lines = listLines(text);
    for (const qsizetype entry : entryNameLines(lines))
        lines[entry + 1] = refreshedParameters(lines[entry + 1], draw);
    return lines.join("\r\n");
}

// ---------------------------------------------------------------------------
// The list on disk

namespace {

QString cantOpen(const QString& path)
{
    return QString::fromLatin1(cantOpenFileText).arg(path);
}

QString folderOf(const QString& listPath)
{
    return QFileInfo(listPath).absolutePath() + u'/';
}

// The lines of the list at path, or the message when it cannot be read.
std::optional<QList<QByteArray>> readLines(const QString& path, QString& message)
{
    QString reason;
    const QByteArray text = ReadWholeFile(path, maxListBytes, reason);
    if (!reason.isEmpty()) {
        message = cantOpen(path);
        return std::nullopt;
    }
    return listLines(text);
}

// Written whole beside the list and renamed into place: a full disk never
// leaves half a list, nor damages the one it replaces.
bool saveList(const QString& path, const QByteArray& text)
{
    return WriteWholeFile(path, text);
}

// The file-name part of an entry's name ("\" counting as "/").
QString fileNamePart(const QString& name)
{
    return SlashPath(name).section(u'/', -1);
}

// The name's folder with its trailing "/", empty at the list's folder.
QString folderPart(const QString& name)
{
    const QString slashed = SlashPath(name);
    return slashed.left(slashed.lastIndexOf(u'/') + 1);
}

// A file renamed while merging, so that a failed save can put it back.
struct TRenamed {
    QString From;
    QString To;
};

class TDatabaseMerge {
public:
    TDatabaseMerge(const QString& listFolder, const QList<QByteArray>& database) : Folder(listFolder)
    {
        for (const QByteArray& line : database)
            if (!line.isEmpty())
                Records << QString::fromUtf8(line).split(u'\t');
    }

    // Applies every database line naming the entry's picture.
    void Apply(QList<QByteArray>& lines, qsizetype entry)
    {
        QString name = QString::fromUtf8(lines[entry]);
        QString parameters = QString::fromUtf8(lines[entry + 1]);
        const QString key = fileNamePart(name);
        bool matched = false;
        QString description;
        for (const QStringList& record : std::as_const(Records)) {
            if (key.isEmpty() ||
                withoutExtension(record.value(dbPicture)).compare(key, Qt::CaseInsensitive) != 0)
                continue;
            matched = true;
            parameters.chop(key.size()); // the title the tool wrote from the file name
            name = renamed(name, record.value(dbNewName));
            const QString text = record.value(dbTitle);
            parameters += text.section(u'.', 0, 0).section(u',', 0, 0);
            description = text;
            if (record.value(dbLicence) == creativeCommonsMark)
                description += QStringLiteral("\r\n").repeated(creditLineBreaks) +
                               QStringLiteral("Image used under Creative Commons license: ") +
                               creativeCommonsAddress + QStringLiteral("\r\n\r\n") +
                               QStringLiteral("Original artwork attribution: ") + record.value(dbArtist);
        }
        if (!matched)
            return;
        lines[entry] = name.toUtf8();
        lines[entry + 1] = parameters.toUtf8();
        // An entry without a description line keeps its closing "#".
        if (entry + 2 < lines.size() && lines[entry + 2] != "#")
            lines[entry + 2] = description.toUtf8();
        else
            lines.insert(entry + 2, description.toUtf8());
    }

    // Puts back the pictures renamed, last first.
    void Undo()
    {
        for (auto it = Done.rbegin(); it != Done.rend(); ++it)
            QFile::rename(it->To, it->From);
    }

private:
    static QString withoutExtension(const QString& file)
    {
        const qsizetype dot = file.lastIndexOf(u'.');
        return dot < 0 ? file : file.left(dot);
    }

    // The entry's name after its picture is renamed to newName in its folder.
    // A name that would leave the list's folder, or a rename that fails,
    // keeps the old name, so the list always names a picture that is there.
    QString renamed(const QString& name, const QString& newName)
    {
        if (newName.isEmpty())
            return name;
        const QString target = folderPart(name) + newName;
        const QString from = ImportTargetPath(Folder, SlashPath(name) + QStringLiteral(".jpg"));
        const QString to = ImportTargetPath(Folder, target + QStringLiteral(".jpg"));
        if (from.isEmpty() || to.isEmpty())
            return name;
        if (from == to)
            return target;
        if (QFile::rename(from, to)) {
            Done.push_back({from, to});
            return target;
        }
        // Renamed by an earlier merge whose list was not saved.
        return !QFileInfo::exists(from) && QFileInfo(to).isFile() ? target : name;
    }

    QString Folder;
    QList<QStringList> Records;
    std::vector<TRenamed> Done;
};

} // namespace

QString MakeJigList(const QString& listPath)
{
    const QStringList pictures = FindJigListPictures(folderOf(listPath));
    if (pictures.isEmpty())
        return cantOpen(listPath);
    TJigListDraw draw;
    return saveList(listPath, NewJigListText(pictures, draw)) ? QString() : cantOpen(listPath);
}

QString RefreshJigList(const QString& listPath)
{
    QString reason;
    const QByteArray text = ReadWholeFile(listPath, maxListBytes, reason);
    if (!reason.isEmpty())
        return cantOpen(listPath);
    TJigListDraw draw;
    return saveList(listPath, RefreshJigListText(text, draw)) ? QString() : cantOpen(listPath);
}

QString MergeJigDatabase(const QString& listPath)
{
    const QString folder = folderOf(listPath);
    QString message;
    const auto database = readLines(folder + jigDatabaseName, message);
    if (!database)
        return cantOpen(jigDatabaseName);
    auto lines = readLines(listPath, message);
    if (!lines)
        return message;
    TDatabaseMerge merge(folder, *database);
    // Last entry first: a description line inserted shifts only what follows.
    const std::vector<qsizetype> entries = entryNameLines(*lines);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        merge.Apply(*lines, *it);
    if (saveList(listPath, lines->join("\r\n")))
        return {};
    merge.Undo();
    return cantOpen(listPath);
}

QString UpdateJigListEntry(const QString& listPath, const QString& pictureName,
                           const TJigListSettings& settings)
{
    QString message;
    auto lines = readLines(listPath, message);
    if (!lines)
        return message;
    const QString picture = SlashPath(pictureName).toLower();
    for (const qsizetype entry : entryNameLines(*lines)) {
        const QString name = SlashPath(QString::fromUtf8((*lines)[entry])).toLower();
        if (name.isEmpty() || !picture.contains(name + u'.'))
            continue;
        // All four numbers, so that the installer can read the entry.
        const QList<QByteArray> fields = (*lines)[entry + 1].split(' ');
        (*lines)[entry + 1] = QString::asprintf("%d %d $%x %d ", settings.Pieces, settings.Oddness,
                                                unsigned(settings.Seed), settings.Style)
                                  .toUtf8() +
                              fields.mid(4).join(' ');
        return saveList(listPath, lines->join("\r\n")) ? QString() : cantOpen(listPath);
    }
    return QString::fromLatin1(cantFindEntryText).arg(picture);
}
