#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The process's peak resident memory so far, in bytes: the kernel's
// high-water mark of its address space (VmHWM), else getrusage's. A peak
// only rises, so what a piece of work added to it is an upper bound check:
// work that allocated more than the bound raises the peak past it.
inline int64_t PeakMemoryBytes()
{
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        int64_t kilobytes = -1;
        while (kilobytes < 0 && std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kilobytes = std::strtoll(line + 6, nullptr, 10);
        std::fclose(status);
        if (kilobytes >= 0)
            return kilobytes * 1024;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

// Sets the peak back to the memory held now, where the system allows it
// (Linux's clear_refs), so that each of several rows is measured on its own
// and a costly row does not hide under the peak an earlier one left.
inline void ResetPeakMemory()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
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
