#pragma once

#include "core/Geometry.h"

class TMyBitmap;

// The rubber band: a one-pixel frame inverted into the off-screen board
// between a fixed and a moving corner. Drawing it twice erases it.
class TBand {
public:
    TPoint Anchor{};
    TPoint Corner{};
    TMyBitmap* Target = nullptr;
    // The moving corner stays inside; empty: no limit.
    TRect Clip{};

    // Steps of the zoom rectangle and the time each takes.
    static constexpr int32_t AnimateSteps = 20;
    static constexpr int32_t AnimateStepMs = 10;

    // Nothing is drawn yet.
    void Start(TMyBitmap* target, int32_t x, int32_t y, const TRect* clip);
    // Moves the corner (kept inside Clip), erasing the old frame and drawing the new.
    void MoveTo(int32_t x, int32_t y);
    // The band becomes r: the old frame erased, the new one drawn, both shown at once.
    void SetRect(const TRect& r);
    // Erases the frame; returns the normalised rectangle.
    TRect Finish();
    // The normalised rectangle; nothing drawn.
    TRect GetRect() const;
    bool Active() const { return Target != nullptr; }
    // A zoom rectangle growing from one rectangle to another in 20 steps of
    // 10 ms, letting the toolkit work between them (trays opening and
    // closing). A second call while one runs returns at once.
    void Animate(TMyBitmap* bitmap, const TRect& from, const TRect& to);
    static bool Animating();
    // Inverts the frame once more: erases it when drawn, draws it when not.
    void InvertFrame() const;

private:
    void InvalidateArea(int32_t x, int32_t y) const;
};
