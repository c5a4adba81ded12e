#pragma once

#include "engine/Boxes.h"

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
    ~TMove();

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
};
