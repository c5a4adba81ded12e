#pragma once

#include <cstdint>
#include <vector>

// One pass of the in-place [1 2 1] x [1 2 1] blur (total weight 16, rounded)
// over cols x rows: read(x, y) gives a value, write(x - 1, y - 1, blurred)
// stores one row and one column behind the reading position, so the last
// row and column are never written. `above` and `sums` hold cols column sums
// each; they are zeroed once by the caller and carry over between passes.
template <typename Read, typename Write>
void BinomialBlurPass(int32_t cols, int32_t rows, std::vector<int32_t>& above, std::vector<int32_t>& sums,
                      Read read, Write write)
{
    for (int32_t y = 1; y < rows; ++y) {
        int32_t p1 = 0;
        int32_t p2 = 0;
        for (int32_t x = 1; x < cols; ++x) {
            const int32_t t = read(x, y);
            const int32_t h1 = p1 + t;
            p1 = t;
            const int32_t h2 = h1 + p2; // the [1 2 1] sum at x - 2, x - 1, x
            p2 = h1;
            const int32_t v = above[size_t(x)] + h2;
            above[size_t(x)] = h2;
            write(x - 1, y - 1, (sums[size_t(x)] + v + 8) / 16);
            sums[size_t(x)] = v;
        }
    }
}
