#include "engine/Boxes.h"

TBoxes::TBoxes() = default;

TBoxes::~TBoxes() = default;
