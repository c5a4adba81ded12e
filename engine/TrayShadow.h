#pragma once

#include "core/Geometry.h"
#include "engine/Sprites.h"

// The soft shadow of a dragged tray, width x height of the rectangle, made
// from the skin's tray picture and coded as a sprite of shading levels (the
// sprite is w = width + radius * 3 / 4 wide and as much higher than height).
// The data is left empty when the tray is too small for the blur.
void MakeShadow(TSpriteData& data, const TRect& rect, int32_t radius);
