// The buckets that find the pieces near an area: after every kind of change
// to the board they find what a walk over every piece finds, and small
// redraws through them give the pixels of a whole redraw.
#include "ShapedJigsaw.h"

#include "engine/PieceIndex.h"
#include "engine/PieceSheet.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using shapetest::everyStyle;

constexpr int32_t deskW = 480;
constexpr int32_t deskH = 360;
// A pixel that still holds this after a redraw was not written by that redraw.
constexpr uint32_t marker = 0x12345678u;

class PieceIndexTest : public shapetest::ShapedJigsaw {
public:
    // The table of changes below works on the board through these.
    using ShapedJigsaw::jigsaw;
    using ShapedJigsaw::piece;
    // An undo ring on this fixture's jigsaw, used by the "a move undone" change.
    TUndo ring{[this] { return &jigsaw; }};

    // About 150 small pieces scattered over the desk, in play.
    void lay(int32_t outline)
    {
        setBoardLook(outline);
        JigConfig.DeskWidth = deskW;
        JigConfig.DeskHeight = deskH;
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskW, deskH);
        setHeader(everyStyle[1], boardWidth, boardHeight, 150);
        ASSERT_TRUE(shape());
        jigsaw.InitBoard();
        jigsaw.TrayOptions.Exploding = false;
        paintRampPicture();
        // A fixed seed and the first chunk id make the scatter the same on every call to lay.
        RandSeed = 77;
        JigHeader.NextChunkId = 1;
        jigsaw.ScatterPieces(jigsaw.AllPieces(), Rect(0, 0, deskW - 40, deskH - 40));
        JigHeader.GhostX = ghostCentreFraction;
        JigHeader.GhostY = ghostCentreFraction;
        jigsaw.SetMode(jmPlay);
        // Play mode and the board size are set last, after the pieces are scattered.
        jigsaw.SetBoardSize(deskW, deskH);
    }

    // Small areas over the whole desk, and single pixels.
    static std::vector<TRect> probes()
    {
        // A grid 43 px across and 37 down starting at -10 gives 12 x 10 positions, some hanging
        // over the top and left edges. Each position adds a 30 x 25 area and one pixel at (+11,
        // +5), 240 areas in all.
        std::vector<TRect> areas;
        for (int32_t y = -10; y < deskH; y += 37)
            for (int32_t x = -10; x < deskW; x += 43) {
                areas.push_back(Bounds(x, y, 30, 25));
                areas.push_back(Bounds(x + 11, y + 5, 1, 1));
            }
        return areas;
    }

    // Every box's index against a walk over its pieces; hit tests against the topmost piece found by a walk.
    void expectIndexMatchesWalk()
    {
        bool used = false;
        for (const auto& box : jigsaw.Trays) {
            const TPieceList& list = box->Pieces;
            for (const TRect& area : probes()) {
                std::vector<uint32_t> found;
                // A false result means the index did not answer, so the area is skipped. The used
                // flag then demands that at least one area was answered.
                if (!box->PieceIndex.Query(list, area, found))
                    continue;
                used = true;
                std::vector<uint32_t> walked;
                // The walk collects z positions in list order, so the index must return them
                // ascending too.
                for (size_t z = 0; z < list.size(); ++z)
                    if (!IntersectRect(list[z]->BoardRect(), area).isEmpty())
                        walked.push_back(uint32_t(z));
                ASSERT_EQ(found, walked) << "tray " << box->TrayNo << " at " << area.Left << "," << area.Top;
                // Hit tests are made only for single-pixel probes inside the box's client area.
                if (area.width() != 1 || !box->ClientRect().contains(area.Left, area.Top))
                    continue;
                TFormPiece* top = nullptr;
                for (TFormPiece* p : list)
                    if (p->BoardRect().contains(area.Left, area.Top) && p->ContainsPoint(area.Left, area.Top))
                        top = p;
                ASSERT_EQ(box->PieceAt(area.Left, area.Top, true), top);
            }
        }
        EXPECT_TRUE(used) << "the small areas were answered by the index";
    }

    // Small redraws on a board filled with a marker give what the whole redraw gave there.
    void expectSmallRedrawsMatchWhole()
    {
        jigsaw.RedrawRect(BoardBitmap->GetClientRect());
        TMyBitmap whole;
        whole.SetPixelFormat(pf32bit);
        whole.SetSize(deskW, deskH);
        // The whole redraw is copied as the reference before any clip is tried.
        whole.Blit(whole.GetClientRect(), *BoardBitmap, BoardBitmap->GetClientRect(), bmCopy);
        const TRect clips[] = {Bounds(10, 10, 60, 50), Bounds(200, 150, 33, 90), Bounds(400, 300, 120, 120),
                               Bounds(-5, 200, 40, 40)};
        for (const TRect& clip : clips) {
            // A tray's frame and caption are drawn for the whole redraw alone.
            if (std::any_of(jigsaw.Trays.begin() + 1, jigsaw.Trays.end(), [&](const auto& tray) {
                    return !IntersectRect(tray->BoundsRect(), clip).isEmpty();
                }))
                continue;
            for (int32_t y = 0; y < deskH; ++y)
                for (int32_t x = 0; x < deskW; ++x)
                    BoardBitmap->SetPixel(x, y, marker);
            jigsaw.RedrawRect(clip);
            // A clip can hang off the board (the one at x -5), so only its part on the bitmap is
            // expected to change.
            const TRect inside = IntersectRect(clip, BoardBitmap->GetClientRect());
            for (int32_t y = 0; y < deskH; ++y)
                for (int32_t x = 0; x < deskW; ++x)
                    ASSERT_EQ(BoardBitmap->GetPixel(x, y),
                              inside.contains(x, y) ? whole.GetPixel(x, y) : marker)
                        << x << "," << y << " in the clip at " << clip.Left << "," << clip.Top;
        }
        // Redraws all so the board is whole again before the next change.
        jigsaw.RedrawRect(BoardBitmap->GetClientRect());
    }

    TPieceList someBoardPieces(size_t from, size_t count)
    {
        TPieceList list;
        const TPieceList& board = jigsaw.Board()->Pieces;
        // Every third board piece from from, at most count of them.
        for (size_t k = from; k < board.size() && list.size() < count; k += 3)
            list.push_back(board[k]);
        return list;
    }
};

struct Change {
    const char* name;
    std::function<void(PieceIndexTest&)> apply;
};

// Each change is applied after the ones before it, on one board.
const Change changes[] = {
    {"moved pieces", [](PieceIndexTest& t) { TPieces::OffsetPieces(t.someBoardPieces(0, 9), 37, -21); }},
    {"joined chunks",
     [](PieceIndexTest& t) {
         TRect dirty{};
         t.jigsaw.JoinPieces(t.piece(0), t.piece(1), dirty);
         t.jigsaw.JoinPieces(t.piece(1), t.piece(1 + JigHeader.Cols), dirty);
         t.jigsaw.Board()->SortPieces(psChunk);
     }},
    {"turned pieces",
     [](PieceIndexTest& t) {
         TPieceList turned{&t.piece(5), &t.piece(9)};
         t.jigsaw.ApplyTurns(turned, 1, false, false);
         t.jigsaw.RemakeShapes(turned);
     }},
    {"another z-order", [](PieceIndexTest& t) { t.jigsaw.Board()->SortPieces(psRandom); }},
    {"a piece raised without a word",
     [](PieceIndexTest& t) {
         auto& list = t.jigsaw.Board()->Pieces;
         // The list is changed directly, with no call telling anyone of the raise, and the checks
         // still expect the index to match the walk.
         TFormPiece* raised = list[list.size() / 2];
         std::erase(list, raised);
         list.push_back(raised);
     }},
    {"pieces put in a tray",
     [](PieceIndexTest& t) {
         TBox* tray = t.jigsaw.AddTray(nullptr);
         ASSERT_NE(tray, nullptr);
         t.jigsaw.MovePiecesToBox(t.someBoardPieces(1, 12), tray);
         // Pieces moved into the new tray are clamped inside it before the checks.
         t.jigsaw.ClampPiecesIntoBox(tray);
     }},
    {"a move undone",
     [](PieceIndexTest& t) {
         t.ring.Add(UMove);
         TPieces::OffsetPieces(t.someBoardPieces(2, 20), -60, 45);
         // Checked in the moved state too, before the undo restores the pieces.
         t.expectIndexMatchesWalk();
         ASSERT_TRUE(t.jigsaw.UndoRedo(true, t.ring));
     }},
    {"a saved state read back",
     [](PieceIndexTest& t) {
         QBuffer saved;
         saved.open(QIODevice::ReadWrite);
         // Saves, then moves and re-sorts every piece and checks, then reloads the saved state
         // over these changes.
         ASSERT_TRUE(t.jigsaw.SaveState(saved));
         TPieces::OffsetPieces(t.jigsaw.AllPieces(), 5, 7);
         t.jigsaw.Board()->SortPieces(psColour);
         t.expectIndexMatchesWalk();
         saved.seek(0);
         ASSERT_TRUE(t.jigsaw.LoadState(saved));
     }},
};

TEST_F(PieceIndexTest, FindsWhatAWalkFindsAfterEveryChange)
{
    lay(TJigConfig::OutlineFoil);
    expectIndexMatchesWalk();
    // The changes pile up, so each check sees the board after all the earlier ones.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(*this);
        expectIndexMatchesWalk();
    }
}

TEST_F(PieceIndexTest, SmallRedrawsGiveTheWholeRedrawsPixels)
{
    for (const int32_t outline : {TJigConfig::OutlineFoil, TJigConfig::OutlineWood}) {
        SCOPED_TRACE(outline);
        lay(outline);
        expectSmallRedrawsMatchWhole();
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            change.apply(*this);
            expectSmallRedrawsMatchWhole();
        }
    }
}

// Big redraws drawn a band of rows at a time: the board and its back buffer
// get every pixel one pass gives them, with seams every row or every few
// rows, in the Foil and Wood outlines, with and without a tray over the bands.
TEST_F(PieceIndexTest, RedrawsInBandsGiveTheOnePassPixels)
{
    // The whole desk, an area hanging over the top, and a band wider than the desk on both sides.
    const TRect areas[] = {Bounds(0, 0, deskW, deskH), Bounds(13, -5, 211, 300), Bounds(-20, 101, 600, 97)};
    const auto copyOf = [](const TMyBitmap& from) {
        auto copy = std::make_unique<TMyBitmap>();
        copy->SetPixelFormat(pf32bit);
        copy->SetSize(from.Width, from.Height);
        copy->Blit(copy->GetClientRect(), from, from.GetClientRect(), bmCopy);
        return copy;
    };
    const auto expectSame = [](const TMyBitmap& got, const TMyBitmap& want, const char* what) {
        for (int32_t y = 0; y < want.Height; ++y)
            for (int32_t x = 0; x < want.Width; ++x)
                ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y)) << what << " at " << x << "," << y;
    };
    // Marked before each pass, so that a pixel a pass leaves out shows.
    const auto markBoardAndBack = [] {
        for (TMyBitmap* raster : {BoardBitmap.get(), DirtyBackBuffer.get()})
            for (int32_t y = 0; y < deskH; ++y)
                for (int32_t x = 0; x < deskW; ++x)
                    raster->SetPixel(x, y, marker);
    };
    const auto expectBandsMatchOnePass = [&] {
        for (const TRect& area : areas)
            for (const size_t bandRows : {size_t{1}, size_t{7}, size_t{40}}) {
                SCOPED_TRACE(testing::Message() << "area at " << area.Left << "," << area.Top << ", bands of "
                                                << bandRows << " rows");
                // Zero here gives the one-pass redraw that serves as the reference.
                jigsaw.RedrawBandBytes = 0;
                markBoardAndBack();
                jigsaw.RedrawRect(area);
                const auto board = copyOf(*BoardBitmap);
                const auto back = copyOf(*DirtyBackBuffer);
                const TRect inside = IntersectRect(area, BoardBitmap->GetClientRect());
                // Four bytes per 32-bit pixel. For example, 7 rows of the full 480-pixel width
                // allow 13440 bytes, and RedrawBandRows must give back 7.
                jigsaw.RedrawBandBytes = bandRows * size_t(inside.width()) * 4;
                ASSERT_EQ(jigsaw.RedrawBandRows(inside), int32_t(bandRows));
                markBoardAndBack();
                jigsaw.RedrawRect(area);
                expectSame(*BoardBitmap, *board, "board");
                expectSame(*DirtyBackBuffer, *back, "back buffer");
            }
        jigsaw.RedrawBandBytes = 0;
        jigsaw.RedrawRect(BoardBitmap->GetClientRect());
    };
    for (const int32_t outline : {TJigConfig::OutlineFoil, TJigConfig::OutlineWood}) {
        SCOPED_TRACE(outline);
        lay(outline);
        jigsaw.SyncBackBuffer();
        expectBandsMatchOnePass();
        for (const Change& change : changes) {
            change.apply(*this);
            // Bands are rechecked only once the tray is on the desk. The later changes are still
            // applied without a check here.
            if (std::string_view(change.name) == "pieces put in a tray") {
                SCOPED_TRACE("a tray on the desk");
                expectBandsMatchOnePass();
            }
        }
    }
}

// An empty list, a list of pieces without size and areas far off the desk.
TEST(PieceIndex, EmptyListsAndFarAreasFindNothing)
{
    TPieceIndex index;
    // Starts with an entry so the test shows Query clears its output.
    std::vector<uint32_t> at{7};
    EXPECT_TRUE(index.Query({}, Bounds(0, 0, 10, 10), at));
    EXPECT_TRUE(at.empty());
    std::vector<std::unique_ptr<TFormPiece>> owned;
    TPieceList list;
    for (int32_t k = 0; k < 64; ++k) {
        owned.push_back(std::make_unique<TFormPiece>());
        owned.back()->X = k % 8 * 40;
        owned.back()->Y = k / 8 * 40;
        // Piece 5 sits at (200, 0) with no width.
        owned.back()->Width = k == 5 ? 0 : 30;
        owned.back()->Height = 30;
        list.push_back(owned.back().get());
    }
    PieceLayoutChanged();
    // Above and left of every piece, far to the right, and an area of zero width.
    for (const TRect& far : {Bounds(-500, -500, 20, 20), Bounds(5000, 10, 20, 20), Bounds(200, 200, 0, 5)}) {
        at = {7};
        ASSERT_TRUE(index.Query(list, far, at));
        EXPECT_TRUE(at.empty());
    }
    ASSERT_TRUE(index.Query(list, Bounds(200, 0, 5, 5), at));
    EXPECT_TRUE(at.empty()) << "the piece without width is never found";
    ASSERT_TRUE(index.Query(list, Bounds(25, 25, 20, 20), at));
    // x and y 25..44 meet pieces 0 and 1 on row 0 (x 0..29 and 40..69) and pieces 8 and 9 below
    // them.
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 1, 8, 9}));
}

} // namespace
