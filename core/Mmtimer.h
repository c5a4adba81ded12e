#pragma once

#include <cstdint>
#include <memory>

// The millisecond clock of animations, the double-click test and the
// background threads. Users compare differences of its low 32 bits.
class THRTimer {
public:
    // The resolution is accepted for the callers' sake and not used.
    explicit THRTimer(int32_t resolution);

    // Milliseconds of a monotonic clock; no state, so callable without an object.
    static uint64_t GetTicks();
};

// Created and freed by the board object.
extern std::unique_ptr<THRTimer> HRTimer;
