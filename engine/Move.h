#pragma once

#include "engine/Boxes.h"
#include "engine/Dirty.h"
#include "engine/Mural.h"

#include <cstdint>
#include <memory>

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
    bool ImageBuilt = false;
    std::unique_ptr<TMural> Mural;

    // Redraws r of BoardBitmap: the background, then what lies on it; the
    // back buffer follows. O(pieces on the board) clip tests + the pixels in r.
    void RedrawRect(const TRect& r);
    static void InvalidateRect(const TRect& r);
    void RepaintRect(const TRect& r);
    // Makes the back buffer equal to BoardBitmap after a full redraw.
    void SyncBackBuffer();
    // How far the drag image is lifted, in pixels: 2..10.
    virtual int32_t DragStep(int32_t defaultLift) const;
    // Builds the drag image of DragList (whose union DragRect holds), hides
    // the pieces, redraws the place they left and draws the image.
    void BuildDragImage(int32_t defaultLift);
    // The image at rest at r's top-left, with its shadow and blended outer edge.
    void DrawDragImage(const TRect& r);
    // The image lifted by lift while it moves.
    void DrawDragImageLifted(const TRect& r, int32_t lift);
    // The outer outline of the dragged set into OutlineSpriteData; draws the set into DragImage.
    void BuildDragOutline();
    // The soft shadow of DragImage into ShadowSpriteData.
    void BuildDragShadow(int32_t step);

protected:
    // What lies on the background inside clip: by the board's mode.
    virtual void DrawBoardContents(const TRect& clip);
    // --- end of repaint and drag image ---
};
