// The board's mouse beyond pieces: the ghost picture held and dragged, the
// magnifier lens dragged, create mode's crop box, the band's live highlight
// and zoom rectangle, and the undo step each mouse action records.
#include "MouseFixture.h"

#include "core/Mmtimer.h"
#include "core/OptionsStore.h"
#include "engine/Dirty.h"
#include "engine/JigHeader.h"

#include <gtest/gtest.h>

namespace {

using namespace mousetest;

// While it lives, the test's board is the program's board object, so that
// the undo history records it.
class BoardIsTheBoardObject {
public:
    explicit BoardIsTheBoardObject(TJigsaw& jigsaw)
    {
        EXPECT_FALSE(JigsawObj);
        JigsawObj.reset(&jigsaw);
        UndoHistory.Clear();
    }
    ~BoardIsTheBoardObject()
    {
        UndoHistory.Clear();
        (void)JigsawObj.release();
    }
    BoardIsTheBoardObject(const BoardIsTheBoardObject&) = delete;
    BoardIsTheBoardObject& operator=(const BoardIsTheBoardObject&) = delete;
};

class MouseDrag : public Mouse {
protected:
    void SetUp() override
    {
        Mouse::SetUp();
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskW, deskH);
        window.controls[QStringLiteral("PaintBox1")].bounds = QRect(0, 30, deskW, deskH);
        // Undo snapshots keep the Rotation item's check mark.
        window.controls[QStringLiteral("Rotation")].checked = true;
    }

    TRect ghost() const { return jigsaw.Mural->PictureRect(); }
    // A point of the ghost picture with no piece on it.
    TPoint emptyGhostPoint() const { return {ghost().Left + 6, ghost().Top + 6}; }
    // Piece k dropped on its place on the ghost picture.
    void putHome(int32_t k)
    {
        const TRect g = ghost();
        piece(k).X = g.Left + piece(k).SourceX;
        piece(k).Y = g.Top + piece(k).SourceY + 70;
        redraw();
        dragBy(k, 0, -70);
        ASSERT_TRUE(piece(k).AtHome);
    }
    // One play tick, whatever else it does.
    void tick() { (void)jigsaw.Tick(); }
};

// Holding the button still on the ghost picture picks it up on the second
// tick; a band grown to 5 pixels, the ghost switched off or a press off the
// picture never does.
TEST_F(MouseDrag, HoldingStillOnTheGhostPicksItUpOnTheSecondTick)
{
    struct HoldCase {
        const char* name;
        bool ghostShown;
        TPoint offset; // from a point of the ghost picture
        TPoint moved;  // the band's corner from the press
        int32_t ticks;
        bool picksUp;
    };
    const HoldCase cases[] = {
        {"two ticks still", true, {0, 0}, {0, 0}, 2, true},
        {"one tick", true, {0, 0}, {0, 0}, 1, false},
        {"band 4 pixels wide and high", true, {0, 0}, {4, 4}, 2, true},
        {"band 5 pixels wide", true, {0, 0}, {5, 0}, 2, false},
        {"band 5 pixels high", true, {0, 0}, {0, 5}, 2, false},
        {"band drawn up and left", true, {10, 10}, {-3, -3}, 2, true},
        {"ghost picture hidden", false, {0, 0}, {0, 0}, 3, false},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        redraw();
        JigConfig.GhostPicture = c.ghostShown;
        const TPoint p{emptyGhostPoint().X + c.offset.X, emptyGhostPoint().Y + c.offset.Y};
        ASSERT_EQ(jigsaw.TrayAt(p.X, p.Y)->PieceAt(p.X, p.Y, true), nullptr);
        press(p);
        ASSERT_EQ(jigsaw.DragState, dsBand);
        move({p.X + c.moved.X, p.Y + c.moved.Y});
        for (int32_t t = 0; t < c.ticks; ++t)
            tick();
        EXPECT_EQ(int(jigsaw.DragState), int(c.picksUp ? dsDragGhost : dsBand));
        if (c.picksUp) {
            EXPECT_EQ(jigsaw.BoardCursor, mcMoveAll);
            EXPECT_FALSE(jigsaw.RubberBand.Active());
            EXPECT_EQ(BoardBitmap->IDMapState, 0) << "the band's highlight map is freed";
        }
        release({p.X + c.moved.X, p.Y + c.moved.Y});
        EXPECT_EQ(int(jigsaw.DragState),
                  int(c.picksUp && c.moved.X == 0 && c.moved.Y == 0 ? dsDragGhost : dsIdle))
            << "a release where the press was keeps carrying the ghost";
        jigsaw.CancelDrag();
    }
}

TEST_F(MouseDrag, HoldTicksCountOnlyWhileTheBandIsDrawn)
{
    redraw();
    tick();
    tick();
    EXPECT_EQ(jigsaw.GhostHoldTicks, 0);
    // A band off the ghost picture keeps counting but picks nothing up.
    press({5, deskH - 5});
    ASSERT_EQ(jigsaw.DragState, dsBand);
    tick();
    tick();
    tick();
    EXPECT_EQ(jigsaw.GhostHoldTicks, 3);
    EXPECT_EQ(jigsaw.DragState, dsBand);
    release({5, deskH - 5});
    tick();
    EXPECT_EQ(jigsaw.GhostHoldTicks, 0);
}

TEST_F(MouseDrag, TheGhostCarriesTheHomePiecesAndStoresItsNewCentre)
{
    putHome(5);
    place(0);
    redraw();
    const TRect before = ghost();
    const TPoint home5 = at(5);
    const TPoint loose0 = at(0);
    const TPoint p = emptyGhostPoint();
    const uint32_t ghostPixel = BoardBitmap->GetPixel(p.X + 2, p.Y + 2) & 0xFFFFFFu;
    press(p);
    tick();
    tick();
    ASSERT_EQ(jigsaw.DragState, dsDragGhost);
    EXPECT_EQ(BoardBitmap->GetPixel(p.X + 2, p.Y + 2) & 0xFFFFFFu, ghostPixel)
        << "the image shows the ghost picture as the board did";
    EXPECT_TRUE(piece(5).Hidden) << "the home piece travels in the image";
    EXPECT_FALSE(piece(0).Hidden);
    EXPECT_EQ(jigsaw.DragList, (TPieceList{&piece(5)}));
    move({p.X - 20, p.Y + 10});
    move({p.X - 40, p.Y + 25});
    EXPECT_EQ(at(5), home5) << "the pieces keep their places until the drop";
    release({p.X - 40, p.Y + 25});

    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_EQ(ghost(), OffsetRect(before, -40, 25));
    EXPECT_EQ(at(5), (TPoint{home5.X - 40, home5.Y + 25}));
    EXPECT_TRUE(piece(5).AtHome);
    EXPECT_FALSE(piece(5).Hidden);
    EXPECT_EQ(at(0), loose0) << "a loose piece stays where it is";
    EXPECT_FLOAT_EQ(JigHeader.GhostX, float(ghost().Left + ghost().width() / 2) / deskW);
    EXPECT_FLOAT_EQ(JigHeader.GhostY, float(ghost().Top + ghost().height() / 2) / deskH);
    EXPECT_TRUE(jigsaw.DragList.empty());

    // Dragged far off the board, 32 pixels of it stay on the board.
    jigsaw.BeginGhostMove();
    ASSERT_EQ(jigsaw.DragState, dsDragGhost);
    const TPoint q{ghost().Left + 10, ghost().Top + 10};
    move(q);
    move({q.X + 5000, q.Y - 5000});
    release({q.X + 5000, q.Y - 5000});
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_EQ(ghost().Left, deskW - 1 - 32);
    EXPECT_EQ(ghost().Bottom, 32);
}

TEST_F(MouseDrag, CancellingAGhostDragPutsItBackAndShowsItsPieces)
{
    putHome(5);
    const TRect before = ghost();
    const TPoint home5 = at(5);
    jigsaw.BeginGhostMove();
    move({before.Left + 10, before.Top + 10});
    move({before.Left + 70, before.Top + 40});
    jigsaw.CancelDrag();
    EXPECT_EQ(jigsaw.DragState, dsIdle);
    EXPECT_EQ(ghost(), before);
    EXPECT_EQ(at(5), home5);
    EXPECT_FALSE(piece(5).Hidden);
}

// The lens follows the pointer with its grab offset, its centre kept on the board.
TEST_F(MouseDrag, TheLensIsDraggedByItsFrameOrGlassAndStaysOnTheBoard)
{
    redraw();
    const QString lens = QStringLiteral("LensPanel");
    struct LensCase {
        const char* name;
        TShiftState bits;
        TPoint to;    // the pointer's last position
        QRect placed; // the panel's bounds in the window (the board lies at (0, 30))
    };
    const LensCase cases[] = {
        {"frame", ssLens | ssLensFrame, {300, 130}, QRect(289, 150, 100, 100)},
        {"glass over empty board", ssLens, {300, 130}, QRect(289, 150, 100, 100)},
        {"past the right edge", ssLens | ssLensFrame, {900, 130}, QRect(deskW - 50, 150, 100, 100)},
        {"past the top-left", ssLens, {-400, -400}, QRect(-50, 30 - 50, 100, 100)},
    };
    for (const LensCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.controls[lens].bounds = QRect(200, 60, 100, 100);
        const TPoint p{210, 70}; // the lens's top-left is (200, 60) on the board
        ASSERT_EQ(jigsaw.TrayAt(p.X, p.Y)->PieceAt(p.X, p.Y, true), nullptr);
        press(p, c.bits);
        ASSERT_EQ(jigsaw.DragState, dsDragLens);
        EXPECT_EQ(jigsaw.BoardCursor, mcGrab);
        move({p.X + 1, p.Y});
        move(c.to);
        EXPECT_EQ(window.controls[lens].bounds, c.placed);
        release(c.to);
        EXPECT_EQ(jigsaw.DragState, dsIdle);
        EXPECT_EQ(jigsaw.BoardCursor, mcArrow);
    }
    // A press on the glass over a piece picks the piece up; the lens stays.
    place(0);
    redraw();
    const TPoint onPiece = grabPoint(0);
    press(onPiece, ssLens);
    EXPECT_EQ(jigsaw.DragState, dsDragPieces);
    jigsaw.CancelDrag();
}

// Create mode: the crop box is moved from inside and resized from its edges
// within the picture; each release asks for a new cut.
TEST_F(MouseDrag, CropBoxMovesAndResizesInsideThePicture)
{
    jigsaw.SetMode(jmCreate);
    jigsaw.CropBounds = Rect(10, 20, 410, 320);
    const TRect start = Rect(100, 100, 300, 250);
    struct CropCase {
        const char* name;
        TPoint pressAt;
        TCropState pressState; // after the move to pressAt, before the press
        TMouseCursor cursor;
        TPoint to;
        TRect after;
    };
    const CropCase cases[] = {
        {"moved from inside", {200, 180}, csShown, mcArrow, {230, 160}, Rect(130, 80, 330, 230)},
        {"moved past the picture", {200, 180}, csShown, mcArrow, {600, -100}, Rect(210, 20, 410, 170)},
        {"right edge", {298, 180}, csOverEdge, mcSizeWE, {350, 100}, Rect(100, 100, 350, 250)},
        {"right edge past the picture",
         {298, 180},
         csOverEdge,
         mcSizeWE,
         {700, 100},
         Rect(100, 100, 410, 250)},
        {"left edge below the least width",
         {101, 180},
         csOverEdge,
         mcSizeWE,
         {260, 180},
         Rect(200, 100, 300, 250)},
        {"bottom-right corner", {298, 248}, csOverEdge, mcSizeAll, {320, 300}, Rect(100, 100, 320, 300)},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.name);
        jigsaw.CropBox.SetBoundsRect(start);
        jigsaw.CropState = csShown;
        jigsaw.Recut = false;
        move(c.pressAt);
        EXPECT_EQ(jigsaw.CropState, c.pressState);
        EXPECT_EQ(jigsaw.BoardCursor, c.cursor);
        press(c.pressAt);
        EXPECT_EQ(jigsaw.CropState, c.pressState == csShown ? csMoving : csResizing);
        window.invalidated.clear();
        move({(c.pressAt.X + c.to.X) / 2, (c.pressAt.Y + c.to.Y) / 2});
        move(c.to);
        EXPECT_FALSE(window.invalidated.isEmpty()) << "the crop box is shown where it goes";
        EXPECT_FALSE(jigsaw.Recut) << "no cut while the mouse is held";
        release(c.to);
        EXPECT_EQ(jigsaw.CropBox.BoundsRect(), c.after);
        EXPECT_EQ(jigsaw.CropState, csShown);
        EXPECT_TRUE(jigsaw.Recut);
    }
    // Outside the crop box, and without one, a press does nothing.
    jigsaw.CropState = csShown;
    press({30, 30});
    EXPECT_EQ(jigsaw.CropState, csShown);
    jigsaw.CropState = csNone;
    jigsaw.Recut = false;
    move({200, 180});
    press({200, 180});
    release({200, 180});
    EXPECT_EQ(jigsaw.CropState, csNone);
    EXPECT_FALSE(jigsaw.Recut);
}

// With "Highlight selection" the pieces the band would take are drawn
// highlighted while it is drawn, and nothing of it stays afterwards.
TEST_F(MouseDrag, TheBandHighlightsWhatItWouldTake)
{
    for (const bool highlight : {true, false}) {
        SCOPED_TRACE(highlight ? "highlight" : "no highlight");
        SetUp();
        OptionsStore.SetBool(TSetting::BandHighlight, highlight);
        place(0);
        redraw();
        const TPoint inside = grabPoint(0);
        const uint32_t plain = BoardBitmap->GetPixel(inside.X, inside.Y);
        ASSERT_EQ(plain, DirtyBackBuffer->GetPixel(inside.X, inside.Y));
        const TPoint a{layout.X - 15, layout.Y - 15};
        press(a);
        ASSERT_EQ(jigsaw.DragState, dsBand);
        EXPECT_EQ(BoardBitmap->IDMapState, highlight ? 2 : 0);
        const TPoint round0{layout.X + 45, layout.Y + 45};
        move(round0);
        EXPECT_EQ(piece(0).BandMark, highlight) << "marked live only to be highlighted";
        const uint32_t shown = BoardBitmap->GetPixel(inside.X, inside.Y);
        EXPECT_EQ(shown != plain, highlight);
        EXPECT_EQ(DirtyBackBuffer->GetPixel(inside.X, inside.Y), plain) << "the back buffer stays plain";
        // The band leaves the piece: it is drawn plain again.
        move({layout.X - 10, layout.Y - 10});
        EXPECT_FALSE(piece(0).BandMark);
        EXPECT_EQ(BoardBitmap->GetPixel(inside.X, inside.Y), plain);
        move(round0);
        release(round0);
        EXPECT_EQ(jigsaw.DragState, dsHolding);
        EXPECT_EQ(BoardBitmap->IDMapState, 0);
        EXPECT_FALSE(piece(0).BandMark);
        jigsaw.CancelDrag();
        EXPECT_EQ(BoardBitmap->GetPixel(inside.X, inside.Y), plain);
    }
}

TEST_F(MouseDrag, TheZoomRectangleTakesTwentyStepsAndLeavesNothing)
{
    redraw();
    TBand band;
    const TRect from = Rect(100, 100, 180, 160);
    const TRect to = Rect(20, 300, 40, 316);
    const QImage before =
        QImage(BoardBitmap->Data(), BoardBitmap->Width, BoardBitmap->Height, QImage::Format_ARGB32).copy();
    window.calls.clear();
    const uint64_t t0 = THRTimer::GetTicks();
    band.Animate(BoardBitmap.get(), from, to);
    const uint64_t spent = THRTimer::GetTicks() - t0;
    EXPECT_GE(spent, uint64_t(TBand::AnimateSteps - 1) * TBand::AnimateStepMs);
    EXPECT_EQ(window.calls.filter(QStringLiteral("processMessages")).size(), TBand::AnimateSteps);
    EXPECT_EQ(band.Anchor, (TPoint{to.Left, to.Top})) << "the last step reaches the target";
    EXPECT_EQ(band.Corner, (TPoint{to.Right, to.Bottom}));
    EXPECT_FALSE(band.Active());
    EXPECT_FALSE(TBand::Animating());
    const QImage after =
        QImage(BoardBitmap->Data(), BoardBitmap->Width, BoardBitmap->Height, QImage::Format_ARGB32);
    EXPECT_EQ(after, before) << "every frame drawn was erased";

    // SetRect draws the new frame and erases the old one.
    band.Start(BoardBitmap.get(), 10, 10, nullptr);
    band.SetRect(Rect(10, 10, 50, 40));
    const uint32_t corner = BoardBitmap->GetPixel(10, 10);
    EXPECT_NE(corner, before.pixel(10, 10) | 0u);
    band.SetRect(Rect(60, 60, 90, 90));
    EXPECT_EQ(BoardBitmap->GetPixel(10, 10), uint32_t(before.pixel(10, 10)));
    band.Finish();
    EXPECT_EQ(QImage(BoardBitmap->Data(), BoardBitmap->Width, BoardBitmap->Height, QImage::Format_ARGB32),
              before);
}

// Which undo step each mouse action records, and that undoing it puts the board back.
TEST_F(MouseDrag, EachMouseActionRecordsItsUndoStep)
{
    const BoardIsTheBoardObject global(jigsaw);
    place(0);
    place(5, 0, 90);
    TBox* tray = jigsaw.AddTray(nullptr);
    ASSERT_TRUE(tray);
    const int32_t trayNo = tray->TrayNo;
    jigsaw.MoveBoxBy(tray, 20 - tray->Left, 20 - tray->Top);
    redraw();
    // Undo puts pieces back at their stored places.
    jigsaw.ClampPiecesIntoBox(jigsaw.Board());
    const auto lastStep = [] {
        return UndoHistory.Events[size_t(TUndo::PrevIndex(UndoHistory.Head))].UndoType;
    };

    // A dragged piece: one move step; undo puts it back.
    const TPoint before = at(5);
    dragBy(5, 40, -30);
    EXPECT_EQ(UndoHistory.Count, 1);
    EXPECT_EQ(lastStep(), UMove);
    ASSERT_TRUE(jigsaw.UndoRedo(true));
    EXPECT_EQ(at(5), before);
    ASSERT_TRUE(jigsaw.UndoRedo(false));
    EXPECT_EQ(at(5), (TPoint{before.X + 40, before.Y - 30}));

    // A tray dragged by its title records nothing. Undo loaded the trays anew.
    tray = jigsaw.TrayByNumber(trayNo);
    ASSERT_TRUE(tray);
    UndoHistory.Clear();
    const TPoint title{tray->Left + 40, tray->Top + 10};
    press(title);
    move({title.X + 20, title.Y + 5});
    release({title.X + 20, title.Y + 5});
    EXPECT_EQ(UndoHistory.Count, 0);

    // Three wheel turns of one piece make one step, a turn of another a second.
    const TPoint on5 = grabPoint(5);
    const TPoint on0 = grabPoint(0);
    uint32_t t = clock + 10000;
    for (int32_t i = 0; i < 3; ++i)
        jigsaw.MouseWheel(on5.X, on5.Y, 0, 120, t += 500);
    EXPECT_EQ(piece(5).Angle, East) << "three quarter turns back";
    EXPECT_EQ(UndoHistory.Count, 1);
    jigsaw.MouseWheel(on0.X, on0.Y, 0, 120, t += 500);
    EXPECT_EQ(UndoHistory.Count, 2);
    EXPECT_EQ(lastStep(), URotate);
    // A press in between starts a new step for the same piece.
    press({5, deskH - 5});
    release({5, deskH - 5});
    jigsaw.LastReleaseTick = t;
    jigsaw.MouseWheel(on0.X, on0.Y, 0, 120, t += 500);
    EXPECT_EQ(UndoHistory.Count, 3);

    // The action key with a press turns the chunk: one rotate step.
    UndoHistory.Clear();
    const TPoint q = grabPoint(0);
    press(q, ssAlt | ssLeft);
    release(q);
    EXPECT_EQ(UndoHistory.Count, 1);
    EXPECT_EQ(lastStep(), URotate);

    // A band selection: the band records nothing, dragging the held pieces a move.
    UndoHistory.Clear();
    const TPoint a{layout.X - 15, layout.Y - 15};
    press(a);
    move({layout.X + 60, layout.Y + 60});
    release({layout.X + 60, layout.Y + 60});
    ASSERT_EQ(jigsaw.DragState, dsHolding);
    EXPECT_EQ(UndoHistory.Count, 0);
    const TPoint held = grabPoint(0);
    press(held);
    ASSERT_EQ(jigsaw.DragState, dsDragHeld);
    move({held.X + 10, held.Y});
    release({held.X + 10, held.Y});
    EXPECT_EQ(UndoHistory.Count, 1);
    EXPECT_EQ(lastStep(), UMove);

    // The ghost picture moved: one ghost step, recorded at the drop; undo puts it back.
    UndoHistory.Clear();
    const TRect ghostBefore = ghost();
    jigsaw.BeginGhostMove();
    EXPECT_EQ(UndoHistory.Count, 0);
    move({ghostBefore.Left + 10, ghostBefore.Top + 10});
    move({ghostBefore.Left + 60, ghostBefore.Top + 10});
    release({ghostBefore.Left + 60, ghostBefore.Top + 10});
    EXPECT_EQ(UndoHistory.Count, 1);
    EXPECT_EQ(lastStep(), UGhost);
    EXPECT_EQ(ghost(), OffsetRect(ghostBefore, 50, 0));
    ASSERT_TRUE(jigsaw.UndoRedo(true));
    EXPECT_EQ(ghost(), ghostBefore);
}

// A cheat press records its step before the cheat runs.
TEST_F(MouseDrag, CheatPressesRecordACheatStep)
{
    const BoardIsTheBoardObject global(jigsaw);
    JigConfig.AllowCheating = true;
    place(0);
    place(5, 0, 90);
    redraw();
    // Shift with a press beside piece 5 asks for its neighbour; Shift and the
    // action key over a piece solve it.
    press({piece(5).X + piece(5).Width - 3, piece(5).Y + piece(5).Height / 2}, ssShift | ssLeft);
    EXPECT_EQ(UndoHistory.Count, 1);
    EXPECT_EQ(UndoHistory.Events[0].UndoType, UCheat);
    press(grabPoint(0), ssShift | ssAlt | ssLeft);
    EXPECT_EQ(UndoHistory.Count, 2);
    EXPECT_EQ(UndoHistory.Events[1].UndoType, UCheat);
    // Over empty board away from the ghost picture nothing is asked for.
    press({5, deskH - 5}, ssShift | ssAlt | ssLeft);
    EXPECT_EQ(UndoHistory.Count, 2);
}

} // namespace

// A key change while the band is drawn marks its pieces again at once: a
// chunk half inside is taken or left as the new keys say.
TEST_F(MouseDrag, AKeyChangeMarksTheBandsPiecesAgain)
{
    OptionsStore.SetBool(TSetting::BandHighlight, true);
    place(0);
    place(1);
    piece(0).Joined = piece(1).Joined = true;
    piece(1).ChunkId = piece(0).ChunkId;
    redraw();
    jigsaw.TrayOptions.BandIncludeChunks = true; // no key held: chunks omitted
    press({layout.X - 15, layout.Y - 15});
    ASSERT_EQ(jigsaw.DragState, dsBand);
    const TRect both = UnionRect(piece(0).BoardRect(), piece(1).BoardRect());
    move({both.Right + 15, both.Bottom + 15});
    ASSERT_FALSE(piece(0).BandMark);
    // The key that includes chunks, as far as the band is concerned.
    jigsaw.TrayOptions.BandIncludeChunks = false;
    jigsaw.ShowMouseHint(Qt::NoModifier);
    EXPECT_TRUE(piece(0).BandMark);
    EXPECT_TRUE(piece(1).BandMark);
    release({both.Right + 15, both.Bottom + 15});
    jigsaw.CancelDrag();
}

// Leaving play while pieces are held (a band selection, or the band's pieces
// or a piece being dragged) puts them down where they were: the board is free
// to open another jigsaw.
TEST_F(MouseDrag, LeavingPlayPutsDownWhatIsHeld)
{
    const struct {
        const char* name;
        TDragState held;
    } cases[] = {
        {"a band selection held", dsHolding},
        {"the held selection dragged", dsDragHeld},
        {"a piece dragged", dsDragPieces},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        place(0);
        place(1, 60, 0);
        redraw();
        const TPoint before = at(0);
        if (c.held == dsDragPieces) {
            press(grabPoint(0));
            move({grabPoint(0).X + 30, grabPoint(0).Y + 20});
        } else {
            press({layout.X - 15, layout.Y - 15});
            move({layout.X + 45, layout.Y + 45});
            release({layout.X + 45, layout.Y + 45});
            if (c.held == dsDragHeld) {
                press(grabPoint(0));
                move({grabPoint(0).X + 30, grabPoint(0).Y + 20});
            }
        }
        ASSERT_EQ(jigsaw.DragState, c.held);
        ASSERT_FALSE(jigsaw.CanFreeBoxes());
        jigsaw.SetMode(jmChoose);
        EXPECT_TRUE(jigsaw.CanFreeBoxes()) << "the board stays busy with what was held";
        EXPECT_TRUE(jigsaw.DragList.empty());
        EXPECT_EQ(at(0), before);
        EXPECT_FALSE(piece(0).Hidden);
    }
}
