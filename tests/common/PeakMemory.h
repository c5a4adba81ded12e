#pragma once

#include <sys/resource.h>

#include <cstdint>

// The process's peak resident memory so far, in bytes (getrusage). A peak
// only rises, so what a piece of work added to it is an upper bound check:
// work that allocated more than the bound raises the peak past it.
inline int64_t PeakMemoryBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

// Measures how far the peak rose while it lived.
class PeakMemoryRise {
public:
    PeakMemoryRise() : start(PeakMemoryBytes()) {}
    int64_t bytes() const { return PeakMemoryBytes() - start; }

private:
    int64_t start;
};

// The most any single hostile input may cost.
inline constexpr int64_t HostileInputMemoryBytes = 300LL * 1024 * 1024;
