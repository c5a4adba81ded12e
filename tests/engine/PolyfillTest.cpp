// The scan-line filler of piece outlines.
#include "engine/Polyfill.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Points = std::vector<TPoint>;

// An outline of four sides given as point lists: top and bottom left to
// right, right and left top to bottom.
TPieceOutline outlineOf(const Points& top, const Points& right, const Points& bottom, const Points& left)
{
    TPieceOutline outline{};
    const Points* sides[] = {&top, &right, &bottom, &left};
    for (size_t s = 0; s < 4; ++s) {
        outline[s].Count = static_cast<uint32_t>(sides[s]->size());
        for (size_t i = 0; i < sides[s]->size(); ++i)
            outline[s].Points[i] = {static_cast<uint16_t>((*sides[s])[i].X),
                                    static_cast<uint16_t>((*sides[s])[i].Y)};
    }
    return outline;
}

struct Mask {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes;

    Mask(int32_t w, int32_t h)
        : width(w), height(h), bytes(static_cast<size_t>(w) * static_cast<size_t>(h), 0)
    {
    }
    uint8_t at(int32_t x, int32_t y) const { return bytes[static_cast<size_t>(y * width + x)]; }
    void fill(const TPieceOutline& outline, uint8_t value) { TPolyFill().Fill(outline, bytes, width, value); }
};

} // namespace

// Spans include the left edge's pixel and exclude the right edge's; rows run
// from the upper end of the edges to one above their lower end.
TEST(PolyFill, FillsARectangleHalfOpen)
{
    Mask mask(20, 12);
    mask.fill(outlineOf({{3, 2}, {15, 2}}, {{15, 2}, {15, 9}}, {{3, 9}, {15, 9}}, {{3, 2}, {3, 9}}), 32);
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x)
            EXPECT_EQ(mask.at(x, y), x >= 3 && x < 15 && y >= 2 && y < 9 ? 32 : 0) << x << "," << y;
}

// Two outlines sharing a side of any shape, knobs that turn back included,
// fill the rows on either side of it without a gap or an overlap.
TEST(PolyFill, OutlinesSharingASideTileWithoutGapOrOverlap)
{
    const Points shared[] = {
        {{20, 0}, {27, 8}, {14, 17}, {22, 30}},
        {{20, 0}, {20, 10}, {31, 6}, {36, 16}, {29, 24}, {21, 20}, {20, 30}},
        {{20, 0}, {9, 4}, {4, 12}, {13, 26}, {20, 30}},
    };
    for (const Points& side : shared) {
        Mask left(44, 32);
        Mask right(44, 32);
        left.fill(outlineOf({{0, 0}, {20, 0}}, side, {{0, 30}, {20, 30}}, {{0, 0}, {0, 30}}), 1);
        right.fill(outlineOf({{20, 0}, {40, 0}}, {{40, 0}, {40, 30}}, {{20, 30}, {40, 30}}, side), 1);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 44; ++x) {
                const int32_t expected = x < 40 && y < 30 ? 1 : 0;
                ASSERT_EQ(left.at(x, y) + right.at(x, y), expected) << side.size() << ": " << x << "," << y;
            }
    }
}

// The filler writes only inside the mask it is given, whatever the outline.
TEST(PolyFill, WritesOnlyInsideTheMask)
{
    const uint8_t guard = 0xAB;
    std::vector<uint8_t> buffer(10 * 8 + 64, guard);
    std::fill_n(buffer.begin(), 10 * 8, uint8_t{0});
    const std::span<uint8_t> mask(buffer.data(), 10 * 8);
    TPolyFill().Fill(outlineOf({{2, 3}, {65535, 3}}, {{65535, 3}, {65535, 65535}},
                               {{2, 65535}, {65535, 65535}}, {{2, 3}, {2, 65535}}),
                     mask, 10, 32);
    for (size_t i = 0; i < buffer.size(); ++i) {
        const int32_t x = static_cast<int32_t>(i % 10);
        const int32_t y = static_cast<int32_t>(i / 10);
        const uint8_t expected = i >= mask.size() ? guard : (x >= 2 && y >= 3 ? 32 : 0);
        ASSERT_EQ(buffer[i], expected) << i;
    }
    // No stride, or an outline of horizontal or missing sides: nothing.
    TPolyFill().Fill(outlineOf({{0, 0}, {9, 0}}, {}, {{0, 0}, {9, 0}}, {}), mask, 10, 7);
    TPolyFill().Fill(outlineOf({{0, 0}, {9, 0}}, {{9, 0}, {9, 7}}, {}, {{0, 0}, {0, 7}}), mask, 0, 7);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 7), 0);
}

// A side that runs back over itself and on again leaves the region filled
// once, without a hole or a stray span.
TEST(PolyFill, FillsByNonZeroWinding)
{
    Mask mask(30, 20);
    // The right side runs down, back up and down again over the same column.
    mask.fill(outlineOf({{2, 2}, {20, 2}}, {{20, 2}, {20, 15}, {20, 6}, {20, 15}}, {{2, 15}, {20, 15}},
                        {{2, 2}, {2, 15}}),
              5);
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x)
            EXPECT_EQ(mask.at(x, y), x >= 2 && x < 20 && y >= 2 && y < 15 ? 5 : 0) << x << "," << y;
}
