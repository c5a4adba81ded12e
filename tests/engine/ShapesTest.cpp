// Piece shapes: the outline of every piece drawn at four times the board
// scale, filled, bevelled and reduced to a mask, shading and coverage; the
// mask sheet. Small jigsaws of every style are cut and shaped for real.
#include "common/PackedField.h"
#include "engine/PieceShape.h"

#include "ShapedJigsaw.h"
#include "engine/PieceSheet.h"

#include <array>
#include <vector>

using namespace shapetest;

namespace {

using Shapes = ShapedJigsaw;

constexpr int32_t fullCoverage = 16;

// Piece k's coverage in sixteenths per pixel of its rectangle: 1..15 on edge
// pixels, 16 where the piece covers the pixel fully. Only an edge pixel has an
// entry; a full pixel has none (an entry of 16 would draw as alpha 0, a hole),
// so an entry outside 1..15 reads as no coverage at all.
std::vector<int32_t> coverage(const TFormPiece& p)
{
    std::vector<int32_t> result;
    for (const uint8_t v : decodeSprite(p.CoverSprite, p.Width, p.Height)) {
        const int32_t sixteenths = v & 63;
        result.push_back(v == 0 ? fullCoverage : sixteenths < fullCoverage ? sixteenths : 0);
    }
    return result;
}

// The progress bar's position is recorded with the header's board size at
// that moment.
class BoardSizeWindow : public RecordingMainWindow {
public:
    std::vector<int32_t> widths;
    void setProgressPosition(int percent) override
    {
        widths.push_back(JigHeader.BoardWidth);
        RecordingMainWindow::setProgressPosition(percent);
    }
};

// A closed outline through the given corner points, one side per corner
// pair: top A-B, right B-D, bottom C-D, left A-C, with extra points along
// the right side.
TPieceOutline boxOutline(TPoint a, TPoint b, TPoint c, TPoint d, std::vector<TPoint> rightInner = {})
{
    TPieceOutline outline{};
    auto put = [](TSideOutline& side, std::vector<TPoint> points) {
        side.Count = static_cast<uint32_t>(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            side.Points[i] = {static_cast<uint16_t>(points[i].X), static_cast<uint16_t>(points[i].Y)};
    };
    std::vector<TPoint> right{b};
    right.insert(right.end(), rightInner.begin(), rightInner.end());
    right.push_back(d);
    put(outline[0], {a, b});
    put(outline[1], right);
    put(outline[2], {c, d});
    put(outline[3], {a, c});
    return outline;
}

// The renderer's 1-bit mask as an opaque-where-inside raster.
void rendererMask(const TShapeRenderer& r, TMyBitmap& raster)
{
    raster.SetSize(r.Width(), r.Height());
    const size_t rowBytes = (static_cast<size_t>(r.Width()) + 7) / 8;
    for (int32_t y = 0; y < r.Height(); ++y)
        for (int32_t x = 0; x < r.Width(); ++x) {
            const uint8_t byte = r.Mask()[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)];
            raster.SetPixel(x, y, (byte & (0x80 >> (x % 8))) == 0 ? 0xFF000000u : 0u);
        }
}

bool sameRaster(const TMyBitmap& a, const TMyBitmap& b)
{
    if (a.Width != b.Width || a.Height != b.Height)
        return false;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

} // namespace

// Shared board pixels are the anti-aliased edges: each piece covers part of
// them, and together they cover them fully.
TEST_F(Shapes, PiecesCoverTheBoardWithoutGapsAndNoPixelFullyTwice)
{
    for (const JigsawCase& c : everyStyle) {
        setHeader(c);
        ASSERT_TRUE(shape()) << c.name;
        ASSERT_EQ(packed(JigHeader.BoardWidth), boardWidth) << c.name;
        std::vector<int32_t> owners(boardWidth * boardHeight, 0);
        std::vector<int32_t> fullOwners(owners.size(), 0);
        std::vector<int32_t> covered(owners.size(), 0);
        for (int32_t k = 0; k < JigHeader.PieceCount; ++k) {
            const TFormPiece& p = piece(k);
            const std::vector<int32_t> cover = coverage(p);
            for (int32_t y = 0; y < p.Height; ++y)
                for (int32_t x = 0; x < p.Width; ++x) {
                    if (!inside(k, x, y))
                        continue;
                    const int32_t bx = p.SourceX + x;
                    const int32_t by = p.SourceY + y;
                    ASSERT_TRUE(bx >= 0 && by >= 0 && bx < boardWidth && by < boardHeight) << c.name;
                    const size_t at = static_cast<size_t>(by * boardWidth + bx);
                    const int32_t n = cover[static_cast<size_t>(y * p.Width + x)];
                    ++owners[at];
                    covered[at] += n;
                    fullOwners[at] += n == fullCoverage ? 1 : 0;
                }
        }
        for (size_t at = 0; at < owners.size(); ++at) {
            ASSERT_GE(owners[at], 1) << c.name << " gap at " << at % boardWidth << "," << at / boardWidth;
            ASSERT_LE(fullOwners[at], 1)
                << c.name << " overlap at " << at % boardWidth << "," << at / boardWidth;
            ASSERT_GE(covered[at], fullCoverage)
                << c.name << " at " << at % boardWidth << "," << at / boardWidth;
        }
        if (c.funAmount != 0) {
            EXPECT_TRUE(std::any_of(jigsaw.Pieces.begin(), jigsaw.Pieces.end(),
                                    [](const auto& p) { return p->Template != 0; }));
        }
    }
}

// The turned outline's blocks land where CopyRectRotated puts the turned
// picture's pixels, so mask and picture of a turned piece line up.
TEST_F(Shapes, TurnedPiecesGetTheirUprightMasksTurned)
{
    for (const JigsawCase& c : everyStyle) {
        setHeader(c);
        ASSERT_TRUE(shape()) << c.name;
        const int32_t count = JigHeader.PieceCount;
        const auto upright = maskRasters();
        std::vector<TRect> shapes;
        for (int32_t k = 0; k < count; ++k)
            shapes.push_back(piece(k).GetShape());
        ASSERT_TRUE(shape({North, East, South, West})) << c.name;
        for (int32_t k = 0; k < count; ++k) {
            const TFormPiece& p = piece(k);
            const TRect was = shapes[static_cast<size_t>(k)]; // (SourceX, SourceY, Width, Height)
            const bool sideways = p.Angle == East || p.Angle == West;
            EXPECT_EQ(p.GetShape(), (TRect{was.Left, was.Top, sideways ? was.Bottom : was.Right,
                                           sideways ? was.Right : was.Bottom}))
                << c.name << " piece " << k;
            TMyBitmap expected;
            expected.SetSize(p.Width, p.Height);
            const TMyBitmap& source = *upright[static_cast<size_t>(k)];
            if (p.Angle == North)
                expected.Blit(expected.GetClientRect(), source, source.GetClientRect(), bmCopy);
            else
                CopyRectRotated(source, expected, source.GetClientRect(), expected.GetClientRect(), p.Angle);
            TMyBitmap turned;
            maskRaster(k, turned);
            EXPECT_TRUE(sameRaster(turned, expected)) << c.name << " piece " << k;
        }
    }
}

// Outlines placed anywhere in their blocks turn block for block.
TEST(ShapeRenderer, TurnedOutlinesMapBlocksLikeCopyRectRotated)
{
    const TPoint offsets[] = {{0, 0}, {1, 2}, {3, 3}, {6, 5}, {13, 2}};
    for (const TPoint o : offsets) {
        const auto outline = [&] {
            return boxOutline(
                {o.X + 2, o.Y + 1}, {o.X + 41, o.Y + 5}, {o.X + 5, o.Y + 30}, {o.X + 37, o.Y + 27},
                {{o.X + 45, o.Y + 9}, {o.X + 52, o.Y + 6}, {o.X + 55, o.Y + 14}, {o.X + 44, o.Y + 20}});
        };
        TShapeRenderer renderer(400, 400, 3);
        TPieceOutline sides = outline();
        renderer.RenderPieceShape(sides, North);
        TMyBitmap upright;
        rendererMask(renderer, upright);
        const TRect uprightRect =
            Bounds(renderer.Left(), renderer.Top(), renderer.Width(), renderer.Height());
        for (const TAngle angle : {East, South, West}) {
            sides = outline();
            renderer.RenderPieceShape(sides, angle);
            EXPECT_EQ(renderer.Left(), uprightRect.Left);
            EXPECT_EQ(renderer.Top(), uprightRect.Top);
            TMyBitmap turned;
            rendererMask(renderer, turned);
            TMyBitmap expected;
            const bool sideways = angle == East || angle == West;
            expected.SetSize(sideways ? upright.Height : upright.Width,
                             sideways ? upright.Width : upright.Height);
            CopyRectRotated(upright, expected, upright.GetClientRect(), expected.GetClientRect(), angle);
            EXPECT_TRUE(sameRaster(turned, expected)) << o.X << "," << o.Y << " angle " << int(angle);
        }
    }
}

// Shading bytes: the side group in the top two bits, a light level in the
// low six; coverage: the number of covered sub-pixels of an edge pixel.
TEST_F(Shapes, SquarePiecesShadeABandAlongEachSideAndCountEdgeCoverage)
{
    setHeader({"square", 3, 0, 0});
    JigConfig.OutlineMode = TJigConfig::OutlineCard;
    ASSERT_TRUE(shape());
    // Interior piece (1, 1): cell corners at 40-pixel steps, its outline on
    // the first sub-pixel column and row of board pixels 40 and 80.
    const TFormPiece& p = piece(5);
    EXPECT_EQ(p.GetShape(), (TRect{40, 40, 41, 41}));
    const std::vector<uint8_t> shade = decodeSprite(p.ShadeSprite, p.Width, p.Height);
    const std::vector<int32_t> cover = coverage(p);
    auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y * p.Width + x); };
    EXPECT_EQ(shade[at(20, 20)], 0); // neutral inside
    EXPECT_EQ(cover[at(20, 20)], fullCoverage);
    // Light from the top left: top and left bands lighter, right and bottom darker.
    EXPECT_EQ(shade[at(20, 1)], 0 * 64 + 53);
    EXPECT_EQ(shade[at(39, 20)], 1 * 64 + 11);
    EXPECT_EQ(shade[at(20, 39)], 2 * 64 + 11);
    EXPECT_EQ(shade[at(1, 20)], 3 * 64 + 53);
    // The right and bottom columns hold one sub-pixel column of the outline.
    EXPECT_EQ(cover[at(40, 20)], 4);
    EXPECT_EQ(cover[at(20, 40)], 4);
    EXPECT_EQ(cover[at(40, 40)], 1);
    EXPECT_EQ(decodeSprite(p.CoverSprite, p.Width, p.Height)[at(40, 20)], 64 + 4);
    for (int32_t y = 0; y <= 40; ++y)
        EXPECT_TRUE(inside(5, 40, y) && inside(5, y, 40));
}

TEST_F(Shapes, BevelAndShadowDepthFollowTheOutlineModeAndCellSize)
{
    struct Case {
        int32_t mode;
        int32_t width; // 4 columns of cells
        int32_t bevel;
        int32_t shadow;
    };
    const Case cases[] = {
        {TJigConfig::OutlineNone, 160, 1, 2},  {TJigConfig::OutlineFoil, 160, 4, 2},
        {TJigConfig::OutlinePaper, 160, 6, 2}, {TJigConfig::OutlineCard, 160, 12, 2},
        {TJigConfig::OutlineWood, 160, 12, 2}, {TJigConfig::OutlineFoil, 40, 3, 1},
        {TJigConfig::OutlineWood, 40, 4, 1},   {TJigConfig::OutlineWood, 1600, 12, 20},
    };
    for (const Case& c : cases) {
        JigConfig.OutlineMode = c.mode;
        setHeader({"square", 3, 0, 0}, c.width, c.width * 3 / 4, 12);
        ASSERT_EQ(packed(JigHeader.Cols), 4);
        ASSERT_TRUE(shape());
        EXPECT_EQ(jigsaw.BevelWidth, c.bevel) << c.mode << " " << c.width;
        EXPECT_EQ(jigsaw.ShadowDepth, c.shadow) << c.mode << " " << c.width;
    }
}

TEST_F(Shapes, MaskSheetHasSquareCellsAndEveryPieceInItsCell)
{
    for (const JigsawCase& c : everyStyle) {
        setHeader(c);
        jigsaw.NeedFileShapes = false;
        ASSERT_TRUE(shape({North, East})) << c.name;
        const TJigHeader& h = JigHeader;
        EXPECT_TRUE(jigsaw.NeedFileShapes);
        EXPECT_EQ(h.CellWidth % 8, 0) << c.name;
        EXPECT_GE(h.CellWidth, h.CellHeight) << c.name;
        EXPECT_LT(h.CellWidth - h.CellHeight, 8) << c.name;
        EXPECT_EQ(h.SheetWidth, RoundUp16(h.CellWidth * h.Cols)) << c.name;
        EXPECT_EQ(h.SheetHeight, h.CellHeight * h.Rows) << c.name;
        EXPECT_EQ(uint32_t{h.MaskSize}, uint32_t((h.SheetHeight + jigsaw.ShadowDepth) * (h.SheetWidth / 8)))
            << c.name;
        ASSERT_EQ(jigsaw.MaskSheetData.size(), size_t{h.MaskSize}) << c.name;
        int32_t largest = 0;
        for (int32_t k = 0; k < h.PieceCount; ++k) {
            const TFormPiece& p = piece(k);
            largest = std::max({largest, p.Width, p.Height});
            // Nothing of a piece outside its own rectangle in its cell.
            for (int32_t y = 0; y < h.CellHeight; ++y)
                for (int32_t x = 0; x < h.CellWidth; ++x)
                    if (x >= p.Width || y >= p.Height) {
                        ASSERT_FALSE(inside(k, x, y)) << c.name << " piece " << k;
                    }
        }
        EXPECT_EQ(h.CellHeight, largest) << c.name;
        // The rows below the sheet, for the wood side, are empty.
        const size_t sheetBytes = size_t(h.SheetHeight) * (h.SheetWidth / 8);
        EXPECT_TRUE(std::all_of(jigsaw.MaskSheetData.begin() + static_cast<ptrdiff_t>(sheetBytes),
                                jigsaw.MaskSheetData.end(), [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(jigsaw.PieceMasks.empty());
        EXPECT_FALSE(jigsaw.Bezier);
    }
}

// Turning re-renders the outline sprites only.
TEST_F(Shapes, TurningAPieceKeepsTheMaskSheetAndCellSize)
{
    setHeader(everyStyle[0]);
    ASSERT_TRUE(shape());
    const TJigHeader before = JigHeader;
    const std::vector<uint8_t> sheet = jigsaw.MaskSheetData;
    TFormPiece& p = piece(6);
    const TRect shapeBefore = p.GetShape();
    const TSpriteData uprightShade = p.ShadeSprite;
    p.Angle = East;
    TFormPiece* list[] = {&p};
    ASSERT_TRUE(jigsaw.MakePieceShapes(list, false));
    EXPECT_EQ(jigsaw.MaskSheetData, sheet);
    EXPECT_EQ(packed(JigHeader.CellWidth), before.CellWidth);
    EXPECT_EQ(packed(JigHeader.CellHeight), before.CellHeight);
    EXPECT_EQ(uint32_t{JigHeader.MaskSize}, uint32_t{before.MaskSize});
    EXPECT_EQ(p.GetShape(), shapeBefore);
    EXPECT_NE(p.ShadeSprite, uprightShade);

    // The sprites are those a recut at that angle gives.
    const TSpriteData turnedShade = p.ShadeSprite;
    const TSpriteData turnedCover = p.CoverSprite;
    ASSERT_TRUE(shape({North, North, North, North, North, North, East}));
    EXPECT_EQ(piece(6).ShadeSprite, turnedShade);
    EXPECT_EQ(piece(6).CoverSprite, turnedCover);
}

TEST_F(Shapes, ShapingOnAllCoresGivesTheSameShapesAsOnOne)
{
    setHeader(everyStyle[5], 640, 480, 300);
    jigsaw.ShapeThreads = 1;
    ASSERT_TRUE(shape({North, East, South, West, East}));
    const std::vector<uint8_t> sheet = jigsaw.MaskSheetData;
    std::vector<TSpriteData> sprites;
    for (const auto& p : jigsaw.Pieces) {
        sprites.push_back(p->ShadeSprite);
        sprites.push_back(p->CoverSprite);
    }
    jigsaw.ShapeThreads = 4;
    ASSERT_TRUE(shape({North, East, South, West, East}));
    EXPECT_EQ(jigsaw.MaskSheetData, sheet);
    for (size_t k = 0; k < jigsaw.Pieces.size(); ++k) {
        EXPECT_EQ(jigsaw.Pieces[k]->ShadeSprite, sprites[2 * k]) << k;
        EXPECT_EQ(jigsaw.Pieces[k]->CoverSprite, sprites[2 * k + 1]) << k;
    }
}

// The four-fold cut works on a copy of the board size: the header keeps the
// board's own size whenever the progress bar moves.
TEST_F(Shapes, ProgressSeesTheBoardSizeAndTheStatusLineIsClearedAfterwards)
{
    BoardSizeWindow sizes;
    setHeader(everyStyle[0]);
    ASSERT_TRUE(shape());
    ASSERT_FALSE(sizes.widths.empty());
    EXPECT_TRUE(
        std::all_of(sizes.widths.begin(), sizes.widths.end(), [](int32_t w) { return w == boardWidth; }));
    EXPECT_TRUE(sizes.calls.contains(QStringLiteral("status Generating: ")));
    EXPECT_EQ(sizes.statusText, QString());
    EXPECT_EQ(packed(JigHeader.BoardWidth), boardWidth);
    EXPECT_EQ(packed(JigHeader.BoardHeight), boardHeight);
}

TEST_F(Shapes, RefusesHeadersItCannotCutAndKeepsTheBoardSize)
{
    setHeader(everyStyle[0]);
    JigHeader.BoardWidth = 20000; // four times as wide leaves 16 bits
    EXPECT_FALSE(shape());
    EXPECT_EQ(packed(JigHeader.BoardWidth), 20000);
    EXPECT_FALSE(jigsaw.Bezier);

    setHeader(everyStyle[0]);
    JigHeader.Cols = 0;
    EXPECT_FALSE(shape());

    // Without a corner grid there is nothing to turn.
    setHeader(everyStyle[0]);
    jigsaw.CreatePieceList();
    jigsaw.Corners.clear();
    TFormPiece* list[] = {&piece(0)};
    EXPECT_FALSE(jigsaw.MakePieceShapes(list, false));
}

// A piece larger than three cells, or with wrapped coordinates, is cut off at
// the shape mask's size instead of drawing beyond it.
TEST(ShapeRenderer, CutsOffAnOutlineLargerThanTheShapeMask)
{
    TPieceOutline sides = boxOutline({0, 0}, {65535, 0}, {0, 60}, {65535, 60}, {{30, 65535}});
    TShapeRenderer renderer(64, 48, 12);
    renderer.RenderPieceShape(sides, West);
    EXPECT_LE(renderer.Width(), 16);
    EXPECT_LE(renderer.Height(), 12);
    EXPECT_EQ(renderer.ShadeMap().size(), size_t(renderer.Width() * renderer.Height()));

    TPieceOutline empty{};
    renderer.RenderPieceShape(empty, North);
    EXPECT_EQ(renderer.Width(), 1);
    EXPECT_EQ(renderer.Mask(), std::vector<uint8_t>{0xFF});
}
