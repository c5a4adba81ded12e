// The piece sheet: rectangles and mask sets from the cut map, every piece's
// picture in its cell at its angle, the wood sides, the colour chain, the
// undo records and the export of one piece.
#include "engine/PieceSheet.h"
#include "common/PackedField.h"
#include "common/UrlCatcher.h"

#include "ShapedJigsaw.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

using namespace shapetest;

namespace {

constexpr uint32_t opaque = 0xFF000000u;

// A w x h raster whose pixel (x, y) holds value(x, y).
template <typename Value> void fillRaster(TMyBitmap& raster, int32_t w, int32_t h, Value value)
{
    raster.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            raster.SetPixel(x, y, value(x, y));
}

using SheetBuilding = ShapedJigsaw;

// A picture whose every pixel names its own position.
QImage positionPicture(int32_t w, int32_t h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int32_t x = 0; x < w; ++x)
            row[x] = opaque | uint32_t(y) << 12 | uint32_t(x);
    }
    return picture;
}

} // namespace

TEST(CopyRectRotated, TurnsClockwiseByQuarterTurns)
{
    // Source 3 x 2 with values 1..6 row by row, at (1, 1) of a 5 x 4 raster.
    TMyBitmap src;
    fillRaster(src, 5, 4, [](int32_t x, int32_t y) {
        return x >= 1 && x <= 3 && y >= 1 && y <= 2 ? uint32_t((y - 1) * 3 + x) : 0u;
    });
    struct Case {
        int32_t turns;
        TRect d;
        std::vector<uint32_t> expected; // rows of the target rectangle
    };
    const Case cases[] = {
        {1, Bounds(1, 0, 2, 3), {4, 1, 5, 2, 6, 3}},
        {2, Bounds(0, 1, 3, 2), {6, 5, 4, 3, 2, 1}},
        {3, Bounds(2, 1, 2, 3), {3, 6, 2, 5, 1, 4}},
    };
    for (const Case& c : cases) {
        TMyBitmap dst;
        fillRaster(dst, 4, 4, [](int32_t, int32_t) { return 99u; });
        CopyRectRotated(src, dst, Bounds(1, 1, 3, 2), c.d, c.turns);
        std::vector<uint32_t> got;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                if (c.d.contains(x, y))
                    got.push_back(dst.GetPixel(x, y));
                else
                    EXPECT_EQ(dst.GetPixel(x, y), 99u) << c.turns;
            }
        EXPECT_EQ(got, c.expected) << c.turns;
    }
}

TEST(CopyRectRotated, CopiesNothingForOtherCountsAndStaysInsideBothRasters)
{
    TMyBitmap src;
    fillRaster(src, 6, 6, [](int32_t x, int32_t y) { return uint32_t(y * 6 + x + 1); });
    for (int32_t turns : {0, 4, -1}) {
        TMyBitmap dst;
        fillRaster(dst, 6, 6, [](int32_t, int32_t) { return 0u; });
        CopyRectRotated(src, dst, Bounds(0, 0, 6, 6), Bounds(0, 0, 6, 6), turns);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x)
                EXPECT_EQ(dst.GetPixel(x, y), 0u) << turns;
    }
    // Rectangles hanging over every edge of both rasters: only pixels inside
    // both are copied, each to where the turn puts it.
    for (int32_t turns = 1; turns <= 3; ++turns) {
        TMyBitmap dst;
        fillRaster(dst, 4, 3, [](int32_t, int32_t) { return 0u; });
        const TRect s = Bounds(-2, -3, 10, 10);
        const TRect d = Bounds(-4, -5, 10, 10);
        CopyRectRotated(src, dst, s, d, turns);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                int32_t i = 0;
                int32_t j = 0;
                if (turns == 1) {
                    j = d.Right - 1 - x;
                    i = y - d.Top;
                } else if (turns == 2) {
                    i = d.Right - 1 - x;
                    j = d.Bottom - 1 - y;
                } else {
                    j = x - d.Left;
                    i = d.Bottom - 1 - y;
                }
                EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(s.Left + i, s.Top + j)) << turns;
            }
    }
}

namespace {

// Bit (x, y) of a mask set whose rows are rowBytes apart: true inside.
bool maskBit(const std::vector<uint8_t>& mask, size_t offset, size_t rowBytes, int32_t x, int32_t y)
{
    return (mask[offset + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] &
            (0x80 >> (x % 8))) == 0;
}

// One pixel of a piece's rectangle: the piece, its board pixel (index into
// the maps), its bits in both mask sets and its cell's label.
struct PiecePixel {
    int32_t piece;
    size_t at;
    bool lineBit;
    bool filledBit;
    uint8_t label;
};

// Calls visit for every pixel of every piece's rectangle, the masks built
// from the cut and filled maps of a board boardWidth pixels wide.
template <typename Visit>
void forEachPiecePixel(const TJigsaw& jigsaw, int32_t boardWidth, const std::vector<uint8_t>& mask,
                       Visit visit)
{
    const TJigHeader& h = JigHeader;
    const size_t rowBytes = h.SheetWidth / 8;
    const size_t setBytes = rowBytes * h.SheetHeight;
    for (int32_t k = 0; k < h.PieceCount; ++k) {
        const TFormPiece& p = *jigsaw.Pieces[static_cast<size_t>(k)];
        const int32_t sx = k % h.Cols * h.CellWidth;
        const int32_t sy = k / h.Cols * h.CellHeight;
        const uint8_t label = uint8_t((((k / h.Cols + 1) & 3) * 4 + ((k % h.Cols + 1) & 3)) | 16);
        for (int32_t y = 0; y < p.Height; ++y)
            for (int32_t x = 0; x < p.Width; ++x)
                visit(PiecePixel{k, static_cast<size_t>((p.SourceY + y) * boardWidth + p.SourceX + x),
                                 maskBit(mask, 0, rowBytes, sx + x, sy + y),
                                 maskBit(mask, setBytes, rowBytes, sx + x, sy + y), label});
    }
}

} // namespace

// The file's mask sets as other programs read them: in the second set every
// board pixel belongs to exactly one piece; in the first every cut-line pixel
// belongs to exactly one piece (the same as in the second) and no inside pixel
// to any. Large cuts of every style, where cut lines pinch off small pockets.
TEST_F(SheetBuilding, ExtractedRectanglesAndMaskSetsPartitionTheBoard)
{
    struct Case {
        const JigsawCase& style;
        int32_t width, height, pieces;
    };
    const Case cases[] = {
        {everyStyle[0], boardWidth, boardHeight, 12},
        {everyStyle[1], boardWidth, boardHeight, 12},
        {everyStyle[2], boardWidth, boardHeight, 12},
        {everyStyle[3], boardWidth, boardHeight, 12},
        {everyStyle[4], boardWidth, boardHeight, 12},
        {everyStyle[5], boardWidth, boardHeight, 12},
        {everyStyle[6], boardWidth, boardHeight, 12},
        {everyStyle[5], 640, 480, 300},
        {everyStyle[0], 643, 401, 250},
        {everyStyle[1], 640, 480, 300},
        {everyStyle[3], 800, 600, 500},
        {everyStyle[4], 640, 480, 300},
        {everyStyle[6], 640, 480, 200},
        {everyStyle[5], 1024, 768, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.style.name << " " << c.width << "x" << c.height << ", " << c.pieces << " pieces");
        setHeader(c.style, c.width, c.height, c.pieces);
        RandSeed = JigHeader.Seed;
        jigsaw.CreatePieceList();
        ASSERT_TRUE(jigsaw.Cut());
        std::vector<uint8_t> filled = jigsaw.CutMap;
        window.calls.clear();
        const int32_t setBytes = jigsaw.ExtractPieces(filled);
        const TJigHeader& h = JigHeader;
        EXPECT_EQ(h.CellWidth % 8, 0);
        EXPECT_LT(h.CellWidth - h.CellHeight, 8);
        EXPECT_EQ(h.SheetWidth, RoundUp16(h.CellWidth * h.Cols));
        EXPECT_EQ(h.SheetHeight, h.CellHeight * h.Rows);
        ASSERT_EQ(setBytes, h.SheetWidth / 8 * h.SheetHeight);
        std::vector<uint8_t> mask(static_cast<size_t>(setBytes) * 2, 0xFF);
        jigsaw.BuildMasks(jigsaw.CutMap, filled, mask);
        EXPECT_TRUE(window.calls.contains(QStringLiteral("status Extracting: ")));
        EXPECT_EQ(window.statusText, QString());

        const size_t area = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
        std::vector<int32_t> lineOwners(area, 0);
        std::vector<int32_t> areaOwners(area, 0);
        std::vector<int32_t> areaOwner(area, -1);
        std::vector<int32_t> lineOwner(area, -1);
        forEachPiecePixel(jigsaw, c.width, mask, [&](const PiecePixel& pixel) {
            if (pixel.lineBit) {
                ++lineOwners[pixel.at];
                lineOwner[pixel.at] = pixel.piece;
            }
            if (pixel.filledBit) {
                ++areaOwners[pixel.at];
                areaOwner[pixel.at] = pixel.piece;
            }
        });
        std::vector<std::pair<int32_t, int32_t>> wrong;
        for (size_t at = 0; at < area; ++at) {
            const bool onLine = jigsaw.CutMap[at] != 0;
            const bool right = areaOwners[at] == 1 && lineOwners[at] == (onLine ? 1 : 0) &&
                               (!onLine || lineOwner[at] == areaOwner[at]);
            if (!right)
                wrong.emplace_back(int32_t(at % size_t(c.width)), int32_t(at / size_t(c.width)));
        }
        EXPECT_EQ(wrong.size(), 0u) << "first at " << (wrong.empty() ? 0 : wrong[0].first) << ","
                                    << (wrong.empty() ? 0 : wrong[0].second);
    }
}

// Large grids share the masks out over the cores, a row of the grid to a
// thread, with the same bytes as on one core: the cut-line set holds each
// piece's label pixels, and every piece's filled set covers its label pixels.
TEST_F(SheetBuilding, MaskSetsAreTheSameOnAnyNumberOfThreads)
{
    struct Case {
        const JigsawCase& style;
        int32_t width, height, pieces;
    };
    const Case cases[] = {
        {everyStyle[5], 640, 480, 300}, {everyStyle[0], 643, 401, 250}, {everyStyle[2], 1200, 90, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style.name << " " << c.pieces << " pieces");
        setHeader(c.style, c.width, c.height, c.pieces);
        std::vector<uint8_t> oneCoreMask;
        for (const int32_t threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            jigsaw.ShapeThreads = threads;
            RandSeed = JigHeader.Seed;
            jigsaw.CreatePieceList();
            ASSERT_TRUE(jigsaw.Cut());
            std::vector<uint8_t> filled = jigsaw.CutMap;
            const int32_t setBytes = jigsaw.ExtractPieces(filled);
            std::vector<uint8_t> mask(static_cast<size_t>(setBytes) * 2, 0xFF);
            jigsaw.BuildMasks(jigsaw.CutMap, filled, mask);
            std::vector<int32_t> wrongPieces;
            forEachPiecePixel(jigsaw, c.width, mask, [&](const PiecePixel& pixel) {
                const bool right = pixel.lineBit == (jigsaw.CutMap[pixel.at] == pixel.label) &&
                                   pixel.filledBit == (filled[pixel.at] == pixel.label);
                if (!right && (wrongPieces.empty() || wrongPieces.back() != pixel.piece))
                    wrongPieces.push_back(pixel.piece);
            });
            EXPECT_EQ(wrongPieces, std::vector<int32_t>{});
            if (threads == 1)
                oneCoreMask = mask;
            else
                EXPECT_TRUE(mask == oneCoreMask);
        }
    }
    jigsaw.ShapeThreads = 0;
}

// A fill that takes a single pixel still scans a box of 9 x 9 pixels, widened
// by a fifth, for the cell's cut-line pixels; a cut-line pixel of its label
// beyond that box, which no other piece of the label is nearer, is its too.
TEST_F(SheetBuilding, TinyFillStillTakesInNearbyCutLines)
{
    JigHeader = TJigHeader{};
    JigHeader.Cols = 1;
    JigHeader.Rows = 1;
    JigHeader.PieceCount = 1;
    JigHeader.BoardWidth = 40;
    JigHeader.BoardHeight = 40;
    jigsaw.CreatePieceList();
    jigsaw.SeedPoints = {{15, 15}};
    const uint8_t label = 16 | (1 * 4 + 1);
    std::vector<uint8_t> map(40 * 40, 0xEE);
    map[15 * 40 + 15] = 0;
    map[15 * 40 + 24] = label; // inside the widened box
    map[15 * 40 + 26] = label; // beyond it
    map[14 * 40 + 15] = label; // one row above
    jigsaw.ExtractPieces(map);
    EXPECT_EQ(map[15 * 40 + 15], label);
    EXPECT_EQ(piece(0).GetShape(), (TRect{15, 14, 12, 10}));
}

TEST(SquareSheetCells, MakesCellsSquareAndRoundsTheSheet)
{
    struct Case {
        uint16_t cellWidth, cellHeight, cols, rows;
        uint16_t wantCellWidth, wantCellHeight, wantSheetWidth, wantSheetHeight;
    };
    const Case cases[] = {
        {30, 30, 7, 2, 32, 30, 224, 60},
        {33, 40, 3, 3, 40, 40, 128, 120},
        {41, 35, 5, 1, 48, 41, 240, 41},
    };
    for (const Case& c : cases) {
        TJigHeader h{};
        h.CellWidth = c.cellWidth;
        h.CellHeight = c.cellHeight;
        h.Cols = c.cols;
        h.Rows = c.rows;
        SquareSheetCells(h);
        EXPECT_EQ(h.CellWidth, c.wantCellWidth);
        EXPECT_EQ(h.CellHeight, c.wantCellHeight);
        EXPECT_EQ(h.SheetWidth, c.wantSheetWidth);
        EXPECT_EQ(h.SheetHeight, c.wantSheetHeight);
    }
}

// Progress shown repaints the window, and the board must not be drawn then:
// every progress position of shaping, drawing the sheet and turning finds the
// pieces marked as being made, and the mark is gone after each.
TEST_F(SheetBuilding, ProgressIsShownOnlyWhileThePiecesAreMarkedAsBeingMade)
{
    setHeader(everyStyle[0], boardWidth, boardHeight, 48);
    std::vector<bool> marked;
    window.onProgress = [&] { marked.push_back(jigsaw.MakingPieces()); };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"shaping", [&] { ASSERT_TRUE(shape()); }},
        {"drawing the sheet",
         [&] {
             jigsaw.Picture = positionPicture(boardWidth, boardHeight);
             jigsaw.DrawSheet(jigsaw.MaskSheetData);
         }},
        {"turning",
         [&] {
             const TPieceList all = jigsaw.AllPieces();
             jigsaw.ApplyTurns(all, 1, true, false);
         }},
    };
    for (const auto& [name, run] : steps) {
        marked.clear();
        run();
        EXPECT_FALSE(marked.empty()) << name;
        EXPECT_TRUE(std::all_of(marked.begin(), marked.end(), [](bool on) { return on; })) << name;
        EXPECT_FALSE(jigsaw.MakingPieces()) << name;
    }
    window.onProgress = nullptr;
}

// Every opaque pixel of a turned piece's cell shows a picture pixel that the
// upright piece covers: picture and mask turn alike.
TEST_F(SheetBuilding, TurnedPicturesLineUpWithTheirMasks)
{
    for (const JigsawCase& c : everyStyle) {
        setHeader(c);
        ASSERT_TRUE(shape()) << c.name;
        const int32_t count = JigHeader.PieceCount;
        const auto upright = maskRasters();
        ASSERT_TRUE(shape({East, South, West, North})) << c.name;
        jigsaw.Picture = positionPicture(boardWidth, boardHeight);
        window.calls.clear();
        jigsaw.DrawSheet(jigsaw.MaskSheetData);
        EXPECT_TRUE(window.calls.contains(QStringLiteral("status Drawing: ")));
        EXPECT_EQ(window.statusText, QString());
        ASSERT_EQ(PieceSheet->Width, packed(JigHeader.SheetWidth));
        ASSERT_EQ(PieceSheet->Height, packed(JigHeader.SheetHeight));
        for (int32_t k = 0; k < count; ++k) {
            const TFormPiece& p = piece(k);
            const TMyBitmap& mask = *upright[static_cast<size_t>(k)];
            int32_t opaquePixels = 0;
            for (int32_t y = 0; y < JigHeader.CellHeight; ++y)
                for (int32_t x = 0; x < JigHeader.CellWidth; ++x) {
                    const uint32_t v = PieceSheet->GetPixel(p.SheetX + x, p.SheetY + y);
                    ASSERT_EQ(v != 0, x < p.Width && y < p.Height && inside(k, x, y)) << c.name << " " << k;
                    if (v == 0)
                        continue;
                    ++opaquePixels;
                    const int32_t ux = int32_t(v & 0xFFF) - p.SourceX;
                    const int32_t uy = int32_t((v >> 12) & 0xFFF) - p.SourceY;
                    ASSERT_EQ(mask.GetPixel(ux, uy), opaque)
                        << c.name << " piece " << k << " at " << x << "," << y;
                }
            int32_t uprightPixels = 0;
            for (int32_t y = 0; y < mask.Height; ++y)
                for (int32_t x = 0; x < mask.Width; ++x)
                    uprightPixels += mask.GetPixel(x, y) != 0;
            EXPECT_EQ(opaquePixels, uprightPixels) << c.name << " piece " << k;
        }
    }
}

namespace {

// The sheet as the plain procedure makes it: a blank sheet, every piece
// copied at its angle into its cell, then the alpha from the mask.
void plainSheet(const TJigsaw& jigsaw, const std::vector<uint8_t>& mask, TMyBitmap& sheet)
{
    sheet.SetSize(JigHeader.SheetWidth, JigHeader.SheetHeight);
    sheet.Clear();
    TMyBitmap picture;
    picture.AssignFromBitmap(jigsaw.Picture);
    for (size_t k = 0; k < jigsaw.Pieces.size(); ++k) {
        const TFormPiece& p = *jigsaw.Pieces[k];
        const int32_t sheetX = int32_t(k) % JigHeader.Cols * JigHeader.CellWidth;
        const int32_t sheetY = int32_t(k) / JigHeader.Cols * JigHeader.CellHeight;
        const bool sideways = p.Angle == East || p.Angle == West;
        const TRect source =
            Bounds(p.SourceX, p.SourceY, sideways ? p.Height : p.Width, sideways ? p.Width : p.Height);
        const TRect target = Bounds(sheetX, sheetY, p.Width, p.Height);
        if (p.Angle == North)
            sheet.Blit(target, picture, source, bmCopy);
        else
            CopyRectRotated(picture, sheet, source, target, p.Angle);
    }
    sheet.MaskFrom1Bit(mask.data(), JigHeader.SheetWidth, mask.size());
}

} // namespace

// The sheet is written cell by cell, on several threads, without clearing
// the buffer first: it must equal the plain procedure whatever the buffer
// held before and on any number of threads. A mask short of the last rows
// leaves those rows unmasked in both.
TEST_F(SheetBuilding, SheetEqualsBlankCopyThenMaskOverAnyOldBufferOnAnyThreads)
{
    struct Case {
        const JigsawCase& style;
        int32_t width, height, pieces;
    };
    std::vector<Case> cases;
    for (const JigsawCase& c : everyStyle)
        cases.push_back({c, boardWidth, boardHeight, 12});
    cases.push_back({everyStyle[5], 640, 480, 300});
    for (const Case& c : cases) {
        setHeader(c.style, c.width, c.height, c.pieces);
        ASSERT_TRUE(shape({East, South, West, North, South})) << c.style.name;
        jigsaw.Picture = positionPicture(c.width, c.height);
        const std::vector<uint8_t> wholeMask = jigsaw.MaskSheetData;
        const size_t rowBytes = JigHeader.SheetWidth / 8u;
        const std::vector<uint8_t> shortMask(wholeMask.begin(),
                                             wholeMask.end() - std::ptrdiff_t(3 * rowBytes));
        for (const std::vector<uint8_t>* mask : {&wholeMask, &shortMask}) {
            TMyBitmap expected;
            plainSheet(jigsaw, *mask, expected);
            for (const int32_t threads : {1, 4}) {
                jigsaw.ShapeThreads = threads;
                PieceSheet->SetSize(JigHeader.SheetWidth, JigHeader.SheetHeight);
                std::memset(PieceSheet->Data(), 0xAB, PieceSheet->DataSize());
                jigsaw.DrawSheet(*mask);
                ASSERT_EQ(PieceSheet->DataSize(), expected.DataSize());
                EXPECT_EQ(std::memcmp(PieceSheet->Data(), expected.Data(), expected.DataSize()), 0)
                    << c.style.name << " " << c.pieces << " pieces on " << threads << " threads"
                    << (mask == &shortMask ? " with a short mask" : "");
            }
        }
    }
    jigsaw.ShapeThreads = 0;
}

// Wood sides: texture rows below the lowest opaque pixel of each column and
// one over it; none in the other outline modes or without a texture.
TEST_F(SheetBuilding, WoodSidesHangBelowEachColumn)
{
    constexpr int32_t tw = 7;
    constexpr int32_t th = 5;
    auto wood = [](int32_t x, int32_t y) { return uint8_t(1 + x + 10 * y); };
    EdgeTexture->SetPixelFormat(pf8bit);
    EdgeTexture->SetSize(tw, th);
    for (int32_t y = 0; y < th; ++y)
        for (int32_t x = 0; x < tw; ++x)
            EdgeTexture->ScanLine(y)[x] = wood(x, y);
    JigConfig.OutlineMode = TJigConfig::OutlineWood;
    setHeader(everyStyle[0]);
    ASSERT_TRUE(shape({North, West}));
    jigsaw.Picture = positionPicture(boardWidth, boardHeight);
    jigsaw.DrawSheet(jigsaw.MaskSheetData);
    const int32_t depth = jigsaw.ShadowDepth;
    ASSERT_EQ(depth, 2);
    for (int32_t k = 0; k < JigHeader.PieceCount; ++k) {
        const TFormPiece& p = piece(k);
        const std::vector<uint8_t> side = decodeSprite(p.ShadowSprite, p.Width, p.Height + depth);
        for (int32_t x = 0; x < p.Width; ++x) {
            int32_t first = -1;
            int32_t last = -1;
            for (int32_t y = 0; y < p.Height; ++y)
                if (inside(k, x, y)) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            auto at = [&](int32_t y) { return side[static_cast<size_t>(y * p.Width + x)]; };
            const int32_t col = (p.SheetX + x) % tw;
            if (last < 0) {
                for (int32_t y = 0; y < p.Height + depth; ++y)
                    EXPECT_EQ(at(y), 0);
                continue;
            }
            for (int32_t y = 0; y < first; ++y)
                EXPECT_EQ(at(y), 0) << k << " " << x;
            EXPECT_EQ(at(last), wood(col, (last + 1) % th)) << k << " " << x;
            for (int32_t y = last + 1; y <= last + depth; ++y)
                EXPECT_EQ(at(y), wood(col, y % th)) << k << " " << x << " " << y;
            for (int32_t y = last + depth + 1; y < p.Height + depth; ++y)
                EXPECT_EQ(at(y), 0) << k << " " << x;
        }
    }

    // Without a texture ("Wood.bmp" missing) the pieces get no side.
    EdgeTexture = std::make_unique<TMyBitmap>();
    jigsaw.DrawSheet(jigsaw.MaskSheetData);
    for (const auto& p : jigsaw.Pieces)
        EXPECT_TRUE(p->ShadowSprite.empty());

    // Other outline modes release the sides.
    EdgeTexture->SetPixelFormat(pf8bit);
    EdgeTexture->SetSize(tw, th);
    jigsaw.DrawSheet(jigsaw.MaskSheetData);
    EXPECT_FALSE(piece(0).ShadowSprite.empty());
    JigConfig.OutlineMode = TJigConfig::OutlineCard;
    jigsaw.DrawSheet(jigsaw.MaskSheetData);
    for (const auto& p : jigsaw.Pieces)
        EXPECT_TRUE(p->ShadowSprite.empty());
}

// Each step of the chain takes the nearest remaining colour, stopping at the
// first one within the growing threshold.
TEST_F(SheetBuilding, ColourChainFollowsNearestColours)
{
    struct Case {
        std::vector<uint32_t> colours; // one 16 x 16 piece each, a pixel value
        std::vector<uint32_t> order;
        QStringList progress; // after each step: the pieces ordered so far + 1 of the count
    };
    const Case cases[] = {
        // Equal colours are taken at once; then the nearest of the rest.
        {{0xFF0000, 0x0000FF, 0xFF0000, 0xFA0000},
         {0, 3, 1, 2},
         {"progress 50", "progress 75", "progress 100"}},
        // The scan starts two links on: the grey 0x7F7F7F is met before 0x808080.
        {{0x101010, 0x808080, 0x121212, 0xF0F0F0, 0x7F7F7F},
         {0, 3, 1, 4, 2},
         {"progress 40", "progress 60", "progress 80", "progress 100"}},
        // A candidate exactly at the threshold ends the scan: after the first
        // step the threshold is 1, and from blue 1 the blue 2 met first is
        // taken, not the blue 1 after it.
        {{0x000000, 0x000001, 0x000001, 0x0000C8, 0x000002},
         {0, 3, 1, 4, 2},
         {"progress 40", "progress 60", "progress 80", "progress 100"}},
        // A best candidate exactly at the threshold leaves it where it is: from
        // blue 3 the blue 4 met second ends the scan at threshold 1, which stays
        // 1, so from there the blue 6 met first (2 away) does not end the scan
        // and the other blue 4 is taken.
        {{0x000000, 0x000004, 0x000003, 0x000004, 0x000006},
         {0, 2, 1, 3, 4},
         {"progress 40", "progress 60", "progress 80", "progress 100"}},
        {{0x336699}, {0}, {}},
    };
    // n pieces of w x w side by side, pixel x of the picture coloured colour(x),
    // sorted after a progress report that ended at 100 %, as drawing the sheet does.
    auto sortRow = [&](int32_t n, int32_t w, const std::function<uint32_t(int32_t)>& colour) {
        JigHeader = TJigHeader{};
        JigHeader.Cols = uint16_t(n);
        JigHeader.Rows = 1;
        JigHeader.PieceCount = uint16_t(n);
        jigsaw.CreatePieceList();
        for (int32_t k = 0; k < n; ++k)
            piece(k).SetShape(w * k, 0, w, w);
        TMyBitmap picture;
        fillRaster(picture, w * n, w, [&](int32_t x, int32_t) { return opaque | colour(x); });
        ShowProgress(1, 1, QString());
        window.calls.clear();
        jigsaw.SortColours(picture);
        EXPECT_EQ(window.statusText, QString());
        EXPECT_FALSE(QGuiApplication::overrideCursor());
    };
    for (const Case& c : cases) {
        const auto n = int32_t(c.colours.size());
        sortRow(n, 16, [&](int32_t x) { return c.colours[static_cast<size_t>(x / 16)]; });
        std::vector<uint32_t> got;
        for (int32_t k = 0; k < n; ++k)
            got.push_back(piece(k).ColourOrder);
        EXPECT_EQ(got, c.order);
        EXPECT_EQ(window.calls.filter(QStringLiteral("progress ")), c.progress);
    }
    // The caption goes to the status line only at 0 %: with more than 200 pieces.
    sortRow(201, 4, [](int32_t x) { return uint32_t(x); });
    EXPECT_TRUE(window.calls.contains(QStringLiteral("status Sorting colors: ")));
}

TEST_F(SheetBuilding, PieceStatesRoundTripAndTurnsArePending)
{
    JigHeader = TJigHeader{};
    JigHeader.Cols = 3;
    JigHeader.Rows = 1;
    JigHeader.PieceCount = 3;
    jigsaw.CreatePieceList();
    const std::array<TAngle, 3> stored = {West, North, South};
    for (int32_t k = 0; k < 3; ++k) {
        TFormPiece& p = piece(k);
        p.Box = 0x10000 + k;
        p.StoredX = 12.5 + k;
        p.StoredY = -3.25 * k;
        p.ChunkId = 100u + uint32_t(k);
        p.RandomKey = uint16_t(40000 + k);
        p.Angle = stored[static_cast<size_t>(k)];
        p.Joined = k == 1;
        p.Enclosed = k == 2;
        p.Dropped = k == 0;
    }
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(jigsaw.SavePieceStates(buffer));
    ASSERT_EQ(buffer.size(), jigsaw.PieceStatesSize());
    ASSERT_EQ(buffer.size(), 3 * 28);
    const QByteArray bytes = buffer.data();
    EXPECT_EQ(uint8_t(bytes[28 + 0]), 1);      // Index
    EXPECT_EQ(uint8_t(bytes[16]), 100);        // ChunkId
    EXPECT_EQ(uint8_t(bytes[20]), 0);          // low 16 bits of Box
    EXPECT_EQ(uint8_t(bytes[28 + 20]), 1);     //
    EXPECT_EQ(uint8_t(bytes[24]), West);       // Angle
    EXPECT_EQ(uint8_t(bytes[28 + 25]), 1);     // Joined
    EXPECT_EQ(uint8_t(bytes[2 * 28 + 26]), 1); // Enclosed
    EXPECT_EQ(uint8_t(bytes[27]), 1);          // Dropped

    for (const auto& p : jigsaw.Pieces) {
        p->StoredX = p->StoredY = 0;
        p->ChunkId = 0;
        p->Joined = p->Enclosed = p->Dropped = false;
        p->Angle = East;
    }
    buffer.seek(0);
    ASSERT_TRUE(jigsaw.LoadPieceStates(buffer));
    for (int32_t k = 0; k < 3; ++k) {
        const TFormPiece& p = piece(k);
        EXPECT_EQ(p.Box, k);
        EXPECT_EQ(p.StoredX, 12.5 + k);
        EXPECT_EQ(p.StoredY, -3.25 * k);
        EXPECT_EQ(p.ChunkId, 100u + uint32_t(k));
        EXPECT_EQ(p.RandomKey, 40000 + k);
        EXPECT_EQ(p.Joined, k == 1);
        EXPECT_EQ(p.Enclosed, k == 2);
        EXPECT_EQ(p.Dropped, k == 0);
        EXPECT_EQ(p.Angle, East);
    }
    EXPECT_EQ(piece(0).PendingTurns, 2); // West onto East
    EXPECT_EQ(piece(1).PendingTurns, 3);
    EXPECT_EQ(piece(2).PendingTurns, 1);
    TPieceList pending;
    jigsaw.ListPendingTurns(pending);
    EXPECT_EQ(pending.size(), 3u);

    // A short section or an angle outside 0..3 changes nothing.
    QByteArray bad = bytes;
    bad[28 + 24] = 7;
    for (const QByteArray& data : {bytes.left(83), bad}) {
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        piece(0).ChunkId = 5;
        EXPECT_FALSE(jigsaw.LoadPieceStates(in));
        EXPECT_EQ(piece(0).ChunkId, 5u);
    }
}

TEST_F(SheetBuilding, ExportedPieceHasItsOutlineAlphaAndTheFolderIsShown)
{
    setHeader({"square", 3, 0, 0});
    JigConfig.OutlineMode = TJigConfig::OutlineCard;
    ASSERT_TRUE(shape());
    jigsaw.Picture = positionPicture(boardWidth, boardHeight);
    jigsaw.DrawSheet(jigsaw.MaskSheetData);
    const QString path = UserDataFolder() + QStringLiteral("piece.png");
    QFile::remove(path);
    UrlCatcher catcher;
    const TFormPiece& p = piece(5);
    ASSERT_TRUE(jigsaw.ExportPiecePng(p));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(QDir(catcher.opened[0].toLocalFile()), QDir(UserDataFolder()));
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(p.Width, p.Height));
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
    EXPECT_EQ(image.pixel(20, 20) & 0xFFFFFF, uint32_t(60 << 12 | 60)); // neutral shading
    EXPECT_EQ(qAlpha(image.pixel(40, 20)), 4 * 16);                     // a quarter covered
    EXPECT_NE(image.pixel(20, 1) & 0xFF, uint32_t(60));                 // the bevel lightens

    // Every pixel inside the piece is opaque, each edge pixel has the alpha of
    // its coverage, and the rest is clear.
    const std::vector<uint8_t> cover = decodeSprite(p.CoverSprite, p.Width, p.Height);
    int32_t wrong = 0;
    for (int32_t y = 0; y < p.Height; ++y)
        for (int32_t x = 0; x < p.Width; ++x) {
            const int32_t sixteenths = cover[static_cast<size_t>(y * p.Width + x)] & 63;
            const int expected = !inside(5, x, y) ? 0 : sixteenths == 0 ? 255 : sixteenths * 16;
            if (qAlpha(image.pixel(x, y)) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": alpha " << qAlpha(image.pixel(x, y))
                              << ", expected " << expected;
        }
    EXPECT_EQ(wrong, 0);
}
