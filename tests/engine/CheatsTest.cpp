// Cheats, hints and the auto-solve on a small jigsaw cut and shaped for real:
// the request queue, each cheat with its flashes and moves, what counts as a
// cheat, the auto-solve to the end, and what waits while the board animates.
#include "ShapedJigsaw.h"

#include "common/PackedField.h"

#include "core/OptionsStore.h"
#include "engine/JigHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using shapetest::everyStyle;

// The board control's size in these checks: SetUp gives it to the pumping window's PaintBox1 and
// to playOnGreyPicture, and redraw passes it to SetBoardSize after every direct edit of the
// pieces.
constexpr int32_t deskW = 520;
constexpr int32_t deskH = 400;
// One flash sequence: eight times two flashes of 50 ms on and 50 ms off.
constexpr uint64_t flashSequenceMs = 8 * 2 * 100;

// A clock that only moves while an animation waits, one millisecond a look.
class FakePace : public TAnimationPace {
public:
    // Time moves only when Pause is called, one millisecond a call, so a difference such as
    // pace.now - start counts the waits an animation made; a full flash sequence shows up as
    // exactly 1600.
    uint64_t now = 1000;
    // What LeftButtonDown reports to the board; AnimatedMoveKeepsItsPaceAndEndsAtItsTarget sets it
    // to make an abortable move end at once.
    bool leftDown = false;
    uint64_t Ticks() override { return now; }
    void Pause() override { ++now; }
    bool LeftButtonDown() override { return leftDown; }
};

// A window whose message pumping runs a test's hook: what the player does
// while an animation lets messages through.
class PumpingWindow : public RecordingMainWindow {
public:
    // Run on every processMessages call, so a check can act in the middle of an animation: queue a
    // second request, throw, or probe Busy, undo and presses. pumps counts the calls, and a count
    // of 0 shows that nothing animated.
    std::function<void()> onMessages;
    int pumps = 0;
    void processMessages() override
    {
        ++pumps;
        if (onMessages)
            onMessages();
    }
};

// A gauge that returns a fixed speed and records each percent passed to SetPosition in order;
// onPosition lets a check act at a given step, for example to stop the auto-solve.
class SolveGaugeStub : public TSolveGauge {
public:
    int32_t speed = 10;
    QList<int32_t> positions;
    mutable int32_t minimisedLooks = 0;
    std::function<void()> onPosition;
    int32_t Speed() const override { return speed; }
    void SetPosition(int32_t percent) override
    {
        positions << percent;
        if (onPosition)
            onPosition();
    }
    // Reports minimised for as many looks as minimisedLooks holds, then not. It is mutable because
    // the method is const. With 3: 3>0 and post-decrement yields 3, so true, leaving 2; then 2,
    // then 1 give true; at 0 the first test fails, so the fourth look is false.
    bool WindowMinimised() const override { return minimisedLooks > 0 && minimisedLooks--; }
};

// Plays a small shaped jigsaw on a grey picture with cheating allowed, installs the board as the
// global JigsawObj with its own pace, and scatters the pieces so each check starts with twelve-odd
// loose, upright pieces and an empty history.
class Cheats : public shapetest::ShapedJigsaw {
protected:
    PumpingWindow pumping; // installed after the fixture's own window, so it is the one in use
    FakePace pace;
    // Copies taken before SetUp runs, because SetUp resets OptionsStore to defaults and the cheats
    // change the play record; the destructor puts both back.
    const TOptionsStore savedOptions = OptionsStore;
    const TJigPlayRecord savedPlay = JigPlayRecord;

    // The board is released rather than reset: jigsaw is a member, not a heap object, so letting
    // JigsawObj delete it would free storage it never allocated.
    ~Cheats() override
    {
        OptionsStore = savedOptions;
        JigPlayRecord = savedPlay;
        UndoHistory.Clear();
        (void)JigsawObj.release(); // the fixture owns the board
    }

    // SetUp is also called again inside the looping checks so that each case starts from a freshly
    // shaped and scattered board; the config values are set before shape() and playOnGreyPicture
    // so those steps see them.
    void SetUp() override
    {
        JigConfig.OutlineMode = TJigConfig::OutlineFoil;
        JigConfig.Shadows = false;
        JigConfig.GhostPicture = true;
        JigConfig.Rotation = true;
        JigConfig.AllowCheating = true;
        OptionsStore.ResetToDefaults();
        setHeader(everyStyle[0]);
        // ASSERT in a void function returns from SetUp at once, so a failed shape leaves the rest
        // of the setup undone.
        ASSERT_TRUE(shape());
        pumping.controls[QStringLiteral("PaintBox1")].size = QSize(deskW, deskH);
        playOnGreyPicture(deskW, deskH);
        JigConfig.SnapDivisor = 4;
        // Animations take their time from FakePace, which keeps their measured durations exact and
        // independent of the real clock.
        jigsaw.Pace = &pace;
        // The global history records this board.
        (void)JigsawObj.release();
        JigsawObj.reset(&jigsaw);
        // Cleared after JigsawObj points at this board, so the first undo step a check sees is its
        // own; APressCheatRecordsItsUndoStepAndUndoKeepsTheCount relies on a count of 1.
        UndoHistory.Clear();
        scatter();
        // Only the sounds of the action under check remain, so a list such as {soundHome} can be
        // compared whole.
        pumping.sounds.clear();
    }

    // Every piece on its own, upright, in rows below the ghost picture and
    // far enough apart that nothing snaps.
    void scatter()
    {
        // Six pieces to a row, 84 px apart, rows 74 px apart from y 250: piece 7 lands at (8 + 84,
        // 250 + 74) = (92, 324). Distinct ChunkIds 100 + k keep every piece its own chunk, and
        // SolvedCount restarts at 0.
        for (int32_t k = 0; k < JigHeader.PieceCount; ++k) {
            TFormPiece& p = piece(k);
            p.X = 8 + (k % 6) * 84;
            p.Y = 250 + (k / 6) * 74;
            p.ChunkId = uint32_t(100 + k);
            p.Joined = false;
            p.AtHome = false;
            p.JoinedSides = 0;
        }
        JigHeader.SolvedCount = 0;
        redraw();
    }
    // Every helper that edits piece fields directly ends here, so the board's stored positions,
    // its piece list and its size match those fields before the next command.
    void redraw()
    {
        jigsaw.StorePositions(jigsaw.Board()->Pieces, jigsaw.Board()->ClientRect());
        jigsaw.ListBoardPieces();
        jigsaw.SetBoardSize(deskW, deskH);
    }
    // Piece k turned by quarter turns clockwise, image and outline.
    void turn(int32_t k, int32_t turns)
    {
        // The outline is remade after the turn so that the shape and the hit area follow the
        // turned image.
        const std::vector<TFormPiece*> list{&piece(k)};
        jigsaw.ApplyTurns(list, turns, false, false);
        jigsaw.RemakeShapes(list);
        redraw();
    }
    // Piece k moved to where it lies beside its neighbour n.
    void placeBeside(int32_t k, int32_t n) { piece(k).MoveNextTo(piece(n)); }
    // Gives every listed piece the ChunkId of the first one and marks it joined; nothing is moved,
    // so callers place the pieces beside each other first.
    void joinChunk(std::initializer_list<int32_t> ks)
    {
        const uint32_t id = piece(*ks.begin()).ChunkId;
        for (int32_t k : ks) {
            piece(k).ChunkId = id;
            piece(k).Joined = true;
        }
        redraw();
    }
    // A piece's home is the ghost picture's top-left corner plus the piece's SourceX and SourceY;
    // with the ghost at (40, 10) and a source offset of (65, 0), home is (105, 10).
    TRect ghost() const { return jigsaw.Mural->PictureRect(); }
    TPoint home(int32_t k) { return {ghost().Left + piece(k).SourceX, ghost().Top + piece(k).SourceY}; }
    TPoint at(int32_t k) { return {piece(k).X, piece(k).Y}; }
    // Asks for a cheat from a menu, as if the menu was opened on piece k.
    void menuCheat(TCheatKind kind, int32_t k, int32_t neighbour = -1)
    {
        // Sets the hit state a popup menu would leave: k < 0 gives no piece and the point (0, 0),
        // a neighbour < 0 gives none, and the hit point is the piece's home, not where it lies
        // now.
        jigsaw.HitPiece = k >= 0 ? &piece(k) : nullptr;
        jigsaw.HitNeighbour = neighbour >= 0 ? &piece(neighbour) : nullptr;
        jigsaw.HitPoint = k >= 0 ? home(k) : TPoint{};
        jigsaw.PressBox = jigsaw.Board();
        jigsaw.CheatCommand(kind);
    }
    // True when every board piece carries the ChunkId of the first piece.
    bool inOneChunk() const
    {
        for (const auto& p : jigsaw.Pieces)
            if (p->ChunkId != jigsaw.Pieces.front()->ChunkId)
                return false;
        return true;
    }
};

// A half turn first, so the solve must also turn the piece back to North; ChunkId 0 marks it
// locked at home, and one sound and one counted cheat are all it leaves.
TEST_F(Cheats, SolvePieceCarriesItHomeTurnedUprightAndLocksIt)
{
    turn(5, 2);
    menuCheat(ckSolvePiece, 5);
    EXPECT_EQ(piece(5).Angle, North);
    EXPECT_EQ(at(5), home(5));
    EXPECT_TRUE(piece(5).AtHome);
    EXPECT_EQ(piece(5).ChunkId, 0u) << "locked at home";
    EXPECT_EQ(pumping.sounds, QList<int>{TMove::soundHome});
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
    EXPECT_TRUE(jigsaw.CheatQueue.empty());
    EXPECT_TRUE(jigsaw.DragList.empty());
    EXPECT_FALSE(jigsaw.Busy);
}

TEST_F(Cheats, SolvePieceByAPointOnTheGhostPictureFindsThePieceThatBelongsThere)
{
    // The middle of piece 6's cell, and a point outside the ghost picture.
    jigsaw.HitPiece = nullptr;
    // The centre of the cell in column 2, row 1 counted from zero, with cells boardWidth / Cols
    // wide; the same size is used down the picture.
    const int32_t cell = boardWidth / JigHeader.Cols;
    jigsaw.HitPoint = {ghost().Left + 2 * cell + cell / 2, ghost().Top + cell + cell / 2};
    jigsaw.PressBox = jigsaw.Board();
    jigsaw.CheatCommand(ckSolvePiece);
    EXPECT_EQ(at(6), home(6));
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);

    // Five pixels right of the ghost picture there is no home of any piece, so the count stays at
    // 1.
    jigsaw.HitPoint = {ghost().Right + 5, ghost().Top};
    jigsaw.CheatCommand(ckSolvePiece);
    EXPECT_EQ(packed(JigHeader.CheatCount), 1) << "no piece: nothing happens and nothing counts";
}

TEST_F(Cheats, FetchNeighbourBringsItsChunkBesideThePieceAndJoins)
{
    // Piece 1 (right of 0) with piece 2 joined to it.
    placeBeside(2, 1);
    // Pieces 1 and 2 now form one chunk lying apart from piece 0, so fetching 1 must carry 2
    // along.
    joinChunk({1, 2});
    const TPoint keep = at(0);
    menuCheat(ckFetchNeighbour, 0, 1);
    EXPECT_EQ(at(0), keep) << "the piece stays; its neighbour comes";
    EXPECT_EQ(piece(1).ChunkId, piece(0).ChunkId);
    EXPECT_EQ(piece(2).ChunkId, piece(0).ChunkId);
    EXPECT_EQ(at(1), piece(1).PositionNextTo(piece(0)));
    EXPECT_EQ(pumping.sounds, QList<int>{TMove::soundJoin});
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);

    // A neighbour already in the piece's chunk is no request any more.
    menuCheat(ckFetchNeighbour, 0, 1);
    // After the fetch, 1 shares 0's chunk, so the second request is dropped and the count stays 1.
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
}

// The flashes keep their rhythm and move nothing; each request counts once.
TEST_F(Cheats, FlashesKeepTheirRhythmAndMoveNothing)
{
    // ms is the expected run time on FakePace and cheats the expected count; a show-solution with
    // no piece to show takes no time yet still counts once.
    struct FlashCase {
        const char* name;
        std::function<void()> run;
        uint64_t ms;
        int cheats;
    };
    const FlashCase cases[] = {
        {"show solution", [this] { menuCheat(ckShowSolution, 4); }, flashSequenceMs, 1},
        {"show neighbour", [this] { menuCheat(ckShowNeighbour, 4, 5); }, flashSequenceMs, 1},
        {"hint", [this] { jigsaw.GiveHint(); }, flashSequenceMs, 1},
        {"show solution of no piece",
         [this] {
             jigsaw.HitPiece = nullptr;
             jigsaw.HitPoint = {0, 0};
             jigsaw.CheatCommand(ckShowSolution);
         },
         0, 1},
    };
    for (const FlashCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on a fresh board with the cheat count zeroed, so the counts and times
        // belong to that case alone.
        SetUp();
        JigHeader.CheatCount = 0;
        std::vector<TPoint> before;
        for (int32_t k = 0; k < JigHeader.PieceCount; ++k)
            before.push_back(at(k));
        const uint64_t start = pace.now;
        c.run();
        // 8 x 2 flashes of 50 ms on and 50 ms off make 1600 waits of one millisecond for a full
        // sequence.
        EXPECT_EQ(pace.now - start, c.ms);
        EXPECT_EQ(packed(JigHeader.CheatCount), c.cheats);
        for (int32_t k = 0; k < JigHeader.PieceCount; ++k)
            EXPECT_EQ(at(k), before[size_t(k)]) << "piece " << k;
        // SetUp turned shadows off; this checks that the flashing leaves that setting as it found
        // it.
        EXPECT_FALSE(JigConfig.Shadows) << "the setting comes back";
        EXPECT_TRUE(jigsaw.DragList.empty());
        EXPECT_FALSE(piece(4).Hidden);
    }
}

// A flash shows what it names even when a closed tray holds it.
TEST_F(Cheats, FlashesOpenTheClosedTrayHoldingWhatTheyShow)
{
    const struct {
        const char* name;
        TCheatKind kind;
        int32_t piece, neighbour;
        int32_t inTray; // the piece that a closed tray holds
    } cases[] = {
        {"show solution", ckShowSolution, 3, -1, 3},
        {"show neighbour", ckShowNeighbour, 4, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The piece is moved into a new tray that is then closed; the assert makes sure the cheat
        // really starts from a closed tray.
        TBox* tray = jigsaw.AddTray(nullptr);
        ASSERT_TRUE(tray);
        TFormPiece* p = &piece(c.inTray);
        jigsaw.MovePiecesToBox({&p, 1}, tray);
        tray->ToggleOpen();
        ASSERT_FALSE(tray->Open);
        menuCheat(c.kind, c.piece, c.neighbour);
        EXPECT_TRUE(tray->Open);
    }
}

TEST_F(Cheats, HintFlashesAPieceOfTheLargestChunkWithANeighbourItLacks)
{
    placeBeside(1, 0);
    placeBeside(4, 0);
    joinChunk({0, 1, 4});
    QList<TFormPiece*> flashed;
    // Records a piece only when DragList holds exactly one piece and it differs from the last one
    // recorded, so the many pumps of one flash count once and the list alternates hinted,
    // neighbour, hinted, and so on.
    pumping.onMessages = [&] {
        if (jigsaw.DragList.size() == 1 && (flashed.isEmpty() || flashed.back() != jigsaw.DragList.front()))
            flashed << jigsaw.DragList.front();
    };
    jigsaw.GiveHint();
    ASSERT_GE(flashed.size(), 2);
    // Chunk {0, 1, 4} is the largest, so the first flashed piece must belong to it and the second
    // must be a side neighbour outside it; 16 entries are eight flashes of each.
    TFormPiece* hinted = flashed[0];
    TFormPiece* neighbour = flashed[1];
    EXPECT_EQ(hinted->ChunkId, piece(0).ChunkId);
    EXPECT_NE(neighbour->ChunkId, piece(0).ChunkId);
    bool isNeighbour = false;
    for (int side = 0; side < 4; ++side)
        isNeighbour = isNeighbour || jigsaw.Neighbour(*hinted, side) == neighbour;
    EXPECT_TRUE(isNeighbour);
    EXPECT_EQ(flashed.size(), 16) << "eight times each";
}

TEST_F(Cheats, HintWhileABandSelectionIsHeldDoesNothing)
{
    // Holding a band selection blocks the hint entirely: no count and not one pump.
    jigsaw.DragState = dsHolding;
    jigsaw.GiveHint();
    EXPECT_EQ(packed(JigHeader.CheatCount), 0);
    EXPECT_EQ(pumping.pumps, 0);
    jigsaw.DragState = dsIdle;
    // With every piece counted as solved there is nothing left to hint at.
    JigHeader.SolvedCount = JigHeader.PieceCount;
    jigsaw.GiveHint();
    EXPECT_EQ(packed(JigHeader.CheatCount), 0) << "nothing to hint at on a solved jigsaw";
}

TEST_F(Cheats, ASecondRequestWaitsEndsTheRunningMoveAndRunsNext)
{
    bool queued = false;
    bool orderKept = true;
    uint64_t firstMoveEnd = 0;
    // On the first pump the second request is queued; PendingCheats is then 2, the running request
    // and the waiting one. If piece 7 is ever lifted while 5 is not yet home, the order was
    // broken.
    pumping.onMessages = [&] {
        if (!queued) {
            queued = true;
            menuCheat(ckSolvePiece, 7); // a request made during the first animation
            EXPECT_EQ(jigsaw.PendingCheats(), 2);
            firstMoveEnd = pace.now;
        }
        if (!jigsaw.DragList.empty() && jigsaw.DragList.front() == &piece(7) && !piece(5).AtHome)
            orderKept = false;
    };
    menuCheat(ckSolvePiece, 5);
    EXPECT_TRUE(orderKept) << "the second request runs after the first";
    EXPECT_EQ(at(5), home(5)) << "the cut-short move still ends at its target";
    EXPECT_EQ(at(7), home(7));
    EXPECT_EQ(packed(JigHeader.CheatCount), 2);
    EXPECT_TRUE(jigsaw.CheatQueue.empty());
    // The first move ended at its first frame: it waited no longer than one frame.
    EXPECT_LE(pace.now - firstMoveEnd, 1000u);
}

// The hook queues piece 7, then throws out of piece 5's animation; the exception must still reach
// the caller, yet the queue drains, 7 goes home and nothing stays lifted, hidden or busy.
TEST_F(Cheats, ARequestThatThrowsLeavesTheQueueAndTheNextOneRuns)
{
    bool thrown = false;
    pumping.onMessages = [&] {
        if (!thrown) {
            thrown = true;
            menuCheat(ckSolvePiece, 7);
            throw std::runtime_error("out of luck");
        }
    };
    EXPECT_THROW(menuCheat(ckSolvePiece, 5), std::runtime_error);
    EXPECT_TRUE(jigsaw.CheatQueue.empty());
    EXPECT_EQ(at(7), home(7)) << "the later request ran";
    EXPECT_TRUE(jigsaw.DragList.empty()) << "nothing is left lifted";
    EXPECT_FALSE(piece(5).Hidden);
    EXPECT_FALSE(jigsaw.Busy);
    // The queue works on: a new request runs at once.
    pumping.onMessages = nullptr;
    menuCheat(ckSolvePiece, 5);
    EXPECT_EQ(at(5), home(5));
}

TEST_F(Cheats, WhileACheatAnimatesTheBoardRefusesPressesUndoAndOtherAnimations)
{
    // One undo step exists so that UndoRedo has something to refuse while busy and something to
    // perform afterwards.
    UndoHistory.Add(UMove);
    int busyEnded = 0;
    jigsaw.BusyEnded = [&] { ++busyEnded; };
    bool checked = false;
    // Runs its probes on the first pump only, while the cheat is animating: undo, a left press on
    // piece 9, a hint and an auto-solve must all be refused, and BusyEnded must fire exactly once,
    // after the cheat.
    pumping.onMessages = [&] {
        if (checked)
            return;
        checked = true;
        EXPECT_TRUE(jigsaw.Busy);
        EXPECT_FALSE(jigsaw.CanFreeBoxes());
        EXPECT_FALSE(jigsaw.UndoRedo(true)) << "undo waits";
        const TPoint p{piece(9).X + piece(9).Width / 2, piece(9).Y + piece(9).Height / 2};
        jigsaw.MouseDown(mbLeft, p.X, p.Y, 0, 5000);
        EXPECT_EQ(jigsaw.DragState, dsIdle) << "a press is ignored";
        const uint16_t cheats = JigHeader.CheatCount;
        jigsaw.GiveHint();
        jigsaw.AutoSolve(10);
        EXPECT_EQ(packed(JigHeader.CheatCount), cheats) << "no hint or auto-solve inside a cheat";
        EXPECT_FALSE(jigsaw.IsAutoSolving());
    };
    menuCheat(ckSolvePiece, 5);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(jigsaw.Busy);
    EXPECT_EQ(busyEnded, 1) << "the waiting commands run once, at the end";
    EXPECT_TRUE(jigsaw.UndoRedo(true));
}

TEST_F(Cheats, APressCheatRecordsItsUndoStepAndUndoKeepsTheCount)
{
    const TPoint before = at(5);
    // Shift and the action key with the left button solve the piece pressed.
    const TPoint p{piece(5).X + piece(5).Width / 2, piece(5).Y + piece(5).Height / 2};
    // The modifier that counts as the action key depends on the ActionKey setting, Ctrl or Alt;
    // with Shift and the left button, a press and release solve the pressed piece.
    const TShiftState actionKey = ActionKey == ActionKeyCtrl ? ssCtrl : ssAlt;
    jigsaw.MouseDown(mbLeft, p.X, p.Y, ssShift | actionKey, 5000);
    jigsaw.MouseUp(mbLeft, p.X, p.Y, ssShift | actionKey, 5010);
    ASSERT_EQ(at(5), home(5));
    EXPECT_EQ(pumping.controls.value(TUndo::UndoItemName).hint, QStringLiteral("Undo cheat"));

    // A cheat from a menu records no step.
    menuCheat(ckSolvePiece, 6);
    // The press cheat recorded the only undo step; the menu cheat adds to the count but not to the
    // history.
    EXPECT_EQ(UndoHistory.Count, 1);
    EXPECT_EQ(packed(JigHeader.CheatCount), 2);

    ASSERT_TRUE(jigsaw.UndoRedo(true));
    EXPECT_EQ(at(5), before) << "the piece is back";
    EXPECT_EQ(packed(JigHeader.CheatCount), 2) << "undoing a cheat does not erase it";
}

TEST_F(Cheats, AutoSolveSolvesTheWholeJigsawOntoTheGhostPicture)
{
    // Two pieces start turned, so the auto-solve must also set them upright. It counts as one
    // cheat however many pieces it moves, and the gauge starts at 0 and never goes back.
    turn(3, 1);
    turn(8, 2);
    SolveGaugeStub gauge;
    jigsaw.SolveGauge = &gauge;
    jigsaw.AutoSolve(5);
    EXPECT_EQ(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
    EXPECT_TRUE(inOneChunk());
    for (int32_t k = 0; k < JigHeader.PieceCount; ++k) {
        EXPECT_EQ(at(k), home(k)) << "piece " << k;
        EXPECT_EQ(piece(k).Angle, North);
    }
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
    EXPECT_EQ(packed(JigHeader.AutoSolved), 1);
    EXPECT_EQ(pumping.controls.value(TUndo::UndoItemName).hint, QStringLiteral("Undo auto-solve"));
    ASSERT_FALSE(gauge.positions.isEmpty());
    EXPECT_EQ(gauge.positions.front(), 0);
    EXPECT_TRUE(std::is_sorted(gauge.positions.begin(), gauge.positions.end()));
    // The auto-solve stays active until StopAutoSolve is called, standing for the player closing
    // the gauge, which the check does last.
    EXPECT_TRUE(jigsaw.IsAutoSolving()) << "the solve gauge's closing stops it";
    EXPECT_FALSE(jigsaw.Busy);
    EXPECT_TRUE(jigsaw.DragList.empty());
    jigsaw.StopAutoSolve();
}

TEST_F(Cheats, AutoSolveWithoutGhostCentresThePictureOnTheBoard)
{
    JigConfig.GhostPicture = false;
    jigsaw.AutoSolve(10);
    jigsaw.StopAutoSolve();
    ASSERT_EQ(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
    const TRect board = jigsaw.Board()->ClientRect();
    // Without a ghost picture the solved picture is centred on the board: with a 520-wide client
    // area and a 300-wide picture, x starts at (520 - 300) / 2 = 110.
    const TPoint origin{(board.width() - boardWidth) / 2, (board.height() - boardHeight) / 2};
    for (int32_t k = 0; k < JigHeader.PieceCount; ++k)
        EXPECT_EQ(at(k), (TPoint{origin.X + piece(k).SourceX, origin.Y + piece(k).SourceY})) << "piece " << k;
}

TEST_F(Cheats, AutoSolveOfASolvedJigsawRunsOneStepThatPutsItInPlace)
{
    // All pieces are laid out relative to piece 0 and joined into chunk 50, so the jigsaw is
    // solved but not at the ghost's place; a single step of 100% moves it there.
    for (int32_t k = 1; k < JigHeader.PieceCount; ++k)
        piece(k).MoveNextTo(piece(0));
    for (int32_t k = 0; k < JigHeader.PieceCount; ++k) {
        piece(k).ChunkId = 50;
        piece(k).Joined = true;
    }
    JigHeader.SolvedCount = JigHeader.PieceCount;
    redraw();
    SolveGaugeStub gauge;
    jigsaw.SolveGauge = &gauge;
    jigsaw.AutoSolve(10);
    jigsaw.StopAutoSolve();
    EXPECT_EQ(gauge.positions, QList<int32_t>{100}) << "one step";
    EXPECT_EQ(at(0), home(0));
    EXPECT_EQ(at(11), home(11));
    EXPECT_EQ(packed(JigHeader.CheatCount), 1);
    EXPECT_EQ(packed(JigHeader.AutoSolved), 1);
}

TEST_F(Cheats, AutoSolveWaitsWhileMinimisedAndStopsWhenTheGaugeCloses)
{
    SolveGaugeStub gauge;
    gauge.minimisedLooks = 3;
    int steps = 0;
    // The second position report stops the run; three minimised looks a second apart must have
    // passed first, so at least 3000 ms elapse and the jigsaw is left unsolved.
    gauge.onPosition = [&] {
        if (++steps == 2)
            jigsaw.StopAutoSolve(); // the player closes the solve gauge
    };
    jigsaw.SolveGauge = &gauge;
    const uint64_t start = pace.now;
    jigsaw.AutoSolve(10);
    EXPECT_GE(pace.now - start, 3000u) << "three looks a second apart while minimised";
    EXPECT_FALSE(jigsaw.IsAutoSolving());
    EXPECT_LT(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
    EXPECT_FALSE(jigsaw.Busy);
    // While it ran, cheats of the menus were refused rather than run inside it.
    pumping.onMessages = [&] {
        if (jigsaw.IsAutoSolving()) {
            menuCheat(ckSolvePiece, 0);
            EXPECT_TRUE(jigsaw.CheatQueue.empty());
        }
    };
    gauge.onPosition = nullptr;
    jigsaw.AutoSolve(10);
    jigsaw.StopAutoSolve();
    EXPECT_EQ(packed(JigHeader.SolvedCount), packed(JigHeader.PieceCount));
}

TEST_F(Cheats, AnimatedMoveKeepsItsPaceAndEndsAtItsTarget)
{
    struct MoveCase {
        const char* name;
        int32_t dx, dy, speed;
        // Worked: 120 px at speed 6 takes (120 + 1) / 6 = 20 frames of 10 - 6 = 4 ms, 80 ms; 40 px
        // at speed 1 takes 41 frames of 9 ms, 369 ms; speed 10 gives frames of 0 ms; no move takes
        // no frames.
        uint64_t ms; // frames of (10 - speed) ms for every speed pixels of the longer axis
    };
    const MoveCase cases[] = {
        {"speed 6 along x", 120, 30, 6, (120 + 1) / 6 * 4},
        {"speed 1 along y", -10, -40, 1, 41 * 9},
        {"speed 10 jumps", 200, 200, 10, 0},
        {"no move", 0, 0, 5, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        jigsaw.PickUpChunk(&piece(2));
        const TPoint o = jigsaw.DragOrigin();
        const uint64_t start = pace.now;
        jigsaw.AnimateMove(o.X, o.Y, o.X + c.dx, o.Y + c.dy, c.speed, false);
        EXPECT_EQ(pace.now - start, c.ms);
        EXPECT_EQ(jigsaw.DragOrigin(), (TPoint{o.X + c.dx, o.Y + c.dy}));
        jigsaw.CancelDrag();
    }
    // The left button ends an abortable move at once, at its end.
    pace.leftDown = true;
    jigsaw.PickUpChunk(&piece(2));
    const TPoint o = jigsaw.DragOrigin();
    const uint64_t start = pace.now;
    jigsaw.AnimateMove(o.X, o.Y, o.X + 100, o.Y, 2, true);
    EXPECT_EQ(pace.now - start, 0u);
    EXPECT_EQ(jigsaw.DragOrigin(), (TPoint{o.X + 100, o.Y}));
    jigsaw.CancelDrag();
}

TEST_F(Cheats, LongestChunkDescribesTheLargestChunkOnTheBoard)
{
    // With every piece apart, the longest chunk has length 1, starts at index 0, has one open
    // piece and reports id 0.
    int32_t start = -1, length = -1, open = -1;
    uint32_t id = 99;
    jigsaw.LongestChunk(start, length, open, id);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(id, 0u);

    joinChunk({4, 5});
    joinChunk({8, 9, 10});
    // Chunk {8, 9, 10} is longest; marking 9 enclosed leaves 2 open, and start indexes a board
    // piece of that chunk.
    piece(9).Enclosed = true;
    jigsaw.LongestChunk(start, length, open, id);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(id, piece(8).ChunkId);
    EXPECT_EQ(open, 2);
    EXPECT_EQ(jigsaw.Board()->Pieces[size_t(start)]->ChunkId, piece(8).ChunkId);

    TBox* tray = jigsaw.AddTray(nullptr);
    // With every piece in a tray the board is empty and the length is 0.
    jigsaw.MovePiecesToBox(jigsaw.AllPieces(), tray);
    jigsaw.LongestChunk(start, length, open, id);
    EXPECT_EQ(length, 0) << "an empty board";
}

} // namespace

namespace {

// A cleared jigsaw leaves none of its pieces behind for a command of the
// piece menu (Fetch Neighbour) to reach.
TEST_F(Cheats, ClearingTheJigsawForgetsThePiecesTheMenuFound)
{
    // Piece 1 gets its own chunk and the hit point lies 2 px inside piece 0's right edge, so the
    // popup finds piece 1 as the neighbour before Clear must forget both.
    JigConfig.AllowCheating = true;
    piece(1).ChunkId = 101;
    jigsaw.HitPiece = &piece(0);
    jigsaw.HitPoint = {piece(0).X + piece(0).Width - 2, piece(0).Y + piece(0).Height / 2};
    jigsaw.PreparePiecePopup();
    ASSERT_EQ(jigsaw.HitNeighbour, &piece(1));
    jigsaw.Clear();
    EXPECT_EQ(jigsaw.HitNeighbour, nullptr);
    EXPECT_EQ(jigsaw.HitPiece, nullptr);
}

TEST_F(Cheats, PopupMenusOfferTheCheatsThatCanRun)
{
    // joined puts pieces 1 and 4, the right and lower neighbours, into piece 0's chunk; then the
    // popup finds no neighbour and both neighbour items are disabled, while a piece at home hides
    // the solution items.
    struct PieceMenuCase {
        const char* name;
        bool cheating;
        bool joined; // piece 0 and both its neighbours are one chunk
        bool atHome; // piece 0 lies home
        bool neighbourItems;
        bool solutionItems;
    };
    const PieceMenuCase cases[] = {
        {"neighbour apart", true, false, false, true, true},
        {"neighbours joined", true, true, false, false, true},
        {"piece at home", true, false, true, true, false},
        {"cheating off", false, false, false, false, false},
    };
    for (const PieceMenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        JigConfig.AllowCheating = c.cheating;
        piece(1).ChunkId = c.joined ? piece(0).ChunkId : 101;
        piece(4).ChunkId = c.joined ? piece(0).ChunkId : 104;
        piece(0).AtHome = c.atHome;
        jigsaw.HitPiece = &piece(0);
        // Towards the right neighbour.
        jigsaw.HitPoint = {piece(0).X + piece(0).Width - 2, piece(0).Y + piece(0).Height / 2};
        jigsaw.PreparePiecePopup();
        EXPECT_EQ(jigsaw.HitNeighbour, c.joined ? nullptr : &piece(1));
        EXPECT_EQ(pumping.isEnabled(QStringLiteral("FetchNeighbor")), c.neighbourItems);
        EXPECT_EQ(pumping.isEnabled(QStringLiteral("ShowNeighbor")), c.neighbourItems);
        EXPECT_EQ(pumping.isVisible(QStringLiteral("SolvePiece")), c.solutionItems);
        EXPECT_EQ(pumping.isVisible(QStringLiteral("ShowSolution")), c.solutionItems);
    }

    JigConfig.AllowCheating = true;
    // Five pixels inside the ghost picture the play popup offers Fetch Piece and Move Ghost; five
    // pixels outside it hides both.
    jigsaw.HitPoint = {ghost().Left + 5, ghost().Top + 5};
    jigsaw.PreparePlayPopup();
    EXPECT_TRUE(pumping.isVisible(QStringLiteral("FetchPiece")));
    EXPECT_TRUE(pumping.isVisible(QStringLiteral("MoveGhost")));
    jigsaw.HitPoint = {ghost().Left - 5, ghost().Top + 5};
    jigsaw.PreparePlayPopup();
    EXPECT_FALSE(pumping.isVisible(QStringLiteral("FetchPiece")));
    EXPECT_FALSE(pumping.isVisible(QStringLiteral("MoveGhost")));
}

} // namespace
