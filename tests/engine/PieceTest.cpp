/*
 * Checks the piece model on small grids built by the fixture, comparing fields and rectangles with
 * numbers traced by hand. SetUp saves the global header, config and random seed before resetting
 * them, and TearDown restores them, so tests that write these globals leave nothing behind.
 * makeGrid fills the header, creates the pieces, and lays each piece out at its row-major source
 * cell shifted by (1000, 500), each in a chunk of its own, with the next chunk id one past the
 * last. Most tests then call TPieces methods in the order the game would, such as join then
 * detach, or renumber then lock. Two tests use no fixture because they touch only a lone piece or
 * a free function.
 */
#include "engine/Piece.h"
#include "common/PackedField.h"
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A board object's piece part on a grid of equal cells, each piece lying at
// its picture place shifted by (1000, 500), in a chunk of its own.
class PieceModelTest : public ::testing::Test {
protected:
    // The 800 x 600 desk is the bound that ClampToDesk uses below, so its expected rectangles
    // depend on these two values.
    void SetUp() override
    {
        savedHeader = JigHeader;
        savedConfig = JigConfig;
        savedSeed = RandSeed;
        JigHeader = TJigHeader{};
        JigConfig = TJigConfig{};
        JigConfig.DeskWidth = 800;
        JigConfig.DeskHeight = 600;
    }
    // PieceSheet is not restored here; the one test that sets it resets it itself.
    void TearDown() override
    {
        JigHeader = savedHeader;
        JigConfig = savedConfig;
        RandSeed = savedSeed;
    }

    // The header is filled before CreatePieceList so that the list matches the grid; the tests
    // then address pieces 0 .. cols * rows - 1 in row-major order.
    void makeGrid(int32_t cols, int32_t rows, int32_t cell = 40)
    {
        JigHeader.Cols = uint16_t(cols);
        JigHeader.Rows = uint16_t(rows);
        JigHeader.PieceCount = uint16_t(cols * rows);
        JigHeader.CellWidth = uint16_t(cell);
        JigHeader.CellHeight = uint16_t(cell);
        JigHeader.PicWidth = uint16_t(cols * cell);
        JigHeader.PicHeight = uint16_t(rows * cell);
        pieces.CreatePieceList();
        for (auto& p : pieces.Pieces) {
            // Row-major source cell: in a 3-column grid with 40 px cells, index 4 is at column 1,
            // row 1, that is (40, 40).
            p->SetShape(p->Index % cols * cell, p->Index / cols * cell, cell, cell);
            // The offset keeps board positions apart from source positions, so a join that moves a
            // piece shows up as a value such as 1040 rather than 40.
            p->X = p->SourceX + 1000;
            p->Y = p->SourceY + 500;
            // Chunk ids run from 1 to cols * rows, and NextChunkId starts one past them; in a 3 x
            // 1 grid a detached piece therefore gets chunk 4.
            p->ChunkId = uint32_t(p->Index + 1);
        }
        JigHeader.NextChunkId = uint32_t(cols * rows + 1);
    }

    // The index is not range-checked here; callers pass only indexes inside the grid.
    TFormPiece& piece(int32_t index) { return *pieces.Pieces[size_t(index)]; }
    TPieceList all() { return pieces.AllPieces(); }
    // Collects EdgeClass in piece order, so a whole grid can be compared with one vector.
    std::vector<uint8_t> edgeClasses()
    {
        std::vector<uint8_t> out;
        for (auto& p : pieces.Pieces)
            out.push_back(p->EdgeClass);
        return out;
    }

    TPieces pieces;
    TJigHeader savedHeader;
    TJigConfig savedConfig;
    uint32_t savedSeed = 0;
};

// Maps "no piece" to -1 so that the case table can hold plain integers.
int32_t indexOf(const TFormPiece* p)
{
    return p ? p->Index : -1;
}

} // namespace

// The 3 x 2 grid numbers its pieces 0 1 2 over 3 4 5, and sides are numbered top, right, bottom,
// left.
TEST_F(PieceModelTest, NeighboursStopAtTheGridBorder)
{
    makeGrid(3, 2);
    struct TCase {
        int32_t index;
        int32_t expected[4]; // top, right, bottom, left; -1 none
    };
    const std::vector<TCase> cases{
        {0, {-1, 1, 3, -1}},
        {2, {-1, -1, 5, 1}},
        {4, {1, 5, -1, 3}},
        {5, {2, -1, -1, 4}},
    };
    for (const TCase& c : cases) {
        for (int32_t side = 0; side < 4; ++side)
            EXPECT_EQ(indexOf(pieces.Neighbour(piece(c.index), side)), c.expected[side])
                << "piece " << c.index << " side " << side;
    }
    // Side 4 is past the four sides and index 6 is past the six pieces, and both give no piece.
    EXPECT_EQ(pieces.Neighbour(piece(0), 4), nullptr);
    EXPECT_EQ(pieces.PieceByIndex(6), nullptr);
}

// With a at (100, 200), each expected place adds or subtracts the size of whichever piece lies in
// between once turned. East: b goes below at 200 + 50 = 250, and c goes left at 100 - 20 = 80.
// South: b goes to 100 - 40 = 60, and c goes above at 200 - 20 = 180. West: b goes above at 200 -
// 40 = 160, and c goes right at 100 + 30 = 130.
TEST_F(PieceModelTest, PositionNextToFollowsTheNeighboursAngle)
{
    makeGrid(2, 2);
    // Upright sizes: a 50 x 30, its right neighbour b 40 x 30, the one below c 50 x 20.
    TFormPiece& a = piece(0);
    TFormPiece& b = piece(1);
    TFormPiece& c = piece(2);
    a.SetShape(0, 0, 50, 30);
    b.SetShape(50, 0, 40, 30);
    c.SetShape(0, 30, 50, 20);
    a.X = 100;
    a.Y = 200;
    struct TCase {
        TAngle angle;
        TPoint right; // where b goes
        TPoint below; // where c goes
    };
    const std::vector<TCase> cases{
        {North, {150, 200}, {100, 230}},
        {East, {100, 250}, {80, 200}},
        {South, {60, 200}, {100, 180}},
        {West, {100, 160}, {130, 200}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << int(t.angle));
        // East and West are quarter turns, so Width and Height are swapped in the loop below, as
        // the model expects of a turned piece.
        const bool turned = t.angle == East || t.angle == West;
        for (TFormPiece* p : {&a, &b, &c}) {
            p->Angle = t.angle;
            const int32_t w = p == &b ? 40 : 50;
            const int32_t h = p == &c ? 20 : 30;
            p->Width = turned ? h : w;
            p->Height = turned ? w : h;
        }
        EXPECT_EQ(b.PositionNextTo(a), t.right);
        EXPECT_EQ(c.PositionNextTo(a), t.below);
        // Seen from the neighbour the offset is the same the other way round.
        b.MoveNextTo(a);
        EXPECT_EQ(a.PositionNextTo(b), Point(100, 200));
    }
}

// Pieces start at x 1000, 1040 and 1080 in chunks 1 to 3.
TEST_F(PieceModelTest, JoiningCountsSolvedPiecesAndMovesTheDroppedSide)
{
    makeGrid(3, 1);
    TFormPiece& a = piece(0);
    TFormPiece& b = piece(1);
    TFormPiece& c = piece(2);
    b.X += 7; // b lies 7 px right of its place beside a

    // Two loose pieces: b comes to a and both count.
    TRect dirty{};
    // b is the dropped piece. It moves from 1047 back to 1040, so the dirty rectangle joins its
    // old span 1047..1087 with its new one 1040..1080.
    pieces.JoinPieces(a, b, dirty);
    EXPECT_EQ(packed(JigHeader.SolvedCount), 2);
    EXPECT_TRUE(a.Joined && b.Joined);
    EXPECT_EQ(b.ChunkId, a.ChunkId);
    EXPECT_EQ(b.X, a.X + 40);
    EXPECT_EQ(dirty, Rect(1040, 500, 1087, 540)) << "b's old and new rectangles";
    // JoinedSides holds one bit per side in top, right, bottom, left order: a's right is bit 1 and
    // b's left is bit 3.
    EXPECT_EQ(a.JoinedSides, 0b0010);
    EXPECT_EQ(b.JoinedSides, 0b1000);
    EXPECT_FALSE(pieces.AllJoined);

    // A loose piece dropped onto a joined one moves to it and takes its chunk.
    c.X -= 3;
    c.Y += 2;
    dirty = {};
    // c, dropped at (1077, 502), moves to (1080, 500), so the dirty rectangle covers 1077..1120 by
    // 500..542.
    pieces.JoinPieces(c, b, dirty);
    EXPECT_EQ(packed(JigHeader.SolvedCount), 3);
    EXPECT_EQ(c.ChunkId, b.ChunkId);
    EXPECT_EQ(c.BoardRect(), Bounds(1080, 500, 40, 40));
    EXPECT_EQ(dirty, Rect(1077, 500, 1120, 542));
    EXPECT_EQ(pieces.ChunkSize(a), 3);
    EXPECT_EQ(b.JoinedSides, 0b1010);
    // SolvedCount now equals the piece count of 3, and that is when AllJoined turns true.
    EXPECT_TRUE(pieces.AllJoined);

    // Taking the middle out leaves the two ends in their chunk, no longer
    // enclosed by it.
    a.Enclosed = c.Enclosed = true;
    // Removing b splits a from c. b gets a new chunk from NextChunkId (4, which then goes to 5),
    // the count drops by one, and the sides that touched b are cleared.
    pieces.DetachPiece(b);
    EXPECT_FALSE(a.Enclosed);
    EXPECT_FALSE(c.Enclosed);
    EXPECT_EQ(packed(JigHeader.SolvedCount), 2);
    EXPECT_FALSE(b.Joined);
    EXPECT_EQ(b.ChunkId, 4u);
    EXPECT_EQ(packed(JigHeader.NextChunkId), 5u);
    EXPECT_EQ(a.JoinedSides, 0);
    EXPECT_EQ(c.JoinedSides, 0);
    EXPECT_TRUE(a.Joined && c.Joined);
}

// A chunk dropped onto a loose piece adds that one piece to the count, so the
// jigsaw completes with its last piece, not before.
TEST_F(PieceModelTest, AChunkJoiningALoosePieceCountsOnlyThatPiece)
{
    // Pieces 0 and 1 form the chunk, and the count starts at 2 before the loop drops the chunk
    // onto pieces 2 and 3 in turn.
    makeGrid(4, 1);
    TRect dirty{};
    pieces.JoinPieces(piece(0), piece(1), dirty);
    ASSERT_EQ(packed(JigHeader.SolvedCount), 2);
    struct TCase {
        int32_t dropped; // a piece of the chunk
        int32_t loose;
        uint16_t solved;
        bool complete;
    };
    // Each join adds exactly one to the count: 3, then 4, which equals the 4-piece total and only
    // then completes.
    for (const TCase& c : {TCase{1, 2, 3, false}, TCase{2, 3, 4, true}}) {
        pieces.JoinPieces(piece(c.dropped), piece(c.loose), dirty);
        EXPECT_EQ(packed(JigHeader.SolvedCount), c.solved) << "piece " << c.loose << " joins";
        EXPECT_EQ(pieces.AllJoined, c.complete) << "piece " << c.loose << " joins";
        EXPECT_EQ(piece(c.loose).ChunkId, piece(0).ChunkId);
    }
}

// A chunk left with a single piece is no chunk, so detaching one of two makes both pieces loose
// and takes 2 off the count.
TEST_F(PieceModelTest, DetachingFromAChunkOfTwoLeavesBothLoose)
{
    makeGrid(2, 1);
    TRect dirty{};
    pieces.JoinPieces(piece(0), piece(1), dirty);
    piece(0).Dropped = piece(1).Dropped = true;
    ASSERT_EQ(packed(JigHeader.SolvedCount), 2);
    pieces.DetachPiece(piece(1));
    EXPECT_EQ(packed(JigHeader.SolvedCount), 0);
    for (int32_t i : {0, 1}) {
        EXPECT_FALSE(piece(i).Joined);
        EXPECT_FALSE(piece(i).Dropped);
        EXPECT_EQ(piece(i).JoinedSides, 0);
    }
    // The count never goes below 0.
    pieces.DetachPiece(piece(0));
    EXPECT_EQ(packed(JigHeader.SolvedCount), 0);
}

// One piece at home makes its chunk partner at home too. Wood outlines widen the dirty rectangle
// by ShadowDepth, so its bottom becomes 540 + 6.
TEST_F(PieceModelTest, JoiningAPieceAtHomeSpreadsHomeAndWoodGrowsTheDirtyRectangle)
{
    makeGrid(2, 1);
    JigConfig.OutlineMode = TJigConfig::OutlineWood;
    pieces.ShadowDepth = 6;
    piece(1).AtHome = true;
    TRect dirty{};
    pieces.JoinPieces(piece(0), piece(1), dirty);
    EXPECT_TRUE(piece(0).AtHome);
    EXPECT_EQ(piece(0).ChunkId, piece(1).ChunkId);
    EXPECT_EQ(dirty.Bottom, 540 + 6);
    EXPECT_EQ(packed(JigHeader.SolvedCount), 2);
}

// The ids 5, 5, 9, 2, 2 are chosen so that a repeated id, an unsorted order and a gap all occur.
TEST_F(PieceModelTest, ChunkIdsAreRenumberedAndLocked)
{
    makeGrid(5, 1);
    const uint32_t ids[] = {5, 5, 9, 2, 2};
    for (int32_t i = 0; i < 5; ++i)
        piece(i).ChunkId = ids[i];
    JigHeader.NextChunkId = 20;
    // An empty list uses no ids, so NextChunkId stays 20.
    pieces.RenumberChunks({});
    EXPECT_EQ(packed(JigHeader.NextChunkId), 20u);
    // Ids are handed out from NextChunkId in order of first appearance, 5 -> 20, 9 -> 21 and 2 ->
    // 22, which leaves the counter at 23.
    pieces.RenumberChunks(all());
    std::vector<uint32_t> got;
    for (auto& p : pieces.Pieces)
        got.push_back(p->ChunkId);
    EXPECT_EQ(got, (std::vector<uint32_t>{20, 20, 21, 22, 22}));
    EXPECT_EQ(packed(JigHeader.NextChunkId), 23u);

    // Locking gives the home chunk id 0. The other chunks are given the new ids 21 and 23, and the
    // counter moves to 24.
    pieces.LockChunkAtHome(piece(2));
    got.clear();
    for (auto& p : pieces.Pieces)
        got.push_back(p->ChunkId);
    EXPECT_EQ(got, (std::vector<uint32_t>{21, 21, 0, 23, 23}));
    EXPECT_EQ(packed(JigHeader.NextChunkId), 24u);
}

// Classes seen here: 0 corner, 1 top, 2 right, 3 bottom and 4 left. In the 3 x 3 grid, the inner
// piece with template 7 is class 5.
TEST_F(PieceModelTest, EdgeClassesOnThinAndSquareGrids)
{
    makeGrid(1, 4);
    pieces.ClassifyEdges(all());
    EXPECT_EQ(edgeClasses(), (std::vector<uint8_t>{0, 2, 2, 0})) << "one column: the right border wins";

    // In a single row the middle pieces touch both top and bottom, and the top class 1 is the one
    // they get.
    makeGrid(4, 1);
    pieces.ClassifyEdges(all());
    EXPECT_EQ(edgeClasses(), (std::vector<uint8_t>{0, 1, 1, 0})) << "one row";

    makeGrid(3, 3);
    piece(4).Template = 7;
    piece(1).Template = 3;
    pieces.ClassifyEdges(all());
    EXPECT_EQ(edgeClasses(), (std::vector<uint8_t>{0, 1, 0, 4, 5, 2, 0, 3, 0}));
    EXPECT_TRUE(piece(4).IsFunPiece());
    EXPECT_TRUE(piece(1).IsEdgePiece());

    // Only the pieces of the grid whose index is below the list's length are
    // classed, whether or not the list holds them.
    for (int32_t i : {0, 1, 8})
        piece(i).EdgeClass = 6;
    pieces.ClassifyEdges(TPieceList{&piece(8), &piece(1)});
    EXPECT_EQ(piece(0).EdgeClass, ecCorner);
    EXPECT_EQ(piece(1).EdgeClass, ecTop);
    EXPECT_EQ(piece(8).EdgeClass, 6);
}

// Only the classes produced by these argument sets are checked; a negative argument, as in the
// first call, leaves the class the same as a zero would in that call.
TEST(SideShape, ClassesFollowTheKnobsAndTurnRoundTrip)
{
    TFormPiece p;
    p.SetSideShapes(5, 0, -2, 0);
    EXPECT_EQ(p.SideShape, 1);
    p.SetSideShapes(1, 1, 0, 0);
    EXPECT_EQ(p.SideShape, 5);
    p.SetSideShapes(0, 1, 0, 1);
    EXPECT_EQ(p.SideShape, 10);
    p.SetSideShapes(1, 1, 1, 1);
    EXPECT_EQ(p.SideShape, 15);

    // A clockwise quarter turn moves the top knob to the right: class 1 -> 2.
    p.SetSideShapes(1, 0, 0, 0);
    p.RotateSideShapes(1);
    EXPECT_EQ(p.SideShape, 2);
    p.RotateSideShapes(-1);
    EXPECT_EQ(p.SideShape, 1);

    // For all 16 classes, turns count modulo 4 and a negative count turns back, so n then 4 - n,
    // or n + 4 then -n, must return the class unchanged.
    for (uint8_t shape = 0; shape < 16; ++shape) {
        for (int32_t n = 0; n < 4; ++n) {
            p.SideShape = shape;
            p.RotateSideShapes(n);
            p.RotateSideShapes(4 - n);
            EXPECT_EQ(p.SideShape, shape) << "class " << int(shape) << " turned " << n;
            p.RotateSideShapes(n + 4);
            p.RotateSideShapes(-n);
            EXPECT_EQ(p.SideShape, shape);
        }
    }
}

// The values test unsigned ordering (0x80000001 and 0x90000000 sort last), ties within a class,
// and 16-bit keys read as signed.
TEST_F(PieceModelTest, SortOrders)
{
    makeGrid(5, 1);
    struct TFields {
        uint32_t chunk;
        uint8_t edge;
        uint8_t shape;
        uint16_t templ;
        int32_t x;
        int32_t y;
        uint32_t colour;
        uint16_t key;
    };
    const TFields fields[] = {
        {0x80000001u, 6, 3, 0, 10, 20, 500, 100},
        {1, 5, 9, 4, 0, 0, 30, 40000},
        {7, 0, 2, 0, 300, 1, 0x90000000u, 65534},
        {7, 6, 3, 0, 5, 21, 7, 0},
        {2, 5, 1, 2, 0, 0, 1, 32767},
    };
    for (int32_t i = 0; i < 5; ++i) {
        TFormPiece& p = piece(i);
        const TFields& f = fields[i];
        p.ChunkId = f.chunk;
        p.EdgeClass = f.edge;
        p.SideShape = f.shape;
        p.Template = f.templ;
        p.X = f.x;
        p.Y = f.y;
        p.ColourOrder = f.colour;
        p.RandomKey = f.key;
    }
    struct TCase {
        int32_t mode;
        std::vector<int32_t> order;
    };
    // psChunk sorts ids 1, 2, 7, 7, 0x80000001 ascending. psColour sorts 1, 7, 30, 500,
    // 0x90000000. psShapeColour puts class 0 first, then orders within each class by colour: 1
    // before 30, and 7 before 500.
    const std::vector<TCase> cases{
        {psChunk, {1, 4, 2, 3, 0}},
        // Class 5 by template; class 6 row by row (y x desk width + x): piece 0
        // at (10, 20) comes before piece 3 at (5, 21).
        {psShape, {2, 4, 1, 0, 3}},
        {psColour, {4, 3, 1, 0, 2}},
        {psShapeColour, {2, 4, 1, 3, 0}},
        {psRandom, {1, 2, 3, 0, 4}}, // 40000 and 65534 are negative as 16-bit keys
    };
    for (const TCase& c : cases) {
        TPieceList list = all();
        SortPieceList(list, c.mode);
        std::vector<int32_t> got;
        for (TFormPiece* p : list)
            got.push_back(p->Index);
        EXPECT_EQ(got, c.order) << "mode " << c.mode;
    }
    TPieceList list = all();
    // Mode 5 matches no ps constant above.
    SortPieceList(list, 5);
    EXPECT_EQ(list, all()) << "an unknown mode leaves the list";
}

// The expected values keep the right edge between L + m and R + m and the top edge between T - m
// and B - m. For example, a right edge at 835 is pulled back to 820, and a top at -25 moves to -20
// while the left edge at -30 stays.
TEST_F(PieceModelTest, KeepInRectLeavesAMarginInside)
{
    makeGrid(2, 2, 40); // margin min(40 div 2, 40) = 20
    const TRect bounds = Rect(0, 0, 800, 600);
    struct TCase {
        const char* name;
        TRect r;
        TRect expected;
    };
    const std::vector<TCase> cases{
        {"inside", Rect(100, 100, 140, 140), Rect(100, 100, 140, 140)},
        {"wholly left", Rect(-100, 100, -60, 140), Rect(-20, 100, 20, 140)},
        {"at the left margin", Rect(-20, 100, 20, 140), Rect(-20, 100, 20, 140)},
        {"wholly above", Rect(100, -90, 140, -50), Rect(100, -20, 140, 20)},
        {"wholly right", Rect(900, 100, 940, 140), Rect(780, 100, 820, 140)},
        {"wholly below", Rect(100, 700, 140, 740), Rect(100, 580, 140, 620)},
        {"over the top-left corner", Rect(-30, -25, 60, 60), Rect(-30, -20, 60, 65)},
        {"over the bottom-right corner", Rect(750, 560, 835, 640), Rect(735, 560, 820, 640)},
    };
    for (const TCase& c : cases) {
        TRect r = c.r;
        // KeepInRect is expected to return true exactly when it changed the rectangle.
        EXPECT_EQ(pieces.KeepInRect(r, bounds), !(c.r == c.expected)) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
    }
    // Large cells keep at most 40 px inside.
    makeGrid(2, 2, 100);
    TRect r = Rect(-200, 100, -150, 150);
    EXPECT_TRUE(pieces.KeepInRect(r, bounds));
    EXPECT_EQ(r.Right, 40);
}

// Half a 40 px cell is 20, so every edge may sit at most 20 px outside the 800 x 600 desk: -25
// becomes -20, and the right edge at 830 becomes 820.
TEST_F(PieceModelTest, ClampToDeskAllowsHalfACellOutside)
{
    makeGrid(2, 2, 40);
    struct TCase {
        TRect r;
        TRect expected;
    };
    const std::vector<TCase> cases{
        {Rect(-20, -20, 20, 20), Rect(-20, -20, 20, 20)},
        {Rect(-25, -21, 15, 19), Rect(-20, -20, 20, 20)},
        {Rect(790, 570, 830, 630), Rect(780, 560, 820, 620)},
        {Rect(780, 580, 820, 620), Rect(780, 580, 820, 620)},
    };
    for (const TCase& c : cases) {
        TRect r = c.r;
        EXPECT_EQ(pieces.ClampToDesk(r), !(c.r == c.expected));
        EXPECT_EQ(r, c.expected);
    }
}

TEST_F(PieceModelTest, FindPieceInRectSearchesTheShrunkAreaFromBothEnds)
{
    // The shrunk area is (20, 20, 180, 180), and a piece counts only if it reaches into it by more
    // than touching.
    makeGrid(3, 1, 40); // the area shrinks by 20 on each side
    const TRect area = Rect(0, 0, 200, 200);
    piece(0).X = -30; // right edge 10: outside the shrunk area
    piece(0).Y = 50;
    piece(1).X = 100;
    piece(1).Y = 100;
    piece(2).X = -19; // right edge 21: one pixel inside
    piece(2).Y = 100;
    // Both piece 1 and piece 2 qualify, and piece 2, at the far end of the list, is the one
    // returned.
    EXPECT_EQ(pieces.FindPieceInRect(all(), area), &piece(2));
    EXPECT_EQ(pieces.FindPieceInRect(TPieceList{&piece(0)}, area), nullptr);
    piece(2).X = -20;
    // Right edge 20 only touches the shrunk area, so piece 2 no longer counts.
    EXPECT_EQ(pieces.FindPieceInRect(TPieceList{&piece(0), &piece(2)}, area), nullptr);
    EXPECT_EQ(pieces.FindPieceInRect({}, area), nullptr);
    // A chunk of one piece, and the middle piece of an odd list, are searched too.
    EXPECT_EQ(pieces.FindPieceInRect(TPieceList{&piece(1)}, area), &piece(1));
    EXPECT_EQ(pieces.FindPieceInRect(TPieceList{&piece(0), &piece(1), &piece(2)}, area), &piece(1));
    // Shrinking 30 by 20 on each side leaves no area, so nothing can be found.
    EXPECT_EQ(pieces.FindPieceInRect(all(), Rect(0, 0, 30, 30)), nullptr) << "area smaller than a cell";
}

TEST_F(PieceModelTest, StoredPositionsScaleWithTheAreaAndRoundToEven)
{
    makeGrid(5, 2, 20); // picture 100 x 40
    TFormPiece& p = piece(0);
    // StoredX = (30 - 10) * 100 / 200 + 10 = 20 and StoredY = (12 - 2) * 40 / 40 + 2 = 12, mapping
    // area pixels to picture pixels.
    p.SetPosition(30, 12, Rect(10, 2, 210, 42));
    EXPECT_DOUBLE_EQ(p.StoredX, (30 - 10) * 100 / 200.0 + 10);
    EXPECT_DOUBLE_EQ(p.StoredY, (12 - 2) * 40 / 40.0 + 2);

    struct TCase {
        double stored;
        int32_t expected;
    };
    // Area (0, 0, 50, 20): half the picture's size.
    const std::vector<TCase> cases{
        {5, 2},
        {7, 4},
        {-5, -2},
        {9, 4},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {1e300, 1 << 20},
        {-1e300, -(1 << 20)},
    };
    for (const TCase& c : cases) {
        p.StoredX = c.stored;
        p.StoredY = 0;
        p.PlaceFromStored(Rect(0, 0, 50, 20));
        EXPECT_EQ(p.X, c.expected) << c.stored;
    }
    // Without a picture size the position cannot be scaled: it goes to the area's corner.
    JigHeader.PicWidth = 0;
    p.StoredX = 40;
    p.PlaceFromStored(Rect(7, 0, 50, 20));
    EXPECT_EQ(p.X, 7);
    // An empty area keeps the coordinate.
    p.X = 33;
    p.StorePosition(Rect(5, 5, 5, 5));
    EXPECT_DOUBLE_EQ(p.StoredX, 33);
}

// Home for piece 1 with offset (100, 50) is (140, 50). It counts only within 2 px on each axis,
// only when dropped, and only when upright.
TEST_F(PieceModelTest, HomeWithinTwoPixelsUprightAndPlaced)
{
    makeGrid(2, 1);
    TFormPiece& p = piece(1); // source (40, 0)
    struct TCase {
        int32_t dx;
        int32_t dy;
        bool placed;
        TAngle angle;
        bool home;
    };
    const std::vector<TCase> cases{
        {2, -2, true, North, true},  {3, 0, true, North, false}, {0, -3, true, North, false},
        {0, 0, false, North, false}, {0, 0, true, East, false},
    };
    for (const TCase& c : cases) {
        p.X = 100 + 40 + c.dx;
        p.Y = 50 + c.dy;
        p.Dropped = c.placed;
        p.Angle = c.angle;
        p.CheckHome(100, 50);
        EXPECT_EQ(p.AtHome, c.home) << c.dx << "," << c.dy;
    }
    p.AtHome = true;
    // Pieces marked AtHome are put at source + offset, so left = 40 + 100; piece 0 is not marked
    // and keeps x 1000.
    pieces.PlaceHomePieces(TPieceList{&p, &piece(0)}, 100, 50, Rect(0, 0, 80, 40));
    EXPECT_EQ(p.BoardRect().Left, 140);
    EXPECT_EQ(piece(0).X, 1000) << "pieces not at home stay";
}

TEST_F(PieceModelTest, ScatterDrawsXThenYThenKeyAndKeepsPiecesInTheArea)
{
    // Piece 3 is joined, so scatter leaves it alone and handles only the other five.
    makeGrid(3, 2, 40);
    piece(3).Joined = true;
    const TRect area = Rect(0, 0, 400, 300);
    // The first piece's draws: x below R - L + 1 + (40 div 8 - 40), y likewise, then its key.
    RandSeed = 12345;
    // R - L + 1 + (40 div 8 - 40) = 400 + 1 + 5 - 40 = 366, written here as 400 + 1 - 35.
    const int32_t firstX = LcgRandom(400 + 1 - 35);
    const int32_t firstY = LcgRandom(300 + 1 - 35);
    const int32_t firstKey = LcgRandom(65535);
    RandSeed = 12345;
    pieces.ScatterPieces(all(), area);
    EXPECT_EQ(piece(0).BoardRect(), Bounds(firstX, firstY, 40, 40));
    EXPECT_EQ(piece(0).RandomKey, firstKey);
    EXPECT_EQ(piece(3).X, 1000 + 0) << "joined pieces stay";
    for (int32_t i : {0, 1, 2, 4, 5}) {
        const TRect r = piece(i).BoardRect();
        EXPECT_GE(r.Left, area.Left);
        EXPECT_LE(r.Left, area.Right - 35) << "x below R - L + 1 + (40 div 8 - 40)";
        EXPECT_FALSE(piece(i).Dropped || piece(i).AtHome);
        EXPECT_NE(piece(i).ChunkId, piece(3).ChunkId);
    }
    // Each of the five loose pieces takes a new chunk id, so the counter goes from 7 to 12.
    EXPECT_EQ(packed(JigHeader.NextChunkId), 7u + 5u);
    // Scattering also sets edge classes: piece 4, the bottom middle of the 3 x 2 grid, ends as
    // ecBottom.
    EXPECT_EQ(piece(4).EdgeClass, ecBottom);
}

TEST_F(PieceModelTest, ScatterIntoAnAreaNarrowerThanACellNeverAsksForAnEmptyRange)
{
    // R - L + 1 + k = 10 + 1 - 35 = -24: the offset is 0, but each piece
    // still advances the generator three times, so later draws stay in step.
    makeGrid(3, 2, 40);
    const TRect area = Rect(0, 0, 10, 10);
    RandSeed = 99;
    // These two calls advance the seed the way the scatter's x and y draws do, so the key draw
    // that follows matches the first piece's.
    LcgRandom(1);
    LcgRandom(1);
    const int32_t firstKey = LcgRandom(65535);
    uint32_t expectedSeed = 99;
    // Six pieces with three draws each give 18 steps of the generator seed = seed * 134775813 + 1,
    // with wrapping unsigned arithmetic.
    for (int32_t i = 0; i < 6 * 3; ++i)
        expectedSeed = expectedSeed * 134775813u + 1u;
    RandSeed = 99;
    pieces.ScatterPieces(all(), area);
    EXPECT_EQ(RandSeed, expectedSeed);
    TRect first = Bounds(area.Left, area.Top, 40, 40);
    // Piece 0 gets a zero offset and is then kept in the area by the same margin rule, so its
    // expected rectangle is computed the same way.
    pieces.KeepInRect(first, area);
    EXPECT_EQ(piece(0).BoardRect(), first);
    EXPECT_EQ(piece(0).RandomKey, firstKey);
    for (auto& p : pieces.Pieces) {
        const TRect r = p->BoardRect();
        EXPECT_LE(r.Left, area.Right + 20) << "kept overlapping the small area";
        EXPECT_GE(r.Right, area.Left - 20);
        EXPECT_LE(r.Top, area.Bottom + 20);
        EXPECT_GE(r.Bottom, area.Top - 20);
    }
}

TEST_F(PieceModelTest, AlignChunksReassemblesAndBringsLostChunksBack)
{
    // Piece 1 is put into chunk 1 with piece 0 but 13 px off, and piece 2 is put far to the right
    // of the area.
    makeGrid(3, 1, 40);
    // Chunk 1: pieces 0 and 1, with 1 out of place; chunk 3: piece 2 far off the area.
    piece(1).ChunkId = 1;
    piece(1).X += 13;
    piece(2).X = 5000;
    piece(2).Y = 100;
    const TRect area = Rect(0, 0, 2000, 1000);
    // With false, positions are taken from the board rather than from the stored values.
    pieces.AlignChunks(all(), area, false);
    EXPECT_EQ(piece(1).X, piece(0).X + 40);
    EXPECT_EQ(piece(1).Y, piece(0).Y);
    EXPECT_EQ(piece(0).X, 1000) << "a chunk inside the area stays";
    // KeepInRect's rule holds the right edge at most R + 20 = 2020, so x = 1980.
    EXPECT_EQ(piece(2).X, 2000 - 20) << "brought back with a margin inside";

    // From stored positions: the anchor is placed, the rest follow it.
    piece(0).StoredX = 40; // picture 120 wide, area 1200: x 400
    piece(0).StoredY = 10;
    pieces.AlignChunks(all(), Rect(0, 0, 1200, 400), true);
    EXPECT_EQ(piece(0).BoardRect().Left, 400);
    EXPECT_EQ(piece(1).X, 440);
}

TEST_F(PieceModelTest, SnapRectanglesAndNeighbourTowardsAPoint)
{
    makeGrid(3, 3, 40);
    // The half-size is the cell divided by the divisor: 40 / 4 = 10.
    JigConfig.SnapDivisor = 4; // half-size 10
    std::array<TNeighbourSnap, 4> snaps;
    pieces.NeighbourSnapRects(4, snaps);
    EXPECT_FALSE(piece(4).Enclosed);
    ASSERT_EQ(snaps[1].Piece, &piece(5));
    const TPoint p = piece(4).PositionNextTo(piece(5));
    // The rectangle is centred on where piece 4 would sit beside piece 5.
    EXPECT_EQ(snaps[1].Rect, Rect(p.X - 10, p.Y - 10, p.X + 10, p.Y + 10));
    // Piece 0, at the top-left, has no top or left neighbour, so those slots stay empty.
    pieces.NeighbourSnapRects(0, snaps);
    EXPECT_EQ(snaps[0].Piece, nullptr);
    EXPECT_EQ(snaps[3].Piece, nullptr);
    for (int32_t i : {1, 3})
        piece(i).ChunkId = piece(0).ChunkId;
    // Once every existing neighbour of piece 0 shares its chunk, the piece is marked Enclosed.
    pieces.NeighbourSnapRects(0, snaps);
    EXPECT_TRUE(piece(0).Enclosed);

    // Centre of piece 4 is (1060, 560): to the right lies its right side, or
    // its top side when it is turned East.
    EXPECT_EQ(pieces.NeighbourTowards(piece(4), Point(1200, 545)), &piece(5));
    EXPECT_EQ(pieces.NeighbourTowards(piece(4), Point(1060, 400)), &piece(1));
    EXPECT_EQ(pieces.NeighbourTowards(piece(4), Point(1100, 520)), &piece(5)) << "a tie counts as horizontal";
    piece(4).Angle = East;
    // Turned East, the piece's top side faces right on screen, so its top neighbour is chosen.
    EXPECT_EQ(pieces.NeighbourTowards(piece(4), Point(1200, 545)), &piece(1));
    // The facing neighbour in the same chunk: the first other one in side order.
    piece(4).Angle = North;
    piece(5).ChunkId = piece(4).ChunkId;
    // Piece 5 now shares the chunk, so the first other neighbour in side order, the top one, is
    // returned instead.
    EXPECT_EQ(pieces.NeighbourTowards(piece(4), Point(1200, 545)), &piece(1));
    EXPECT_EQ(pieces.NeighbourTowards(piece(0), Point(0, 0)), nullptr) << "every neighbour in its chunk";
}

TEST_F(PieceModelTest, LookUpsByPictureAndSheet)
{
    makeGrid(2, 2, 40);
    // Cells are 40 px, so (45, 39) falls in column 1, row 0, and (80, 0) lies past the 80 px wide
    // picture.
    EXPECT_EQ(pieces.PieceAtSource(45, 39), &piece(1));
    EXPECT_EQ(pieces.PieceAtSource(40, 40), &piece(3));
    EXPECT_EQ(pieces.PieceAtSource(80, 0), nullptr);

    // The sheet: piece 0's cell is opaque only at (3, 4); piece 1's cell is opaque everywhere.
    PieceSheet = std::make_unique<TMyBitmap>();
    PieceSheet->SetSize(80, 40);
    PieceSheet->Clear();
    PieceSheet->SetPixel(3, 4, 0xFF000000u);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 40; x < 80; ++x)
            PieceSheet->SetPixel(x, y, 0x80000000u);
    TFormPiece& p = piece(0);
    p.X = 10;
    p.Y = 20;
    p.Width = 30; // narrower than its cell
    // Point (13, 24) is (3, 4) from the piece's corner at (10, 20), the one opaque pixel of piece
    // 0's cell.
    EXPECT_TRUE(p.ContainsPoint(13, 24));
    EXPECT_FALSE(p.ContainsPoint(14, 24));
    // x 55 is 45 into the sheet, opaque in piece 1's cell, but past the piece's width of 30, so it
    // must not count.
    EXPECT_FALSE(p.ContainsPoint(10 + 45, 24)) << "beyond the piece lies the next cell";
    PieceSheet.reset();
    EXPECT_FALSE(p.ContainsPoint(13, 24));
}

TEST_F(PieceModelTest, RandomTurnsOnlyWithRotationAndForLoosePieces)
{
    makeGrid(4, 4);
    piece(0).Joined = true;
    RandSeed = 5;
    // With rotation off, no draws are made, which the unchanged seed shows.
    pieces.RandomRotate(all(), true);
    EXPECT_EQ(RandSeed, 5u) << "rotation off";
    JigConfig.Rotation = true;
    pieces.RandomRotate(all(), true);
    int32_t turned = 0;
    for (auto& p : pieces.Pieces)
        turned += p->Angle != North;
    // More than 5 of 16 turned allows for draws that land on North, while the joined piece 0 never
    // turns.
    EXPECT_GT(turned, 5);
    EXPECT_EQ(piece(0).Angle, North);
    const TAngle before = piece(1).Angle;
    // With false, angles are left as they are and the turns are recorded in PendingTurns.
    pieces.RandomRotate(all(), false);
    EXPECT_EQ(piece(1).Angle, before);
    int32_t pending = 0;
    for (auto& p : pieces.Pieces)
        pending += p->PendingTurns != 0;
    EXPECT_GT(pending, 5);
    EXPECT_EQ(piece(0).PendingTurns, 0);
}

TEST_F(PieceModelTest, ShapeSpritesAreCodedAndTrimmed)
{
    makeGrid(2, 1);
    const std::vector<uint8_t> shading{0, 33, 0, 0, 0, 0, 40, 40};
    const std::vector<uint8_t> coverage{3, 0, 0, 0, 0, 0, 0, 9};
    // The shading and coverage buffers each hold two rows of four bytes; the sprites of piece 1
    // are expected to be built from them.
    pieces.StoreShapeSprites(1, 2, 2, 4, shading, coverage);
    // Rows (0, 33) and (0, 0): 4 + 4 + 5, then 4 + 4.
    EXPECT_EQ(piece(1).ShadeSprite.size(), 21u);
    // Capacity equals size, so no spare storage is kept.
    EXPECT_EQ(piece(1).ShadeSprite.capacity(), 21u);
    EXPECT_EQ(piece(1).CoverSprite.size(), 13u + 8u);
    // Piece 0 keeps its empty sprites when there is no piece of the index asked for.
    pieces.StoreShapeSprites(7, 2, 2, 4, shading, coverage);
    pieces.StoreShapeSprites(-1, 2, 2, 4, shading, coverage);
    EXPECT_TRUE(piece(0).ShadeSprite.empty() && piece(0).CoverSprite.empty());
    EXPECT_EQ(piece(1).ShadeSprite.size(), 21u);
}

// Bytes 0 to 3 map to the four quarter turns; 4 and anything larger give no value.
TEST(Angle, OnlyQuarterTurnsComeFromBytes)
{
    EXPECT_EQ(AngleFromByte(0), North);
    EXPECT_EQ(AngleFromByte(3), West);
    EXPECT_FALSE(AngleFromByte(4).has_value());
    EXPECT_FALSE(AngleFromByte(255).has_value());
}
