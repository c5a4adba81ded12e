#include "engine/Move.h"

std::unique_ptr<TMyBitmap> BoardBitmap;

TMove::TMove() = default;

TMove::~TMove() = default;
