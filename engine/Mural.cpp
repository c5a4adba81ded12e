// The board's background and the ghost picture.
#include "engine/Mural.h"

#include "core/Config.h"
#include "engine/JigHeader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// How much of the ghost picture stays on the board when it is moved or the board shrinks.
constexpr int32_t ghostVisibleMarginPx = 32;
// The texture's weight in 256ths (about 35 %).
constexpr int32_t textureWeight = 90;
// The ghost's weight is GhostLevel x this, in 128ths (0 % to 94 %).
constexpr int32_t ghostWeightStep = 12;
constexpr int32_t maxGhostLevel = 10;
// The washed-out picture: half the contrast around this middle, this much lighter.
constexpr int32_t ghostMiddle = 127;
constexpr int32_t ghostLift = 20;
// A stored ghost centre further off the board than this many board sizes is
// taken as this; KeepPictureVisible brings the picture back in view anyway.
constexpr double maxGhostCentreShare = 4.0;

struct TRgb {
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
};

uint32_t pixelOf(const TRgb& c)
{
    return 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | uint32_t(c.Blue);
}

// A centre share read from a header: finite and within a sane range, so that
// the integer position made from it cannot overflow.
double saneShare(float share)
{
    if (!std::isfinite(share))
        return ghostCentreFraction;
    return std::clamp(double(share), -maxGhostCentreShare, maxGhostCentreShare);
}

// The washed-out value of each picture byte.
std::array<int32_t, 256> ghostTable()
{
    std::array<int32_t, 256> table{};
    for (int32_t v = 0; v < 256; ++v)
        table[size_t(v)] = std::clamp(v - (v - ghostMiddle) / 2 + ghostLift, 0, 255);
    return table;
}

// base + floor(weight x (value - base) / 128): between base and value, so never beyond a byte.
inline uint32_t mixByte(int32_t base, int32_t value, int32_t weight)
{
    return uint32_t(base + ((weight * (value - base)) >> 7));
}

// The row colour of a board height h at row y: with the gradient it falls
// from the base colour to about three quarters of it.
TRgb rowColour(const TRgb& base, bool gradient, int32_t y, int32_t h)
{
    if (!gradient || h <= 0)
        return base;
    const int64_t f = int64_t(h) - y / 4;
    return {int32_t(f * base.Red / h), int32_t(f * base.Green / h), int32_t(f * base.Blue / h)};
}

} // namespace

void TMural::SetPicture(const QImage* picture, bool centre)
{
    // The ghost reads 32-bit rows; any other picture has no ghost.
    Picture = picture && !picture->isNull() && picture->format() == QImage::Format_ARGB32 ? picture : nullptr;
    GhostWidth = Picture ? Picture->width() : 0;
    GhostHeight = Picture ? Picture->height() : 0;
    if (centre)
        SetPicturePos((BoardWidth() - GhostWidth) / 2, (BoardHeight() - GhostHeight) / 2);
}

void TMural::SetPicturePos(int32_t x, int32_t y)
{
    GhostLeft = x;
    GhostTop = y;
    const int32_t w = BoardWidth();
    const int32_t h = BoardHeight();
    if (w != 0 && h != 0) {
        JigHeader.GhostX = float(double(GhostWidth / 2 + x) / w);
        JigHeader.GhostY = float(double(GhostHeight / 2 + y) / h);
    } else {
        JigHeader.GhostX = ghostCentreFraction;
        JigHeader.GhostY = ghostCentreFraction;
    }
}

void TMural::Resize(int32_t w, int32_t h)
{
    Image.SetPixelFormat(pf32bit);
    Image.SetSize(std::max(w, 0), std::max(h, 0));
    if (!Picture)
        return;
    const double x = std::nearbyint(Image.Width * saneShare(JigHeader.GhostX));
    const double y = std::nearbyint(Image.Height * saneShare(JigHeader.GhostY));
    TRect r = Bounds(int32_t(x) - GhostWidth / 2, int32_t(y) - GhostHeight / 2, GhostWidth, GhostHeight);
    KeepPictureVisible(r);
    SetPicturePos(r.Left, r.Top);
}

void TMural::KeepPictureVisible(TRect& r) const
{
    const int32_t maxX = BoardWidth() - 1;
    const int32_t maxY = BoardHeight() - 1;
    const int32_t margin = ghostVisibleMarginPx;
    if (r.Right < margin)
        r = OffsetRect(r, margin - r.Right, 0);
    if (r.Left > maxX - margin)
        r = OffsetRect(r, maxX - margin - r.Left, 0);
    if (r.Bottom < margin)
        r = OffsetRect(r, 0, margin - r.Bottom);
    if (r.Top > maxY - margin)
        r = OffsetRect(r, 0, maxY - margin - r.Top);
}

// O(board pixels).
void TMural::Render(bool showGhost)
{
    const int32_t w = Image.Width;
    const int32_t h = Image.Height;
    if (!Image.Data())
        return;
    const bool textured = UseTexture && Texture && Texture->PixelFormat == pf32bit && Texture->Width > 0 &&
                          Texture->Height > 0 && Texture->Data();
    const TRgb base{int32_t(Color & 0xFF), int32_t((Color >> 8) & 0xFF), int32_t((Color >> 16) & 0xFF)};
    for (int32_t y = 0; y < h; ++y) {
        const TRgb c = rowColour(base, Gradient, y, h);
        auto* row = reinterpret_cast<uint32_t*>(Image.ScanLine(y));
        if (!textured) {
            std::fill_n(row, w, pixelOf(c));
            continue;
        }
        const auto* tex = reinterpret_cast<const uint32_t*>(Texture->ScanLine(y % Texture->Height));
        const int32_t tw = Texture->Width;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t t = tex[x % tw];
            const auto mix = [](int32_t under, uint32_t over) {
                return uint32_t(under + ((int32_t(over & 0xFF) - under) * textureWeight >> 8));
            };
            row[x] = (row[x] & 0xFF000000u) | mix(c.Red, t >> 16) << 16 | mix(c.Green, t >> 8) << 8 |
                     mix(c.Blue, t);
        }
    }
    if (ShowWatermark && Watermark && Watermark->Width > 0 && Watermark->Height > 0) {
        const int32_t ww = Watermark->Width;
        const int32_t wh = Watermark->Height;
        Image.Blit(Bounds(w - ww - wh / 2, h - 3 * wh / 2, ww, wh), *Watermark, Watermark->GetClientRect(),
                   bmAlphaBlend);
    }
    if (showGhost)
        RenderGhost(JigConfig.GhostLevel);
}

// O(pixels of the picture on the board). The plain row colour lies under the
// ghost; the texture is not drawn there.
void TMural::RenderGhost(int32_t level)
{
    const int32_t w = Image.Width;
    const int32_t h = Image.Height;
    if (!Picture || w < 2 || h < 2)
        return;
    const TRect area = IntersectRect(IntersectRect(PictureRect(), Image.GetClientRect()),
                                     Bounds(GhostLeft, GhostTop, Picture->width(), Picture->height()));
    if (area.isEmpty())
        return;
    static const std::array<int32_t, 256> washed = ghostTable();
    // A strength beyond the scale reads as its maximum.
    const int32_t weight = std::clamp(level, 0, maxGhostLevel) * ghostWeightStep;
    const TRgb base{int32_t(Color & 0xFF), int32_t((Color >> 8) & 0xFF), int32_t((Color >> 16) & 0xFF)};
    for (int32_t y = area.Top; y < area.Bottom; ++y) {
        const TRgb c = rowColour(base, Gradient, y, h);
        auto* row = reinterpret_cast<uint32_t*>(Image.ScanLine(y));
        const auto* pic = reinterpret_cast<const uint32_t*>(Picture->constScanLine(y - GhostTop));
        for (int32_t x = area.Left; x < area.Right; ++x) {
            const uint32_t p = pic[x - GhostLeft];
            row[x] = 0xFF000000u | mixByte(c.Red, washed[(p >> 16) & 0xFF], weight) << 16 |
                     mixByte(c.Green, washed[(p >> 8) & 0xFF], weight) << 8 |
                     mixByte(c.Blue, washed[p & 0xFF], weight);
        }
    }
}

void TMural::DrawToCanvas(QPainter& canvas, const TRect& r) const
{
    Image.DrawTo(canvas, r);
}

void TMural::CopyRect(const TRect& r, TMyBitmap& target) const
{
    target.Blit(r, Image, r, bmCopy);
}
