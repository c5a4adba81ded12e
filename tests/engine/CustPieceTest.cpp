/*
 * Exercises the piece-template reader and drawing code. A fixture writes small outline files into
 * a temporary folder, scans it with TTemplates::ScanFolder, and checks the resulting sides, sizes
 * and header lines, or the single message a bad file leaves in RecordingMainWindow. Most files
 * come from a 100 x 100 square with ten nodes a side, so the corners 1,11,21,31 give four sides of
 * 11 points each, with neighbouring sides sharing their end node. Further tests cover the order of
 * the scanned list, the switched-off names kept in Pieces.ini between Load and the list's
 * destruction, the little-endian single-precision stream form, and how Draw fits an outline and
 * places corner numbers.
 */
#include "engine/CustPiece.h"
#include "common/RecordingMainWindow.h"
#include "core/Util.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One outline point as written in a file, before the reader shifts it into 0..Width x 0..Height.
struct Node {
    double x;
    double y;
};

// The nodes of a 100 x 100 square, perSide nodes a side, clockwise from the
// top-left corner; the corners are nodes 1, perSide + 1, 2 perSide + 1, 3 perSide + 1.
std::vector<Node> clockwiseSquare(int perSide)
{
    std::vector<Node> nodes;
    // With perSide 10 the step is 10, so the top holds x = 0, 10, ..., 90; the point at x 100 is
    // the first node of the right side rather than the last of the top.
    const double step = 100.0 / perSide;
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({i * step, 0});
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({100, i * step});
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({100 - i * step, 100});
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({0, 100 - i * step});
    return nodes;
}

// The same square counter-clockwise: top-left, down the left side, along the
// bottom, up the right side and back along the top.
std::vector<Node> counterClockwiseSquare(int perSide)
{
    // Node 1 is (0,0), node 11 is (0,100), node 21 is (100,100) and node 31 is (100,0), so the
    // clockwise corner order here is 1,31,21,11.
    std::vector<Node> nodes;
    const double step = 100.0 / perSide;
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({0, i * step});
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({i * step, 100});
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({100, 100 - i * step});
    for (int i = 0; i < perSide; ++i)
        nodes.push_back({100 - i * step, 0});
    return nodes;
}

// Numbers nodes from 1, in the same numbering as the Corners line.
QStringList nodeLines(const std::vector<Node>& nodes)
{
    QStringList lines;
    for (size_t i = 0; i < nodes.size(); ++i)
        lines << QStringLiteral("%1, %2, %3").arg(i + 1).arg(nodes[i].x).arg(nodes[i].y);
    return lines;
}

QStringList squareFile(const QString& corners = QStringLiteral("Corners: 1,11,21,31"))
{
    // Header lines fill indices 0 to 2, so node N sits at index 2 + N and the 40 nodes end at
    // index 42.
    return QStringList{"Title: Square", "Author: Tester", corners} + nodeLines(clockwiseSquare(10));
}

// The square file with the line of one node (1-based) replaced.
QStringList squareWithNodeLine(int node, const QString& line)
{
    QStringList lines = squareFile();
    lines[2 + node] = line;
    return lines;
}

class TemplateFiles : public ::testing::Test {
protected:
    // Removed with its files when the test ends, so each test starts from an empty folder.
    QTemporaryDir temp;
    // Collects the messages the reader reports; the tests expect either none or exactly one.
    RecordingMainWindow window;
    TTemplates templates;

    QString folder() const { return temp.path() + u'/'; }

    void write(const QString& relative, const QStringList& lines)
    {
        const QString path = folder() + relative;
        // Creates subfolders such as sub/ so that nested template files can be written.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(u'\n') + u'\n').toUtf8());
    }

    // Reads one file alone; the template or nullptr, with the message in window.messages.
    const TTemplate* readOne(const QStringList& lines)
    {
        write("One.asc", lines);
        templates.ScanFolder(folder());
        // A bad file is left out of the list, so a count other than one yields nullptr.
        return templates.Count() == 1 ? templates.List[0].get() : nullptr;
    }

    QStringList names() const
    {
        QStringList result;
        for (const auto& item : templates.List)
            result << item->Name;
        return result;
    }
};

void expectPoint(const TTemplatePoint& p, float x, float y)
{
    EXPECT_FLOAT_EQ(p.X, x);
    EXPECT_FLOAT_EQ(p.Y, y);
}

} // namespace

TEST_F(TemplateFiles, SidesRunFromCornerToCornerLikePieceSides)
{
    // Node 6 raised to y -20 makes the outline span y -20..100, so Height is 120 and every point
    // moves down by 20 after normalising.
    const TTemplate* t = readOne(squareWithNodeLine(6, "6, 50, -20")); // a knob on the top side
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Name, "One");
    EXPECT_EQ(t->Header, QStringList({"Title: Square", "Author: Tester", "Corners: 1,11,21,31"}));
    EXPECT_EQ(t->GetTitle(), "Square");
    EXPECT_EQ(t->GetAuthor(), "Tester");
    EXPECT_FLOAT_EQ(t->Width, 100);
    EXPECT_FLOAT_EQ(t->Height, 120);
    for (int k = 0; k < TemplateSideCount; ++k)
        EXPECT_EQ(t->Side(k).Count(), 11);
    // The 44 side points count each of the 4 corners twice, which gives 40 distinct nodes.
    EXPECT_EQ(t->NodeCount(), 40);
    // Normalised to 0..Width x 0..Height: the knob's top is y = 0.
    expectPoint(t->Side(0).First(), 0, 20);
    // Points[5] is node 6, the knob's tip, which becomes y 0 after the shift.
    expectPoint(t->Side(0).Points[5], 50, 0);
    expectPoint(t->Side(0).Last(), 100, 20);
    expectPoint(t->Side(1).First(), 100, 20);
    expectPoint(t->Side(1).Last(), 100, 120);
    // The bottom runs left to right and the left side downwards.
    expectPoint(t->Side(2).First(), 0, 120);
    expectPoint(t->Side(2).Last(), 100, 120);
    expectPoint(t->Side(3).First(), 0, 20);
    expectPoint(t->Side(3).Last(), 0, 120);
    EXPECT_TRUE(window.messages.isEmpty());
    // An index outside 0..3 gives an empty side rather than failing.
    EXPECT_EQ(t->Side(4).Count(), 0);
    EXPECT_EQ(t->Side(-1).Count(), 0);
}

TEST_F(TemplateFiles, DecreasingCornersTakeNodesBackwards)
{
    const std::vector<Node> nodes = counterClockwiseSquare(10);
    const TTemplate* t = readOne(QStringList{"Corners: 1,31,21,11"} + nodeLines(nodes));
    ASSERT_NE(t, nullptr);
    // Side 0 is nodes 1, 40, 39, ..., 31.
    const TTemplateSide& top = t->Side(0);
    ASSERT_EQ(top.Count(), 11);
    for (int j = 0; j < top.Count(); ++j) {
        // The index counts down from node 1 and wraps: j 0 takes nodes[0], j 1 takes nodes[39]
        // (node 40), and j 10 takes nodes[30] (node 31).
        const Node& expected = nodes[(40 - j) % 40];
        expectPoint(top.Points[j], expected.x, expected.y);
    }
    expectPoint(t->Side(1).Last(), 100, 100);
    expectPoint(t->Side(2).First(), 0, 100);
    expectPoint(t->Side(3).Last(), 0, 100);
}

TEST_F(TemplateFiles, MirroredFileGivesTheSameSides)
{
    std::vector<Node> mirrored = counterClockwiseSquare(10);
    for (Node& n : mirrored)
        n.x = -n.x; // now clockwise again, but with the top running right to left
    const TTemplate* t = readOne(QStringList{"Corners: 1,31,21,11"} + nodeLines(mirrored));
    ASSERT_NE(t, nullptr);
    expectPoint(t->Side(0).First(), 0, 0);
    expectPoint(t->Side(0).Last(), 100, 0);
    expectPoint(t->Side(2).First(), 0, 100);
    expectPoint(t->Side(2).Last(), 100, 100);
}

TEST_F(TemplateFiles, CornerFieldsAreTrimmedAndNumbersIgnoreTheLocale)
{
    // German uses a decimal comma, so this checks that "12.5" still reads as twelve and a half.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStringList lines = squareFile(QStringLiteral("Corners:  1 , 11 ,21,  31  "));
    // Index 3 + 1 holds node 2; the fourth field is accepted and dropped.
    lines[3 + 1] = "2,  12.5 ,0.25, ignored";
    lines[3 + 2] = "3, 20";
    const TTemplate* t = readOne(lines);
    // Restored before the asserts so that a failure cannot leave the German locale active for
    // later tests.
    QLocale::setDefault(old);
    ASSERT_NE(t, nullptr) << window.messages.join(u'\n').toStdString();
    expectPoint(t->Side(0).Points[1], 12.5f, 0.25f);
    // Node 3 has only x 20, which also serves as y, and the knob-free square needs no shift.
    expectPoint(t->Side(0).Points[2], 20, 20); // one coordinate serves for both
}

TEST_F(TemplateFiles, BadFilesAreReportedAndLeftOut)
{
    // Every reason begins with CRLF and follows the file path in a single message.
    const QString corners = QStringLiteral("\r\nThe four corners are incorrectly specified.");
    const struct {
        const char* label;
        QStringList lines;
        QString reason;
    } cases[] = {
        {"no corners line", QStringList{"Title: x"} + nodeLines(clockwiseSquare(10)), corners},
        {"three corner numbers", squareFile("Corners: 1,11,21"), corners},
        {"corner not a number", squareFile("Corners: 1,11,x,31"), corners},
        {"corner 0", squareFile("Corners: 0,11,21,31"), corners},
        {"corner beyond the list", squareFile("Corners: 1,11,21,41"), corners},
        {"corners but no node list", QStringList{"Title: x", "Corners: 1,2,3,4"}, corners},
        {"side of 82 nodes", QStringList{"Corners: 1,82,163,244"} + nodeLines(clockwiseSquare(81)), corners},
        {"top ends share x", squareWithNodeLine(11, "11, 0, 0"), corners},
        {"right side ends share y", squareWithNodeLine(21, "21, 100, 0"), corners},
        {"two node 1 lines", squareFile() + QStringList{"1, 5, 5"}, "\r\nNode 42 is out of order."},
        {"blank line in the list",
         [] {
             QStringList l = squareFile();
             l.insert(3 + 7, QString());
             return l;
         }(),
         "\r\nNode 9 is out of order."},
        {"header line after the list", squareFile() + QStringList{"Title: Late"},
         "\r\nNode 42 is out of order."},
        // A node list on the file's first line is not checked and counts no nodes.
        {"list on the first line", nodeLines(clockwiseSquare(10)) + QStringList{"Corners: 1,11,21,31"},
         corners},
        {"list on the first line, no corners", nodeLines(clockwiseSquare(10)) + QStringList{"", "Title: x"},
         corners},
        {"list on the first line, node 1 twice",
         nodeLines(clockwiseSquare(10)) + QStringList{"Corners: 1,11,21,31", "1, 5, 5"},
         "\r\nNode 43 is out of order."},
        {"x is no number", squareWithNodeLine(5, "5, abc, 0"), "\r\nNode 5 is incorrectly formatted."},
        {"y is missing", squareWithNodeLine(17, "17,"), "\r\nNode 17 is incorrectly formatted."},
        {"not a finite number", squareWithNodeLine(3, "3, nan, inf"), "\r\nNode 3 is incorrectly formatted."},
        {"no outline is that large", squareWithNodeLine(4, "4, 2e6, 0"),
         "\r\nNode 4 is incorrectly formatted."},
    };
    // Good.asc is written again on each pass beside the overwritten Bad.asc, so the list must
    // always hold just Good and the bad file must add exactly one message.
    for (const auto& c : cases) {
        window.messages.clear();
        write("Good.asc", squareFile());
        write("Bad.asc", c.lines);
        templates.ScanFolder(folder());
        EXPECT_EQ(names(), QStringList({"Good"})) << c.label;
        ASSERT_EQ(window.messages.size(), 1) << c.label;
        EXPECT_EQ(window.messages[0].toStdString(),
                  ("An error occurred reading piece template file " + folder() + "Bad.asc." + c.reason)
                      .toStdString())
            << c.label;
    }
}

// Names are base names, while the order follows the relative path with ASCII letters folded to
// lower case.
TEST_F(TemplateFiles, ListIsSortedByAsciiCaseFoldWhateverTheFolder)
{
    for (const char* path : {"b.asc", "A.asc", "sub/C.asc", "Sub2/a.asc", "zeta/x.ASC", "_first.asc"})
        write(QString::fromUtf8(path), squareFile());
    // A non-.asc file is ignored, and the dot-folder is skipped even though it holds a valid
    // template.
    write("readme.txt", {"not a template"});
    write(".hidden/Secret.asc", squareFile());
    templates.ScanFolder(folder());
    // Folded paths are _first.asc, a.asc, b.asc, sub/c.asc, sub2/a.asc and zeta/x.asc; '_' (0x5F)
    // sorts before 'a' (0x61), and '/' before '2' puts sub/C ahead of Sub2/a.
    EXPECT_EQ(names().join(u' ').toStdString(), "_first A b C a x");
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(TemplateFiles, MissingFolderGivesAnEmptyList)
{
    write("One.asc", squareFile());
    templates.ScanFolder(folder());
    ASSERT_EQ(templates.Count(), 1);
    // Scanning a missing folder empties the list from the earlier scan and reports nothing.
    templates.ScanFolder(folder() + "missing/");
    EXPECT_EQ(templates.Count(), 0);
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(TemplateFiles, SwitchedOffTemplatesAreListedAndWrittenAtTheEnd)
{
    const QString data = folder() + "data/";
    const QString pieces = folder() + "pieces/";
    QDir().mkpath(data);
    // Pieces.ini names switched-off templates one per line; Gone has no file in pieces/.
    write("data/Pieces.ini", {"Cat", "Gone"});
    write("pieces/Cat.asc", squareFile());
    write("pieces/Dog.asc", squareFile());
    {
        TTemplates list;
        // Load reads the switched-off names from data and scans pieces, leaving switched-off
        // templates out of List.
        list.Load(data, pieces);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.List[0]->Name, "Dog");
        // Names of templates that no longer exist are dropped.
        EXPECT_EQ(list.Disabled, QStringList({"Cat"}));

        // What the preferences do: scan again (switched-off ones come back
        // marked), switch one more off, take them out again.
        list.ScanFolder(pieces);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.List[0]->Enabled, 0);
        list.List[1]->Enabled = 0;
        // RemoveDisabled drops every entry whose Enabled is 0 and appends the names not yet in
        // Disabled, so Dog follows Cat.
        list.RemoveDisabled();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Disabled, QStringList({"Cat", "Dog"}));
    }
    // The file is checked after the list has gone out of scope, which is when the names are
    // written.
    QFile ini(data + "Pieces.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), "Cat\nDog\n");
}

TEST_F(TemplateFiles, NothingIsWrittenBeforeLoad)
{
    {
        TTemplates list;
        list.Disabled << "Cat";
    }
    // A list that never loaded writes no Pieces.ini, even with names in Disabled.
    EXPECT_TRUE(QDir(folder()).isEmpty());
}

TEST_F(TemplateFiles, BinaryFormForTheGiftFile)
{
    const TTemplate* t = readOne(squareFile());
    ASSERT_NE(t, nullptr);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Only one template is listed, so the stream is expected to hold that template alone, with no
    // count before it.
    ASSERT_TRUE(templates.SaveToStream(buffer));

    QDataStream in(buffer.data());
    // Layout read back: int32 header count, then for each header line an int32 byte length and its
    // UTF-8 bytes, then a byte for Enabled, float Width and Height, and for each side an int32
    // point count followed by x,y float pairs.
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    qint32 headerCount = 0;
    in >> headerCount;
    ASSERT_EQ(headerCount, 3);
    for (const QString& expected : t->Header) {
        qint32 length = 0;
        in >> length;
        QByteArray bytes(length, '\0');
        in.readRawData(bytes.data(), length);
        EXPECT_EQ(QString::fromUtf8(bytes), expected);
    }
    quint8 enabled = 0;
    float width = 0;
    float height = 0;
    in >> enabled >> width >> height;
    EXPECT_EQ(enabled, 1);
    EXPECT_FLOAT_EQ(width, 100);
    // The plain square has no knob, so Height stays 100.
    EXPECT_FLOAT_EQ(height, 100);
    for (int k = 0; k < TemplateSideCount; ++k) {
        qint32 count = 0;
        in >> count;
        ASSERT_EQ(count, 11);
        for (int j = 0; j < count; ++j) {
            float x = 0;
            float y = 0;
            in >> x >> y;
            EXPECT_FLOAT_EQ(x, t->Side(k).Points[j].X);
            EXPECT_FLOAT_EQ(y, t->Side(k).Points[j].Y);
        }
    }
    // Nothing may follow the last point of side 3.
    EXPECT_TRUE(in.atEnd());
}

TEST(TemplateDraw, OutlineIsFittedAndCentred)
{
    // A 2:1 outline, at its own size and at a size fitted with more precision.
    for (const float scale : {1.0f, 0.01f}) {
        TTemplate t;
        t.Width = 100 * scale;
        t.Height = 50 * scale;
        const auto side = [&](float x0, float y0, float x1, float y1) {
            return TTemplateSide{{{x0 * scale, y0 * scale}, {x1 * scale, y1 * scale}}};
        };
        t.Sides = {side(0, 0, 100, 0), side(100, 0, 100, 50), side(0, 50, 100, 50), side(0, 0, 0, 50)};
        QImage image(120, 120, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        t.Draw(painter, Bounds(0, 0, 120, 120), false);
        painter.end();
        // Fitted to 120 x 60, centred: top at y 30, bottom at y 90.
        EXPECT_EQ(image.pixel(60, 30), qRgb(0, 0, 0)) << scale;
        EXPECT_EQ(image.pixel(60, 29), qRgb(255, 255, 255)) << scale;
        EXPECT_EQ(image.pixel(60, 90), qRgb(0, 0, 0)) << scale;
        EXPECT_EQ(image.pixel(0, 60), qRgb(0, 0, 0)) << scale;
        // The middle stays white, so the outline is stroked and not filled.
        EXPECT_EQ(image.pixel(60, 60), qRgb(255, 255, 255)) << scale;
    }
}

TEST(TemplateDraw, NumbersMarkTheCorners)
{
    TTemplate t;
    t.Width = 100;
    t.Height = 100;
    t.Sides = {TTemplateSide{{{0, 0}, {100, 0}}}, TTemplateSide{{{100, 0}, {100, 100}}},
               TTemplateSide{{{0, 100}, {100, 100}}}, TTemplateSide{{{0, 0}, {0, 100}}}};
    const auto draw = [&](bool numbers) {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // The box starts at (40,40) and the 100 x 100 outline fits it exactly, so the corners fall
        // at the four points listed below.
        t.Draw(painter, Bounds(40, 40, 100, 100), numbers);
        painter.end();
        return image;
    };
    const QImage plain = draw(false);
    const QImage numbered = draw(true);
    const TPoint corners[] = {{40, 40}, {140, 40}, {140, 140}, {40, 140}};
    int changed = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (plain.pixel(x, y) == numbered.pixel(x, y))
                continue;
            ++changed;
            const bool nearCorner = std::any_of(std::begin(corners), std::end(corners), [&](const TPoint& c) {
                // Pixels changed by the numbers must lie in a 20 x 25 area to the right of and
                // below some corner.
                return x >= c.X && x < c.X + 20 && y >= c.Y && y < c.Y + 25;
            });
            EXPECT_TRUE(nearCorner) << x << "," << y;
        }
    }
    // Makes sure the numbers were drawn at all, so the loop cannot pass vacuously.
    EXPECT_GT(changed, 0);
}

TEST(SuppliedTemplates, EveryOneReadsCleanly)
{
    RecordingMainWindow window;
    TTemplates list;
    // Without an argument the scan reads the default template folder.
    list.ScanFolder();
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join(u'\n').toStdString();
    EXPECT_GE(list.Count(), 16);
    for (const auto& t : list.List) {
        EXPECT_FALSE(t->GetTitle().isEmpty()) << t->Name.toStdString();
        EXPECT_EQ(t->GetAuthor(), "Tessellora") << t->Name.toStdString();
        EXPECT_GT(t->Width, 0);
        EXPECT_GT(t->Height, 0);
        for (int k = 0; k < TemplateSideCount; ++k) {
            EXPECT_GE(t->Side(k).Count(), 2);
            // Each side has at least its two corner points and at most MaxTemplateSideNodes.
            EXPECT_LE(t->Side(k).Count(), MaxTemplateSideNodes);
        }
    }
}
