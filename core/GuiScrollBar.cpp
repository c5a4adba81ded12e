#include "core/GuiScrollBar.h"

#include "core/Gui.h"

#include <algorithm>
#include <cmath>

TGuiScrollBar* CapturedScrollBar = nullptr;

namespace {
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
    if (CapturedScrollBar == this)
        CapturedScrollBar = nullptr;
}

int32_t TGuiScrollBar::TrackLength() const
{
    const int32_t longSide = IsVertical() ? Height : Width;
    const int32_t shortSide = IsVertical() ? Width : Height;
    return longSide - 2 * shortSide + 4;
}

int32_t TGuiScrollBar::ThumbLength() const
{
    if (Range() == 0 || Total == 0)
        return minThumbPixels;
    const double track = TrackLength();
    const double length = (1.0 - double(Page) / Total) * track * track / Range();
    return std::max(minThumbPixels, int32_t(std::nearbyint(length)));
}

TRect TGuiScrollBar::ThumbRect() const
{
    const int32_t offset =
        Range() == 0 ? 0
                     : int32_t(std::nearbyint(double(TrackLength() - ThumbLength()) * Position / Range()));
    if (IsVertical())
        return Bounds(Left, Top + offset, Width, ThumbLength());
    return Bounds(Left + offset, Top, ThumbLength(), Height);
}

TRect TGuiScrollBar::MinusArrowRect() const
{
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
    Position = std::max(0, std::min(Range(), Position));
    return Position;
}

void TGuiScrollBar::DragThumb(int32_t x, int32_t y)
{
    if (!Visible || !Thumb.Held)
        return;
    const int32_t along = IsVertical() ? y : x;
    ScrollBy(along - Anchor, false);
    Anchor = along;
    DirtyRect = RepaintRect;
    Notify();
}

void TGuiScrollBar::SetPartHot(TGuiButton& part, const TRect& rect)
{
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

void TGuiScrollBar::Notify()
{
    if (OnScroll)
        OnScroll(this);
}
