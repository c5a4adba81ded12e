/*
 * Checks single steps of LcgRandom: the seed advances as seed * 134775813 + 1 in 32 bits, and for
 * a positive range the result is the high word of the new seed times the range; the last test pins
 * down the wrapped results for large negative ranges.
 */
#include "core/Util.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(LcgRandom, FirstDrawFromZeroSeed)
{
    RandSeed = 0;
    EXPECT_EQ(LcgRandom(10), 0);
    EXPECT_EQ(RandSeed, 1u);
}

TEST(LcgRandom, ZeroRangeStillAdvances)
{
    RandSeed = 12345;
    EXPECT_EQ(LcgRandom(0), 0);
    EXPECT_EQ(RandSeed, 12345u * 134775813u + 1u);
}

TEST(LcgRandom, ResultIsHighWordOfProduct)
{
    RandSeed = 0xDEADBEEF;
    const uint32_t next = 0xDEADBEEFu * 134775813u + 1u;
    const int32_t expected = static_cast<int32_t>((static_cast<uint64_t>(next) * 1000u) >> 32);
    EXPECT_EQ(LcgRandom(1000), expected);
}

// For n below -2^30 the correction e + n leaves the 32-bit range and wraps.
TEST(LcgRandom, LargeNegativeRangeWraps)
{
    RandSeed = 0xF0000000u;
    EXPECT_EQ(LcgRandom(INT32_MIN), 671088639);
    EXPECT_EQ(RandSeed, 2952790017u);
    EXPECT_EQ(LcgRandom(INT32_MIN), 1140571645);
    EXPECT_EQ(LcgRandom(-1500000000), -1572822701);
}
