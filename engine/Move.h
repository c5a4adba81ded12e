#pragma once

#include "engine/Boxes.h"

#include <cstdint>

// Third level of the board object: the drag set, drag images, dirty
// rectangles, background painter and the drag state.
class TMove : public TBoxes {
public:
    TMove();
    ~TMove();

    uint8_t DragState = 0;
};
