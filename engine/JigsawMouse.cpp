// The board's mouse entry points. Pressing, dragging and dropping pieces,
// the rubber band and the wheel's actions are decided here by the drag
// state; until that machine is in place the board takes the events and does
// nothing with them.

#include "engine/Jigsaw.h"

void TJigsaw::MouseDown(Qt::MouseButton button, int32_t x, int32_t y, const TShiftState& shift)
{
    (void)button;
    (void)x;
    (void)y;
    (void)shift;
}

void TJigsaw::MouseUp(Qt::MouseButton button, int32_t x, int32_t y, const TShiftState& shift)
{
    (void)button;
    (void)x;
    (void)y;
    (void)shift;
}

void TJigsaw::MouseMove(int32_t x, int32_t y, const TShiftState& shift)
{
    (void)x;
    (void)y;
    (void)shift;
}

void TJigsaw::MouseWheel(int32_t x, int32_t y, const TShiftState& shift, int32_t wheelDelta)
{
    (void)x;
    (void)y;
    (void)shift;
    (void)wheelDelta;
}
