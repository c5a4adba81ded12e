#include "engine/CustPiece.h"

#include "core/MainWindowLink.h"
#include "core/SaveFiles.h"
#include "core/Util.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIODevice>
#include <QLocale>
#include <QPainter>
#include <QPolygon>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

TTemplates Templates;

namespace {

// Reasons a template file is refused, as shown to the player.
constexpr int32_t ReasonNone = 0;    // also: the file cannot be read at all
constexpr int32_t ReasonCorners = 1; // the four corners are incorrectly specified
constexpr int32_t ReasonOrder = 2;   // a node line out of order
constexpr int32_t ReasonFormat = 3;  // a node line that cannot be read

// A template of 4 x 81 nodes is a few kilobytes; anything far larger is no template.
constexpr qint64 MaxTemplateFileBytes = 1 << 20;
// Coordinates beyond this are refused like unreadable ones: no outline is that
// large, and scaled onto an edge they would overflow the integer coordinates.
constexpr double MaxTemplateCoordinate = 1.0e6;
// Outlines narrower than this are fitted at 100 times their size, for precision.
constexpr float SmallTemplateExtent = 100.0f;
constexpr int32_t SmallTemplateScale = 100;

// Lines split at CR, LF or CR LF; a line ending at the very end adds no empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// The lines of a small UTF-8 text file; false when it cannot be read or is
// too large to be one of ours.
bool readTextLines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > MaxTemplateFileBytes)
        return false;
    const QByteArray bytes = file.read(MaxTemplateFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxTemplateFileBytes)
        return false;
    lines = splitLines(QString::fromUtf8(bytes));
    return true;
}

// The template list's order decides which template each fun piece of a jigsaw
// gets, and a jigsaw is cut again from its seed on other machines, so the
// order must be the same everywhere: never the locale's collation. Paths are
// compared by UTF-16 code units with only A..Z folded to a..z; paths that are
// equal under that fold keep a fixed order by their exact code units.
char16_t asciiFold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool asciiCaseFoldLess(const QString& a, const QString& b)
{
    const auto folded = [](QChar c) { return asciiFold(c.unicode()); };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ca = folded(a[i]);
        const char16_t cb = folded(b[i]);
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// The value after a "Key:" header line's key, trimmed; the last such line counts.
QString headerValue(const QStringList& header, const QString& key)
{
    QString value;
    for (const QString& line : header) {
        if (line.startsWith(key))
            value = line.mid(key.size()).trimmed();
    }
    return value;
}

// A coordinate written with "." as the decimal separator, whatever the locale.
bool readCoordinate(const QString& text, float& value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) > MaxTemplateCoordinate)
        return false;
    value = static_cast<float>(number);
    return true;
}

// Turns the lines of one template file into its header and sides.
class TemplateReader {
public:
    TemplateReader(const QStringList& lines, TTemplate& target) : lines(lines), target(target) {}

    // ReasonNone when the template was read; else the reason, with the node
    // number to report in number.
    int32_t read(int32_t& number)
    {
        scanLines();
        // Without a node list the corners name nodes that do not exist.
        if (corners[0] < 0 || (reason == ReasonNone && !cornersInList()))
            reason = ReasonCorners;
        if (reason == ReasonNone && first > 0 && first < lines.size() - 1)
            target.Header = lines.mid(0, first);
        if (reason == ReasonNone)
            buildSides();
        if (reason == ReasonNone)
            normalise();
        if (reason == ReasonNone && !sidesFitEdges())
            reason = ReasonCorners;
        number = nodeInHand + 1;
        return reason;
    }

private:
    const QStringList& lines;
    TTemplate& target;
    int32_t reason = ReasonNone;
    int32_t first = -1;                                             // line index of node 1
    int32_t nodeCount = 0;                                          // N, the nodes in the list
    int32_t nodeInHand = 0;                                         // the last node number computed
    std::array<int32_t, TemplateSideCount> corners{-1, -1, -1, -1}; // 1-based node numbers
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();

    int32_t lineCount() const { return static_cast<int32_t>(lines.size()); }

    void scanLines()
    {
        for (int32_t i = 0; i < lineCount() && reason == ReasonNone; ++i) {
            const QString& line = lines[i];
            if (line.startsWith(QStringLiteral("Corners:")))
                readCorners(line.mid(8));
            if (line.startsWith(QStringLiteral("1,"))) {
                if (first == -1)
                    first = i;
                else
                    reason = ReasonOrder;
            }
            nodeInHand = i - first + 1;
            // Every line from node 1 on must be the next node. A list on the
            // file's first line is not checked: it counts no nodes and is
            // refused below as having no valid corners.
            if (first > 0)
                checkNodeLine(line);
        }
    }

    // Four comma-separated numbers; a missing field repeats the last one read.
    void readCorners(QString rest)
    {
        for (int32_t& corner : corners) {
            bool ok = false;
            const int32_t value = BeforeDelim(QStringLiteral(","), rest).trimmed().toInt(&ok);
            rest = AfterDelim(QStringLiteral(","), rest);
            corner = ok ? value : -1;
            if (corner < 1)
                reason = ReasonCorners;
        }
    }

    void checkNodeLine(const QString& line)
    {
        if (line.startsWith(QString::number(nodeInHand) + u','))
            nodeCount = std::max(nodeCount, nodeInHand);
        else
            reason = ReasonOrder;
        if (lineCount() - first < *std::max_element(corners.begin(), corners.end()))
            reason = ReasonCorners;
    }

    bool cornersInList() const
    {
        return nodeCount > 0 && std::all_of(corners.begin(), corners.end(),
                                            [&](int32_t c) { return c >= 1 && c <= nodeCount; });
    }

    // +1 when the corners go round in node order, else -1.
    int32_t direction() const
    {
        int32_t ascending = 0;
        for (int32_t s = 0; s < TemplateSideCount; ++s)
            ascending += corners[s] < corners[(s + 1) % TemplateSideCount] ? 1 : 0;
        return ascending >= 3 ? 1 : -1;
    }

    void buildSides()
    {
        const int32_t d = direction();
        for (int32_t s = 0; s < TemplateSideCount && reason == ReasonNone; ++s) {
            const int32_t a = corners[s] - 1;
            const int32_t b = corners[(s + 1) % TemplateSideCount] - 1;
            int32_t count = d > 0 ? b - a + 1 : a - b + 1;
            if (count < 0)
                count += nodeCount;
            // A side must reach from one corner to another and fit a piece outline.
            if (count < 2 || count > MaxTemplateSideNodes) {
                reason = ReasonCorners;
                return;
            }
            // The top and right run from their first corner, the bottom and left
            // from their second, so that every side runs left to right or downwards.
            const int32_t start = s < 2 ? a : b;
            const int32_t step = s < 2 ? d : -d;
            auto& points = target.Sides[s].Points;
            points.reserve(count);
            for (int32_t j = 0; j < count && reason == ReasonNone; ++j) {
                const int32_t node = ((start + j * step) % nodeCount + nodeCount) % nodeCount;
                points.push_back(readNode(node));
            }
        }
    }

    TTemplatePoint readNode(int32_t node)
    {
        nodeInHand = node;
        const QString rest = AfterDelim(QStringLiteral(","), lines[first + node]);
        const QString xText = BeforeDelim(QStringLiteral(","), rest).trimmed();
        const QString yText =
            BeforeDelim(QStringLiteral(","), AfterDelim(QStringLiteral(","), rest)).trimmed();
        TTemplatePoint p;
        if (!readCoordinate(xText, p.X) || !readCoordinate(yText, p.Y)) {
            reason = ReasonFormat;
            return p;
        }
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
        return p;
    }

    // Moves the outline to 0..Width x 0..Height, mirrored where needed so that
    // the top runs left to right and the right side downwards.
    void normalise()
    {
        const bool keepX = !(target.Sides[0].First().X > target.Sides[0].Last().X);
        const bool keepY = !(target.Sides[1].First().Y > target.Sides[1].Last().Y);
        for (TTemplateSide& side : target.Sides) {
            for (TTemplatePoint& p : side.Points) {
                p.X = keepX ? p.X - minX : maxX - p.X;
                p.Y = keepY ? p.Y - minY : maxY - p.Y;
            }
        }
        target.Width = maxX - minX;
        target.Height = maxY - minY;
    }

    // A side is scaled onto an edge by the distance between its ends along the
    // edge, which must not be 0.
    bool sidesFitEdges() const
    {
        const auto& s = target.Sides;
        return s[0].First().X != s[0].Last().X && s[2].First().X != s[2].Last().X &&
               s[1].First().Y != s[1].Last().Y && s[3].First().Y != s[3].Last().Y;
    }
};

bool writeBytes(QIODevice& stream, const void* data, qint64 size)
{
    return stream.write(static_cast<const char*>(data), size) == size;
}

bool writeInt32(QIODevice& stream, int32_t value)
{
    const int32_t le = qToLittleEndian(value);
    return writeBytes(stream, &le, sizeof le);
}

bool writeFloat(QIODevice& stream, float value)
{
    const uint32_t le = qToLittleEndian(std::bit_cast<uint32_t>(value));
    return writeBytes(stream, &le, sizeof le);
}

} // namespace

const TTemplateSide& TTemplate::Side(int32_t k) const
{
    static const TTemplateSide noSide;
    return (k >= 0 && k < TemplateSideCount) ? Sides[k] : noSide;
}

QString TTemplate::GetTitle() const
{
    return headerValue(Header, QStringLiteral("Title:"));
}

QString TTemplate::GetAuthor() const
{
    return headerValue(Header, QStringLiteral("Author:"));
}

int32_t TTemplate::NodeCount() const
{
    int32_t count = 0;
    for (const TTemplateSide& side : Sides)
        count += side.Count() - 1;
    return count;
}

void TTemplate::Draw(QPainter& canvas, const TRect& rect, bool withNumbers) const
{
    if (!(Width > 0 && Height > 0))
        return;
    const int32_t scale = Width < SmallTemplateExtent ? SmallTemplateScale : 1;
    const auto w = static_cast<int32_t>(std::lrint(static_cast<double>(Width) * scale));
    const auto h = static_cast<int32_t>(std::lrint(static_cast<double>(Height) * scale));
    const TRect fitted = FitRectCentered(w, h, rect.width(), rect.height(), 0);
    const double sx = fitted.width() / static_cast<double>(Width);
    const double sy = fitted.height() / static_cast<double>(Height);
    const int32_t originX = rect.Left + fitted.Left;
    const int32_t originY = rect.Top + fitted.Top;
    const auto toCanvas = [&](const TTemplatePoint& p) {
        return QPoint(originX + static_cast<int32_t>(std::lrint(p.X * sx)),
                      originY + static_cast<int32_t>(std::lrint(p.Y * sy)));
    };
    if (withNumbers) {
        // Corners top-left, top-right, bottom-right and bottom-left, written
        // with their top-left at the corner.
        const int32_t ascent = canvas.fontMetrics().ascent();
        const std::array<QPoint, TemplateSideCount> cornerPoints{
            toCanvas(Sides[0].First()), toCanvas(Sides[1].First()), toCanvas(Sides[2].Last()),
            toCanvas(Sides[3].Last())};
        for (int32_t i = 0; i < TemplateSideCount; ++i)
            canvas.drawText(cornerPoints[i] + QPoint(0, ascent), QString::number(i + 1));
    }
    for (const TTemplateSide& side : Sides) {
        QPolygon line;
        line.reserve(side.Count());
        for (const TTemplatePoint& p : side.Points)
            line.append(toCanvas(p));
        canvas.drawPolyline(line);
    }
}

bool TTemplate::SaveToStream(QIODevice& stream) const
{
    bool ok = WriteStringsToStream(stream, Header) && writeBytes(stream, &Enabled, sizeof Enabled) &&
              writeFloat(stream, Width) && writeFloat(stream, Height);
    for (const TTemplateSide& side : Sides) {
        ok = ok && writeInt32(stream, side.Count());
        for (const TTemplatePoint& p : side.Points)
            ok = ok && writeFloat(stream, p.X) && writeFloat(stream, p.Y);
    }
    return ok;
}

TTemplates::~TTemplates()
{
    if (!IniPath.isEmpty())
        WriteDisabled();
}

void TTemplates::WriteDisabled() const
{
    // Written at the end of the run, where a failure has no one left to tell.
    WriteTextLines(IniPath, Disabled);
}

void TTemplates::Load()
{
    Load(UserDataFolder(), ProgramFolder() + QStringLiteral("Pieces/"));
}

void TTemplates::Load(const QString& dataFolder, const QString& piecesFolder)
{
    IniPath = dataFolder + QStringLiteral("Pieces.ini");
    QStringList names;
    if (QFileInfo::exists(IniPath) && readTextLines(IniPath, names))
        Disabled = names;
    ScanFolder(piecesFolder);
    RemoveDisabled();
}

void TTemplates::ScanFolder()
{
    ScanFolder(ProgramFolder() + QStringLiteral("Pieces/"));
}

void TTemplates::ScanFolder(const QString& piecesFolder)
{
    ClearList();
    QStringList paths;
    FindFilesRecursive(piecesFolder, QStringLiteral("*.asc"), paths, false);
    std::sort(paths.begin(), paths.end(), asciiCaseFoldLess);
    for (const QString& path : paths) {
        QStringList lines;
        if (!readTextLines(path, lines)) {
            ReportError(ReasonNone, path, 0);
            continue;
        }
        auto candidate = std::make_unique<TTemplate>();
        candidate->Name = QFileInfo(path).completeBaseName();
        int32_t number = 0;
        const int32_t reason = TemplateReader(lines, *candidate).read(number);
        if (reason != ReasonNone) {
            ReportError(reason, path, number);
            continue;
        }
        List.push_back(std::move(candidate));
    }
    for (auto& item : List) {
        if (Disabled.contains(item->Name))
            item->Enabled = 0;
    }
}

void TTemplates::RemoveDisabled()
{
    ++Revision;
    Disabled.clear();
    std::vector<std::unique_ptr<TTemplate>> kept;
    kept.reserve(List.size());
    for (auto& item : List) {
        if (item->Enabled == 0)
            Disabled.append(item->Name);
        else
            kept.push_back(std::move(item));
    }
    List = std::move(kept);
}

void TTemplates::ClearList()
{
    ++Revision;
    List.clear();
}

void TTemplates::ReportError(int32_t reason, const QString& file, int32_t number)
{
    QString text = QStringLiteral("An error occurred reading piece template file %1.").arg(file);
    switch (reason) {
    case ReasonCorners:
        text += QStringLiteral("\r\nThe four corners are incorrectly specified.");
        break;
    case ReasonOrder:
        text += QStringLiteral("\r\nNode %1 is out of order.").arg(number);
        break;
    case ReasonFormat:
        text += QStringLiteral("\r\nNode %1 is incorrectly formatted.").arg(number);
        break;
    default:
        break;
    }
    mainWindow().showMessage(text);
}

bool TTemplates::SaveToStream(QIODevice& stream) const
{
    return std::all_of(List.begin(), List.end(),
                       [&](const auto& item) { return item->SaveToStream(stream); });
}
