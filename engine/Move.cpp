#include "engine/Move.h"

TMove::TMove() = default;

TMove::~TMove() = default;
