// Boxes and trays: edge zones and resizing, tray numbers and captions, the
// tray bar, keeping trays on the desk, deleting trays safely, and the tray
// records of saved games.
#include "common/PackedField.h"
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "engine/JigFileSample.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Desk size shared by the fixture's config and the PaintBox1 control; the board's client rect
// comes out as Bounds(0, 0, 800, 600), and the KeepRectOnDesk cases are worked against it.
constexpr int32_t deskWidth = 800;
constexpr int32_t deskHeight = 600;

// Fixture for the tray tests. It swaps the global header, play record and config for a 12-piece
// puzzle, lays out a recording main window whose control states the tests read back, and builds a
// jigsaw with its board. The globals are put back afterwards.
class Trays : public ::testing::Test {
protected:
    RecordingMainWindow window;
    // Member initializers run before the constructor body, so these copies hold the globals as
    // they were before the fixture overwrote them.
    const TJigHeader savedHeader = JigHeader;
    const TJigPlayRecord savedPlay = JigPlayRecord;
    const TJigConfig savedConfig = JigConfig;
    std::unique_ptr<TJigsaw> jigsaw;

    Trays()
    {
        // The desk size is set before InitBoard below, which builds the board from it. The
        // narrow-desk test relies on the same order by calling InitBoard again after changing it.
        JigConfig.DeskWidth = deskWidth;
        JigConfig.DeskHeight = deskHeight;
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskWidth, deskHeight);
        // The tray bar as the main window lays it out: 30 high along the bottom.
        window.controls[QStringLiteral("BoxBar")].bounds = QRect(0, 0, 600, 30);
        // Button geometry fixes the bar's arithmetic: on a 600 wide bar with the first button at
        // 38 and buttons 46 wide with a 52 step, (600 - 2 x 38) div 52 = 10 buttons fit.
        window.controls[QStringLiteral("BoxBtn")].bounds = QRect(38, 4, 46, 23);
        window.controls[QStringLiteral("SpeedBoxLeft")].bounds = QRect(8, 4, 23, 23);
        window.controls[QStringLiteral("SpeedBoxRight")].bounds = QRect(280, 4, 23, 23);
        window.controls[QStringLiteral("SpeedBoxUp")].bounds = QRect(304, 4, 23, 23);
        window.controls[QStringLiteral("SpeedBoxDown")].bounds = QRect(328, 4, 23, 23);
        // A 4 x 3 grid of 12 pieces on a 400 x 300 picture with 30 px cells. The band test's 10 px
        // margin is a third of that cell.
        JigHeader = TJigHeader{};
        JigHeader.PieceCount = 12;
        JigHeader.Cols = 4;
        JigHeader.Rows = 3;
        JigHeader.PicWidth = 400;
        JigHeader.PicHeight = 300;
        JigHeader.CellWidth = 30;
        JigHeader.CellHeight = 30;
        JigPlayRecord = TJigPlayRecord{};
        // Tray buttons are numbered from 1, so the bar starts showing at tray 1.
        JigPlayRecord.FirstTrayButton = 1;
        jigsaw = std::make_unique<TJigsaw>();
        jigsaw->TrayOptions.Exploding = false;
        // Builds the board as item 0 of Trays. numbers() and the IsBoard checks depend on it
        // staying there.
        jigsaw->InitBoard();
    }
    // The jigsaw is destroyed explicitly before the globals are restored. Otherwise member
    // destruction would run it after the restore, against the original globals.
    ~Trays() override
    {
        jigsaw.reset();
        JigHeader = savedHeader;
        JigPlayRecord = savedPlay;
        JigConfig = savedConfig;
    }

    // Writes the sample as a saved game at the path and opens it in play.
    ::testing::AssertionResult playSample(const JigFileSample::Sample& sample, const QString& path)
    {
        QFile out(path);
        // Truncate replaces any earlier file at the path; a negative write count means the write
        // failed.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(JigFileSample::writeSample(sample)) < 0)
            return ::testing::AssertionFailure() << "the sample could not be written";
        out.close();
        // Play mode is set before every Load in these tests.
        jigsaw->SetMode(jmPlay);
        if (!jigsaw->Load(path, false, 0, 0, 0, 0, -1))
            return ::testing::AssertionFailure() << window.messages.join(QLatin1Char('\n')).toStdString();
        return ::testing::AssertionSuccess();
    }

    // Lists the tray numbers in list order, skipping the board at index 0. List order is also
    // stacking order: the last entry is the front tray.
    std::vector<int32_t> numbers() const
    {
        std::vector<int32_t> n;
        for (size_t i = 1; i < jigsaw->Trays.size(); ++i)
            n.push_back(jigsaw->Trays[i]->TrayNo);
        return n;
    }
    // Returns the last tray added, or nullptr when count is 0.
    TBox* addTrays(int32_t count)
    {
        TBox* last = nullptr;
        for (int32_t i = 0; i < count; ++i)
            last = jigsaw->AddTray(nullptr);
        return last;
    }
    // n may not exceed the 12 pieces the fixture creates.
    std::vector<TFormPiece*> firstPieces(size_t n) const
    {
        std::vector<TFormPiece*> list;
        for (size_t i = 0; i < n; ++i)
            list.push_back(jigsaw->Pieces[i].get());
        return list;
    }
};

// ---------------------------------------------------------------------------
// Edge zones and resizing

TEST(CropBox, EdgeZonesGiveTheirCursors)
{
    // dx and dy are offsets from the box's top-left corner. edges is the ResizeEdges mask that
    // EdgeCursor leaves behind for the same point.
    struct Case {
        int32_t dx, dy;
        TBoxCursor cursor;
        uint32_t edges;
    } const cases[] = {
        {100, 5, bcArrow, 0},                  // the title bar stays free for moving
        {100, 3, bcSizeNS, edgeTop},           // the top edge's own 4 rows
        {5, 5, bcSizeAll, edgeTop | edgeLeft}, // a corner
        {100, 145, bcSizeNS, edgeBottom},      // last 8 rows
        {100, 141, bcArrow, 0},
        {195, 70, bcSizeWE, edgeRight},
        {8, 70, bcSizeWE, edgeLeft}, // first 9 columns
        {9, 70, bcArrow, 0},
        {195, 148, bcSizeAll, edgeBottom | edgeRight},
        {-1, 70, bcArrow, 0}, // outside
    };
    // The box is 200 x 150 at (50, 40). The bottom zone covers rows 142..149 and the left zone
    // columns 0..8, yet a corner at (5, 5) still sizes both ways.
    TCropBox box;
    box.SetBoundsRect(Bounds(50, 40, 200, 150));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(box.EdgeCursor(50 + c.dx, 40 + c.dy), c.cursor);
        EXPECT_EQ(box.ResizeEdges, c.edges);
    }
}

// Left-edge grab on Rect(200,200,500,400) dragged to x 900: the left edge stops at 500 - 100 =
// 400. A top-edge drag to y 700 stops at 400 - 75 = 325. A corner drag to 5000 clamps to the
// bounds' right and bottom, 1000 and 800.
TEST(CropBox, ResizingStopsAtTheLeastSizeAndStaysInBounds)
{
    const TRect bounds = Rect(0, 0, 1000, 800);
    TCropBox box;
    box.SetBoundsRect(Bounds(200, 200, 300, 200));
    box.EdgeCursor(201, 300); // left edge
    box.ApplyResize(900, 300, bounds);
    EXPECT_EQ(box.BoundsRect(), Rect(400, 200, 500, 400)); // 100 wide
    box.EdgeCursor(450, 201);                              // top edge
    box.ApplyResize(450, 700, bounds);
    EXPECT_EQ(box.BoundsRect(), Rect(400, 325, 500, 400)); // 75 high
    box.EdgeCursor(499, 399);                              // bottom-right corner
    const TRect dirty = box.ApplyResize(5000, 5000, bounds);
    EXPECT_EQ(box.BoundsRect(), Rect(400, 325, 1000, 800));
    // The returned rect equals the new bounds here, which also contain the old box.
    EXPECT_EQ(dirty, Rect(400, 325, 1000, 800));

    // Tracking a resize keeps the least size from the anchor.
    box.SetBoundsRect(Bounds(200, 200, 300, 200));
    // BeginResize overwrites x and y with the anchor opposite the grabbed edge: for a left-edge
    // grab on 200..500 that is (500, 200).
    int32_t x = 201, y = 300;
    box.BeginResize(x, y, bcSizeWE);
    EXPECT_EQ(x, 500); // the anchor is the right edge
    EXPECT_EQ(y, 200);
    int32_t tx = 480, ty = 300;
    // tx 480 is pulled back to 500 - 100 = 400. ty is replaced by 400, the bottom edge, because a
    // bcSizeWE resize ignores vertical movement.
    box.TrackResize(tx, ty, bcSizeWE, &bounds);
    EXPECT_EQ(tx, 400);
    EXPECT_EQ(ty, 400); // a horizontal resize keeps the bottom edge
}

// Bounds are 400 x 300 at (10, 10). The second case overhangs by 40 right and 45 down, so it moves
// back to (310, 235) with its size kept. The third is grown from its top-left corner to 100 x 75.
// The fourth, larger than the bounds, becomes the bounds.
TEST(CropBox, FitIntoShiftsAndRaisesToTheLeastSize)
{
    const TRect bounds = Rect(10, 10, 410, 310);
    struct Case {
        TRect in, out;
    } const cases[] = {
        {Rect(0, 0, 120, 90), Rect(10, 10, 130, 100)},        // shifted in
        {Rect(350, 280, 450, 355), Rect(310, 235, 410, 310)}, // shifted back
        {Rect(50, 50, 60, 55), Rect(50, 50, 150, 125)},       // raised to 100 x 75
        {Rect(-100, -100, 600, 600), Rect(10, 10, 410, 310)}, // larger than the bounds
    };
    for (const Case& c : cases) {
        TCropBox box;
        EXPECT_EQ(box.FitInto(c.in, bounds), c.out);
        EXPECT_EQ(box.BoundsRect(), c.out);
    }
}

// ---------------------------------------------------------------------------
// Boxes and trays

TEST_F(Trays, GeometryCaptionAndAbstractCalls)
{
    // A tray at (100, 50) 200 x 150 has its client area inset 8 px on the sides and bottom and 24
    // px at the top: 108 = 100 + 8, 184 = 200 - 16, 74 = 50 + 24, 118 = 150 - 24 - 8.
    TBox* tray = jigsaw->AddTray(nullptr);
    ASSERT_NE(tray, nullptr);
    tray->SetBoundsRect(Bounds(100, 50, 200, 150));
    EXPECT_EQ(tray->ClientRect(), Bounds(108, 74, 184, 118));
    EXPECT_EQ(jigsaw->Board()->ClientRect(), Bounds(0, 0, deskWidth, deskHeight));
    EXPECT_TRUE(tray->IsOverCloseButton(tray->CloseButtonRect().Left, tray->CloseButtonRect().Top));
    EXPECT_FALSE(jigsaw->Board()->IsOverCloseButton(0, 0));
    // The caption is "Tray N", or "Tray N: name" once named. The tray button's hint takes the name
    // followed by "|".
    EXPECT_EQ(tray->Caption(), QStringLiteral("Tray 1"));
    tray->SetName(QStringLiteral("Edges"));
    EXPECT_EQ(tray->Caption(), QStringLiteral("Tray 1: Edges"));
    EXPECT_EQ(window.controls[TrayButtonName(1)].hint, QStringLiteral("Edges|"));
    // A 200-character name is cut to trayNameMaxChars.
    tray->SetName(QString(200, QLatin1Char('x')));
    EXPECT_EQ(tray->Name.size(), trayNameMaxChars);
    // These calls throw EAbstractBoxCall on a tray instead of acting.
    EXPECT_THROW(tray->MoveBy(1, 1), EAbstractBoxCall);
    EXPECT_THROW(tray->NodeAt(1, 1), EAbstractBoxCall);
    EXPECT_TRUE(tray->IsFront());
}

// After deleting tray 3 of 1..4, the next tray reuses 3 and the one after gets 5. Each new tray is
// placed 20 px right of the one before, and every tray gets its own bar button.
TEST_F(Trays, NewTraysTakeTheLowestFreeNumberAndCascade)
{
    addTrays(4);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 4}));
    jigsaw->DeleteTray(jigsaw->TrayByNumber(3));
    EXPECT_EQ(jigsaw->AddTray(nullptr)->TrayNo, 3);
    EXPECT_EQ(jigsaw->AddTray(nullptr)->TrayNo, 5);
    EXPECT_EQ(jigsaw->TrayByNumber(2)->Left - jigsaw->TrayByNumber(1)->Left, 20);
    EXPECT_EQ(window.trayButtons.size(), 5);

    // A desk narrower than the cascade step never divides by zero.
    JigConfig.DeskWidth = 30;
    // A desk 30 x 46, smaller than the 20 px cascade step allows for, puts every new tray at (0,
    // 0).
    JigConfig.DeskHeight = 46;
    jigsaw->InitBoard();
    for (TBox* tray : {jigsaw->AddTray(nullptr), jigsaw->AddTray(nullptr)}) {
        EXPECT_EQ(tray->Left, 0);
        EXPECT_EQ(tray->Top, 0);
    }
}

// With 12 trays and 10 slots, the first visible button can only advance to 12 - 10 + 1 = 3. Tray 3
// then sits at x 38 and tray 12 at 38 + 9 x 52 = 506, the right arrow is disabled and moved to 600
// - 23 - 8 = 569, and the left arrow is enabled.
TEST_F(Trays, TrayBarShowsAWindowOfButtonsAndItsArrows)
{
    addTrays(12);
    // (600 - 2 x 38) div (46 + 6) = 10 buttons fit.
    EXPECT_EQ(jigsaw->VisibleButtons, 10);
    EXPECT_EQ(JigPlayRecord.FirstTrayButton, 1);
    EXPECT_TRUE(window.isEnabled(QStringLiteral("SpeedBoxRight")));
    EXPECT_FALSE(window.isEnabled(QStringLiteral("SpeedBoxLeft")));
    jigsaw->ScrollTrayButtonsForward();
    jigsaw->ScrollTrayButtonsForward();
    jigsaw->ScrollTrayButtonsForward(); // stops at 3: 12 - 10 < 3
    EXPECT_EQ(JigPlayRecord.FirstTrayButton, 3);
    for (int32_t n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(window.isVisible(TrayButtonName(n)), n >= 3);
    }
    EXPECT_EQ(window.controls[TrayButtonName(3)].bounds.left(), 38);
    EXPECT_EQ(window.controls[TrayButtonName(12)].bounds.left(), 38 + 9 * 52);
    EXPECT_FALSE(window.isEnabled(QStringLiteral("SpeedBoxRight")));
    EXPECT_TRUE(window.isEnabled(QStringLiteral("SpeedBoxLeft")));
    EXPECT_EQ(window.controls[QStringLiteral("SpeedBoxRight")].bounds.left(), 600 - 23 - 8);
    // Few enough trays again: the first button is tray 1.
    jigsaw->TraysMenuCommand(6, {});
    jigsaw->AddTray(nullptr);
    // With tag 6 and a single new tray, the bar's window goes back to start at tray 1.
    EXPECT_EQ(JigPlayRecord.FirstTrayButton, 1);
}

// New trays start open, so ToggleOpen closes tray 2. Tag 3 must close every tray whatever its
// state, and tag 0 reopens all of them and checks their buttons.
TEST_F(Trays, HideAllThenShowAllBringsTheSameTraysBack)
{
    addTrays(4);
    jigsaw->TrayByNumber(2)->ToggleOpen(); // closed already
    jigsaw->TraysMenuCommand(3, {});
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_FALSE(jigsaw->TrayByNumber(n)->Open);
    jigsaw->TraysMenuCommand(0, {});
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_TRUE(jigsaw->TrayByNumber(n)->Open);
        EXPECT_TRUE(window.isChecked(TrayButtonName(n)));
    }
    // Shown in list order, so the last one shown is in front.
    EXPECT_TRUE(jigsaw->Trays.back()->IsFront());
}

// The Trays menu's show and hide items, each on four trays: closed with
// pieces, closed and empty, open with pieces, open and empty.
TEST_F(Trays, ShowAndHideItemsTakeTheTraysTheyName)
{
    // item names the menu entry, tag is the command passed to TraysMenuCommand, and openAfter
    // gives the expected open state of trays 1..4. "Used" means holding pieces, so Show Used opens
    // only tray 1, and Hide Empty closes only tray 4 among the open ones.
    struct Case {
        const char* item;
        int32_t tag;
        std::array<bool, 4> openAfter; // trays 1..4
    };
    const Case cases[] = {
        {"Show All Trays", 0, {true, true, true, true}},
        {"Show Used Trays", 1, {true, false, true, true}},
        {"Show Empty Trays", 2, {false, true, true, true}},
        {"Hide All Trays", 3, {false, false, false, false}},
        {"Hide Used Trays", 4, {false, false, false, true}},
        {"Hide Empty Trays", 5, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case rebuilds the same four trays from scratch, with every piece back on the board,
        // so no state carries over from the case before.
        jigsaw->TraysMenuCommand(6, {});
        jigsaw->MovePiecesToBox(jigsaw->AllPieces(), jigsaw->Board());
        addTrays(4);
        jigsaw->MovePiecesToBox(firstPieces(2), jigsaw->TrayByNumber(1));
        // Piece 5 goes alone to tray 3, making the open tray a used one.
        const std::vector<TFormPiece*> third{jigsaw->Pieces[5].get()};
        jigsaw->MovePiecesToBox(third, jigsaw->TrayByNumber(3));
        for (const int32_t n : {1, 2})
            jigsaw->TrayByNumber(n)->ToggleOpen();
        ASSERT_FALSE(jigsaw->TrayByNumber(1)->Open);
        ASSERT_TRUE(jigsaw->TrayByNumber(3)->Open);
        jigsaw->TraysMenuCommand(c.tag, {});
        for (int32_t n = 1; n <= 4; ++n) {
            EXPECT_EQ(jigsaw->TrayByNumber(n)->Open, c.openAfter[size_t(n - 1)]) << "tray " << n;
            EXPECT_EQ(window.isChecked(TrayButtonName(n)), c.openAfter[size_t(n - 1)]) << "button " << n;
        }
    }
}

// MovePiecesToBox sets each piece's Box to the tray number and clears AtHome. An empty list moves
// nothing. The tray button's glyph switches between the empty and full images with the tray's
// contents.
TEST_F(Trays, PiecesMoveBetweenBoxesAndButtonsShowWhetherATrayHoldsAny)
{
    TBox* tray = jigsaw->AddTray(nullptr);
    EXPECT_EQ(window.controls[TrayButtonName(1)].glyph, QStringLiteral("BoxEmptyImg"));
    jigsaw->Pieces[0]->AtHome = true;
    jigsaw->MovePiecesToBox(firstPieces(3), tray);
    EXPECT_EQ(tray->PieceCount(), 3);
    EXPECT_EQ(jigsaw->Board()->PieceCount(), 9);
    EXPECT_EQ(jigsaw->Pieces[0]->Box, 1);
    EXPECT_FALSE(jigsaw->Pieces[0]->AtHome);
    EXPECT_EQ(window.controls[TrayButtonName(1)].glyph, QStringLiteral("BoxFullImg"));
    jigsaw->MovePiecesToBox({}, jigsaw->Board());
    EXPECT_EQ(tray->PieceCount(), 3);
    jigsaw->MovePiecesToBox(tray->Pieces, jigsaw->Board());
    EXPECT_EQ(jigsaw->Board()->PieceCount(), 12);
    EXPECT_EQ(window.controls[TrayButtonName(1)].glyph, QStringLiteral("BoxEmptyImg"));
}

// A 200 wide tray at -180 shows only 20 px on the desk. It is pulled right until 50 px show (Left
// -150, Right 50), and a piece in its client area moves with it.
TEST_F(Trays, TraysComeBackOnTheDeskAfterAResize)
{
    TBox* tray = jigsaw->AddTray(nullptr);
    tray->SetBoundsRect(Bounds(-180, 100, 200, 150)); // 20 px on the desk
    jigsaw->MovePiecesToBox(firstPieces(1), tray);
    jigsaw->Pieces[0]->X = tray->ClientRect().Left;
    jigsaw->Pieces[0]->Y = tray->ClientRect().Top;
    jigsaw->KeepTraysOnDesk();
    EXPECT_EQ(tray->Left, -150);
    EXPECT_EQ(tray->BoundsRect().Right, 50);
    EXPECT_TRUE(tray->ClientRect().contains(jigsaw->Pieces[0]->X, jigsaw->Pieces[0]->Y));

    // Horizontally and at the bottom, 50 px must stay on the desk: 790 becomes 750 and 580 becomes
    // 550. The top edge may not go above 0.
    struct Case {
        TRect in, out;
    } const cases[] = {
        {Bounds(790, 10, 200, 150), Bounds(750, 10, 200, 150)},
        {Bounds(10, -40, 200, 150), Bounds(10, 0, 200, 150)},
        {Bounds(10, 580, 200, 150), Bounds(10, 550, 200, 150)},
        {Bounds(100, 100, 200, 150), Bounds(100, 100, 200, 150)},
    };
    for (const Case& c : cases) {
        TRect r = c.in;
        KeepRectOnDesk(r, Bounds(0, 0, deskWidth, deskHeight));
        EXPECT_EQ(r, c.out);
    }
}

// Deleting a tray the mouse state refers to leaves no freed box behind.
TEST_F(Trays, FreeingABoxSendsTheMouseStateBackToIdle)
{
    // HitBox and CurrentTray point at the tray being deleted, and PressBox at another tray.
    // Deletion sends the first two to the board and ends the drag, but leaves PressBox alone.
    addTrays(3);
    TBox* doomed = jigsaw->TrayByNumber(2);
    jigsaw->HitBox = doomed;
    jigsaw->PressBox = jigsaw->TrayByNumber(3);
    jigsaw->SetCurrentTray(doomed);
    jigsaw->DragState = dsDragBox;
    jigsaw->MovePiecesToBox(firstPieces(4), doomed);
    jigsaw->DeleteTray(doomed);
    EXPECT_EQ(jigsaw->DragState, dsIdle);
    EXPECT_EQ(static_cast<TBox*>(jigsaw->HitBox), jigsaw->Board());
    EXPECT_EQ(static_cast<TBox*>(jigsaw->CurrentTray), jigsaw->Board());
    EXPECT_EQ(jigsaw->PressBox->TrayNo, 3);
    // Its pieces went to the board, none lost.
    EXPECT_EQ(jigsaw->Board()->PieceCount(), 12);
    EXPECT_EQ(jigsaw->Pieces[0]->Box, 0);
    EXPECT_FALSE(window.trayButtons.contains(2));

    // Clear also drops any drag in progress and leaves HitBox null, not the board.
    jigsaw->DragState = dsResizing;
    jigsaw->Clear();
    EXPECT_EQ(jigsaw->DragState, dsIdle);
    EXPECT_EQ(static_cast<TBox*>(jigsaw->HitBox), nullptr);
}

TEST_F(Trays, DeletingAsksFirstForTraysWithPieces)
{
    using A = TTrayDeleteAnswer;
    // Answers are read in asking order, and the trays are asked 4, 3, 2, 1. Yes deletes, No keeps,
    // All deletes this tray and the rest without further questions, and Cancel stops asking,
    // keeping the tray asked and all trays not yet asked. Earlier Yes answers still take effect,
    // so "cancel stops" leaves 1, 2, 3.
    struct Case {
        const char* name;
        std::vector<A> answers; // given for trays 4, 3, 2, 1 holding pieces, in asking order
        std::vector<int32_t> left;
        int32_t asked;
    } const cases[] = {
        {"yes to all", {A::Yes, A::Yes, A::Yes, A::Yes}, {}, 4},
        {"no keeps", {A::No, A::Yes, A::No, A::Yes}, {2, 4}, 4},
        {"all stops asking", {A::No, A::All}, {4}, 2},
        {"cancel stops", {A::Yes, A::Cancel}, {1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jigsaw->InitBoard();
        addTrays(4);
        for (int32_t n = 1; n <= 4; ++n)
            jigsaw->MovePiecesToBox(std::vector<TFormPiece*>{jigsaw->Pieces[size_t(n)].get()},
                                    jigsaw->TrayByNumber(n));
        std::vector<int32_t> asked;
        int32_t changedWhileAsking = 0;
        // Tag 7 offers All with every question. changedWhileAsking stays 0 only if the tray list
        // still holds the board plus four trays at each question, meaning nothing is deleted until
        // the asking ends.
        const auto ask = [&](const TBox& tray, bool withAll) {
            EXPECT_TRUE(withAll);
            changedWhileAsking += jigsaw->Trays.size() != 5;
            asked.push_back(tray.TrayNo);
            return c.answers[asked.size() - 1];
        };
        jigsaw->TraysMenuCommand(7, ask);
        EXPECT_EQ(int32_t(asked.size()), c.asked);
        EXPECT_EQ(changedWhileAsking, 0);
        EXPECT_EQ(numbers(), c.left);
        // Each tray held exactly one piece, so deleted trays' pieces plus those in kept trays
        // always total 12.
        EXPECT_EQ(jigsaw->Board()->PieceCount() + int32_t(c.left.size()), 12);
    }
    EXPECT_EQ(TJigsaw::TrayDeleteQuestion(*jigsaw->TrayByNumber(1)),
              QStringLiteral("Tray 1 contains pieces which will be\nplaced on the background.\n\n"
                             "Ok to delete this tray?"));
    // Empty trays go without a question; the current tray asks without "All".
    jigsaw->InitBoard();
    addTrays(2);
    jigsaw->MovePiecesToBox(firstPieces(1), jigsaw->TrayByNumber(2));
    int32_t questions = 0;
    // Tag 8 deletes only the empty tray 1, without a question.
    jigsaw->TraysMenuCommand(8, [&](const TBox&, bool) { return ++questions, A::Yes; });
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(numbers(), std::vector<int32_t>{2});
    jigsaw->SetCurrentTray(jigsaw->TrayByNumber(2));
    bool offeredAll = true;
    // Deleting the current tray asks without All, and Cancel keeps it.
    jigsaw->DeleteCurrentTray([&](const TBox&, bool withAll) {
        offeredAll = withAll;
        return A::Cancel;
    });
    EXPECT_FALSE(offeredAll);
    EXPECT_EQ(numbers(), std::vector<int32_t>{2});
    jigsaw->DeleteCurrentTray([](const TBox&, bool) { return A::Yes; });
    EXPECT_TRUE(numbers().empty());
}

// The loose piece spans 300..320 and the band starts at 310. It is picked because of the 10 px
// margin, and it is no longer picked once BandEnclose requires the piece to lie wholly inside.
TEST_F(Trays, BandSelectsLoosePiecesWithAMarginAndChunksByHalf)
{
    TBox* board = jigsaw->Board();
    const TRect desk = board->ClientRect();
    // A loose piece reaching 10 px (a third of a 30 px cell) beyond the band.
    TFormPiece& loose = *jigsaw->Pieces[0];
    loose.SetShape(0, 0, 20, 20);
    loose.SetPosition(300, 300, desk);
    loose.ChunkId = 1;
    // A chunk of 5 pieces in a row, 20 px apart.
    for (size_t k = 1; k <= 5; ++k) {
        TFormPiece& p = *jigsaw->Pieces[k];
        p.SetShape(0, 0, 20, 20);
        p.SetPosition(int32_t(20 * k), 100, desk);
        p.ChunkId = 2;
        p.Joined = true;
    }
    // The remaining pieces are parked at (700, 500), each with its own chunk id, so neither band
    // touches them.
    for (size_t k = 6; k < 12; ++k)
        jigsaw->Pieces[k]->SetPosition(700, 500, desk), jigsaw->Pieces[k]->ChunkId = uint32_t(k + 1);
    EXPECT_FALSE(board->SelectInRect(nullptr, Rect(310, 310, 330, 330)).isEmpty());
    EXPECT_TRUE(loose.BandMark);
    jigsaw->TrayOptions.BandEnclose = true;
    board->SelectInRect(nullptr, Rect(310, 310, 330, 330));
    EXPECT_FALSE(loose.BandMark);

    // "Omits chunks" chosen and no action key held: chunks are included.
    jigsaw->TrayOptions.BandIncludeChunks = false;
    // The band covers the pieces at 20 and 40, 2 of the 5. That reaches 5 div 2 = 2, so the whole
    // chunk, including the piece at 100, is marked.
    board->SelectInRect(nullptr, Rect(20, 100, 60, 120)); // 2 of 5 inside: 5 div 2 = 2
    EXPECT_TRUE(jigsaw->Pieces[5]->BandMark);
    board->SelectInRect(nullptr, Rect(20, 100, 40, 120)); // 1 of 5
    EXPECT_FALSE(jigsaw->Pieces[1]->BandMark);
}

// ---------------------------------------------------------------------------
// Tray records

TEST_F(Trays, LoadingGroupsPiecesAndMendsStrangeRecords)
{
    // Builds an open tray record at Top 20. Only number, left, size, order and name vary between
    // records.
    const auto record = [](uint16_t no, int16_t left, uint16_t w, uint16_t h, int32_t z, const char* name) {
        TTrayRecord r;
        r.TrayNo = no;
        r.Left = left;
        r.Top = 20;
        r.Width = w;
        r.Height = h;
        r.ZOrder = z;
        r.Colour = 0x123456;
        r.Open = 1;
        r.Name.assign(QString::fromLatin1(name));
        return r;
    };
    // Only one record per number is kept: tray 7 keeps the first record (left -30, "Edges", z 5)
    // and drops the later one. The number-0 record never adds a board.
    const std::vector<TTrayRecord> records{record(7, -30, 300, 200, 5, "Edges"),
                                           record(0, 10, 300, 200, 6, "board"),  // never a second board
                                           record(2, 40, 50, 20, 3, "small"),    // raised to 100 x 75
                                           record(7, 90, 300, 200, 4, "again")}; // a number names one tray
    // Tray 7 gets pieces 0, 1, 5 and 11 (4 in all) and tray 2 gets 2 and 8. The five 0s, plus
    // piece 4 whose tray 9 is not created, leave 6 on the board.
    const uint16_t boxes[12] = {7, 7, 2, 0, 9, 7, 0, 0, 2, 0, 0, 7};
    for (size_t k = 0; k < 12; ++k) {
        jigsaw->Pieces[k]->Box = boxes[k];
        jigsaw->Pieces[k]->StoredX = 200;
        jigsaw->Pieces[k]->StoredY = 150;
    }
    // Loading does not raise the z counter; it still reads 9 afterwards.
    JigPlayRecord.BoxZCounter = 9;
    jigsaw->LoadTrays(records);
    // Tray 2 (z 3) comes before tray 7 (z 5).
    EXPECT_EQ(numbers(), (std::vector<int32_t>{2, 7})); // by z-order
    TBox* edges = jigsaw->TrayByNumber(7);
    EXPECT_EQ(edges->Left, -30);
    EXPECT_EQ(edges->Caption(), QStringLiteral("Tray 7: Edges"));
    EXPECT_EQ(edges->PieceCount(), 4);
    EXPECT_EQ(jigsaw->TrayByNumber(2)->PieceCount(), 2);
    EXPECT_EQ(jigsaw->TrayByNumber(2)->BoundsRect(), Bounds(40, 20, 100, 75));
    EXPECT_EQ(jigsaw->Board()->PieceCount(), 6); // tray 9 does not exist
    EXPECT_EQ(jigsaw->Pieces[4]->Box, 0);
    EXPECT_EQ(uint32_t(JigPlayRecord.BoxZCounter), 9u);
    EXPECT_EQ(
        std::count_if(jigsaw->Trays.begin(), jigsaw->Trays.end(), [](const auto& b) { return b->IsBoard(); }),
        1);
    // Stored positions are placed in the tray's client area (the middle of the picture).
    const TRect client = edges->ClientRect();
    EXPECT_EQ(jigsaw->Pieces[0]->X,
              client.Left +
                  int32_t(std::nearbyint((200.0 - client.Left) * client.width() / JigHeader.PicWidth)));
    EXPECT_EQ(window.controls[TrayButtonName(7)].glyph, QStringLiteral("BoxFullImg"));
    EXPECT_EQ(window.controls[TrayButtonName(7)].hint, QStringLiteral("Edges|"));
}

// The snapshot is written to a buffer no larger than SaveSize. The trays are removed and HitBox is
// set, then the snapshot is read back: both trays return with the name and pieces, and reading
// stops exactly at the end of what was written.
TEST_F(Trays, UndoSnapshotRestoresTheTrays)
{
    TBox* tray = addTrays(2);
    tray->SetName(QStringLiteral("Corners"));
    jigsaw->MovePiecesToBox(firstPieces(3), tray);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(jigsaw->SaveState(buffer));
    EXPECT_LE(buffer.size(), jigsaw->SaveSize());
    jigsaw->TraysMenuCommand(6, {});
    jigsaw->HitBox = jigsaw->Board();
    buffer.seek(0);
    ASSERT_TRUE(jigsaw->LoadState(buffer));
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(jigsaw->TrayByNumber(2)->Name, QStringLiteral("Corners"));
    EXPECT_EQ(jigsaw->TrayByNumber(2)->PieceCount(), 3);
    EXPECT_EQ(buffer.pos(), buffer.size());
}

// A saved game's trays open in their trays with their buttons, and save again byte for byte.
TEST_F(Trays, SavedGameTraysRoundTripByteForByte)
{
    // The sample's trays are loaded with each piece's box equal to its index mod 3. Button checks
    // follow the stored open flags: tray 1 open, tray 2 closed.
    QTemporaryDir folder;
    JigFileSample::Sample sample = JigFileSample::makeSample(true);
    sample.trays[0].Left = -30;
    sample.trays[1].Name.assign(QStringLiteral("Edges"));
    const QString jss = folder.filePath(QStringLiteral("trays.jss"));
    ASSERT_TRUE(playSample(sample, jss));
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(jigsaw->TrayByNumber(1)->Left, -30);
    EXPECT_EQ(jigsaw->TrayByNumber(2)->Caption(), QStringLiteral("Tray 2: Edges"));
    for (const auto& piece : jigsaw->Pieces)
        EXPECT_EQ(piece->Box, piece->Index % 3);
    EXPECT_EQ(window.trayButtons, (QList<int>{1, 2}));
    EXPECT_TRUE(window.isChecked(TrayButtonName(1)));
    EXPECT_FALSE(window.isChecked(TrayButtonName(2)));

    const QString again = folder.filePath(QStringLiteral("again.jss"));
    ASSERT_TRUE(jigsaw->SaveGame(again));
    QFile in(again);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The play record follows the header, at offset jigHeaderSizeBytes. Its TrayCount is one more
    // than the two trays, and TraysPos points at tray records that must equal the sample's bytes.
    TJigPlayRecord play;
    std::memcpy(&play, bytes.constData() + jigHeaderSizeBytes, sizeof play);
    EXPECT_EQ(play.TrayCount, 3);
    EXPECT_EQ(uint32_t(play.BoxZCounter), uint32_t(sample.play.BoxZCounter));
    const QByteArray expected(reinterpret_cast<const char*>(sample.trays.data()),
                              qsizetype(sample.trays.size() * sizeof(TTrayRecord)));
    EXPECT_EQ(bytes.mid(play.TraysPos, expected.size()), expected);
}

} // namespace

// A tray whose stored order is at or below the board's still lies above it:
// the board stays item 0, and the game saved from it opens again with both
// trays and every piece in its box.
TEST_F(Trays, AnOrderBelowTheBoardsKeepsTheBoardFirstThroughASave)
{
    QTemporaryDir folder;
    // Each order is tried at and below what the board can hold, down to the range's bottom.
    for (const int32_t order : {-5, 0, INT32_MIN}) {
        SCOPED_TRACE(order);
        JigFileSample::Sample sample = JigFileSample::makeSample(true);
        sample.trays[0].ZOrder = order;
        const QString jss = folder.filePath(QStringLiteral("low.jss"));
        {
            QFile out(jss);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(JigFileSample::writeSample(sample));
        }
        const QString again = folder.filePath(QStringLiteral("again.jss"));
        // The first pass loads the sample and saves it to again.jss. The second pass loads that
        // file, so the saved order must also keep the board at index 0.
        for (const QString& path : {jss, again}) {
            jigsaw->SetMode(jmPlay);
            ASSERT_TRUE(jigsaw->Load(path, false, 0, 0, 0, 0, -1))
                << window.messages.join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(jigsaw->Board()->IsBoard());
            EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));
            for (const auto& piece : jigsaw->Pieces)
                EXPECT_EQ(piece->Box, piece->Index % 3);
            if (path == jss) {
                ASSERT_TRUE(jigsaw->SaveGame(again));
            }
        }
    }
}

// A tray stored at the top of the order's range is read far below it, so
// that sending trays to the back (which adds to every order) never passes the
// range; it still lies in front, and its record holds the order so read.
TEST_F(Trays, AnOrderAtTheTopOfItsRangeIsReadClamped)
{
    // Tray 1 stored at INT32_MAX reads as INT32_MAX / 2 = 1073741823, still above tray 2, and
    // TrayRecords lists it last with that order. Sending tray 2 back raises tray 1 only to
    // 1073741824, far from overflow.
    QTemporaryDir folder;
    JigFileSample::Sample sample = JigFileSample::makeSample(true);
    sample.trays[0].ZOrder = INT32_MAX;
    ASSERT_TRUE(playSample(sample, folder.filePath(QStringLiteral("top.jss"))));
    constexpr int32_t clamped = INT32_MAX / 2;
    EXPECT_EQ(numbers(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(jigsaw->TrayByNumber(1)->ZOrder, clamped);
    const std::vector<TTrayRecord> records = jigsaw->TrayRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(packed(records[1].TrayNo), 1);
    EXPECT_EQ(packed(records[1].ZOrder), clamped);

    jigsaw->SendTrayToBack(jigsaw->TrayByNumber(2));
    EXPECT_EQ(numbers(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(jigsaw->TrayByNumber(1)->ZOrder, clamped + 1);
}
