#include "engine/Sprites.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Drawing coded piece maps is on the hot path of every drag frame: each
// iteration draws 1000 sprites of 60 x 60 into a 1920 x 1080 board, some of
// them clipped at the board's edges.

namespace {

constexpr int32_t kSpriteSizePixels = 60;
constexpr int32_t kBoardWidthPixels = 1920;
constexpr int32_t kBoardHeightPixels = 1080;
constexpr int32_t kSpritesPerFrame = 1000;
constexpr double kPieceRadiusPixels = 26.0;
constexpr double kBevelPixels = 4.0;

enum TMapKind { mkFilled = 0, mkOutline = 1 };

// A round piece: every inside pixel opaque (filled), or only a bevel band and
// the one-pixel edge as the shading and coverage maps are (outline).
std::vector<uint8_t> pieceMap(TMapKind kind)
{
    std::vector<uint8_t> map(size_t(kSpriteSizePixels) * kSpriteSizePixels, 0);
    const double centre = (kSpriteSizePixels - 1) / 2.0;
    for (int32_t y = 0; y < kSpriteSizePixels; ++y) {
        for (int32_t x = 0; x < kSpriteSizePixels; ++x) {
            const double depth = kPieceRadiusPixels - std::hypot(x - centre, y - centre);
            if (depth < 0)
                continue;
            const auto side = uint8_t(
                ((std::abs(x - centre) > std::abs(y - centre)) ? (x > centre ? 1 : 3) : (y > centre ? 2 : 0))
                << 6);
            uint8_t value = uint8_t(1 + (x * 7 + y * 3) % 62);
            if (kind == mkOutline) {
                if (depth >= kBevelPixels)
                    continue;
                value = depth < 1.0 ? uint8_t(side | (1 + int(depth * 14)))
                                    : uint8_t(side | (20 + int(depth * 3)));
            }
            map[size_t(y) * kSpriteSizePixels + size_t(x)] = value;
        }
    }
    return map;
}

void BM_DrawSprites(benchmark::State& state)
{
    const auto mode = int32_t(state.range(0));
    const auto kind = TMapKind(state.range(1));
    TSprite sprite(0);
    for (int i = 0; i < 256; ++i)
        sprite.Palette.palPalEntry[i] = {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), 0};
    const std::vector<uint8_t> map = pieceMap(kind);
    TSpriteData data;
    sprite.Compress(minSpriteBufferBytes, kSpriteSizePixels, kSpriteSizePixels, kSpriteSizePixels, map, data);

    TMyBitmap board;
    board.SetSize(kBoardWidthPixels, kBoardHeightPixels);
    board.Clear();
    TMyBitmap second;
    second.SetSize(kSpriteSizePixels, kSpriteSizePixels);
    second.Clear();

    // Places cover the board and hang over each of its edges.
    std::vector<TPoint> places;
    for (int32_t i = 0; i < kSpritesPerFrame; ++i)
        places.push_back({(i * 97) % (kBoardWidthPixels + kSpriteSizePixels) - kSpriteSizePixels / 2,
                          (i * 61) % (kBoardHeightPixels + kSpriteSizePixels) - kSpriteSizePixels / 2});

    for (auto _ : state) {
        for (const TPoint& p : places)
            sprite.Draw(mode, data, board, p.X, p.Y, kSpriteSizePixels, kSpriteSizePixels, nullptr, &second);
        benchmark::DoNotOptimize(board.Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpritesPerFrame);
    state.SetLabel(kind == mkFilled ? "filled" : "outline");
}

} // namespace

BENCHMARK(BM_DrawSprites)
    ->ArgNames({"mode", "map"})
    ->ArgsProduct({{smPalette, smShading, smCoverage, smAlpha, smSave}, {mkFilled, mkOutline}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
