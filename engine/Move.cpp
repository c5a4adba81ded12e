#include "engine/Move.h"

std::unique_ptr<TMyBitmap> BoardBitmap;

TMove::TMove() = default;

TMove::~TMove() = default;

void TMove::AfterBoxFreed()
{
    DragState = dsIdle;
    HitBox.Relink(*this);
    PressBox.Relink(*this);
}
