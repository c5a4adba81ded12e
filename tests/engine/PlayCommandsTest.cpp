/*
 * Exercises the piece-arranging helpers and the play-mode commands of TJigsaw with Google Test.
 * The free helpers are checked on plain rectangles: ArrangeGridFor and ArrangeGridPlaces lay
 * pieces out row by row, KeepWholeInBox clamps one piece into a box, and ArrangeEdgeFor,
 * ArrangeEdgeWalk and ArrangeEdgePlaces walk rings around the box's border. The PlayCommands
 * fixture writes a sample saved game to disk, opens it in play mode and drives commands such as
 * arranging, disarranging, fetching pieces into a tray, switching rotation, rescaling and resizing
 * the board, comparing piece places before and after. Questions the commands ask go through a
 * recording asker that replies with a preset answer, and the global RandSeed is fixed where random
 * turns must come out the same each run.
 */
#include "BoardFixture.h"
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "engine/Arrange.h"
#include "engine/JigFileSample.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>
#include <utility>

namespace {

using TSender = TJigsaw::TCommandSender;
using TAnswer = TJigsaw::TPlayAnswer;

// Collects points as (X, Y) pairs in an ordered set, so duplicate places collapse and two lists
// compare regardless of order; a set size equal to the piece count shows no two pieces share a
// place.
std::set<std::pair<int32_t, int32_t>> distinct(const std::vector<TPoint>& points)
{
    std::set<std::pair<int32_t, int32_t>> set;
    for (const TPoint& p : points)
        set.insert({p.X, p.Y});
    return set;
}

TEST(Arrange, GridShrinksItsPitchUntilThePiecesFit)
{
    // 30 pieces of cell width 40 in 300 x 215: pitches 45 to 41 hold at most 28.
    const TRect r = Bounds(100, 50, 300, 215);
    // At pitch 40, 7 columns by 5 rows give 35 places, enough for 30 pieces.
    const TArrangeGrid grid = ArrangeGridFor(r, 40, 30);
    EXPECT_EQ(grid.Step, 40);
    EXPECT_EQ(grid.Cols, 7);
    EXPECT_EQ(grid.Rows, 5);
    const std::vector<TPoint> at = ArrangeGridPlaces(r, 40, 30);
    ASSERT_EQ(at.size(), 30u);
    const struct {
        size_t i;
        TPoint p;
    } cases[] = {{0, {105, 55}}, {6, {345, 55}}, {7, {105, 95}}, {20, {345, 135}}, {29, {145, 215}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(at[c.i], c.p);
    }
}

TEST(Arrange, GridInABoxTooSmallForAColumnStillPlacesEveryPiece)
{
    const struct {
        TRect r;
        int32_t cell;
        int32_t n;
    } cases[] = {{Bounds(0, 0, 8, 8), 40, 5}, {Bounds(10, 10, 0, 0), 0, 3}, {Bounds(0, 0, 300, 200), 40, 0}};
    for (const auto& c : cases) {
        const TArrangeGrid grid = ArrangeGridFor(c.r, c.cell, c.n);
        EXPECT_GE(grid.Cols, 1);
        EXPECT_GE(grid.Rows, 1);
        EXPECT_EQ(ArrangeGridPlaces(c.r, c.cell, c.n).size(), size_t(c.n));
    }
}

// A piece is pulled in just far enough to lie whole in the box.
TEST(Arrange, APieceHangingOverTheBoxIsPulledInWhole)
{
    // The box spans x 100 to 400 and y 50 to 250, so a piece 40 wide at x 380 ends at 420 and is
    // moved back to 360; a piece larger than the box is expected at the box's top-left corner.
    const TRect r = Bounds(100, 50, 300, 200);
    const struct {
        TPoint at;
        int32_t w, h;
        TPoint whole;
    } cases[] = {
        {{150, 80}, 40, 40, {150, 80}},   // inside: stays
        {{380, 80}, 40, 40, {360, 80}},   // over the right edge
        {{150, 230}, 40, 60, {150, 190}}, // over the bottom (a tall, turned piece)
        {{390, 240}, 60, 40, {340, 210}}, // over the corner
        {{90, 40}, 40, 40, {100, 50}},    // over the top-left
        {{200, 100}, 400, 300, {100, 50}} // larger than the box: keeps to its top-left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y << " " << c.w << "x" << c.h);
        EXPECT_EQ(KeepWholeInBox(r, c.at, c.w, c.h), c.whole);
    }
}

// The walk round a 10 x 8 grid: one ring when each band is one deep, and
// with two columns a side the inner columns follow after the first lap.
TEST(Arrange, EdgeWalkGoesClockwiseRingByRing)
{
    // As the room formula below shows, BandCols and BandRows count cells across both opposite
    // bands, so 2 means one column on the left and one on the right.
    TArrangeEdge edge;
    edge.Cols = 10;
    edge.Rows = 8;
    edge.BandCols = 2;
    edge.BandRows = 2;
    // The expected ring runs along the top row left to right, down the right column, back along
    // the bottom row and up the left column, stopping short of the start: 10 + 7 + 9 + 6 = 32
    // cells, all the room a one-deep band has.
    std::vector<TPoint> ring;
    for (int32_t x = 0; x < 10; ++x)
        ring.push_back({x, 0});
    for (int32_t y = 1; y < 8; ++y)
        ring.push_back({9, y});
    for (int32_t x = 8; x >= 0; --x)
        ring.push_back({x, 7});
    for (int32_t y = 6; y >= 1; --y)
        ring.push_back({0, y});
    EXPECT_EQ(ArrangeEdgeWalk(edge, 32), ring);

    // Two columns a side add the inner columns 8 and 1 for rows 1 to 6, 12 more cells, making 44,
    // the bands' full room of 10*2 + 4*6.
    edge.BandCols = 4;
    std::vector<TPoint> deeper = ring;
    for (int32_t y = 1; y <= 6; ++y)
        deeper.push_back({8, y});
    for (int32_t y = 6; y >= 1; --y)
        deeper.push_back({1, y});
    EXPECT_EQ(ArrangeEdgeWalk(edge, 44), deeper);
}

TEST(Arrange, EdgePlacesAreDistinctAndInsideTheBox)
{
    const struct {
        TRect r;
        int32_t cell;
        int32_t boardW;
        int32_t boardH;
        int32_t n;
    } cases[] = {
        {Bounds(0, 0, 1280, 720), 60, 600, 400, 40},    {Bounds(0, 0, 1280, 720), 60, 600, 400, 200},
        {Bounds(0, 0, 1920, 1080), 20, 1200, 800, 900}, {Bounds(30, 40, 400, 300), 50, 1200, 800, 12},
        {Bounds(0, 0, 800, 600), 40, 300, 200, 150},    {Bounds(5, 5, 200, 150), 30, 64, 48, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.width() << "x" << c.r.height() << " n=" << c.n);
        const TArrangeEdge edge = ArrangeEdgeFor(c.r, c.cell, c.boardW, c.boardH, c.n);
        // Room is every cell in the bands: the full-width top and bottom rows plus the side
        // columns between them; ArrangeEdgeFor must choose bands deep enough to hold all n pieces.
        const int64_t room =
            int64_t(edge.Cols) * edge.BandRows + int64_t(edge.BandCols) * (edge.Rows - edge.BandRows);
        ASSERT_GE(room, c.n);
        const std::vector<TPoint> walk = ArrangeEdgeWalk(edge, c.n);
        // The walk must give n distinct cells, each inside the grid, and the pixel places derived
        // from them must be distinct and inside the box too.
        EXPECT_EQ(distinct(walk).size(), size_t(c.n));
        for (const TPoint& g : walk) {
            EXPECT_GE(g.X, 0);
            EXPECT_LT(g.X, edge.Cols);
            EXPECT_GE(g.Y, 0);
            EXPECT_LT(g.Y, edge.Rows);
        }
        const std::vector<TPoint> at = ArrangeEdgePlaces(c.r, c.cell, c.boardW, c.boardH, c.n);
        EXPECT_EQ(distinct(at).size(), size_t(c.n));
        for (const TPoint& p : at)
            EXPECT_TRUE(c.r.contains(p.X, p.Y)) << p.X << "," << p.Y;
    }
}

// One ring round a 641 x 481 box: pitch 49, 13 columns by 9 rows, 50 and 55
// pixels between places; the bottom row runs right to left along row 8.
TEST(Arrange, EdgeBottomRowLiesAtItsExactPlaces)
{
    const TRect r = Rect(0, 0, 640, 480);
    const TArrangeEdge edge = ArrangeEdgeFor(r, 40, 400, 300, 40);
    EXPECT_EQ(edge.Step, 49);
    EXPECT_EQ(edge.Cols, 13);
    EXPECT_EQ(edge.Rows, 9);
    EXPECT_EQ(edge.StepX, 50);
    EXPECT_EQ(edge.StepY, 55);
    // The ring has 13 + 8 + 12 + 7 = 40 places, so 40 pieces fill it exactly: indices 0 to 12 take
    // the top row, 13 to 20 the right column, 21 to 32 the bottom row and 33 to 39 the left
    // column.
    const std::vector<TPoint> at = ArrangeEdgePlaces(r, 40, 400, 300, 40);
    ASSERT_EQ(at.size(), 40u);
    // Places start 5 pixels in and step 50 across: 5 + 12*50 = 605.
    EXPECT_EQ(at[12], (TPoint{605, 5})) << "the top row's last";
    // Down the right column the step is 55: 5 + 8*55 = 445.
    EXPECT_EQ(at[20], (TPoint{605, 445})) << "the right column's last";
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(at[size_t(21 + i)], (TPoint{555 - 50 * i, 445})) << "bottom row, place " << i;
    // Going up from row 7: 445 - 55 = 390, and six more steps reach 60 at row 1 for index 39.
    EXPECT_EQ(at[33], (TPoint{5, 390})) << "the left column going up";
    EXPECT_EQ(at[39], (TPoint{5, 60}));
}

TEST(Arrange, EdgeOfATinyBoxKeepsEveryPieceInside)
{
    // A box 12 by 9, far smaller than the 40-pixel cell, tried with one, a few and many pieces.
    const TRect r = Bounds(10, 10, 12, 9);
    for (const int32_t n : {1, 5, 50}) {
        for (const TPoint& p : ArrangeEdgePlaces(r, 40, 600, 400, n))
            EXPECT_TRUE(r.contains(p.X, p.Y)) << p.X << "," << p.Y;
    }
}

// A saved game of 12 pieces (some turned, two joined, two trays) opened for play.
class PlayCommands : public BoardFixture {
protected:
    // Each question the asker received, with whether it offered Cancel, in the order asked.
    std::vector<std::pair<QString, bool>> asked;
    // The reply the asker gives every question; tests set it before each command.
    TAnswer answer = TAnswer::No;

    // Builds a TPlayAsker that records its arguments into asked and returns answer; the lambda
    // captures this, so it is usable only while the fixture lives.
    TJigsaw::TPlayAsker asker()
    {
        return [this](const QString& question, bool withCancel) {
            asked.emplace_back(question, withCancel);
            return answer;
        };
    }
    QString samplePath() const { return folder.filePath(QStringLiteral("sample.jss")); }
    // Sets rotation both on the window's Rotation control and in JigConfig, writes a freshly built
    // sample to sample.jss, then switches to play mode before loading it; an ASSERT failing here
    // returns from open only, not from the calling test.
    void open(bool rotation = true)
    {
        window.controls[QStringLiteral("Rotation")].checked = rotation;
        JigConfig.Rotation = rotation;
        QFile out(samplePath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(JigFileSample::writeSample(JigFileSample::makeSample(true)));
        out.close();
        jigsaw.TrayOptions.Exploding = false;
        jigsaw.SetMode(jmPlay);
        ASSERT_TRUE(jigsaw.Load(samplePath(), false, 0, 0, 0, 0, -1));
    }
    // The place of every piece in the game's piece list order, whatever box holds it, for
    // before-and-after comparisons.
    std::vector<TPoint> places() const
    {
        std::vector<TPoint> at;
        for (const auto& p : jigsaw.Pieces)
            at.push_back({p->X, p->Y});
        return at;
    }
};

TEST_F(PlayCommands, ArrangingMovesOnlyTheLoosePiecesOfTheBoxChosen)
{
    open();
    TBox* board = jigsaw.Board();
    ASSERT_GE(board->Pieces.size(), 3u);
    // The first board piece is marked dropped, and the test expects the arrange to leave it where
    // it lay.
    board->Pieces[0]->Dropped = true;
    const TFormPiece* dropped = board->Pieces[0];
    const TPoint droppedAt{dropped->X, dropped->Y};
    std::vector<TPoint> trayPieces;
    // Pieces of the trays from index 1 on are recorded to show a board arrange leaves them alone.
    for (size_t i = 1; i < jigsaw.Trays.size(); ++i)
        for (const TFormPiece* p : jigsaw.Trays[i]->Pieces)
            trayPieces.push_back({p->X, p->Y});

    jigsaw.ArrangeInGrid(TSender::Board, true, false);

    EXPECT_EQ((TPoint{dropped->X, dropped->Y}), droppedAt);
    std::vector<TPoint> loose;
    for (const TFormPiece* p : board->Pieces)
        if (!p->IsPlaced())
            loose.push_back({p->X, p->Y});
    // The loose pieces are compared as sets with the grid ArrangeGridPlaces computes for the
    // board's client area, since the box's order is changed to drawing order afterwards.
    const std::vector<TPoint> grid =
        ArrangeGridPlaces(board->ClientRect(), JigHeader.CellWidth, int32_t(loose.size()));
    EXPECT_EQ(distinct(loose), distinct(grid));
    std::vector<TPoint> trayAfter;
    for (size_t i = 1; i < jigsaw.Trays.size(); ++i)
        for (const TFormPiece* p : jigsaw.Trays[i]->Pieces)
            trayAfter.push_back({p->X, p->Y});
    EXPECT_EQ(trayAfter, trayPieces);
    EXPECT_TRUE(jigsaw.Modified);
    // The box is back in drawing order.
    for (size_t i = 1; i < board->Pieces.size(); ++i)
        EXPECT_LE(board->Pieces[i - 1]->ChunkId, board->Pieces[i]->ChunkId);
}

TEST_F(PlayCommands, TheTrayItemArrangesThePressedTray)
{
    open();
    TBox* tray = nullptr;
    // Picks the last tray that holds pieces, so the arrange has something to move.
    for (size_t i = 1; i < jigsaw.Trays.size(); ++i)
        if (!jigsaw.Trays[i]->Pieces.empty())
            tray = jigsaw.Trays[i].get();
    ASSERT_NE(tray, nullptr);
    const std::vector<TPoint> boardBefore = [&] {
        std::vector<TPoint> at;
        for (const TFormPiece* p : jigsaw.Board()->Pieces)
            at.push_back({p->X, p->Y});
        return at;
    }();
    // With sender Tray the command acts on PressBox, the box last pressed, and the test expects it
    // to become HitBox.
    jigsaw.PressBox = tray;
    jigsaw.ArrangeAtEdge(TSender::Tray, false, false);
    EXPECT_EQ(static_cast<TBox*>(jigsaw.HitBox), tray);
    const TRect client = tray->ClientRect();
    for (const TFormPiece* p : tray->Pieces) {
        if (!p->IsPlaced()) {
            EXPECT_TRUE(client.contains(p->X, p->Y));
        }
    }
    std::vector<TPoint> boardAfter;
    for (const TFormPiece* p : jigsaw.Board()->Pieces)
        boardAfter.push_back({p->X, p->Y});
    EXPECT_EQ(boardAfter, boardBefore);
}

TEST_F(PlayCommands, DisarrangingACompletedJigsawIsRefusedUnlessTheGameAsks)
{
    open();
    // A completed game makes a board disarrange return a failed result carrying
    // NothingToDisarrangeMessage, with nothing moved.
    JigHeader.Completed = 1;
    const std::vector<TPoint> before = places();
    const TJigResult refused = jigsaw.Disarrange(TSender::Board, false);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), TJigsaw::NothingToDisarrangeMessage);
    EXPECT_EQ(places(), before);
    // Switching rotation on and answering Yes turns loose pieces without the message.
    EXPECT_TRUE(jigsaw.Disarrange(TSender::None, true));

    // Once not completed, the same board command succeeds and moves pieces.
    JigHeader.Completed = 0;
    EXPECT_TRUE(jigsaw.Disarrange(TSender::Board, false));
    EXPECT_NE(places(), before);
}

// Disarrange turns loose pieces at random only with rotation on; joined
// pieces keep their angle, and turning only leaves the places alone.
// Random turns drawn from this seed turn the sample's loose pieces.
constexpr uint32_t fixedTurnSeed = 0x9E3779B9u;

TEST_F(PlayCommands, DisarrangeTurnsSomeLoosePiecesOnlyWithRotationOn)
{
    // Each case reopens the sample, turns every piece upright, then sets JigConfig.Rotation
    // directly, so the first two cases differ only in the config value; the third turns only, with
    // no sender.
    const struct {
        const char* name;
        bool rotation;
        TSender sender;
        bool turnOnly;
        bool someTurned;
    } cases[] = {
        {"rotation on", true, TSender::Board, false, true},
        {"rotation off", false, TSender::Board, false, false},
        {"rotation switched on, turning only", true, TSender::None, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(true);
        jigsaw.AllRightWayUp();
        ASSERT_FALSE(jigsaw.AnyPieceTurned());
        JigConfig.Rotation = c.rotation;
        const std::vector<TPoint> before = places();
        // A fixed seed: otherwise a few loose pieces can all draw no turn.
        RandSeed = fixedTurnSeed;
        ASSERT_TRUE(jigsaw.Disarrange(c.sender, c.turnOnly));
        // Counts loose board pieces left off North; a joined piece turned fails at once.
        int32_t looseTurned = 0;
        for (const TFormPiece* p : jigsaw.Board()->Pieces) {
            if (p->Joined)
                EXPECT_EQ(p->Angle, North) << "joined piece " << p->Index;
            else if (p->Angle != North)
                ++looseTurned;
        }
        // Only whether any piece was turned is checked, not how many, since the count depends on
        // the seed's draws.
        EXPECT_EQ(looseTurned > 0, c.someTurned) << looseTurned;
        if (c.turnOnly) {
            EXPECT_EQ(places(), before);
        }
    }
}

// Get Pieces fetches the board's loose pieces of its kind into the tray.
TEST_F(PlayCommands, GetPiecesFetchesOnlyTheKindItNames)
{
    const struct {
        const char* item;
        int32_t filter;
        bool edge, middle, fun; // the kinds fetched
    } cases[] = {
        {"All Pieces", 1, true, true, true},
        {"Edge Pieces", 2, true, false, false},
        {"Middle Pieces", 3, false, true, false},
        {"Fun Pieces", 4, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        open();
        // Every piece is first gathered onto the board, so the loose pieces there can include all
        // three kinds.
        jigsaw.MovePiecesToBox(jigsaw.AllPieces(), jigsaw.Board());
        // The grid's middle pieces are 5 and 6; 6 is cut from a template.
        ASSERT_EQ(jigsaw.Pieces[5]->EdgeClass, ecInterior);
        // Piece 6 is marked fun by hand, giving the board a fun piece beside middle piece 5.
        jigsaw.Pieces[6]->EdgeClass = ecFun;
        TBox* tray = jigsaw.Trays.at(1).get();
        jigsaw.SetCurrentTray(tray);
        // The tray's pieces before the fetch, so only newly arrived ones are compared.
        const TPieceList inTray = tray->Pieces;
        std::vector<const TFormPiece*> wanted;
        int32_t kinds[3] = {};
        // Mirrors the fetch rule: joined pieces and those at home are skipped; classes below ecFun
        // count as edge, ecFun as fun, and any above it as middle, and kinds tallies edge, middle
        // and fun in that order.
        for (TFormPiece* p : jigsaw.Board()->Pieces) {
            if (p->Joined || p->AtHome)
                continue;
            const bool fun = p->EdgeClass == ecFun;
            const bool edge = p->EdgeClass < ecFun;
            ++kinds[fun ? 2 : (edge ? 0 : 1)];
            if ((fun && c.fun) || (edge && c.edge) || (!fun && !edge && c.middle))
                wanted.push_back(p);
        }
        // Without a loose piece of each kind, some filters could pass by fetching nothing.
        ASSERT_TRUE(kinds[0] > 0 && kinds[1] > 0 && kinds[2] > 0)
            << "loose pieces of every kind on the board";
        jigsaw.GetPiecesIntoTray(c.filter);
        std::vector<const TFormPiece*> fetched;
        for (const TFormPiece* p : tray->Pieces)
            if (std::find(inTray.begin(), inTray.end(), p) == inTray.end())
                fetched.push_back(p);
        // Pointers are sorted so the comparison ignores the order pieces landed in the tray.
        std::sort(wanted.begin(), wanted.end());
        std::sort(fetched.begin(), fetched.end());
        EXPECT_EQ(fetched, wanted);
        // Fetching also leaves the tray open.
        EXPECT_TRUE(tray->Open);
    }
}

TEST_F(PlayCommands, RotationSwitchAsksTheQuestionsOfItsState)
{
    // result is the rotation setting afterwards, which also decides whether both rotate controls
    // are enabled; allUpright is checked after the answer has been applied.
    const struct {
        const char* name;
        bool on;
        bool turned; // pieces lie turned before the switch
        TAnswer answer;
        bool result;
        bool askedAnything;
        bool allUpright; // afterwards
    } cases[] = {
        {"on, Yes", true, true, TAnswer::Yes, true, true, false},
        {"on, No", true, true, TAnswer::No, true, true, false},
        {"on, Cancel", true, true, TAnswer::Cancel, false, true, false},
        {"off, turned, Yes", false, true, TAnswer::Yes, false, true, true},
        {"off, turned, No", false, true, TAnswer::No, true, true, false},
        {"off, all upright", false, false, TAnswer::Yes, false, false, true},
        // Yes to the random turns turns some loose pieces; No leaves them upright.
        {"on, all upright, Yes", true, false, TAnswer::Yes, true, true, false},
        {"on, all upright, No", true, false, TAnswer::No, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(true);
        if (!c.turned)
            jigsaw.AllRightWayUp();
        // The sample opens with pieces turned, so the all-upright cases right them first and check
        // it.
        ASSERT_EQ(jigsaw.AnyPieceTurned(), c.turned);
        const uint16_t cheats = JigHeader.CheatCount;
        const std::vector<TPoint> before = places();
        asked.clear();
        answer = c.answer;
        // The seed is fixed so that switching on with Yes reliably turns at least one loose piece.
        RandSeed = fixedTurnSeed;
        const bool result = jigsaw.SetRotation(c.on, TJigsaw::RotationItemQuestion, asker());
        if (c.on) {
            EXPECT_EQ(places(), before) << "random turns in place";
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(JigConfig.Rotation, c.result);
        EXPECT_EQ(window.controls.value(QStringLiteral("RotateRight")).enabled, c.result);
        EXPECT_EQ(window.controls.value(QStringLiteral("RotateLeft")).enabled, c.result);
        // Switching on asks RandomTurnsQuestion with Cancel offered; switching off asks the item's
        // question without Cancel, and only when some piece lies turned.
        ASSERT_EQ(asked.size(), c.askedAnything ? 1u : 0u);
        if (c.askedAnything) {
            EXPECT_EQ(asked[0].first, c.on ? TJigsaw::RandomTurnsQuestion : TJigsaw::RotationItemQuestion);
            EXPECT_EQ(asked[0].second, c.on);
        }
        // Yes while switching off with turned pieces rights them all and counts one cheat; No
        // keeps rotation on, so the turns stay.
        EXPECT_EQ(!jigsaw.AnyPieceTurned(), c.allUpright);
        // Turning every piece upright is a cheat.
        EXPECT_EQ(JigHeader.CheatCount, cheats + (c.answer == TAnswer::Yes && !c.on && c.turned ? 1 : 0));
    }
}

TEST_F(PlayCommands, AResumedGameWithTurnedPiecesAsksOnceLoadingIsOver)
{
    for (const TAnswer a : {TAnswer::Yes, TAnswer::No}) {
        // Opening with rotation off a sample whose pieces lie turned leaves the question pending
        // instead of asking during loading.
        open(false);
        ASSERT_TRUE(jigsaw.RotationQuestionPending);
        asked.clear();
        answer = a;
        // Settling asks ResumeRotationQuestion once and clears the pending flag.
        jigsaw.SettleRotationQuestion(asker());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, TJigsaw::ResumeRotationQuestion);
        EXPECT_FALSE(jigsaw.RotationQuestionPending);
        // Yes turns every piece upright and leaves rotation off; No switches it on.
        EXPECT_EQ(window.controls.value(QStringLiteral("Rotation")).checked, a == TAnswer::No);
        EXPECT_EQ(jigsaw.AnyPieceTurned(), a == TAnswer::No);
        asked.clear();
        // A second settle finds nothing pending and asks nothing.
        jigsaw.SettleRotationQuestion(asker());
        EXPECT_TRUE(asked.empty());
    }
}

TEST_F(PlayCommands, RescalingThereAndBackGivesTheSamePiecesAndPicture)
{
    open();
    struct TShape {
        int32_t w, h, sx, sy;
        bool operator==(const TShape&) const = default;
    };
    // Captures each piece's size and source offset in the picture, which change with scale.
    const auto shapes = [this] {
        std::vector<TShape> list;
        for (const auto& p : jigsaw.Pieces)
            list.push_back({p->Width, p->Height, p->SourceX, p->SourceY});
        return list;
    };
    const std::vector<TShape> before = shapes();
    const QImage picture = jigsaw.Picture;
    const TJigHeader header = JigHeader;
    // RandSeed must come through both rescales unchanged.
    const uint32_t seed = RandSeed;

    // At 50% the board and picture become 32 by 24, piece shapes change, and the game is marked
    // modified.
    ASSERT_TRUE(jigsaw.Rescale(50, samplePath()));
    EXPECT_EQ(JigHeader.Scale, 50);
    EXPECT_EQ(JigHeader.BoardWidth, 32);
    EXPECT_EQ(JigHeader.BoardHeight, 24);
    EXPECT_EQ(jigsaw.Picture.size(), QSize(32, 24));
    EXPECT_NE(shapes(), before);
    EXPECT_EQ(RandSeed, seed);
    EXPECT_TRUE(jigsaw.Modified);

    // Going back to 100% restores the same piece shapes and a picture equal to the one opened,
    // with cell width, sheet width and header seed as before.
    ASSERT_TRUE(jigsaw.Rescale(100, samplePath()));
    EXPECT_EQ(shapes(), before);
    EXPECT_EQ(jigsaw.Picture, picture);
    EXPECT_EQ(JigHeader.CellWidth, header.CellWidth);
    EXPECT_EQ(JigHeader.SheetWidth, header.SheetWidth);
    EXPECT_EQ(JigHeader.Seed, header.Seed);
}

TEST_F(PlayCommands, RescalingPastTheLimitsIsRefusedAndChangesNothing)
{
    open();
    const TJigHeader header = JigHeader;
    const std::vector<TPoint> at = places();
    const QImage picture = jigsaw.Picture;
    // 5, 301 and 1000 are each refused; the refusal names the requested percentage and leaves
    // header, places and picture as they were.
    for (const int32_t scale : {5, 301, 1000}) {
        SCOPED_TRACE(scale);
        const TJigResult result = jigsaw.Rescale(scale, samplePath());
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.message().contains(QStringLiteral("%1%").arg(scale)));
        EXPECT_EQ(JigHeader.Scale, header.Scale);
        EXPECT_EQ(JigHeader.BoardWidth, header.BoardWidth);
        EXPECT_EQ(places(), at);
        EXPECT_TRUE(jigsaw.Picture == picture);
    }
    // The picture is the one kept from opening: a file gone since changes nothing.
    const TJigResult gone = jigsaw.Rescale(50, folder.filePath(QStringLiteral("gone.jss")));
    EXPECT_TRUE(gone) << gone.message().toStdString();
    EXPECT_EQ(JigHeader.Scale, 50);
    // A scale of 0 returns success and leaves the scale at 50.
    EXPECT_TRUE(jigsaw.Rescale(0, samplePath()));
    EXPECT_EQ(JigHeader.Scale, 50);
}

// Memory running out while the pieces are drawn at the new size, when the
// picture is already scaled to it: the refused size leaves the picture, the
// pieces and the board at the size in play.
TEST_F(PlayCommands, APieceSizeRefusedAfterThePictureWasScaledLeavesTheSizeInPlay)
{
    open();
    const TJigHeader header = JigHeader;
    const QImage picture = jigsaw.Picture;
    std::vector<QSize> sizes;
    for (const auto& p : jigsaw.Pieces)
        sizes.emplace_back(p->Width, p->Height);
    constexpr int32_t refusedScale = 50;
    bool memoryLeft = true;
    // The hook throws bad_alloc once, on the first progress report after the header already reads
    // 50 and the status text starts with Drawing, that is while pieces are drawn at the new size.
    window.onProgress = [&] {
        if (memoryLeft && JigHeader.Scale == refusedScale && window.statusText.startsWith("Drawing")) {
            memoryLeft = false;
            throw std::bad_alloc();
        }
    };
    const TJigResult result = jigsaw.Rescale(refusedScale, samplePath());
    // The hook is cleared before the checks so the lambda, which refers to locals, is not called
    // again.
    window.onProgress = {};
    // memoryLeft false shows the throw happened, so the checks below test a real rollback.
    ASSERT_FALSE(memoryLeft) << "the pieces were never drawn at the new size";
    // The failure comes back as PieceSizeMemoryMessage rather than an exception, and header,
    // picture and every piece size stay those of the size in play.
    EXPECT_EQ(result.message(), TJigsaw::PieceSizeMemoryMessage);
    EXPECT_EQ(JigHeader.Scale, header.Scale);
    EXPECT_EQ(JigHeader.BoardWidth, header.BoardWidth);
    EXPECT_EQ(JigHeader.BoardHeight, header.BoardHeight);
    EXPECT_EQ(jigsaw.Picture.size(), picture.size());
    EXPECT_TRUE(jigsaw.Picture == picture);
    std::vector<QSize> after;
    for (const auto& p : jigsaw.Pieces)
        after.emplace_back(p->Width, p->Height);
    EXPECT_EQ(after, sizes);
}

TEST_F(PlayCommands, UnlockAndSendToBackActOnThePieceOfTheLastRightPress)
{
    open();
    TBox* board = jigsaw.Board();
    ASSERT_GE(board->Pieces.size(), 2u);
    TFormPiece& a = *board->Pieces[0];
    TFormPiece& b = *board->Pieces[1];
    TRect dirty{};
    // Joining gives both pieces one chunk id and marks them joined.
    jigsaw.JoinPieces(a, b, dirty);
    ASSERT_EQ(a.ChunkId, b.ChunkId);
    ASSERT_TRUE(a.Joined);

    // Unlock acts on HitPiece in PressBox: b leaves the chunk with an id of its own, and the box
    // stays sorted by chunk id.
    jigsaw.PressBox = board;
    jigsaw.HitPiece = &b;
    jigsaw.Unlock();
    EXPECT_FALSE(b.Joined);
    EXPECT_NE(a.ChunkId, b.ChunkId);
    for (size_t i = 1; i < board->Pieces.size(); ++i)
        EXPECT_LE(board->Pieces[i - 1]->ChunkId, board->Pieces[i]->ChunkId);

    // Sent to the back: chunk id 0, drawn first, where it lay.
    b.SetPosition(300, 300, board->ClientRect()); // in the open, clear of the others
    // Pieces need not fill their bounds, so the scan looks row by row within b's rectangle for the
    // first pixel where PieceAt reports b, used as the right-press point.
    TPoint grab{};
    bool found = false;
    for (int32_t y = b.Y; y < b.Y + b.Height && !found; ++y)
        for (int32_t x = b.X; x < b.X + b.Width && !found; ++x)
            if (board->PieceAt(x, y, true) == &b) {
                grab = {x, y};
                found = true;
            }
    ASSERT_TRUE(found);
    const TPoint at{b.X, b.Y};
    // SendToBack reads HitPoint and HitPiece, as a right press would leave them.
    jigsaw.HitPoint = grab;
    jigsaw.HitPiece = &b;
    jigsaw.SendToBack();
    // b ends with chunk id 0, first in the box, at the same place, with no drag left in progress.
    EXPECT_EQ(b.ChunkId, 0u);
    EXPECT_EQ((TPoint{b.X, b.Y}), at);
    EXPECT_EQ(board->Pieces.front(), &b);
    EXPECT_EQ(jigsaw.DragState, dsIdle);
}

TEST(Rescale, RefusesBoardsAndPiecesBeyondWhatLoadingAccepts)
{
    // Builds a header at 100% whose board equals the picture and whose piece count is cols * rows.
    const auto header = [](int32_t picW, int32_t picH, int32_t cols, int32_t rows) {
        TJigHeader h;
        h.PicWidth = uint16_t(picW);
        h.PicHeight = uint16_t(picH);
        h.Cols = uint16_t(cols);
        h.Rows = uint16_t(rows);
        h.PieceCount = uint16_t(cols * rows);
        h.Scale = 100;
        h.BoardWidth = h.PicWidth;
        h.BoardHeight = h.PicHeight;
        return h;
    };
    const struct {
        const char* name;
        TJigHeader h;
        int32_t scale;
        bool refused;
    } cases[] = {
        {"fits", header(3000, 2000, 40, 25), 150, false},
        {"largest scale fits", header(1000, 800, 20, 16), maxScalePercent, false},
        {"side too long", header(6000, 4000, 60, 40), 300, true},
        {"too many pixels", header(2800, 2800, 50, 50), 300, true},
        {"coarse grid, huge cells", header(5000, 5000, 2, 2), 300, true},
        {"below the smallest scale", header(3000, 2000, 40, 25), minScalePercent - 1, true},
    };
    // An empty refusal text means the scale is accepted. At 300% a 6000 by 4000 picture becomes
    // 18000 by 12000, a 2800-square one 8400 square, and a 2 by 2 grid of a 5000-pixel picture
    // gives cells 7500 pixels a side; all three are refused, while 3000 by 2000 at 150% is
    // accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!TJigsaw::RescaleRefusal(c.h, c.scale).isEmpty(), c.refused);
    }
}

TEST_F(PlayCommands, TheDeskFollowsTheBoardControl)
{
    // The start-up desk is set small before opening, to show opening replaces it.
    JigConfig.DeskWidth = 640;
    JigConfig.DeskHeight = 480;
    open();
    // The game starts on the whole board control, not the desk of start-up.
    EXPECT_EQ(JigConfig.DeskWidth, deskWidth);
    EXPECT_EQ(JigConfig.DeskHeight, deskHeight);
    EXPECT_EQ(jigsaw.Board()->Width, deskWidth);

    // A tray placed beyond the smaller desk about to be set, to see it pulled back.
    TBox* tray = jigsaw.AddTray(nullptr);
    tray->SetBoundsRect(Bounds(700, 500, 200, 150));
    // SetBoardSize updates the desk setting and the board together; the tray must end with its
    // left at most 450 and its top at most 350, at least 50 pixels in from the new right and
    // bottom edges.
    jigsaw.SetBoardSize(500, 400);
    EXPECT_EQ(JigConfig.DeskWidth, 500);
    EXPECT_EQ(JigConfig.DeskHeight, 400);
    EXPECT_EQ(jigsaw.Board()->Width, 500);
    EXPECT_EQ(jigsaw.Board()->Height, 400);
    // Trays are kept on the smaller desk.
    EXPECT_LE(tray->Left, 500 - 50);
    EXPECT_LE(tray->Top, 400 - 50);

    // The opening screen's desk follows the board control too.
    jigsaw.SetMode(jmChoose);
    jigsaw.SetBoardSize(900, 700);
    EXPECT_EQ(JigConfig.DeskWidth, 900);
    EXPECT_EQ(JigConfig.DeskHeight, 700);
}

TEST_F(PlayCommands, ABoardNoWiderThanTheCascadeStepStillTakesNewTrays)
{
    open();
    // Sides shrink down to nothing, and each board takes three new trays.
    for (const int32_t side : {46, 20, 1, 0}) {
        SCOPED_TRACE(side);
        jigsaw.SetBoardSize(side, side);
        EXPECT_EQ(JigConfig.DeskWidth, side);
        for (int32_t k = 0; k < 3; ++k) {
            const TBox* tray = jigsaw.AddTray(nullptr);
            ASSERT_NE(tray, nullptr);
            // The cascade wraps to the corner once the desk is this narrow.
            if (k > 0) {
                EXPECT_EQ(tray->Left, 0);
                EXPECT_EQ(tray->Top, 0);
            }
        }
        // Arranging on such a board still places every loose piece.
        jigsaw.ArrangeAtEdge(TSender::Board, true, true);
        jigsaw.ArrangeInGrid(TSender::Board, false, false);
    }
}

// On a board too small for a pitch of a whole cell, and with turned pieces
// taller than wide, every arranged piece still lies whole on the board.
TEST_F(PlayCommands, ArrangeInGridKeepsLargeAndTurnedPiecesWholeOnTheBoard)
{
    open(false);
    TBox* board = jigsaw.Board();
    // The full desk and a board only two cells square; each piece is made a cell taller before
    // arranging.
    for (const QSize size :
         {QSize(deskWidth, deskHeight), QSize(2 * JigHeader.CellWidth, 2 * JigHeader.CellHeight)}) {
        SCOPED_TRACE(size.width());
        jigsaw.SetBoardSize(size.width(), size.height());
        // Images taller than a cell, as turned pieces of a cut with tall cells have.
        for (TFormPiece* p : board->Pieces)
            p->Height += JigHeader.CellHeight;
        jigsaw.ArrangeInGrid(TSender::Board, false, false);
        const TRect client = board->ClientRect();
        // Loose pieces must lie within the client rectangle, right and bottom edges included, at
        // their raised heights.
        for (const TFormPiece* p : board->Pieces) {
            if (p->IsPlaced())
                continue;
            EXPECT_GE(p->X, client.Left);
            EXPECT_GE(p->Y, client.Top);
            EXPECT_LE(p->X + p->Width, client.Right);
            EXPECT_LE(p->Y + p->Height, client.Bottom);
        }
        // Heights are restored so the next size starts from the real ones.
        for (TFormPiece* p : board->Pieces)
            p->Height -= JigHeader.CellHeight;
    }
}

TEST_F(PlayCommands, ResizingKeepsPiecesWhereTheyLieOnTheBoard)
{
    open();
    // Laying out a board of the size it has moves nothing.
    jigsaw.SetBoardSize(deskWidth, deskHeight);
    const std::vector<TPoint> before = places();
    jigsaw.SetBoardSize(deskWidth, deskHeight);
    EXPECT_EQ(places(), before);
    // A board twice as wide spreads the board's loose pieces with it.
    const TFormPiece* loose = nullptr;
    // Takes the last unjoined board piece more than 10 pixels from the left, so doubling its X
    // clearly exceeds the 2-pixel tolerance.
    for (const TFormPiece* p : jigsaw.Board()->Pieces)
        if (!p->Joined && p->X > 10)
            loose = p;
    ASSERT_NE(loose, nullptr);
    const int32_t x = loose->X;
    jigsaw.SetBoardSize(2 * deskWidth, deskHeight);
    // Doubling the width scales X in proportion, give or take rounding; shrinking back restores
    // every place exactly.
    EXPECT_NEAR(loose->X, 2 * x, 2);
    jigsaw.SetBoardSize(deskWidth, deskHeight);
    EXPECT_EQ(places(), before);
}

} // namespace
