// The cut layout. Every saved jigsaw is cut again from its seed, so the golden
// cases pin the corner grid and the cut map of fixed cuts of every style: any
// change in the order or range of a random draw, or in a rounding, fails them.
#include "common/PackedField.h"
#include "common/RecordingMainWindow.h"
#include "core/Util.h"
#include "engine/CustPiece.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

uint64_t fnv1a(const void* data, size_t size, uint64_t hash = 14695981039346656037ull)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t n = 0; n < size; ++n) {
        hash ^= bytes[n];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint32_t advance(uint32_t seed, int32_t draws)
{
    for (int32_t n = 0; n < draws; ++n)
        seed = seed * 134775813u + 1u;
    return seed;
}

struct CutCase {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t wanted;
    uint32_t seed;
    uint16_t irregularity;
    uint32_t style;
    uint16_t funAmount;
};

// Two small outline templates, written by the tests themselves so that the
// golden values do not follow the supplied set.
const char* const starTemplate = "Title: Star\n"
                                 "Corners: 1,4,7,10\n"
                                 "1, 0, 0\n2, 10, 5\n3, 20, -5\n4, 30, 0\n5, 35, 10\n6, 25, 20\n"
                                 "7, 30, 30\n8, 20, 25\n9, 10, 35\n10, 0, 30\n11, 5, 20\n12, -5, 10\n";
const char* const bowTemplate = "Title: Bow\n"
                                "Corners: 1,3,5,7\n"
                                "1, 0, 0\n2, 15, 8\n3, 30, 0\n4, 22, 15\n5, 30, 30\n6, 15, 22\n"
                                "7, 0, 30\n8, 8, 15\n";

class Cutting : public ::testing::Test {
protected:
    RecordingMainWindow window;
    TJigsaw jigsaw;
    TJigHeader savedHeader;
    uint32_t savedSeed = 0;

    void SetUp() override
    {
        savedHeader = JigHeader;
        savedSeed = RandSeed;
        Templates.ClearList();
    }
    void TearDown() override
    {
        Templates.ClearList();
        JigHeader = savedHeader;
        RandSeed = savedSeed;
    }

    void setHeader(const CutCase& c)
    {
        JigHeader = TJigHeader{};
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, c.wanted, c.width, c.height);
        JigHeader.Seed = c.seed;
        JigHeader.Irregularity = c.irregularity;
        JigHeader.Style = c.style;
        JigHeader.FunAmount = c.funAmount;
    }

    void loadTemplates()
    {
        static QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const auto& [name, text] :
             {std::pair{"bow.asc", bowTemplate}, std::pair{"star.asc", starTemplate}}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        Templates.ScanFolder(folder.path() + QStringLiteral("/"));
        ASSERT_EQ(Templates.Count(), 2);
    }

    // A draw-mode cut from the header's seed; the seed it leaves.
    uint32_t drawCut()
    {
        RandSeed = JigHeader.Seed;
        EXPECT_TRUE(jigsaw.Cut());
        return RandSeed;
    }

    // A record-mode cut at four times the board scale, as the piece shapes
    // make it; the seed it leaves.
    uint32_t recordCut()
    {
        jigsaw.CreatePieceList();
        JigHeader.BoardWidth = static_cast<uint16_t>(JigHeader.BoardWidth * 4);
        JigHeader.BoardHeight = static_cast<uint16_t>(JigHeader.BoardHeight * 4);
        jigsaw.ResetCorners();
        RandSeed = JigHeader.Seed;
        EXPECT_TRUE(jigsaw.CutCurrent(true));
        JigHeader.BoardWidth = static_cast<uint16_t>(JigHeader.BoardWidth / 4);
        JigHeader.BoardHeight = static_cast<uint16_t>(JigHeader.BoardHeight / 4);
        return RandSeed;
    }

    uint64_t cornerHash() const
    {
        uint64_t hash = fnv1a(nullptr, 0);
        for (const auto& column : jigsaw.Corners)
            hash = fnv1a(column.data(), column.size() * sizeof(TCornerRec), hash);
        for (const auto& piece : jigsaw.Pieces) {
            const uint16_t t = piece->Template;
            hash = fnv1a(&t, sizeof t, hash);
        }
        return hash;
    }
    uint64_t cutMapHash() const { return fnv1a(jigsaw.CutMap.data(), jigsaw.CutMap.size()); }

    const TCornerRec& corner(int32_t i, int32_t j) const
    {
        return jigsaw.Corners[static_cast<size_t>(i)][static_cast<size_t>(j)];
    }
    int32_t funPieces() const
    {
        return static_cast<int32_t>(std::count_if(jigsaw.Pieces.begin(), jigsaw.Pieces.end(),
                                                  [](const auto& p) { return p->Template != 0; }));
    }
    // Random draws a cut without the mixture makes (fun placement puts the seed back).
    static int32_t expectedDraws(int32_t cols, int32_t rows, int32_t irr)
    {
        int32_t draws = 0;
        for (int32_t j = 1; j <= rows; ++j) {
            for (int32_t i = 1; i <= cols; ++i) {
                if (irr > 10) {
                    draws += j < rows ? 1 : 0;
                    draws += i < cols ? (j == 1 ? 2 : 1) : 0;
                }
                draws += 4 + (irr > 0 ? 2 : 0);
            }
        }
        return draws;
    }
};

} // namespace

TEST(GridForCount, ChoosesTheNearestGridKeepingTheLargerCellOnTies)
{
    struct Case {
        int32_t width, height, wanted;
        uint16_t cols, rows;
    };
    // 800 x 600 for 84: 11 x 8 = 88 and 10 x 8 = 80 are both 4 away; the larger cell wins.
    for (const Case c :
         {Case{100, 80, 1, 1, 1}, Case{800, 600, 100, 11, 9}, Case{800, 600, 84, 10, 8},
          Case{640, 480, 48, 8, 6}, Case{3000, 2000, 1000, 38, 26}, Case{300, 20, 10, 10, 1}}) {
        TJigHeader header;
        const uint16_t count = TJigsaw::GridForCount(header, c.wanted, c.width, c.height);
        EXPECT_EQ(header.Cols, c.cols) << c.width << "x" << c.height << " " << c.wanted;
        EXPECT_EQ(header.Rows, c.rows) << c.width << "x" << c.height << " " << c.wanted;
        EXPECT_EQ(count, header.Cols * header.Rows);
        EXPECT_EQ(header.PicWidth, c.width);
        EXPECT_EQ(header.BoardWidth, c.width);
        EXPECT_EQ(header.PicHeight, c.height);
        EXPECT_EQ(header.BoardHeight, c.height);
    }
}

TEST(GridForCount, NeverAcceptsAGridAboveASixteenBitCount)
{
    TJigHeader header;
    const uint16_t count = TJigsaw::GridForCount(header, 100000, 4000, 3000);
    EXPECT_LE(int64_t{header.Cols} * header.Rows, 65535);
    EXPECT_EQ(count, header.Cols * header.Rows);
    EXPECT_EQ(count, 286 * 214); // still as near as a 16-bit grid gets
    // Huge pictures end at the largest cell.
    EXPECT_EQ(TJigsaw::GridForCount(header, 1, 5000, 5000), 100);
}

TEST_F(Cutting, RefusesHeadersItCannotCut)
{
    const CutCase valid{"valid", 400, 300, 12, 77, 5, 1, 0};
    struct Fault {
        const char* name;
        void (*apply)(TJigHeader&);
        bool refusedInRecordMode;
    };
    const Fault faults[] = {
        {"no columns", [](TJigHeader& h) { h.Cols = 0; }, true},
        {"no rows", [](TJigHeader& h) { h.Rows = 0; }, true},
        {"count is not the grid",
         [](TJigHeader& h) { h.PieceCount = static_cast<uint16_t>(h.PieceCount + 1); }, true},
        {"irregularity 11", [](TJigHeader& h) { h.Irregularity = 11; }, true},
        {"less than a pixel a cell", [](TJigHeader& h) { h.BoardWidth = static_cast<uint16_t>(h.Cols - 1); },
         true},
        {"too wide for four times the scale", [](TJigHeader& h) { h.BoardWidth = 16384; }, false},
    };
    for (const Fault& fault : faults) {
        setHeader(valid);
        ASSERT_TRUE(TJigsaw::CanCutHeader(JigHeader, false));
        fault.apply(JigHeader);
        RandSeed = 1234;
        EXPECT_FALSE(jigsaw.Cut()) << fault.name;
        EXPECT_TRUE(jigsaw.CutMap.empty()) << fault.name;
        EXPECT_EQ(RandSeed, 1234u) << fault.name;
        EXPECT_EQ(jigsaw.CutCurrent(true), !fault.refusedInRecordMode) << fault.name;
    }
    setHeader(valid);
    JigHeader.BoardWidth = 16383;
    EXPECT_TRUE(TJigsaw::CanCutHeader(JigHeader, false));
}

// Both modes make the same draws in the same order: the seed they leave is
// the same, and a cut without the mixture makes exactly the listed draws.
TEST_F(Cutting, DrawAndRecordModeLeaveTheSameSeedAndCorners)
{
    const CutCase cases[] = {
        {"classic", 480, 320, 60, 11, 6, 1, 0},      {"blip", 480, 320, 60, 12, 10, 2, 0},
        {"square", 480, 320, 60, 13, 1, 3, 0},       {"star", 480, 320, 60, 14, 0, 4, 0},
        {"round", 480, 320, 60, 15, 9, 5, 0},        {"mixture", 480, 320, 60, 16, 7, 6, 0},
        {"fun classic", 480, 320, 60, 17, 8, 1, 10},
    };
    loadTemplates();
    for (const CutCase& c : cases) {
        setHeader(c);
        const int32_t cols = JigHeader.Cols;
        const int32_t rows = JigHeader.Rows;
        const uint32_t afterDraw = drawCut();
        jigsaw.CreatePieceList();
        jigsaw.ResetCorners();
        RandSeed = c.seed;
        ASSERT_TRUE(jigsaw.CutCurrent(true));
        EXPECT_EQ(RandSeed, afterDraw) << c.name;
        int32_t draws = expectedDraws(cols, rows, c.irregularity * 10);
        if (c.style == 6)
            draws += (cols - 1) * rows + cols * (rows - 1); // one per inner edge
        EXPECT_EQ(afterDraw, advance(c.seed, draws)) << c.name;

        // The draw-mode seed points lie where the recorded corners say, and
        // every corner is on a cut line.
        for (int32_t j = 1; j <= rows; ++j) {
            for (int32_t i = 1; i <= cols; ++i) {
                const TCornerRec& d = corner(i, j);
                const int32_t prevX = i == 1 ? 0 : corner(i - 1, j).X;
                const int32_t y0 = corner(i, j - 1).Y;
                const TPoint seedPoint = jigsaw.SeedPoints[static_cast<size_t>((j - 1) * cols + i - 1)];
                EXPECT_EQ(seedPoint, (TPoint{prevX + (d.X - prevX + 1) / 2, y0 + (d.Y - y0 + 1) / 2}))
                    << c.name;
                EXPECT_NE(jigsaw.CutMap[static_cast<size_t>(d.Y) * JigHeader.BoardWidth + d.X], 0) << c.name;
            }
        }
    }
}

TEST_F(Cutting, NoJitterDrawsAtIrregularityZeroOrOne)
{
    for (const uint16_t irregularity : {uint16_t{0}, uint16_t{1}}) {
        setHeader({"straight", 500, 400, 20, 99, irregularity, 1, 0});
        const int32_t cols = JigHeader.Cols;
        const int32_t rows = JigHeader.Rows;
        EXPECT_EQ(recordCut(), advance(99, cols * rows * (irregularity == 0 ? 4 : 6)));
        for (int32_t j = 1; j <= rows; ++j) {
            for (int32_t i = 1; i <= cols; ++i) {
                const TCornerRec& d = corner(i, j);
                EXPECT_EQ(d.X, i == cols ? 4 * 500 - 1 : i * 4 * 500 / cols);
                EXPECT_EQ(d.Y, j == rows ? 4 * 400 - 1 : j * 4 * 400 / rows);
                if (irregularity == 0) { // no sign draws: every knob points the same way
                    EXPECT_GE(d.K[TJigsaw::K10], 0);
                    EXPECT_GE(d.K[TJigsaw::K11], 0);
                }
            }
        }
    }
}

TEST_F(Cutting, SingleRowOrColumnHasNoInnerEdgesAcrossIt)
{
    struct Case {
        CutCase cut;
        int32_t knob; // the depth that must be 0 everywhere
    };
    for (const Case c : {Case{{"row", 600, 40, 8, 5, 8, 6, 0}, TJigsaw::K11},
                         Case{{"column", 40, 600, 8, 6, 8, 6, 0}, TJigsaw::K10}}) {
        setHeader(c.cut);
        const int32_t cols = JigHeader.Cols;
        const int32_t rows = JigHeader.Rows;
        ASSERT_TRUE(cols == 1 || rows == 1);
        const int32_t innerEdges = (cols - 1) * rows + cols * (rows - 1);
        EXPECT_EQ(recordCut(), advance(c.cut.seed, expectedDraws(cols, rows, 80) + innerEdges)) << c.cut.name;
        for (int32_t j = 1; j <= rows; ++j)
            for (int32_t i = 1; i <= cols; ++i)
                EXPECT_EQ(corner(i, j).K[c.knob], 0) << c.cut.name;
    }
}

// Fun pieces: one template per eligible cell while the quota lasts, on cells
// whose column + row is even, with flat knobs; the seed is put back.
TEST_F(Cutting, FunPiecesTakeTheirShareOnEvenCells)
{
    loadTemplates();
    struct Case {
        CutCase cut;
        int32_t cols, rows, funPieces;
    };
    // 10 x 10, fun 10: total 50 = 18 border + 32 inner, every even cell.
    // 6 x 6, fun 20: total 37, inner room 8; border quota 29 finds 10 even border cells.
    for (const Case c : {Case{{"ten", 800, 800, 100, 3, 6, 1, 10}, 10, 10, 50},
                         Case{{"six", 600, 600, 36, 4, 6, 6, 20}, 6, 6, 18}}) {
        setHeader(c.cut);
        ASSERT_EQ(packed(JigHeader.Cols), c.cols);
        ASSERT_EQ(packed(JigHeader.Rows), c.rows);
        const uint32_t withFun = recordCut();
        EXPECT_EQ(funPieces(), c.funPieces) << c.cut.name;
        for (int32_t j = 1; j <= c.rows; ++j) {
            for (int32_t i = 1; i <= c.cols; ++i) {
                const uint16_t t = jigsaw.Pieces[static_cast<size_t>((j - 1) * c.cols + i - 1)]->Template;
                if (t == 0)
                    continue;
                EXPECT_EQ((i + j) % 2, 0) << c.cut.name;
                EXPECT_LE(t, 2);
                EXPECT_EQ(corner(i, j).K[TJigsaw::K10], 0);
                EXPECT_EQ(corner(i, j).K[TJigsaw::K11], 0);
                // The cell's edges carry its template.
                EXPECT_EQ(corner(i, j).TemplateX, j < c.rows ? t : 0);
                EXPECT_EQ(corner(i, j).TemplateY, i < c.cols ? t : 0);
            }
        }
        JigHeader.FunAmount = 0;
        EXPECT_EQ(recordCut(), withFun) << c.cut.name;
        EXPECT_EQ(funPieces(), 0);
    }
}

// The cut reads the header it is given: with another jigsaw's header in hand
// (other grid, fun share and style) it makes the same corners and fun pieces.
TEST_F(Cutting, ARecordCutReadsTheHeaderItIsGiven)
{
    loadTemplates();
    setHeader({"given", 800, 800, 100, 3, 6, 1, 10});
    jigsaw.CreatePieceList();
    TJigHeader given = JigHeader;
    given.BoardWidth = static_cast<uint16_t>(given.BoardWidth * 4);
    given.BoardHeight = static_cast<uint16_t>(given.BoardHeight * 4);

    JigHeader = given;
    jigsaw.Corners.clear();
    RandSeed = given.Seed;
    ASSERT_TRUE(jigsaw.CutCurrent(true, given));
    const uint64_t inHand = cornerHash();
    const uint32_t seedAfter = RandSeed;

    setHeader({"other", 300, 200, 6, 9, 2, 3, 0});
    jigsaw.Corners.clear();
    RandSeed = given.Seed;
    ASSERT_TRUE(jigsaw.CutCurrent(true, given));
    EXPECT_EQ(cornerHash(), inHand);
    EXPECT_EQ(RandSeed, seedAfter);
    EXPECT_EQ(jigsaw.Corners.size(), size_t(given.Cols) + 1);
}

TEST_F(Cutting, NoTemplatesNoFunPieces)
{
    setHeader({"no templates", 800, 800, 100, 3, 6, 1, 10});
    const uint32_t seed = recordCut();
    const uint64_t hash = cornerHash();
    EXPECT_EQ(funPieces(), 0);
    JigHeader.FunAmount = 0;
    EXPECT_EQ(recordCut(), seed);
    EXPECT_EQ(cornerHash(), hash);
}

TEST_F(Cutting, CutMapHasFullFrameLabelledLinesAndReportsProgress)
{
    setHeader({"frame", 700, 500, 120, 2468, 10, 6, 0});
    drawCut();
    const int32_t w = JigHeader.BoardWidth;
    const int32_t h = JigHeader.BoardHeight;
    ASSERT_EQ(jigsaw.CutMap.size(), static_cast<size_t>(w * h));
    auto at = [&](int32_t x, int32_t y) { return jigsaw.CutMap[static_cast<size_t>(y * w + x)]; };
    for (int32_t y = 0; y < h; ++y) {
        EXPECT_NE(at(0, y), 0);
        EXPECT_NE(at(w - 1, y), 0);
    }
    for (int32_t x = 0; x < w; ++x) {
        EXPECT_NE(at(x, 0), 0);
        EXPECT_NE(at(x, h - 1), 0);
    }
    EXPECT_TRUE(std::all_of(jigsaw.CutMap.begin(), jigsaw.CutMap.end(),
                            [](uint8_t v) { return v == 0 || (v >= 16 && v <= 31); }));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("status Generating: ")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("progress 100")));
    EXPECT_EQ(window.statusText, QString());
    EXPECT_FALSE(jigsaw.NeedFileShapes);
    EXPECT_EQ(jigsaw.Bezier, nullptr);
}

namespace {

// The repair pass as written, on a copy: the reference for the fast one.
std::vector<uint8_t> fillGapsSlowly(std::vector<uint8_t> map, int32_t w, int32_t h)
{
    for (int32_t y = 1; y <= h - 2; ++y)
        for (int32_t x = 1; x <= w - 2; ++x) {
            uint8_t* p = &map[static_cast<size_t>(y * w + x)];
            if (*p == 0 && p[-1] != 0 && p[1] != 0 && p[-w] != 0 && p[w] != 0)
                *p = p[-1];
        }
    return map;
}

} // namespace

TEST_F(Cutting, FillCutGapsClosesSingleHolesInPlace)
{
    JigHeader.BoardWidth = 6;
    JigHeader.BoardHeight = 4;
    // A hole with four non-zero neighbours takes its left neighbour's value,
    // also the last one before the right border (4, 1); a hole open above and
    // the border stay.
    jigsaw.CutMap = {
        17, 18, 18, 0,  29, 0,  //
        19, 0,  20, 21, 0,  22, //
        22, 23, 24, 0,  25, 0,  //
        0,  26, 0,  27, 28, 0,  //
    };
    const std::vector<uint8_t> expected{
        17, 18, 18, 0,  29, 0,  //
        19, 19, 20, 21, 21, 22, //
        22, 23, 24, 24, 25, 0,  //
        0,  26, 0,  27, 28, 0,  //
    };
    jigsaw.FillCutGaps();
    EXPECT_EQ(jigsaw.CutMap, expected);

    // The skipping pass gives what the plain pass gives, on maps of any width.
    std::mt19937 random(7);
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{64, 9}, std::pair{3, 3}, std::pair{130, 40}}) {
        JigHeader.BoardWidth = static_cast<uint16_t>(w);
        JigHeader.BoardHeight = static_cast<uint16_t>(h);
        std::vector<uint8_t> map(static_cast<size_t>(w * h));
        for (uint8_t& v : map)
            v = random() % 3 == 0 ? 0 : static_cast<uint8_t>(16 + random() % 16);
        for (int32_t y = 0; y < h; ++y) // sparse rows, as in a real cut map
            if (y % 4 == 1)
                std::fill_n(map.begin() + y * w, w, 0);
        jigsaw.CutMap = map;
        jigsaw.FillCutGaps();
        EXPECT_EQ(jigsaw.CutMap, fillGapsSlowly(map, w, h)) << w << "x" << h;
    }
}

TEST_F(Cutting, PreviewPieceSizeNeedsCellsOfEightTo512Pixels)
{
    // 11 x 9 cells: at scale s a cell is s x 8 div 11 by s x 6 div 9 pixels, so
    // 8 x 7 at 11, 8 x 8 at 12, 512 x 470 at 705, 513 x 470 at 706.
    setHeader({"preview", 800, 600, 100, 1, 5, 1, 0});
    QImage image(300, 300, QImage::Format_ARGB32);
    struct Case {
        int32_t scale;
        bool fits;
    };
    for (const Case c : {Case{100, true}, Case{10, false}, Case{11, false}, Case{12, true}, Case{705, true},
                         Case{706, false}}) {
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_EQ(jigsaw.PreviewPieceSize(&painter, c.scale, 5, 1), c.fits) << c.scale;
        painter.end();
        const bool drawn =
            image.pixel(0, 0) != image.pixel(150, 150) || image.pixel(20, 20) != qRgb(255, 255, 255);
        if (!c.fits) {
            EXPECT_FALSE(drawn) << c.scale;
        }
        EXPECT_EQ(jigsaw.PreviewPieceSize(nullptr, c.scale, 5, 1), c.fits) << c.scale;
    }
}

TEST_F(Cutting, PreviewPieceSizeDrawsAFilledSamplePieceOfEveryStyle)
{
    setHeader({"preview", 800, 600, 100, 1, 5, 1, 0});
    for (int32_t style = 0; style <= 6; ++style) {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        RandSeed = 5;
        ASSERT_TRUE(jigsaw.PreviewPieceSize(&painter, 100, 6, style));
        painter.end();
        EXPECT_EQ(RandSeed, 5u) << style; // no random draw
        // The 72 x 66 cell is filled with the sample colour.
        int32_t filled = 0;
        for (int32_t y = 0; y < image.height(); ++y)
            for (int32_t x = 0; x < image.width(); ++x)
                filled += (image.pixel(x, y) & RGB_MASK) == (qRgb(0xA0, 0x5A, 0xFF) & RGB_MASK);
        EXPECT_GT(filled, 3500) << style;
        EXPECT_LT(filled, 8000) << style;
        EXPECT_EQ(image.pixel(199, 199) & RGB_MASK, qRgb(255, 255, 255) & RGB_MASK) << style;
    }
}

// ---------------------------------------------------------------------------
// A cut of six pieces worked out by hand from the cut's rules, so that a
// failure names the corner or knob that differs. Board 120 x 70, 3 x 2
// cells, classic style, irregularity 3 (irr 30, jitter divisor 210), seed
// 20261212. The generator's draws, cell by cell:
//   (1,1): jitter Random(5) 3, 4, 1; knobs Random(4) 3, 0, 2, 0; signs 0, 1
//   (2,1): jitter Random(5) 3, Random(6) 3, 2; knobs Random(4) 3, 1, 2, 0; signs 0, 1
//   (3,1): jitter Random(5) 4; knobs Random(4) 0, 0, 3, 1; signs 1, 1
//   (1,2): jitter Random(5) 0; knobs Random(4) 3, 1, 1, 1; signs 1, 1
//   (2,2): jitter Random(6) 3; knobs Random(6) 1, 4, Random(4) 0, 0; signs 0, 0
//   (3,2): knobs Random(4) 1, 3, 2, 0; signs 1, 0
// Cell (1,1) in full: y = 70 div 2 = 35, ry = 36 x 30 div 210 = 5, y = 35 +
// 3 - 2 = 36; h = 37 gives K9 = 12, K11 = 9. x = 120 div 3 = 40, rx = 41 x 30
// div 210 = 5: the top corner goes to 40 + 4 - 2 = 42 and x to 40 + 1 - 2 =
// 39; w = 40 gives K4 = 13, K10 = 10. a = 30 x 20 div 210 = 2: K0 = 20 + 1,
// K2 = 10 - 1, K1 = 20 - 2, K3 = 10 + 2; with h, K5 = 18 + 0, K7 = 9 - 0,
// K6 = 18 - 2, K8 = 9 + 2. Sign draws 0 and 1 turn K10 and K11 negative.
TEST_F(Cutting, SmallCutMatchesCornersWorkedOutByHand)
{
    JigHeader = TJigHeader{};
    JigHeader.Cols = 3;
    JigHeader.Rows = 2;
    JigHeader.PieceCount = 6;
    JigHeader.PicWidth = JigHeader.BoardWidth = 120;
    JigHeader.PicHeight = JigHeader.BoardHeight = 70;
    JigHeader.Seed = 20261212;
    JigHeader.Irregularity = 3;
    JigHeader.Style = 1;
    jigsaw.CreatePieceList();
    jigsaw.ResetCorners();
    RandSeed = JigHeader.Seed;
    ASSERT_TRUE(jigsaw.CutCurrent(true));
    EXPECT_EQ(RandSeed, advance(packed(JigHeader.Seed), 45))
        << "45 draws: 9 in (1,1) and (2,1), 7 in (3,1) and (1,2), "
           "7 in (2,2), 6 in (3,2)";

    struct Expected {
        int32_t i, j;
        uint8_t styleX, styleY; // frame edges square (3), inner edges classic (1)
        uint16_t x, y;
        std::array<int16_t, 12> k;
    };
    const Expected grid[] = {
        {0, 0, 3, 3, 0, 0, {}},
        {1, 0, 3, 0, 42, 0, {}},
        {2, 0, 3, 0, 80, 0, {}},
        {3, 0, 3, 0, 119, 0, {}},
        {0, 1, 0, 3, 0, 36, {}},
        {1, 1, 1, 1, 39, 36, {21, 18, 9, 12, 13, 18, 16, 9, 11, 12, -10, -9}},
        {2, 1, 1, 1, 79, 36, {21, 19, 9, 11, 13, 18, 16, 9, 11, 12, -10, -9}},
        {3, 1, 1, 3, 119, 37, {18, 18, 12, 12, 13, 20, 18, 8, 10, 12, 0, -9}},
        {0, 2, 0, 3, 0, 69, {}},
        {1, 2, 3, 1, 38, 69, {20, 18, 8, 10, 13, 16, 16, 9, 9, 11, 9, 0}},
        {2, 2, 3, 1, 80, 69, {19, 22, 12, 9, 14, 15, 15, 10, 10, 11, -10, 0}},
        {3, 2, 3, 3, 119, 69, {19, 21, 11, 9, 13, 16, 14, 8, 10, 11, 0, 0}},
    };
    for (const Expected& e : grid) {
        const TCornerRec& c = corner(e.i, e.j);
        const auto name = [&] { return testing::Message() << "corner (" << e.i << ", " << e.j << ") "; };
        EXPECT_EQ(c.X, e.x) << name() << "x";
        EXPECT_EQ(c.Y, e.y) << name() << "y";
        EXPECT_EQ(c.StyleX, e.styleX) << name() << "style of the edge along x";
        EXPECT_EQ(c.StyleY, e.styleY) << name() << "style of the edge along y";
        EXPECT_EQ(c.TemplateX + c.TemplateY, 0) << name() << "template";
        for (size_t n = 0; n < e.k.size(); ++n)
            EXPECT_EQ(c.K[n], e.k[n]) << name() << "knob value K" << n;
    }

    // Drawn, each curve has 120 div 3 div 2 = 20 steps, so step 10 is the
    // middle of the knob's cubic, (P0 + 3 P1 + 3 P2 + P3) / 8, rounded.
    // Cell (1,1)'s bottom edge, (0, 36) to (39, 36), a = 13, b = 0: P0 (13,
    // 36), P1 (9, 27), P2 (27, 27), P3 (26, 36) give (18.375, 29.25). Its
    // right edge, (42, 0) to (39, 36), a = -1, b = 12: P0 (41, 12), P1 (51, 9),
    // P2 (50, 25), P3 (40, 24) give (48, 17.25). Both carry the cell's label
    // (1 + 1 x 4) or 16 = 21.
    RandSeed = JigHeader.Seed;
    ASSERT_TRUE(jigsaw.Cut());
    const auto at = [&](int32_t x, int32_t y) { return jigsaw.CutMap[static_cast<size_t>(y * 120 + x)]; };
    EXPECT_EQ(at(18, 29), 21) << "tip of the knob on cell (1, 1)'s bottom edge, pointing up";
    EXPECT_EQ(at(48, 17), 21) << "tip of the knob on cell (1, 1)'s right edge, pointing right";
    for (const Expected& e : grid)
        EXPECT_NE(at(e.x, e.y), 0) << "corner (" << e.i << ", " << e.j << ") lies on a cut line";
}

// Golden cuts. Computed once, checked by eye as pictures of the cut map
// (knobs, stars, bulges, template outlines where expected), then pinned.

TEST_F(Cutting, GoldenCornerGridOfASmallClassicCut)
{
    setHeader({"small", 240, 160, 6, 2023, 6, 1, 0});
    ASSERT_EQ(packed(JigHeader.Cols), 3);
    ASSERT_EQ(packed(JigHeader.Rows), 2);
    recordCut();
    struct Expected {
        uint8_t styleX, styleY;
        uint16_t x, y;
        std::array<int16_t, 12> k;
    };
    // [row][column], at four times the board scale; no templates.
    const Expected grid[3][4] = {
        {{3, 3, 0, 0, {}}, {3, 0, 316, 0, {}}, {3, 0, 655, 0, {}}, {3, 0, 959, 0, {}}},
        {{0, 3, 0, 318, {}},
         {1, 1, 346, 318, {155, 200, 86, 46, 115, 148, 181, 68, 42, 106, 86, 79}},
         {1, 1, 659, 293, {144, 167, 91, 68, 104, 145, 152, 67, 63, 98, 78, 73}},
         {1, 3, 959, 276, {135, 112, 90, 113, 100, 138, 140, 64, 64, 92, 0, -69}}},
        {{0, 3, 0, 639, {}},
         {3, 1, 322, 639, {164, 164, 63, 70, 107, 183, 146, 38, 88, 107, 80, 0}},
         {3, 1, 621, 639, {130, 174, 86, 44, 100, 199, 156, 39, 96, 115, -75, 0}},
         {3, 3, 959, 639, {151, 129, 102, 124, 113, 219, 149, 43, 121, 121, 0, 0}}},
    };
    for (int32_t j = 0; j <= 2; ++j) {
        for (int32_t i = 0; i <= 3; ++i) {
            const TCornerRec& c = corner(i, j);
            const Expected& e = grid[j][i];
            EXPECT_EQ(c.StyleX, e.styleX) << i << "," << j;
            EXPECT_EQ(c.StyleY, e.styleY) << i << "," << j;
            EXPECT_EQ(c.X, e.x) << i << "," << j;
            EXPECT_EQ(c.Y, e.y) << i << "," << j;
            EXPECT_EQ(std::vector<int16_t>(std::begin(c.K), std::end(c.K)),
                      std::vector<int16_t>(e.k.begin(), e.k.end()))
                << i << "," << j;
            EXPECT_EQ(c.TemplateX, 0);
            EXPECT_EQ(c.TemplateY, 0);
        }
    }
}

TEST_F(Cutting, GoldenCutsOfEveryStyle)
{
    struct Golden {
        CutCase cut;
        uint16_t cols, rows;
        int32_t funPieces;
        uint32_t seedAfter;
        uint64_t corners; // record mode at four times the scale, with the pieces' templates
        uint64_t cutMap;  // draw mode at board scale
    };
    const Golden goldens[] = {
        {{"classic, irregularity 0", 300, 200, 24, 12345, 0, 1, 0},
         6,
         4,
         0,
         0x6ea58e59,
         0xdd90a343dbbebb16ull,
         0x245761cdad37fa7eull},
        {{"classic", 640, 480, 100, 0xDEADBEEF, 5, 1, 0},
         11,
         9,
         0,
         0x63d2ec01,
         0x6b1025349edbf87eull,
         0x10f20b5d15a87680ull},
        {{"blip", 640, 480, 100, 777, 10, 2, 0},
         11,
         9,
         0,
         0x7e79f9ab,
         0xa095979c5b3bf0d5ull,
         0x6b6165d1b4cd3304ull},
        {{"square", 500, 500, 64, 4242, 3, 3, 0},
         8,
         8,
         0,
         0x8ee3cf45,
         0xbf5b1fb440c24a75ull,
         0x6038ee30ead37f78ull},
        {{"star", 800, 600, 150, 99, 7, 4, 0},
         14,
         11,
         0,
         0xf3d5d08f,
         0xf00ffbdcf848ad87ull,
         0x141407497f27c616ull},
        {{"round", 800, 600, 150, 31337, 8, 5, 0},
         14,
         11,
         0,
         0xf5108735,
         0xc6301ceb93aec482ull,
         0x04ad2adf947e45bfull},
        {{"mixture", 1000, 700, 300, 2024, 6, 6, 0},
         21,
         15,
         0,
         0x90894bd6,
         0x06212825e47ea072ull,
         0x9743227e49a1f326ull},
        {{"classic with fun pieces", 640, 480, 100, 5150, 5, 1, 10},
         11,
         9,
         50,
         0x855376c8,
         0x144b7db82e5535edull,
         0x45a79cb2a96cf801ull},
        {{"mixture with fun pieces", 900, 600, 200, 808, 10, 6, 20},
         17,
         12,
         102,
         0x88809622,
         0x322cc9abd9618228ull,
         0xa69a947c10adfba7ull},
    };
    for (const Golden& g : goldens) {
        Templates.ClearList();
        if (g.cut.funAmount != 0)
            loadTemplates();
        setHeader(g.cut);
        EXPECT_EQ(packed(JigHeader.Cols), g.cols) << g.cut.name;
        EXPECT_EQ(packed(JigHeader.Rows), g.rows) << g.cut.name;
        EXPECT_EQ(drawCut(), g.seedAfter) << g.cut.name;
        EXPECT_EQ(cutMapHash(), g.cutMap) << g.cut.name;
        EXPECT_EQ(recordCut(), g.seedAfter) << g.cut.name;
        EXPECT_EQ(cornerHash(), g.corners) << g.cut.name;
        EXPECT_EQ(funPieces(), g.funPieces) << g.cut.name;
        // The same header cut again gives the same bytes.
        const std::vector<uint8_t> first = jigsaw.CutMap;
        drawCut();
        EXPECT_EQ(jigsaw.CutMap, first) << g.cut.name;
    }
}
