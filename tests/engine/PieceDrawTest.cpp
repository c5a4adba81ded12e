// Drawing pieces (picture, outline shading, edge blend, wood sides, identity
// map, back buffer), turning their images and the small list operations, on
// a hand-made sheet of two 4 x 3 pieces.
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "engine/Dirty.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The target is filled with this, so any pixel that drawing leaves alone reads back as it.
constexpr uint32_t backgroundPixel = 0xFF102030u;
constexpr uint32_t woodPixel = 0xFF0C0B0Au; // palette entry (red 0C, green 0B, blue 0A)
// The wood side sprite holds this palette index, and the constructor sets entry 7 so drawn wood
// equals woodPixel.
constexpr uint8_t woodIndex = 7;
constexpr int32_t pieceW = 4;
constexpr int32_t pieceH = 3;
// Copied into ShadowDepth: the number of wood rows below each piece.
constexpr int32_t depth = 2;
// Shading level 40 brightens each colour byte by 2 x (40 - 32).
constexpr uint8_t shadeLevel = 40;
// 2 x (40 - 32) = 16, the step expected on every colour byte of the shaded pixel (1, 1).
constexpr int32_t shadeStep = 16;
// Half coverage on side 0 (top) and on side 2 (bottom).
constexpr uint8_t halfTop = 8;
// 2 << 6 | 8 = 136: the low six bits hold the coverage 8 of 16 and the top two bits the side
// number. halfTop has side bits 0.
constexpr uint8_t halfBottom = 2 << 6 | 8;

// The picture pixel (x, y) of piece k; (3, 0) is transparent.
uint32_t picturePixel(int32_t k, int32_t x, int32_t y)
{
    // Alpha 0, so drawing must leave the background showing here.
    if (x == 3 && y == 0)
        return 0;
    // Red 40 + 10x + k, green 60 + 10y, blue 90 + k, all well below 255, so every pixel differs by
    // piece and position. For example, piece 1 at (2, 1) gives 0xFF3D465B.
    return 0xFF000000u | uint32_t(40 + 10 * x + k) << 16 | uint32_t(60 + 10 * y) << 8 | uint32_t(90 + k);
}

// Alpha is kept and each colour byte moves by step, clamped to 0..255. For example, piece 0 at (1,
// 1) has red 50, which becomes 66.
uint32_t shaded(uint32_t p, int32_t step)
{
    uint32_t out = p & 0xFF000000u;
    for (int b = 0; b < 3; ++b)
        out |= uint32_t(std::clamp(int32_t((p >> (8 * b)) & 0xFF) + step, 0, 255)) << (8 * b);
    return out;
}

// Piece byte blended with the background by coverage c of 16, alpha of the piece.
uint32_t blended(uint32_t piece, uint32_t under, int32_t c)
{
    // Integer division truncates toward zero. With c = 8 the red of piece 0 at (0, 0), which is
    // 40, over the background's 16 gives 16 + 24 * 8 / 16 = 28.
    uint32_t out = piece & 0xFF000000u;
    for (int b = 0; b < 3; ++b) {
        const int32_t p = int32_t((piece >> (8 * b)) & 0xFF);
        const int32_t q = int32_t((under >> (8 * b)) & 0xFF);
        out |= uint32_t(q + (p - q) * c / 16) << (8 * b);
    }
    return out;
}

// Compresses a w x h byte map, rows w bytes apart, into the sprite form the drawing code reads.
TSpriteData code(const std::vector<uint8_t>& map, int32_t w, int32_t h)
{
    TSpriteData data;
    PieceSprite->Compress(minSpriteBufferBytes, w, h, w, map, data);
    return data;
}

// The tests change the global JigHeader and JigConfig, so the fixture saves both and the
// destructor restores them.
class PieceDrawTest : public ::testing::Test {
protected:
    RecordingMainWindow window;
    TJigsaw jigsaw;
    const TJigHeader savedHeader = JigHeader;
    const TJigConfig savedConfig = JigConfig;
    TMyBitmap target;

    PieceDrawTest()
    {
        // Anti-aliasing with blending on makes edge coverage mix with the background. AutoOutline
        // off makes outlines ignore joins.
        JigConfig.AntiAlias = true;
        JigConfig.AutoOutline = false;
        PieceSprite->SetBlend(true);
        PieceSprite->Palette.palPalEntry[woodIndex] = {0x0C, 0x0B, 0x0A, 0};
        // 8 x 8 cells and a 16 x 8 sheet hold the two pieces side by side, at SheetX 0 and 8.
        JigHeader.CellWidth = 8;
        JigHeader.CellHeight = 8;
        PieceSheet->SetSize(16, 8);
        PieceSheet->Clear();
        for (auto& work : jigsaw.CellBuffer)
            work->SetSize(8, 8);
        jigsaw.ShadowDepth = depth;
        makePieces();
        // Piece 0 covers x 2..5 and piece 1 covers x 8..11, both on rows 2..4. Their wood rows are
        // 5 and 6.
        target.SetSize(16, 10);
        fill(target, backgroundPixel);
    }
    ~PieceDrawTest() override
    {
        JigHeader = savedHeader;
        JigConfig = savedConfig;
    }

    // Two pieces side by side on the board, their images in the sheet.
    void makePieces()
    {
        // The sheet is cleared too, so the turns test can call this again and get the upright
        // images back.
        jigsaw.Pieces.clear();
        PieceSheet->Clear();
        for (int32_t k = 0; k < 2; ++k) {
            auto p = std::make_unique<TFormPiece>();
            p->Index = k;
            p->SheetX = 8 * k;
            p->Width = pieceW;
            p->Height = pieceH;
            // Chunk ids 1 and 2 leave 0 to mean no chunk in the identity map.
            p->ChunkId = uint32_t(k + 1);
            p->X = 2 + 6 * k;
            p->Y = 2;
            for (int32_t y = 0; y < pieceH; ++y)
                for (int32_t x = 0; x < pieceW; ++x)
                    PieceSheet->SetPixel(p->SheetX + x, y, picturePixel(k, x, y));
            std::vector<uint8_t> shade(pieceW * pieceH, 0);
            shade[1 * pieceW + 1] = shadeLevel;
            p->ShadeSprite = code(shade, pieceW, pieceH);
            std::vector<uint8_t> cover(pieceW * pieceH, 0);
            // Pixel (0, 0) lies on the top side and (0, 2) on the bottom side.
            cover[0] = halfTop;
            cover[2 * pieceW] = halfBottom;
            p->CoverSprite = code(cover, pieceW, pieceH);
            // The wood side: the two rows under the piece.
            std::vector<uint8_t> wood(pieceW * (pieceH + depth), 0);
            // Only rows 3 and 4 of the pieceH + depth tall sprite are wood, which puts the wood
            // directly under the piece.
            std::fill(wood.begin() + pieceW * pieceH, wood.end(), woodIndex);
            p->ShadowSprite = code(wood, pieceW, pieceH + depth);
            jigsaw.Pieces.push_back(std::move(p));
        }
    }

    static void fill(TMyBitmap& raster, uint32_t pixel)
    {
        for (int32_t y = 0; y < raster.Height; ++y)
            for (int32_t x = 0; x < raster.Width; ++x)
                raster.SetPixel(x, y, pixel);
    }
    TFormPiece& piece(int32_t k) { return *jigsaw.Pieces[size_t(k)]; }
    TPieceList all() const { return jigsaw.AllPieces(); }
    // Target pixel at (x, y) of piece k.
    uint32_t at(int32_t k, int32_t x, int32_t y) { return target.GetPixel(piece(k).X + x, piece(k).Y + y); }
};

TEST_F(PieceDrawTest, EachOutlineModeShadesBlendsAndAddsWoodSides)
{
    struct Case {
        int32_t mode;
        bool shading;
        bool wood;
    };
    // Only Wood draws sides, and only None leaves pixel (1, 1) unshaded. Edge blending is expected
    // in every mode.
    const Case cases[] = {
        {TJigConfig::OutlineNone, false, false}, {TJigConfig::OutlineFoil, true, false},
        {TJigConfig::OutlinePaper, true, false}, {TJigConfig::OutlineCard, true, false},
        {TJigConfig::OutlineWood, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        JigConfig.OutlineMode = c.mode;
        fill(target, backgroundPixel);
        jigsaw.DrawPieceList(all(), target, nullptr);
        for (int32_t k = 0; k < 2; ++k) {
            EXPECT_EQ(at(k, 2, 1), picturePixel(k, 2, 1));
            EXPECT_EQ(at(k, 3, 0), backgroundPixel) << "transparent pixel";
            EXPECT_EQ(at(k, 1, 1),
                      c.shading ? shaded(picturePixel(k, 1, 1), shadeStep) : picturePixel(k, 1, 1));
            EXPECT_EQ(at(k, 0, 0), blended(picturePixel(k, 0, 0), backgroundPixel, 8));
            EXPECT_EQ(at(k, 0, 2), blended(picturePixel(k, 0, 2), backgroundPixel, 8));
            for (int32_t y = pieceH; y < pieceH + depth; ++y)
                EXPECT_EQ(at(k, 1, y), c.wood ? woodPixel : backgroundPixel) << y;
        }
        // (0, 0) lies outside both pieces. (7, 3) lies between piece 0, which ends at x 5, and
        // piece 1, which starts at x 8.
        EXPECT_EQ(target.GetPixel(0, 0), backgroundPixel);
        EXPECT_EQ(target.GetPixel(7, 3), backgroundPixel) << "between the pieces";
    }
}

TEST_F(PieceDrawTest, AutoOutlineLeavesJoinedSidesSharpAndUnshaded)
{
    JigConfig.OutlineMode = TJigConfig::OutlinePaper;
    JigConfig.AutoOutline = true;
    piece(0).Joined = true;
    // Side 0 is joined, so its edge pixel (0, 0) stays sharp while bottom pixel (0, 2) is still
    // blended.
    piece(0).JoinedSides = 1; // top
    jigsaw.DrawPiece(piece(0), target, nullptr);
    EXPECT_EQ(at(0, 1, 1), picturePixel(0, 1, 1)) << "no shading on a joined piece";
    EXPECT_EQ(at(0, 0, 0), picturePixel(0, 0, 0)) << "joined side not blended";
    EXPECT_EQ(at(0, 0, 2), blended(picturePixel(0, 0, 2), backgroundPixel, 8)) << "free side blended";
    // SkipSides must be back at 0 after the draw, so the joined sides do not carry over to the
    // next piece.
    EXPECT_EQ(PieceSprite->SkipSides, 0);

    // A piece that is not joined keeps its shading.
    jigsaw.DrawPiece(piece(1), target, nullptr);
    EXPECT_EQ(at(1, 1, 1), shaded(picturePixel(1, 1, 1), shadeStep));
}

TEST_F(PieceDrawTest, HiddenPiecesAreDrawnInNoTargetModeNorTheirWoodSides)
{
    JigConfig.OutlineMode = TJigConfig::OutlineWood;
    TPieces::HidePieces(all(), true);
    target.AllocIDMap();
    DirtyBackBuffer->SetSize(16, 10);
    fill(*DirtyBackBuffer, 0xFF445566u);
    // Draws in each of the three identity-map states these tests use: plain drawing, stamping ids,
    // and copying from the back buffer.
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        target.IDMapState = mode;
        jigsaw.DrawPieceList(all(), target, nullptr);
    }
    for (int32_t y = 0; y < target.Height; ++y)
        for (int32_t x = 0; x < target.Width; ++x) {
            ASSERT_EQ(target.GetPixel(x, y), backgroundPixel) << x << "," << y;
            // Hidden pieces stamp no ids either.
            ASSERT_EQ(target.IDMap()[y * target.Width + x], 0u);
        }
    TPieces::HidePieces(all(), false);
    EXPECT_FALSE(piece(0).Hidden || piece(1).Hidden);
}

TEST_F(PieceDrawTest, IdentityMapStampsChunksAndBackBufferFollowsIt)
{
    JigConfig.OutlineMode = TJigConfig::OutlineWood; // the wood sides go into no map
    target.AllocIDMap();
    target.IDMapState = 1;
    jigsaw.DrawPieceList(all(), target, nullptr);
    const auto id = [&](int32_t k, int32_t x, int32_t y) {
        return target.IDMap()[(piece(k).Y + y) * target.Width + piece(k).X + x];
    };
    // The ids read back are the chunk ids, 1 for piece 0 and 2 for piece 1.
    EXPECT_EQ(id(0, 0, 0), 1u);
    EXPECT_EQ(id(1, 2, 2), 2u);
    EXPECT_EQ(id(0, 3, 0), 0u) << "transparent pixel";
    EXPECT_EQ(id(0, 1, pieceH), 0u) << "wood side";
    EXPECT_EQ(target.GetPixel(piece(0).X, piece(0).Y), backgroundPixel) << "pixels untouched";

    DirtyBackBuffer->SetSize(16, 10);
    fill(*DirtyBackBuffer, 0xFF445566u);
    // In state 2 drawing piece 1 copies back-buffer pixels into its shape, while piece 0's area
    // keeps the background.
    target.IDMapState = 2;
    jigsaw.DrawPiece(piece(1), target, nullptr);
    EXPECT_EQ(at(1, 2, 2), 0xFF445566u);
    EXPECT_EQ(at(0, 2, 2), backgroundPixel) << "another chunk";
}

// With a clip the pieces are drawn only inside it; in the Wood mode a piece
// ending up to ShadowDepth - 1 rows above the clip still draws its side into it.
TEST_F(PieceDrawTest, ClipLimitsDrawingAndReachesWoodSidesFromAbove)
{
    JigConfig.OutlineMode = TJigConfig::OutlineWood;
    const int32_t bottom = piece(0).Y + pieceH; // 5
    // The clip top is 5 + 2 - 1 = 6, so only row 6, the last wood row, lies inside the clip: x
    // 2..5 and 8..11.
    const TRect clip = Rect(0, bottom + depth - 1, 16, 10);
    jigsaw.DrawPieceList(all(), target, &clip);
    for (int32_t y = 0; y < target.Height; ++y)
        for (int32_t x = 0; x < target.Width; ++x) {
            const bool side = y == bottom + depth - 1 && ((x >= 2 && x < 6) || (x >= 8 && x < 12));
            ASSERT_EQ(target.GetPixel(x, y), side ? woodPixel : backgroundPixel) << x << "," << y;
        }

    // One row lower nothing of the pieces meets the clip.
    fill(target, backgroundPixel);
    // Clip top 7 lies past the last wood row, 6.
    const TRect below = Rect(0, bottom + depth, 16, 10);
    jigsaw.DrawPieceList(all(), target, &below);
    for (int32_t y = 0; y < target.Height; ++y)
        for (int32_t x = 0; x < target.Width; ++x)
            ASSERT_EQ(target.GetPixel(x, y), backgroundPixel);
}

TEST_F(PieceDrawTest, PiecesPartlyOffTheTargetAreClipped)
{
    JigConfig.OutlineMode = TJigConfig::OutlineFoil;
    // Piece 0 at (-2, -1) puts its pixel (2, 1) at target (0, 0). Piece 1 at (14, 9) puts its
    // pixel (1, 0) at (15, 9). Foil shades only (1, 1), so these pixels are unchanged.
    piece(0).X = -2;
    piece(0).Y = -1;
    piece(1).X = 14;
    piece(1).Y = 9;
    jigsaw.DrawPieceList(all(), target, nullptr);
    EXPECT_EQ(target.GetPixel(0, 0), picturePixel(0, 2, 1));
    EXPECT_EQ(target.GetPixel(0, 1), picturePixel(0, 2, 2));
    EXPECT_EQ(target.GetPixel(15, 9), picturePixel(1, 1, 0));
}

// A work buffer too small for the piece still gives the picture, through
// transfers that clip to every raster; edges beyond the buffer stay sharp.
TEST_F(PieceDrawTest, SmallWorkBufferStillDrawsThePicture)
{
    JigConfig.OutlineMode = TJigConfig::OutlineNone;
    // A 1 x 1 buffer holds only piece pixel (0, 0), so only that edge pixel can be blended.
    jigsaw.CellBuffer[0]->SetSize(1, 1);
    jigsaw.DrawPiece(piece(0), target, nullptr);
    EXPECT_EQ(at(0, 2, 1), picturePixel(0, 2, 1));
    EXPECT_EQ(at(0, 0, 2), picturePixel(0, 0, 2)) << "beyond the buffer: not blended";
    EXPECT_EQ(at(0, 3, 0), backgroundPixel);
    EXPECT_EQ(at(0, 0, 0), blended(picturePixel(0, 0, 0), backgroundPixel, 8)) << "inside the buffer";
}

TEST_F(PieceDrawTest, QuarterTurnsTurnTheSheetImage)
{
    struct Case {
        int32_t extra;
        TAngle angle;
        int32_t w;
        int32_t h;
    };
    // Where source pixel (i, j) of a W x H image lands after the turn.
    const auto turned = [](int32_t turns, int32_t i, int32_t j) -> TPoint {
        switch (turns) {
        case 1:
            return {pieceH - 1 - j, i};
        case 2:
            return {pieceW - 1 - i, pieceH - 1 - j};
        case 3:
            return {j, pieceW - 1 - i};
        default:
            return {i, j};
        }
    };
    const Case cases[] = {
        {1, East, 3, 4}, {2, South, 4, 3}, {3, West, 3, 4}, {4, North, 4, 3}, {-1, West, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        // Each case starts again from the upright piece.
        makePieces();
        TFormPiece& p = piece(0);
        p.AtHome = true;
        jigsaw.ApplyTurns(TPieceList{&p}, c.extra, false, false);
        EXPECT_EQ(p.Angle, c.angle);
        EXPECT_EQ(p.Width, c.w);
        EXPECT_EQ(p.Height, c.h);
        EXPECT_FALSE(p.AtHome);
        EXPECT_EQ(p.PendingTurns, 0);
        // Brings the count into 0..3, e.g. ((-1 % 4) + 4) % 4 = 3 and 4 gives 0.
        const int32_t q = ((c.extra % 4) + 4) % 4;
        for (int32_t j = 0; j < pieceH; ++j)
            for (int32_t i = 0; i < pieceW; ++i) {
                const TPoint to = turned(q, i, j);
                // Piece 0's cell starts at sheet (0, 0), so the turned coordinates are sheet
                // coordinates.
                ASSERT_EQ(PieceSheet->GetPixel(to.X, to.Y), picturePixel(0, i, j)) << i << "," << j;
            }
        EXPECT_EQ(PieceSheet->GetPixel(8, 0), picturePixel(1, 0, 0)) << "the next cell is untouched";
    }
}

TEST_F(PieceDrawTest, PendingTurnsAddToExtraTurnsWithProgressAndWoodSides)
{
    JigConfig.OutlineMode = TJigConfig::OutlineWood;
    // East plus three turns gives North. Piece 1 goes from North by 2 pending plus 3 extra turns,
    // 5 in all, to East. The odd count swaps piece 0's 4 x 3 size.
    piece(0).Angle = East;
    piece(0).PendingTurns = 0;
    piece(1).PendingTurns = 2;
    // With no wood texture there is no wood side to rebuild: it is emptied.
    EdgeTexture->SetSize(0, 0);
    jigsaw.ApplyTurns(all(), 3, true, true);
    EXPECT_EQ(piece(0).Angle, North);
    EXPECT_EQ(piece(0).Width, pieceH);
    EXPECT_EQ(piece(0).Height, pieceW);
    EXPECT_EQ(piece(1).Angle, East) << "2 pending + 3 extra";
    EXPECT_TRUE(piece(0).ShadowSprite.empty());
    // With progress on, the status line shows "Rotating: " at least once during the turns.
    EXPECT_TRUE(window.calls.filter(QStringLiteral("status Rotating: ")).size() >= 1)
        << window.calls.join('\n').toStdString();
    EXPECT_EQ(window.statusText, QString()) << "the status line is emptied";
}

TEST_F(PieceDrawTest, ListOperationsMarkMoveAndCopyShapes)
{
    TPieces::MarkDropped(all(), true);
    EXPECT_TRUE(piece(0).Dropped && piece(1).Dropped);
    // Piece 1 moves from (8, 2) to (9, 1).
    TPieces::OffsetPieces(all(), 1, -1);
    EXPECT_EQ(piece(1).X, 9);
    EXPECT_EQ(piece(1).Y, 1);

    TMyBitmap alpha;
    alpha.SetSize(16, 10);
    alpha.Clear();
    // Opaque picture pixels give alpha FF at their board place, while transparent (3, 0) and the
    // empty corner (0, 0) stay 0.
    TPieces::CopyPieceImages(all(), alpha);
    EXPECT_EQ(alpha.GetPixel(piece(0).X, piece(0).Y) >> 24, 0xFFu);
    EXPECT_EQ(alpha.GetPixel(piece(0).X + 3, piece(0).Y), 0u);
    EXPECT_EQ(alpha.GetPixel(0, 0), 0u);
}

} // namespace
