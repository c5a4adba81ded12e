#pragma once

#include <QFlags>
#include <Qt>

// The keys and buttons held with a mouse event on the board, and where on
// the magnifier lens a press landed.
struct TShiftState {
    Qt::KeyboardModifiers Keys;
    Qt::MouseButtons Buttons;
    bool OnLens = false;      // the press is on the lens (glass or frame)
    bool OnLensFrame = false; // the press is on the lens's frame

    bool operator==(const TShiftState& other) const
    {
        return Keys == other.Keys && Buttons == other.Buttons && OnLens == other.OnLens &&
               OnLensFrame == other.OnLensFrame;
    }
};
