#pragma once

#include "engine/Move.h"

#include <cstdint>
#include <memory>

// The board's modes.
enum TJigsawMode : uint8_t {
    jmChoose = 0, // the opening screen with the library
    jmCreate = 1, // a new jigsaw being cut from a picture
    jmPlay = 2,
};

// The one board object: the mode, cutting, shapes, files, create mode,
// cheats and commands. Member definitions are split over JigsawXxx.cpp
// files by concern.
class TJigsaw : public TMove {
public:
    TJigsaw();
    ~TJigsaw();

    uint8_t Mode = jmChoose;
};

extern std::unique_ptr<TJigsaw> JigsawObj;
