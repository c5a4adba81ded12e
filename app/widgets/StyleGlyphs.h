#pragma once

#include <array>

class QToolButton;

// The piece-style buttons and radio buttons of the Make-a-Jigsaw and
// piece-size windows, styles 1..6 in order, with the buttons' hints.
struct TStyleControl {
    const char* button;
    const char* led;
    const char* hint;
};

inline constexpr std::array<TStyleControl, 6> StyleControls{{
    {"BtnClassic", "LEDClassic", "Classic|The traditional jigsaw piece style"},
    {"BtnBlip", "LEDBlip", "Blip|Straight edges and round tabs"},
    {"BtnSquare", "LEDSquare", "Squares|Straight edges and no tabs"},
    {"BtnStar", "LEDStar", "Stars|Straight edges and pointed tabs"},
    {"BtnRound", "LEDRound", "Bubbles|Curved edges and no tabs"},
    {"BtnMix", "LEDMix", "Mixture|A random mixture of all the different styles"},
}};

// A piece-style button (named BtnClassic .. BtnMix) takes its style's glyph
// from the built-in artwork, above its caption.
void SetStyleGlyph(QToolButton* button);
