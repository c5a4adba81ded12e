#pragma once

#include "engine/Jigsaw.h"

// The heading the control panel shows now: the lines drawn at its last
// refresh (for the window's tests and its own repaints).
const TJigsaw::TInfoHeading& ShownInfoHeading();
