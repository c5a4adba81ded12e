#include "library/JigListBuilder.h"

#include "core/Util.h"
#include "core/UtilFiles.h"

#include <QFileInfo>

namespace {

constexpr int32_t basePieces = 100;
constexpr int32_t piecesSpread = 450;
constexpr int32_t specialStyles = 5; // styles 2 to 6
constexpr int32_t blockEntries = 6;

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

// "pieces oddness seed style title" with the style drawn again; a line without
// four numbers stays as it is.
QByteArray refreshedParameters(const QByteArray& line, TJigListDraw& draw)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 4)
        return line;
    const TJigListNumbers n = RandomJigListEntry(draw);
    ++draw.Counter;
    const QByteArray title = fields.mid(4).join(' ');
    return fields[0] + ' ' + fields[1] + ' ' + fields[2] + ' ' + QByteArray::number(n.Style) + ' ' + title;
}

} // namespace

QByteArray RefreshJigListText(const QByteArray& text, TJigListDraw& draw)
{
    draw = TJigListDraw{};
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    bool entryStarts = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (entryStarts) {
            entryStarts = false;
            if (i + 1 < lines.size()) {
                lines[i + 1] = refreshedParameters(lines[i + 1], draw);
                ++i;
            }
            continue;
        }
        entryStarts = lines[i] == "#";
    }
    return lines.join("\r\n");
}
