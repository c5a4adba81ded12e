// Drawing the board's pieces only where no solid middle of a piece above
// covers them, and from pictures shaded ahead of time: every pixel must come
// out as drawing each piece whole, step by step, gives it.
#include "ShapedJigsaw.h"

#include "engine/Occlusion.h"
#include "engine/PieceSheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace {

using shapetest::everyStyle;

constexpr uint32_t marker = 0x12345678u;
constexpr int32_t deskW = 220;
constexpr int32_t deskH = 170;

class OverdrawTest : public shapetest::ShapedJigsaw {
protected:
    // A jigsaw of the style in the outline mode, its pieces heaped on the
    // top-left of the desk so that they overlap a lot.
    void lay(const shapetest::JigsawCase& style, int32_t outline, int32_t wanted = 12)
    {
        setBoardLook(outline);
        setHeader(style, boardWidth, boardHeight, wanted);
        ASSERT_TRUE(shape());
        jigsaw.InitBoard();
        paintRampPicture();
        RandSeed = 31;
        JigHeader.NextChunkId = 1;
        jigsaw.ScatterPieces(jigsaw.AllPieces(), Rect(0, 0, 130, 110));
        JigHeader.GhostX = ghostCentreFraction;
        JigHeader.GhostY = ghostCentreFraction;
        jigsaw.SetMode(jmPlay);
        jigsaw.SetBoardSize(deskW, deskH);
    }

    // The board inside clip as drawing every piece whole gives it: the
    // background, then each piece of the board in turn by the steps one by one.
    void drawWhole(const TRect& clip, TMyBitmap& out)
    {
        out.SetPixelFormat(pf32bit);
        out.SetSize(deskW, deskH);
        jigsaw.Mural->CopyRect(out.GetClientRect(), out);
        const bool outline = JigConfig.OutlineMode != TJigConfig::OutlineNone;
        TSprite& sprite = *PieceSprite;
        for (const TFormPiece* p : jigsaw.Board()->Pieces) {
            const TRect d = IntersectRect(IntersectRect(p->BoardRect(), out.GetClientRect()), clip);
            if (p->Hidden || d.isEmpty())
                continue;
            if (!outline || JigConfig.AutoOutline)
                sprite.SkipSides = p->JoinedSides;
            TMyBitmap& work = jigsaw.WorkBitmap();
            sprite.Draw(smSave, p->CoverSprite, out, p->X, p->Y, p->Width, p->Height, &d, &work);
            out.Blit(d, *PieceSheet, OffsetRect(d, p->SheetX - p->X, p->SheetY - p->Y), bmMasked);
            if (outline && !(p->Joined && JigConfig.AutoOutline))
                sprite.Draw(smShading, p->ShadeSprite, out, p->X, p->Y, p->Width, p->Height, &d);
            sprite.Draw(smCoverage, p->CoverSprite, out, p->X, p->Y, p->Width, p->Height, &d, &work);
            sprite.SkipSides = 0;
        }
    }

    // Redraws clip on a board filled with a marker and checks it against
    // drawing every piece whole.
    void expectRedrawMatches(const TRect& clip)
    {
        const TRect inside = IntersectRect(clip, BoardBitmap->GetClientRect());
        TMyBitmap expected;
        drawWhole(inside, expected);
        for (int32_t y = 0; y < deskH; ++y)
            for (int32_t x = 0; x < deskW; ++x)
                BoardBitmap->SetPixel(x, y, marker);
        jigsaw.RedrawRect(clip);
        for (int32_t y = 0; y < deskH; ++y)
            for (int32_t x = 0; x < deskW; ++x) {
                const uint32_t want = inside.contains(x, y) ? expected.GetPixel(x, y) : marker;
                ASSERT_EQ(BoardBitmap->GetPixel(x, y), want) << x << "," << y;
            }
    }

    // The pixels a piece's drawing covers whole on the board, at least.
    int64_t solidPixels() const
    {
        int64_t n = 0;
        for (const auto& p : jigsaw.Pieces)
            for (const TRowSpan& r : p->SolidRows)
                n += std::max(0, r.Right - r.Left);
        return n;
    }
};

const TRect clips[] = {Rect(0, 0, deskW, deskH), Rect(13, 7, 101, 66), Rect(40, 30, 41, 95),
                       Rect(-20, 50, 90, 400)};

TEST_F(OverdrawTest, HeapedPiecesDrawAsWholePiecesInEveryOutlineMode)
{
    const int32_t modes[] = {TJigConfig::OutlineNone, TJigConfig::OutlineFoil, TJigConfig::OutlinePaper,
                             TJigConfig::OutlineCard};
    for (const auto& style : {everyStyle[0], everyStyle[3], everyStyle[5]})
        for (const int32_t mode : modes)
            for (const bool autoOutline : {false, true}) {
                SCOPED_TRACE(testing::Message() << style.name << " mode " << mode << " auto " << autoOutline);
                lay(style, mode);
                JigConfig.AutoOutline = autoOutline;
                // Some pieces joined on some sides: unshaded and sharp there with the automatic outline.
                for (int32_t k = 0; k < 4; ++k) {
                    piece(k).Joined = true;
                    piece(k).JoinedSides = uint8_t(1 + k * 3 % 15);
                }
                for (const TRect& clip : clips)
                    expectRedrawMatches(clip);
                EXPECT_GT(solidPixels(), 0) << "the solid middles were found";
            }
}

// A piece turned, its shape made again or its sheet drawn again is drawn from
// its new image, not from what was kept of the old one.
TEST_F(OverdrawTest, KeptPicturesFollowTurnsAndNewSheets)
{
    lay(everyStyle[1], TJigConfig::OutlineFoil);
    expectRedrawMatches(clips[0]);
    for (const int32_t k : {2, 7}) {
        TPieceList turned{&piece(k)};
        jigsaw.ApplyTurns(turned, 1, false, false);
        jigsaw.RemakeShapes(turned);
        ASSERT_TRUE(piece(k).Drawing == nullptr);
        // Bring it to the top, where a stale solid middle would hide others wrongly.
        auto& list = jigsaw.Board()->Pieces;
        std::erase(list, &piece(k));
        list.push_back(&piece(k));
        expectRedrawMatches(clips[0]);
    }
    // A new picture in the sheet.
    for (int32_t y = 0; y < boardHeight; ++y)
        for (int32_t x = 0; x < boardWidth; ++x)
            jigsaw.Picture.setPixel(x, y, 0xFF000000u | uint32_t(y * 3 % 256) << 16 | uint32_t(x % 256));
    jigsaw.DrawSheet(jigsaw.MaskSheetData);
    expectRedrawMatches(clips[0]);
    expectRedrawMatches(clips[1]);
}

// Hidden pieces hide nothing; a piece covered whole by one above is skipped.
TEST_F(OverdrawTest, HiddenPiecesHideNothingAndCoveredOnesAreSkipped)
{
    lay(everyStyle[2], TJigConfig::OutlinePaper);
    auto& list = jigsaw.Board()->Pieces;
    TFormPiece& top = *list.back();
    TFormPiece& under = *list.front();
    // The bottom piece right under the top one: at most its edge pixels show.
    under.X = top.X;
    under.Y = top.Y;
    expectRedrawMatches(clips[0]);
    top.Hidden = true;
    expectRedrawMatches(clips[0]);
    top.Hidden = false;
    for (const TRect& clip : clips)
        expectRedrawMatches(clip);
}

// The bit map of covered pixels against a plain model, across word edges.
TEST(OcclusionMap, UncoveredSpansAndCoverMatchAPlainModel)
{
    const TRect area = Rect(-30, 5, 170, 9); // 200 columns: four words a row
    TOcclusionMap map;
    map.Reset(area);
    std::vector<std::vector<bool>> model(size_t(area.height()), std::vector<bool>(size_t(area.width())));
    std::mt19937 random(5);
    const auto column = [&](int32_t span) { return int32_t(random() % uint32_t(span)); };
    for (int32_t step = 0; step < 2000; ++step) {
        const int32_t y = area.Top + column(area.height());
        int32_t a = area.Left - 10 + column(area.width() + 20);
        int32_t b = area.Left - 10 + column(area.width() + 20);
        if (a > b)
            std::swap(a, b);
        // The expected span: the first and last uncovered pixel of [a, b) inside the area.
        std::optional<int32_t> first;
        int32_t last = 0;
        for (int32_t x = std::max(a, area.Left); x < std::min(b, area.Right); ++x)
            if (!model[size_t(y - area.Top)][size_t(x - area.Left)]) {
                if (!first)
                    first = x;
                last = x;
            }
        const TRowSpan open = map.Uncovered(y, a, b);
        if (!first) {
            ASSERT_TRUE(open.empty()) << step;
        } else {
            ASSERT_EQ(open.Left, *first) << step;
            ASSERT_EQ(open.Right, last + 1) << step;
        }
        // Cover a short span now and then, so that the row is not soon full.
        if (step % 3 == 0) {
            const int32_t c = a + column(8);
            const int32_t d = std::min(b, c + 1 + column(40));
            map.Cover(y, c, d);
            for (int32_t x = std::max(c, area.Left); x < std::min(d, area.Right); ++x)
                model[size_t(y - area.Top)][size_t(x - area.Left)] = true;
        }
    }
    // Rows outside the area are never covered or in sight.
    EXPECT_TRUE(map.Uncovered(area.Top - 1, 0, 10).empty());
    map.Cover(area.Bottom, 0, 10);
    map.Reset(Rect(0, 0, 0, 0));
    EXPECT_TRUE(map.Uncovered(0, 0, 10).empty());
}

} // namespace
