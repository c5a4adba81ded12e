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

    // Nothing is drawn yet.
    void Start(TMyBitmap* target, int32_t x, int32_t y, const TRect* clip);
    // Moves the corner (kept inside Clip), erasing the old frame and drawing the new.
    void MoveTo(int32_t x, int32_t y);
    // Erases the frame; returns the normalised rectangle.
    TRect Finish();
    // The normalised rectangle; nothing drawn.
    TRect GetRect() const;
    bool Active() const { return Target != nullptr; }
    // Inverts the frame once more: erases it when drawn, draws it when not.
    void InvertFrame() const;

private:
    void InvalidateArea(int32_t x, int32_t y) const;
};
