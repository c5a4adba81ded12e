#pragma once

#include "engine/Piece.h"

// Second level of the board object: the trays (box 0 is the board itself),
// the tray bar and the saving of trays.
class TBoxes : public TPieces {
public:
    TBoxes();
    ~TBoxes();
};
