// The rasteriser of cut lines and the edge styles drawn with it. Piece masks
// are made from these exact pixels and points, so the tests pin them.
#include "engine/Bezier.h"
#include "core/Util.h"
#include "engine/CustPiece.h"
#include "engine/Jigsaw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// A byte mask with guard bytes on both sides, to catch writes outside it.
struct GuardedMask {
    static constexpr size_t guardBytes = 64;
    static constexpr uint8_t guardValue = 0xA5;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes;

    GuardedMask(int32_t w, int32_t h, uint8_t fill = 0)
        : width(w), height(h), bytes(static_cast<size_t>(w * h) + 2 * guardBytes, guardValue)
    {
        std::fill(data(), data() + w * h, fill);
    }
    uint8_t* data() { return bytes.data() + guardBytes; }
    uint8_t at(int32_t x, int32_t y) const { return bytes[guardBytes + static_cast<size_t>(y * width + x)]; }
    uint8_t& at(int32_t x, int32_t y) { return bytes[guardBytes + static_cast<size_t>(y * width + x)]; }
    bool guardsIntact() const
    {
        for (size_t n = 0; n < guardBytes; ++n)
            if (bytes[n] != guardValue || bytes[bytes.size() - 1 - n] != guardValue)
                return false;
        return true;
    }
    PixelSet set(uint8_t value) const
    {
        PixelSet result;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (at(x, y) == value)
                    result.insert({x, y});
        return result;
    }
    std::vector<std::string> rows(uint8_t value) const
    {
        std::vector<std::string> result;
        for (int32_t y = 0; y < height; ++y) {
            std::string row;
            for (int32_t x = 0; x < width; ++x)
                row += at(x, y) == value ? '#' : '.';
            result.push_back(row);
        }
        return result;
    }
};

PixelSet lineMask(TPoint from, TPoint to)
{
    GuardedMask mask(8, 8);
    TBezier bezier;
    bezier.Init(bmMask, mask.width, mask.height, 1, mask.data(), nullptr);
    bezier.SetPenValue(7);
    bezier.DrawLine(from.X, from.Y, to.X, to.Y);
    return mask.set(7);
}

std::vector<std::pair<int32_t, int32_t>> points(const TSideOutline& side)
{
    std::vector<std::pair<int32_t, int32_t>> result;
    for (uint32_t n = 0; n < side.Count; ++n)
        result.push_back({side.Points[n].X, side.Points[n].Y});
    return result;
}

} // namespace

TEST(Bezier, StepsAreHalfTheWidthPerDivisorWithinOneToTwenty)
{
    struct Case {
        int32_t width, divisor, steps;
    };
    for (const Case c :
         {Case{10, 20, 1}, Case{10000, 3, 20}, Case{30, 3, 5}, Case{42, 1, 20}, Case{8, 0, 4}}) {
        TBezier bezier;
        bezier.Init(bmPoints, c.width, 10, c.divisor, nullptr, nullptr);
        EXPECT_EQ(bezier.Steps(), c.steps) << c.width << " / " << c.divisor;
    }
}

TEST(Bezier, BernsteinBasisOfEachDegreeSumsToOne)
{
    EXPECT_EQ(Factorial(0), 1);
    EXPECT_EQ(Factorial(4), 24);
    EXPECT_EQ(Binomial(2, 4), 6);
    for (int32_t n = 1; n <= 4; ++n) {
        double sum = 0;
        for (int32_t k = 0; k <= n; ++k)
            sum += Bernstein(k, n, 0.3);
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
    EXPECT_EQ(Bernstein(1, 2, 0.5), 0.5);
}

// Curve points round to nearest with ties to even: 2.5 becomes 2, 3.5 becomes 4.
TEST(Bezier, CurvePointsRoundTiesToEven)
{
    TBezier bezier;
    bezier.Init(bmPoints, 4, 4, 1, nullptr, nullptr); // 2 steps: the middle point is at t = 0.5
    ASSERT_EQ(bezier.Steps(), 2);
    struct Case {
        int32_t control, middle;
    };
    for (const Case c : {Case{5, 2}, Case{7, 4}, Case{3, 2}, Case{-5, -2}, Case{1, 0}}) {
        const std::array<TPoint, 3> curve{{{0, 0}, {c.control, 2 * c.control}, {0, 0}}};
        EXPECT_EQ(bezier.PointAt(1, curve), (TPoint{c.middle, c.control})) << c.control;
    }
}

// The walk depends on the direction: the same segment drawn the other way
// takes other pixels.
TEST(Bezier, MaskLineWalkDependsOnDirection)
{
    const PixelSet forward{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
    const PixelSet backward{{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}};
    EXPECT_EQ(lineMask({0, 0}, {4, 2}), forward);
    EXPECT_EQ(lineMask({4, 2}, {0, 0}), backward);
    // A diagonal is y-major; a vertical and a single point.
    EXPECT_EQ(lineMask({0, 0}, {3, 3}), (PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(lineMask({2, 3}, {2, 0}), (PixelSet{{2, 3}, {2, 2}, {2, 1}, {2, 0}}));
    EXPECT_EQ(lineMask({5, 5}, {5, 5}), (PixelSet{{5, 5}}));
}

TEST(Bezier, MaskLinesAreClippedToTheMask)
{
    GuardedMask mask(6, 4);
    TBezier bezier;
    bezier.Init(bmMask, mask.width, mask.height, 1, mask.data(), nullptr);
    bezier.SetPenValue(9);
    bezier.DrawLine(-10, -3, 20, 6);
    bezier.DrawLine(3, -50, 3, 50);
    EXPECT_TRUE(mask.guardsIntact());
    EXPECT_TRUE(mask.set(9).contains({3, 0}));
    EXPECT_EQ(bezier.Pen(), (TPoint{3, 50}));
}

TEST(Bezier, PointListAppendsStartOnlyWhenEmptyAndNeverOverflows)
{
    TBezier bezier;
    bezier.Init(bmPoints, 100, 100, 1, nullptr, nullptr);
    TSideOutline side;
    side.Count = 5;
    bezier.SetPointList(&side);
    EXPECT_EQ(side.Count, 0u);
    bezier.DrawLine(1, 2, 3, 4);
    bezier.DrawLine(7, 7, 5, 6);
    EXPECT_EQ(points(side), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}, {5, 6}}));
    for (int32_t n = 0; n < 200; ++n)
        bezier.DrawLine(0, 0, n, n);
    EXPECT_EQ(side.Count, SideOutlineCapacity);
    // Coordinates are kept in 16 bits.
    TSideOutline wide;
    bezier.SetPointList(&wide);
    bezier.DrawLine(65536 + 3, 65535, 2, 1);
    EXPECT_EQ(points(wide), (std::vector<std::pair<int32_t, int32_t>>{{3, 65535}, {2, 1}}));
}

// The open order of the thick line's extra span is settled: when a step back
// along the major axis completes the band, the extra span is not drawn.
TEST(Bezier, ThickLineBandIsPinned)
{
    GuardedMask mask(12, 12, 1);
    TBezier bezier;
    bezier.Init(bmMask, mask.width, mask.height, 1, mask.data(), nullptr);
    bezier.ThickLine({2, 2}, {5, 5}, 2, 40);
    const std::vector<std::string> expected{
        "............", "............", ".##.........", ".###........", "..###.......", "...###......",
        "....#.......", "............", "............", "............", "............", "............",
    };
    EXPECT_EQ(mask.rows(40), expected);
}

TEST(Bezier, ThickLineChangesOnlyNonZeroPixelsInsideTheMask)
{
    GuardedMask mask(16, 10);
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x)
            mask.at(x, y) = (x + y) % 3 == 0 ? 0 : 32;
    const GuardedMask before = mask;
    TBezier bezier;
    bezier.Init(bmMask, mask.width, mask.height, 1, mask.data(), nullptr);
    // Bands that reach past every border of the mask.
    bezier.ThickLine({-3, 1}, {20, 4}, 6, 50);
    bezier.ThickLine({14, -2}, {15, 12}, 5, 51);
    bezier.ThickLine({0, 9}, {0, 0}, 4, 52);
    EXPECT_TRUE(mask.guardsIntact());
    int32_t changed = 0;
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            if (before.at(x, y) == 0) {
                EXPECT_EQ(mask.at(x, y), 0) << x << "," << y;
            }
            changed += mask.at(x, y) != before.at(x, y);
        }
    }
    EXPECT_GT(changed, 20);
}

// A span that reaches past the mask is tested pixel by pixel, one inside it
// is not: on a mask with a margin wider than any band every span lies
// inside, and the inner part of that mask must change exactly as the mask
// without the margin does. Segments of every direction and slope, inside
// the mask and reaching past its borders, on a mask with holes.
TEST(Bezier, ThickLineGivesTheSamePixelsWhereverItsSpansLie)
{
    constexpr int32_t margin = 64;
    std::mt19937 random(2024);
    auto coordinate = [&](int32_t size) { return static_cast<int32_t>(random() % (size + 24)) - 12; };
    for (int32_t n = 0; n < 1500; ++n) {
        GuardedMask inner(37, 29);
        GuardedMask padded(inner.width + 2 * margin, inner.height + 2 * margin);
        const uint32_t holes = random();
        for (size_t k = 0; k < padded.bytes.size(); ++k) // about one pixel in five is a hole
            padded.bytes[k] = ((k * 2654435761u + holes) >> 13) % 5 == 0 ? 0 : 32;
        for (int32_t y = 0; y < inner.height; ++y)
            for (int32_t x = 0; x < inner.width; ++x)
                inner.at(x, y) = padded.at(x + margin, y + margin);
        const TPoint p0{coordinate(inner.width), coordinate(inner.height)};
        const TPoint p1 = n % 3 == 0 ? TPoint{p0.X + coordinate(8) / 2, p0.Y + coordinate(8) / 2}
                                     : TPoint{coordinate(inner.width), coordinate(inner.height)};
        const int32_t thickness = static_cast<int32_t>(random() % 13);
        TBezier bezier;
        bezier.Init(bmMask, inner.width, inner.height, 1, inner.data(), nullptr);
        bezier.ThickLine(p0, p1, thickness, 77);
        bezier.Init(bmMask, padded.width, padded.height, 1, padded.data(), nullptr);
        bezier.ThickLine({p0.X + margin, p0.Y + margin}, {p1.X + margin, p1.Y + margin}, thickness, 77);
        ASSERT_TRUE(inner.guardsIntact());
        for (int32_t y = 0; y < inner.height; ++y)
            for (int32_t x = 0; x < inner.width; ++x)
                ASSERT_EQ(inner.at(x, y), padded.at(x + margin, y + margin))
                    << "(" << p0.X << "," << p0.Y << ")-(" << p1.X << "," << p1.Y << ") thickness "
                    << thickness << " at " << x << "," << y;
    }
}

TEST(Bezier, ThickLineOfZeroLengthOrThicknessDrawsNothing)
{
    GuardedMask mask(8, 8, 1);
    TBezier bezier;
    bezier.Init(bmMask, mask.width, mask.height, 1, mask.data(), nullptr);
    bezier.ThickLine({3, 3}, {3, 3}, 4, 9);
    bezier.ThickLine({1, 1}, {6, 2}, 0, 9);
    EXPECT_TRUE(mask.set(9).empty());
}

// ---------------------------------------------------------------------------
// Edge styles

class EdgeStyles : public ::testing::Test {
protected:
    TJigsaw jigsaw;
    TSideOutline side;

    void SetUp() override
    {
        jigsaw.Bezier = std::make_unique<TBezier>();
        Templates.ClearList();
    }
    void TearDown() override { Templates.ClearList(); }

    // Mode 2 with the given steps (width 6 x steps, divisor 3).
    void usePoints(int32_t steps)
    {
        jigsaw.Bezier->Init(bmPoints, 6 * steps, 100, 3, nullptr, nullptr);
        ASSERT_EQ(jigsaw.Bezier->Steps(), steps);
        jigsaw.Bezier->SetPointList(&side);
    }
    void setKnobs() { jigsaw.Knobs = {40, 38, 20, 22, 30, 35, 33, 18, 17, 28, 21, 23}; }
    void addTemplate(std::vector<TTemplatePoint> sidePoints)
    {
        auto t = std::make_unique<TTemplate>();
        for (auto& s : t->Sides)
            s.Points = sidePoints;
        Templates.List.push_back(std::move(t));
    }
};

TEST_F(EdgeStyles, PointCountsOfEachStyle)
{
    setKnobs();
    for (const int32_t steps : {20, 5, 1}) {
        struct Case {
            int32_t style;
            uint32_t count;
        };
        const uint32_t s = static_cast<uint32_t>(steps);
        for (const Case c :
             {Case{1, 3 * (s + 1)}, Case{2, 2 + (s + 1) + 1}, Case{3, 2}, Case{4, 5}, Case{5, s + 1}}) {
            for (const uint8_t code : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
                usePoints(steps);
                jigsaw.DrawEdge(c.style, 100, 200, 220, 190, 0, code, false);
                EXPECT_EQ(side.Count, c.count) << "style " << c.style << " steps " << steps;
                EXPECT_EQ(side.Points[0].X, 100);
                EXPECT_EQ(side.Points[side.Count - 1].X, 220);
                EXPECT_EQ(side.Points[side.Count - 1].Y, 190);
            }
        }
    }
}

TEST_F(EdgeStyles, ClassicEdgeWithZeroKnobsIsStraightWithDoubledJoints)
{
    jigsaw.Knobs = {};
    usePoints(5);
    jigsaw.DrawClassicEdge(0, 10, 30, 10, 0);
    ASSERT_EQ(side.Count, 18u);
    for (uint32_t n = 0; n < side.Count; ++n)
        EXPECT_EQ(side.Points[n].Y, 10);
    EXPECT_EQ(side.Points[5].X, side.Points[6].X);
    EXPECT_EQ(side.Points[11].X, side.Points[12].X);
    EXPECT_EQ(side.Points[6].X, 0); // K4 = 0: the knob starts where the shoulder began
}

// The knob values act where the tables say: along x the depth K11 moves y,
// along y the depth K10 moves x, and the round edge's control is 3/2 of it.
TEST_F(EdgeStyles, StarAndRoundEdgesFollowTheirKnobs)
{
    setKnobs();
    usePoints(4);
    jigsaw.DrawStarEdge(100, 50, 160, 56, 2);
    EXPECT_EQ(points(side), (std::vector<std::pair<int32_t, int32_t>>{
                                {100, 50}, {130, 52}, {130, 53 + 23}, {130, 54}, {160, 56}}));
    usePoints(2);
    jigsaw.DrawRoundEdge(0, 0, 0, 40, 3);
    // Control (21 x 3 div 2, 40 - 35) = (31, 5); the middle point (15.5, 12.5)
    // rounds to (16, 12).
    EXPECT_EQ(points(side), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {16, 12}, {0, 40}}));
}

TEST_F(EdgeStyles, LegacyEdgeTakesOnlySideCodeOneAlongYAndNoSlope)
{
    setKnobs();
    auto draw = [&](bool legacy, int32_t x1, int32_t y1, uint8_t code) {
        usePoints(3);
        if (legacy)
            jigsaw.DrawLegacyEdge(10, 10, x1, y1, code);
        else
            jigsaw.DrawClassicEdge(10, 10, x1, y1, code);
        return points(side);
    };
    EXPECT_EQ(draw(true, 70, 10, 3), draw(false, 70, 10, 0)); // code 3 is drawn along x
    EXPECT_NE(draw(true, 70, 10, 3), draw(false, 70, 10, 3));
    EXPECT_EQ(draw(true, 11, 70, 1), draw(false, 11, 70, 1)); // a = 1 div 3 = 0: no slope to follow
    EXPECT_NE(draw(true, 16, 70, 1), draw(false, 16, 70, 1));
}

// Along x: scaled by the along-edge ratio, the mismatch across spread over
// the points, ties to even in single precision.
TEST_F(EdgeStyles, TemplateEdgeScalesSpreadsAndRoundsTiesToEven)
{
    addTemplate({{0, 0}, {1, 1.25f}, {2, 1.75f}, {4, 0}});
    usePoints(20);
    // s = 20 / 4 = 5, r = (6 - 0) / 3 = 2: y offsets 2 + 6.25 and 4 + 8.75.
    jigsaw.DrawEdge(1, 10, 20, 30, 26, 1, 0, false);
    EXPECT_EQ(points(side),
              (std::vector<std::pair<int32_t, int32_t>>{{10, 20}, {15, 28}, {20, 33}, {30, 26}}));
    // s = 2, r = 0: y offsets 2.5 and 3.5 round to 2 and 4.
    usePoints(20);
    jigsaw.DrawEdge(3, 10, 20, 18, 20, 1, 2, false);
    EXPECT_EQ(points(side),
              (std::vector<std::pair<int32_t, int32_t>>{{10, 20}, {12, 22}, {14, 24}, {18, 20}}));
    // Along y the roles of x and y exchange; 1.25 x 2 = 2.5 rounds to 2.
    addTemplate({{0, 0}, {1.25f, 1}, {0, 2}});
    usePoints(20);
    jigsaw.DrawEdge(1, 50, 0, 50, 4, 2, 1, false); // s = 2, r = 0
    EXPECT_EQ(points(side), (std::vector<std::pair<int32_t, int32_t>>{{50, 0}, {52, 2}, {50, 4}}));
}

TEST_F(EdgeStyles, TemplateEdgesThatCannotBeScaledDrawNothing)
{
    addTemplate({{0, 0}});                          // one point
    addTemplate({{3, 0}, {3, 5}, {3, 9}});          // no extent along x
    addTemplate({{3, 0}, {5, 5}, {3.0000002f, 9}}); // would scale to points far off the board
    usePoints(20);
    for (const int32_t number : {1, 2, 3, 4, -1}) {
        jigsaw.DrawEdge(1, 0, 0, 40, 0, number, 0, false);
        EXPECT_EQ(side.Count, 0u) << number;
    }
}

// Record mode draws nothing but stores the resolved style and the template
// in the current corner; the mixture draws one Random(100) also there.
TEST_F(EdgeStyles, MixtureChoosesTheStyleFromOneDrawInBothModes)
{
    struct Band {
        int32_t first, last, style;
    };
    const std::array<Band, 5> bands{{{0, 5, 5}, {6, 9, 4}, {10, 15, 3}, {16, 19, 2}, {20, 99, 1}}};
    std::set<int32_t> seenDraws;
    TCornerRec corner;
    jigsaw.CurrentCorner = &corner;
    for (uint32_t seed = 1; seenDraws.size() < 100 && seed < 100000; ++seed) {
        RandSeed = seed;
        const int32_t draw = LcgRandom(100);
        const uint32_t after = RandSeed;
        seenDraws.insert(draw);
        int32_t expected = 0;
        for (const Band& b : bands)
            if (draw >= b.first && draw <= b.last)
                expected = b.style;
        RandSeed = seed;
        jigsaw.DrawEdge(6, 0, 0, 10, 0, 7, seed % 2 == 0 ? 0 : 1, true);
        EXPECT_EQ(RandSeed, after);
        const uint8_t style = seed % 2 == 0 ? corner.StyleX : corner.StyleY;
        const uint16_t templateNo = seed % 2 == 0 ? corner.TemplateX : corner.TemplateY;
        ASSERT_EQ(style, expected) << "draw " << draw;
        EXPECT_EQ(templateNo, 7);
        // Draw mode makes the same draw.
        RandSeed = seed;
        usePoints(3);
        jigsaw.DrawEdge(6, 0, 0, 12, 0, 0, 0, false);
        EXPECT_EQ(RandSeed, after);
    }
    EXPECT_EQ(seenDraws.size(), 100u);
}
