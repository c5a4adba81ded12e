#pragma once

#include "engine/Boxes.h"
#include "engine/Dirty.h"
#include "engine/DragFrame.h"
#include "engine/Mural.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// States of the board's mouse state machine.
enum TDragState : uint8_t {
    dsIdle = 0,          // nothing held
    dsModal = 1,         // a modal dialog of the board is open; mouse events are ignored
    dsHolding = 2,       // a rubber-band selection is held, not yet moved
    dsBand = 3,          // the rubber band is being drawn
    dsDragPieces = 4,    // a piece with its chunk is dragged; the drop joins
    dsDragHeld = 5,      // the held band selection is dragged; the drop does not join
    dsDragBox = 6,       // a tray, folder window or folder icon is dragged
    dsDragNodes = 7,     // selected library thumbnails are dragged
    dsDragGhost = 8,     // the ghost picture is dragged with the pieces lying home on it
    dsDragPanel = 9,     // the opening screen's control panel is dragged
    dsDragLens = 10,     // the magnifier lens is dragged
    dsOverEdge = 11,     // the pointer rests on a resize zone of a box edge
    dsResizing = 12,     // a box is being resized
    dsClosePressed = 13, // the close button of a box is held down
    dsNodePressed = 14,  // the button went down on a library thumbnail
};

// A mouse event's shift state: the keys and buttons held (after the event)
// and where on the magnifier lens a press landed, as ss... bits.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 0x1;
inline constexpr TShiftState ssAlt = 0x2;
inline constexpr TShiftState ssCtrl = 0x4;
inline constexpr TShiftState ssLeft = 0x8;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
// A press forwarded by the magnifier: on the lens (glass or frame), on its frame.
inline constexpr TShiftState ssLens = 0x10000;
inline constexpr TShiftState ssLensFrame = 0x20000;

// The board control's pointer.
enum TMouseCursor : uint8_t {
    mcArrow,
    mcGrab,    // pieces or a box are held
    mcMoveAll, // the crop box or the ghost picture moves
    mcSizeNS,
    mcSizeWE,
    mcSizeAll,
};

// The pointer shown over a box's edge zone.
constexpr TMouseCursor EdgeMouseCursor(TBoxCursor c)
{
    switch (c) {
    case bcSizeNS:
        return mcSizeNS;
    case bcSizeWE:
        return mcSizeWE;
    case bcSizeAll:
        return mcSizeAll;
    default:
        return mcArrow;
    }
}
// The clock and the mouse button that the board's animations watch. The
// board's own reads the millisecond clock and the toolkit; tests put in theirs.
class TAnimationPace {
public:
    virtual ~TAnimationPace() = default;
    virtual uint64_t Ticks();
    // Lets time pass between two looks at the clock while waiting.
    virtual void Pause();
    virtual bool LeftButtonDown();
};

// The off-screen board image; created and freed by the board object.
extern std::unique_ptr<TMyBitmap> BoardBitmap;

// Third level of the board object: the drag set, drag images, dirty
// rectangles, background painter and the drag state.
class TMove : public TBoxes {
public:
    TMove();
    virtual ~TMove();

    TDragState DragState = dsIdle;

    // --- Box references of the mouse state machine ---
    // A box under the pointer or pressed. A tray is remembered by its number
    // too: once any box is freed the reference is looked up again by that
    // number (the board when the tray went), so it never holds a freed box.
    class TBoxRef {
    public:
        TBoxRef& operator=(TBox* box)
        {
            FBox = box;
            FTrayNo = box && box->Kind == bkTray ? box->TrayNo : -1;
            return *this;
        }
        operator TBox*() const { return FBox; }
        TBox* operator->() const { return FBox; }
        // Looks a tray up again in the tray list; other boxes are dropped.
        void Relink(const TBoxes& boxes) { FBox = FTrayNo >= 0 ? boxes.TrayByNumber(FTrayNo) : nullptr; }

    private:
        TBox* FBox = nullptr;
        int32_t FTrayNo = -1;
    };
    TBoxRef HitBox;
    TBoxRef PressBox;

    // The drag ends and the box references are looked up again.
    void AfterBoxFreed() override;
    void RepaintBoxArea(const TRect& r) override { RepaintRect(r); }

    // --- Repaint and drag image (Move.cpp) ---
    // The dragged pieces, the board rectangle of their image and its top-left at the pick-up.
    TPieceList DragList;
    TRect DragRect{};
    TPoint DragStart{};
    // The dragged pieces as drawn, with alpha, and what lies under the image's outline.
    std::unique_ptr<TMyBitmap> DragImage;
    std::unique_ptr<TMyBitmap> DragUnder;
    std::unique_ptr<TDirty> Dirty;
    // The soft shadow and the outer outline of the dragged set, coded.
    TSpriteData ShadowSpriteData;
    TSpriteData OutlineSpriteData;
    // DragImage with its shadow and outline, prepared with them for frames
    // drawn in one pass; cleared when the image is made for anything else.
    TDragFrame DragFrame;
    bool ImageBuilt = false;
    std::unique_ptr<TMural> Mural;

    // Redraws r of BoardBitmap: the background, then what lies on it; the
    // back buffer follows. O(pieces on the board) clip tests + the pixels in r.
    void RedrawRect(const TRect& r);
    // Redraws of more bytes of the board than this are drawn in bands of
    // about this many bytes (0: in one pass), for the cache's sake.
    size_t RedrawBandBytes = 384 * 1024;
    // The rows of each band a redraw of area (inside the board) is drawn in.
    int32_t RedrawBandRows(const TRect& area) const;
    static void InvalidateRect(const TRect& r);
    void RepaintRect(const TRect& r);
    // Makes the back buffer equal to BoardBitmap after a full redraw.
    void SyncBackBuffer();
    // How far the drag image is lifted, in pixels: 2..10.
    virtual int32_t DragStep(int32_t defaultLift) const;
    // Builds the drag image of DragList (whose union DragRect holds), hides
    // the pieces, redraws the place they left and draws the image.
    void BuildDragImage(int32_t defaultLift);
    // The image at rest at r's top-left, with its shadow and blended outer
    // edge. A frame drawn whole also puts back putBack from the back buffer
    // where it meets the image's rows and columns (see TDragFrame::Draw).
    void DrawDragImage(const TRect& r, const TRect& putBack = {});
    // Whether DrawDragImage draws its whole rectangle from the back buffer,
    // so that the last frame need not be put back under it first.
    bool DrawsDragFrameWhole() const;
    // The image lifted by lift while it moves.
    void DrawDragImageLifted(const TRect& r, int32_t lift);
    // The outer outline of the dragged set into OutlineSpriteData; draws the set into DragImage.
    void BuildDragOutline();
    // The soft shadow of DragImage into ShadowSpriteData.
    void BuildDragShadow(int32_t step);

    // --- Picking up, dragging and dropping (Drag.cpp) ---
    // The drag set follows the pointer without a button held.
    bool ClickCarry = false;
    // An auto-solve runs: drops join only the first fitting side, nothing goes home.
    bool AutoSolving = false;
    // An animation of the board runs (cheats, auto-solve): presses on the
    // board are ignored and commands that free pieces or boxes are refused.
    bool Busy = false;
    TPoint LastPoint{};
    // Pointer - DragRect's top-left, fixed by the first TrackMouse after a pick-up.
    TPoint GrabOffset{};

    // Join and ghost-home sound events.
    static constexpr int32_t soundJoin = 1;
    static constexpr int32_t soundHome = 6;

    // Commands that free pieces or boxes (undo, tray deletion, a jigsaw
    // change) may run: nothing is held and no animation runs.
    bool CanFreeBoxes() const { return DragState == dsIdle && !Busy && DragList.empty(); }
    // Plays event sound n through the main window.
    void PlayEventSound(int32_t event);
    // The piece with its chunk, in grid order; hides it and builds the drag image.
    void PickUpChunk(TFormPiece* piece);
    // The chunk of the topmost piece with an opaque pixel at (x, y) in box.
    bool PickUpAt(TBox* box, int32_t x, int32_t y);
    // The piece alone, shown lifted.
    void PickUpPiece(TFormPiece* piece);
    // The pieces of the tray numbered trayNo inside the band; true when any.
    bool PickUpInBand(int32_t trayNo, const TRect& band);
    // The pieces of list that pass filter (0 every piece; 1 loose pieces,
    // neither joined nor home; 2 loose edge pieces; 3 loose interior pieces;
    // 4 loose fun pieces), shown lifted; true when any.
    bool PickUpFiltered(std::span<TFormPiece* const> list, int32_t filter);
    // A tray with its pieces as one image; the tray is hidden meanwhile.
    void PickUpBox(TBox* box, int32_t x, int32_t y);
    void TrackMouse(int32_t x, int32_t y);
    TPoint DragOrigin() const { return {DragRect.Left, DragRect.Top}; }
    // Follows the pointer in the given drag state, kept on the board or desk.
    void DragTo(int32_t x, int32_t y, TDragState state);
    void RedrawDrag(int32_t x, int32_t y);
    void RedrawDragLifted(int32_t x, int32_t y);
    // Drops the drag set into box (none: the box under LastPoint); join
    // snaps it to neighbours and the ghost picture.
    void DropIntoBox(TBox* box, bool join);
    void DropBox(TBox* box);
    // Joins each dropped piece to the neighbours it fits, or places it home on
    // the ghost picture; dirty collects what changed. Only the dropped pieces'
    // own neighbours are looked at: O(dropped + pieces moved by the joins).
    void DropAndJoin(std::span<TFormPiece* const> list, TRect& dirty);
    // Puts the drag set back where it was; the state becomes idle.
    void CancelDrag();
    // The last piece of the drag set with an opaque pixel at the point.
    TFormPiece* PieceAt(int32_t x, int32_t y) const;
    static void PiecesBounds(std::span<TFormPiece* const> list, TRect& rect);
    void BringBoxToFront(TBox* box);
    // Turns the piece's chunk (or the carried set) by quarter turns clockwise;
    // a chunk that is not carried is dropped where it lies, joining when join.
    void BeginDrag(TFormPiece* piece, int32_t turns, bool join);
    void MarkPiecesAtHome();
    // The magnifier lens follows the pointer; the window places it.
    void BeginLensDrag();
    // The ghost picture with the pieces lying home on it as one image; the
    // board is drawn without them meanwhile (MouseGhost.cpp).
    void BeginGhostDrag();
    void GhostDragTo(int32_t x, int32_t y);
    // Puts the ghost picture and its pieces down where the image stands.
    void EndGhostDrag();
    // The outlines of turned pieces are made again (the board object cuts them).
    virtual void RemakeShapes(std::span<TFormPiece* const> list);
    // The game in hand changed (pieces were dropped); the board object marks it unsaved.
    virtual void GameChanged() {}

private:
    // The last piece of the dragged chunk that was found on the board.
    TFormPiece* DragKeeper = nullptr;
    // The box being dragged.
    TBox* DraggedBox = nullptr;
    void ReplaceDragSet(TPieceList list);
    // Places the lens panel at DragRect, its centre kept on the board.
    void PlaceLens();
    // The ghost picture as the board shows it, into out (the picture's size).
    void RenderGhostImage(TMyBitmap& out) const;
    // Single pieces that the last DropAndJoin took into a dropped chunk.
    TPieceList RenamedPieces;
    // Puts the box back in chunk order after a drop; the pieces the drop moved there.
    TPieceList ResortAfterDrop(TBox* box);
    // The piece and, when joined, the rest of its chunk, in grid order.
    TPieceList ChunkList(TFormPiece* piece) const;

public:
    // --- end of picking up and dropping ---

    // --- Animated moves, waiting and chunk statistics (MoveAnimate.cpp) ---
    // Marks the board busy while an animation runs; scopes nest. When the
    // outermost one ends, BusyEnded runs (the window then runs the commands
    // that waited for the animation).
    class TBusyScope {
    public:
        explicit TBusyScope(TMove& move) : Owner(move), WasBusy(move.Busy) { move.Busy = true; }
        ~TBusyScope();
        TBusyScope(const TBusyScope&) = delete;
        TBusyScope& operator=(const TBusyScope&) = delete;

    private:
        TMove& Owner;
        bool WasBusy;
    };
    std::function<void()> BusyEnded;
    // The animations' clock (not owned); none: the real one.
    TAnimationPace* Pace = nullptr;
    TAnimationPace& AnimationPace() const;
    // Waits on the animation clock until deadline; false, at once, when stop() holds.
    bool WaitUntil(uint64_t deadline, const std::function<bool()>& stop = {});
    // Cheat requests waiting or running; a running animated move ends early
    // once a second one waits. The board object keeps the queue.
    virtual int32_t PendingCheats() const { return 0; }
    // Moves the drag image of the drag set from (x1, y1) to (x2, y2) along a
    // straight line, speed pixels a frame and a frame every 10 - speed ms
    // (speed 1..10; 10 jumps). Ends early, with the image at the end, when a
    // second cheat waits or, when abortable, the left button is down.
    void AnimateMove(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t speed, bool abortable);
    // The longest run of one chunk in the board's piece list (sorted by
    // chunk): its first index, length, pieces not enclosed and chunk id;
    // length 0 for an empty board, (0, 1, 1, 0) when nothing is joined. O(board pieces).
    void LongestChunk(int32_t& start, int32_t& length, int32_t& open, uint32_t& id) const;

protected:
    // What lies on the background inside clip: by the board's mode.
    virtual void DrawBoardContents(const TRect& clip);
    // Whether DrawBoardContents draws the boxes, the board first.
    virtual bool DrawsBoxesOnBoard() const { return false; }
    // The background and what lies on it in area of BoardBitmap (inside
    // it), in bands when it is big; the back buffer follows when asked.
    void DrawBoardArea(const TRect& area, bool backFollows);
    // --- end of repaint and drag image ---
};
