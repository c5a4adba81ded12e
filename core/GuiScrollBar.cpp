/*
 * Geometry, position arithmetic, mouse handling and painting of the owner-drawn scroll bar. All
 * geometry comes from Left, Top, Width and Height, which Paint sets from the rectangle it is
 * given, so hit tests use the last painted layout. MouseDown stores the bar in the global
 * CapturedScrollBar and starts GuiObj's shared RepeatTimer, whose timeout calls RepeatTick on
 * whatever bar is captured. MouseUp clears the capture and stops the timer. Every change ends in
 * Notify, which hands DirtyRect to OnScroll.
 */
#include "core/GuiScrollBar.h"

#include "core/Gui.h"
#include "core/MyBitmaps.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

// Set by MouseDown and cleared by MouseUp or the destructor. The timer callback reads it on each
// tick instead of holding a bar pointer.
TGuiScrollBar* CapturedScrollBar = nullptr;

namespace {
// Lower limit of the thumb length, so that long content still leaves a thumb that can be grabbed.
constexpr int32_t minThumbPixels = 24;
// The minus arrow overlaps the plus arrow by this much.
constexpr int32_t arrowOverlapPixels = 2;
} // namespace

TGuiScrollBar::TGuiScrollBar()
{
    if (GuiObj)
        GuiObj->ScrollBars.push_back(this);
}

TGuiScrollBar::~TGuiScrollBar()
{
    if (GuiObj)
        std::erase(GuiObj->ScrollBars, this);
    // A captured bar that dies must also stop the timer, or the next tick would find no bar to
    // repeat on.
    if (CapturedScrollBar == this) {
        CapturedScrollBar = nullptr;
        if (GuiObj && GuiObj->RepeatTimer)
            GuiObj->RepeatTimer->stop();
    }
}

int32_t TGuiScrollBar::TrackLength() const
{
    const int32_t longSide = IsVertical() ? Height : Width;
    const int32_t shortSide = IsVertical() ? Width : Height;
    // Example: a vertical bar of 24 x 200 gives 200 - 2*24 + 4 = 156.
    return longSide - 2 * shortSide + 4;
}

int32_t TGuiScrollBar::ThumbLength() const
{
    // Content that fits its page: the thumb fills the track.
    if (Range() <= 0 || Total <= 0)
        return std::max(TrackLength(), 0);
    const double track = TrackLength();
    // Example: Total 1000, Page 200, track 156 gives Range 800 and 0.8 * 156 * 156 / 800 = 24.3,
    // so the length is 24.
    const double length = (1.0 - double(Page) / Total) * track * track / Range();
    return std::max(minThumbPixels, int32_t(std::nearbyint(length)));
}

TRect TGuiScrollBar::ThumbRect() const
{
    // Position is spread over the free travel (track minus thumb). Example: track 156, thumb 24,
    // Position 400, Range 800 gives an offset of 132 * 0.5 = 66.
    const int32_t offset =
        Range() <= 0 ? 0
                     : int32_t(std::nearbyint(double(TrackLength() - ThumbLength()) * Position / Range()));
    if (IsVertical())
        return Bounds(Left, Top + offset, Width, ThumbLength());
    return Bounds(Left + offset, Top, ThumbLength(), Height);
}

TRect TGuiScrollBar::MinusArrowRect() const
{
    // Both arrows sit at the far end. For a 24 x 200 bar at Top 0, the minus arrow starts at 154
    // and the plus arrow at 176, so rows 176 and 177 belong to both.
    if (IsVertical())
        return Bounds(Left, Top + Height - 2 * Width + arrowOverlapPixels, Width, Width);
    return Bounds(Left + Width - 2 * Height + arrowOverlapPixels, Top, Height, Height);
}

TRect TGuiScrollBar::PlusArrowRect() const
{
    if (IsVertical())
        return Bounds(Left, Top + Height - Width, Width, Width);
    return Bounds(Left + Width - Height, Top, Height, Height);
}

bool TGuiScrollBar::OverThumb(int32_t x, int32_t y) const
{
    return Visible && ThumbRect().contains(x, y);
}

bool TGuiScrollBar::OverMinusArrow(int32_t x, int32_t y) const
{
    return Visible && MinusArrowRect().contains(x, y);
}

bool TGuiScrollBar::OverPlusArrow(int32_t x, int32_t y) const
{
    return Visible && PlusArrowRect().contains(x, y);
}

int32_t TGuiScrollBar::ScrollBy(int32_t delta, bool inUnits)
{
    if (inUnits)
        Position += delta;
    else
        Position +=
            int32_t(std::nearbyint(double(delta) * Range() / std::max(TrackLength() - ThumbLength(), 1)));
    // The max is applied last, so a negative Range clamps the position to 0.
    Position = std::max(0, std::min(Range(), Position));
    return Position;
}

void TGuiScrollBar::MouseDown(int32_t /*button*/, uint32_t /*shift*/, int32_t x, int32_t y,
                              const TRect& repaint)
{
    // Owners pass every press in their area; only those on the bar are its.
    if (!Visible || !GetBounds().contains(x, y))
        return;
    // Captured first, so that later moves and timer ticks reach this bar.
    CapturedScrollBar = this;
    RepaintRect = repaint;
    if (OverThumb(x, y)) {
        // The mouse coordinate along the bar; DragThumb scrolls by the distance moved from it.
        Anchor = IsVertical() ? y : x;
        Thumb.State = partPressed;
        Thumb.Held = true;
        DirtyRect = ThumbRect();
        Notify();
        return;
    }
    if (OverMinusArrow(x, y) || OverPlusArrow(x, y)) {
        // Minus is tested first, so a press on the overlap of the two arrows counts as minus.
        const bool minus = OverMinusArrow(x, y);
        TGuiButton& arrow = minus ? MinusArrow : PlusArrow;
        arrow.State = partPressed;
        arrow.Held = true;
        ScrollBy(minus ? -SmallChange : SmallChange, true);
    } else {
        const TRect thumb = ThumbRect();
        // Any other press inside the bounds is a page step, with its direction set by which side
        // of the thumb's leading edge it falls on.
        const bool before = IsVertical() ? y < thumb.Top : x < thumb.Left;
        (before ? PageMinus : PagePlus).Held = true;
        ScrollBy(before ? -LargeChange : LargeChange, true);
    }
    DirtyRect = RepaintRect;
    Notify();
    // The bar may have been freed by its owner's repaint: only a bar still
    // captured starts the repeat.
    if (CapturedScrollBar != this || !GuiObj || !GuiObj->RepeatTimer)
        return;
    QTimer& timer = *GuiObj->RepeatTimer;
    // Drops every earlier timeout handler, so repeated presses never stack callbacks.
    QObject::disconnect(&timer, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (CapturedScrollBar)
            CapturedScrollBar->RepeatTick();
    });
    // The first repeat waits 500 ms; RepeatTick shortens the following ones.
    timer.setInterval(scrollRepeatFirstMs);
    timer.start();
}

void TGuiScrollBar::RepeatTick()
{
    int32_t delta = 0;
    // Arrows count only while pressed, so an arrow whose state went back to hot or normal pauses.
    // Track parts count while held. The checks run minus before plus.
    if (MinusArrow.State == partPressed)
        delta = -SmallChange;
    else if (PageMinus.Held)
        delta = -LargeChange;
    else if (PlusArrow.State == partPressed)
        delta = SmallChange;
    else if (PagePlus.Held)
        delta = LargeChange;
    // The interval drops even when there is nothing to do, so the timer keeps running until
    // MouseUp.
    if (GuiObj && GuiObj->RepeatTimer)
        GuiObj->RepeatTimer->setInterval(scrollRepeatNextMs);
    if (delta == 0)
        return;
    ScrollBy(delta, true);
    DirtyRect = RepaintRect;
    Notify();
}

void TGuiScrollBar::MouseUp(int32_t /*button*/, int32_t x, int32_t y)
{
    if (CapturedScrollBar == this)
        CapturedScrollBar = nullptr;
    if (!Visible)
        return;
    if (GuiObj && GuiObj->RepeatTimer)
        GuiObj->RepeatTimer->stop();
    // Only held parts change. A part becomes hot when released over itself and normal otherwise.
    const auto release = [&](TGuiButton& part, const TRect& rect) {
        if (!part.Held)
            return;
        part.Held = false;
        part.State = rect.contains(x, y) ? partHot : partNormal;
        DirtyRect = rect;
        Notify();
    };
    release(Thumb, ThumbRect());
    release(MinusArrow, MinusArrowRect());
    release(PlusArrow, PlusArrowRect());
    // The page parts carry only the held flag, with no drawn state.
    PageMinus.Held = false;
    PagePlus.Held = false;
}

void TGuiScrollBar::MouseWheel(uint32_t /*shift*/, int32_t delta, const TRect& repaint)
{
    if (!Visible)
        return;
    // Integer division truncates toward zero, as the step asks.
    ScrollBy(-(delta / 3), true);
    DirtyRect = repaint;
    Notify();
}

void TGuiScrollBar::DragThumb(int32_t x, int32_t y)
{
    if (!Visible || !Thumb.Held)
        return;
    const int32_t along = IsVertical() ? y : x;
    ScrollBy(along - Anchor, false);
    // Re-anchored even when clamping kept the position, so the thumb does not jump back once the
    // mouse returns.
    Anchor = along;
    DirtyRect = RepaintRect;
    Notify();
}

void TGuiScrollBar::SetPartHot(TGuiButton& part, const TRect& rect)
{
    // A held part keeps its pressed look while the mouse is over it.
    part.State = part.Held ? partPressed : partHot;
    DirtyRect = rect;
    Notify();
}

void TGuiScrollBar::SetPartNormal(TGuiButton& part, const TRect& rect)
{
    part.State = partNormal;
    DirtyRect = rect;
    Notify();
}

namespace {

// Cells of the skin's scroll-bar strip.
constexpr int32_t grooveCellVertical = 0;
constexpr int32_t grooveCellHorizontal = 1;
// Adding a part state of 0, 2 or 3 gives background cells 10, 12 or 13.
constexpr int32_t arrowBackgroundCell = 10; // + the part's state
constexpr int32_t gripCell = 14;
constexpr int32_t minusCellVertical = 15;
constexpr int32_t plusCellVertical = 16;
constexpr int32_t minusCellHorizontal = 17;
constexpr int32_t plusCellHorizontal = 18;
constexpr uint32_t frameGrey = 0xFF828282;
constexpr uint32_t frameLightGrey = 0xFFD2D2D2;

// The frame and the track colour, clipped to the target.
void paintFrame(TMyBitmap& target, const TRect& bounds, uint32_t trackColor)
{
    // The loops cover only the visible part, but the edge tests use the full bounds, so a clipped
    // edge draws no frame line.
    const TRect r = IntersectRect(bounds, target.GetClientRect());
    if (r.isEmpty())
        return;
    const uint32_t track = 0xFF000000 | trackColor;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        for (int32_t x = r.Left; x < r.Right; ++x) {
            uint32_t c = track;
            // Rows are tested before columns, so the corners take the top and bottom colours.
            if (y == bounds.Top)
                c = frameGrey;
            else if (y == bounds.Bottom - 1)
                c = frameLightGrey;
            else if (x == bounds.Left)
                c = frameGrey;
            else if (x == bounds.Right - 1)
                c = frameLightGrey;
            target.SetPixel(x, y, c);
        }
    }
}

} // namespace

void TGuiScrollBar::Paint(TMyBitmap& target, const TRect& r, uint8_t /*mode*/)
{
    Left = r.Left;
    Top = r.Top;
    Width = r.width();
    Height = r.height();
    const bool vertical = Width < Height;
    if (vertical)
        Width = scrollBarCellPixels;
    else
        Height = scrollBarCellPixels;
    // The frame is drawn even when there is no GuiObj or no usable strip.
    paintFrame(target, GetBounds(), TrackColor);
    if (!GuiObj)
        return;
    const TMyBitmap& strip = GuiObj->Scrollbar;
    // A strip of any other height would give cells of the wrong size, so only the frame is drawn.
    if (strip.Height != scrollBarCellPixels)
        return;
    const int32_t track = TrackLength();
    if (vertical)
        TGui::DrawThreePartV(target, strip, grooveCellVertical, Left, Top, track);
    else
        TGui::DrawThreePartH(target, strip, grooveCellHorizontal, Left, Top, track);
    const TRect thumb = ThumbRect();
    const TMyBitmap& circle = vertical ? GuiObj->CircleGreenV : GuiObj->CircleGreen;
    // The thumb's state (0, 2 or 3) selects the cell of the green circle strip.
    TGui::DrawStretchedCell(target, circle, thumb.Left, thumb.Top, thumb.width(), thumb.height(), Thumb.State,
                            bmAlphaBlend);
    // The grip is centred in the thumb.
    TGui::DrawSymbolCell(thumb.Left + (thumb.width() - scrollBarCellPixels) / 2,
                         thumb.Top + (thumb.height() - scrollBarCellPixels) / 2, gripCell, strip, target,
                         bmAlphaBlend);
    const auto arrow = [&](const TRect& at, const TGuiButton& part, int32_t symbol) {
        TGui::DrawSymbolCell(at.Left, at.Top, arrowBackgroundCell + part.State, strip, target, bmAlphaBlend);
        TGui::DrawSymbolCell(at.Left, at.Top, symbol, strip, target, bmAlphaBlend);
    };
    arrow(MinusArrowRect(), MinusArrow, vertical ? minusCellVertical : minusCellHorizontal);
    arrow(PlusArrowRect(), PlusArrow, vertical ? plusCellVertical : plusCellHorizontal);
}

void TGuiScrollBar::Notify()
{
    if (OnScroll)
        OnScroll(this);
}
