#include "engine/JigHeader.h"

#include <bit>

TJigHeader JigHeader;
TJigPlayRecord JigPlayRecord;

namespace {
// The double's exponent bias minus the 6-byte real's (1023 - 129).
constexpr int32_t real48ExponentShift = 894;
// The 6-byte real's 39 mantissa bits sit at the top of the double's 52.
constexpr int32_t real48MantissaShiftBits = 52 - 39;
} // namespace

double Real48ToDouble(const TReal48& r)
{
    const uint8_t exponent = r[0];
    if (exponent == 0)
        return 0.0;
    uint64_t mantissa = 0;
    for (int k = 5; k >= 1; --k)
        mantissa = (mantissa << 8) | r[static_cast<std::size_t>(k)];
    const uint64_t sign = (mantissa >> 39) & 1;
    mantissa &= (uint64_t{1} << 39) - 1;
    const uint64_t bits = (sign << 63) | (static_cast<uint64_t>(exponent + real48ExponentShift) << 52) |
                          (mantissa << real48MantissaShiftBits);
    return std::bit_cast<double>(bits);
}
