/*
 * Exercises TMyBitmap, a pixel buffer that is 32-bit unless set otherwise, with 8-bit and 1-bit
 * row layouts, and its free row helpers. Small helpers build buffers whose pixels hold their own
 * coordinates (FF00yyxx) or a single fill and read whole rows back, so every result is compared
 * with values worked out independently, such as referenceBlend for alpha blending. The tests cover
 * geometry and storage, blit modes and clipping, the per-pixel identity map, nearest and bilinear
 * stretching, taking over storage, 1-bit masks, exchange with QImage and QPainter, and loading
 * 8-bit BMP files that must leave buffer and palette untouched when refused.
 */
#include "core/MyBitmaps.h"

#include "common/PeakMemory.h"
#include "common/RecordingMainWindow.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A 32-bit buffer whose pixel (x, y) is $FF00yyxx, so every pixel tells where it came from.
std::unique_ptr<TMyBitmap> coordinateBitmap(int32_t w, int32_t h)
{
    // x and y each fill one byte only while they stay below 256; larger coordinates would spill
    // into the next channel, so callers keep sizes small.
    auto b = std::make_unique<TMyBitmap>();
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b->SetPixel(x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
    return b;
}

std::unique_ptr<TMyBitmap> filledBitmap(int32_t w, int32_t h, uint32_t pixel)
{
    auto b = std::make_unique<TMyBitmap>();
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b->SetPixel(x, y, pixel);
    return b;
}

std::vector<uint32_t> rowOf(const TMyBitmap& b, int32_t y)
{
    std::vector<uint32_t> row;
    // Reads through GetPixel, so rows of non-32-bit buffers or of buffers without storage come
    // back as zeros, not raw bytes.
    for (int32_t x = 0; x < b.Width; ++x)
        row.push_back(b.GetPixel(x, y));
    return row;
}

uint32_t channel(uint32_t pixel, int shift)
{
    // With the AARRGGBB layout used throughout, shift 0 is blue, 8 green, 16 red and 24 alpha.
    return (pixel >> shift) & 0xFF;
}

} // namespace

// ---- Geometry and storage ----

TEST(MyBitmapGeometry, NewBufferIsEmpty32Bit)
{
    // A fresh buffer has no storage and no identity map until SetSize and AllocIDMap are called.
    TMyBitmap b;
    EXPECT_EQ(b.PixelFormat, pf32bit);
    EXPECT_EQ(b.Width, 0);
    EXPECT_EQ(b.Height, 0);
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.IDMap(), nullptr);
    EXPECT_EQ(b.IDMapState, 0);
}

TEST(MyBitmapGeometry, RowLengthPerFormat)
{
    struct Case {
        TPixelFormat format;
        int32_t width;
        int32_t rowLength;
    };
    // 8-bit rows round up to 4 bytes (5 -> 8, 4 -> 4), 1-bit rows round up to whole bytes (9 bits
    // -> 2, 8 -> 1), 32-bit rows take 4 bytes a pixel (5 -> 20); pf24bit and pfCustom get row
    // length 0, so no storage and no scan lines.
    const Case cases[] = {{pf8bit, 5, 8}, {pf1bit, 9, 2},  {pf32bit, 5, 20}, {pf1bit, 8, 1},
                          {pf8bit, 4, 4}, {pf24bit, 5, 0}, {pfCustom, 5, 0}};
    for (const Case& c : cases) {
        TMyBitmap b;
        b.SetPixelFormat(c.format);
        b.SetSize(c.width, 3);
        EXPECT_EQ(b.RowLength(), c.rowLength) << "format " << c.format << " width " << c.width;
        EXPECT_EQ(b.DataSize(), size_t(c.rowLength) * 3);
        if (c.rowLength == 0) {
            EXPECT_EQ(b.ScanLine(0), nullptr);
        } else {
            EXPECT_EQ(b.ScanLine(2), b.Data() + 2 * c.rowLength);
            // ScanLine gives nullptr for row 3 of a 3-row buffer rather than an address past the
            // storage.
            EXPECT_EQ(b.ScanLine(3), nullptr);
        }
    }
}

TEST(MyBitmapGeometry, SetSizeKeepsPixelsOnlyWhenUnchanged)
{
    auto b = coordinateBitmap(4, 3);
    const uint8_t* before = b->Data();
    // Setting the size it already has keeps both the storage address and its pixels.
    b->SetSize(4, 3);
    EXPECT_EQ(b->Data(), before);
    EXPECT_EQ(b->GetPixel(3, 2), 0xFF000203u);
    // Changing the width resizes ClientRect and storage to 6 x 3 x 4 = 72 bytes; the test makes no
    // claim about the old pixels.
    b->SetWidth(6);
    EXPECT_EQ(b->ClientRect, Rect(0, 0, 6, 3));
    EXPECT_EQ(b->DataSize(), size_t(6 * 3 * 4));
    // A zero height frees the storage.
    b->SetHeight(0);
    EXPECT_EQ(b->Data(), nullptr);
}

TEST(MyBitmapGeometry, NegativeSizeGivesNoStorage)
{
    TMyBitmap b;
    // A negative width gives no storage; Clear then does nothing and reads give 0.
    b.SetSize(-5, 10);
    EXPECT_EQ(b.Data(), nullptr);
    b.Clear();
    EXPECT_EQ(b.GetPixel(0, 0), 0u);
}

TEST(MyBitmapGeometry, PixelAccessOnlyInside32BitBuffers)
{
    auto b = filledBitmap(2, 2, 0x11223344);
    // Reads outside the buffer give 0 and writes outside it are dropped.
    EXPECT_EQ(b->GetPixel(-1, 0), 0u);
    EXPECT_EQ(b->GetPixel(2, 0), 0u);
    b->SetPixel(0, 2, 0xDEADBEEF); // outside: ignored
    EXPECT_EQ(b->GetPixel(1, 1), 0x11223344u);

    TMyBitmap grey;
    // An 8-bit buffer ignores SetPixel and reads 0 from GetPixel, so its first byte keeps the 0
    // from Clear.
    grey.SetPixelFormat(pf8bit);
    grey.SetSize(4, 1);
    grey.Clear();
    grey.SetPixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(grey.GetPixel(0, 0), 0u);
    EXPECT_EQ(grey.ScanLine(0)[0], 0);
}

TEST(MyBitmapGeometry, ClearMakesTransparentBlack)
{
    auto b = filledBitmap(3, 2, 0xFFFFFFFF);
    b->Clear();
    EXPECT_EQ(rowOf(*b, 1), std::vector<uint32_t>(3, 0u));
}

TEST(MyBitmapGeometry, SwapPaletteRBSetsCountAndSwaps)
{
    TLogPalette pal;
    pal.palPalEntry[0] = {1, 2, 3, 4};
    pal.palPalEntry[1] = {5, 6, 7, 8};
    // The count is stored in palNumEntries and only that many entries swap red and blue; a count
    // of 1000 is cut to the record's 256 entries.
    SwapPaletteRB(pal, 1);
    EXPECT_EQ(pal.palNumEntries, 1);
    EXPECT_EQ(pal.palPalEntry[0].peRed, 3);
    EXPECT_EQ(pal.palPalEntry[0].peBlue, 1);
    EXPECT_EQ(pal.palPalEntry[1].peRed, 5); // beyond the count: untouched
    SwapPaletteRB(pal, 1000);               // clamped to the record
    EXPECT_EQ(pal.palNumEntries, 256);
}

// ---- Blit modes ----

TEST(MyBitmapBlit, ModesPerPixel)
{
    struct Case {
        uint8_t mode;
        uint32_t source;
        uint32_t dest;
        uint32_t expected;
    };
    // bmCopy copies alpha too; bmMasked replaces where source alpha is non-zero, so alpha 1 is
    // enough; bmMaskedHalfAlpha writes visible pixels with alpha 7F; bmAlphaBlend blends the
    // colours by source alpha and keeps the destination alpha, except that alpha FF replaces the
    // whole pixel and alpha 0 changes nothing; bmAlphaOnly takes only a non-zero source alpha; the
    // unknown mode 5 leaves the destination as it was.
    const Case cases[] = {
        {bmCopy, 0x00112233, 0xFFFFFFFF, 0x00112233},
        {bmMasked, 0x01112233, 0xFF445566, 0x01112233},
        {bmMasked, 0x00112233, 0xFF445566, 0xFF445566},
        {bmMaskedHalfAlpha, 0xFF112233, 0x00000000, 0x7F112233},
        {bmMaskedHalfAlpha, 0x00112233, 0x80445566, 0x80445566},
        // 200 + floor(128 x (100 - 200) / 256) = 150 in every channel; alpha of d kept.
        {bmAlphaBlend, 0x80646464, 0x40C8C8C8, 0x40969696},
        // 1 + floor(1 x (0 - 1) / 256) = 0.
        {bmAlphaBlend, 0x01000000, 0xFF010101, 0xFF000000},
        {bmAlphaBlend, 0xFF102030, 0x00FFFFFF, 0xFF102030},
        {bmAlphaBlend, 0x00102030, 0x20FFFFFF, 0x20FFFFFF},
        {bmAlphaOnly, 0x80112233, 0xFF445566, 0x80445566},
        {bmAlphaOnly, 0x00112233, 0xFF445566, 0xFF445566},
        {5, 0xFF112233, 0xFF445566, 0xFF445566},
    };
    for (const Case& c : cases) {
        auto src = filledBitmap(1, 1, c.source);
        auto dst = filledBitmap(1, 1, c.dest);
        // One-pixel buffers keep every case free of clipping and row effects.
        dst->Blit(Rect(0, 0, 1, 1), *src, Rect(0, 0, 1, 1), c.mode);
        EXPECT_EQ(dst->GetPixel(0, 0), c.expected)
            << "mode " << int(c.mode) << " source " << std::hex << c.source << " dest " << c.dest;
    }
}

namespace {

// d + floor(a (s - d) / 256) per colour channel, alpha of d kept; an opaque source replaces d.
uint32_t referenceBlend(uint32_t d, uint32_t s)
{
    const int a = int(s >> 24);
    // The opaque case cannot come from the formula: with s = 255 and d = 0 it gives 0 + floor(255
    // x 255 / 256) = 254, not 255, and it would also keep d's alpha.
    if (a == 255)
        return s;
    uint32_t result = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int sv = int(channel(s, shift)), dv = int(channel(d, shift));
        // The quotient is a double so std::floor rounds negative differences down: a = 1, s = 0, d
        // = 1 gives 1 + floor(-1 / 256) = 0, where integer division toward zero would leave 1.
        result |= uint32_t(dv + int(std::floor(a * (sv - dv) / 256.0))) << shift;
    }
    return result;
}

} // namespace

TEST(MyBitmapBlit, AlphaBlendFloorsTowardMinusInfinityForAllAlphas)
{
    // Every alpha against a spread of channel values, in one long row so the
    // wide path and the remainder both run; the destination starts one pixel in.
    const uint32_t values[] = {0, 1, 2, 100, 127, 128, 200, 254, 255};
    std::vector<uint32_t> sources, dests;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s : values)
            for (uint32_t d : values) {
                // Different values per channel so a carry between channels shows.
                sources.push_back(a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0x55));
                // A fixed destination alpha of 5A shows whether the blend keeps it.
                dests.push_back(0x5A000000u | d << 16 | (255 - d) << 8 | (d ^ 0xAA));
            }
    // 256 x 9 x 9 = 20736 pixels split evenly into groups of 16, so three more pixels leave a
    // remainder of 3.
    sources.resize(sources.size() + 3, 0x80FFFFFF);
    dests.resize(dests.size() + 3, 0x00000000);
    const auto n = int32_t(sources.size());
    TMyBitmap src, dst;
    src.SetSize(n, 1);
    // One pixel wider so that the destination row, shifted by one, still holds all n pixels.
    dst.SetSize(n + 1, 1);
    for (int32_t i = 0; i < n; ++i) {
        src.SetPixel(i, 0, sources[size_t(i)]);
        dst.SetPixel(i + 1, 0, dests[size_t(i)]);
    }
    // Both rectangles are n wide, so nothing is clipped and only the offset differs.
    dst.Blit(Rect(1, 0, n + 1, 1), src, Rect(0, 0, n, 1), bmAlphaBlend);
    // ASSERT stops at the first mismatch instead of reporting thousands of them.
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(dst.GetPixel(i + 1, 0), referenceBlend(dests[size_t(i)], sources[size_t(i)]))
            << std::hex << "source " << sources[size_t(i)] << " dest " << dests[size_t(i)];
}

// Pieces are runs of fully transparent and fully opaque pixels with partial
// alphas along their edges: the shortcuts for whole transparent or opaque
// groups of pixels, the groups mixing them and every partial alpha must all
// give the plain formula's result, whatever run lengths and offsets put them
// at the start, the middle or the end of a group, and whichever width of
// group the processor offers.
TEST(MyBitmapBlit, AlphaBlendRunsOfEveryKindMatchThePlainFormula)
{
    // Lengths just below, at and just above 4, 8 and 16 make runs start and end at different
    // places within groups.
    const int32_t runLengths[] = {1, 3, 4, 5, 7, 8, 9, 16, 17};
    for (const int32_t length : runLengths) {
        std::vector<uint32_t> sources, dests;
        // A fixed-seed linear congruential generator gives the same colours on every run; the top
        // 24 of its 32 bits make a pixel's colour.
        uint32_t grain = 12345;
        const auto next = [&grain] {
            grain = grain * 1103515245u + 12345u;
            return grain >> 8 & 0xFFFFFFu;
        };
        for (uint32_t a = 0; a < 256; ++a) {
            // For each a there are four runs: wholly transparent, wholly opaque, all alpha a, and
            // opaque or transparent by the parity of a.
            const uint32_t alphas[] = {0, 255, a, (a & 1) ? 255u : 0u};
            for (const uint32_t runAlpha : alphas)
                for (int32_t k = 0; k < length; ++k) {
                    // In opaque runs, when a is a multiple of 5 every third pixel (k % 3 == 1)
                    // becomes transparent, so an opaque group can have holes.
                    const uint32_t alpha = runAlpha == 255 && (a % 5 == 0) && k % 3 == 1 ? 0 : runAlpha;
                    sources.push_back(alpha << 24 | next());
                    // The destination alpha steps by 37 along each run, so a blend that lost or
                    // changed it would show.
                    dests.push_back(uint32_t(k * 37 & 0xFF) << 24 | next());
                }
        }
        const auto n = int32_t(sources.size());
        TMyBitmap src, dst;
        src.SetSize(n, 1);
        dst.SetSize(n, 1);
        for (int32_t i = 0; i < n; ++i) {
            src.SetPixel(i, 0, sources[size_t(i)]);
            dst.SetPixel(i, 0, dests[size_t(i)]);
        }
        // Transfers of every width from 1 to 31 pixels, so that groups of
        // sixteen, eight and four pixels and single pixels all take turns.
        for (int32_t x = 0, width = 1; x < n; x += width, width = width % 31 + 1) {
            // The last transfer stops at n; width % 31 + 1 takes 31 back to 1, so the widths cycle
            // 1 to 31 over the whole row.
            const int32_t right = std::min(x + width, n);
            dst.Blit(Rect(x, 0, right, 1), src, Rect(x, 0, right, 1), bmAlphaBlend);
        }
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(dst.GetPixel(i, 0), referenceBlend(dests[size_t(i)], sources[size_t(i)]))
                << std::hex << "run length " << length << " source " << sources[size_t(i)] << " dest "
                << dests[size_t(i)];
    }
}

// The masked transfer, the row copy given out for pieces and the row select
// of drag frames, over rows of every width from 1 to 40 whose groups of
// pixels are wholly visible, wholly hidden or mixed: a pixel with any alpha
// replaces the receiver's (the select's third row), and the select writes
// nothing past its row.
TEST(MyBitmapBlit, MaskedRowsOfEveryWidthTakeEachVisiblePixel)
{
    // Another fixed-seed generator; here all 24 returned bits are used, as a whole destination
    // pixel or through masks.
    uint32_t grain = 777;
    const auto next = [&grain] {
        grain = grain * 1103515245u + 12345u;
        return grain >> 8;
    };
    // Both helpers are fetched once and then called directly on raw rows of 32-bit pixels.
    const TMaskedRowCopy rowCopy = MaskedRowCopy();
    const TRowSelect select = RowSelect();
    // A marker value written just past the row, to see whether the select writes beyond width
    // pixels.
    constexpr uint32_t past = 0xDEADBEEFu;
    for (int32_t width = 1; width <= 40; ++width) {
        for (int32_t pattern = 0; pattern < 4; ++pattern) {
            TMyBitmap src, dst, byRow;
            src.SetSize(width, 1);
            dst.SetSize(width, 1);
            byRow.SetSize(width, 1);
            std::vector<uint32_t> expected;
            std::vector<uint32_t> under;
            for (int32_t i = 0; i < width; ++i) {
                // The four patterns: all hidden, all visible, random alphas of which about half
                // are 0, and blocks of eight hidden then eight visible with alpha 1 to 128; every
                // pattern calls next() in the same order, so the colours do not depend on the
                // pattern.
                const uint32_t alphas[] = {0u, 0xFFu, (next() & 1) ? next() & 0xFFu : 0u,
                                           i % 16 < 8 ? 0u : 1u + (next() & 0x7Fu)};
                const uint32_t s = alphas[pattern] << 24 | (next() & 0xFFFFFFu);
                const uint32_t d = next();
                src.SetPixel(i, 0, s);
                dst.SetPixel(i, 0, d);
                byRow.SetPixel(i, 0, d);
                under.push_back(d);
                // Any non-zero alpha takes the source pixel whole, alpha included; alpha 0 keeps
                // the receiver's pixel.
                expected.push_back((s >> 24) != 0 ? s : d);
            }
            // width + 1 slots, the last one holding the marker.
            std::vector<uint32_t> selected(size_t(width) + 1, past);
            // The select writes into a third row built from the source row and under, and leaves
            // both untouched.
            select(selected.data(), reinterpret_cast<const uint32_t*>(src.Data()), under.data(), width);
            EXPECT_EQ(selected.back(), past) << "width " << width;
            selected.pop_back();
            EXPECT_EQ(selected, expected) << "width " << width << " pattern " << pattern;
            dst.Blit(Rect(0, 0, width, 1), src, Rect(0, 0, width, 1), bmMasked);
            // The row copy works in place over byRow, which starts as a copy of dst.
            rowCopy(reinterpret_cast<uint32_t*>(byRow.Data()), reinterpret_cast<const uint32_t*>(src.Data()),
                    width);
            EXPECT_EQ(rowOf(dst, 0), expected) << "width " << width << " pattern " << pattern;
            EXPECT_EQ(rowOf(byRow, 0), expected) << "width " << width << " pattern " << pattern;
        }
    }
}

// The row of a drag frame, under with a picture put over a part of it: for
// every row width up to 40 and every part, each pixel is the picture's where
// it shows, else what lies under, and nothing is written outside the row.
TEST(MyBitmapBlit, RowSelectWithinEveryPartOfEveryWidth)
{
    // RowSelectWithin takes the output row, the under row and its width, a picture pointer and the
    // part [from, to) of the row that the picture covers.
    const TRowSelectWithin selectWithin = RowSelectWithin();
    constexpr uint32_t past = 0xDEADBEEFu;
    constexpr int32_t maxWidth = 40;
    std::vector<uint32_t> under(maxWidth);
    std::vector<uint32_t> picture(maxWidth);
    for (int32_t i = 0; i < maxWidth; ++i) {
        // Every under pixel is different, alpha included, so a pixel taken from the wrong place
        // would show.
        under[size_t(i)] = 0x01000000u * uint32_t(i) + 0x10203u * uint32_t(i + 1);
        // Groups of visible, hidden and mixed pixels.
        const uint32_t alpha = i < 20 ? 0xFFu : (i < 24 ? 0u : uint32_t(i % 3 == 0 ? 0 : i));
        picture[size_t(i)] = alpha << 24 | 0x00ABCDu * uint32_t(i + 3);
    }
    // Every width from 0 to 40 and every part with from <= to <= n, empty ones included.
    for (int32_t n = 0; n <= maxWidth; ++n)
        for (int32_t from = 0; from <= n; ++from)
            for (int32_t to = from; to <= n; ++to) {
                // One guard pixel on each side of the row.
                std::vector<uint32_t> row(size_t(n) + 2, past);
                // The picture pointer is set so that picture index maxWidth - (to - from) lands on
                // row index from, which puts the last pixels of the picture, where hidden and
                // mixed alphas are, under the part.
                selectWithin(row.data() + 1, under.data(), n, picture.data() + (maxWidth - (to - from)), from,
                             to);
                std::vector<uint32_t> expected(size_t(n) + 2, past);
                for (int32_t i = 0; i < n; ++i) {
                    // Outside the part there is no picture pixel, so own is 0 and under shows.
                    const uint32_t own =
                        i >= from && i < to ? picture[size_t(maxWidth - (to - from) + i - from)] : 0;
                    expected[size_t(i) + 1] = (own >> 24) != 0 ? own : under[size_t(i)];
                }
                ASSERT_EQ(row, expected) << "width " << n << " part " << from << ".." << to;
            }
}

TEST(MyBitmapBlit, MaskedOntoItselfGoesPixelByPixel)
{
    // Destination one pixel ahead of the source in the same row: a visible
    // pixel carries on along the row as far as the visible pixels go.
    auto b = std::make_unique<TMyBitmap>();
    constexpr int32_t w = 24;
    b->SetSize(w, 1);
    for (int32_t x = 0; x < w; ++x)
        b->SetPixel(x, 0, (x == 0 || x == 12) ? 0xFF000000u | uint32_t(x + 1) : 0x01000000u | uint32_t(x));
    std::vector<uint32_t> expected{b->GetPixel(0, 0)};
    for (int32_t x = 1; x < w; ++x)
        expected.push_back(expected.back());
    // With the left-to-right reading the test expects, pixel 0 is copied to x = 1, which is then
    // read and copied to x = 2, and so on, so the whole row ends up as pixel 0.
    b->Blit(Rect(1, 0, w, 1), *b, Rect(0, 0, w - 1, 1), bmMasked);
    EXPECT_EQ(rowOf(*b, 0), expected);
}

TEST(MyBitmapBlit, AlphaBlendOntoItselfGoesPixelByPixel)
{
    // Destination one pixel ahead of the source in the same row: each pixel
    // blends with its left neighbour as already blended.
    auto b = std::make_unique<TMyBitmap>();
    b->SetSize(9, 1);
    std::vector<uint32_t> expected;
    for (int32_t x = 0; x < 9; ++x) {
        // Alphas from 40 to 200 in steps of 20, green x x 30 and blue 80, so neighbours differ and
        // no alpha is 0 or FF.
        b->SetPixel(x, 0, uint32_t(40 + 20 * x) << 24 | uint32_t(x * 30) << 8 | 0x80);
        expected.push_back(b->GetPixel(x, 0));
    }
    for (size_t x = 1; x < 9; ++x)
        expected[x] = referenceBlend(expected[x], expected[x - 1]);
    b->Blit(Rect(1, 0, 9, 1), *b, Rect(0, 0, 8, 1), bmAlphaBlend);
    EXPECT_EQ(rowOf(*b, 0), expected);
}

TEST(MyBitmapBlit, ClipsToBothBuffers)
{
    struct Case {
        const char* what;
        TRect dest;
        TRect source;
    };
    // Each case is clipped to the destination rectangle, to the source rectangle moved by the same
    // offset, and to both 6 x 5 buffers; the INT_MIN and INT_MAX cases check that working out
    // those limits does not overflow.
    const Case cases[] = {
        {"inside", Rect(1, 1, 4, 3), Rect(0, 0, 3, 2)},
        {"dest partly left and above", Rect(-2, -1, 3, 3), Rect(1, 1, 6, 5)},
        {"dest partly right and below", Rect(4, 3, 9, 8), Rect(0, 0, 5, 5)},
        {"source partly left and above", Rect(1, 1, 5, 4), Rect(-2, -1, 2, 2)},
        {"source partly right and below", Rect(0, 0, 5, 4), Rect(4, 3, 9, 7)},
        {"sizes differ: overlap only", Rect(0, 0, 2, 2), Rect(1, 1, 6, 6)},
        {"far outside", Rect(INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 3), Rect(0, 0, 3, 3)},
        {"huge rectangles", Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
         Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX)},
        {"empty source", Rect(0, 0, 3, 3), Rect(2, 2, 2, 5)},
    };
    auto src = coordinateBitmap(6, 5);
    for (const Case& c : cases) {
        auto dst = filledBitmap(6, 5, 0);
        dst->Blit(c.dest, *src, c.source, bmCopy);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                // 64-bit arithmetic, so x - dest.Left cannot overflow when dest.Left is INT_MIN.
                const int64_t sx = int64_t(x) - c.dest.Left + c.source.Left;
                const int64_t sy = int64_t(y) - c.dest.Top + c.source.Top;
                // A destination pixel is written only when it lies in the destination rectangle
                // and its source point lies in both the source rectangle and the source buffer.
                const bool inside = c.dest.contains(x, y) && sx >= c.source.Left && sx < c.source.Right &&
                                    sy >= c.source.Top && sy < c.source.Bottom && sx >= 0 && sx < 6 &&
                                    sy >= 0 && sy < 5;
                // Every other pixel keeps the 0 it was filled with.
                const uint32_t expected = inside ? src->GetPixel(int32_t(sx), int32_t(sy)) : 0u;
                ASSERT_EQ(dst->GetPixel(x, y), expected) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(MyBitmapBlit, OverlappingCopyWithinOneRow)
{
    auto b = coordinateBitmap(6, 1);
    // The row moves right by one with each pixel read before it is overwritten, so only pixel 0
    // appears twice, unlike the masked and blended copies onto themselves.
    b->Blit(Rect(1, 0, 6, 1), *b, Rect(0, 0, 5, 1), bmCopy);
    EXPECT_EQ(rowOf(*b, 0), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003,
                                                   0xFF000004}));
}

// A blit does nothing when either buffer is not 32-bit or the source has no storage.
TEST(MyBitmapBlit, NeedsThirtyTwoBitBuffersWithStorage)
{
    auto src = filledBitmap(4, 1, 0xFFFFFFFF);
    TMyBitmap narrow;
    narrow.SetPixelFormat(pf8bit);
    narrow.SetSize(4, 1);
    narrow.Clear();
    // 8-bit destination: its first byte stays at the 0 from Clear.
    narrow.Blit(Rect(0, 0, 4, 1), *src, Rect(0, 0, 4, 1), bmCopy);
    EXPECT_EQ(narrow.ScanLine(0)[0], 0);

    // An 8-bit source is not read as 32-bit pixels.
    auto dst = filledBitmap(4, 1, 0x12345678);
    dst->Blit(Rect(0, 0, 4, 1), narrow, Rect(0, 0, 4, 1), bmCopy);
    EXPECT_EQ(dst->GetPixel(3, 0), 0x12345678u);

    // A source whose storage was taken over keeps its size but has nothing to give.
    TMyBitmap taker;
    // AssignFrom with false takes src's storage, leaving src with its size but no pixels, so the
    // blit after it has nothing to read.
    taker.AssignFrom(*src, false);
    dst->Blit(Rect(0, 0, 4, 1), *src, Rect(0, 0, 4, 1), bmCopy);
    EXPECT_EQ(dst->GetPixel(0, 0), 0x12345678u);
}

// ---- Identity map ----

TEST(MyBitmapIDMap, StampIDMarksOpaqueSourcePixels)
{
    TMyBitmap board;
    board.SetSize(4, 3);
    board.AllocIDMap();
    auto piece = filledBitmap(2, 2, 0xFF000000);
    piece->SetPixel(1, 1, 0x00FFFFFF);
    // The destination rectangle starts at x = -1, so only board column 0 (rows 1 and 2) is
    // stamped, from source column 1; source (1, 0) is opaque and gets id 7 at row-major index 1 x
    // 4 + 0, source (1, 1) is transparent and gets no id.
    board.StampID(Rect(-1, 1, 1, 3), *piece, Rect(0, 0, 2, 2), 7);
    const uint32_t* ids = board.IDMap();
    EXPECT_EQ(ids[1 * 4 + 0], 7u); // source (1, 0)
    EXPECT_EQ(ids[2 * 4 + 0], 0u); // source (1, 1) is transparent
    EXPECT_EQ(ids[1 * 4 + 1], 0u);
    board.FreeIDMap();
    EXPECT_EQ(board.IDMap(), nullptr);
    // Without a map, stamping makes none.
    board.StampID(Rect(0, 0, 2, 2), *piece, Rect(0, 0, 2, 2), 7);
    EXPECT_EQ(board.IDMap(), nullptr);
}

TEST(MyBitmapIDMap, SizeChangeResizesTheMap)
{
    TMyBitmap board;
    board.SetSize(2, 2);
    board.AllocIDMap();
    // IDMapState is a plain field that resizing keeps.
    board.IDMapState = 1;
    // Resizing to 50 x 40 also resizes the map, so the last cell, 39 x 50 + 49, can be stamped.
    board.SetSize(50, 40);
    auto piece = filledBitmap(1, 1, 0xFF000000);
    board.StampID(Rect(49, 39, 50, 40), *piece, Rect(0, 0, 1, 1), 9);
    ASSERT_NE(board.IDMap(), nullptr);
    EXPECT_EQ(board.IDMap()[39 * 50 + 49], 9u);
    EXPECT_EQ(board.IDMapState, 1);

    // Taking over a bigger buffer's storage also fits the map to the new size.
    auto bigger = coordinateBitmap(60, 45);
    // Taking over the 60 x 45 storage makes the map 60 x 45 as well, so its last cell is 44 x 60 +
    // 59.
    board.AssignFrom(*bigger, false);
    board.StampID(Rect(59, 44, 60, 45), *piece, Rect(0, 0, 1, 1), 3);
    EXPECT_EQ(board.IDMap()[44 * 60 + 59], 3u);
    EXPECT_EQ(board.IDMap()[0], 0u);
}

TEST(MyBitmapIDMap, CopyWhereIDCopiesAndHighlights)
{
    auto board = filledBitmap(3, 2, 0xFF000000);
    board->AllocIDMap();
    // Indices 0 and 1 are pixels (0, 0) and (1, 0) of the 3-wide board; index 4 is (1, 1).
    board->IDMap()[0] = 5;
    board->IDMap()[1] = 5;
    board->IDMap()[4] = 6;
    auto back = filledBitmap(3, 2, 0x80FFFFFF);
    back->SetPixel(1, 0, 0x40000000);

    // Only pixels whose id is 5 take back's pixel, here mixed with highlighting; back's alpha is
    // used as it stands.
    board->CopyWhereID(Rect(0, 0, 3, 2), *back, 5, true);
    // White mixed half-way with (192, 220, 192): red 223, green 237, blue 223; alpha the source's.
    EXPECT_EQ(board->GetPixel(0, 0), 0x80DFEDDFu);
    // Black: 0 + floor(192 / 2) = 96, 0 + floor(220 / 2) = 110.
    EXPECT_EQ(board->GetPixel(1, 0), 0x40606E60u);
    // Id 6 is not selected, so (1, 1) keeps the board's opaque black.
    EXPECT_EQ(board->GetPixel(1, 1), 0xFF000000u);

    // The rectangle reaches well past the board and is clipped to it; without highlighting back's
    // pixel is copied as it is.
    board->CopyWhereID(Rect(-5, -5, 10, 10), *back, 6, false);
    EXPECT_EQ(board->GetPixel(1, 1), 0x80FFFFFFu);
}

TEST(MyBitmapIDMap, CopyWhereIDStaysInsideASmallerSource)
{
    auto board = filledBitmap(4, 4, 0);
    board->AllocIDMap();
    std::fill_n(board->IDMap(), 16, 1u);
    auto back = filledBitmap(2, 2, 0xFFABCDEF);
    // back is only 2 x 2, so matching cells outside it stay 0 instead of being read from past the
    // source.
    board->CopyWhereID(Rect(0, 0, 4, 4), *back, 1, false);
    EXPECT_EQ(board->GetPixel(1, 1), 0xFFABCDEFu);
    EXPECT_EQ(board->GetPixel(2, 1), 0u);
    EXPECT_EQ(board->GetPixel(1, 3), 0u);
}

// ---- Stretching ----

TEST(MyBitmapStretch, NearestMapsEndPointsAndRoundsTiesToEven)
{
    struct Case {
        int32_t sourceWidth;
        int32_t destWidth;
        std::vector<uint32_t> columns;
    };
    // The expected columns fit dest x reading source column x x (sw - 1) / (dw - 1), rounded half
    // to even: 5 -> 3 steps by 2 (0, 2, 4), 4 -> 4 by 1, and a one-pixel destination has nothing
    // to divide by and takes column 0.
    const Case cases[] = {
        {3, 5, {0, 0, 1, 2, 2}}, // factor 0.5: 0.5 -> 0, 1.5 -> 2
        {5, 3, {0, 2, 4}},
        {4, 4, {0, 1, 2, 3}},
        {4, 1, {0}}, // one pixel wide: the first column
    };
    for (const Case& c : cases) {
        auto src = coordinateBitmap(c.sourceWidth, 1);
        auto dst = filledBitmap(c.destWidth, 1, 0);
        // Source and destination are one row each, so only the column mapping is tested.
        dst->StretchNearest(Rect(0, 0, c.destWidth, 1), *src, Rect(0, 0, c.sourceWidth, 1));
        std::vector<uint32_t> expected;
        for (uint32_t x : c.columns)
            expected.push_back(0xFF000000u | x);
        EXPECT_EQ(rowOf(*dst, 0), expected) << c.sourceWidth << " -> " << c.destWidth;
    }
}

TEST(MyBitmapStretch, OnePixelHighDestinationTakesFirstRow)
{
    auto src = coordinateBitmap(2, 6);
    auto dst = filledBitmap(2, 1, 0);
    // A one-row destination over source rows 2 to 5 takes row 2; column 1 of row 2 is FF000201.
    dst->StretchNearest(Rect(0, 0, 2, 1), *src, Rect(0, 2, 2, 6));
    EXPECT_EQ(dst->GetPixel(1, 0), 0xFF000201u);
}

TEST(MyBitmapStretch, ClipsDestinationAndNeverReadsOutsideSource)
{
    auto src = coordinateBitmap(4, 4);
    auto dst = filledBitmap(4, 4, 0);
    // Mapping follows the whole destination rectangle even where it is clipped.
    dst->StretchNearest(Rect(-4, 0, 4, 1), *src, Rect(0, 0, 4, 1));
    EXPECT_EQ(rowOf(*dst, 0), (std::vector<uint32_t>{0xFF000002, 0xFF000002, 0xFF000003, 0xFF000003}));

    // A source rectangle reaching past the source: the pixels it would read there stay.
    dst->Clear();
    // Same width, so factor 1: dest 0 and 1 read source columns 2 and 3 of row 3, while dest 2 and
    // 3 would read columns 4 and 5 past the 4-wide source and keep the 0 from Clear.
    dst->StretchNearest(Rect(0, 1, 4, 2), *src, Rect(2, 3, 6, 4));
    EXPECT_EQ(rowOf(*dst, 1), (std::vector<uint32_t>{0xFF000302, 0xFF000303, 0, 0}));
    // An empty source rectangle gives nothing to stretch.
    const auto rows = [&] {
        return std::vector{rowOf(*dst, 0), rowOf(*dst, 1), rowOf(*dst, 2), rowOf(*dst, 3)};
    };
    const auto before = rows();
    // A source rectangle of width 0, then one of height 0: neither changes any pixel.
    dst->StretchNearest(Rect(0, 0, 4, 4), *src, Rect(0, 0, 0, 4));
    dst->StretchNearest(Rect(0, 0, 4, 4), *src, Rect(1, 2, 3, 2));
    EXPECT_EQ(rows(), before);
}

TEST(MyBitmapResample, SameSizeKeepsPixels)
{
    auto b = coordinateBitmap(7, 5);
    b->SetPixel(3, 2, 0x7F80FF01);
    auto original = coordinateBitmap(7, 5);
    original->SetPixel(3, 2, 0x7F80FF01);
    // Resampling to the same size changes no pixel, including a half-transparent one.
    b->ResampleBilinear(7, 5);
    for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(rowOf(*b, y), rowOf(*original, y));
}

TEST(MyBitmapResample, LastColumnLosesItsMissingNeighbour)
{
    TMyBitmap b;
    b.SetSize(2, 1);
    b.SetPixel(0, 0, 0xFF000000);
    b.SetPixel(1, 0, 0xFFFFFFFF);
    // Dest x reads source x x 2 / 4: dest 1 lies half-way between black and white, 80 in each
    // colour with alpha FF; dest 3 lies half-way between white and a neighbour past the edge
    // counted as 0, so alpha halves to 80 as well.
    b.ResampleBilinear(4, 1);
    EXPECT_EQ(b.Width, 4);
    EXPECT_EQ(b.ClientRect, Rect(0, 0, 4, 1));
    EXPECT_EQ(rowOf(b, 0), (std::vector<uint32_t>{0xFF000000, 0xFF808080, 0xFFFFFFFF, 0x80808080}));
}

TEST(MyBitmapResample, HalvingPicksEveryOtherPixel)
{
    auto b = coordinateBitmap(4, 4);
    // Halving reads source (2x, 2y) with no mixing: dest row 1 is source row 2, columns 0 and 2.
    b->ResampleBilinear(2, 2);
    EXPECT_EQ(rowOf(*b, 1), (std::vector<uint32_t>{0xFF000200, 0xFF000202}));
}

TEST(MyBitmapResample, EmptyBufferGivesTransparentBlack)
{
    TMyBitmap b;
    // With no pixels to read, the new 3 x 2 buffer comes out as transparent black; resampling to 0
    // x 0 frees the storage.
    b.ResampleBilinear(3, 2);
    EXPECT_EQ(b.Width, 3);
    EXPECT_EQ(b.Height, 2);
    EXPECT_EQ(rowOf(b, 1), std::vector<uint32_t>(3, 0u));
    b.ResampleBilinear(0, 0);
    EXPECT_EQ(b.Data(), nullptr);
}

// ---- Taking over and masks ----

TEST(MyBitmapAssign, CopyOrTakeOverStorage)
{
    auto src = coordinateBitmap(3, 2);
    TMyBitmap copy;
    // With true the pixels are copied and the source keeps its storage.
    copy.AssignFrom(*src, true);
    EXPECT_EQ(rowOf(copy, 1), rowOf(*src, 1));
    EXPECT_NE(src->Data(), nullptr);

    const uint8_t* storage = src->Data();
    TMyBitmap taker;
    taker.AllocIDMap();
    // With false the taker gets the very same storage and size, even though it had an identity map
    // of its own; the source keeps Width but has no storage, so it reads 0.
    taker.AssignFrom(*src, false);
    EXPECT_EQ(taker.Data(), storage);
    EXPECT_EQ(taker.Width, 3);
    EXPECT_EQ(taker.ClientRect, Rect(0, 0, 3, 2));
    EXPECT_EQ(src->Data(), nullptr);
    EXPECT_EQ(src->Width, 3);
    EXPECT_EQ(src->GetPixel(0, 0), 0u);

    TMyBitmap palettised;
    palettised.SetPixelFormat(pf8bit);
    palettised.SetSize(4, 4);
    // A copy takes the source's pixel format too, so the copy becomes an 8-bit buffer with 4-byte
    // rows.
    copy.AssignFrom(palettised, true);
    EXPECT_EQ(copy.PixelFormat, pf8bit);
    EXPECT_EQ(copy.RowLength(), 4);
}

TEST(MyBitmapMask, SetBitsClearAndClearBitsMakeOpaque)
{
    const uint8_t one[] = {0x80};
    auto pixel = filledBitmap(1, 1, 0x80FFFFFF);
    // Each mask bit, most significant first, is one pixel: a set bit makes the pixel transparent
    // black, a clear bit makes it opaque with its colour kept.
    pixel->MaskFrom1Bit(one, 8, sizeof one);
    EXPECT_EQ(pixel->GetPixel(0, 0), 0u);

    // 9 pixels a row, 16 bits a mask row: the ninth pixel reads bit 7 of the second byte.
    const uint8_t mask[] = {0xA0, 0x80, 0x00, 0x00};
    auto b = filledBitmap(9, 2, 0x10203040);
    // Row 0 is A0 80: bits 1010 0000 clear pixels 0 and 2, make pixel 1 opaque (FF203040), and bit
    // 7 of 80 clears pixel 8; row 1 is all zero bits, so every pixel there becomes opaque.
    b->MaskFrom1Bit(mask, 16, sizeof mask);
    EXPECT_EQ(b->GetPixel(0, 0), 0u);
    EXPECT_EQ(b->GetPixel(1, 0), 0xFF203040u);
    EXPECT_EQ(b->GetPixel(2, 0), 0u);
    EXPECT_EQ(b->GetPixel(8, 0), 0u);
    EXPECT_EQ(b->GetPixel(8, 1), 0xFF203040u);
}

TEST(MyBitmapMask, ShortMaskLeavesUncoveredRows)
{
    const uint8_t mask[] = {0xFF, 0xFF, 0xFF};
    auto b = filledBitmap(9, 3, 0x10203040);
    b->MaskFrom1Bit(mask, 16, sizeof mask); // covers row 0 only (row 1 needs bytes 2 and 3)
    // Row 0 is all set bits, so pixel 8 is cleared; rows 1 and 2 keep their original alpha 10
    // because no mask bytes cover them.
    EXPECT_EQ(b->GetPixel(8, 0), 0u);
    EXPECT_EQ(b->GetPixel(0, 1), 0x10203040u);
    EXPECT_EQ(b->GetPixel(0, 2), 0x10203040u);
}

// ---- Toolkit exchange ----

TEST(MyBitmapToolkit, CopyFromRasterAcceptsDeepFormatsAndMakesOpaque)
{
    // Every deep format here, with or without alpha, premultiplied or not, must give the same
    // opaque colours.
    const QImage::Format formats[] = {QImage::Format_RGB32,   QImage::Format_ARGB32,
                                      QImage::Format_RGB16,   QImage::Format_RGB555,
                                      QImage::Format_RGB888,  QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGBA8888};
    for (const QImage::Format format : formats) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.setPixel(0, 0, 0xFFFF0000);
        image.setPixel(1, 0, 0xFF00FF00);
        image.setPixel(0, 1, 0xFF0000FF);
        image.setPixel(1, 1, 0xFFFFFFFF);
        image = image.convertToFormat(format);
        auto b = filledBitmap(3, 3, 0);
        // Same-size copy from the image's 2 x 2 into the buffer at (1, 1); pixel (0, 0) lies
        // outside the destination and stays 0.
        b->CopyFromRaster(image, Rect(0, 0, 2, 2), Rect(1, 1, 3, 3));
        EXPECT_EQ(b->GetPixel(0, 0), 0u) << format;
        EXPECT_EQ(b->GetPixel(1, 1), 0xFFFF0000u) << format;
        EXPECT_EQ(b->GetPixel(2, 1), 0xFF00FF00u) << format;
        EXPECT_EQ(b->GetPixel(1, 2), 0xFF0000FFu) << format;
        EXPECT_EQ(b->GetPixel(2, 2), 0xFFFFFFFFu) << format;
    }
}

TEST(MyBitmapToolkit, CopyFromRasterIgnoresShallowFormatsAndNarrowBuffers)
{
    QImage image(2, 2, QImage::Format_Indexed8);
    image.setColorCount(1);
    image.setColor(0, 0xFFFFFFFF);
    image.fill(0);
    auto b = filledBitmap(2, 2, 0x12345678);
    // Indexed8 and Mono images are ignored, so the buffer keeps 12345678.
    b->CopyFromRaster(image, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2));
    b->CopyFromRaster(image.convertToFormat(QImage::Format_Mono), Rect(0, 0, 2, 2), Rect(0, 0, 2, 2));
    EXPECT_EQ(b->GetPixel(1, 1), 0x12345678u);

    TMyBitmap narrow;
    narrow.SetPixelFormat(pf8bit);
    narrow.SetSize(2, 2);
    narrow.Clear();
    // A deep image copied into an 8-bit buffer changes nothing.
    narrow.CopyFromRaster(image.convertToFormat(QImage::Format_RGB32), Rect(0, 0, 2, 2), Rect(0, 0, 2, 2));
    EXPECT_EQ(narrow.ScanLine(1)[1], 0);
}

TEST(MyBitmapToolkit, CopyFromRasterStretchesAndStaysInsideTheImage)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00000001);
    image.setPixel(1, 0, 0x00000002);
    image.setPixel(2, 0, 0x00000003);
    auto b = filledBitmap(5, 2, 0);
    // 3 -> 5 columns map 0, 0, 1, 2, 2, and the alpha 0 of the image comes out as FF.
    b->CopyFromRaster(image, Rect(0, 0, 3, 1), Rect(0, 0, 5, 1));
    EXPECT_EQ(rowOf(*b, 0),
              (std::vector<uint32_t>{0xFF000001, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000003}));
    // One pixel wide destination: the first column, nothing read past the image.
    b->CopyFromRaster(image, Rect(2, 0, 3, 1), Rect(0, 1, 1, 2));
    EXPECT_EQ(b->GetPixel(0, 1), 0xFF000003u);
    // Same width, 4 -> 4: dest 1 and 2 take image columns 1 and 2, while dest 3 and 4 would need
    // columns 3 and 4 past the 3-wide image and stay 0; dest 0 keeps the 3 from the call before.
    b->CopyFromRaster(image, Rect(1, 0, 5, 1), Rect(1, 1, 5, 2));
    EXPECT_EQ(rowOf(*b, 1), (std::vector<uint32_t>{0xFF000003, 0xFF000002, 0xFF000003, 0, 0}));
}

TEST(MyBitmapToolkit, CopyFromBitmapTakesThePicturesSize)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(0x10ABCDEF);
    TMyBitmap b;
    // The buffer takes the picture's size, and its pixels come out opaque.
    b.CopyFromBitmap(picture);
    EXPECT_EQ(b.Width, 4);
    EXPECT_EQ(b.Height, 3);
    EXPECT_EQ(b.GetPixel(3, 2), 0xFFABCDEFu);
}

TEST(MyBitmapToolkit, AssignFromBitmapKeepsAlpha)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, 0x80102030);
    picture.setPixel(1, 0, 0x00405060);
    TMyBitmap b;
    // Unlike CopyFromBitmap, alpha is kept, 0 included.
    b.AssignFromBitmap(picture);
    EXPECT_EQ(rowOf(b, 0), (std::vector<uint32_t>{0x80102030, 0x00405060}));
}

TEST(MyBitmapToolkit, AssignFromBitmapOfOtherFormatShowsMessage)
{
    // RecordingMainWindow records the messages shown while it exists.
    RecordingMainWindow window;
    QImage picture(5, 2, QImage::Format_Indexed8);
    TMyBitmap b;
    b.AssignFromBitmap(picture);
    EXPECT_EQ(window.messages, QStringList{QStringLiteral("Image has unknown pixel format")});
    EXPECT_EQ(b.PixelFormat, pf8bit);
    EXPECT_EQ(b.Width, 5);
    EXPECT_EQ(b.Height, 2);
}

TEST(MyBitmapToolkit, AssignFromBitmapTints)
{
    struct Case {
        uint32_t tint; // toolkit colour: red in the low byte
        uint32_t pixel;
        uint32_t expected;
    };
    // Each tint is in toolkit order with red in the low byte; the pixel's alpha is kept in every
    // case, and 0xFFFFFFFF leaves the pixel unchanged.
    const Case cases[] = {
        {0xC0DCC0, 0xFFFFFFFF, 0xFFEDFFED}, // red 237, green 255 (clamped from 271), blue 237
        {0xC0DCC0, 0x7F000000, 0x7F3A433A}, // red 58, green 67, blue 58, alpha kept
        {0x0000FF, 0xFF646464, 0xFFFF0000}, // pure red: only red remains
        {0x000000, 0xFFC86432, 0xFF000000}, // black: no channel has a share, alpha kept
        {0x000000, 0x40FFFFFF, 0x40000000}, // white too
        {0xFFFFFFFF, 0xFF123456, 0xFF123456},
    };
    for (const Case& c : cases) {
        QImage picture(1, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, c.pixel);
        TMyBitmap b;
        b.AssignFromBitmap(picture, c.tint);
        EXPECT_EQ(b.GetPixel(0, 0), c.expected) << std::hex << c.tint << " " << c.pixel;
    }
}

TEST(MyBitmapToolkit, DrawToShowsTheClippedPartOpaque)
{
    auto b = coordinateBitmap(4, 4);
    b->SetPixel(2, 2, 0x00123456);
    QImage canvas(6, 6, QImage::Format_ARGB32);
    canvas.fill(0xFF777777);
    {
        QPainter painter(&canvas);
        // Bitmap pixel (x, y) lands on canvas (x, y), limited to the rectangle and to the 4 x 4
        // bitmap: (0, 0) is outside the rectangle, (4, 4) outside the bitmap, and the alpha-0
        // pixel at (2, 2) is drawn opaque.
        b->DrawTo(painter, Rect(1, 1, 10, 10));
    }
    EXPECT_EQ(canvas.pixel(0, 0), 0xFF777777u);
    EXPECT_EQ(canvas.pixel(1, 1), 0xFF000101u);
    EXPECT_EQ(canvas.pixel(2, 2), 0xFF123456u);
    EXPECT_EQ(canvas.pixel(3, 3), 0xFF000303u);
    EXPECT_EQ(canvas.pixel(4, 4), 0xFF777777u);

    canvas.fill(0xFF777777);
    {
        QPainter painter(&canvas);
        painter.setClipRect(QRect(0, 0, 2, 6));
        // The painter's clip cuts the drawing off after column 1.
        b->DrawTo(painter, Rect(0, 0, 4, 4));
    }
    EXPECT_EQ(canvas.pixel(1, 3), 0xFF000301u);
    EXPECT_EQ(canvas.pixel(2, 3), 0xFF777777u);
}

// ---- The 8-bit texture file ----

namespace {

struct BmpHeader {
    // The defaults describe a valid 3 x 2 8-bit file with two colours.
    int32_t width = 3;
    int32_t height = 2;
    uint16_t bitCount = 8;
    uint32_t imageSize = 8; // 2 rows of Align4(3)
    uint32_t coloursUsed = 2;
};

// A BMP whose pixels follow the colour table directly; rows bottom-up.
QByteArray bmpFile(const BmpHeader& h, const QByteArray& colours, const QByteArray& pixels)
{
    // A 14-byte file header followed by a 40-byte info header.
    QByteArray file(54, '\0');
    char* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    // File size at offset 2 and the offset of the pixels at offset 10, both counting the colour
    // table.
    qToLittleEndian<uint32_t>(uint32_t(54 + colours.size() + pixels.size()), p + 2);
    qToLittleEndian<uint32_t>(uint32_t(54 + colours.size()), p + 10);
    char* info = p + 14;
    qToLittleEndian<uint32_t>(40, info);
    qToLittleEndian<int32_t>(h.width, info + 4);
    qToLittleEndian<int32_t>(h.height, info + 8);
    // One plane at offset 12 of the info header, bit count at 14, image size at 20, colours used
    // at 32.
    qToLittleEndian<uint16_t>(1, info + 12);
    qToLittleEndian<uint16_t>(h.bitCount, info + 14);
    qToLittleEndian<uint32_t>(h.imageSize, info + 20);
    qToLittleEndian<uint32_t>(h.coloursUsed, info + 32);
    return file + colours + pixels;
}

// Two colours as blue, green, red, reserved.
const QByteArray twoColours("\x01\x02\x03\x00\x0A\x0B\x0C\x00", 8);
// Bottom row (stored first) 1 0 1, top row 0 1 1, each padded to 4 bytes.
const QByteArray sixPixels("\x01\x00\x01\x09\x00\x01\x01\x09", 8);

class MyBitmapBmp : public ::testing::Test {
protected:
    // The temporary directory and every file written into it are removed with the fixture.
    QTemporaryDir dir;

    QString write(const QByteArray& bytes)
    {
        // Each call overwrites the same file name.
        const QString name = dir.filePath(QStringLiteral("texture.bmp"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return name;
    }
};

} // namespace

TEST_F(MyBitmapBmp, ReadsPaletteAndTurnsRowsTopDown)
{
    TLogPalette pal;
    TMyBitmap b;
    ASSERT_TRUE(b.LoadFromBMP(write(bmpFile({}, twoColours, sixPixels)), pal));
    EXPECT_EQ(b.PixelFormat, pf8bit);
    EXPECT_EQ(b.Width, 3);
    EXPECT_EQ(b.Height, 2);
    EXPECT_EQ(pal.palNumEntries, 2);
    // The table's blue, green, red order is turned into the palette's red, green and blue.
    EXPECT_EQ(pal.palPalEntry[0].peRed, 3);
    EXPECT_EQ(pal.palPalEntry[0].peGreen, 2);
    EXPECT_EQ(pal.palPalEntry[0].peBlue, 1);
    EXPECT_EQ(pal.palPalEntry[1].peRed, 0x0C);
    // Rows come out top-down: the top row, stored last, is ScanLine(0) and the bottom row
    // ScanLine(1); the padding bytes are not copied.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.ScanLine(0)), 3), QByteArray("\x00\x01\x01", 3));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.ScanLine(1)), 3), QByteArray("\x01\x00\x01", 3));
}

TEST_F(MyBitmapBmp, RejectsBadFilesLeavingBufferAndPalette)
{
    struct Case {
        const char* what;
        QByteArray file;
    };
    const auto header = [](auto change) {
        BmpHeader h;
        change(h);
        return h;
    };
    // 257 table entries, so the table read can go past 256 colours.
    const QByteArray manyColours(257 * 4, '\x05');
    const Case cases[] = {
        {"not 8-bit", bmpFile(header([](BmpHeader& h) { h.bitCount = 24; }), twoColours, sixPixels)},
        {"more than 256 colours",
         bmpFile(header([](BmpHeader& h) { h.coloursUsed = 257; }), manyColours, sixPixels)},
        {"image size above the buffer",
         bmpFile(header([](BmpHeader& h) { h.imageSize = 12; }), twoColours, sixPixels + "1234")},
        {"negative height", bmpFile(header([](BmpHeader& h) { h.height = -2; }), twoColours, sixPixels)},
        {"zero width", bmpFile(header([](BmpHeader& h) { h.width = 0; }), twoColours, sixPixels)},
        {"width beyond 8-bit rows",
         bmpFile(header([](BmpHeader& h) { h.width = 70000; }), twoColours, sixPixels)},
        {"absurd height", bmpFile(header([](BmpHeader& h) { h.height = 1 << 30; }), twoColours, sixPixels)},
        {"huge image size", bmpFile(header([](BmpHeader& h) {
                                        h.width = 4096;
                                        h.height = 4096;
                                        h.imageSize = 4096 * 4096;
                                    }),
                                    twoColours, sixPixels)},
        {"short pixels", bmpFile({}, twoColours, sixPixels.left(5))},
        {"image size 0 and no pixels", bmpFile(header([](BmpHeader& h) {
                                                   h.width = 4096;
                                                   h.height = 4096;
                                                   h.imageSize = 0;
                                               }),
                                               twoColours, sixPixels)},
        {"image size 0 and short pixels",
         bmpFile(header([](BmpHeader& h) { h.imageSize = 0; }), twoColours, sixPixels.left(7))},
        {"short colour table", bmpFile({}, QByteArray(), QByteArray()) + "\x01\x02"},
        {"short header", bmpFile({}, twoColours, sixPixels).left(40)},
    };
    for (const Case& c : cases) {
        TLogPalette pal;
        // Palette and buffer start with known contents, so a refused file that wrote to either
        // would show.
        pal.palNumEntries = 1;
        pal.palPalEntry[0] = {9, 8, 7, 6};
        auto b = coordinateBitmap(2, 2);
        EXPECT_FALSE(b->LoadFromBMP(write(c.file), pal)) << c.what;
        EXPECT_EQ(b->PixelFormat, pf32bit) << c.what;
        EXPECT_EQ(b->Width, 2) << c.what;
        // FF000101 is what coordinateBitmap put at (1, 1).
        EXPECT_EQ(b->GetPixel(1, 1), 0xFF000101u) << c.what;
        EXPECT_EQ(pal.palNumEntries, 1) << c.what;
        EXPECT_EQ(pal.palPalEntry[0].peRed, 9) << c.what;
        EXPECT_EQ(pal.palPalEntry[1].peRed, 0) << c.what;
    }
}

// An image size of 0 stands for the rows the width and height give.
TEST_F(MyBitmapBmp, ImageSizeZeroReadsTheComputedRows)
{
    TLogPalette pal;
    TMyBitmap b;
    BmpHeader h;
    h.imageSize = 0;
    // Image size 0 means two rows of Align4(3) = 4, 8 bytes in all.
    ASSERT_TRUE(b.LoadFromBMP(write(bmpFile(h, twoColours, sixPixels)), pal));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.ScanLine(1)), 3), QByteArray("\x01\x00\x01", 3));
}

// An image size below the rows reads only those bytes: the rows past them
// are blank, not the file's later bytes nor what the buffer held before.
TEST_F(MyBitmapBmp, ASmallerImageSizeLeavesTheLaterRowsBlank)
{
    TLogPalette pal;
    TMyBitmap b;
    ASSERT_TRUE(b.LoadFromBMP(write(bmpFile({}, twoColours, sixPixels)), pal));
    BmpHeader h;
    h.imageSize = 4; // the bottom row only
    // The first load fills both rows; this one, with image size 4, must leave row 0 zero rather
    // than keep the old row or read the file's remaining 4 bytes.
    ASSERT_TRUE(b.LoadFromBMP(write(bmpFile(h, twoColours, sixPixels)), pal));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.ScanLine(1)), 3), QByteArray("\x01\x00\x01", 3));
    // Row 0, the top row, is stored after the 4 bytes the image size allows.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.ScanLine(0)), 3), QByteArray(3, '\0'));
}

// The file must hold every row the header's width and height promise, not
// only the bytes its image size names: an eighth of the rows of a 10000 x
// 10000 picture is refused before the 100 MB buffer is made.
TEST_F(MyBitmapBmp, RefusesAFileHoldingPartOfItsRows)
{
    struct Case {
        const char* what;
        int32_t width, height;
        uint32_t imageSize;
        qsizetype pixelBytes; // what the file holds after its colours
        bool read;
    };
    // A 10000-pixel row is already a multiple of 4, so the full image is 100,000,000 bytes.
    constexpr int32_t side = 10000;
    constexpr qsizetype rows = qsizetype(side) * side;
    const Case cases[] = {
        {"an eighth of its rows, image size saying so", side, side, uint32_t(rows / 8), rows / 8, false},
        {"an eighth of its rows, image size 0", side, side, 0, rows / 8, false},
        {"a row short", 3, 2, 4, 4, false},
        {"every row, image size smaller", 3, 2, 4, 8, true},
    };
    for (const Case& c : cases) {
        BmpHeader h;
        h.width = c.width;
        h.height = c.height;
        h.imageSize = c.imageSize;
        const QString name = write(bmpFile(h, twoColours, QByteArray(c.pixelBytes, '\x01')));
        TLogPalette pal;
        TMyBitmap b;
        // Measures the highest memory rise from here on, so a buffer made and freed during a
        // refused load still counts.
        const PeakMemoryRise memory;
        EXPECT_EQ(b.LoadFromBMP(name, pal), c.read) << c.what;
        if (!c.read) {
            // Less than a quarter of the full size: the full buffer was never made.
            EXPECT_LT(memory.bytes(), rows / 4) << c.what;
        }
    }
}

TEST_F(MyBitmapBmp, MissingFileChangesNothing)
{
    TLogPalette pal;
    TMyBitmap b;
    // A file that does not exist leaves the buffer format and the palette count as they were.
    EXPECT_FALSE(b.LoadFromBMP(dir.filePath(QStringLiteral("none.bmp")), pal));
    EXPECT_EQ(b.PixelFormat, pf32bit);
    EXPECT_EQ(pal.palNumEntries, 0);
}
