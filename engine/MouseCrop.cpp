// Create mode's mouse: the crop box is moved by dragging its inside and
// resized by dragging its edges; the preview is cut again after each release.
#include "core/MainWindowLink.h"
#include "engine/Jigsaw.h"

namespace {

// The preview's cut lines reach one pixel past a changed area.
TRect grownByOne(const TRect& r)
{
    return Rect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
}

} // namespace

void TJigsaw::CropPress(int32_t x, int32_t y)
{
    switch (CropState) {
    case csShown:
        if (!CropBox.BoundsRect().contains(x, y))
            return;
        CropGrab = {x - CropBox.Left, y - CropBox.Top};
        BoardCursor = mcMoveAll;
        CropState = csMoving;
        return;
    case csOverEdge:
        CropState = csResizing;
        return;
    default:
        return;
    }
}

void TJigsaw::CropMove(int32_t x, int32_t y)
{
    MainWindowLink& window = mainWindow();
    switch (CropState) {
    case csShown:
    case csOverEdge:
        BoardCursor = EdgeMouseCursor(CropBox.EdgeCursor(x, y));
        CropState = BoardCursor == mcArrow ? csShown : csOverEdge;
        return;
    case csMoving: {
        const TRect old = CropBox.BoundsRect();
        const TRect moved = Bounds(x - CropGrab.X, y - CropGrab.Y, old.width(), old.height());
        const TRect r = CropBox.FitInto(moved, CropBounds);
        window.invalidateRect(BoardControlName, grownByOne(UnionRect(old, r)).toQRect());
        return;
    }
    case csResizing: {
        const TRect changed = CropBox.ApplyResize(x, y, CropBounds);
        window.invalidateRect(BoardControlName, grownByOne(changed).toQRect());
        return;
    }
    default:
        return;
    }
}

void TJigsaw::CropRelease()
{
    if (CropState != csMoving && CropState != csResizing)
        return;
    CropState = csShown;
    Recut = true;
    mainWindow().invalidateRect(BoardControlName, CropBounds.toQRect());
}
