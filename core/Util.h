#pragma once

#include <cstdint>

// Small shared routines of the game. The folder and file routines of this
// module are declared in UtilFiles.h.
#include "core/UtilFiles.h"

// The reproducible random generator. Every jigsaw is cut again from its stored
// seed, so the sequence must never change.
extern uint32_t RandSeed;

// Random(n): advances the seed and returns bits 32..63 of seed x n.
int32_t LcgRandom(int32_t n);
