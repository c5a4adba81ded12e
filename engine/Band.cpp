/*
 * Draws a rubber-band frame by XOR into an off-screen bitmap and pushes the changed area to the
 * screen at once. Start only records the target, the corners and the clip. MoveTo, SetRect and
 * Finish each invert the frame at the current corners before changing them, since inverting twice
 * leaves the pixels as they were. Animate runs Start, repeated SetRect and Finish itself, and a
 * file-wide flag stops a second animation from starting while one runs.
 */
#include "engine/Band.h"

#include "core/MainWindowLink.h"
#include "core/Mmtimer.h"
#include "core/MyBitmaps.h"
#include "engine/Dirty.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// An animation of the band runs.
bool bandAnimating = false;

} // namespace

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
        // The moving corner may land on Clip's right and bottom edges themselves, because clamp
        // includes both ends.
        x = std::clamp(x, Clip.Left, Clip.Right);
        y = std::clamp(y, Clip.Top, Clip.Bottom);
    }
    InvertFrame();
    const TPoint old = Corner;
    Corner = {x, y};
    InvertFrame();
    // The box of the anchor, the new corner and the old corner covers both the erased frame and
    // the drawn one.
    InvalidateArea(old.X, old.Y);
}

void TBand::SetRect(const TRect& r)
{
    if (!Target)
        return;
    const TRect old = GetRect();
    InvertFrame();
    Anchor = {r.Left, r.Top};
    Corner = {r.Right, r.Bottom};
    InvertFrame();
    const TRect both = UnionRect(old, GetRect());
    // Widening by one takes in the frame pixels that lie on the right and bottom edges.
    TDirty::InvalidateRect(Rect(both.Left, both.Top, both.Right + 1, both.Bottom + 1));
    mainWindow().updateBoardNow();
}

TRect TBand::Finish()
{
    const TRect r = GetRect();
    if (Target) {
        InvertFrame();
        InvalidateArea(Anchor.X, Anchor.Y);
    }
    // Cleared even when the band was not active, so later MoveTo or SetRect calls do nothing until
    // Start.
    Target = nullptr;
    return r;
}

TRect TBand::GetRect() const
{
    return Rect(std::min(Anchor.X, Corner.X), std::min(Anchor.Y, Corner.Y), std::max(Anchor.X, Corner.X),
                std::max(Anchor.Y, Corner.Y));
}

bool TBand::Animating()
{
    return bandAnimating;
}

void TBand::Animate(TMyBitmap* bitmap, const TRect& from, const TRect& to)
{
    if (bandAnimating)
        return;
    bandAnimating = true;
    const double steps = AnimateSteps;
    const double dL = (to.Left - from.Left) / steps;
    const double dT = (to.Top - from.Top) / steps;
    const double dW = (to.width() - from.width()) / steps;
    const double dH = (to.height() - from.height()) / steps;
    const auto moved = [](int32_t edge, double by) { return edge + int32_t(std::nearbyint(by)); };
    Start(bitmap, from.Left, from.Top, nullptr);
    for (int32_t i = 1; i <= AnimateSteps; ++i) {
        const uint64_t t0 = THRTimer::GetTicks();
        // Right and bottom move by the left or top step plus the growth step, so they reach the
        // target exactly at the last step: from 0..100 to 50..250, the right edge goes 100 + 20 ×
        // 7.5 = 250.
        SetRect(Rect(moved(from.Left, i * dL), moved(from.Top, i * dT), moved(from.Right, i * (dL + dW)),
                     moved(from.Bottom, i * (dT + dH))));
        mainWindow().processMessages();
        const uint64_t spent = THRTimer::GetTicks() - t0;
        // Only the part of the 10 ms not already used by drawing and messages is slept; a slow
        // step is not made up later.
        if (spent < uint64_t(AnimateStepMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(uint64_t(AnimateStepMs) - spent));
    }
    Finish();
    bandAnimating = false;
}

// The frame of the rectangle between the corners, each pixel once.
void TBand::InvertFrame() const
{
    Target->XorFrame(Anchor.X, Anchor.Y, Corner.X, Corner.Y);
}

void TBand::InvalidateArea(int32_t x, int32_t y) const
{
    const TRect r = Rect(std::min({Anchor.X, Corner.X, x}), std::min({Anchor.Y, Corner.Y, y}),
                         std::max({Anchor.X, Corner.X, x}) + 1, std::max({Anchor.Y, Corner.Y, y}) + 1);
    TDirty::InvalidateRect(r);
    mainWindow().updateBoardNow();
}
