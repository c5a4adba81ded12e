#include "engine/Sprites.h"
#include "engine/DragFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr uint8_t kKey = 0;

uint32_t nextValue(uint32_t& state)
{
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

// A 32-bit raster filled with a reproducible pattern.
std::unique_ptr<TMyBitmap> makeRaster(int32_t w, int32_t h, uint32_t seed)
{
    auto bitmap = std::make_unique<TMyBitmap>();
    bitmap->SetSize(w, h);
    uint32_t state = seed;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bitmap->SetPixel(x, y, nextValue(state) | (nextValue(state) << 24));
    return bitmap;
}

std::vector<uint32_t> pixelsOf(const TMyBitmap& bitmap)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < bitmap.Height; ++y)
        for (int32_t x = 0; x < bitmap.Width; ++x)
            out.push_back(bitmap.GetPixel(x, y));
    return out;
}

// An 8-bit map with transparent stretches, single pixels and every value 0..255.
std::vector<uint8_t> makeMap(int32_t w, int32_t h, uint32_t seed)
{
    std::vector<uint8_t> map(size_t(w) * size_t(h));
    uint32_t state = seed;
    for (auto& v : map) {
        const uint32_t r = nextValue(state);
        v = (r & 3) == 0 ? kKey : uint8_t(r >> 4);
    }
    return map;
}

uint8_t byteOf(uint32_t pixel, int b)
{
    return uint8_t(pixel >> (8 * b));
}

uint32_t withByte(uint32_t pixel, int b, int32_t value)
{
    const uint32_t mask = 0xFFu << (8 * b);
    return (pixel & ~mask) | (uint32_t(uint8_t(value)) << (8 * b));
}

// One opaque pixel put by the mode, written straight from the pixel rules.
void referencePut(const TSprite& sprite, int32_t mode, uint8_t v, uint32_t& p, uint32_t& q)
{
    switch (mode) {
    case smPalette: {
        const TPaletteEntry& e = sprite.Palette.palPalEntry[v];
        p = 0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
        break;
    }
    case smShading: {
        const int32_t d = ((v & 63) - 32) * 2;
        for (int b = 0; b < 3; ++b)
            p = withByte(p, b, std::clamp(byteOf(p, b) + d, 0, 255));
        break;
    }
    case smCoverage: {
        const int32_t c = v & 63;
        const int32_t s = v >> 6;
        if (sprite.Blend && !((sprite.SkipSides >> s) & 1)) {
            // Coverage above full (not made by the shape builder) counts as full.
            const int32_t full = std::min(c, 16);
            for (int b = 0; b < 3; ++b)
                p = withByte(p, b, byteOf(q, b) + (byteOf(p, b) - byteOf(q, b)) * full / 16);
        } else if (c < 8) {
            p = q;
        }
        break;
    }
    case smAlpha:
        p = withByte(p, 3, (v & 63) * 16);
        break;
    case smSave:
        q = p;
        break;
    }
}

// What Draw must leave: every map pixel that falls inside the clip, the
// target and (modes 2 and 4) the second raster is put by the mode.
void referenceDraw(const TSprite& sprite, int32_t mode, const std::vector<uint8_t>& map, int32_t w, int32_t h,
                   TMyBitmap& target, int32_t x, int32_t y, std::optional<TRect> clip, TMyBitmap* second)
{
    TRect c = clip.value_or(target.GetClientRect());
    c = IntersectRect(c, target.GetClientRect());
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            const uint8_t v = map[size_t(j) * size_t(w) + size_t(i)];
            if (v == sprite.Key || !c.contains(x + i, y + j))
                continue;
            uint32_t p = target.GetPixel(x + i, y + j);
            uint32_t q = 0;
            const bool usesSecond = mode == smCoverage || mode == smSave;
            if (usesSecond) {
                if (!second || i >= second->Width || j >= second->Height)
                    continue;
                q = second->GetPixel(i, j);
            }
            referencePut(sprite, mode, v, p, q);
            target.SetPixel(x + i, y + j, p);
            if (usesSecond)
                second->SetPixel(i, j, q);
        }
    }
}

TSprite makeSprite()
{
    TSprite sprite(kKey);
    for (int i = 0; i < 256; ++i)
        sprite.Palette.palPalEntry[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    return sprite;
}

TSpriteData compress(const TSprite& sprite, const std::vector<uint8_t>& map, int32_t w, int32_t h,
                     int32_t size = 4096)
{
    TSpriteData data;
    const int32_t length = sprite.Compress(size, w, h, w, map, data);
    EXPECT_EQ(length, int32_t(data.size()));
    return data;
}

uint32_t word(const TSpriteData& data, size_t at)
{
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
           uint32_t(data[at + 3]) << 24;
}

// An image with clear stretches at the ends of its rows and clear pixels
// here and there inside, as a chunk of pieces has.
std::unique_ptr<TMyBitmap> makeImage(int32_t w, int32_t h, uint32_t seed)
{
    auto image = makeRaster(w, h, seed);
    uint32_t state = seed;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x < y % 7 || x >= w - (y * 3) % 11 || nextValue(state) % 9 == 0)
                image->SetPixel(x, y, image->GetPixel(x, y) & 0xFFFFFFu);
    return image;
}

} // namespace

TEST(SpriteCompress, CodesRowsAsAlternatingRuns)
{
    const TSprite sprite(kKey);
    // A row of only key values: length 8, one transparent run of the row's width.
    const TSpriteData blank = compress(sprite, std::vector<uint8_t>(7, kKey), 7, 1);
    ASSERT_EQ(blank.size(), 8u);
    EXPECT_EQ(word(blank, 0), 8u);
    EXPECT_EQ(word(blank, 4), (uint32_t(srTransparent) << 16) | 7u);

    // 0, 5, 5, 0: length 18; transparent 1; opaque 2 with 5, 5; transparent 1.
    const TSpriteData row = compress(sprite, {0, 5, 5, 0}, 4, 1);
    ASSERT_EQ(row.size(), 18u);
    EXPECT_EQ(word(row, 0), 18u);
    EXPECT_EQ(word(row, 4), (uint32_t(srTransparent) << 16) | 1u);
    EXPECT_EQ(word(row, 8), (uint32_t(srOpaque) << 16) | 2u);
    EXPECT_EQ(row[12], 5);
    EXPECT_EQ(row[13], 5);
    EXPECT_EQ(word(row, 14), (uint32_t(srTransparent) << 16) | 1u);
}

TEST(SpriteCompress, ReadsRowsByStrideAndUsesTheKey)
{
    const TSprite sprite(9);
    // Two rows of 2 pixels, 3 bytes apart; the third byte of each row is not part of the map.
    const std::vector<uint8_t> source{9, 1, 77, 2, 9};
    TSpriteData data;
    ASSERT_EQ(sprite.Compress(16, 2, 2, 3, source, data), 13 + 13);
    EXPECT_EQ(word(data, 4), (uint32_t(srTransparent) << 16) | 1u);
    EXPECT_EQ(word(data, 8), (uint32_t(srOpaque) << 16) | 1u);
    EXPECT_EQ(data[12], 1);
    EXPECT_EQ(word(data, 13 + 4), (uint32_t(srOpaque) << 16) | 1u);
    EXPECT_EQ(data[13 + 8], 2);
}

TEST(SpriteCompress, RefusesMapsItCannotCode)
{
    const TSprite sprite(kKey);
    TSpriteData data{1, 2, 3};
    const std::vector<uint8_t> map(100, 1);
    EXPECT_EQ(sprite.Compress(64, 0, 5, 10, map, data), 0);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(sprite.Compress(64, 10, 11, 10, map, data), 0) << "source shorter than the map";
    EXPECT_EQ(sprite.Compress(64, 10, 2, 9, map, data), 0) << "stride below the width";
    // Alternating pixels make 4.5 bytes a pixel: 20000 of them overflow a 16-bit row record.
    std::vector<uint8_t> wide(20000);
    for (size_t i = 0; i < wide.size(); i += 2)
        wide[i] = 1;
    EXPECT_EQ(sprite.Compress(64, 20000, 1, 20000, wide, data), 0);
    EXPECT_TRUE(data.empty());
}

TEST(SpriteCompress, RowWiderThanTheStartingBufferGrowsIt)
{
    TSprite sprite = makeSprite();
    constexpr int32_t w = 9000;
    std::vector<uint8_t> map(size_t(w) * 2);
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = (i % 2) ? uint8_t(i % 251 + 1) : kKey;
    TSpriteData data;
    const int32_t length = sprite.Compress(16, w, 2, w, map, data);
    // Per row: header, then 4500 transparent and 4500 opaque runs of one pixel.
    EXPECT_EQ(length, 2 * (4 + 4500 * 4 + 4500 * 5));
    ASSERT_EQ(size_t(length), data.size());

    auto target = makeRaster(w, 2, 3);
    auto expected = makeRaster(w, 2, 3);
    sprite.Draw(smPalette, data, *target, 0, 0, w, 2);
    referenceDraw(sprite, smPalette, map, w, 2, *expected, 0, 0, std::nullopt, nullptr);
    EXPECT_EQ(pixelsOf(*target), pixelsOf(*expected));
}

struct TDrawCase {
    const char* name;
    int32_t x;
    int32_t y;
    std::optional<TRect> clip;
};

// Every mode, at places that clip each side, with and without a clip rectangle.
TEST(SpriteDraw, MatchesThePixelRulesInEveryModeAndClip)
{
    constexpr int32_t w = 23;
    constexpr int32_t h = 17;
    constexpr int32_t targetW = 40;
    constexpr int32_t targetH = 30;
    const std::vector<TDrawCase> cases{
        {"inside", 5, 6, std::nullopt},
        {"left", -3, 4, std::nullopt},
        {"top", 4, -5, std::nullopt},
        {"right", targetW - 9, 2, std::nullopt},
        {"bottom", 2, targetH - 4, std::nullopt},
        {"all sides", -4, -4, Rect(0, 0, 10, 9)},
        {"clip inside", 3, 2, Rect(7, 5, 20, 14)},
        {"clip beyond the target", 20, 15, Rect(-50, -50, 500, 500)},
        {"wholly outside", targetW + 1, 0, std::nullopt},
        {"wholly left of the clip", 0, 0, Rect(30, 0, 40, 30)},
    };
    const std::vector<uint8_t> map = makeMap(w, h, 7);
    for (int32_t mode = smPalette; mode <= smSave; ++mode) {
        for (bool blend : {true, false}) {
            for (const TDrawCase& c : cases) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " blend " << blend << " " << c.name);
                TSprite sprite = makeSprite();
                sprite.SetBlend(blend);
                sprite.SkipSides = 0b0100;
                const TSpriteData data = compress(sprite, map, w, h);
                auto target = makeRaster(targetW, targetH, 11);
                auto second = makeRaster(w, h, 12);
                auto expectedTarget = makeRaster(targetW, targetH, 11);
                auto expectedSecond = makeRaster(w, h, 12);
                const TRect* clip = c.clip ? &*c.clip : nullptr;
                sprite.Draw(mode, data, *target, c.x, c.y, w, h, clip, second.get());
                referenceDraw(sprite, mode, map, w, h, *expectedTarget, c.x, c.y, c.clip,
                              expectedSecond.get());
                EXPECT_EQ(pixelsOf(*target), pixelsOf(*expectedTarget));
                EXPECT_EQ(pixelsOf(*second), pixelsOf(*expectedSecond));
            }
        }
    }
}

TEST(SpriteDraw, CoverageBlendFollowsTheRule)
{
    struct TCase {
        uint8_t piece;
        uint8_t under;
        uint8_t coverage;
        uint8_t expected;
    };
    // q + trunc((p - q) x c / 16), truncated toward zero in both directions.
    const std::vector<TCase> cases{
        {255, 0, 8, 127}, {0, 255, 8, 128},   {255, 0, 15, 239}, {10, 200, 1, 189},
        {200, 10, 1, 21}, {100, 100, 9, 100}, {255, 0, 16, 255}, {100, 0, 40, 100},
    };
    const TSprite sprite(kKey);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.piece) << " over " << int(c.under) << " at " << int(c.coverage));
        auto target = makeRaster(1, 2, 0);
        auto second = makeRaster(1, 1, 0);
        const uint32_t grey = 0x7F000000u | uint32_t(c.piece) * 0x010101u;
        target->SetPixel(0, 0, grey);
        second->SetPixel(0, 0, 0x33000000u | uint32_t(c.under) * 0x010101u);
        const TSpriteData data = compress(sprite, {c.coverage}, 1, 1);
        sprite.Draw(smCoverage, data, *target, 0, 0, 1, 1, nullptr, second.get());
        EXPECT_EQ(target->GetPixel(0, 0), 0x7F000000u | uint32_t(c.expected) * 0x010101u);
    }
}

TEST(SpriteDraw, CoverageWithoutBlendOrOnSkippedSideTakesTheSecondBelowHalf)
{
    TSprite sprite(kKey);
    const uint32_t piece = 0xFF102030u;
    const uint32_t under = 0x80405060u;
    struct TCase {
        bool blend;
        uint8_t skipSides;
        uint8_t value; // side in the top two bits, coverage below
        uint32_t expected;
    };
    const std::vector<TCase> cases{
        {false, 0, 7, under},
        {false, 0, 8, piece},
        {true, 0b0010, 0x40 | 3, under}, // side 1 skipped
        {true, 0b0010, 0x40 | 12, piece},
        {true, 0b0010, 0x80 | 8, 0xFF283848u}, // side 2 blends: halfway
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << int(c.value));
        sprite.SetBlend(c.blend);
        sprite.SkipSides = c.skipSides;
        auto target = makeRaster(1, 2, 0);
        auto second = makeRaster(1, 1, 0);
        target->SetPixel(0, 0, piece);
        second->SetPixel(0, 0, under);
        sprite.Draw(smCoverage, compress(sprite, {c.value}, 1, 1), *target, 0, 0, 1, 1, nullptr,
                    second.get());
        EXPECT_EQ(target->GetPixel(0, 0), c.expected);
    }
}

TEST(SpriteDraw, AlphaAndShadingValues)
{
    const TSprite sprite(kKey);
    auto target = makeRaster(4, 2, 0);
    for (int32_t x = 0; x < 4; ++x)
        target->SetPixel(x, 0, 0x11F00A80u);
    // Coverage 15 gives alpha 240; 16 wraps to 0 (kept to 8 bits); the side bits are ignored.
    sprite.Draw(smAlpha, compress(sprite, {15, 16, 0xC0 | 1, 0}, 4, 1), *target, 0, 0, 4, 1);
    EXPECT_EQ(target->GetPixel(0, 0), 0xF0F00A80u);
    EXPECT_EQ(target->GetPixel(1, 0), 0x00F00A80u);
    EXPECT_EQ(target->GetPixel(2, 0), 0x10F00A80u);
    EXPECT_EQ(target->GetPixel(3, 0), 0x11F00A80u) << "key pixels stay";

    // Level 32 is neutral; each level is two steps, clamped to a byte.
    for (int32_t x = 0; x < 4; ++x)
        target->SetPixel(x, 0, 0x11F00A80u);
    sprite.Draw(smShading, compress(sprite, {32, 40, 1, 63}, 4, 1), *target, 0, 0, 4, 1);
    EXPECT_EQ(target->GetPixel(0, 0), 0x11F00A80u);
    EXPECT_EQ(target->GetPixel(1, 0), 0x11FF1A90u);
    EXPECT_EQ(target->GetPixel(2, 0), 0x11B20042u);
    EXPECT_EQ(target->GetPixel(3, 0), 0x11FF48BEu);
}

TEST(SpriteDraw, OutlineCollectionWritesTheOutlineMapAtMaskEdges)
{
    constexpr int32_t w = 4;
    constexpr int32_t h = 3;
    constexpr int32_t stride = w + 2;
    // The mask is 1 inside the image (one row and column in), 0 around it.
    std::vector<uint8_t> mask(size_t(stride) * (h + 2), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            mask[size_t(y + 1) * stride + size_t(x + 1)] = 1;
    std::vector<uint8_t> outline(size_t(stride) * (h + 2), 0);
    TSprite sprite(kKey);
    sprite.SetOutline(true, mask, outline, stride);

    const std::vector<uint8_t> map(size_t(w) * h, 5);
    auto target = makeRaster(w, h, 1);
    auto before = makeRaster(w, h, 1);
    auto second = makeRaster(w, h, 2);
    sprite.Draw(smCoverage, compress(sprite, map, w, h), *target, 0, 0, w, h, nullptr, second.get());
    sprite.ClearOutline();
    EXPECT_FALSE(sprite.Outline);

    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(outline[size_t(y) * stride + size_t(x)], edge ? 5 : 0);
            if (edge)
                EXPECT_EQ(target->GetPixel(x, y), before->GetPixel(x, y))
                    << "edge pixels leave the target alone";
            else
                EXPECT_NE(target->GetPixel(x, y), before->GetPixel(x, y)) << "inner pixels are blended";
        }
    }
}

TEST(SpriteDraw, NeverReachesPastSmallRastersOrMalformedData)
{
    const TSprite sprite(kKey);
    const std::vector<uint8_t> map(size_t(10) * 10, 9);
    const TSpriteData data = compress(sprite, map, 10, 10);

    // A second raster smaller than the sprite: only its part is drawn.
    auto target = makeRaster(20, 20, 1);
    auto second = makeRaster(6, 4, 2);
    auto expectedTarget = makeRaster(20, 20, 1);
    auto expectedSecond = makeRaster(6, 4, 2);
    sprite.Draw(smSave, data, *target, 2, 3, 10, 10, nullptr, second.get());
    referenceDraw(sprite, smSave, map, 10, 10, *expectedTarget, 2, 3, std::nullopt, expectedSecond.get());
    EXPECT_EQ(pixelsOf(*second), pixelsOf(*expectedSecond));

    // Without a second raster, modes 2 and 4 draw nothing.
    sprite.Draw(smCoverage, data, *target, 0, 0, 10, 10);
    EXPECT_EQ(pixelsOf(*target), pixelsOf(*expectedTarget));

    // Damaged data draws its sound rows only. Each row record here is 18
    // bytes (header, one run of 10): 30 bytes hold the first row whole and
    // the start of the second, with the sprite claimed 40 rows tall; a run
    // claiming 255 pixels spoils only its own row.
    const auto rowsOf = [](const TMyBitmap& b, int32_t from, int32_t to) {
        std::vector<uint32_t> out;
        for (int32_t y = from; y < to; ++y)
            for (int32_t x = 0; x < b.Width; ++x)
                out.push_back(b.GetPixel(x, y));
        return out;
    };
    auto whole = makeRaster(20, 20, 3);
    sprite.Draw(smPalette, data, *whole, 0, 0, 10, 10);
    const auto untouched = makeRaster(20, 20, 3);
    auto cutTarget = makeRaster(20, 20, 3);
    const TSpriteData cut(data.begin(), data.begin() + 30);
    sprite.Draw(smPalette, cut, *cutTarget, 0, 0, 10, 40);
    EXPECT_EQ(rowsOf(*cutTarget, 0, 1), rowsOf(*whole, 0, 1));
    EXPECT_EQ(rowsOf(*cutTarget, 1, 20), rowsOf(*untouched, 1, 20));
    auto lyingTarget = makeRaster(20, 20, 3);
    TSpriteData lying = data;
    lying[4] = 0xFF; // the first run claims 255 pixels of data
    sprite.Draw(smPalette, lying, *lyingTarget, 0, 0, 10, 10);
    EXPECT_EQ(rowsOf(*lyingTarget, 0, 1), rowsOf(*untouched, 0, 1));
    EXPECT_EQ(rowsOf(*lyingTarget, 1, 20), rowsOf(*whole, 1, 20));

    // Targets of one row, and ones that are not 32-bit, take nothing.
    auto flat = makeRaster(10, 1, 5);
    const auto flatBefore = pixelsOf(*flat);
    sprite.Draw(smPalette, data, *flat, 0, 0, 10, 10);
    EXPECT_EQ(pixelsOf(*flat), flatBefore);
    TMyBitmap bytes;
    bytes.SetPixelFormat(pf8bit);
    bytes.SetSize(10, 10);
    std::fill_n(bytes.ScanLine(0), size_t(bytes.RowLength()) * 10, uint8_t{0x5A});
    sprite.Draw(smPalette, data, bytes, 0, 0, 10, 10);
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_TRUE(
            std::all_of(bytes.ScanLine(y), bytes.ScanLine(y) + 10, [](uint8_t b) { return b == 0x5A; }))
            << "row " << y;
}

// A piece drawn in one pass per row leaves what the four steps leave one
// after another: the coverage's under pixels kept, the picture's visible
// pixels, the shading and the coverage blend.
TEST(SpriteDraw, PieceImageEqualsItsStepsOneByOne)
{
    constexpr int32_t w = 23;
    constexpr int32_t h = 17;
    constexpr int32_t targetW = 40;
    constexpr int32_t targetH = 30;
    constexpr int32_t sheetX = 5;
    constexpr int32_t sheetY = 3;
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        TRect clip;
        bool blend;
        uint8_t skipSides;
        bool shaded;
        int32_t underW;
        int32_t underH;
        size_t coverBytes; // the coverage data cut to this many bytes (0: whole)
    };
    const TRect all = Rect(0, 0, targetW, targetH);
    const std::vector<Case> cases{
        {"inside", 5, 6, all, true, 0, true, w, h, 0},
        {"left and top", -3, -4, all, true, 0b0100, true, w, h, 0},
        {"right and bottom", targetW - 9, targetH - 5, all, true, 0, true, w, h, 0},
        {"clip inside", 3, 2, Rect(7, 5, 20, 14), true, 0b1010, true, w, h, 0},
        {"clip beyond the target", 20, 15, Rect(-50, -50, 500, 500), false, 0, true, w, h, 0},
        {"no blend", 4, 4, all, false, 0b1111, true, w, h, 0},
        {"unshaded", 4, 4, all, true, 0b0011, false, w, h, 0},
        {"small under raster", 2, 3, all, true, 0, true, 15, 9, 0},
        {"under raster above the clip", 2, 3, Rect(0, 12, targetW, targetH), true, 0, true, w, 8, 0},
        {"damaged coverage", 6, 1, all, true, 0, true, w, h, 70},
        {"wholly outside", targetW + 1, 0, all, true, 0, true, w, h, 0},
    };
    const std::vector<uint8_t> shadeMap = makeMap(w, h, 21);
    const std::vector<uint8_t> coverMap = makeMap(w, h, 22);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSprite sprite = makeSprite();
        sprite.SetBlend(c.blend);
        sprite.SkipSides = c.skipSides;
        const TSpriteData shade = c.shaded ? compress(sprite, shadeMap, w, h) : TSpriteData();
        TSpriteData cover = compress(sprite, coverMap, w, h);
        if (c.coverBytes != 0)
            cover.resize(c.coverBytes);
        const auto sheet = makeRaster(w + 9, h + 6, 31);
        // Rows whose ends, or the whole of which, lie out of sight.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (x < y % 5 || x >= w - y % 3 || y == 7)
                    sheet->SetPixel(sheetX + x, sheetY + y,
                                    sheet->GetPixel(sheetX + x, sheetY + y) & 0xFFFFFFu);
        auto target = makeRaster(targetW, targetH, 32);
        auto expected = makeRaster(targetW, targetH, 32);
        auto under = makeRaster(c.underW, c.underH, 33);
        auto expectedUnder = makeRaster(c.underW, c.underH, 33);

        const TPieceImage image{sheet.get(), sheetX, sheetY, shade, cover, under.get(), {}, 0};
        ASSERT_TRUE(sprite.DrawPieceImage(*target, c.x, c.y, w, h, c.clip, image));

        const TRect d =
            IntersectRect(IntersectRect(Bounds(c.x, c.y, w, h), expected->GetClientRect()), c.clip);
        sprite.Draw(smSave, cover, *expected, c.x, c.y, w, h, &d, expectedUnder.get());
        expected->Blit(d, *sheet, OffsetRect(d, sheetX - c.x, sheetY - c.y), bmMasked);
        sprite.Draw(smShading, shade, *expected, c.x, c.y, w, h, &d);
        sprite.Draw(smCoverage, cover, *expected, c.x, c.y, w, h, &d, expectedUnder.get());
        EXPECT_EQ(pixelsOf(*target), pixelsOf(*expected));

        // The same from the piece's drawing, which keeps its rows in one block.
        TMyBitmap picture;
        picture.SetPixelFormat(pf32bit);
        picture.SetSize(w, h);
        picture.Blit(picture.GetClientRect(), *sheet, Bounds(sheetX, sheetY, w, h), bmCopy);
        const std::vector<TRowSpan> solid(size_t(h), TRowSpan{2, 9});
        const TPieceDrawing::TPointer drawing = TPieceDrawing::Make(picture, cover, shade, solid);
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->Row(h - 1).SolidRight, 9);
        auto fromDrawing = makeRaster(targetW, targetH, 32);
        ASSERT_TRUE(sprite.DrawPieceImage(*fromDrawing, c.x, c.y, c.clip, *drawing, image));
        EXPECT_EQ(pixelsOf(*fromDrawing), pixelsOf(*expected));
    }
}

// Where the steps would not all draw whole rows it draws nothing and says so.
TEST(SpriteDraw, PieceImageRefusesWhatItCannotDrawWhole)
{
    const TSprite sprite = makeSprite();
    const std::vector<uint8_t> map = makeMap(10, 10, 5);
    const TSpriteData data = compress(sprite, map, 10, 10);
    const auto sheet = makeRaster(12, 12, 1);
    auto target = makeRaster(30, 30, 2);
    const auto untouched = pixelsOf(*target);
    const TRect all = target->GetClientRect();
    // The picture reaching past the sheet.
    EXPECT_FALSE(
        sprite.DrawPieceImage(*target, 3, 3, 10, 10, all, {sheet.get(), 5, 0, data, data, nullptr, {}, 0}));
    // No sheet.
    EXPECT_FALSE(
        sprite.DrawPieceImage(*target, 3, 3, 10, 10, all, {nullptr, 0, 0, data, data, nullptr, {}, 0}));
    // Outline collection.
    TSprite collecting = makeSprite();
    std::vector<uint8_t> mask(32 * 32, 1);
    std::vector<uint8_t> outline(32 * 32, 0);
    collecting.SetOutline(true, mask, outline, 32);
    EXPECT_FALSE(collecting.DrawPieceImage(*target, 3, 3, 10, 10, all,
                                           {sheet.get(), 0, 0, data, data, nullptr, {}, 0}));
    EXPECT_EQ(pixelsOf(*target), untouched);
}

TEST(SpriteDraw, ShortGapsFilledWithNeutralShadingOrFullCoverageDrawTheSame)
{
    struct TGapCase {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint8_t> filled; // with gaps of at most 2 filled by 9
    };
    const std::vector<TGapCase> cases{
        {"gaps of one and two", {5, 0, 6, 0, 0, 7}, {5, 9, 6, 9, 9, 7}},
        {"a longer gap stays", {5, 0, 0, 0, 7, 0}, {5, 0, 0, 0, 7, 0}},
        {"row ends stay", {0, 0, 5, 0, 6, 0}, {0, 0, 5, 9, 6, 0}},
        {"no values", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const TGapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> map = c.row;
        FillShortGaps(map, int32_t(map.size()), 1, int32_t(map.size()), kKey, 9, 2);
        EXPECT_EQ(map, c.filled);
    }

    // A shading map drawn with its gaps filled by the neutral level leaves
    // every pixel as the map without them does.
    constexpr int32_t w = 29;
    constexpr int32_t h = 13;
    const std::vector<uint8_t> map = makeMap(w, h, 21);
    std::vector<uint8_t> filled = map;
    FillShortGaps(filled, w, h, w, kKey, neutralShadeLevel, 4);
    ASSERT_NE(filled, map);
    TSprite sprite = makeSprite();
    auto plain = makeRaster(w + 6, h + 4, 31);
    auto shaded = makeRaster(w + 6, h + 4, 31);
    sprite.Draw(smShading, compress(sprite, map, w, h), *plain, 3, 2, w, h);
    sprite.Draw(smShading, compress(sprite, filled, w, h), *shaded, 3, 2, w, h);
    EXPECT_EQ(pixelsOf(*shaded), pixelsOf(*plain));

    // So does a coverage map with its gaps at full coverage in the edge
    // blend, whichever sides blend.
    std::vector<uint8_t> covered = map;
    FillShortGaps(covered, w, h, w, kKey, fullCoverageLevel, 4);
    for (bool blend : {true, false}) {
        for (uint8_t skip : {uint8_t(0), uint8_t(0b0001), uint8_t(0b1111)}) {
            SCOPED_TRACE(testing::Message() << "blend " << blend << " skip " << int(skip));
            sprite.SetBlend(blend);
            sprite.SkipSides = skip;
            auto edged = makeRaster(w + 6, h + 4, 31);
            auto expected = makeRaster(w + 6, h + 4, 31);
            auto under = makeRaster(w, h, 32);
            sprite.Draw(smCoverage, compress(sprite, covered, w, h), *edged, 3, 2, w, h, nullptr,
                        under.get());
            sprite.Draw(smCoverage, compress(sprite, map, w, h), *expected, 3, 2, w, h, nullptr, under.get());
            EXPECT_EQ(pixelsOf(*edged), pixelsOf(*expected));
        }
    }
}

// A frame gives what the steps one by one give over the back buffer: the
// shadow's shading, the image's visible pixels, the outline blended with
// what lay under it; for images narrower and wider than the groups the
// processor draws together, wholly on the target and hanging over each
// edge, with each set of smoothed sides, and with the last frame's rows
// put back beside it.
TEST(DragFrame, FrameGivesThePixelsOfTheStepsOneByOne)
{
    constexpr int32_t targetW = 120;
    constexpr int32_t targetH = 50;
    struct Case {
        const char* name;
        int32_t w;
        int32_t h;
        int32_t x;
        int32_t y;
        bool blend;
        uint8_t skipSides;
        bool shadow;
        TRect putBack;
    };
    const Case cases[] = {
        {"narrow", 7, 9, 10, 5, true, 0, true, {}},
        {"one group", 16, 12, 31, 7, true, 0, true, {}},
        {"a group and a pixel", 17, 12, 30, 8, true, 0b0101, true, {}},
        {"wide", 75, 30, 21, 9, true, 0, true, {}},
        {"wide, rough edges", 75, 30, 22, 10, false, 0, true, {}},
        {"wide, two sides smoothed", 75, 30, 23, 11, true, 0b1010, true, {}},
        {"wide, no shadow", 75, 30, 24, 12, true, 0b0010, false, {}},
        {"last frame put back", 40, 20, 30, 10, true, 0, true, Rect(26, 4, 66, 24)},
        {"last frame left of it", 40, 20, 30, 10, true, 0, true, Rect(5, 15, 31, 35)},
        {"over the left", 40, 20, -9, 10, true, 0, true, {}},
        {"over the right", 40, 20, targetW - 31, 10, true, 0, true, {}},
        {"over the top and bottom", 40, 60, 50, -5, true, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSprite sprite(kKey);
        sprite.SetBlend(c.blend);
        sprite.SkipSides = c.skipSides;
        const auto image = makeImage(c.w, c.h, 41);
        const TSpriteData shadow =
            c.shadow ? compress(sprite, makeMap(c.w, c.h, 42), c.w, c.h) : TSpriteData();
        const TSpriteData outline = compress(sprite, makeMap(c.w + 2, c.h + 2, 43), c.w + 2, c.h + 2);
        TDragFrame frame;
        ASSERT_TRUE(frame.Build(*image, shadow, outline));
        ASSERT_TRUE(frame.ReadyFor(*image));

        const auto back = makeRaster(targetW, targetH, 44);
        // The target holds the last frame; the steps start from the back buffer.
        auto target = makeRaster(targetW, targetH, 45);
        auto expected = makeRaster(targetW, targetH, 45);
        const TRect r = Bounds(c.x, c.y, c.w, c.h);
        const TRect visible = IntersectRect(r, expected->GetClientRect());
        const TRect putBack = IntersectRect(c.putBack, Rect(0, visible.Top, targetW, visible.Bottom));
        expected->Blit(putBack, *back, putBack, bmCopy);
        expected->Blit(visible, *back, visible, bmCopy);
        if (c.shadow)
            sprite.Draw(smShading, shadow, *expected, c.x, c.y, c.w, c.h, &r);
        TMyBitmap under;
        under.SetPixelFormat(pf32bit);
        under.SetSize(c.w, c.h);
        sprite.Draw(smSave, outline, *expected, c.x, c.y, c.w + 2, c.h + 2, nullptr, &under);
        expected->Blit(visible, *image, OffsetRect(visible, -c.x, -c.y), bmMasked);
        sprite.Draw(smCoverage, outline, *expected, c.x, c.y, c.w + 2, c.h + 2, nullptr, &under);

        frame.Draw(*target, *back, *image, c.x, c.y, sprite, c.putBack);
        EXPECT_EQ(pixelsOf(*target), pixelsOf(*expected));
    }
}

// An image of another size or format is not drawn, and a frame that is not
// 32-bit is refused.
TEST(DragFrame, DrawsOnlyTheImageItWasBuiltFor)
{
    TSprite sprite(kKey);
    const auto image = makeImage(20, 10, 51);
    TDragFrame frame;
    ASSERT_TRUE(frame.Build(*image, {}, compress(sprite, makeMap(22, 12, 52), 22, 12)));
    const auto other = makeImage(21, 10, 51);
    EXPECT_FALSE(frame.ReadyFor(*other));
    const auto back = makeRaster(40, 30, 53);
    auto target = makeRaster(40, 30, 54);
    const std::vector<uint32_t> before = pixelsOf(*target);
    frame.Draw(*target, *back, *other, 3, 3, sprite);
    EXPECT_EQ(pixelsOf(*target), before);

    TMyBitmap grey;
    grey.SetPixelFormat(pf8bit);
    grey.SetSize(20, 10);
    EXPECT_FALSE(frame.Build(grey, {}, {}));
    EXPECT_FALSE(frame.ReadyFor(*image));
}
