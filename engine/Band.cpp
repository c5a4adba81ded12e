#include "engine/Band.h"

#include "core/MainWindowLink.h"
#include "core/MyBitmaps.h"
#include "engine/Dirty.h"

#include <algorithm>

void TBand::Start(TMyBitmap* target, int32_t x, int32_t y, const TRect* clip)
{
    Target = target;
    Anchor = Corner = {x, y};
    Clip = clip ? *clip : TRect{};
}

void TBand::MoveTo(int32_t x, int32_t y)
{
    if (!Target)
        return;
    if (!Clip.isEmpty()) {
        x = std::clamp(x, Clip.Left, Clip.Right);
        y = std::clamp(y, Clip.Top, Clip.Bottom);
    }
    InvertFrame();
    const TPoint old = Corner;
    Corner = {x, y};
    InvertFrame();
    InvalidateArea(old.X, old.Y);
}

TRect TBand::Finish()
{
    const TRect r = GetRect();
    if (Target) {
        InvertFrame();
        InvalidateArea(Anchor.X, Anchor.Y);
    }
    Target = nullptr;
    return r;
}

TRect TBand::GetRect() const
{
    return Rect(std::min(Anchor.X, Corner.X), std::min(Anchor.Y, Corner.Y), std::max(Anchor.X, Corner.X),
                std::max(Anchor.Y, Corner.Y));
}

// The frame's pixels are inverted once each, corners included.
void TBand::InvertFrame() const
{
    const TRect r = GetRect();
    if (r.Left == r.Right && r.Top == r.Bottom)
        return;
    auto invert = [this](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < Target->Width && y < Target->Height)
            Target->SetPixel(x, y, Target->GetPixel(x, y) ^ 0x00FFFFFFu);
    };
    for (int32_t x = r.Left; x <= r.Right; ++x) {
        invert(x, r.Top);
        if (r.Bottom != r.Top)
            invert(x, r.Bottom);
    }
    for (int32_t y = r.Top + 1; y < r.Bottom; ++y) {
        invert(r.Left, y);
        if (r.Right != r.Left)
            invert(r.Right, y);
    }
}

void TBand::InvalidateArea(int32_t x, int32_t y) const
{
    const TRect r = Rect(std::min({Anchor.X, Corner.X, x}), std::min({Anchor.Y, Corner.Y, y}),
                         std::max({Anchor.X, Corner.X, x}) + 1, std::max({Anchor.Y, Corner.Y, y}) + 1);
    TDirty::InvalidateRect(r);
    mainWindow().updateBoardNow();
}
