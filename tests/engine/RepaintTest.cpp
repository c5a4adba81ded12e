// Redrawing rectangles of the off-screen board, the dirty rectangles of drag
// frames, frames drawn in one pass against the same frames drawn step by
// step, and the drag image, on a small jigsaw cut and shaped for real.
#include "ShapedJigsaw.h"

#include "engine/Dirty.h"
#include "engine/JigHeader.h"

#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using shapetest::everyStyle;

constexpr uint32_t marker = 0x12345678u;
constexpr int32_t deskW = 220;
constexpr int32_t deskH = 170;

std::vector<uint32_t> pixelsOf(const TMyBitmap& raster, const TRect& r)
{
    std::vector<uint32_t> out;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            out.push_back(raster.GetPixel(x, y));
    return out;
}

void fill(TMyBitmap& raster, uint32_t pixel)
{
    for (int32_t y = 0; y < raster.Height; ++y)
        for (int32_t x = 0; x < raster.Width; ++x)
            raster.SetPixel(x, y, pixel);
}

// The first pixel of r that differs between the rasters, for messages; none when equal.
std::optional<TPoint> firstDifference(const TMyBitmap& a, const TMyBitmap& b, const TRect& r)
{
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return TPoint{x, y};
    return std::nullopt;
}

// The first pixel where two boards of the desk differ, for messages; none when equal.
std::optional<TPoint> firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return TPoint{int32_t(i % deskW), int32_t(i / deskW)};
    if (a.size() != b.size())
        return TPoint{-1, -1};
    return std::nullopt;
}

// What one drag frame left: the board and the rectangles it asked to paint.
struct TFrameResult {
    std::vector<uint32_t> Board;
    QList<QRect> Invalidated;
};

class RepaintTest : public shapetest::ShapedJigsaw {
protected:
    void SetUp() override
    {
        setBoardLook(TJigConfig::OutlineFoil);
        setHeader(everyStyle[0]);
        ASSERT_TRUE(shape());
        // Every piece on the board, no trays.
        jigsaw.InitBoard();
        paintRampPicture();
        RandSeed = 77;
        JigHeader.NextChunkId = 1;
        jigsaw.ScatterPieces(jigsaw.AllPieces(), Rect(0, 0, deskW, deskH));
        // A new jigsaw's ghost picture lies in the middle.
        JigHeader.GhostX = ghostCentreFraction;
        JigHeader.GhostY = ghostCentreFraction;
        jigsaw.SetMode(jmPlay);
        jigsaw.SetBoardSize(deskW, deskH);
    }

    TMyBitmap& board() { return *BoardBitmap; }

    // Pieces 0, 1 and 4 side by side as in the picture, at (70, 50).
    void placeThreeTogether()
    {
        const TFormPiece& origin = piece(0);
        for (const int32_t k : {0, 1, 4})
            piece(k).SetPosition(70 + piece(k).SourceX - origin.SourceX,
                                 50 + piece(k).SourceY - origin.SourceY, Rect(0, 0, deskW, deskH));
    }

    // Picks the pieces up, then moves the image by each step in turn: the
    // board after every frame. With whole false the one-pass frame is
    // dropped, so that the frames are drawn step by step.
    std::vector<TFrameResult> dragFrames(const std::vector<int32_t>& set, const std::vector<TPoint>& steps,
                                         bool whole)
    {
        jigsaw.SetBoardSize(deskW, deskH);
        jigsaw.DragList.clear();
        TRect rect{};
        for (const int32_t k : set) {
            jigsaw.DragList.push_back(&piece(k));
            rect = rect.isEmpty() ? piece(k).BoardRect() : UnionRect(rect, piece(k).BoardRect());
        }
        jigsaw.DragRect = rect;
        jigsaw.BuildDragImage(6);
        if (!whole)
            jigsaw.DragFrame.Clear();
        EXPECT_EQ(jigsaw.DrawsDragFrameWhole(), whole);
        const TPoint start = jigsaw.DragOrigin();
        std::vector<TFrameResult> frames;
        for (const TPoint& step : steps) {
            window.invalidated.clear();
            jigsaw.RedrawDrag(start.X + step.X, start.Y + step.Y);
            frames.push_back({pixelsOf(board(), board().GetClientRect()), window.invalidated});
        }
        jigsaw.Dirty->Erase();
        TPieces::HidePieces(jigsaw.DragList, false);
        jigsaw.DragList.clear();
        return frames;
    }
};

// A redraw touches only its rectangle, and inside it gives what a full redraw gives.
TEST_F(RepaintTest, RedrawTouchesOnlyItsRectangle)
{
    const TRect rects[] = {Rect(30, 20, 90, 70), Rect(0, 0, 1, 1), Rect(150, 100, 260, 200),
                           Rect(-40, -40, 10, 300)};
    for (const TRect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
        // Move a piece, so that the redraw has something new to show.
        piece(3).OffsetBy(5, 3);
        jigsaw.SetBoardSize(deskW, deskH);
        TMyBitmap full;
        full.SetSize(deskW, deskH);
        full.Blit(full.GetClientRect(), board(), board().GetClientRect(), bmCopy);
        fill(board(), marker);
        window.invalidated.clear();
        jigsaw.RepaintRect(r);
        const TRect inside = IntersectRect(r, board().GetClientRect());
        for (int32_t y = 0; y < deskH; ++y)
            for (int32_t x = 0; x < deskW; ++x) {
                if (inside.contains(x, y)) {
                    ASSERT_EQ(board().GetPixel(x, y), full.GetPixel(x, y)) << x << "," << y;
                    ASSERT_EQ(DirtyBackBuffer->GetPixel(x, y), full.GetPixel(x, y)) << x << "," << y;
                } else {
                    ASSERT_EQ(board().GetPixel(x, y), marker) << x << "," << y;
                }
            }
        ASSERT_EQ(window.invalidated.size(), 1);
        EXPECT_EQ(window.invalidated[0], QRect(r.Left - 1, r.Top - 1, r.width() + 2, r.height() + 2));
    }
}

TEST_F(RepaintTest, BoardShowsBackgroundGhostAndPiecesAndTheBackBufferMatches)
{
    EXPECT_FALSE(firstDifference(board(), *DirtyBackBuffer, board().GetClientRect()).has_value());
    // Every piece's opaque middle shows its picture, as it lies on top of its chunk.
    const TFormPiece& top = *jigsaw.Board()->Pieces.back();
    const int32_t cx = top.Width / 2;
    const int32_t cy = top.Height / 2;
    ASSERT_NE(PieceSheet->GetPixel(top.SheetX + cx, top.SheetY + cy) >> 24, 0u);
    EXPECT_EQ(board().GetPixel(top.X + cx, top.Y + cy) & 0xFFFFFFu,
              PieceSheet->GetPixel(top.SheetX + cx, top.SheetY + cy) & 0xFFFFFFu);
    // Where no piece lies: the plain colour, or the ghost picture over it.
    const TRect ghost = jigsaw.Mural->PictureRect();
    EXPECT_EQ(ghost, Bounds((deskW - boardWidth) / 2, (deskH - boardHeight) / 2, boardWidth, boardHeight));
    int32_t plain = 0;
    int32_t ghostly = 0;
    for (int32_t y = 0; y < deskH; ++y)
        for (int32_t x = 0; x < deskW; ++x) {
            bool covered = false;
            for (const auto& q : jigsaw.Pieces)
                covered = covered || q->BoardRect().contains(x, y);
            if (covered)
                continue;
            const uint32_t pixel = board().GetPixel(x, y);
            if (ghost.contains(x, y)) {
                ++ghostly;
                ASSERT_NE(pixel & 0xFFFFFFu, 0x7798AAu) << x << "," << y;
            } else {
                ++plain;
                ASSERT_EQ(pixel & 0xFFFFFFu, 0x7798AAu) << x << "," << y;
            }
        }
    EXPECT_GT(plain, 0);
    EXPECT_GT(ghostly, 0);
    EXPECT_EQ(jigsaw.Board()->Pieces.size(), jigsaw.Pieces.size());
}

// Emptying the board object forgets the pieces the lists pointed at; a board
// of no size draws nothing and keeps the ghost in the middle.
TEST_F(RepaintTest, EmptiedOrSizelessBoardRedrawsSafely)
{
    jigsaw.Clear();
    EXPECT_EQ(jigsaw.Board(), nullptr);
    EXPECT_TRUE(jigsaw.DragList.empty());
    fill(board(), marker);
    jigsaw.RedrawRect(board().GetClientRect());
    EXPECT_FALSE(firstDifference(board(), jigsaw.Mural->Image, board().GetClientRect()).has_value());

    jigsaw.SetBoardSize(0, 0);
    jigsaw.RepaintRect(Rect(-5, -5, 50, 50));
    EXPECT_EQ(board().Width, 0);
    EXPECT_FLOAT_EQ(JigHeader.GhostX, ghostCentreFraction);
    EXPECT_FLOAT_EQ(JigHeader.GhostY, ghostCentreFraction);
}

TEST_F(RepaintTest, DragStepFollowsTheModeAndCellHeight)
{
    struct Case {
        TJigsawMode mode;
        uint16_t cellHeight;
        int32_t defaultLift;
        int32_t expected;
    };
    const Case cases[] = {
        {jmPlay, 25, 7, 2},   {jmPlay, 29, 7, 2},   {jmPlay, 60, 7, 6},
        {jmPlay, 100, 7, 10}, {jmPlay, 300, 7, 10}, {jmChoose, 25, 3, 10},
        {jmCreate, 60, 1, 2}, {jmCreate, 60, 7, 7}, {jmCreate, 60, 40, 10},
    };
    for (const Case& c : cases) {
        jigsaw.Mode = c.mode;
        JigHeader.CellHeight = c.cellHeight;
        EXPECT_EQ(jigsaw.DragStep(c.defaultLift), c.expected) << int(c.mode) << " " << c.cellHeight;
    }
}

// The drag image is built once; a frame restores exactly what the last frame
// covered and draws the image at its new place, and nothing else changes.
TEST_F(RepaintTest, DragFrameRestoresExactlyTheOldRectangle)
{
    for (const bool shadows : {false, true}) {
        SCOPED_TRACE(shadows);
        JigConfig.Shadows = shadows;
        jigsaw.SetBoardSize(deskW, deskH);
        TFormPiece& p = piece(5);
        jigsaw.DragList = {&p};
        jigsaw.DragRect = p.BoardRect();
        jigsaw.BuildDragImage(JigHeader.CellHeight / 10);
        EXPECT_TRUE(p.Hidden);
        EXPECT_TRUE(jigsaw.ImageBuilt);
        EXPECT_FALSE(jigsaw.OutlineSpriteData.empty());
        EXPECT_EQ(jigsaw.ShadowSpriteData.empty(), !shadows);

        // The back buffer is the board without the dragged piece.
        TMyBitmap back;
        back.SetSize(deskW, deskH);
        back.Blit(back.GetClientRect(), *DirtyBackBuffer, DirtyBackBuffer->GetClientRect(), bmCopy);
        ASSERT_EQ(jigsaw.Dirty->CurCount, 1);
        const TRect atRest = jigsaw.Dirty->Cur[0];
        EXPECT_EQ(atRest, jigsaw.DragRect);
        EXPECT_FALSE(firstDifference(board(), back, Rect(0, 0, deskW, atRest.Top)).has_value());

        const int32_t lift = jigsaw.DragStep(0);
        const TRect next = OffsetRect(jigsaw.DragRect, 17, 9);
        window.invalidated.clear();
        jigsaw.Dirty->Erase();
        jigsaw.DrawDragImageLifted(next, lift);
        jigsaw.Dirty->Update();
        // The old place shows the back buffer again wherever the new image is not.
        for (int32_t y = atRest.Top; y < atRest.Bottom; ++y)
            for (int32_t x = atRest.Left; x < atRest.Right; ++x)
                if (!next.contains(x, y)) {
                    ASSERT_EQ(board().GetPixel(x, y), back.GetPixel(x, y)) << x << "," << y;
                }
        // Nothing outside the two frames changed.
        const TRect both = UnionRect(atRest, next);
        for (int32_t y = 0; y < deskH; ++y)
            for (int32_t x = 0; x < deskW; ++x)
                if (!both.contains(x, y)) {
                    ASSERT_EQ(board().GetPixel(x, y), back.GetPixel(x, y)) << x << "," << y;
                }
        // The image is drawn at its new place.
        EXPECT_NE(pixelsOf(board(), next), pixelsOf(back, next));
        // Overlapping rectangles are merged: the invalidated ones do not
        // overlap (before their 1-px margin) and together cover both frames.
        QRegion covered;
        for (qsizetype i = 0; i < window.invalidated.size(); ++i) {
            const QRect r = window.invalidated[i].adjusted(1, 1, -1, -1);
            EXPECT_FALSE(covered.intersects(r)) << i;
            covered += r;
        }
        const QRegion frames = QRegion(atRest.toQRect()) + QRegion(next.toQRect());
        EXPECT_TRUE((frames - covered).isEmpty());
        if (!shadows) {
            ASSERT_EQ(window.invalidated.size(), 1);
            EXPECT_EQ(window.invalidated[0],
                      QRect(both.Left - 1, both.Top - 1, both.width() + 2, both.height() + 2));
        }

        // Erasing the frame leaves exactly the back buffer.
        jigsaw.Dirty->Erase();
        EXPECT_FALSE(firstDifference(board(), back, board().GetClientRect()).has_value());
        p.Hidden = false;
    }
}

TEST(DirtyRects, MergeIsOnePassAndMarksAbsorbedEntries)
{
    struct Case {
        const char* name;
        std::vector<TRect> first;
        std::vector<TRect> second;
        std::vector<TRect> expected; // Left 32767: absorbed
    };
    const TRect a = Rect(0, 0, 10, 10);
    const TRect b = Rect(5, 5, 15, 15);
    const TRect c = Rect(20, 0, 30, 10);
    const TRect absorbed = Rect(absorbedRectLeft, 0, 30, 10);
    const Case cases[] = {
        {"overlapping", {a}, {b}, {Rect(0, 0, 15, 15)}},
        {"disjoint", {a}, {c}, {a, c}},
        {"touching edges stay apart", {a}, {Rect(10, 0, 20, 10)}, {a, Rect(10, 0, 20, 10)}},
        {"a bridge joins two", {a, c}, {Rect(8, 2, 22, 4)}, {Rect(0, 0, 30, 10), absorbed}},
        {"one pass",
         {a, c},
         {Rect(25, 0, 40, 10), Rect(12, 0, 18, 10)},
         {a, Rect(20, 0, 40, 10), Rect(12, 0, 18, 10)}},
        {"same rectangle twice", {a}, {a}, {a}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TMergedRects list{};
        int32_t n = MergeRects(k.first, list, 0);
        n = MergeRects(k.second, list, n);
        ASSERT_EQ(n, int32_t(k.expected.size()));
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(list[size_t(i)], k.expected[size_t(i)]) << i;
    }
}

TEST(DirtyRects, SeventeenthSpriteOfAFrameIsIgnored)
{
    RecordingMainWindow window;
    TDirty dirty;
    TMyBitmap target;
    target.SetSize(40, 4);
    fill(target, 0xFF000000u);
    dirty.Begin(target);
    TMyBitmap sprite;
    sprite.SetSize(1, 1);
    sprite.SetPixel(0, 0, 0xFFFFFFFFu);
    for (int32_t i = 0; i < 17; ++i)
        dirty.AddSprite(Bounds(2 * i, 0, 1, 1), &sprite, Rect(0, 0, 1, 1));
    EXPECT_EQ(dirty.CurCount, maxDirtyRects);
    EXPECT_EQ(target.GetPixel(30, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.GetPixel(32, 0), 0xFF000000u) << "the 17th is not drawn";
    dirty.AddSpriteMasked(Bounds(34, 0, 1, 1), sprite, Rect(0, 0, 1, 1));
    EXPECT_EQ(target.GetPixel(34, 0), 0xFF000000u);

    dirty.Update();
    EXPECT_EQ(window.invalidated.size(), maxDirtyRects);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("updateBoardNow")));
    dirty.Erase();
    EXPECT_EQ(dirty.PrevCount, maxDirtyRects);
    EXPECT_EQ(dirty.CurCount, 0);
    EXPECT_EQ(target.GetPixel(30, 0), 0xFF000000u);
}

} // namespace

// Every frame gives the pixels and the painted rectangles of the steps one
// by one: with and without shadows, smooth edges on and off, in each outline
// look, for one piece and for three together, on the board, far away, and
// hanging over each edge of the board.
TEST_F(RepaintTest, FramesInOnePassGiveTheStepByStepPixels)
{
    struct Case {
        const char* name;
        int32_t outline;
        bool shadows;
        bool smooth;
        std::vector<int32_t> set;
    };
    const Case cases[] = {
        {"foil, shadow, smooth, three pieces", TJigConfig::OutlineFoil, true, true, {0, 1, 4}},
        {"foil, shadow, one piece", TJigConfig::OutlineFoil, true, true, {5}},
        {"foil, no shadow", TJigConfig::OutlineFoil, false, true, {0, 1, 4}},
        {"foil, shadow, rough edges", TJigConfig::OutlineFoil, true, false, {0, 1, 4}},
        {"no outline, shadow", TJigConfig::OutlineNone, true, true, {0, 1, 4}},
        {"card, shadow", TJigConfig::OutlineCard, true, true, {0, 1, 4}},
        {"wood, shadow", TJigConfig::OutlineWood, true, true, {0, 1, 4}},
        {"wood, no shadow, one piece", TJigConfig::OutlineWood, false, true, {7}},
    };
    // Small steps that overlap the last frame, a jump, and places hanging
    // over the left and top, the right and bottom, and wholly off the board;
    // then (the images are 47 to 90 pixels wide) steps that overlap the last
    // frame by a few columns or rows or only at a corner, that miss it, that
    // leave it touching, and small steps hanging over the top.
    const std::vector<TPoint> steps = {{0, 0},     {3, 2},     {9, 1},     {60, 40},   {-90, -70}, {-95, -68},
                                       {150, 120}, {152, 118}, {149, 121}, {400, 0},   {1, 1},     {88, 5},
                                       {2, 90},    {2, 2},     {-40, 30},  {-40, 122}, {45, -60},  {44, -58}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeThreeTogether();
        JigConfig.OutlineMode = c.outline;
        JigConfig.Shadows = c.shadows;
        PieceSprite->SetBlend(c.smooth);
        const std::vector<TFrameResult> fast = dragFrames(c.set, steps, true);
        const std::vector<TFrameResult> steady = dragFrames(c.set, steps, false);
        ASSERT_EQ(fast.size(), steady.size());
        for (size_t i = 0; i < fast.size(); ++i) {
            SCOPED_TRACE(i);
            const std::optional<TPoint> at = firstDifference(fast[i].Board, steady[i].Board);
            EXPECT_FALSE(at.has_value()) << at->X << "," << at->Y;
            EXPECT_EQ(fast[i].Invalidated, steady[i].Invalidated);
        }
        // The image was really drawn: the frames differ from the board at rest.
        EXPECT_TRUE(firstDifference(fast[1].Board, pixelsOf(board(), board().GetClientRect())).has_value());
    }
    PieceSprite->SetBlend(true);
}

// A frame is drawn step by step again when the image was made for anything
// else (a tray lifted, the ghost picture dragged), or when the back buffer
// no longer has the board's size.
TEST_F(RepaintTest, TheOnePassFrameServesOnlyTheImageItWasMadeFor)
{
    jigsaw.SetBoardSize(deskW, deskH);
    jigsaw.DragList = {&piece(5)};
    jigsaw.DragRect = piece(5).BoardRect();
    jigsaw.BuildDragImage(6);
    EXPECT_TRUE(jigsaw.DrawsDragFrameWhole());
    // Another image of the same size.
    jigsaw.DragImage->SetSize(jigsaw.DragImage->Width, jigsaw.DragImage->Height + 1);
    EXPECT_FALSE(jigsaw.DrawsDragFrameWhole());
    jigsaw.DragImage->SetSize(jigsaw.DragImage->Width, jigsaw.DragImage->Height - 1);
    EXPECT_TRUE(jigsaw.DrawsDragFrameWhole());
    DirtyBackBuffer->SetSize(deskW - 1, deskH);
    EXPECT_FALSE(jigsaw.DrawsDragFrameWhole());
    jigsaw.SyncBackBuffer();
    EXPECT_TRUE(jigsaw.DrawsDragFrameWhole());
    jigsaw.Dirty->Erase();
    TPieces::HidePieces(jigsaw.DragList, false);
    jigsaw.DragList.clear();
}
