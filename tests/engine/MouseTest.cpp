// The board's mouse state machine driven by scripted events on a small
// jigsaw cut and shaped for real: picking up, dragging, dropping, snapping,
// joining, placing home, turning with the wheel, click-carry and the band.
#include "MouseFixture.h"

#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/JigHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

using namespace mousetest;

// The right neighbour (piece 1) dropped near its place beside piece 0.
struct SnapCase {
    const char* name;
    // Where piece 1's top-left lands from its place beside piece 0: d = n x s + c,
    // s the snap square's half-size.
    int32_t nx, cx, ny, cy;
    TAngle angle0; // piece 0's angle
    bool inTray;   // piece 0 lies in a tray
    bool joins;
    TAngle angle1 = North; // piece 1's angle
    // The drop is measured from where piece 1 sits beside piece 0 at piece 0's
    // angle, not from its place in the picture.
    bool besideTurned = false;
};

TEST_F(Mouse, SnapAndJoinTable)
{
    // The snap square's left and top edges are inside, its right and bottom edges outside.
    const SnapCase cases[] = {
        {"exact", 0, 0, 0, 0, North, false, true},
        {"just inside right", 1, -1, 0, 0, North, false, true},
        {"on the right edge", 1, 0, 0, 0, North, false, false},
        {"on the left edge", -1, 0, 0, 0, North, false, true},
        {"just outside left", -1, -1, 0, 0, North, false, false},
        {"inside on both axes", 1, -3, -1, 1, North, false, true},
        {"on the bottom edge", 0, 0, 1, 0, North, false, false},
        {"neighbour turned", 0, 0, 0, 0, East, false, false},
        {"neighbour in a tray", 0, 0, 0, 0, North, true, false},
        // Only pieces turned alike join, wherever the dropped one lies.
        {"both turned alike, beside", 0, 0, 0, 0, East, false, true, East, true},
        {"dropped piece turned another way", 0, 0, 0, 0, North, false, false, East},
        {"turned another way, where the turned neighbour wants it", 0, 0, 0, 0, East, false, false, South,
         true},
    };
    ASSERT_GE(snap, 4);
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int32_t dx = c.nx * snap + c.cx;
        const int32_t dy = c.ny * snap + c.cy;
        place(0);
        piece(0).Angle = c.angle0;
        piece(1).Angle = c.angle1;
        if (c.inTray) {
            TBox* tray = jigsaw.AddTray(nullptr);
            ASSERT_TRUE(tray);
            TFormPiece* p0 = &piece(0);
            jigsaw.MovePiecesToBox({&p0, 1}, tray);
            jigsaw.MoveBoxBy(tray, -tray->Left, -tray->Top);
            window.sounds.clear(); // the tray's own sound
        }
        // Piece 1 starts well below its place and is dragged there.
        const TPoint target = c.besideTurned ? piece(1).PositionNextTo(piece(0)) : laidAt(1);
        piece(1).X = target.X;
        piece(1).Y = target.Y + 60;
        redraw();
        dragBy(1, dx, dy - 60);
        EXPECT_EQ(jigsaw.DragState, dsIdle);
        EXPECT_TRUE(jigsaw.DragList.empty());
        EXPECT_FALSE(piece(1).Hidden);
        EXPECT_TRUE(piece(1).Dropped);
        if (c.joins) {
            EXPECT_EQ(piece(1).ChunkId, piece(0).ChunkId);
            EXPECT_TRUE(piece(0).Joined && piece(1).Joined);
            // Two single pieces: the dropped one stays, its neighbour comes to it.
            EXPECT_EQ(at(1), (TPoint{target.X + dx, target.Y + dy}));
            EXPECT_EQ(at(0), (TPoint{laidAt(0).X + dx, laidAt(0).Y + dy})) << "beside piece 1";
            EXPECT_EQ(window.sounds, QList<int>{TMove::soundJoin});
        } else {
            EXPECT_NE(piece(1).ChunkId, piece(0).ChunkId);
            const TPoint want{target.X + dx, target.Y + dy};
            EXPECT_EQ(at(1), want) << "left where dropped";
            EXPECT_TRUE(window.sounds.isEmpty());
        }
    }
}

// Each item of the Preferences' snap distance reaches its own share of a
// cell's height: a drop one pixel inside the reach joins, one on it does not.
TEST_F(Mouse, EachSnapDistanceHasItsOwnReach)
{
    struct ReachCase {
        const char* name;
        int option; // the Preferences item; -1 the settings' default
        int32_t divisor;
    };
    const ReachCase cases[] = {
        {"Very Coarse", 0, 2}, {"Coarse", 1, 3},     {"Medium", 2, 4},
        {"Fine", 3, 6},        {"Very Fine", 4, 10}, {"the default", -1, 4},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool inside : {true, false}) {
            SetUp();
            JigConfig.SnapDivisor = 0;
            jigsaw.SetSnapDistance(c.option >= 0 ? c.option : OptionsStore.Int(TSetting::SnapDistance));
            const int32_t reach = JigHeader.CellHeight / c.divisor;
            ASSERT_GT(reach, 1);
            place(0);
            place(1, 0, 60);
            redraw();
            dragBy(1, inside ? reach - 1 : reach, -60);
            EXPECT_EQ(piece(1).ChunkId == piece(0).ChunkId, inside) << (inside ? "inside" : "on the edge");
        }
    }
}

// A held band selection dragged past the desk stops with half a cell of it
// beyond the desk's edge (without shadows, whose room the drag image adds at
// its right and bottom).
TEST_F(Mouse, AHeldSelectionDraggedPastTheDeskStopsHalfACellBeyondIt)
{
    struct EdgeCase {
        const char* name;
        int32_t dx, dy;
    };
    const EdgeCase cases[] = {
        {"past the bottom right", 3000, 3000},
        {"past the top left", -3000, -3000},
        {"past the right", 3000, 0},
        {"past the top", 0, -3000},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        JigConfig.Shadows = false;
        for (int32_t k : {0, 1, 4})
            place(k);
        redraw();
        const TPoint held = grabPoint(4);
        const TPoint a{layout.X - 15, layout.Y - 15};
        const TPoint b{layout.X + 90, layout.Y + 90};
        press(a);
        move({a.X + 20, a.Y + 20});
        move(b);
        release(b);
        ASSERT_EQ(jigsaw.DragState, dsHolding);
        TRect before = piece(0).BoardRect();
        for (int32_t k : {1, 4})
            before = UnionRect(before, piece(k).BoardRect());
        press(held);
        ASSERT_EQ(jigsaw.DragState, dsDragHeld);
        const TPoint to{held.X + c.dx, held.Y + c.dy};
        move({held.X + c.dx / 2, held.Y + c.dy / 2});
        move(to);
        release(to);
        TRect after = piece(0).BoardRect();
        for (int32_t k : {1, 4})
            after = UnionRect(after, piece(k).BoardRect());
        EXPECT_EQ(after.width(), before.width());
        EXPECT_EQ(after.height(), before.height());
        const int32_t halfW = JigHeader.CellWidth / 2;
        const int32_t halfH = JigHeader.CellHeight / 2;
        if (c.dx > 0)
            EXPECT_EQ(after.Right, deskW + halfW);
        else if (c.dx < 0)
            EXPECT_EQ(after.Left, -halfW);
        else
            EXPECT_EQ(after.Left, before.Left);
        if (c.dy > 0)
            EXPECT_EQ(after.Bottom, deskH + halfH);
        else if (c.dy < 0)
            EXPECT_EQ(after.Top, -halfH);
        else
            EXPECT_EQ(after.Top, before.Top);
    }
}

TEST_F(Mouse, DropBetweenTwoChunksJoinsTheSmallerFirstAndAlignsToTheLarger)
{
    // Piece 5 (column 1, row 1) between chunk {4, 8} on its left and chunk
    // {6, 7, 2, 3} on its right, which lies 3, 2 pixels off the other's grid.
    for (int32_t k : {4, 8})
        place(k);
    for (int32_t k : {6, 7, 2, 3})
        place(k, 3, 2);
    joinChunk({4, 8});
    joinChunk({6, 7, 2, 3});
    place(5, 0, 80);
    redraw();
    dragBy(5, 0, -80);

    for (int32_t k : {2, 3, 4, 5, 6, 7, 8})
        EXPECT_EQ(piece(k).ChunkId, piece(6).ChunkId) << k;
    for (int32_t k : {2, 3, 6, 7})
        EXPECT_EQ(at(k), (TPoint{laidAt(k).X + 3, laidAt(k).Y + 2})) << "the larger chunk stays, piece " << k;
    for (int32_t k : {4, 5, 8})
        EXPECT_EQ(at(k), (TPoint{laidAt(k).X + 3, laidAt(k).Y + 2})) << "aligned to it, piece " << k;
    EXPECT_EQ(window.sounds, QList<int>{TMove::soundJoin}) << "one join sound for two joins";
    EXPECT_EQ(int32_t(JigHeader.SolvedCount), 7);
    const TPieceList& board = jigsaw.Board()->Pieces;
    EXPECT_TRUE(std::is_sorted(board.begin(), board.end(), [](const TFormPiece* a, const TFormPiece* b) {
        return std::tuple(a->ChunkId, a->Index) < std::tuple(b->ChunkId, b->Index);
    })) << "the board stays in drawing order";
}

TEST_F(Mouse, APieceNearItsPlaceOnTheGhostGoesHome)
{
    struct HomeCase {
        const char* name;
        bool ghost;
        TAngle angle;
        int32_t n, c; // the drop lies n x h + c right of home, h the home rectangle's half-width
        bool home;
    };
    const HomeCase cases[] = {
        {"near home", true, North, 0, 3, true},
        {"on the home rectangle's left edge", true, North, 1, 0, true},
        {"on the home rectangle's right edge", true, North, -1, 0, false},
        {"turned", true, East, 0, 0, false},
        {"ghost picture off", false, North, 0, 0, false},
    };
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const HomeCase d{
            c.name, c.ghost, c.angle, 0, c.n * (JigHeader.CellWidth / JigConfig.SnapDivisor) + c.c, c.home};
        JigConfig.GhostPicture = c.ghost;
        TFormPiece& p = piece(5);
        p.Angle = c.angle;
        const TRect g = jigsaw.Mural->PictureRect();
        const TPoint home{g.Left + p.SourceX, g.Top + p.SourceY};
        p.X = home.X + d.c;
        p.Y = home.Y + 70;
        redraw();
        dragBy(5, 0, -70);
        if (c.home) {
            EXPECT_TRUE(p.AtHome);
            EXPECT_EQ(at(5), home);
            EXPECT_EQ(p.ChunkId, 0u) << "locked at home";
            EXPECT_EQ(window.sounds, QList<int>{TMove::soundHome});
        } else {
            EXPECT_EQ(at(5), (TPoint{home.X + d.c, home.Y}));
            EXPECT_NE(p.ChunkId, 0u) << "not locked";
            EXPECT_TRUE(window.sounds.isEmpty());
        }
    }
}

TEST_F(Mouse, DraggingAChunkMovesItsImageOnlyUntilTheDrop)
{
    place(0);
    place(1);
    joinChunk({0, 1});
    redraw();
    const TPoint from = grabPoint(1);
    press(from);
    ASSERT_EQ(jigsaw.DragState, dsDragPieces);
    EXPECT_EQ(jigsaw.DragList.size(), 2u) << "the whole chunk";
    EXPECT_TRUE(piece(0).Hidden && piece(1).Hidden);
    move({from.X - 30, from.Y - 20});
    EXPECT_EQ(at(0), laidAt(0)) << "the pieces stay until the drop";
    EXPECT_EQ(jigsaw.DragOrigin().X - jigsaw.DragStart.X, -30);
    release({from.X - 30, from.Y - 20});
    EXPECT_EQ(at(0), (TPoint{laidAt(0).X - 30, laidAt(0).Y - 20}));
    EXPECT_EQ(at(1), (TPoint{laidAt(1).X - 30, laidAt(1).Y - 20}));
    EXPECT_EQ(window.sounds, QList<int>{}) << "no neighbour fits";
}

TEST_F(Mouse, AChunkDraggedOffTheBoardKeepsAPieceOnIt)
{
    place(0);
    redraw();
    const TPoint from = grabPoint(0);
    press(from);
    move({from.X + 2000, from.Y + 2000});
    release({from.X + 2000, from.Y + 2000});
    const TRect board = Rect(0, 0, deskW, deskH);
    EXPECT_TRUE(IntersectRect(piece(0).BoardRect(), board).width() > 0);
    EXPECT_TRUE(IntersectRect(piece(0).BoardRect(), board).height() > 0);
}

// Timing: wheel steps within 200 ms of a release or of another step do nothing.
TEST_F(Mouse, WheelTurnsOncePerQuietSpellAndNotRightAfterARelease)
{
    place(5);
    redraw();
    const TPoint p = grabPoint(5);
    struct Step {
        const char* what;
        uint32_t after; // ms since the previous event
        bool isRelease;
        TAngle angleAfter;
    };
    // One wheel notch away from the player with "Clockwise": a quarter turn back (West).
    const Step steps[] = {
        {"first step", 1000, false, West},
        {"100 ms later", 100, false, West},
        {"200 ms after the first turn", 100, false, South},
        {"a release", 1000, true, South},
        {"150 ms after the release", 150, false, South},
        {"250 ms after the release", 100, false, East},
    };
    uint32_t t = 50000;
    jigsaw.LastReleaseTick = t;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        t += s.after;
        if (s.isRelease)
            jigsaw.MouseUp(mbLeft, 1, 1, 0, t);
        else
            jigsaw.MouseWheel(p.X, p.Y, 0, 120, t);
        EXPECT_EQ(piece(5).Angle, s.angleAfter);
        EXPECT_EQ(jigsaw.DragState, dsIdle);
    }
    EXPECT_EQ(jigsaw.LastWheelPiece, 5);
}

TEST_F(Mouse, WheelRefusalsAndHomePieces)
{
    place(5);
    redraw();
    const TPoint p = grabPoint(5);
    OptionsStore.SetBool(TSetting::WheelRotate, false);
    jigsaw.MouseWheel(p.X, p.Y, 0, 120, 900000);
    EXPECT_EQ(window.statusText,
              QStringLiteral("To use the scroll wheel, enable it in the Advanced Mouse options screen"));
    OptionsStore.SetBool(TSetting::WheelRotate, true);
    JigConfig.Rotation = false;
    jigsaw.MouseWheel(p.X, p.Y, 0, 120, 910000);
    EXPECT_EQ(window.statusText, QStringLiteral("Rotation is currently disabled in the Options menu"));
    JigConfig.Rotation = true;
    piece(5).AtHome = true;
    jigsaw.MouseWheel(p.X, p.Y, 0, 120, 920000);
    EXPECT_EQ(piece(5).Angle, North) << "a piece home on the ghost is not turned";
    piece(5).AtHome = false;
    jigsaw.MouseWheel(p.X, p.Y, 0, -120, 930000);
    EXPECT_EQ(piece(5).Angle, East) << "towards the player: clockwise";
}

TEST_F(Mouse, WheelTurnThatBringsAPieceToItsNeighbourJoinsIt)
{
    place(0);
    place(1);
    redraw();
    // Piece 1 lies at its place but turned a quarter back: a clockwise turn joins it.
    jigsaw.BeginDrag(&piece(1), 3, false);
    ASSERT_EQ(piece(1).Angle, West);
    ASSERT_EQ(at(1), laidAt(1));
    const TPoint p = grabPoint(1);
    jigsaw.MouseWheel(p.X, p.Y, 0, -120, 900000);
    EXPECT_EQ(piece(1).Angle, North);
    EXPECT_EQ(piece(1).ChunkId, piece(0).ChunkId);
    EXPECT_EQ(window.sounds, QList<int>{TMove::soundJoin});
}

// Click-carry and the rubber band, as scripted sequences.
TEST_F(Mouse, ClickCarryPicksUpWithOneClickAndPutsDownWithTheNext)
{
    place(0);
    place(1, 0, 70);
    redraw();
    const TPoint from = grabPoint(1);
    press(from);
    release(from);
    EXPECT_TRUE(jigsaw.ClickCarry);
    EXPECT_EQ(jigsaw.DragState, dsDragPieces);
    const TPoint to{from.X, from.Y - 70};
    move({from.X, from.Y - 30});
    move(to);
    EXPECT_TRUE(jigsaw.IsCarrying());
    press(to);
    EXPECT_EQ(jigsaw.DragState, dsDragPieces) << "a press while carrying is ignored";
    release(to);
    EXPECT_FALSE(jigsaw.ClickCarry);
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_EQ(piece(1).ChunkId, piece(0).ChunkId) << "put down where the pointer is, joining";

    // A one-pixel drag drops even with "Click to hold" on; with it off a click drops too.
    for (const bool leftHold : {true, false}) {
        SCOPED_TRACE(leftHold ? "one-pixel drag" : "click to hold off");
        OptionsStore.SetBool(TSetting::LeftHold, leftHold);
        const TPoint q = grabPoint(0);
        const TPoint q2 = leftHold ? TPoint{q.X + 1, q.Y} : q;
        press(q);
        move(q2);
        release(q2);
        EXPECT_FALSE(jigsaw.ClickCarry);
        EXPECT_EQ(jigsaw.DragState, dsIdle);
    }
}

TEST_F(Mouse, BandSelectionIsHeldThenDraggedWithoutJoining)
{
    for (int32_t k : {0, 1, 4})
        place(k, 0, 0);
    place(5, 0, 120);
    redraw();
    const TPoint held = grabPoint(4);
    // A band round pieces 0, 1 and 4 from empty board above-left of them.
    const TPoint a{layout.X - 15, layout.Y - 15};
    const TPoint b{layout.X + 90, layout.Y + 90};
    ASSERT_EQ(jigsaw.TrayAt(a.X, a.Y)->PieceAt(a.X, a.Y, true), nullptr);
    press(a);
    EXPECT_EQ(jigsaw.DragState, dsBand);
    move({a.X + 20, a.Y + 20});
    move(b);
    release(b);
    ASSERT_EQ(jigsaw.DragState, dsHolding);
    EXPECT_EQ(jigsaw.DragList.size(), 3u);
    EXPECT_TRUE(jigsaw.IsCarrying());

    // Dragging a held piece moves the whole selection; the drop joins nothing.
    ASSERT_TRUE(jigsaw.PieceAt(held.X, held.Y));
    press(held);
    EXPECT_EQ(jigsaw.DragState, dsDragHeld);
    move({held.X + 40, held.Y + 1});
    move({held.X + 40, held.Y});
    release({held.X + 40, held.Y});
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_EQ(at(4), (TPoint{laidAt(4).X + 40, laidAt(4).Y}));
    EXPECT_EQ(at(0), (TPoint{laidAt(0).X + 40, laidAt(0).Y}));
    EXPECT_TRUE(window.sounds.isEmpty());

    // A press away from a held selection puts it back.
    press(a);
    move(b);
    release(b);
    ASSERT_EQ(jigsaw.DragState, dsHolding);
    press({5, deskH - 5});
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_TRUE(jigsaw.DragList.empty());
    EXPECT_FALSE(piece(0).Hidden);
}

TEST_F(Mouse, BusyBoardIgnoresPressesAndHoldingRefusesFreeingCommands)
{
    place(0);
    redraw();
    const TPoint p = grabPoint(0);
    jigsaw.Busy = true;
    EXPECT_FALSE(jigsaw.CanFreeBoxes());
    press(p);
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    jigsaw.Busy = false;
    EXPECT_TRUE(jigsaw.CanFreeBoxes());
    press(p);
    EXPECT_EQ(jigsaw.DragState, dsDragPieces);
    EXPECT_FALSE(jigsaw.CanFreeBoxes());
    jigsaw.CancelDrag();
    EXPECT_EQ(at(0), laidAt(0));
    EXPECT_FALSE(piece(0).Hidden);
    EXPECT_TRUE(jigsaw.CanFreeBoxes());
}

TEST_F(Mouse, CtrlLeftIsARightPressUnlessCtrlIsTheActionKey)
{
    place(0);
    redraw();
    const TPoint p = grabPoint(0);
    // Alt is the action key: Ctrl+left opens the piece menu and drops nothing.
    press(p, ssCtrl | ssLeft);
    EXPECT_EQ(window.calls.filter(QStringLiteral("popup PopupPiece")).size(), 1);
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    release(p);
    EXPECT_EQ(at(0), laidAt(0));
    // Ctrl is the action key: Ctrl+left turns the piece (three quarter turns).
    ActionKey = ActionKeyCtrl;
    press(p, ssCtrl | ssLeft);
    EXPECT_EQ(piece(0).Angle, West);
    EXPECT_EQ(jigsaw.DragState, dsIdle);
}

TEST_F(Mouse, TraysAreDraggedByTheTitleClosedByTheButtonAndNotDeletedWhileHeld)
{
    place(0);
    TBox* tray = jigsaw.AddTray(nullptr);
    ASSERT_TRUE(tray);
    jigsaw.MoveBoxBy(tray, 20 - tray->Left, 200 - tray->Top);
    redraw();
    const TRect before = tray->BoundsRect();

    const TPoint title{tray->Left + 40, tray->Top + 10};
    ASSERT_FALSE(tray->IsOverCloseButton(title.X, title.Y));
    press(title);
    ASSERT_EQ(jigsaw.DragState, dsDragBox);
    EXPECT_TRUE(tray->Hidden);
    move({title.X + 15, title.Y + 10});
    move({title.X + 30, title.Y + 20});
    release({title.X + 30, title.Y + 20});
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_FALSE(tray->Hidden);
    EXPECT_EQ(tray->BoundsRect(), OffsetRect(before, 30, 20));

    // Held pieces: the tray cannot be deleted; once dropped it can.
    jigsaw.SetCurrentTray(tray);
    const TPoint p = grabPoint(0);
    press(p);
    ASSERT_EQ(jigsaw.DragState, dsDragPieces);
    jigsaw.DeleteCurrentTray(nullptr);
    EXPECT_EQ(jigsaw.TrayByNumber(tray->TrayNo), tray) << "refused while held";
    move({p.X + 1, p.Y});
    release({p.X + 1, p.Y});
    ASSERT_EQ(jigsaw.DragState, dsIdle);

    // The close button: pressed, left and pressed again, released on it.
    const TRect closeRect = tray->CloseButtonRect();
    const TPoint close{(closeRect.Left + closeRect.Right) / 2, (closeRect.Top + closeRect.Bottom) / 2};
    press(close);
    EXPECT_EQ(jigsaw.DragState, dsClosePressed);
    move({close.X - 60, close.Y + 40});
    EXPECT_EQ(jigsaw.DragState, dsIdle) << "leaving the button lets it go";
    release({close.X - 60, close.Y + 40});
    EXPECT_TRUE(tray->Open);
    press(close);
    release(close);
    EXPECT_FALSE(tray->Open);

    const int32_t number = tray->TrayNo;
    jigsaw.DeleteCurrentTray(nullptr);
    EXPECT_EQ(jigsaw.TrayByNumber(number), jigsaw.Board());
    EXPECT_EQ(jigsaw.DragState, dsIdle);
}

TEST_F(Mouse, ATrayEdgeResizesAndTheRightButtonOpensTheMenus)
{
    TBox* tray = jigsaw.AddTray(nullptr);
    ASSERT_TRUE(tray);
    jigsaw.MoveBoxBy(tray, 20 - tray->Left, 200 - tray->Top);
    redraw();
    const TRect before = tray->BoundsRect();
    const TPoint edge{before.Right - 2, before.Top + 75};
    move(edge);
    ASSERT_EQ(jigsaw.DragState, dsOverEdge);
    EXPECT_EQ(jigsaw.BoardCursor, mcSizeWE);
    move({edge.X - 40, edge.Y});
    EXPECT_EQ(jigsaw.DragState, dsIdle) << "off the edge";
    move(edge);
    press(edge);
    ASSERT_EQ(jigsaw.DragState, dsResizing);
    move({edge.X + 30, edge.Y});
    move({edge.X + 50, edge.Y + 9});
    release({edge.X + 50, edge.Y + 9});
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_EQ(tray->BoundsRect(), Rect(before.Left, before.Top, before.Right + 50, before.Bottom));

    // The right button: the tray menu over a tray, the board menu over empty board.
    window.calls.clear();
    press({tray->Left + 60, tray->Top + 60}, ssRight, mbRight);
    press({deskW - 10, deskH - 10}, ssRight, mbRight);
    EXPECT_EQ(window.calls.filter(QStringLiteral("popup ")),
              (QStringList{QStringLiteral("popup PopupTray %1,%2").arg(tray->Left + 60).arg(tray->Top + 60),
                           QStringLiteral("popup PopupPlay %1,%2").arg(deskW - 10).arg(deskH - 10)}));
}

} // namespace
