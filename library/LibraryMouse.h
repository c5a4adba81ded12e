#pragma once

// The opening screen's mouse: what a press, move, release or wheel turn over
// the board control does to the library (selecting and dragging jigsaws,
// moving, resizing, closing and scrolling folder windows, the folder icons).
// The board object keeps the drag state, the band and the drag image; the
// window routes its events here while the board shows the library.

#include "engine/Move.h"

#include <cstdint>
#include <vector>

class TJigsaw;
class TJigNode;

// A thumbnail press becomes a drag after the pointer moved this far.
inline constexpr int32_t nodeDragStartPixels = 6;

void LibraryMouseDown(TJigsaw& board, TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift,
                      uint32_t time);
void LibraryMouseMove(TJigsaw& board, int32_t x, int32_t y, TShiftState shift);
void LibraryMouseUp(TJigsaw& board, TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift,
                    uint32_t time);
// delta: the wheel's turn, positive away from the player.
void LibraryMouseWheel(TJigsaw& board, int32_t x, int32_t y, TShiftState shift, int32_t delta);

// The jigsaws being dragged (empty when none).
const std::vector<TJigNode*>& LibraryDragNodes();
