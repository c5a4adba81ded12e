// The piece-size sample: one piece drawn at the size and shape a cut of the
// picture would give, for the piece-size dialogs.
#include "engine/Jigsaw.h"

#include "core/Util.h"
#include "engine/CutLayout.h"
#include "engine/JigHeader.h"

#include <QPainter>

#include <memory>
#include <vector>

using namespace CutLayout;

namespace {

// The sample's outline and fill, toolkit colours ($BBGGRR).
constexpr uint32_t sampleColour = 0xFF5AA0;
constexpr uint32_t sampleDarkSkinColour = 0x00A55F;
constexpr int32_t samplePenWidthPx = 2;

QColor toolkitColour(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Fills the 4-connected area around the seed up to pixels of the border
// colour. The spans are painted with the painter, so its image is never
// written behind its back; a painter on any other device is left unfilled.
void floodFill(QPainter& canvas, QPoint seed, const QColor& border, const QColor& fill)
{
    if (!canvas.device() || canvas.device()->devType() != QInternal::Image)
        return;
    const QImage& image = *static_cast<const QImage*>(canvas.device());
    const QPoint start = canvas.deviceTransform().map(seed);
    if (!image.rect().contains(start))
        return;
    const int w = image.width();
    const int h = image.height();
    const QRgb borderRgb = border.rgb() & RGB_MASK;
    std::vector<uint8_t> filled(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    auto open = [&](int x, int y) {
        return filled[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] == 0 &&
               (image.pixel(x, y) & RGB_MASK) != borderRgb;
    };
    canvas.save();
    canvas.resetTransform();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(fill, 1));
    std::vector<QPoint> stack{start};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (!open(p.x(), p.y()))
            continue;
        int left = p.x();
        while (left > 0 && open(left - 1, p.y()))
            --left;
        int right = p.x();
        while (right < w - 1 && open(right + 1, p.y()))
            ++right;
        for (int x = left; x <= right; ++x)
            filled[static_cast<size_t>(p.y()) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 1;
        for (int x = left; x <= right; ++x) {
            if (p.y() > 0 && open(x, p.y() - 1))
                stack.push_back({x, p.y() - 1});
            if (p.y() < h - 1 && open(x, p.y() + 1))
                stack.push_back({x, p.y() + 1});
        }
        canvas.drawLine(left, p.y(), right, p.y());
    }
    canvas.restore();
}

} // namespace

// The piece-size sample: one piece of the given scale, irregularity and style
// with fixed knob values and no random draw, so that the player sees the size
// and shape a cut would give.
bool TJigsaw::PreviewPieceSize(QPainter* canvas, int32_t scale, int32_t irregularity, int32_t style)
{
    const TJigHeader& header = JigHeader;
    if (header.Cols == 0 || header.Rows == 0)
        return false;
    const int32_t cw = div64(div64(int64_t{scale} * header.PicWidth, 100), header.Cols);
    const int32_t ch = div64(div64(int64_t{scale} * header.PicHeight, 100), header.Rows);
    if (cw < minGridCellPx || cw > maxGridCellPx || ch < minGridCellPx || ch > maxGridCellPx)
        return false;
    if (!canvas)
        return true;

    auto& k = Knobs;
    const int32_t irr = irregularity * 10;
    k[K4] = cw / 3;
    k[K10] = cw >> 2;
    k[K9] = ch / 3;
    k[K11] = ch >> 2;
    const int32_t x0 = k[K10];
    const int32_t y0 = k[K11];
    const int32_t x1 = x0 + cw;
    const int32_t y1 = y0 + ch;
    int32_t x2 = x1;
    int32_t y2 = y1;
    if (irr > irrJitterThreshold) {
        x2 = x1 + div64(int64_t{cw} * irr, 400);
        y2 = y1 + div64(int64_t{ch} * irr, 400);
        k[K10] += div64(int64_t{cw} * irr, 800);
        k[K11] += div64(int64_t{ch} * irr, 800);
    }
    const int32_t hw = cw >> 1;
    const int32_t qw = cw >> 2;
    k[K0] = hw + div64(int64_t{irr} * hw, 150);
    k[K2] = qw - div64(int64_t{irr} * hw, 200);
    k[K1] = hw + div64(int64_t{irr} * hw, 250);
    k[K3] = qw - div64(int64_t{irr} * hw, 300);
    shrinkToEdge(x1 - x0 + 1, k[K0], k[K1]);
    const int32_t hh = ch >> 1;
    const int32_t qh = ch >> 2;
    k[K5] = hh + div64(int64_t{irr} * hh, 150);
    k[K7] = qh - div64(int64_t{irr} * hh, 200);
    k[K6] = hh + div64(int64_t{irr} * hh, 250);
    k[K8] = qh - div64(int64_t{irr} * hh, 300);
    shrinkToEdge(y1 - y0 + 1, k[K5], k[K6]);

    const QColor outline = toolkitColour(DarkModeOn() ? sampleDarkSkinColour : sampleColour);
    const QColor fill = toolkitColour(sampleColour);
    const bool antialiased = canvas->testRenderHint(QPainter::Antialiasing);
    canvas->setRenderHint(QPainter::Antialiasing, false);
    canvas->setPen(QPen(outline, samplePenWidthPx));
    // The edge drawings go through the board's rasteriser: lend it a canvas one.
    std::unique_ptr<TBezier> boardRasteriser = std::move(Bezier);
    Bezier = std::make_unique<TBezier>();
    Bezier->Init(bmCanvas, cw, ch, 1, nullptr, canvas);
    if (style == styleMixture) {
        DrawBlipEdge(x0, y0, x1, y0, 0);
        DrawClassicEdge(x0, y0, x0, y1, 1);
        DrawStarEdge(x0, y1, x2, y2, 2);
        DrawRoundEdge(x1, y0, x2, y2, 1);
    } else if (style == styleLegacy) {
        DrawLegacyEdge(x0, y0, x1, y0, 0);
        DrawLegacyEdge(x0, y1, x2, y2, 2);
        DrawLegacyEdge(x0, y0, x0, y1, 1);
        DrawLegacyEdge(x1, y0, x2, y2, 1);
    } else {
        DrawStyleEdge(style, x0, y0, x1, y0, 0);
        DrawStyleEdge(style, x0, y1, x2, y2, 2);
        DrawStyleEdge(style, x0, y0, x0, y1, 1);
        DrawStyleEdge(style, x1, y0, x2, y2, 1);
    }
    Bezier->DrawLine(x2, y2, x2 - 1, y2 + 1);
    Bezier = std::move(boardRasteriser);
    floodFill(*canvas, QPoint((x1 - x0) / 2, (y1 - y0) / 2), outline, fill);
    canvas->setPen(QPen(outline, 1));
    canvas->setRenderHint(QPainter::Antialiasing, antialiased);
    return true;
}
