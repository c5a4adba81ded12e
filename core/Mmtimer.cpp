/*
 * GetTicks counts milliseconds from steady_clock's unspecified epoch, so only the difference
 * between two readings means anything.
 */
#include "core/Mmtimer.h"

#include <chrono>

std::unique_ptr<THRTimer> HRTimer;

THRTimer::THRTimer(int32_t /*resolution*/) {}

uint64_t THRTimer::GetTicks()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
