#include "core/Util.h"

uint32_t RandSeed = 0;

int32_t LcgRandom(int32_t n)
{
    RandSeed = RandSeed * 134775813u + 1u;
    const int64_t product = static_cast<int64_t>(static_cast<uint64_t>(RandSeed)) * static_cast<int64_t>(n);
    int32_t e = static_cast<int32_t>(static_cast<uint64_t>(product) >> 32);
    if (e < 0)
        e += n;
    return e;
}
