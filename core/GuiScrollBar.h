#pragma once

#include "core/Geometry.h"

class TMyBitmap;

#include <cstdint>
#include <functional>

// The state of one part of a scroll bar.
struct TGuiButton {
    // 0 normal, 2 hot, 3 pressed.
    int32_t State = 0;
    // The mouse was pressed on this part and not yet released.
    bool Held = false;
};

// The part states of TGuiButton.
inline constexpr int32_t partNormal = 0;
inline constexpr int32_t partHot = 2;
inline constexpr int32_t partPressed = 3;
// The side of a cell of the skin's scroll-bar strip, and a bar's thickness.
inline constexpr int32_t scrollBarCellPixels = 24;

// A scroll bar drawn into the game's own buffers: geometry, position
// arithmetic, hot-tracking, presses with auto-repeat, thumb dragging and the
// wheel. Every change is reported through OnScroll with DirtyRect, the area
// the owner repaints. It registers itself with GuiObj's list for as long as
// it lives (GuiObj must outlive it).
class TGuiScrollBar {
public:
    TGuiScrollBar();
    ~TGuiScrollBar();
    TGuiScrollBar(const TGuiScrollBar&) = delete;
    TGuiScrollBar& operator=(const TGuiScrollBar&) = delete;

    int32_t Anchor = 0;
    std::function<void(TGuiScrollBar* sender)> OnScroll;
    TRect DirtyRect;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    TGuiButton Thumb;
    TGuiButton MinusArrow;
    TGuiButton PlusArrow;
    TGuiButton PageMinus;
    TGuiButton PagePlus;
    TRect RepaintRect;
    bool Visible = false;
    int32_t Total = 0;
    int32_t SmallChange = 0;
    int32_t LargeChange = 0;
    int32_t Page = 0;
    int32_t Position = 0;
    uint32_t TrackColor = 0;

    TRect GetBounds() const { return Bounds(Left, Top, Width, Height); }
    bool IsVertical() const { return Width <= Height; }
    int32_t Range() const { return Total - Page; }
    int32_t TrackLength() const;
    int32_t ThumbLength() const;
    TRect ThumbRect() const;
    TRect MinusArrowRect() const;
    TRect PlusArrowRect() const;
    bool OverThumb(int32_t x, int32_t y) const;
    bool OverMinusArrow(int32_t x, int32_t y) const;
    bool OverPlusArrow(int32_t x, int32_t y) const;

    // Moves the position by delta units, or by delta pixels of thumb travel;
    // the result is the new position, kept within 0 to Range.
    int32_t ScrollBy(int32_t delta, bool inUnits);
    // A press (visible bar only): the thumb is taken for dragging, an arrow
    // scrolls by SmallChange, the track before or after the thumb by
    // LargeChange; arrows and track repeat while held. repaint is the owner's
    // area, handed back in DirtyRect.
    void MouseDown(int32_t button, uint32_t shift, int32_t x, int32_t y, const TRect& repaint);
    // The repeat timer's step: the held arrow (while the mouse stays on it)
    // or track part scrolls again; the next step comes sooner.
    void RepeatTick();
    // Ends the press: the capture and the repeat stop, held parts let go.
    void MouseUp(int32_t button, int32_t x, int32_t y);
    // Follows a held thumb; the anchor follows the mouse even when the
    // position does not change.
    void DragThumb(int32_t x, int32_t y);
    // A wheel turn scrolls by -(delta div 3) units and always notifies.
    void MouseWheel(uint32_t shift, int32_t delta, const TRect& repaint);
    // Takes its bounds from the rectangle (the thickness forced to one strip
    // cell) and draws the frame, track, groove, thumb and arrows from the
    // skin's scroll-bar strip; the same in every draw mode.
    void Paint(TMyBitmap& target, const TRect& r, uint8_t mode);
    void SetPartHot(TGuiButton& part, const TRect& rect);
    void SetPartNormal(TGuiButton& part, const TRect& rect);

private:
    void Notify();
};

// Delays of the auto-repeat of held arrows and track parts.
inline constexpr int32_t scrollRepeatFirstMs = 500;
inline constexpr int32_t scrollRepeatNextMs = 100;

// The scroll bar that received the last mouse press; none after release.
extern TGuiScrollBar* CapturedScrollBar;
